// GameObject: components, activity in the hierarchy, and the static find / destroy entry points.
#include "platform/scene/GameObject.h"

#include <stdexcept>

#include "platform/scene/World.h"

namespace platform {

GameObject::GameObject(CreateKey, World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->transform_ = transform.get();
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

void GameObject::SetLayer(std::string layer) {
    layer_ = std::move(layer);
    ++world_->layerChanges_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    ApplyHierarchyActivity();
}

void GameObject::UpdateHierarchyActivity(std::vector<Component*>& touched) {
    const Transform* parent = transform_->parent();
    activeInHierarchy_ = activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
    for (std::size_t i = 1; i < components_.size(); ++i) touched.push_back(components_[i].get());
    for (const Transform* child : transform_->children_) child->gameObject().UpdateHierarchyActivity(touched);
}

void GameObject::ApplyHierarchyActivity() {
    // A list per depth: hooks below may change activity again.
    World& world = *world_;
    const std::size_t depth = world.activityDepth_;
    if (world.activityLists_.size() <= depth) world.activityLists_.emplace_back();
    std::vector<Component*>& touched = world.activityLists_[depth];
    touched.clear();
    UpdateHierarchyActivity(touched);
    struct Nesting {
        World& world;
        explicit Nesting(World& w) : world(w) { ++world.activityDepth_; }
        ~Nesting() { --world.activityDepth_; }
    } nesting(world);
    for (std::size_t i = 0; i < touched.size(); ++i) touched[i]->RefreshActivation();
    touched.clear();
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (component == nullptr) throw std::invalid_argument("GameObject::AddComponent: null component");
    return Attach(std::move(component), true);
}

Component& GameObject::Attach(std::unique_ptr<Component> component, bool awake) {
    component->gameObject_ = this;
    component->transform_ = transform_;
    Component& added = *component;
    components_.push_back(std::move(component));
    ++world_->hierarchyVersion_;
    if (awake) {
        world_->Register(added);
        world_->Wake(added);
    }
    return added;
}

std::vector<Component*> GameObject::components() const {
    std::vector<Component*> all;
    all.reserve(components_.size());
    for (const auto& c : components_) all.push_back(c.get());
    return all;
}

void GameObject::Destroy(Object& object) {
    if (World::HasCurrent()) World::Current().Destroy(object);
}

GameObject* GameObject::Find(std::string_view nameOrPath) {
    return World::HasCurrent() ? World::Current().Find(nameOrPath) : nullptr;
}

const std::vector<Component*>* GameObject::LiveComponents() {
    return World::HasCurrent() ? &World::Current().components() : nullptr;
}

}  // namespace platform
