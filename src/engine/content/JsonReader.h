/*
 * Turns a JSON object into the fields of a C++ object through that type's own Reflect, checking
 * each value's JSON type as it goes. Plain values are written at once. References are only checked
 * to be strings, and a step that looks them up is appended to a shared list, to be run with a
 * ReferenceResolver once the targets exist. Nested records get a reader of their own that shares
 * that list, so one run of it settles the whole tree. Objects being filled must stay at their
 * address until then.
 */
#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <utility>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/InternedList.h"
#include "engine/core/Name.h"
#include "engine/content/ContentError.h"
#include "engine/content/DataAsset.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

namespace eng {

using Json = nlohmann::ordered_json;

// A key as a JSON pointer token: "~" becomes "~0" and "/" becomes "~1".
inline std::string PointerToken(const std::string& key) {
    // Works character by character, so the "~" of an escape just written is not escaped again:
    // "a/b~c" becomes "a~1b~0c".
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Resolves the ids that content uses for references.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    // Null means not found, which the deferred steps turn into a ContentError. Content answers
    // null for every object id, so object references need a resolver that knows the objects.
    virtual SceneObject* FindObject(const std::string& id) const = 0;
    // A component that carries an id of its own (several components of one type on one object
    // are told apart so); nullptr when the id names no component.
    virtual Component* FindComponent(const std::string& /*id*/) const { return nullptr; }
    virtual const DataAsset* FindAsset(const std::string& id) const = 0;
    virtual const Template* FindTemplate(const std::string& id) const = 0;
};

// Optional names for an enumeration's values in content: specialise with a list of pairs.
template <class E>
struct EnumNames {
    // While this is false, ReadEnum accepts integers only. A specialisation sets it to true and
    // supplies `values`, the name and value pairs that ReadEnum searches.
    static constexpr bool defined = false;
};

// Reads authored fields of one component, asset or nested record from a JSON object.
// Component types describe their fields once:
//     template <class V> void Reflect(V& v) { v("autosaveTime", autosaveTime); }
// Unknown keys, wrong types and unresolvable references are errors naming the JSON pointer.
class JsonReader {
public:
    using Deferred = std::function<void(const ReferenceResolver&)>;

    // The reader keeps a reference to the file name: a temporary would dangle.
    JsonReader(std::string&& file, const Json& object, std::string pointer, std::vector<Deferred>& deferred) = delete;
    JsonReader(const std::string& file, const Json& object, std::string pointer, std::vector<Deferred>& deferred)
        : file_(file), object_(object), pointer_(std::move(pointer)), deferred_(deferred) {}

    template <class T>
    void operator()(const char* key, T& field) {
        // Claimed before the lookup, so the key counts as known whether or not the object has it.
        seen_.insert(key);
        auto it = object_.find(key);
        // An explicit null is not absent: it goes on to Read and its type checks.
        if (it == object_.end()) return;  // absent: the constructor's default stays
        Read(*it, field, pointer_ + "/" + PointerToken(key));
    }
    // A field without a usable default: absent is an error naming the object's pointer.
    template <class T>
    void Required(const char* key, T& field) {
        // Checked here because operator() accepts an absent key silently; once the key is known to
        // exist, the normal path reads it.
        if (!object_.contains(key)) Fail(pointer_.empty() ? "/" : pointer_, std::string("missing field '") + key + "'");
        (*this)(key, field);
    }
    // Keys that are not fields but are allowed in the object.
    void Allow(const char* key) { seen_.insert(key); }
    // The JSON pointer of one of this object's keys, for errors found after reading it.
    std::string PointerOf(const char* key) const { return pointer_ + "/" + key; }
    // Fails on the first key that no field claimed.
    void CheckNoUnknownKeys() const;

    [[noreturn]] void Fail(const std::string& pointer, const std::string& message) const {
        throw ContentError(file_, pointer, message);
    }
    const std::string& file() const { return file_; }

