// The guide's hand and highlight for the steps played in the interface (the upgrade panel's rows).
#include <algorithm>
#include <string>

#include "framework/MyDebuger.h"
#include "guide/CircleGuidance.h"
#include "guide/GuideManager.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/core/Tween.h"
#include "platform/scene/World.h"

namespace {

constexpr float kHandStartY = -100;
constexpr float kHandTapTime = 1;

// Main hangs below the framework's root once it is up, so it is found by name, not as a root.
platform::GameObject* FindBelowMain(const char* path) {
    if (!platform::World::HasCurrent()) return nullptr;
    platform::GameObject* main = platform::World::Current().Find("Main");
    platform::Transform* found = main != nullptr ? main->transform().Find(path) : nullptr;
    return found != nullptr ? &found->gameObject() : nullptr;
}

// The canvas on the object that is not on its way out (a destroyed one lingers until the frame ends).
platform::Canvas* LiveCanvasOn(const platform::GameObject& object) {
    for (platform::Canvas* canvas : object.GetComponents<platform::Canvas>())
        if (!canvas->destroyed()) return canvas;
    return nullptr;
}

}  // namespace

void GuideManager::BindGuidance() {
    platform::GameObject* overlay = FindBelowMain(kCircleGuidancePath);
    circleGuidance.Reset(overlay != nullptr ? overlay->GetComponent<CircleGuidance>() : nullptr);
    handObj.Reset(FindBelowMain(kHandPath));
    handHome_.Reset(handObj ? handObj->transform().parent() : nullptr);
}

void GuideManager::ShowGuidance(platform::GameObject* highlightTarget, platform::GameObject* clickTarget) {
    if (clickTarget == nullptr || highlightTarget == nullptr) {
        MyDebuger::LogError("ShowGuidance: no highlight or click target");
        return;
    }
    LiftClickTarget(*clickTarget);
    ShowHandClickAnim(clickTarget);
    if (CircleGuidance* overlay = circleGuidance.get()) {
        // Around the highlight, centred on what is to be pressed: a row's pivot sits on its top edge, and a hole
        // there shows the tabs and the next row more than the button.
        overlay->Show(highlightTarget, clickTarget);
    } else {
        std::string error = "ShowGuidance: no overlay at Main/";
        error += kCircleGuidancePath;
        MyDebuger::LogError(error);
    }
}

void GuideManager::ShowHandClickAnim(platform::GameObject* clickTarget) {
    platform::GameObject* hand = handObj.get();
    if (hand == nullptr || clickTarget == nullptr) {
        std::string error = "ShowHandClickAnim: no hand at Main/";
        error += kHandPath;
        if (hand != nullptr) error = "ShowHandClickAnim: no click target";
        MyDebuger::LogError(error);
        return;
    }
    platform::Transform& t = hand->transform();
    // A stopped tween is never played again, so it goes rather than waits.
    platform::Tweens::Kill(&t);
    // Local placement: the hand follows the target's scale (a panel popping in) instead of undoing it.
    t.SetParent(&clickTarget->transform(), false);
    t.SetLocalPosition({0, kHandStartY, 0});
    hand->SetActive(true);
    platform::Tweens::FromTo(
        [hand = platform::Ref<platform::Transform>(t)](float y) {
            if (platform::Transform* at = hand.get()) {
                platform::Vector3 p = at->localPosition();
                p.y = y;
                at->SetLocalPosition(p);
            }
        },
        kHandStartY, 0, kHandTapTime)
        .SetLoops(-1, platform::LoopType::Restart)
        .SetTarget(&t);
}

void GuideManager::HideGuidance(platform::GameObject* clickTarget) {
    if (clickTarget != nullptr) LowerClickTarget(*clickTarget);
    ParkHand();
    if (CircleGuidance* overlay = circleGuidance.get()) overlay->Hide();
}

// Hits are tested in drawing order, so the lift's canvas is the target's own hit tester as well: above the veil it
// takes the presses the veil would take, and nothing else under the veil gets any.
void GuideManager::LiftClickTarget(platform::GameObject& clickTarget) {
    LiftedTarget lifted;
    lifted.target.Reset(&clickTarget);
    platform::Canvas* canvas = LiveCanvasOn(clickTarget);
    const bool again = std::any_of(liftedTargets_.begin(), liftedTargets_.end(),
                                   [&](const LiftedTarget& l) { return l.target.get() == &clickTarget; });
    if (canvas == nullptr) {
        canvas = &clickTarget.AddComponent<platform::Canvas>();
        lifted.addedCanvas.Reset(canvas);
    } else {
        lifted.overrideSorting = canvas->overrideSorting;
        lifted.sortingOrder = canvas->sortingOrder;
    }
    canvas->overrideSorting = true;
    canvas->sortingOrder = kClickTargetSortingOrder;
    // Lifted twice: the first record knows how it was before.
    if (!again) liftedTargets_.push_back(std::move(lifted));
}

void GuideManager::LowerClickTarget(platform::GameObject& clickTarget) {
    for (auto it = liftedTargets_.begin(); it != liftedTargets_.end(); ++it) {
        if (it->target.get() != &clickTarget) continue;
        if (platform::Canvas* added = it->addedCanvas.get()) {
            platform::GameObject::Destroy(*added);
        } else if (platform::Canvas* own = LiveCanvasOn(clickTarget)) {
            own->overrideSorting = it->overrideSorting;
            own->sortingOrder = it->sortingOrder;
        }
        liftedTargets_.erase(it);
        break;
    }
    // Records of targets destroyed meanwhile go too.
    std::erase_if(liftedTargets_, [](const LiftedTarget& l) { return !l.target; });
}

void GuideManager::ParkHand() {
    platform::GameObject* hand = handObj.get();
    if (hand == nullptr) return;
    platform::Tweens::Kill(&hand->transform());
    hand->SetActive(false);
    // Back home, so the hand does not go down with a panel destroyed later.
    if (platform::Transform* home = handHome_.get(); home != nullptr && hand->transform().parent() != home)
        hand->transform().SetParent(home, false);
}
