// A guest's visit: choosing a seat, walking, ordering, drinking or dancing, paying and walking out.
#include "bar/Guest.h"

#include <algorithm>
#include <string>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/GuestManager.h"
#include "framework/MyDebuger.h"
#include "framework/RandomUtils.h"
#include "framework/TimeUtils.h"
#include "framework/RunStats.h"
#include "framework/SpritesManager.h"
#include "guide/GuideManager.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/WineSystem.h"

namespace {

constexpr float kGuestWineSeatArrive = 0.5f;
constexpr float kGuestDanceSeatArrive = 0.2f;
constexpr float kGuestCheckPointArrive = 0.5f;
constexpr float kGuestBornPointArrive = 0.5f;
constexpr float kGuestOrderDelay = 0.5f;
constexpr float kGuestDrinkSpeed = 4.0f;
constexpr float kGuestDanceTime = 10.0f;
constexpr int kGuestDanceCount = 4;
constexpr float kGuestIconShowTime = 0.5f;
constexpr float kGuestBottleFlyTime = 0.2f;
// The navigation agent's avoidance priorities run from 0 (most important) to 99; ids grow past that.
constexpr int kGuestMaxAvoidancePriority = 99;

Bar* GuestBar() {
    BarManager* manager = BarManager::Existing();
    return manager != nullptr ? manager->bar() : nullptr;
}

// The scene seat of item `id` in a 1-based seat array, or null with an error log.
template <typename Seat>
Seat* GuestSeatOf(const std::vector<Seat*>& seats, const PartInfo* info, const char* what) {
    if (info == nullptr) return nullptr;
    const std::int32_t index = info->id - 1;
    if (index < 0 || index >= static_cast<std::int32_t>(seats.size()) || seats[index] == nullptr) {
        MyDebuger::LogErrorFormat("{0} 没有此id {1} 的座位", what, info->id);
        return nullptr;
    }
    return seats[index];
}

bool GuestWithin(const platform::Transform& from, platform::Vector3 to, float distance) {
    return (from.position() - to).SqrMagnitude() <= distance * distance;
}

}  // namespace

void Guest::Init() {
    animator_ = gameObject().GetComponentInChildren<platform::Animator>(true);
    isIdleId_ = platform::Animator::StringToHash("IsIdle");
    isWalkId_ = platform::Animator::StringToHash("IsWalk");
    isSitId_ = platform::Animator::StringToHash("IsSit");
    isDrinkId_ = platform::Animator::StringToHash("IsDrink");
    isDanceId_ = platform::Animator::StringToHash("IsDance");
    danceBlendId_ = platform::Animator::StringToHash("DanceBlend");
    agent_ = gameObject().GetComponentInChildren<platform::NavMeshAgent>(true);
    platform::Transform* icon = transform().Find("Canvas/wineImg");
    wineIcon_ = icon != nullptr ? icon->gameObject().GetComponent<platform::Image>() : nullptr;
    if (agent_ == nullptr) MyDebuger::LogErrorFormat("客人 {0} 没有NavMeshAgent", gameObject().name());
    if (wineIcon_ == nullptr) MyDebuger::LogErrorFormat("客人 {0} 没有Canvas/wineImg", gameObject().name());
    OnInit();
}

void Guest::OnInit() { drinkSpeed_ = kGuestDrinkSpeed; }

void Guest::OnEnabled(std::int32_t guestId, GuestType guestType) {
    guestType_ = guestType;
    this->guestId = guestId;
    stateSince_ = platform::Time::time();
    isHasWine_ = false;
    if (agent_ != nullptr) agent_->avoidancePriority = std::clamp(guestId, 0, kGuestMaxAvoidancePriority);
    HideWineIcon();
    gameObject().SetActive(true);
    // Until DrinkWine is done the guest stands where it appeared: the guide seats its own, and one that came in
    // by itself (the seats were bought early) keeps asking until it may choose.
    waitsForSeat_ = true;
    ChooseSeat();
}

void Guest::ChooseSeat() {
    if (GuideManager::instance().GetGuideState(GuideDefine::DrinkWine) != GuideState::Finish) return;

    BarManager& bar = BarManager::instance();
    if (bar.wineSystem() == nullptr || bar.danceSystem() == nullptr) return;
    const bool wineFree = bar.wineSystem()->seatPart().IsHasFreeSeat();
    const bool danceFree = bar.danceSystem()->seatPart().IsHasFreeSeat();
    if (wineFree && danceFree) {
        guestIntention_ = static_cast<GuestIntention>(RandomUtils::RandomRange(1, 3));
    } else if (wineFree) {
        guestIntention_ = GuestIntention::GoToWine;
    } else if (danceFree) {
        guestIntention_ = GuestIntention::GoToDance;
    } else {
        // Every seat taken meanwhile: ask again next frame.
        return;
    }

    waitsForSeat_ = false;
    if (guestIntention_ == GuestIntention::GoToWine) {
        GoToDrink();
    } else if (guestIntention_ == GuestIntention::GoToDance) {
        GoToDance();
    }
}

