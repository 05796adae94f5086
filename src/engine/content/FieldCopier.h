#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace eng {

// Where the objects and components of a template's prototype went in one copy of it.
class PrototypeMap {
public:
    virtual ~PrototypeMap() = default;
    // The copy of a prototype's object or component, or nullptr when the id is not part of it.
    virtual SceneObject* CopyOfObject(ObjectId id) const = 0;
    virtual Component* CopyOfComponent(ObjectId id) const = 0;
};

// Copies the authored fields of a component (the ones its Reflect names) from the prototype's
// component to a fresh component of the same type: values as they are, references into the
// prototype pointed at the same object or component of the copy. Fields that Reflect does not
// name keep the fresh component's defaults, exactly as when the component is read from JSON.
class FieldCopier {
public:
    FieldCopier(const void* source, void* target, const PrototypeMap& map) : source_(source), target_(target), map_(map) {}

    template <class T>
    void operator()(const char*, T& field) {
        Copy(SourceOf(field), field);
    }
    template <class T>
    void Required(const char* key, T& field) {
        (*this)(key, field);
    }
    void Allow(const char*) {}
    std::string PointerOf(const char* key) const { return std::string("/") + key; }
    // The prototype passed every check when it was read, so a copy never fails; a Reflect that
    // checks its values still compiles against this.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& message) const {
        throw ContentError("template copy", pointer, message);
    }

private:
    template <class T> struct IsRef : std::false_type {};
    template <class C> struct IsRef<Ref<C>> : std::true_type { using type = C; };
    template <class T> struct IsVector : std::false_type {};
    template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
    template <class T>
    static constexpr bool kNested = requires(T& t, FieldCopier& v) { t.Reflect(v); };
    template <class T>
    static constexpr bool kDeep = IsRef<T>::value || IsVector<T>::value || kNested<T>;

    // The same field in the prototype: fields sit at the same offset in objects of one type.
    template <class T>
    const T& SourceOf(const T& field) const {
        const auto offset = reinterpret_cast<const char*>(&field) - static_cast<const char*>(target_);
        return *reinterpret_cast<const T*>(static_cast<const char*>(source_) + offset);
    }

    template <class T>
    void Copy(const T& from, T& to) const {
        if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
            SceneObject* o = map_.CopyOfObject(from.Id());
            to = o ? Ref<SceneObject>(o) : from;
        } else if constexpr (IsRef<T>::value) {
            using C = typename IsRef<T>::type;
            Component* c = map_.CopyOfComponent(from.Id());
            to = c ? Ref<C>(dynamic_cast<C*>(c)) : from;
        } else if constexpr (IsVector<T>::value) {
            if constexpr (kDeep<typename T::value_type>) {
                to.clear();
                to.resize(from.size());
                for (size_t i = 0; i < from.size(); ++i) Copy(from[i], to[i]);
            } else {
                to = from;
            }
        } else if constexpr (kNested<T>) {
            FieldCopier nested(&from, &to, map_);
            to.Reflect(nested);
        } else {
            to = from;
        }
    }

    const void* source_;
    void* target_;
    const PrototypeMap& map_;
};

}  // namespace eng
