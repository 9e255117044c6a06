// Component types by name: a factory per type, and the FieldBinder through which scene settings reach fields.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Math.h"
#include "platform/scene/Transform.h"

namespace platform {

// What Component::BindFields sees: one call per scene setting. A field missing from the data keeps its value.
// References name another object by path; they are set after the whole scene or template exists.
class FieldBinder {
public:
    virtual ~FieldBinder() = default;

    virtual void Field(std::string_view name, float& value) = 0;
    virtual void Field(std::string_view name, int& value) = 0;
    virtual void Field(std::string_view name, bool& value) = 0;
    virtual void Field(std::string_view name, std::string& value) = 0;
    virtual void Field(std::string_view name, Vector2& value) = 0;
    virtual void Field(std::string_view name, Vector3& value) = 0;
    virtual void Field(std::string_view name, Quaternion& value) = 0;  // Euler degrees in the data
    virtual void Field(std::string_view name, Color& value) = 0;
    virtual void Field(std::string_view name, std::vector<int>& value) = 0;
    virtual void Field(std::string_view name, std::vector<float>& value) = 0;
    virtual void Field(std::string_view name, std::vector<std::string>& value) = 0;
    virtual void Field(std::string_view name, std::vector<Vector3>& value) = 0;
    virtual void Field(std::string_view name, Vector4& value) = 0;  // [x, y, z, w]
    // Any JSON value, for settings with a shape of their own (a material's named parameters).
    virtual void Field(std::string_view name, nlohmann::ordered_json& value) = 0;
    // A field whose value the component cannot use: the load fails with that problem, as for a wrong type.
    virtual void Reject(std::string_view name, const std::string& problem) = 0;

    // An enum stored as its integer value.
    template <typename E>
    void Enum(std::string_view name, E& value) {
        static_assert(std::is_enum_v<E>);
        int raw = static_cast<int>(value);
        Field(name, raw);
        value = static_cast<E>(raw);
    }

    // T is GameObject, Transform or a component type (the first T on the named object).
    template <typename T>
    void Ref(std::string_view name, T*& target) {
        RefField(name, typeid(T), [&target](GameObject* object) {
            target = object != nullptr ? Pick<T>(*object) : nullptr;
            return object == nullptr || target != nullptr;
        });
    }
    template <typename T>
    void RefList(std::string_view name, std::vector<T*>& targets) {
        RefListField(
            name, typeid(T), [&targets](std::size_t count) { targets.assign(count, nullptr); },
            [&targets](std::size_t index, GameObject* object) {
                targets[index] = object != nullptr ? Pick<T>(*object) : nullptr;
                return object == nullptr || targets[index] != nullptr;
            });
    }

    template <typename T>
    static T* Pick(GameObject& object) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return &object;
        } else if constexpr (std::is_same_v<T, Transform>) {
            return &object.transform();
        } else {
            return object.GetComponent<T>();
        }
    }

protected:
    // assign(object) stores the reference (object is nullptr for a null value) and tells whether the
    // object has what the field wants.
    using Assign = std::function<bool(GameObject*)>;
    using Resize = std::function<void(std::size_t)>;
    using AssignAt = std::function<bool(std::size_t, GameObject*)>;
    virtual void RefField(std::string_view name, std::type_index wanted, Assign assign) = 0;
    virtual void RefListField(std::string_view name, std::type_index wanted, Resize resize, AssignAt assign) = 0;
};

// Maps type names used in scene files to factories. Filled by explicit registration calls at start-up.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <typename T>
    void Register(std::string typeName) {
        static_assert(std::is_base_of_v<Component, T> && !std::is_same_v<T, Transform>);
        static_assert(std::is_default_constructible_v<T>, "registered components need a default constructor");
        RegisterFactory(std::move(typeName), typeid(T), [] { return std::make_unique<T>(); });
    }
    // Registering a name again replaces its factory.
    void RegisterFactory(std::string typeName, std::type_index type, Factory factory);

    bool Has(std::string_view typeName) const;
    // Adds a new component of that type to the object, as AddComponent does; nullptr for an unknown name.
    Component* Create(std::string_view typeName, GameObject& object) const;
    // A new, unattached component of that type; nullptr for an unknown name.
    std::unique_ptr<Component> Make(std::string_view typeName) const;
    // The name a type was registered under, or "" (GameObject and Transform answer their own names).
    std::string_view NameOf(std::type_index type) const;
    std::vector<std::string> Names() const;  // sorted

private:
    struct Entry {
        std::type_index type;
        Factory factory;
    };
    std::map<std::string, Entry, std::less<>> byName_;
    std::unordered_map<std::type_index, std::string> byType_;
};

}  // namespace platform
