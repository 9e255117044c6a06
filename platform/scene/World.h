// The running game world: owns every GameObject, runs the frame loop and its phase hooks, keeps the time.
//
// Update and LateUpdate visit the started, active components that override them, in creation order. The game's
// own simulation does not rely on that order: the bar is ticked through one chain from the scene's Main
// (Main -> GameManager -> BarManager / GuestManager -> workers, stations, guests; see shell/Main.h), so the
// order of a frame is written in code, not decided by which object was made first.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/scene/Time.h"

namespace platform {

class Component;
class ComponentRegistry;
class EngineContext;
class GameObject;
class Object;
class Template;
class Transform;

// Where other systems plug into a frame. Step runs:
//   time -> PollInput -> UIInput -> Timers -> Start -> Update -> Navigation -> Tweens -> LateUpdate -> LateFrame
//   -> deferred destroys -> Render -> Audio
// UIInput comes after every backend fed the frame's input, so widgets see it before any Update does.
enum class FramePhase { PollInput, Timers, Tweens, LateFrame, Render, Audio, Navigation, UIInput };
inline constexpr int kFramePhaseCount = 8;

using HookId = std::uint64_t;

struct LoadResult {
    bool ok = false;
    std::string error;  // "<file>: <place>: <problem>" when !ok
    explicit operator bool() const { return ok; }
};

class World {
public:
    // The world of the current engine context (one is made for it when there is none). A context holds one world:
    // a second one while the first lives throws std::logic_error.
    World();
    // Destroys every object (OnDisable, OnDestroy) and stops being current.
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();  // only while HasCurrent()
    static bool HasCurrent();

    // The engine registries this world's objects live in. Stepping and tearing down make it current.
    EngineContext& context() const { return *context_; }

    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

    // One frame of dt stepped seconds (the clock's in a window, fixed when headless).
    void Step(float dt);

    // Hooks run in the order added. One added while its phase runs first runs next frame; a removed one
    // never runs again (removing itself from inside is fine).
    HookId AddPhaseHook(FramePhase phase, std::function<void()> hook);
    // A hook that runs once, at the next time its phase runs.
    HookId RunOnce(FramePhase phase, std::function<void()> hook);
    bool RemovePhaseHook(HookId id);

    // A new copy of the template. worldPositionStays treats the template's placement as world placement;
    // otherwise it is local to parent. nullptr (and an error log) if the template's data is bad.
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr, bool worldPositionStays = false);
    GameObject* Instantiate(const Template& source, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
    // Adds a scene's objects: a resource path ("Scenes/Main") or parsed data named sourceName in errors.
    [[nodiscard]] LoadResult LoadScene(std::string_view resourcePath);
    [[nodiscard]] LoadResult LoadSceneJson(const nlohmann::ordered_json& scene, std::string_view sourceName);

    // Deferred destruction, see GameObject::Destroy.
    void Destroy(Object& object);
    // First active object with that name, or at that path from a root object ("Bar/Seats/Seat1").
    GameObject* Find(std::string_view nameOrPath) const;
    // Object at a path from a root object; inactive ones too if asked. A leading '/' is allowed.
    GameObject* FindByPath(std::string_view path, bool includeInactive) const;
    std::vector<GameObject*> RootObjects() const;
    // The same into `out` (cleared first), for callers that keep the list between frames.
    void RootObjects(std::vector<GameObject*>& out) const;
    std::size_t objectCount() const { return objects_.size(); }
    // Live components (not Transforms) in creation order; stable during a frame.
    const std::vector<Component*>& components() const { return components_; }
    // Changes whenever an object changes parent or sibling place or gains or loses a component, for caches of the
    // hierarchy's order and contents (UI drawing, layout).
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    // Changes with every SetLayer of any of this world's objects, for caches of who is on which layer.
    std::uint64_t layerChanges() const { return layerChanges_; }

    ComponentRegistry& registry() { return *registry_; }
    const ComponentRegistry& registry() const { return *registry_; }

    const TimeState& time() const { return time_; }
    TimeState& time() { return time_; }

private:
    friend class Component;
    friend class GameObject;
    friend class SceneLoader;
    friend class Transform;

    // The started, active components whose Update (or LateUpdate) does something, in registration order, so a
    // frame never visits inactive or idle components. Kept exact while a pass runs over it.
    struct UpdateList {
        std::vector<Component*> items;
        std::uint64_t version = 0;  // bumped on every change, so a running pass finds its place again
        void Set(Component& component, bool listed);
        void EraseIf(bool (*gone)(const Component*));
    };

    // The frame clocks being run (see Component::UseFrameClock): seconds packed for the sweep, with their owners.
    struct FrameClocks {
        std::vector<float> seconds;
        std::vector<Component*> owners;
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
        // Starts (taking the owner's kept value) or stops (handing it back) running the owner's clock.
        void Set(Component& owner, bool running);
        float* Find(const Component& owner);
        void EraseIf(bool (*gone)(const Component*));
        void Advance(float dt) {
            for (float& s : seconds) s += dt;
        }
    };

    struct Hook {
        HookId id;
        std::function<void()> run;
        bool once;
        bool removed;
    };

    GameObject& NewObject(std::string name, Transform* parent);
    // Enters a component into the update list (creation order) and the Start queue.
    void Register(Component& component);
    // Awake, then OnEnable if active; for components made by AddComponent or woken after a load.
    void Wake(Component& component);
    void RunPhase(FramePhase phase);
    // Lists or unlists the component after a change to its activity, start or base hooks.
    void RefreshUpdateListing(Component& component);
    void RunUpdatePass(UpdateList& list, void (Component::*hook)());
    void RunStarts();
    void ProcessDestroys();
    void DestroyObjectNow(GameObject& root);
    void DestroyComponentNow(Component& component);
    void FreeDead();
    // Removes objects that never woke (a failed load) at once, without hooks.
    void Discard(GameObject& root);

    // Declared first, so it goes last: the objects below still reach it while they go.
    std::unique_ptr<EngineContext> ownContext_;  // when no context was there to join
    EngineContext* context_ = nullptr;
    std::unique_ptr<ComponentRegistry> registry_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order
    std::vector<Component*> components_;                 // registered, creation order
    UpdateList updaters_;
    UpdateList lateUpdaters_;
    FrameClocks clocks_;
    std::uint64_t nextOrder_ = 1;
    std::vector<Component*> pendingStart_;
    // Whether a pending component may start: set when one is registered or first becomes active and enabled, so the
    // frames in between skip the pending list (the ones there only wait to be activated).
    bool startsMayRun_ = false;
    std::vector<Component*> startScratch_;
    std::vector<Object*> destroyQueue_;
    std::deque<Hook> hooks_[kFramePhaseCount];  // a deque: adding never moves a running hook
    HookId nextHookId_ = 1;
    std::uint64_t hierarchyVersion_ = 0;
    std::uint64_t layerChanges_ = 0;
    // Scratch lists of GameObject::ApplyHierarchyActivity, one per nesting depth (a deque keeps them in place),
    // kept so that showing and hiding pooled objects allocates nothing.
    std::deque<std::vector<Component*>> activityLists_;
    std::size_t activityDepth_ = 0;
    TimeState time_;
    bool inStep_ = false;
    bool tearingDown_ = false;
    bool anyDead_ = false;
    bool hooksRemoved_[kFramePhaseCount] = {};
};

}  // namespace platform
