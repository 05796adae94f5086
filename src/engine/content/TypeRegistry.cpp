#include "engine/content/TypeRegistry.h"

namespace eng {

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

std::string TypeRegistry::NameOf(const Component& c) {
    const auto& names = Global().names_;
    auto it = names.find(std::type_index(typeid(c)));
    return it == names.end() ? std::string(typeid(c).name()) : it->second;
}

}  // namespace eng
