// Running the time away through the bar, and telling the player what it brought.
#include "shell/OfflineRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/BarRest.h"
#include "data/PlayerDataManager.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/RunStats.h"
#include "platform/core/Log.h"
#include "service/GoldBox.h"
#include "service/UnlockModel.h"
#include "ui/CommonTipsPanel.h"
#include "ui/UIPanelManager.h"

namespace {

constexpr double kOfflineSecondsPerHour = 3600;

// "2 h 5 min", "12 min", "40 s" as the format's text and its unit pieces.
void OfflineAppendDuration(std::string& format, std::vector<std::int32_t>& ids, double seconds) {
    const auto piece = [&](std::int32_t id) {
        format += '{';
        format += std::to_string(ids.size());
        format += '}';
        ids.push_back(id);
    };
    const auto whole = static_cast<std::int64_t>(std::max(0.0, std::floor(seconds + 1e-6)));
    if (whole < 60) {
        format += std::to_string(whole);
        piece(OfflineRun::kSecondsId);
        return;
    }
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = (whole % 3600) / 60;
    if (hours > 0) {
        format += std::to_string(hours);
        piece(OfflineRun::kHoursId);
        if (minutes == 0) return;
    }
    format += std::to_string(minutes);
    piece(OfflineRun::kMinutesId);
}

std::string OfflineSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", seconds);
    return text;
}

}  // namespace

OfflinePlan OfflineRun::Plan(std::optional<double> asked, bool fromClock, std::optional<std::int64_t> savedAt,
                             std::int64_t now, double capHours) {
    OfflinePlan plan;
    if (savedAt && *savedAt > now) {
        plan.problem = "the save was made " + std::to_string(*savedAt - now) +
                       " s after the clock's time now (a save from the future, or a clock put back): no earnings for "
                       "the time away";
        return plan;
    }
    if (asked) {
        plan.awaySeconds = *asked;
    } else if (fromClock && savedAt) {
        plan.awaySeconds = static_cast<double>(now - *savedAt);
    } else {
        return plan;
    }
    if (plan.awaySeconds < kMinSeconds) return plan;
    const double cap = std::max(0.0, capHours) * kOfflineSecondsPerHour;
    plan.capped = plan.awaySeconds > cap;
    plan.seconds = std::min(plan.awaySeconds, cap);
    return plan;
}

OfflineRun::OfflineRun(OfflinePlan plan, double capHours, float step) : step_(step) {
    result_.awaySeconds = plan.awaySeconds;
    result_.capSeconds = std::max(0.0, capHours) * kOfflineSecondsPerHour;
    result_.capped = plan.capped;
    totalFrames_ = static_cast<std::int64_t>(std::ceil(plan.seconds / step_ - 1e-9));
    checkEvery_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::lround(kRestCheckSeconds / step_)));

    PlayerDataManager& data = PlayerDataManager::instance();
    purseBefore_ = data.GetCurrency(CurrencyType::Gold);
    boxesBefore_ = GoldInBoxes();
    servedBefore_ = RunStats::instance().guestsServed;
    // One save at the end holds the time away; one every minute of it would only cost time.
    autoSave_ = data.gameConfiguration.autoSave;
    data.gameConfiguration.autoSave = false;
    UIPanelManager::instance().PushPanel(UIPanelLayer::Front, UIPanelType::LoadingPanel);
    Messenger::Broadcast<float>(EventDefine::LOADING, 0.0f);
    platform::Log::Info("time away: " + OfflineSeconds(plan.awaySeconds) + " s, the bar works through " +
                        OfflineSeconds(plan.seconds) + " s of it");
}

bool OfflineRun::AfterFrame() {
    ++frames_;
    if (frames_ >= totalFrames_) return false;
    if (frames_ % checkEvery_ == 0 && BarRest::IsAtRest()) {
        result_.stoppedEarly = true;
        return false;
    }
    const int percent = static_cast<int>(static_cast<double>(frames_) * 100.0 / static_cast<double>(totalFrames_));
    if (percent > shownPercent_) {
        shownPercent_ = percent;
        Messenger::Broadcast<float>(EventDefine::LOADING, static_cast<float>(percent) / 100.0f);
    }
    return true;
}

