// EffectSystem and EffectObject: pooled effect objects per id, placed, followed and recycled on a timer.
#include "framework/EffectSystem.h"

#include "framework/AssetPathInfo.h"
#include "framework/ResourceManager.h"
#include "framework/Timer.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace Framework {

// ---- EffectObject ----

EffectObject::EffectObject(platform::GameObject& sceneObject)
    : m_SceneObject(sceneObject), m_ParticleSystem(sceneObject.GetComponent<platform::ParticleSystem>()) {}

EffectObject::~EffectObject() { CancelRecycleTimer(); }

const std::string& EffectObject::name() const {
    static const std::string kNone;
    platform::GameObject* object = m_SceneObject.get();
    return object != nullptr ? object->name() : kNone;
}

void EffectObject::SetName(std::string name) {
    if (platform::GameObject* object = m_SceneObject.get()) object->SetName(std::move(name));
}

platform::Transform* EffectObject::transform() const {
    platform::GameObject* object = m_SceneObject.get();
    return object != nullptr ? &object->transform() : nullptr;
}

void EffectObject::Play() {
    if (platform::GameObject* object = m_SceneObject.get()) object->SetActive(true);
    if (platform::ParticleSystem* particles = m_ParticleSystem.get()) particles->Play();
}

void EffectObject::Stop() {
    if (platform::ParticleSystem* particles = m_ParticleSystem.get()) particles->Stop();
    if (platform::GameObject* object = m_SceneObject.get()) object->SetActive(false);
}

void EffectObject::OnUpdate() {
    if (!effectInfo.isFollow) return;
    platform::Transform* target = effectInfo.followTarget.get();
    platform::Transform* own = transform();
    if (target == nullptr || own == nullptr) return;
    own->SetPosition(target->position() + effectInfo.followDis);
}

void EffectObject::SetRecycleTimer(float dur, std::function<void()> action) {
    CancelRecycleTimer();
    m_RecycleTimer = Timer::Create(
        [this, alive = std::weak_ptr<int>(m_Alive), action = std::move(action)](const std::any&) {
            if (alive.expired()) return;
            m_RecycleTimer.reset();  // the queued call owns the timer while it runs
            if (action) action();
        },
        dur, 1);
}

void EffectObject::CancelRecycleTimer() {
    if (m_RecycleTimer == nullptr) return;
    std::shared_ptr<Timer> timer = std::move(m_RecycleTimer);
    timer->Stop(false);
}

void EffectObject::RecycleSelf() { EffectSystem::instance().RemoveEffect(this); }

void EffectObject::OnDestory() {
    CancelRecycleTimer();
    if (platform::GameObject* object = m_SceneObject.get()) platform::GameObject::Destroy(*object);
}

// ---- EffectSystem ----

EffectSystem::EffectSystem() = default;

EffectSystem::~EffectSystem() {
    // The wrappers go with the manager; their scene objects belong to the world.
    for (auto& effect : m_OwnedEffects) effect->CancelRecycleTimer();
}

void EffectSystem::OnInit() {
    platform::Transform* parent = nullptr;
    if (platform::GameObject* main = platform::GameObject::Find("Main")) parent = main->transform().Find("EffectParent");
    if (parent == nullptr) platform::Log::Warning("EffectSystem: no Main/EffectParent; effects go to the scene root");
    OnInit(parent);
}

void EffectSystem::OnInit(platform::Transform* parent) {
    m_EffectParent = parent;
    ParseEffectPath();
}

void EffectSystem::ParseEffectPath() {
    m_EffectPathDict.clear();
    if (auto text = ResourceManager::LoadText("EffectPath")) {
        m_EffectPathDict = ParseAssetPathTable(*text, "EffectPath");
    }
}

void EffectSystem::OnUpdate() {
    // By index: an effect's update may not change the list, but a recycle from elsewhere must not break this.
    for (std::size_t i = 0; i < m_EffectObjects.size(); ++i) m_EffectObjects[i]->OnUpdate();
}

