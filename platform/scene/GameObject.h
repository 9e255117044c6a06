// A named node of the scene graph: active flag, layer, tag, a Transform and the components attached to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace platform {

class World;

// dynamic_cast<T*> of a component, remembered by the component's dynamic type: a type is a T at one fixed offset or
// not one at all, and the searches ask it again and again (which of a guest's components is its Guest, which of the
// objects above a hit collider holds a Worker).
template <typename T>
T* ComponentCast(Component* component) {
    struct Known {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool is = false;
    };
    static thread_local std::array<Known, 32> known;
    const std::type_info& type = typeid(*component);
    Known& k = known[(reinterpret_cast<std::uintptr_t>(&type) >> 4) & 31];
    char* const bytes = reinterpret_cast<char*>(component);
    if (k.type == &type) return k.is ? reinterpret_cast<T*>(bytes + k.offset) : nullptr;
    T* cast = dynamic_cast<T*>(component);
    k.type = &type;
    k.is = cast != nullptr;
    k.offset = cast != nullptr ? reinterpret_cast<char*>(cast) - bytes : 0;
    return cast;
}

class GameObject final : public Object {
    struct CreateKey {
        explicit CreateKey() = default;
    };
    friend class World;

public:
    // Made by World::CreateGameObject (and the scene loader) only; the key keeps others out.
    GameObject(CreateKey, World& world, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& layer() const { return layer_; }
    // Counted by the world (see World::layerChanges), for caches spanning many objects.
    void SetLayer(std::string layer);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs OnEnable / OnDisable on every component (children included, parents first) whose activity changes.
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    // Adds a T made from args; its Awake runs now, then OnEnable if active and enabled.
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        static_assert(!std::is_same_v<T, Transform>, "every GameObject already has its Transform");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component), true);
        return added;
    }
    // Adds a component made elsewhere (the registry's factories), with the same lifecycle as AddComponent.
    Component& AddComponent(std::unique_ptr<Component> component);

    // First component of type T (as dynamic_cast finds it), or nullptr.
    template <typename T>
    T* GetComponent() const {
        for (std::size_t i = FirstCandidate<T>(); i < components_.size(); ++i) {
            if (auto* found = ComponentCast<T>(components_[i].get())) return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (std::size_t i = FirstCandidate<T>(); i < components_.size(); ++i) {
            if (auto* t = ComponentCast<T>(components_[i].get())) found.push_back(t);
        }
        return found;
    }
    // This object first, then its descendants depth first in sibling order; inactive ones only if asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (const Transform* child : transform_->children_) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        }
        return nullptr;
    }
    std::vector<Component*> components() const;
    std::size_t componentCount() const { return components_.size(); }
    // The component at that place (0 is the Transform), for visiting them without copying the list.
    Component& componentAt(std::size_t index) const { return *components_[index]; }

    // Requests the destruction of a GameObject (with its children) or of one component, at the end of the frame:
    // OnDisable if active, then OnDestroy. The Transform cannot be destroyed on its own.
    static void Destroy(Object& object);
    static void Destroy(Object* object) {
        if (object != nullptr) Destroy(*object);
    }
    // First active object with that name in creation order; "A/B/C" is a path from the root object A.
    static GameObject* Find(std::string_view nameOrPath);
    // First active and enabled component of type T in creation order.
    template <typename T>
    static T* FindObjectOfType() {
        const std::vector<Component*>* all = LiveComponents();
        if (all == nullptr) return nullptr;
        for (Component* c : *all) {
            if (c->destroyed() || !c->isActiveAndEnabled()) continue;
            if (auto* found = ComponentCast<T>(c)) return found;
        }
        return nullptr;
    }
    template <typename T>
    static std::vector<T*> FindObjectsOfType() {
        std::vector<T*> found;
        const std::vector<Component*>* all = LiveComponents();
        if (all == nullptr) return found;
        for (Component* c : *all) {
            if (c->destroyed() || !c->isActiveAndEnabled()) continue;
            if (auto* t = ComponentCast<T>(c)) found.push_back(t);
        }
        return found;
    }

private:
    friend class SceneLoader;
    friend class Transform;

    // The first component a search for T looks at: the Transform (always first, and final) is only ever a T when T is
    // Transform or one of its bases, so other searches skip its cast.
    template <typename T>
    static constexpr std::size_t FirstCandidate() {
        return std::is_base_of_v<T, Transform> ? 0 : 1;
    }

    template <typename T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (std::size_t i = FirstCandidate<T>(); i < components_.size(); ++i) {
            if (auto* t = ComponentCast<T>(components_[i].get())) found.push_back(t);
        }
        for (const Transform* child : transform_->children_) {
            child->gameObject().CollectInChildren(found, includeInactive);
        }
    }

    // awake = false leaves the component for the loader, which wakes it once the whole load succeeded.
    Component& Attach(std::unique_ptr<Component> component, bool awake);
    // Recomputes activeInHierarchy of this subtree and collects its components, parents first.
    void UpdateHierarchyActivity(std::vector<Component*>& touched);
    // The same, then OnEnable / OnDisable where the activity changed.
    void ApplyHierarchyActivity();
    // The current world's registered components in creation order, or nullptr without a world.
    static const std::vector<Component*>* LiveComponents();

    World* world_;
    std::string name_;
    std::string layer_ = "Default";
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dying_ = false;  // its subtree's OnDisable/OnDestroy ran or are running
    bool dead_ = false;   // freed at the end of this frame's destroy phase
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the Transform
};

}  // namespace platform
