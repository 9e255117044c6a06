// The player character: joystick control, serving guests and picking up gold by walking past.
#include "service/Player.h"

#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "framework/SoundSystem.h"
#include "guide/GuideManager.h"
#include "platform/scene/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/WineSystem.h"

namespace {

// The tray's bottom layer repeated this many times, one layer above the other.
constexpr int kPlayerTrayLayers = 11;
constexpr int kPlayerTrayLayerSpots = 4;
constexpr float kPlayerTrayLayerHeight = 0.25f;

void PlayerPlaySound(std::int32_t id) {
    if (Framework::SoundSystem::HasInstance()) Framework::SoundSystem::instance().Play(id);
}

}  // namespace

void Player::OnInit() {
    BindEvent();

    // The crowd must never move the player: it walks by the joystick along the navmesh surface.
    if (agent != nullptr) agent->SetEnabled(false);

    if (BarManager::HasInstance() && BarManager::instance().wineSystem() != nullptr) {
        WineSystem& wineSystem = *BarManager::instance().wineSystem();
        if (const UpgradeInfo* info = wineSystem.GetUpgradeInfo(UpgradeType::PlayerCapacity))
            SetCapacity(TruncateResult(info->upgradeData.result));
        if (const UpgradeInfo* info = wineSystem.GetUpgradeInfo(UpgradeType::PlayerCollectSpeed))
            SetCollectSpeed(info->upgradeData.result);
        if (const UpgradeInfo* info = wineSystem.GetUpgradeInfo(UpgradeType::PlayerMoveSpeed))
            SetMoveSpeed(info->upgradeData.result);
    }

    winesLocalPos.clear();
    if (trayObj == nullptr) return;
    const platform::Transform& tray = trayObj->transform();
    const int baseSpots = std::min(tray.childCount(), kPlayerTrayLayerSpots);
    for (int layer = 0; layer < kPlayerTrayLayers; ++layer) {
        for (int k = 0; k < baseSpots; ++k) {
            winesLocalPos.push_back(tray.GetChild(k)->localPosition() +
                                    platform::Vector3{0, kPlayerTrayLayerHeight * static_cast<float>(layer), 0});
        }
    }
}

void Player::DoIdle() {
    ScanGuest();
    ScanGold();
}

void Player::DoWalk() {
    Worker::DoWalk();
    ScanGuest();
    ScanGold();

    if (!joyStickInfo.has_value()) return;
    const platform::Vector3 dir = joyStickInfo->dir;
    if (dir.x == 0 && dir.y == 0 && dir.z == 0) return;

    platform::Transform& self = transform();
    self.SetRotation(platform::Quaternion::LookRotation(dir * -1.0f, platform::Vector3::Up()));
    const platform::Vector3 from = self.position();
    const platform::Vector3 to = from + self.forward() * (platform::Time::deltaTime() * moveSpeed_);
    // The step slides along walls and obstacles instead of passing through them.
    self.SetPosition(platform::NavigationSystem::Of(gameObject().world()).MoveAlongSurface(from, to));
}

bool Player::WineCountIsFull(std::int32_t wineId) {
    if (static_cast<std::int32_t>(wineObjInfos.size()) < capacity_) return false;
    for (const WineObjInfo& info : wineObjInfos)
        if (info.id != wineId) return false;
    return true;
}

void Player::GotWine(std::int32_t id, platform::GameObject* wineObj) {
    if (wineObj == nullptr) return;
    PlayerPlaySound(SoundDefine::GOT_WINE);
    GuideManager& guide = GuideManager::instance();
    if (guide.GetGuideState(GuideDefine::GotWine) == GuideState::Underway)
        guide.SetGuideState(GuideDefine::GotWine, GuideState::Finish);

    if (wineObjInfos.empty()) {
        SetBehaviorBlend(1);
        ShowTray(true);
    }

    if (static_cast<std::int32_t>(wineObjInfos.size()) < capacity_ && !winesLocalPos.empty()) {
        const platform::Vector3 spot = TakeFreeSpot();
        PutOnTray(*wineObj, spot);
        wineObjInfos.emplace_back(id, wineObj, spot);
        Worker::GotWine(id, wineObj);
        return;
    }

    // A full tray: the new bottle takes the place of the lowest bottle of another wine.
    PropSystem* props = BarManager::HasInstance() ? BarManager::instance().propSystem() : nullptr;
    for (WineObjInfo& info : wineObjInfos) {
        if (info.id == id) continue;
        if (props != nullptr && info.obj != nullptr) props->RecycleWine(info.id, info.obj);
        PutOnTray(*wineObj, info.localPos);
        info = WineObjInfo(id, wineObj, info.localPos);
        return;
    }
    // Nothing to exchange (only this wine, or no spot at all): the bottle is not kept, so it goes back to its pool
    // instead of hanging on the tray outside the bookkeeping.
    MyDebuger::LogErrorFormat("托盘已满, 无法放入酒 {0}", id);
    if (props != nullptr) props->RecycleWine(id, wineObj);
    if (wineObjInfos.empty()) {
        SetBehaviorBlend(0);
        ShowTray(false);
    }
}