    template <class T>
    void Read(const Json& j, T& out, const std::string& ptr) {
        // The order of the branches matters: bool is also an integral type, so it must be taken
        // before the integer branch, which would demand a number.
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) Fail(ptr, "expected a boolean");
            out = j.get<bool>();
        } else if constexpr (std::is_enum_v<T>) {
            ReadEnum(j, out, ptr);
        } else if constexpr (std::is_integral_v<T>) {
            // A number written with a fraction, such as 3.0, is stored as floating point and
            // refused here, even when its value is whole.
            if (!j.is_number_integer()) Fail(ptr, "expected an integer");
            // Compares by value before any narrowing. For uint8_t, 300 is held unsigned and fails
            // against 255, while -1 takes the signed branch and fails against 0; the std::cmp
            // functions avoid the conversion that would make -1 a huge unsigned number.
            const bool fits = j.is_number_unsigned()
                                  ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())
                                  : std::cmp_greater_equal(j.get<int64_t>(), std::numeric_limits<T>::min()) &&
                                        std::cmp_less_equal(j.get<int64_t>(), std::numeric_limits<T>::max());
            if (!fits) Fail(ptr, "integer out of range for this field");
            out = j.get<T>();
        } else if constexpr (std::is_floating_point_v<T>) {
            // Integers pass too, so a floating-point field may be written as 3.
            if (!j.is_number()) Fail(ptr, "expected a number");
            out = j.get<T>();
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Name>) {
            if (!j.is_string()) Fail(ptr, "expected a string");
            out = j.get<std::string>();
        } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
            constexpr int n = std::is_same_v<T, Vec2> ? 2 : std::is_same_v<T, Vec3> ? 3 : 4;
            ReadFloats(j, &out[0], n, ptr);
        } else if constexpr (std::is_same_v<T, Quat>) {
            Vec3 e;
            ReadFloats(j, &e[0], 3, ptr);  // Euler angles in degrees
            out = QuatFromEulerDegrees(e);
        } else if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
            const std::string id = IdOf(j, ptr);
            // File name, id and pointer are captured by copy because the step may run after this
            // reader is gone. The field is captured by reference, so its owner must neither move
            // nor be destroyed before the step runs.
            deferred_.push_back([this_file = file_, id, ptr, &out](const ReferenceResolver& r) {
                SceneObject* o = r.FindObject(id);
                if (!o) throw ContentError(this_file, ptr, "no object with id '" + id + "'");
                out = o;
            });
        } else if constexpr (IsRef<T>::value) {
            using C = typename IsRef<T>::type;
            const std::string id = IdOf(j, ptr);
            deferred_.push_back([this_file = file_, id, ptr, &out](const ReferenceResolver& r) {
                // A component's own id wins over an object's id. If it names a component of
                // another type the step fails at once, without trying the object; only an id that
                // names no component falls through to the object's GetComponent.
                if (Component* named = r.FindComponent(id)) {
                    C* c = dynamic_cast<C*>(named);
                    if (!c) throw ContentError(this_file, ptr, "component '" + id + "' is not of the field's type");
                    out = c;
                    return;
                }
                SceneObject* o = r.FindObject(id);
                if (!o) throw ContentError(this_file, ptr, "no object with id '" + id + "'");
                C* c = o->GetComponent<C>();
                if (!c) throw ContentError(this_file, ptr, "object '" + id + "' has no component of the field's type");
                out = c;
            });
        } else if constexpr (std::is_pointer_v<T> && std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, Template>) {
            const std::string id = IdOf(j, ptr);
            deferred_.push_back([this_file = file_, id, ptr, &out](const ReferenceResolver& r) {
                const Template* t = r.FindTemplate(id);
                if (!t) throw ContentError(this_file, ptr, "no template '" + id + "'");
                out = t;
            });
        } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<DataAsset, std::remove_cv_t<std::remove_pointer_t<T>>>) {
            using A = std::remove_cv_t<std::remove_pointer_t<T>>;
            const std::string id = IdOf(j, ptr);
            deferred_.push_back([this_file = file_, id, ptr, &out](const ReferenceResolver& r) {
                const DataAsset* a = r.FindAsset(id);
                if (!a) throw ContentError(this_file, ptr, "no data asset '" + id + "'");
                // The id alone does not tell the asset's type, so the cast checks it before the
                // pointer is stored.
                const A* typed = dynamic_cast<const A*>(a);
                if (!typed) throw ContentError(this_file, ptr, "data asset '" + id + "' has the wrong type");
                out = typed;
            });
        } else if constexpr (IsInternedList<T>::value) {
            // The elements are read into an ordinary list first, with the usual checks and
            // pointers, and the finished list is then handed to Of in one call.
            typename T::List list;
            Read(j, list, ptr);
            out = T::Of(list);
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) Fail(ptr, "expected an array");
            // Clearing first makes every element freshly constructed, so an authored array
            // replaces the default one and keys missing from a record keep that record's own
            // defaults. The full size is set before any element is read, because deferred steps
            // hold the elements' addresses and later growth could move them.
            out.clear();
            out.resize(j.size());
            for (size_t i = 0; i < j.size(); ++i) Read(j[i], out[i], ptr + "/" + std::to_string(i));
        } else {
            static_assert(requires(T& t, JsonReader& r) { t.Reflect(r); }, "field type cannot be read from content");
            if (!j.is_object()) Fail(ptr, "expected an object");
            // The nested reader has its own set of seen keys, so equal names at different levels
            // do not mix. It may end with this block, since deferred steps do not refer to it.
            // Unknown keys are checked here for nested records; the outermost reader does not
            // check by itself.
            JsonReader nested(file_, j, ptr, deferred_);
            out.Reflect(nested);
            nested.CheckNoUnknownKeys();
        }
    }

