// The tutorial's step states: the stored record, the transitions and the resume rule.
#include "guide/GuideManager.h"

#include <algorithm>

#include "platform/core/Json.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"

const char* EnumName(GuideState state) {
    switch (state) {
        case GuideState::Ready: return "Ready";
        case GuideState::Underway: return "Underway";
        case GuideState::Finish: return "Finish";
    }
    return "";
}

namespace {

bool IsStep(std::string_view key) {
    return std::any_of(GuideDefine::kStepOrder.begin(), GuideDefine::kStepOrder.end(),
                       [key](const char* step) { return key == step; });
}

GuideManager::GuideStates FreshStates() {
    GuideManager::GuideStates states;
    for (const char* step : GuideDefine::kStepOrder) states.emplace_back(step, GuideState::Ready);
    return states;
}

}  // namespace

GuideManager::GuideManager() : guideStates_(FreshStates()) {}

void GuideManager::OnInit() {
    Singleton::OnInit();
    BindGuidance();
    keptAside_ = false;
    auto& store = platform::KeyValueStore::Shared();
    if (!store.HasKey(tag)) {
        guideStates_ = FreshStates();
        return;
    }
    const std::string text = store.GetString(tag);
    std::string problem;
    if (Read(text, &problem, true)) return;
    const auto kept = platform::kept::KeepEntryAside(store, tag, ".corrupt", text);
    keptAside_ = kept.has_value();
    const std::string aside = kept.value_or("(not kept)");
    std::string message = "Stored guide record ";
    message += tag;
    message += " mended: ";
    message += problem;
    message += "; the old entry is kept as ";
    message += aside;
    message += " (in ";
    message += store.path();
    message += ")";
    platform::Log::Error(message);
}

bool GuideManager::FromJsonText(std::string_view text, std::string* problem) { return Read(text, problem, false); }

bool GuideManager::Read(std::string_view text, std::string* problem, bool stored) {
    // The game saves the guide only once SendWine is finished, so a damaged stored record still means the
    // first four steps are done; leaving SendWine Ready would turn saving off for good.
    auto mendedState = [stored](std::string_view step) {
        const bool done = step == GuideDefine::DrinkWine || step == GuideDefine::OrderWine ||
                          step == GuideDefine::SendWine || step == GuideDefine::CheckOut;
        return stored && done ? GuideState::Finish : GuideState::Ready;
    };
    auto finishDone = [&](GuideStates& states, std::string& issues) {
        if (!stored) return;
        for (auto& [step, state] : states)
            if (mendedState(step) == GuideState::Finish && state != GuideState::Finish) {
                state = GuideState::Finish;
                issues += " ";
                issues += step;
                issues += " Finish;";
            }
    };

    std::string error;
    const auto parsed = platform::json::Parse(text, &error);
    if (!parsed || !parsed->is_object()) {
        GuideStates states = FreshStates();
        std::string issues;
        finishDone(states, issues);
        guideStates_ = std::move(states);
        if (problem) {
            *problem = "not a JSON object";
            if (!error.empty()) {
                *problem += " (";
                *problem += error;
                *problem += ")";
            }
            *problem += stored ? "; DrinkWine, OrderWine, SendWine and CheckOut Finish, the other steps Ready"
                               : "; every step Ready";
        }
        return false;
    }
    GuideStates states;
    std::string issues;
    for (const auto& [key, value] : parsed->items()) {
        const bool duplicate = std::any_of(states.begin(), states.end(), [&](const auto& s) { return s.first == key; });
        if (!IsStep(key) || duplicate) {
            issues += " unknown key " + key + ";";
            continue;
        }
        std::int32_t raw = -1;
        GuideState state{};
        if (platform::json::FromJson(value, raw) && raw >= 0 && raw <= 2) {
            state = static_cast<GuideState>(raw);
        } else {
            state = mendedState(key);
            issues += " bad state ";
            issues += platform::json::Dump(value);
            issues += " of step ";
            issues += key;
            issues += ", ";
            issues += EnumName(state);
            issues += ";";
        }
        states.emplace_back(key, state);
    }
    for (const char* step : GuideDefine::kStepOrder) {
        const bool present = std::any_of(states.begin(), states.end(), [&](const auto& s) { return s.first == step; });
        if (!present) {
            const GuideState state = mendedState(step);
            states.emplace_back(step, state);
            issues += " missing step ";
            issues += step;
            issues += ", ";
            issues += EnumName(state);
            issues += ";";
        }
    }
    if (!issues.empty()) finishDone(states, issues);
    guideStates_ = std::move(states);
    if (issues.empty()) return true;
    if (problem) *problem = issues.substr(1, issues.size() - 2);
    return false;
}

