// The pools of the bar's small props (bottles per wine, gold pieces, guide arrows) and the seats' gold boxes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/core/Tween.h"

namespace platform {
class GameObject;
}
class GoldBase;
class GoldBox;

// The guide's pointer arrow: bobs down and up and spins about its vertical axis.
class ArrowBase : public platform::Component {
public:
    void Init(platform::Vector3 pos);
    void OnRecycle();
    void Update() override;
    void OnDestroy() override;

    platform::Tween tweener;
};

class PropSystem {
public:
    PropSystem();
    PropSystem(const PropSystem&) = delete;
    PropSystem& operator=(const PropSystem&) = delete;

    // An active bottle of that wine, or null with an error log for an id without a pool.
    platform::GameObject* GetWine(std::int32_t id);
    void RecycleWine(std::int32_t id, platform::GameObject* wineObj);
    GoldBase* GetGold(std::int32_t value);
    void RecycleGold(GoldBase* goldBase);
    // A new box for a seat; boxes are not pooled.
    GoldBox* GetLimitedGoldBox();
    ArrowBase* GetArrow(platform::Vector3 pos);
    void RecycleArrow(ArrowBase* arrowBase);

    const std::string winePath;
    const std::string goldPath;
    const std::string limitedGoldBoxPath;
    const std::string arrowPath;
    const platform::Vector3 wineScale{1.5f, 1.5f, 1.5f};

    std::map<std::int32_t, std::vector<platform::GameObject*>> winePool;
    std::vector<GoldBase*> goldPool;
    std::vector<platform::Ref<GoldBase>> goldInFlight;  // collected pieces on their way to the gold display
    std::vector<ArrowBase*> arrowPool;
};
