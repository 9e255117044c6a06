// The world's frame loop, phase hooks, object ownership and deferred destruction.
#include "platform/scene/World.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/core/EngineContext.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    const Transform& t = root.transform();
    for (int i = 0; i < t.childCount(); ++i) CollectSubtree(t.GetChild(i)->gameObject(), out);
}
}  // namespace

World::World() {
    context_ = EngineContext::CurrentOrNull();
    if (context_ == nullptr) {
        ownContext_ = std::make_unique<EngineContext>();
        context_ = ownContext_.get();
    }
    if (context_->world_ != nullptr) throw std::logic_error("World: another world is still current");
    context_->world_ = this;
    registry_ = std::make_unique<ComponentRegistry>();
}

World::~World() {
    EngineContext::Scope scope(*context_);
    tearingDown_ = true;
    destroyQueue_.clear();
    // Hooks may create objects while the world goes down; a few rounds catch those.
    for (int round = 0; round < 8 && !objects_.empty(); ++round) {
        for (GameObject* root : RootObjects()) {
            if (!root->dying_) DestroyObjectNow(*root);
        }
        ProcessDestroys();
    }
    // Whatever is still left goes without hooks.
    updaters_.items.clear();
    lateUpdaters_.items.clear();
    clocks_.seconds.clear();
    clocks_.owners.clear();
    components_.clear();
    pendingStart_.clear();
    objects_.clear();
    context_->world_ = nullptr;
}

World& World::Current() {
    EngineContext* context = EngineContext::CurrentOrNull();
    if (context == nullptr || context->world_ == nullptr) throw std::logic_error("World::Current: no world");
    return *context->world_;
}

bool World::HasCurrent() {
    const EngineContext* context = EngineContext::CurrentOrNull();
    return context != nullptr && context->world_ != nullptr;
}

GameObject& World::CreateGameObject(std::string name, Transform* parent) { return NewObject(std::move(name), parent); }

GameObject& World::NewObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(GameObject::CreateKey{}, *this, std::move(name)));
    GameObject& object = *objects_.back();
    if (parent != nullptr) object.transform().SetParent(parent, false);
    return object;
}

void World::Register(Component& component) {
    if (component.registered_) return;
    component.registered_ = true;
    component.order_ = nextOrder_++;
    components_.push_back(&component);
    pendingStart_.push_back(&component);
    startsMayRun_ = true;
}

void World::Wake(Component& component) {
    if (component.awoken_) return;
    component.awoken_ = true;
    component.Awake();
    component.RefreshActivation();
}

// ---- frame ----

void World::Step(float dt) {
    if (inStep_) {
        Log::Error("World::Step: called from inside a frame");
        return;
    }
    // A frame runs in its own game, whichever game was current before.
    EngineContext::Scope scope(*context_);
    struct InStep {
        bool& flag;
        explicit InStep(bool& f) : flag(f) { flag = true; }
        ~InStep() { flag = false; }
    } guard(inStep_);

    time_.Advance(dt);
    RunPhase(FramePhase::PollInput);
    RunPhase(FramePhase::UIInput);
    RunPhase(FramePhase::Timers);
    RunStarts();
    // Components added during Update are not started yet, so they wait for next frame.
    RunUpdatePass(updaters_, &Component::Update);
    RunPhase(FramePhase::Navigation);
    RunPhase(FramePhase::Tweens);
    clocks_.Advance(time_.deltaTime);
    RunUpdatePass(lateUpdaters_, &Component::LateUpdate);
    RunPhase(FramePhase::LateFrame);
    ProcessDestroys();
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::Audio);
}

void World::RunStarts() {
    // Nothing was registered or activated since the last pass: every pending component still waits, and the pass
    // would only queue them again in the same order.
    if (!startsMayRun_) return;
    startsMayRun_ = false;
    startScratch_.clear();
    std::swap(startScratch_, pendingStart_);
    for (Component* c : startScratch_) {
        if (c->dying_ || c->dead_ || c->started_) continue;
        if (c->awoken_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            RefreshUpdateListing(*c);
            c->Start();
        } else {
            pendingStart_.push_back(c);  // waits until it is first active and enabled
        }
    }
    startScratch_.clear();
}

void World::UpdateList::Set(Component& component, bool listed) {
    const auto at = std::lower_bound(items.begin(), items.end(), component.order_,
                                     [](const Component* c, std::uint64_t order) { return c->order_ < order; });
    const bool present = at != items.end() && *at == &component;
    if (present == listed) return;
    if (listed) {
        items.insert(at, &component);
    } else {
        items.erase(at);
    }
    ++version;
}

void World::UpdateList::EraseIf(bool (*gone)(const Component*)) {
    const auto end = std::remove_if(items.begin(), items.end(), gone);
    if (end == items.end()) return;
    items.erase(end, items.end());
    ++version;
}

