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

class GuideManager : public Framework::Singleton<GuideManager> {
public:
    static constexpr const char* tag = "Guide";

    using GuideStates = std::vector<std::pair<std::string, GuideState>>;

    // Starts with the eight steps Ready, so the states can be asked before OnInit.
    GuideManager();

    // Loads the stored record, or all eight steps Ready when there is none. A record that is not valid JSON or
    // lacks steps is mended (missing steps Ready, in the standard order) with an error log.
    void OnInit() override;
    // Begins the tutorial (DrinkWine Ready) or shows the markers of the first Underway step again.
    void StartGuide();

    // Ready, with an error log, for a key that is not a step.
    GuideState GetGuideState(std::string_view key) const;
    // Ignored for a Finish step and for the state it already has; otherwise stores it, then runs the step's
    // show (Underway) or finish (Finish) operation; Ready takes the arrow of UpgradePlayer/UpgradeWorker away.
    void SetGuideState(std::string_view key, GuideState guideState);

    // Writes the record under "Guide" in the key-value store; false if the store failed.
    bool SaveData();

    // Step key -> state, in record order.
    const GuideStates& guideStates() const { return guideStates_; }
    // The record: {"DrinkWine":0,"OrderWine":0,...} in record order.
    std::string ToJsonText() const;
    // Reads a record; missing steps are added Ready in the standard order, unknown keys and bad values dropped.
    // False when the text needed mending (the states are usable all the same); `problem` says why.
    bool FromJsonText(std::string_view text, std::string* problem = nullptr);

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
    GuideState* Find(std::string_view key);
    void RunUnderway(std::string_view key);
    void RunFinish(std::string_view key);
    void Report(std::string_view operation) const;
    void ShowStep(std::string_view step);
    void ClearStep(std::string_view step);

    GuideStates guideStates_;
    std::unique_ptr<GuideStage> stage_;
};