private:
    template <class T> struct IsRef : std::false_type {};
    template <class C> struct IsRef<Ref<C>> : std::true_type { using type = C; };
    template <class T> struct IsVector : std::false_type {};
    template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};
    template <class T> struct IsInternedList : std::false_type {};
    template <class E> struct IsInternedList<InternedList<E>> : std::true_type {};

    std::string IdOf(const Json& j, const std::string& ptr) const {
        if (!j.is_string()) Fail(ptr, "expected a reference id (string)");
        return j.get<std::string>();
    }
    void ReadFloats(const Json& j, float* out, int n, const std::string& ptr) const {
        // The length must match exactly: [1, 2] for a Vec3 is reported at the array's pointer,
        // whereas a bad element is reported at its own, such as "/pos/1".
        if (!j.is_array() || static_cast<int>(j.size()) != n) Fail(ptr, "expected an array of " + std::to_string(n) + " numbers");
        for (int i = 0; i < n; ++i) {
            if (!j[i].is_number()) Fail(ptr + "/" + std::to_string(i), "expected a number");
            out[i] = j[i].get<float>();
        }
    }
    template <class E>
    void ReadEnum(const Json& j, E& out, const std::string& ptr) const {
        // Integers are handled first and need no EnumNames, so enumerations without names can
        // still be read.
        if (j.is_number_integer()) {
            out = static_cast<E>(j.get<int64_t>());
            return;
        }
        // Decided at compile time, so `values` need not exist for an enumeration without names; a
        // string for such a type ends at the general error below.
        if constexpr (EnumNames<E>::defined) {
            if (j.is_string()) {
                const std::string s = j.get<std::string>();
                for (const auto& [name, value] : EnumNames<E>::values)
                    if (s == name) {
                        out = value;
                        return;
                    }
                Fail(ptr, "unknown value '" + s + "'");
            }
        }
        Fail(ptr, "expected an enumeration value");
    }

    const std::string& file_;
    const Json& object_;
    std::string pointer_;
    // Owned by the caller and shared with all nested readers; it must outlive them, and its steps
    // are appended in reading order.
    std::vector<Deferred>& deferred_;
    // Keys claimed by fields or by Allow, against which unknown keys are recognised.
    std::set<std::string> seen_;
};

}  // namespace eng
