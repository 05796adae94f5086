#pragma once
#include <any>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace slopeside {

// The one untyped value an event carries (or nothing). Each event of the catalogue has exactly
// one payload type, documented beside it; a listener reads it with Get<T>().
class Payload {
public:
    Payload() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Payload>>>
    Payload(T&& value) : value_(std::forward<T>(value)) {}

    bool empty() const { return !value_.has_value(); }
    template <class T> bool Is() const { return value_.type() == typeid(T); }
    // The value as T; a wrong type is a programming error and throws.
    template <class T> T Get() const {
        if (const T* p = std::any_cast<T>(&value_)) return *p;
        throw std::logic_error(std::string("event payload is not a ") + typeid(T).name());
    }
    template <class T> const T* TryGet() const { return std::any_cast<T>(&value_); }

private:
    std::any value_;
};

}  // namespace slopeside
