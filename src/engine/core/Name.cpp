#include "engine/core/Name.h"

#include <mutex>
#include <unordered_set>

namespace eng {

const std::string* Name::Intern(const std::string& s) {
    // Nodes of an unordered set keep their address: the pointers stay valid for the process.
    static std::mutex mutex;
    static std::unordered_set<std::string> strings;
    const std::lock_guard lock(mutex);
    return &*strings.insert(s).first;
}

const std::string* Name::Empty() {
    static const std::string* const empty = Intern(std::string());
    return empty;
}

}  // namespace eng
