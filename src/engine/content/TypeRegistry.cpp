#include "engine/content/TypeRegistry.h"

namespace eng {

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

std::string TypeRegistry::NameOf(const Component& c) { return std::string(NameViewOf(c)); }

std::string_view TypeRegistry::NameViewOf(const Component& c) {
    // Map nodes stay where they are as the map grows: the view lasts as long as the registry.
    const auto& names = Global().names_;
    auto it = names.find(std::type_index(typeid(c)));
    return it == names.end() ? std::string_view(typeid(c).name()) : std::string_view(it->second);
}

}  // namespace eng