EffectObject* EffectSystem::CreateEffects(std::int32_t effectDefine, platform::Transform* tra, float dur, bool isLook,
                                          bool isFollow, platform::Vector3 dis, bool isRecycle) {
    EffectInfo effectInfo(effectDefine);
    effectInfo.followTarget = tra;
    effectInfo.isFollow = isFollow;
    effectInfo.followDis = dis;
    EffectObject* effect = GetEffect(effectInfo);
    if (effect == nullptr) return nullptr;
    if (platform::Transform* own = effect->transform()) {
        const platform::Vector3 at = tra != nullptr ? tra->position() : platform::Vector3{};
        const platform::Quaternion turn = (isLook && tra != nullptr) ? tra->rotation() : platform::Quaternion::Identity();
        own->SetPositionAndRotation(at + dis, turn);
    }
    if (isRecycle) effect->SetRecycleTimer(dur, [effect] { effect->RecycleSelf(); });
    effect->Play();
    return effect;
}

EffectObject* EffectSystem::GetEffect(const EffectInfo& effectInfo) {
    EffectObject* effect = GetEffectPool(effectInfo.id).Get(std::any(effectInfo));
    if (effect == nullptr) return nullptr;
    m_EffectObjects.push_back(effect);
    return effect;
}

void EffectSystem::RemoveEffect(EffectObject* effectObject) {
    if (effectObject == nullptr) return;
    auto inUse = std::find(m_EffectObjects.begin(), m_EffectObjects.end(), effectObject);
    if (inUse == m_EffectObjects.end()) return;
    m_EffectObjects.erase(inUse);
    if (auto it = m_EffectPoolMap.find(effectObject->effectInfo.id); it != m_EffectPoolMap.end()) {
        it->second->Remove(effectObject);
    }
}

const EffectSystem::Pool* EffectSystem::FindEffectPool(std::int32_t id) const {
    auto it = m_EffectPoolMap.find(id);
    return it != m_EffectPoolMap.end() ? it->second.get() : nullptr;
}

EffectSystem::Pool& EffectSystem::GetEffectPool(std::int32_t id) {
    auto& pool = m_EffectPoolMap[id];
    if (pool == nullptr) {
        pool = std::make_unique<Pool>([this](const std::any& o) { return OnEffectConstruct(o); },
                                      [this](EffectObject* obj, const std::any& o) { OnEffectDestroy(obj, o); },
                                      [this](EffectObject* obj, const std::any& o) { OnEffectEnabled(obj, o); },
                                      [this](EffectObject* obj, const std::any& o) { OnEffectDisabled(obj, o); });
    }
    return *pool;
}

EffectObject* EffectSystem::OnEffectConstruct(const std::any& o) {
    const auto* effectInfo = std::any_cast<EffectInfo>(&o);
    if (effectInfo == nullptr) return nullptr;
    const std::int32_t id = effectInfo->id;
    std::shared_ptr<const platform::Template> templ;
    if (auto found = m_EffectTemplateDict.find(id); found != m_EffectTemplateDict.end()) {
        templ = found->second;
    } else if (auto path = m_EffectPathDict.find(id); path != m_EffectPathDict.end()) {
        templ = ResourceManager::LoadTemplate(path->second);
        if (templ != nullptr) m_EffectTemplateDict.emplace(id, templ);
    }
    platform::GameObject* copy = nullptr;
    if (templ != nullptr && platform::World::HasCurrent()) copy = platform::World::Current().Instantiate(*templ);
    if (copy == nullptr) {
        platform::Log::Error(LOAD_FAILED);
        return nullptr;
    }
    copy->SetActive(false);
    copy->transform().SetParent(m_EffectParent, true);
    m_OwnedEffects.push_back(std::make_unique<EffectObject>(*copy));
    return m_OwnedEffects.back().get();
}

void EffectSystem::OnEffectDestroy(EffectObject* obj, const std::any&) {
    obj->OnDestory();
    std::erase_if(m_OwnedEffects, [obj](const std::unique_ptr<EffectObject>& owned) { return owned.get() == obj; });
}

void EffectSystem::OnEffectEnabled(EffectObject* obj, const std::any& o) {
    if (const auto* effectInfo = std::any_cast<EffectInfo>(&o)) obj->OnEnabled(*effectInfo);
}

void EffectSystem::OnEffectDisabled(EffectObject* obj, const std::any&) {
    obj->CancelRecycleTimer();
    obj->OnDisabled();
}

}  // namespace Framework
