#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/content/DataAsset.h"
#include "engine/core/SceneObject.h"

namespace eng {

}  // namespace eng
#include "engine/content/FieldCopier.h"
#include "engine/content/JsonReader.h"
namespace eng {

template <class T>
concept Reflectable = requires(T& t, JsonReader& r) { t.Reflect(r); };

// Component and data asset types that content files may name, with their field readers.
class TypeRegistry {
public:
    struct ComponentType {
        std::string name;
        std::function<Component&(SceneObject&)> add;
        std::function<void(Component&, JsonReader&)> read;
        // Copies the authored fields of `from` (a component of this type) to `to` (a fresh one);
        // a type with CopyUnreflectedFrom(const T&) takes what it shares with `from` first.
        std::function<void(const Component& from, Component& to, const PrototypeMap&)> copy;
    };
    struct AssetType {
        std::string name;
        std::function<std::unique_ptr<DataAsset>()> create;
        std::function<void(DataAsset&, JsonReader&)> read;
    };

    static TypeRegistry& Global();

    template <class T>
    void RegisterComponent(const std::string& name) {
        ComponentType t;
        t.name = name;
        t.add = [](SceneObject& o) -> Component& { return o.AddComponent<T>(); };
        t.read = [](Component& c, JsonReader& r) {
            if constexpr (Reflectable<T>) static_cast<T&>(c).Reflect(r);
        };
        t.copy = [](const Component& from, Component& to, const PrototypeMap& map) {
            if constexpr (requires(T& t, const T& f) { t.CopyUnreflectedFrom(f); })
                static_cast<T&>(to).CopyUnreflectedFrom(static_cast<const T&>(from));
            if constexpr (Reflectable<T>) {
                FieldCopier v(&static_cast<const T&>(from), &static_cast<T&>(to), map);
                static_cast<T&>(to).Reflect(v);
            }
        };
        auto& slot = components_[name];
        slot = std::move(t);
        names_[std::type_index(typeid(T))] = name;
        byType_[std::type_index(typeid(T))] = &slot;
    }

    template <class T>
    void RegisterAsset(const std::string& name) {
        AssetType t;
        t.name = name;
        t.create = [] { return std::make_unique<T>(); };
        t.read = [](DataAsset& a, JsonReader& r) {
            if constexpr (Reflectable<T>) static_cast<T&>(a).Reflect(r);
        };
        assets_[name] = std::move(t);
        names_[std::type_index(typeid(T))] = name;
    }

    const ComponentType* FindComponent(const std::string& name) const {
        auto it = components_.find(name);
        return it == components_.end() ? nullptr : &it->second;
    }
    const AssetType* FindAsset(const std::string& name) const {
        auto it = assets_.find(name);
        return it == assets_.end() ? nullptr : &it->second;
    }
    // The registered type of a component, or nullptr when its type was never registered.
    const ComponentType* ComponentTypeOf(const Component& c) const {
        auto it = byType_.find(std::type_index(typeid(c)));
        return it == byType_.end() ? nullptr : it->second;
    }
    static std::string NameOf(const Component& c);
    // The same without a copy: the registered name (kept for the process) or the compiler's.
    static std::string_view NameViewOf(const Component& c);

private:
    std::map<std::string, ComponentType> components_;
    std::map<std::string, AssetType> assets_;
    std::unordered_map<std::type_index, std::string> names_;
    std::unordered_map<std::type_index, const ComponentType*> byType_;
};

}  // namespace eng