void Guest::OnUpdate() {
    switch (guestState_) {
        case GuestState::Idle: DoIdle(); break;
        case GuestState::Walk: DoWalk(); break;
        case GuestState::Sit: DoSit(); break;
        case GuestState::Drink: DoDrink(); break;
        case GuestState::Dance: DoDance(); break;
    }
}

void Guest::CutState(GuestState guestState) {
    if (guestState == guestState_) return;
    switch (guestState) {
        case GuestState::Idle:
            if (agent_ != nullptr) agent_->SetEnabled(false);
            Trigger(isIdleId_);
            break;
        case GuestState::Walk:
            if (agent_ != nullptr) agent_->SetEnabled(true);
            Trigger(isWalkId_);
            break;
        case GuestState::Sit: Trigger(isSitId_); break;
        case GuestState::Drink: Trigger(isDrinkId_); break;
        case GuestState::Dance: Trigger(isDanceId_); break;
    }
    guestState_ = guestState;
    stateSince_ = platform::Time::time();
}

void Guest::Trigger(int hash) {
    if (animator_ != nullptr) animator_->SetTrigger(hash);
}

void Guest::WalkTo(platform::Transform* target) {
    SetTarget(target);
    if (agent_ != nullptr && target != nullptr) agent_->SetDestination(targetAt_);
}

void Guest::SetTarget(platform::Transform* target) {
    targetTrans_ = target;
    if (target != nullptr) targetAt_ = target->position();
}

void Guest::StopWalking() {
    if (agent_ != nullptr) agent_->SetDestination(transform().position());
}

void Guest::GoToDrink() {
    Bar* bar = GuestBar();
    PartInfo* seat = BarManager::instance().wineSystem()->seatPart().UseFreeSeat();
    WineSeat* wineSeat = bar != nullptr ? GuestSeatOf(bar->wineSeats, seat, "wineSeats") : nullptr;
    if (wineSeat == nullptr) {
        // No seat to go to after all: the guest turns round and leaves.
        if (seat != nullptr) BarManager::instance().wineSystem()->seatPart().LeaveSeat(*seat);
        WalkOut();
        return;
    }
    partInfo_ = seat;
    SetTarget(&wineSeat->transform());
    CutState(GuestState::Walk);
    WalkTo(targetTrans_);
}

void Guest::GoToDance() {
    Bar* bar = GuestBar();
    PartInfo* seat = BarManager::instance().danceSystem()->seatPart().UseFreeSeat();
    DanceSeat* danceSeat = bar != nullptr ? GuestSeatOf(bar->danceSeats, seat, "danceSeats") : nullptr;
    if (danceSeat == nullptr) {
        if (seat != nullptr) BarManager::instance().danceSystem()->seatPart().LeaveSeat(*seat);
        WalkOut();
        return;
    }
    partInfo_ = seat;
    SetTarget(&danceSeat->transform());
    CutState(GuestState::Walk);
    WalkTo(targetTrans_);
}

void Guest::DoWalk() {
    if (targetTrans_ == nullptr) return;
    switch (guestIntention_) {
        case GuestIntention::GoToWine:
            if (GuestWithin(transform(), targetAt_, kGuestWineSeatArrive)) {
                timer_ = kGuestOrderDelay;
                StopWalking();
                CutState(GuestState::Idle);
            }
            break;
        case GuestIntention::GoToDance:
            if (GuestWithin(transform(), targetAt_, kGuestDanceSeatArrive)) {
                StopWalking();
                CutState(GuestState::Idle);
            }
            break;
        case GuestIntention::GoToCheckOut:
            if (GuestWithin(transform(), targetAt_, kGuestCheckPointArrive)) {
                Bar* bar = GuestBar();
                if (bar != nullptr && bar->checkOutGoldBox != nullptr) {
                    for (std::int32_t i = 0; i < wineInfo_.id; ++i) bar->checkOutGoldBox->AddGold();
                }
                LeaveBar();
            }
            break;
        case GuestIntention::Leave:
            if (GuestWithin(transform(), targetAt_, kGuestBornPointArrive)) {
                CutState(GuestState::Idle);
                GuestManager::instance().RecycleGuest(guestType_, this);
            }
            break;
        case GuestIntention::None: break;
    }
}

