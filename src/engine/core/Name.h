#pragma once
#include <ostream>
#include <string>

namespace eng {

// A string held once per process for every field and object that carries it: a name costs one
// pointer however often it is copied, and two names compare by address. For strings taken from
// a bounded set (asset ids, object names, bone names), never for text that grows without end.
class Name {
public:
    Name() : s_(Empty()) {}
    Name(const std::string& s) : s_(Intern(s)) {}  // NOLINT: converts like a string
    Name(const char* s) : s_(Intern(s)) {}         // NOLINT
    Name& operator=(const std::string& s) {
        s_ = Intern(s);
        return *this;
    }
    Name& operator=(const char* s) {
        s_ = Intern(s);
        return *this;
    }

    const std::string& str() const { return *s_; }
    operator const std::string&() const { return *s_; }  // NOLINT
    const char* c_str() const { return s_->c_str(); }
    bool empty() const { return s_->empty(); }
    std::size_t size() const { return s_->size(); }

    bool operator==(const Name& other) const { return s_ == other.s_; }
    bool operator==(const std::string& other) const { return *s_ == other; }
    bool operator==(const char* other) const { return *s_ == other; }
    friend std::ostream& operator<<(std::ostream& out, const Name& n) { return out << *n.s_; }

    // The process-wide copy of `s` (its address stays valid for the process).
    static const std::string* Intern(const std::string& s);

private:
    static const std::string* Empty();
    const std::string* s_;
};

}  // namespace eng