void OfflineRun::End() {
    // What is flying to the purse is earned already.
    goldpiles::CreditGoldInFlight();
    PlayerDataManager& data = PlayerDataManager::instance();
    result_.seconds = simulated();
    result_.guestsServed = RunStats::instance().guestsServed - servedBefore_;
    result_.goldToPurse = data.GetCurrency(CurrencyType::Gold) - purseBefore_;
    result_.goldInBoxes = GoldInBoxes();
    result_.goldToBoxes = result_.goldInBoxes - boxesBefore_;
    result_.seatsClosedByGold = AnySeatBoxFull();
    data.gameConfiguration.autoSave = autoSave_;

    Messenger::Broadcast<float>(EventDefine::LOADING, 1.0f);
    UIPanelManager& panels = UIPanelManager::instance();
    if (panels.TopPanel(UIPanelLayer::Front) == panels.GetPanel(UIPanelType::LoadingPanel))
        panels.PopPanel(UIPanelLayer::Front);
    Body body = DialogBody(result_);
    CommonTipsPanelInfo info(CommonTipsBgStyle::Style0, kTitleId, body.ids.front(), body.format, kOkId, -1, nullptr,
                             nullptr);
    info.tipsId = std::move(body.ids);
    panels.PushPanel(UIPanelLayer::Front, UIPanelType::CommonTipsPanel, std::move(info));

    std::string line = "time away: ";
    line += OfflineSeconds(result_.seconds);
    line += result_.stoppedEarly ? " s run, then the bar came to rest; " : " s run; ";
    line += std::to_string(result_.guestsServed);
    line += " guests served, ";
    line += std::to_string(result_.gold());
    line += " gold earned";
    platform::Log::Info(line);
    // The earnings and the new stamp together: a start right after this one owes nothing again.
    (void)data.SaveData();  // a failed save has logged why
}

OfflineRun::Body OfflineRun::DialogBody(const OfflineResult& result) {
    Body body;
    const auto piece = [&body](std::int32_t id) {
        body.format += '{';
        body.format += std::to_string(body.ids.size());
        body.format += '}';
        body.ids.push_back(id);
    };
    piece(kTimeAwayId);
    OfflineAppendDuration(body.format, body.ids, result.awaySeconds);
    body.format += '\n';
    piece(kGuestsServedId);
    body.format += std::to_string(result.guestsServed);
    body.format += '\n';
    piece(kGoldEarnedId);
    body.format += std::to_string(result.gold());
    body.format += '\n';
    piece(kInBoxesId);
    body.format += std::to_string(result.goldInBoxes);
    if (result.capped) {
        body.format += '\n';
        piece(kCappedId);
        OfflineAppendDuration(body.format, body.ids, result.capSeconds);
    }
    if (result.stoppedEarly) {
        body.format += '\n';
        piece(kRestBeforeId);
        OfflineAppendDuration(body.format, body.ids, result.seconds);
        // Full boxes closing their seats is the usual reason, and the player can mend it.
        piece(result.seatsClosedByGold ? kRestFullBoxesId : kRestAfterId);
    }
    return body;
}

platform::Json OfflineRun::ReportJson(const OfflineResult& result) {
    platform::Json json = platform::Json::object();
    json["awaySeconds"] = result.awaySeconds;
    json["seconds"] = result.seconds;
    json["capped"] = result.capped;
    json["stoppedEarly"] = result.stoppedEarly;
    json["guestsServed"] = result.guestsServed;
    json["gold"] = result.gold();
    json["goldToPurse"] = result.goldToPurse;
    json["goldToBoxes"] = result.goldToBoxes;
    json["goldInBoxes"] = result.goldInBoxes;
    return json;
}

bool OfflineRun::AnySeatBoxFull() {
    if (!BarManager::HasInstance() || BarManager::instance().bar() == nullptr) return false;
    const Bar& bar = *BarManager::instance().bar();
    for (const WineSeat* seat : bar.wineSeats)
        if (seat != nullptr && seat->goldBox != nullptr && seat->goldBox->IsFull()) return true;
    for (const DanceSeat* seat : bar.danceSeats)
        if (seat != nullptr && seat->goldBox != nullptr && seat->goldBox->IsFull()) return true;
    return false;
}

std::int64_t OfflineRun::GoldInBoxes() {
    if (!BarManager::HasInstance() || BarManager::instance().bar() == nullptr) return 0;
    const Bar& bar = *BarManager::instance().bar();
    std::int64_t gold = 0;
    const auto addBox = [&gold](const GoldBox* box) {
        if (box == nullptr) return;
        for (const GoldBase* piece : box->goldBases)
            if (piece != nullptr) gold += piece->value;
    };
    addBox(bar.checkOutGoldBox);
    // A seat not made yet keeps its stored pieces aside, each worth what a box's piece is.
    constexpr std::int64_t kPieceValue = 10;
    for (const WineSeat* seat : bar.wineSeats) {
        if (seat == nullptr) continue;
        if (seat->goldBox != nullptr) addBox(seat->goldBox);
        else gold += kPieceValue * seat->pendingGold;
    }
    for (const DanceSeat* seat : bar.danceSeats) {
        if (seat == nullptr) continue;
        if (seat->goldBox != nullptr) addBox(seat->goldBox);
        else gold += kPieceValue * seat->pendingGold;
    }
    return gold;
}
