// The tutorial's eight steps and their states: the stored record "Guide", state changes and where the guide resumes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/Singleton.h"
#include "guide/GuideDefine.h"
#include "guide/GuideStage.h"
#include "platform/scene/Object.h"

class CircleGuidance;

namespace platform {
class Canvas;
class GameObject;
class Transform;
}  // namespace platform

class GuideManager : public Framework::Singleton<GuideManager> {
public:
    static constexpr const char* tag = "Guide";

    using GuideStates = std::vector<std::pair<std::string, GuideState>>;

    // Starts with the eight steps Ready, so the states can be asked before OnInit.
    GuideManager();

    // Loads the stored record, or all eight steps Ready when there is none. A record that is not valid JSON, lacks
    // steps or has bad states is mended with an error log naming the record and the steps, and kept aside as
    // "Guide.corrupt-<stamp>[-N]": a record is only saved once SendWine is finished, so DrinkWine, OrderWine,
    // SendWine and CheckOut load Finish, the other missing or bad steps Ready (missing ones in the standard order).
    void OnInit() override;
    // Begins the tutorial (DrinkWine Ready) or shows the markers of the first Underway step again.
    void StartGuide();

    // Ready, with an error log, for a key that is not a step.
    GuideState GetGuideState(std::string_view key) const;
    // Ignored for a Finish step and for the state it already has; otherwise stores it, then runs the step's
    // show (Underway) or finish (Finish) operation; Ready takes the arrow of UpgradePlayer/UpgradeWorker away.
    void SetGuideState(std::string_view key, GuideState guideState);

    // Finishes `step` and every step played before it, without running their operations, when the stored bar
    // already holds their results (`evidence`, such as "the stored bar has 30 wine seats"): a step whose
    // finishing event can no longer come (the fifth seat of a bar that has thirty) would hold the game for good.
    // One error log names the steps; the stored record is kept aside unless OnInit already kept it. False when
    // every one of them was already Finish.
    bool FinishThrough(std::string_view step, std::string_view evidence);

    // Writes the record under "Guide" in the key-value store; false if the store failed.
    bool SaveData();

    // Step key -> state, in record order.
    const GuideStates& guideStates() const { return guideStates_; }
    // The record: {"DrinkWine":0,"OrderWine":0,...} in record order.
    std::string ToJsonText() const;
    // Reads a record; missing steps are added Ready in the standard order, unknown keys and bad values dropped.
    // False when the text needed mending (the states are usable all the same); `problem` says why.
    bool FromJsonText(std::string_view text, std::string* problem = nullptr);

    // The hand and highlight of the tutorial's UI steps. The click target is lifted above the veil (its own
    // sorting, order 51, which is also the order its presses are tested in) with the hand pointing at it, and the
    // hole, as large as around highlightTarget, closes in on the click target's middle. The veil takes every other
    // press, so the click target is the only thing that can be pressed until HideGuidance.
    void ShowGuidance(platform::GameObject* highlightTarget, platform::GameObject* clickTarget);
    // Undoes ShowGuidance for that click target: its sorting as it was, the hand and the veil hidden.
    void HideGuidance(platform::GameObject* clickTarget);
    // The hand below the click target, tapping up at it once a second.
    void ShowHandClickAnim(platform::GameObject* clickTarget);

    // Where the overlay and the hand are found below the scene's root object "Main".
    static constexpr const char* kCircleGuidancePath = "UIPanel/Canvas/Front/circleGuidanceImg";
    static constexpr const char* kHandPath = "UIPanel/Canvas/Front/hand";
    // The sorting order of a click target, above the veil's.
    static constexpr int kClickTargetSortingOrder = 51;

    // Bound by OnInit (null without the UI).
    platform::Ref<CircleGuidance> circleGuidance;
    platform::Ref<platform::GameObject> handObj;

    // Told the name of every step operation that runs ("DrinkWine_CutUnderway", ...).
    std::function<void(std::string_view)> stepObserver;

    // What the steps show in the bar; the bar installs it when it is built. Without one the steps only change
    // state.
    void SetStage(std::unique_ptr<GuideStage> stage);
    GuideStage* stage() const { return stage_.get(); }

    // The step operations: each shows or takes away its markers through the stage; DrinkWine's and CheckOut's
    // finish start the next step.
    void DrinkWine_CutUnderway();
    void CheckOut_CutUnderway();
    void OrderWine_CutUnderway();
    void SendWine_CutUnderway();
    void UnlockChair_CutUnderway();
    void GotWine_CutUnderway();
    void UpgradePlayer_CutUnderway();
    void UpgradeWorker_CutUnderway();
    void DrinkWine_CutFinish();
    void CheckOut_CutFinish();
    void OrderWine_CutFinish();
    void SendWine_CutFinish();
    void UnlockChair_CutFinish();
    void GotWine_CutFinish();
    void UpgradePlayer_CutFinish();
    void UpgradeWorker_CutFinish();

private:
    // A click target's sorting before ShowGuidance lifted it.
    struct LiftedTarget {
        platform::Ref<platform::GameObject> target;
        platform::Ref<platform::Canvas> addedCanvas;  // made for the lift, or null if the target had its own
        bool overrideSorting = false;
        int sortingOrder = 0;
    };

    // Finds the overlay and the hand below "Main".
    void BindGuidance();
    void LiftClickTarget(platform::GameObject& clickTarget);
    void LowerClickTarget(platform::GameObject& clickTarget);
    // The hand's tween stops and the hand goes back under its own parent, hidden.
    void ParkHand();

    // FromJsonText; `stored` applies the mends of a record read back from the store (see OnInit).
    bool Read(std::string_view text, std::string* problem, bool stored);
    GuideState* Find(std::string_view key);
    void RunUnderway(std::string_view key);
    void RunFinish(std::string_view key);
    void Report(std::string_view operation) const;
    void ShowStep(std::string_view step);
    void ClearStep(std::string_view step);

    GuideStates guideStates_;
    // The states and text of the last save: steps end rarely, a save comes every minute.
    GuideStates savedStates_;
    std::string savedText_;
    bool hasSavedText_ = false;
    // OnInit kept the stored record aside already (it was damaged).
    bool keptAside_ = false;
    std::unique_ptr<GuideStage> stage_;
    std::vector<LiftedTarget> liftedTargets_;
    platform::Ref<platform::Transform> handHome_;
};