bool GuideManager::FinishThrough(std::string_view step, std::string_view evidence) {
    std::string finished;
    for (const char* played : GuideDefine::kPlayOrder) {
        GuideState* state = Find(played);
        if (state != nullptr && *state != GuideState::Finish) {
            *state = GuideState::Finish;
            if (!finished.empty()) finished += ", ";
            finished += played;
        }
        if (step == played) break;
    }
    if (finished.empty()) return false;
    auto& store = platform::KeyValueStore::Shared();
    std::string message = "Stored guide record ";
    message += tag;
    message += " is behind the bar: ";
    message += evidence;
    message += "; ";
    message += finished;
    message += " Finish";
    if (!keptAside_ && store.HasKey(tag)) {
        const auto kept = platform::kept::KeepEntryAside(store, tag, ".corrupt", store.GetString(tag));
        keptAside_ = kept.has_value();
        message += "; the old entry is kept as ";
        message += kept.value_or("(not kept)");
        message += " (in ";
        message += store.path();
        message += ")";
    }
    platform::Log::Error(message);
    return true;
}

std::string GuideManager::ToJsonText() const {
    platform::Json object = platform::Json::object();
    for (const auto& [key, state] : guideStates_) object[key] = static_cast<std::int32_t>(state);
    return platform::json::Dump(object);
}

bool GuideManager::SaveData() {
    if (!hasSavedText_ || savedStates_ != guideStates_) {
        savedStates_ = guideStates_;
        savedText_ = ToJsonText();
        hasSavedText_ = true;
    }
    return platform::KeyValueStore::Shared().SetString(tag, savedText_);
}

GuideState* GuideManager::Find(std::string_view key) {
    for (auto& [step, state] : guideStates_)
        if (step == key) return &state;
    return nullptr;
}

GuideState GuideManager::GetGuideState(std::string_view key) const {
    for (const auto& [step, state] : guideStates_)
        if (step == key) return state;
    platform::Log::Error("GetGuideState: no guide step " + std::string(key));
    return GuideState::Ready;
}

void GuideManager::SetGuideState(std::string_view key, GuideState guideState) {
    GuideState* current = Find(key);
    if (current == nullptr) {
        platform::Log::Error("SetGuideState: no guide step " + std::string(key));
        return;
    }
    if (*current == GuideState::Finish || *current == guideState) return;
    // Stored first: a failing operation does not undo the change.
    *current = guideState;
    switch (guideState) {
        case GuideState::Ready:
            if (key == GuideDefine::UpgradePlayer) UpgradePlayer_CutFinish();
            else if (key == GuideDefine::UpgradeWorker) UpgradeWorker_CutFinish();
            break;
        case GuideState::Underway: RunUnderway(key); break;
        case GuideState::Finish: RunFinish(key); break;
    }
}

void GuideManager::StartGuide() {
    if (GetGuideState(GuideDefine::DrinkWine) == GuideState::Ready) {
        SetGuideState(GuideDefine::DrinkWine, GuideState::Underway);
        return;
    }
    if (GetGuideState(GuideDefine::UpgradeWorker) == GuideState::Finish) return;
    // A quit between SendWine and UnlockChair takes along the guests whose pay would have brought the gold to the
    // next step, and no guest walks in by itself before UnlockChair is done: two come in and order, as at
    // OrderWine (their orders bring the first wine station, since the tray was not kept either). A later step
    // may already be under way (GotWine, from such a restart quit before the first bottle): its markers come
    // back below as well.
    if (GetGuideState(GuideDefine::SendWine) == GuideState::Finish &&
        GetGuideState(GuideDefine::UnlockChair) == GuideState::Ready) {
        OrderWine_CutUnderway();
    }
    for (const auto& [key, state] : guideStates_) {
        if (state != GuideState::Underway) continue;
        // Only these steps have markers to show again; the earlier ones replay nothing.
        if (key == GuideDefine::UnlockChair || key == GuideDefine::GotWine || key == GuideDefine::UpgradePlayer ||
            key == GuideDefine::UpgradeWorker)
            RunUnderway(key);
        return;
    }
}

