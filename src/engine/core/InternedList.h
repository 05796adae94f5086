#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace eng {

// A short list held once per process for every field that carries the same entries, as Name
// holds a string: one pointer however often it is copied (every copy of a template shares its
// prototype's list), changed only by building another list. For lists taken from a bounded set
// (a renderer's texture overrides: content and a palette), never for lists that grow without end.
// T needs operator==, and holds values, not references into a template: a copy of a template
// shares its prototype's list as it is.
template <class T>
class InternedList {
public:
    using List = std::vector<T>;
    InternedList() = default;
    static InternedList Of(const List& entries) { return InternedList(entries.empty() ? nullptr : Intern(entries)); }

    const List& list() const { return list_ ? *list_ : Empty(); }
    std::size_t size() const { return list_ ? list_->size() : 0; }
    bool empty() const { return !list_; }
    typename List::const_iterator begin() const { return list().begin(); }
    typename List::const_iterator end() const { return list().end(); }
    const T& operator[](std::size_t i) const { return (*list_)[i]; }
    // The first entry for which `match` holds, or nullptr.
    template <class F> const T* Find(F&& match) const {
        for (const T& e : list())
            if (match(e)) return &e;
        return nullptr;
    }
    bool operator==(const InternedList& other) const { return list_ == other.list_; }

private:
    explicit InternedList(const List* list) : list_(list) {}
    static const List& Empty() {
        static const List empty;
        return empty;
    }
    // Lists in a deque keep their address: the pointers stay valid for the process.
    static const List* Intern(const List& entries) {
        static std::mutex mutex;
        static std::deque<List> lists;
        const std::lock_guard lock(mutex);
        const auto it = std::find(lists.begin(), lists.end(), entries);
        if (it != lists.end()) return &*it;
        return &lists.emplace_back(entries);
    }
    const List* list_ = nullptr;
};

}  // namespace eng