void Guest::DoIdle() {
    if (waitsForSeat_) {
        ChooseSeat();
        return;
    }
    if (guestIntention_ == GuestIntention::GoToWine) {
        timer_ -= platform::Time::deltaTime();
        if (timer_ <= TimeUtils::frameTimerSlack) WineOrder();
    } else if (guestIntention_ == GuestIntention::GoToDance) {
        StartDance();
    }
}

void Guest::WineOrder() {
    if (targetTrans_ != nullptr) {
        transform().SetPositionAndRotation(targetTrans_->position(), targetTrans_->rotation());
    }
    CutState(GuestState::Sit);
    if (partInfo_ != nullptr) wineInfo_ = BarManager::instance().wineSystem()->AddWineOrder(guestId, *partInfo_);
    ShowWineIcon();
}

void Guest::ShowWineIcon() {
    if (wineIcon_ == nullptr) return;
    SpritesManager::GetWineIcon(wineIcon_, wineInfo_.id);
    platform::Transform* icon = &wineIcon_->transform();
    iconTween_.Kill();
    icon->SetLocalScale(platform::Vector3(0, 0, 0));
    wineIcon_->gameObject().SetActive(true);
    iconTween_ = platform::Tweens::To([icon] { return icon->localScale(); },
                                      [icon](platform::Vector3 scale) { icon->SetLocalScale(scale); },
                                      platform::Vector3(1, 1, 1), kGuestIconShowTime)
                     .SetEase(platform::Ease::OutBack)
                     .SetTarget(icon);
}

void Guest::HideWineIcon() {
    if (wineIcon_ == nullptr) return;
    iconTween_.Kill();
    wineIcon_->gameObject().SetActive(false);
}

void Guest::DoSit() {
    BarManager* manager = BarManager::Existing();
    platform::Camera* camera = manager != nullptr ? manager->mainCamera() : nullptr;
    if (wineIcon_ == nullptr || camera == nullptr) return;
    // A seated guest is still: the icon only turns again when the camera (or the guest) has moved.
    const platform::Vector3 eye = camera->transform().position();
    const platform::Vector3 at = wineIcon_->transform().position();
    const platform::Quaternion turn = transform().rotation();
    if (iconFacing_ && eye == iconEye_ && at == iconAt_ && turn == iconTurn_) return;
    wineIcon_->transform().LookAt(eye);
    iconFacing_ = true;
    iconEye_ = eye;
    iconAt_ = at;
    iconTurn_ = turn;
}

bool Guest::GotWine(WineObjInfo wineObjInfo, bool isTips) {
    if (wineObjInfo.id != wineInfo_.id) return false;
    // A second bottle while the first is on its way would be left in the guest's hand for good.
    if (!GetIsCanGotWine()) return false;
    isHasWine_ = true;
    wineObjInfo_ = wineObjInfo;
    // The tutorial's first two guests drink without an order: nothing to complete, and nothing wrong.
    WineSystem& orders = *BarManager::instance().wineSystem();
    if (!orders.IsWineOrderCompleted(guestId)) orders.CompleteWineOrder(guestId);
    ++RunStats::instance().guestsServed;

    platform::GameObject* bottle = wineObjInfo.obj;
    if (bottle == nullptr) {
        WineInHand(isTips);
        return true;
    }
    platform::Transform* bottleTrans = &bottle->transform();
    bottleTrans->SetParent(winePoint != nullptr ? winePoint : &transform(), true);
    bottleTween_.Kill();
    bottleTween_ = platform::Tweens::To([bottleTrans] { return bottleTrans->localPosition(); },
                                        [bottleTrans](platform::Vector3 p) { bottleTrans->SetLocalPosition(p); },
                                        platform::Vector3(0, 0, 0), kGuestBottleFlyTime)
                       .SetEase(platform::Ease::Linear)
                       .SetTarget(bottleTrans)
                       .OnComplete([this, bottleTrans, isTips] {
                           bottleTrans->SetLocalScale(platform::Vector3(1, 1, 1));
                           bottleTrans->SetLocalRotation(platform::Quaternion::Identity());
                           WineInHand(isTips);
                       });
    return true;
}

void Guest::WineInHand(bool isTips) {
    timer_ = 0;
    CutState(GuestState::Drink);
    HideWineIcon();
    if (!isTips) return;
    Bar* bar = GuestBar();
    WineSeat* seat = bar != nullptr ? GuestSeatOf(bar->wineSeats, partInfo_, "wineSeats") : nullptr;
    if (seat != nullptr) seat->AddGold();
}

