// Visual effects by id: one pool of effect objects per id, placed at a transform, following it, recycled after a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ObjectPool.h"
#include "framework/Singleton.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"

namespace platform {
class GameObject;
class ParticleSystem;
class Template;
class Transform;
}  // namespace platform

// The description of one effect in use.
struct EffectInfo {
    std::int32_t id = 0;
    bool isFollow = false;
    platform::Ref<platform::Transform> followTarget;
    platform::Vector3 followDis{};  // offset from the target's position

    EffectInfo() = default;
    explicit EffectInfo(std::int32_t id) : id(id) {}
};

// The effect ids, the keys of the "EffectPath" table; a new effect adds its constant here and its row there.
struct EffectDefine {};

namespace Framework {

class Timer;

// Wraps one effect scene object and the particle system on it.
class EffectObject {
public:
    explicit EffectObject(platform::GameObject& sceneObject);
    ~EffectObject();
    EffectObject(const EffectObject&) = delete;
    EffectObject& operator=(const EffectObject&) = delete;

    EffectInfo effectInfo;

    platform::GameObject* sceneObject() const { return m_SceneObject.get(); }
    platform::ParticleSystem* particleSystem() const { return m_ParticleSystem.get(); }
    const std::string& name() const;
    void SetName(std::string name);
    // null once the scene object is gone.
    platform::Transform* transform() const;

    void Play();
    void Stop();
    // Keeps a following effect at its target's position plus the offset.
    void OnUpdate();
    // One call of `action` on the main thread `dur` seconds from now; a new call or a return to the pool
    // cancels the one still pending.
    void SetRecycleTimer(float dur, std::function<void()> action);
    void CancelRecycleTimer();
    bool hasRecycleTimer() const { return m_RecycleTimer != nullptr; }
    void RecycleSelf();
    void OnEnabled(const EffectInfo& ei) { effectInfo = ei; }
    void OnDisabled() { Stop(); }
    void OnDestory();

private:
    platform::Ref<platform::GameObject> m_SceneObject;
    platform::Ref<platform::ParticleSystem> m_ParticleSystem;
    std::shared_ptr<Timer> m_RecycleTimer;
    // Lets a pending timer callback see that this object is gone.
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
};

class EffectSystem : public Singleton<EffectSystem> {
public:
    using Pool = ObjectPool<EffectObject*>;

    static constexpr const char* LOAD_FAILED = "从资源中读取特效资源失败";

    EffectSystem();
    ~EffectSystem() override;

    // Parent: "EffectParent" under the scene's "Main" object; then reads the "EffectPath" table.
    void OnInit() override;
    // The same with a given parent (null: scene root), for tools and tests without the main scene.
    void OnInit(platform::Transform* parent);
    void OnUpdate() override;

    // An effect at `tra` plus `dis`, turned like `tra` if isLook (else unrotated), following it if isFollow,
    // back in its pool `dur` seconds later if isRecycle; null if the effect cannot be had.
    EffectObject* CreateEffects(std::int32_t effectDefine, platform::Transform* tra, float dur = 0, bool isLook = false,
                                bool isFollow = false, platform::Vector3 dis = {}, bool isRecycle = false);
    EffectObject* GetEffect(const EffectInfo& effectInfo);
    void RemoveEffect(EffectObject* effectObject);

    // The effects in use, in the order taken.
    const std::vector<EffectObject*>& effectObjects() const { return m_EffectObjects; }
    platform::Transform* effectParent() const { return m_EffectParent; }
    const std::unordered_map<std::int32_t, std::string>& effectPathDict() const { return m_EffectPathDict; }
    bool HasTemplate(std::int32_t id) const { return m_EffectTemplateDict.contains(id); }
    const Pool* FindEffectPool(std::int32_t id) const;

private:
    void ParseEffectPath();
    Pool& GetEffectPool(std::int32_t id);

    EffectObject* OnEffectConstruct(const std::any& o);
    void OnEffectDestroy(EffectObject* obj, const std::any& o);
    void OnEffectEnabled(EffectObject* obj, const std::any& o);
    void OnEffectDisabled(EffectObject* obj, const std::any& o);

    platform::Transform* m_EffectParent = nullptr;
    std::unordered_map<std::int32_t, std::string> m_EffectPathDict;
    std::unordered_map<std::int32_t, std::shared_ptr<const platform::Template>> m_EffectTemplateDict;
    std::unordered_map<std::int32_t, std::unique_ptr<Pool>> m_EffectPoolMap;
    std::vector<EffectObject*> m_EffectObjects;
    // Owner of every wrapper the pools hand out.
    std::vector<std::unique_ptr<EffectObject>> m_OwnedEffects;
};

}  // namespace Framework
