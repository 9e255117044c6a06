// The prop pools: bottles per wine, gold pieces and guide arrows are made from their templates when a pool is
// empty and only hidden when they come back; the seats' gold boxes are made fresh.
#include "service/PropSystem.h"

#include <string>

#include "framework/MyDebuger.h"
#include "platform/core/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/GoldBox.h"

namespace {

constexpr const char* kPropNoWinePoolLog = "winePool 没有此Id {0} 的酒";
constexpr float kArrowBobDepth = 0.5f;
constexpr float kArrowBobSeconds = 1.0f;
constexpr float kArrowSpinDegreesPerSecond = 100.0f;

platform::GameObject* PropInstantiate(const std::string& path) {
    std::shared_ptr<const platform::Template> templ = platform::Resources::LoadTemplate(path);
    if (templ == nullptr || !platform::World::HasCurrent()) {
        MyDebuger::LogErrorFormat("无法加载资源 {0}", path);
        return nullptr;
    }
    return platform::World::Current().Instantiate(*templ);
}

// The component of the needed class on a new copy of the template, or null (with an error log) if it has none.
template <typename T>
T* PropInstantiateComponent(const std::string& path) {
    platform::GameObject* object = PropInstantiate(path);
    if (object == nullptr) return nullptr;
    T* component = object->GetComponent<T>();
    if (component == nullptr) MyDebuger::LogErrorFormat("资源 {0} 缺少所需组件", path);
    return component;
}

template <typename T>
T* PropTakeFirst(std::vector<T*>& pool) {
    T* first = pool.front();
    pool.erase(pool.begin());
    return first;
}

}  // namespace

// ---- ArrowBase

void ArrowBase::Init(platform::Vector3 pos) {
    platform::Transform& t = transform();
    t.SetPosition(pos);
    // The tween of the last hand-out was only paused; it is not used again.
    tweener.Kill();
    platform::Ref<platform::Transform> ref(t);
    tweener = platform::Tweens::To([ref] { return ref ? ref->position().y : 0.0f; },
                                   [ref](float y) {
                                       if (!ref) return;
                                       const platform::Vector3 p = ref->position();
                                       ref->SetPosition({p.x, y, p.z});
                                   },
                                   pos.y - kArrowBobDepth, kArrowBobSeconds)
                  .SetEase(platform::Ease::Linear)
                  .SetLoops(-1, platform::LoopType::Restart)
                  .SetTarget(&t);
}

void ArrowBase::OnRecycle() {
    tweener.Pause();
    gameObject().SetActive(false);
}

void ArrowBase::Update() {
    platform::Transform& t = transform();
    t.Rotate(t.up() * (platform::Time::deltaTime() * kArrowSpinDegreesPerSecond), true);
}

void ArrowBase::OnDestroy() { tweener.Kill(); }

// ---- PropSystem

PropSystem::PropSystem()
    : winePath("Res/Prefab/Wine/wine"),
      goldPath("Res/Prefab/Gold/gold"),
      limitedGoldBoxPath("Res/Prefab/Gold/LimitedGoldBox"),
      arrowPath("Res/Prefab/Arrow/arrow") {
    for (std::int32_t id = 1; id <= 3; ++id) winePool[id];
}

platform::GameObject* PropSystem::GetWine(std::int32_t id) {
    auto pool = winePool.find(id);
    if (pool == winePool.end()) {
        MyDebuger::LogErrorFormat(kPropNoWinePoolLog, id);
        return nullptr;
    }
    platform::GameObject* wine = nullptr;
    if (pool->second.empty()) {
        wine = PropInstantiate(winePath + std::to_string(id));
    } else {
        wine = PropTakeFirst(pool->second);
    }
    if (wine == nullptr) return nullptr;
    wine->transform().SetLocalScale(wineScale);
    wine->SetActive(true);
    return wine;
}

void PropSystem::RecycleWine(std::int32_t id, platform::GameObject* wineObj) {
    auto pool = winePool.find(id);
    if (pool == winePool.end()) {
        MyDebuger::LogErrorFormat(kPropNoWinePoolLog, id);
        return;
    }
    if (wineObj == nullptr) return;
    wineObj->SetActive(false);
    wineObj->transform().SetParent(nullptr, true);
    pool->second.push_back(wineObj);
}

GoldBase* PropSystem::GetGold(std::int32_t value) {
    GoldBase* gold = goldPool.empty() ? PropInstantiateComponent<GoldBase>(goldPath) : PropTakeFirst(goldPool);
    if (gold == nullptr) return nullptr;
    gold->Init(value);
    gold->gameObject().SetActive(true);
    return gold;
}

void PropSystem::RecycleGold(GoldBase* goldBase) {
    if (goldBase == nullptr) return;
    goldBase->gameObject().SetActive(false);
    goldPool.push_back(goldBase);
}

GoldBox* PropSystem::GetLimitedGoldBox() { return PropInstantiateComponent<GoldBox>(limitedGoldBoxPath); }

ArrowBase* PropSystem::GetArrow(platform::Vector3 pos) {
    ArrowBase* arrow = arrowPool.empty() ? PropInstantiateComponent<ArrowBase>(arrowPath) : PropTakeFirst(arrowPool);
    if (arrow == nullptr) return nullptr;
    arrow->Init(pos);
    arrow->gameObject().SetActive(true);
    return arrow;
}

void PropSystem::RecycleArrow(ArrowBase* arrowBase) {
    if (arrowBase == nullptr) return;
    arrowBase->OnRecycle();
    arrowPool.push_back(arrowBase);
}
