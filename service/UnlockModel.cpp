// Unlockable scene items: the switch removal they share, the seats' grow-in, their gold boxes and opening or
// closing by a full box, and the plots with their camera move.
#include "service/UnlockModel.h"

#include <functional>

#include "bar/BarManager.h"
#include "framework/SoundSystem.h"
#include "framework/Timer.h"
#include "input/CameraMove.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/core/Ease.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/Transform.h"
#include "platform/core/Tween.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/UnlockSwitch.h"
#include "service/WineSystem.h"

namespace {

constexpr float kUnlockGrowSeconds = 0.5f;
constexpr float kUnlockDanceBoxDelay = 0.5f;
constexpr float kUnlockPlotDelay = 1.0f;
constexpr float kUnlockPlotCameraReach = 3.0f;
const platform::Vector3 kUnlockWineBoxLocalPos{0.0f, 1.1f, 0.8f};
constexpr float kUnlockDanceBoxRaise = 0.12f;

// Seats and their companions stand up from flat: scale y from 0 to 1 with a little overshoot.
void UnlockGrowUp(platform::GameObject& object, std::function<void()> onComplete) {
    platform::Transform& t = object.transform();
    t.SetLocalScale({1.0f, 0.0f, 1.0f});
    object.SetActive(true);
    platform::Ref<platform::Transform> ref(t);
    platform::Tween tween = platform::Tweens::To(
        [ref] { return ref ? ref->localScale().y : 1.0f; },
        [ref](float y) {
            if (!ref) return;
            const platform::Vector3 s = ref->localScale();
            ref->SetLocalScale({s.x, y, s.z});
        },
        1.0f, kUnlockGrowSeconds);
    tween.SetEase(platform::Ease::OutBack).SetTarget(&t);
    if (onComplete) tween.OnComplete(std::move(onComplete));
}

// Once standing, the item's obstacle carves the navmesh only while it stays put.
void UnlockCarveWhenStill(platform::GameObject& object) {
    if (auto* obstacle = object.GetComponentInChildren<platform::NavMeshObstacle>(true)) {
        obstacle->carveOnlyStationary = true;
    }
}

// A new seat box, placed at a local position of the seat but kept apart from it, so that hiding the seat leaves
// the box and its pieces in view.
GoldBox* UnlockMakeSeatBox(SeatBase& seat, platform::Vector3 localPos) {
    PropSystem* props = BarManager::instance().propSystem();
    if (props == nullptr) return nullptr;
    GoldBox* box = props->GetLimitedGoldBox();
    if (box == nullptr) return nullptr;
    platform::Transform& bt = box->transform();
    bt.SetParent(&seat.transform(), true);
    bt.SetLocalPosition(localPos);
    bt.SetParent(nullptr, true);
    box->Init(&seat);
    seat.goldBox = box;
    goldpiles::GivePending(seat);
    return box;
}

SeatPart* UnlockWineSeatPart() {
    WineSystem* system = BarManager::instance().wineSystem();
    return system != nullptr ? &system->seatPart() : nullptr;
}

SeatPart* UnlockDanceSeatPart() {
    DanceSystem* system = BarManager::instance().danceSystem();
    return system != nullptr ? &system->seatPart() : nullptr;
}

}  // namespace

// ---- UnlockModel

void UnlockModel::Init(bool isUnlock) {
    if (isUnlock) UnlockObj(true);
    OnInit();
}

void UnlockModel::UnlockObj(bool /*isInit*/) {
    isLocked = false;
    UnlockSwitch* unlockSwitch = matchingUnlockSwitch.get();
    if (unlockSwitch != nullptr && !unlockSwitch->destroyed() && !unlockSwitch->gameObject().destroyed()) {
        unlockSwitch->DestroySelf();
    }
}

void UnlockModel::BindFields(platform::FieldBinder& binder) {
    binder.Field("isLocked", isLocked);
    binder.Field("TemplateId", TemplateId);
    binder.Ref<UnlockSwitch>("matchingUnlockSwitch", sceneUnlockSwitch_);
}

void UnlockModel::Awake() {
    // The loader sets references before Awake; from here on the switch is watched, so its removal reads as gone.
    if (sceneUnlockSwitch_ != nullptr) matchingUnlockSwitch = sceneUnlockSwitch_;
    sceneUnlockSwitch_ = nullptr;
}

// ---- SeatBase