void Guest::StartDrink() {
    timer_ = 0;
    CutState(GuestState::Drink);
}

void Guest::DoDrink() {
    timer_ += platform::Time::deltaTime();
    if (drinkSpeed_ <= timer_ + TimeUtils::frameTimerSlack) DrinkOver();
}

void Guest::DrinkOver() {
    BarManager& barManager = BarManager::instance();
    if (partInfo_ != nullptr) barManager.wineSystem()->seatPart().LeaveSeat(*partInfo_);
    if (wineObjInfo_.obj != nullptr && barManager.propSystem() != nullptr) {
        barManager.propSystem()->RecycleWine(wineObjInfo_.id, wineObjInfo_.obj);
    }
    wineObjInfo_.obj = nullptr;
    Bar* bar = GuestBar();
    WineSeat* seat = bar != nullptr ? GuestSeatOf(bar->wineSeats, partInfo_, "wineSeats") : nullptr;
    if (seat != nullptr) seat->RefreshSeat();
    GoToCheckOut();
}

void Guest::GoToCheckOut() {
    guestIntention_ = GuestIntention::GoToCheckOut;
    CutState(GuestState::Idle);
    CutState(GuestState::Walk);
    Bar* bar = GuestBar();
    WalkTo(bar != nullptr ? bar->checkPoint : nullptr);
}

void Guest::StartDance() {
    transform().SetRotation(platform::Quaternion::Euler(0, RandomUtils::RandomRange(0.0f, 360.0f), 0));
    timer_ = kGuestDanceTime;
    CutState(GuestState::Dance);
    if (animator_ != nullptr) {
        animator_->SetFloat(danceBlendId_, static_cast<float>(RandomUtils::RandomRange(0, kGuestDanceCount)));
    }
}

void Guest::DoDance() {
    timer_ -= platform::Time::deltaTime();
    if (timer_ <= TimeUtils::frameTimerSlack) DanceOver();
}

void Guest::DanceOver() {
    if (partInfo_ != nullptr) BarManager::instance().danceSystem()->seatPart().LeaveSeat(*partInfo_);
    Bar* bar = GuestBar();
    DanceSeat* seat = bar != nullptr ? GuestSeatOf(bar->danceSeats, partInfo_, "danceSeats") : nullptr;
    if (seat != nullptr) {
        seat->AddGold();
        seat->RefreshSeat();
    }
    LeaveBar();
}

void Guest::LeaveBar() {
    GuideManager::instance().SetGuideState(GuideDefine::DrinkWine, GuideState::Finish);
    WalkOut();
}

void Guest::WalkOut() {
    guestIntention_ = GuestIntention::Leave;
    CutState(GuestState::Idle);
    CutState(GuestState::Walk);
    Bar* bar = GuestBar();
    WalkTo(bar != nullptr ? bar->guestBornPoint : nullptr);
}

void Guest::ForceDrink() {
    waitsForSeat_ = false;
    BarManager& barManager = BarManager::instance();
    Bar* bar = GuestBar();
    PartInfo* seat = barManager.wineSystem()->seatPart().UseFreeSeat();
    WineSeat* wineSeat = bar != nullptr ? GuestSeatOf(bar->wineSeats, seat, "wineSeats") : nullptr;
    if (wineSeat == nullptr) {
        if (seat != nullptr) barManager.wineSystem()->seatPart().LeaveSeat(*seat);
        WalkOut();
        return;
    }
    partInfo_ = seat;
    SetTarget(&wineSeat->transform());
    CutState(GuestState::Sit);
    transform().SetPositionAndRotation(targetTrans_->position(), targetTrans_->rotation());
    wineInfo_ = WineInfo(1, WineInfo::kPricePerId);
    platform::GameObject* bottle = barManager.propSystem() != nullptr ? barManager.propSystem()->GetWine(1) : nullptr;
    GotWine(WineObjInfo(1, bottle, platform::Vector3(0, 0, 0)), false);
}

void Guest::OnDestroy() {
    iconTween_.Kill();
    bottleTween_.Kill();
}

void Guest::BindFields(platform::FieldBinder& binder) {
    Component::BindFields(binder);
    binder.Ref("winePoint", winePoint);
}

const char* EnumName(GuestType type) {
    switch (type) {
        case GuestType::Guest1: return "Guest1";
        case GuestType::Guest2: return "Guest2";
        case GuestType::Guest3: return "Guest3";
        case GuestType::Guest4: return "Guest4";
    }
    return "";
}