void World::FrameClocks::Set(Component& owner, bool running) {
    const bool present = owner.clockSlot_ != kNone && owner.clockSlot_ < owners.size() &&
                         owners[owner.clockSlot_] == &owner;
    if (present == running) return;
    if (running) {
        owner.clockSlot_ = static_cast<std::uint32_t>(owners.size());
        owners.push_back(&owner);
        seconds.push_back(owner.clockSeconds_);
        return;
    }
    // Swap-removed: the last clock takes its place.
    const std::uint32_t slot = owner.clockSlot_;
    owner.clockSeconds_ = seconds[slot];
    owner.clockSlot_ = kNone;
    if (slot + 1 != owners.size()) {
        owners[slot] = owners.back();
        seconds[slot] = seconds.back();
        owners[slot]->clockSlot_ = slot;
    }
    owners.pop_back();
    seconds.pop_back();
}

float* World::FrameClocks::Find(const Component& owner) {
    const std::uint32_t slot = owner.clockSlot_;
    if (slot == kNone || slot >= owners.size() || owners[slot] != &owner) return nullptr;
    return &seconds[slot];
}

void World::FrameClocks::EraseIf(bool (*gone)(const Component*)) {
    for (std::size_t i = owners.size(); i-- > 0;) {
        if (gone(owners[i])) Set(*owners[i], false);
    }
}

void World::RefreshUpdateListing(Component& c) {
    const bool live = c.registered_ && c.started_ && c.activeState_ && !c.dead_;
    const bool late = live && !c.noLateUpdate_;
    updaters_.Set(c, live && !c.noUpdate_);
    lateUpdaters_.Set(c, late && !c.lateAsleep_);
    if (c.clocked_) clocks_.Set(c, late);
}

// Hooks may enable, disable or destroy components (themselves too) while the pass runs: after any change the pass
// goes on after the last component it called, so each one listed at its turn runs once, in order.
void World::RunUpdatePass(UpdateList& list, void (Component::*hook)()) {
    std::size_t i = 0;
    while (i < list.items.size()) {
        Component* c = list.items[i];
        const std::uint64_t order = c->order_;
        const std::uint64_t version = list.version;
        (c->*hook)();
        if (list.version == version) {
            ++i;
        } else {
            i = static_cast<std::size_t>(
                std::upper_bound(list.items.begin(), list.items.end(), order,
                                 [](std::uint64_t o, const Component* x) { return o < x->order_; }) -
                list.items.begin());
        }
    }
}

void World::RunPhase(FramePhase phase) {
    const auto index = static_cast<std::size_t>(phase);
    std::deque<Hook>& hooks = hooks_[index];
    for (std::size_t i = 0, n = hooks.size(); i < n; ++i) {
        Hook& hook = hooks[i];
        if (hook.removed) continue;
        if (hook.once) {
            hook.removed = true;
            hooksRemoved_[index] = true;
        }
        hook.run();
    }
    if (hooksRemoved_[index]) {
        hooksRemoved_[index] = false;
        hooks.erase(std::remove_if(hooks.begin(), hooks.end(), [](const Hook& h) { return h.removed; }), hooks.end());
    }
}

HookId World::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    const HookId id = nextHookId_++;
    hooks_[static_cast<std::size_t>(phase)].push_back(Hook{id, std::move(hook), false, false});
    return id;
}

HookId World::RunOnce(FramePhase phase, std::function<void()> hook) {
    const HookId id = nextHookId_++;
    hooks_[static_cast<std::size_t>(phase)].push_back(Hook{id, std::move(hook), true, false});
    return id;
}

bool World::RemovePhaseHook(HookId id) {
    for (int p = 0; p < kFramePhaseCount; ++p) {
        for (Hook& hook : hooks_[p]) {
            if (hook.id != id || hook.removed) continue;
            // Only marked here: the hook may be the one running right now.
            hook.removed = true;
            hooksRemoved_[p] = true;
            return true;
        }
    }
    return false;
}

// ---- destruction ----

void World::Destroy(Object& object) {
    if (object.destroyRequested_) return;
    if (auto* component = dynamic_cast<Component*>(&object)) {
        if (dynamic_cast<Transform*>(component) != nullptr) {
            Log::Error("Destroy: a Transform goes with its GameObject (\"" + component->gameObject().name() + "\")");
            return;
        }
        component->MarkDestroyRequested();
    } else if (auto* root = dynamic_cast<GameObject*>(&object)) {
        std::vector<GameObject*> subtree;
        CollectSubtree(*root, subtree);
        for (GameObject* g : subtree) {
            g->MarkDestroyRequested();
            for (auto& c : g->components_) c->MarkDestroyRequested();
        }
    } else {
        return;
    }
    destroyQueue_.push_back(&object);
}

void World::ProcessDestroys() {
    // Hooks below may request more destroys; they are handled in this same pass.
    for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
        Object* object = destroyQueue_[i];
        if (auto* component = dynamic_cast<Component*>(object)) {
            if (!component->dying_) DestroyComponentNow(*component);
        } else if (auto* g = static_cast<GameObject*>(object); !g->dying_) {
            DestroyObjectNow(*g);
        }
    }
    destroyQueue_.clear();
    FreeDead();
}