void SeatBase::AddGold() {
    if (goldBox != nullptr) goldBox->AddGold();
}

void SeatBase::BindFields(platform::FieldBinder& binder) {
    UnlockModel::BindFields(binder);
    binder.Ref<platform::GameObject>("matchingObj", matchingObj);
}

// ---- WineSeat

void WineSeat::UnlockObj(bool isInit) {
    UnlockModel::UnlockObj(isInit);
    if (matchingObj != nullptr) {
        if (!isInit) Framework::SoundSystem::instance().Play(SoundDefine::UNLOCK);
        platform::Ref<platform::GameObject> companion(matchingObj);
        UnlockGrowUp(*matchingObj, [companion] {
            if (companion) UnlockCarveWhenStill(*companion);
        });
    }
    platform::Ref<WineSeat> self(this);
    UnlockGrowUp(gameObject(), [self] {
        if (!self) return;
        if (self->goldBox == nullptr) self->goldBox = UnlockMakeSeatBox(*self, kUnlockWineBoxLocalPos);
        UnlockCarveWhenStill(self->gameObject());
    });
}

void WineSeat::RefreshSeat() {
    // A seat is refreshed only once its box exists.
    if (goldBox == nullptr) return;
    SeatPart* part = UnlockWineSeatPart();
    if (goldBox->IsFull()) {
        gameObject().SetActive(false);
        if (part != nullptr) part->FreeSeatBecomeJam(TemplateId);
        return;
    }
    if (gameObject().activeSelf()) return;
    platform::Ref<WineSeat> self(this);
    UnlockGrowUp(gameObject(), [self] {
        if (self) UnlockCarveWhenStill(self->gameObject());
    });
    if (part != nullptr) part->JamSeatBecomeFree(TemplateId);
}

// ---- DanceSeat

void DanceSeat::UnlockObj(bool isInit) {
    UnlockModel::UnlockObj(isInit);
    if (matchingObj != nullptr) {
        if (!isInit) Framework::SoundSystem::instance().Play(SoundDefine::UNLOCK);
        UnlockGrowUp(*matchingObj, {});
    }
    gameObject().SetActive(true);
    platform::Ref<DanceSeat> self(this);
    Framework::Timer::Create(
        [self](const std::any&) {
            if (!self || self->goldBox != nullptr) return;
            platform::Transform& t = self->transform();
            // The box sits just above the seat's first child (the dance spot).
            const platform::Vector3 base = t.childCount() > 0 ? t.GetChild(0)->localPosition() : platform::Vector3{};
            self->goldBox = UnlockMakeSeatBox(*self, base + platform::Vector3{0.0f, kUnlockDanceBoxRaise, 0.0f});
        },
        kUnlockDanceBoxDelay);
}

void DanceSeat::RefreshSeat() {
    if (goldBox == nullptr) return;
    SeatPart* part = UnlockDanceSeatPart();
    if (goldBox->IsFull()) {
        gameObject().SetActive(false);
        if (part != nullptr) part->FreeSeatBecomeJam(TemplateId);
    } else if (!gameObject().activeSelf()) {
        gameObject().SetActive(true);
        if (part != nullptr) part->JamSeatBecomeFree(TemplateId);
    }
}

// ---- Plot

void Plot::UnlockObj(bool isInit) {
    UnlockModel::UnlockObj(isInit);
    if (isInit || TemplateId == 1) {
        gameObject().SetActive(true);
        return;
    }
    Framework::Timer::Create([](const std::any&) { Framework::SoundSystem::instance().Play(SoundDefine::UNLOCK); },
                             kUnlockPlotDelay);
    platform::Transform& t = transform();
    if (CameraMove* camera = BarManager::instance().cameraMove()) {
        camera->ForceMove(t.position() + t.up() * kUnlockPlotCameraReach + t.forward() * kUnlockPlotCameraReach);
    }
    t.SetLocalScale(platform::Vector3::Zero());
    gameObject().SetActive(true);
    platform::Ref<platform::Transform> ref(t);
    platform::Tweens::To([ref] { return ref ? ref->localScale() : platform::Vector3::One(); },
                         [ref](platform::Vector3 s) {
                             if (ref) ref->SetLocalScale(s);
                         },
                         platform::Vector3::One(), kUnlockGrowSeconds)
        .SetEase(platform::Ease::Linear)
        .SetDelay(kUnlockPlotDelay)
        .SetTarget(&t);
}
