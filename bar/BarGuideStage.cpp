// What each tutorial step shows in the bar, and takes away when it ends.
#include "bar/BarGuideStage.h"

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "bar/GuestManager.h"
#include "guide/GuideDefine.h"
#include "input/CameraMove.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "service/Player.h"
#include "service/PropSystem.h"
#include "service/UnlockSwitch.h"
#include "service/Wine.h"
#include "service/UnlockModel.h"

namespace {

constexpr std::int32_t kTutorialWineId = 1;
// The two locked wine seats UnlockChair points at: seat 40 and seat 5.
constexpr std::size_t kFarSeatIndex = 39;
constexpr std::size_t kNearSeatIndex = 4;

Bar* TheBar() { return BarManager::HasInstance() ? BarManager::instance().bar() : nullptr; }

}  // namespace

BarGuideStage::~BarGuideStage() = default;

const std::vector<ArrowBase*>& BarGuideStage::ArrowsOf(std::string_view step) const {
    static const std::vector<ArrowBase*> kNone;
    auto it = arrows_.find(step);
    return it != arrows_.end() ? it->second : kNone;
}

std::size_t BarGuideStage::TargetsOf(std::string_view step, std::span<platform::Vector3> out) const {
    const std::vector<ArrowBase*>& arrows = ArrowsOf(step);
    std::size_t count = 0;
    for (ArrowBase* arrow : arrows) {
        if (count == out.size()) break;
        if (arrow != nullptr) out[count++] = arrow->transform().position();
    }
    return count;
}

void BarGuideStage::PointAt(std::string_view step, platform::Vector3 position) {
    PropSystem* props = BarManager::HasInstance() ? BarManager::instance().propSystem() : nullptr;
    if (props == nullptr) return;
    if (ArrowBase* arrow = props->GetArrow(position)) {
        auto it = arrows_.find(step);
        if (it == arrows_.end()) it = arrows_.emplace(std::string(step), std::vector<ArrowBase*>{}).first;
        it->second.push_back(arrow);
    }
}

void BarGuideStage::MoveCameraTo(platform::Vector3 position) {
    if (CameraMove* camera = BarManager::HasInstance() ? BarManager::instance().cameraMove() : nullptr)
        camera->ForceMove(position);
}

void BarGuideStage::Show(std::string_view step) {
    Bar* bar = TheBar();
    if (bar == nullptr) return;
    // A step shown again (a restart restores its markers) keeps one set of arrows.
    Clear(step);
    const platform::Vector3 up = platform::Vector3::Up();
    GuestManager* guests = GuestManager::HasInstance() ? &GuestManager::instance() : nullptr;

    if (step == GuideDefine::DrinkWine) {
        // Two bottles on the tray and two guests who drink at once: the first gold comes without serving.
        PropSystem* props = BarManager::instance().propSystem();
        for (int i = 0; i < 2 && props != nullptr && bar->player != nullptr; ++i) {
            if (platform::GameObject* wine = props->GetWine(kTutorialWineId)) bar->player->GotWine(kTutorialWineId, wine);
        }
        if (guests != nullptr) {
            guest1 = guests->AddGuest();
            guest2 = guests->AddGuest();
            if (guest1 != nullptr) guest1->ForceDrink();
            if (guest2 != nullptr) guest2->ForceDrink();
        }
    } else if (step == GuideDefine::CheckOut) {
        if (bar->checkPoint == nullptr) return;
        const platform::Vector3 at = bar->checkPoint->position();
        PointAt(step, at + up);
        MoveCameraTo(at);
    } else if (step == GuideDefine::OrderWine) {
        // These two choose their seats and order by themselves.
        if (guests != nullptr) {
            guest1 = guests->AddGuest();
            guest2 = guests->AddGuest();
        }
    } else if (step == GuideDefine::SendWine) {
        for (Guest* guest : {guest1, guest2}) {
            if (guest != nullptr) PointAt(step, guest->transform().position() + up * 2.5f);
        }
    } else if (step == GuideDefine::UnlockChair) {
        if (bar->wineSeats.size() <= kFarSeatIndex) return;
        WineSeat* far = bar->wineSeats[kFarSeatIndex];
        WineSeat* near = bar->wineSeats[kNearSeatIndex];
        if (far == nullptr || near == nullptr) return;
        const platform::Vector3 a = far->transform().position();
        const platform::Vector3 b = near->transform().position();
        PointAt(step, a + up);
        PointAt(step, b + up);
        MoveCameraTo(a + (b - a) * 0.5f);
    } else if (step == GuideDefine::GotWine) {
        if (bar->wines.empty() || bar->wines[0] == nullptr) return;
        Wine& first = *bar->wines[0];
        first.Init(true);
        const platform::Transform& center = first.scangeCenter != nullptr ? *first.scangeCenter : first.transform();
        PointAt(step, center.position() + up);
        MoveCameraTo(center.position());
    } else if (step == GuideDefine::UpgradePlayer || step == GuideDefine::UpgradeWorker) {
        if (bar->upgradeSwitch == nullptr) return;
        platform::GameObject& switchObject = bar->upgradeSwitch->gameObject();
        if (step == GuideDefine::UpgradePlayer) switchObject.SetActive(true);
        const platform::Vector3 at = switchObject.transform().position();
        PointAt(step, at + up * 2.5f);
        MoveCameraTo(at);
    }
}

void BarGuideStage::Clear(std::string_view step) {
    auto it = arrows_.find(step);
    if (it == arrows_.end()) return;
    std::vector<ArrowBase*> arrows = std::move(it->second);
    arrows_.erase(it);
    PropSystem* props = BarManager::HasInstance() ? BarManager::instance().propSystem() : nullptr;
    if (props == nullptr) return;
    for (ArrowBase* arrow : arrows) props->RecycleArrow(arrow);
}