void World::DestroyObjectNow(GameObject& root) {
    std::vector<GameObject*> subtree;
    std::vector<Component*> batch;
    // Repeat while hooks keep adding components or children to the dying subtree.
    for (int round = 0; round < 16; ++round) {
        subtree.clear();
        batch.clear();
        CollectSubtree(root, subtree);
        for (GameObject* g : subtree) {
            g->dying_ = true;
            g->MarkDestroyRequested();
            for (auto& c : g->components_) {
                if (c->dying_) continue;
                c->MarkDestroyRequested();
                c->dying_ = true;
                batch.push_back(c.get());
            }
        }
        if (batch.empty()) break;
        for (Component* c : batch) {
            if (c->activeState_) {
                c->activeState_ = false;
                RefreshUpdateListing(*c);
                c->OnDisable();
            }
        }
        for (Component* c : batch) {
            if (c->awoken_) c->OnDestroy();
        }
    }
    subtree.clear();
    CollectSubtree(root, subtree);
    for (GameObject* g : subtree) {
        g->dead_ = true;
        for (auto& c : g->components_) c->dead_ = true;
    }
    root.transform().DetachFromParent();
    anyDead_ = true;
}

void World::DestroyComponentNow(Component& component) {
    component.dying_ = true;
    ++hierarchyVersion_;
    if (component.activeState_) {
        component.activeState_ = false;
        RefreshUpdateListing(component);
        component.OnDisable();
    }
    if (component.awoken_) component.OnDestroy();
    component.dead_ = true;
    anyDead_ = true;
}

void World::FreeDead() {
    if (!anyDead_) return;
    anyDead_ = false;
    // An object put under a dead one after its hooks ran goes with it rather than dangle.
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& g : objects_) {
            const Transform* parent = g->transform().parent();
            if (!g->dead_ && parent != nullptr && parent->gameObject().dead_) {
                g->dead_ = true;
                changed = true;
            }
        }
    }
    auto gone = [](const Component* c) { return c->dead_ || c->gameObject().dead_; };
    updaters_.EraseIf(gone);
    lateUpdaters_.EraseIf(gone);
    clocks_.EraseIf(gone);
    components_.erase(std::remove_if(components_.begin(), components_.end(), gone), components_.end());
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone), pendingStart_.end());
    for (const auto& g : objects_) {
        if (g->dead_) continue;
        auto& owned = g->components_;
        owned.erase(std::remove_if(owned.begin() + 1, owned.end(), [](const auto& c) { return c->dead_; }),
                    owned.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return g->dead_; }),
                   objects_.end());
}

void World::Discard(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    root.transform().DetachFromParent();
    std::sort(subtree.begin(), subtree.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&subtree](const auto& g) {
                                      return std::binary_search(subtree.begin(), subtree.end(), g.get());
                                  }),
                   objects_.end());
}

// ---- finding ----

GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) return FindByPath(nameOrPath, false);
    for (const auto& g : objects_) {
        if (!g->dead_ && g->activeInHierarchy() && g->name() == nameOrPath) return g.get();
    }
    return nullptr;
}

GameObject* World::FindByPath(std::string_view path, bool includeInactive) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (rootName.empty()) return nullptr;
    for (const auto& g : objects_) {
        if (g->dead_ || g->transform().parent() != nullptr || g->name() != rootName) continue;
        GameObject* found = g.get();
        if (!rest.empty()) {
            Transform* t = g->transform().Find(rest);
            found = t != nullptr ? &t->gameObject() : nullptr;
        }
        if (found != nullptr && (includeInactive || found->activeInHierarchy())) return found;
    }
    return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> roots;
    RootObjects(roots);
    return roots;
}

void World::RootObjects(std::vector<GameObject*>& out) const {
    out.clear();
    for (const auto& g : objects_) {
        if (!g->dead_ && g->transform().parent() == nullptr) out.push_back(g.get());
    }
}

// ---- loading ----

GameObject* World::Instantiate(const Template& source, Transform* parent, bool worldPositionStays) {
    SceneLoader::Placement placement;
    placement.parent = parent;
    placement.worldPositionStays = worldPositionStays;
    std::string error;
    return SceneLoader(*this).Instantiate(source, placement, &error);
}

GameObject* World::Instantiate(const Template& source, Vector3 position, Quaternion rotation, Transform* parent) {
    SceneLoader::Placement placement;
    placement.parent = parent;
    placement.hasPose = true;
    placement.position = position;
    placement.rotation = rotation;
    std::string error;
    return SceneLoader(*this).Instantiate(source, placement, &error);
}

LoadResult World::LoadScene(std::string_view resourcePath) { return SceneLoader(*this).LoadSceneResource(resourcePath); }

LoadResult World::LoadSceneJson(const nlohmann::ordered_json& scene, std::string_view sourceName) {
    return SceneLoader(*this).LoadScene(scene, sourceName);
}

}  // namespace platform