void Player::BindEvent() {
    if (eventsBound_) return;
    eventsBound_ = true;
    JoyStickInPutManager::MouseButtonDownEvent.Add(this, [this] { MouseButtonDownEvent(); });
    JoyStickInPutManager::MouseButtonEvent.Add(this, [this](JoyStickInfo info) { MouseButtonEvent(info); });
    JoyStickInPutManager::MouseButtonUpEvent.Add(this, [this] { MouseButtonUpEvent(); });
    Messenger::AddListener(EventDefine::Player_Progress, CallBackDelegate::Bind(this, &Player::PlayerProgress));
}

void Player::MouseButtonDownEvent() { CutState(WorkerState::Walk); }
void Player::MouseButtonEvent(JoyStickInfo info) { joyStickInfo = info; }
void Player::MouseButtonUpEvent() { CutState(WorkerState::Idle); }
void Player::PlayerProgress(bool isShow, float value) { WorkerProgress(isShow, value, false); }

void Player::ScanGuest() {
    if (GuideManager::instance().GetGuideState(GuideDefine::SendWine) == GuideState::Ready) return;

    // Layer numbers belong to the game, so the mask is kept per player rather than per process.
    if (guestMask_ == 0) guestMask_ = platform::LayerMask::GetMask({"Guest"});
    // Copied: a guest taking its bottle may start queries of its own.
    scanHits_ = platform::Physics::OverlapSphere(transform().position(), scangeRadius, guestMask_);
    for (platform::Collider* collider : scanHits_) {
        Guest* guest = collider->gameObject().GetComponentInParent<Guest>();
        if (guest == nullptr || !guest->GetIsCanGotWine()) continue;
        const std::int32_t wantWineId = guest->GetWantWineId();
        if (wantWineId == -1) continue;
        WineObjInfo wineObjInfo;
        if (!GetWineById(wantWineId, wineObjInfo)) continue;
        if (guest->GotWine(wineObjInfo, true)) {
            MyDebuger::LogFormat("送酒成功 {0}", guest->guestId);
            PlayerPlaySound(SoundDefine::SEND_WINE);
        } else {
            MyDebuger::LogErrorFormat("送酒失败 {0}", guest->guestId);
            GotWine(wineObjInfo.id, wineObjInfo.obj);
        }
    }
}

void Player::ScanGold() {
    if (goldMask_ == 0) goldMask_ = platform::LayerMask::GetMask({"Gold"});
    scanHits_ = platform::Physics::OverlapSphere(transform().position(), 2 * scangeRadius, goldMask_);
    for (platform::Collider* collider : scanHits_) {
        GoldBox* goldBox = collider->gameObject().GetComponentInParent<GoldBox>();
        if (goldBox == nullptr || !goldBox->IsHasGold()) continue;
        PlayerPlaySound(SoundDefine::GOT_GOLD);
        goldBox->TakeOutAllGold();
    }
}

void Player::OnDestroy() {
    if (!eventsBound_) return;
    eventsBound_ = false;
    JoyStickInPutManager::MouseButtonDownEvent.Remove(this);
    JoyStickInPutManager::MouseButtonEvent.Remove(this);
    JoyStickInPutManager::MouseButtonUpEvent.Remove(this);
    Messenger::RemoveListener(EventDefine::Player_Progress, CallBackDelegate::Bind(this, &Player::PlayerProgress));
}
