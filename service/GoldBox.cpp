// Gold pieces (value, label, the flight to the screen's corner that credits them) and the boxes they pile up in.
#include "service/GoldBox.h"

#include <string>

#include "bar/BarManager.h"
#include "data/PlayerDataManager.h"
#include "framework/MyDebuger.h"
#include "framework/RunStats.h"
#include "guide/GuideManager.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/Ease.h"
#include "platform/GameObject.h"
#include "platform/TextLabel.h"
#include "platform/Transform.h"
#include "platform/Tween.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"

namespace {

constexpr std::int32_t kGoldPieceValue = 10;
constexpr float kGoldFlightSeconds = 0.5f;
// Where collected gold flies to: the gold display in the screen's top right corner.
constexpr float kGoldFlightViewportX = 0.85f;
constexpr float kGoldFlightViewportY = 0.9f;
constexpr float kGoldLayerHeight = 0.09f;
constexpr float kGoldPileHalfSide = 0.3f;
constexpr int kGoldSeatBoxSize = 6;

}  // namespace

// ---- GoldBase

void GoldBase::BindFields(platform::FieldBinder& binder) { binder.Ref<platform::TextLabel>("text", text); }

void GoldBase::Awake() {
    if (text == nullptr) text = gameObject().GetComponentInChildren<platform::TextLabel>(true);
}

void GoldBase::Init(std::int32_t newValue) {
    value = newValue;
    if (text != nullptr) text->text = std::to_string(value);
}

void GoldBase::Recycle() {
    GuideManager& guide = GuideManager::instance();
    if (guide.GetGuideState(GuideDefine::CheckOut) == GuideState::Ready) return;
    guide.SetGuideState(GuideDefine::CheckOut, GuideState::Finish);

    platform::Transform& t = transform();
    platform::Vector3 target = t.position();
    if (platform::Camera* camera = BarManager::instance().mainCamera()) {
        const float depth = platform::Vector3::Distance(camera->transform().position(), t.position());
        target = camera->ScreenToWorldPoint(
            camera->ViewportToScreenPoint({kGoldFlightViewportX, kGoldFlightViewportY, depth}));
    }
    platform::Ref<GoldBase> self(this);
    platform::Tweens::To([self] { return self ? self->transform().position() : platform::Vector3{}; },
                         [self](platform::Vector3 p) {
                             if (self) self->transform().SetPosition(p);
                         },
                         target, kGoldFlightSeconds)
        .SetEase(platform::Ease::InQuart)
        .SetTarget(&t)
        .OnComplete([self] {
            if (!self) return;
            PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, self->value);
            RunStats::instance().goldCollected += self->value;
            if (PropSystem* props = BarManager::instance().propSystem()) props->RecycleGold(self.get());
        });
}

// ---- GoldBox

void GoldBox::Init(SeatBase* seat) {
    seatBase = seat;
    goldBases.clear();
    allGoldPoint.clear();
    usedGoldPoint.clear();
    OnInit();
}

void GoldBox::AddGold() {
    if (IsFull()) {
        MyDebuger::LogError("金币盒子已满，无法继续添加金币");
        return;
    }
    PropSystem* props = BarManager::instance().propSystem();
    if (props == nullptr || allGoldPoint.empty()) return;
    GoldBase* gold = props->GetGold(kGoldPieceValue);
    if (gold == nullptr) return;
    const platform::Vector3 pos = allGoldPoint.front();
    allGoldPoint.erase(allGoldPoint.begin());
    usedGoldPoint.push_back(pos);
    gold->transform().SetPositionAndRotation(pos, platform::Quaternion::Euler(goldEulerAngles));
    goldBases.push_back(gold);
}

void GoldBox::TakeOutAllGold() {
    for (GoldBase* gold : goldBases) {
        if (gold != nullptr) gold->Recycle();
    }
    goldBases.clear();
    // Freed spots go first again, in the order they were filled: the pile refills bottom up.
    allGoldPoint.insert(allGoldPoint.begin(), usedGoldPoint.begin(), usedGoldPoint.end());
    usedGoldPoint.clear();
    RefreshBox();
}

// ---- InfiniteGoldBox

void InfiniteGoldBox::OnInit() {
    goldEulerAngles = platform::Vector3::Zero();
    layerCount = 0;
    const platform::Vector3 p = transform().position();
    const float side = 2 * kGoldPileHalfSide;
    baseGoldPos[0] = p + platform::Vector3{kGoldPileHalfSide, 0, kGoldPileHalfSide};
    baseGoldPos[1] = baseGoldPos[0] - platform::Vector3{side, 0, 0};
    baseGoldPos[2] = baseGoldPos[1] - platform::Vector3{0, 0, side};
    baseGoldPos[3] = baseGoldPos[2] + platform::Vector3{side, 0, 0};
    AddGoldPos();
}

bool InfiniteGoldBox::IsFull() {
    if (allGoldPoint.empty()) AddGoldPos();
    return false;
}

void InfiniteGoldBox::AddGoldPos() {
    const platform::Vector3 raise{0, kGoldLayerHeight * static_cast<float>(layerCount), 0};
    for (const platform::Vector3& corner : baseGoldPos) allGoldPoint.push_back(corner + raise);
    ++layerCount;
}

// ---- LimitedGoldBox

void LimitedGoldBox::OnInit() {
    goldEulerAngles = seatBase != nullptr ? seatBase->transform().eulerAngles() : platform::Vector3::Zero();
    const platform::Vector3 p = transform().position();
    for (int i = 0; i < kGoldSeatBoxSize; ++i) {
        allGoldPoint.push_back(p + platform::Vector3{0, kGoldLayerHeight * static_cast<float>(i), 0});
    }
}

void LimitedGoldBox::RefreshBox() {
    if (seatBase != nullptr) seatBase->RefreshSeat();
}