void GuideManager::RunUnderway(std::string_view key) {
    if (key == GuideDefine::DrinkWine) DrinkWine_CutUnderway();
    else if (key == GuideDefine::CheckOut) CheckOut_CutUnderway();
    else if (key == GuideDefine::OrderWine) OrderWine_CutUnderway();
    else if (key == GuideDefine::SendWine) SendWine_CutUnderway();
    else if (key == GuideDefine::UnlockChair) UnlockChair_CutUnderway();
    else if (key == GuideDefine::GotWine) GotWine_CutUnderway();
    else if (key == GuideDefine::UpgradePlayer) UpgradePlayer_CutUnderway();
    else if (key == GuideDefine::UpgradeWorker) UpgradeWorker_CutUnderway();
}

void GuideManager::RunFinish(std::string_view key) {
    if (key == GuideDefine::DrinkWine) DrinkWine_CutFinish();
    else if (key == GuideDefine::CheckOut) CheckOut_CutFinish();
    else if (key == GuideDefine::OrderWine) OrderWine_CutFinish();
    else if (key == GuideDefine::SendWine) SendWine_CutFinish();
    else if (key == GuideDefine::UnlockChair) UnlockChair_CutFinish();
    else if (key == GuideDefine::GotWine) GotWine_CutFinish();
    else if (key == GuideDefine::UpgradePlayer) UpgradePlayer_CutFinish();
    else if (key == GuideDefine::UpgradeWorker) UpgradeWorker_CutFinish();
}

void GuideManager::Report(std::string_view operation) const {
    if (stepObserver) stepObserver(operation);
}

void GuideManager::SetStage(std::unique_ptr<GuideStage> stage) { stage_ = std::move(stage); }

void GuideManager::ShowStep(std::string_view step) {
    if (stage_) stage_->Show(step);
}

void GuideManager::ClearStep(std::string_view step) {
    if (stage_) stage_->Clear(step);
}

// What each step shows is the bar's (the stage); which step comes next is the guide's own.
void GuideManager::DrinkWine_CutUnderway() {
    Report("DrinkWine_CutUnderway");
    ShowStep(GuideDefine::DrinkWine);
}
void GuideManager::CheckOut_CutUnderway() {
    Report("CheckOut_CutUnderway");
    ShowStep(GuideDefine::CheckOut);
}
void GuideManager::OrderWine_CutUnderway() {
    Report("OrderWine_CutUnderway");
    ShowStep(GuideDefine::OrderWine);
}
void GuideManager::SendWine_CutUnderway() {
    Report("SendWine_CutUnderway");
    ShowStep(GuideDefine::SendWine);
}
void GuideManager::UnlockChair_CutUnderway() {
    Report("UnlockChair_CutUnderway");
    ShowStep(GuideDefine::UnlockChair);
}
void GuideManager::GotWine_CutUnderway() {
    Report("GotWine_CutUnderway");
    ShowStep(GuideDefine::GotWine);
}
void GuideManager::UpgradePlayer_CutUnderway() {
    Report("UpgradePlayer_CutUnderway");
    ShowStep(GuideDefine::UpgradePlayer);
}
void GuideManager::UpgradeWorker_CutUnderway() {
    Report("UpgradeWorker_CutUnderway");
    ShowStep(GuideDefine::UpgradeWorker);
}
void GuideManager::DrinkWine_CutFinish() {
    Report("DrinkWine_CutFinish");
    ClearStep(GuideDefine::DrinkWine);
    SetGuideState(GuideDefine::CheckOut, GuideState::Underway);
}
void GuideManager::CheckOut_CutFinish() {
    Report("CheckOut_CutFinish");
    ClearStep(GuideDefine::CheckOut);
    SetGuideState(GuideDefine::OrderWine, GuideState::Underway);
}
void GuideManager::OrderWine_CutFinish() {
    Report("OrderWine_CutFinish");
    ClearStep(GuideDefine::OrderWine);
}
void GuideManager::SendWine_CutFinish() {
    Report("SendWine_CutFinish");
    ClearStep(GuideDefine::SendWine);
}
void GuideManager::UnlockChair_CutFinish() {
    Report("UnlockChair_CutFinish");
    ClearStep(GuideDefine::UnlockChair);
}
void GuideManager::GotWine_CutFinish() {
    Report("GotWine_CutFinish");
    ClearStep(GuideDefine::GotWine);
}
void GuideManager::UpgradePlayer_CutFinish() {
    Report("UpgradePlayer_CutFinish");
    ClearStep(GuideDefine::UpgradePlayer);
}
void GuideManager::UpgradeWorker_CutFinish() {
    Report("UpgradeWorker_CutFinish");
    ClearStep(GuideDefine::UpgradeWorker);
}
