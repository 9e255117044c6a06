// The upgrade panel: two tabs (player, staff) of fixed rows, one per upgrade type, each with its level, what the next
// level gives, its progress and a gold button with the price (or an advert button for a row priced -1). Buying goes
// through the wine system, whose "REFRESH_UPGRADE_UI" redraws the row; a purchase chimes and flashes its row, a
// price the gold does not cover is drawn dimmed and its press is refused with a buzz and a toast. During the guide
// steps UpgradePlayer and UpgradeWorker it points the hand at the step's row and closes itself once that button is
// pressed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/DataManager.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"
#include "ui/BasePanel.h"

namespace platform {
class Button;
class Image;
class ScrollRect;
class Slider;
class Text;
class Toggle;
}  // namespace platform

class UpgradeInfo;
struct UpgradePanelDoor;

// The widgets of one row.
class UpgradeUI {
public:
    static constexpr const char* kProgressPath = "progress";
    static constexpr const char* kProgressValuePath = "progress/value";
    static constexpr const char* kAdBtnPath = "upgradeBtn/adBtn";
    static constexpr const char* kGoldBtnPath = "upgradeBtn/goldBtn";
    static constexpr const char* kGoldValuePath = "upgradeBtn/goldBtn/value";
    static constexpr const char* kLevelPath = "level";
    static constexpr const char* kNextPath = "next";
    static constexpr float kTweenSeconds = 0.2f;
    static constexpr float kFlashSeconds = 0.5f;
    // Language ids: the level ("Lv {0} -> {1}", "Lv {0} Max") and, per type at kNextIdBase + type, what the level
    // gives ("{0} bottles", filled with "3 -> 4" or, at the last level, "8").
    static constexpr std::int32_t kLevelId = 920007;
    static constexpr std::int32_t kMaxLevelId = 920008;
    static constexpr std::int32_t kNextIdBase = 920200;
    // A price the gold does not cover: red on a greyed button.
    static constexpr platform::Color kShortPriceColor{0.78f, 0.16f, 0.12f, 1};
    static constexpr platform::Color kShortButtonColor{0.62f, 0.6f, 0.58f, 1};
    // The row's tint at the start of its flash after a purchase.
    static constexpr platform::Color kFlashColor{1.0f, 0.82f, 0.3f, 1};

    UpgradeType upgradeType = UpgradeType::PlayerCapacity;
    platform::Slider* progress = nullptr;
    platform::Text* progressValue = nullptr;
    platform::Button* adBtn = nullptr;
    platform::Button* goldBtn = nullptr;
    platform::Text* goldValue = nullptr;
    platform::Text* levelText = nullptr;  // "level": the level now and the next
    platform::Text* nextText = nullptr;   // "next": what the next level gives
    platform::Image* rowImage = nullptr;  // the row's ground, which flashes
    platform::Image* goldImage = nullptr; // the gold button's face

    // The bar and the percentage glide to the new progress; the advert button for a price of -1, the gold button
    // otherwise; "MAX" on a gold button that takes no input at the last level, else the price after a blank; the
    // level and what the next one gives.
    void RefreshUI(const UpgradeInfo& upgradeInfo);
    // The level and next texts again, in the current language.
    void RefreshTexts();
    // The price drawn as one the gold covers or not.
    void ShowAffordable(std::int32_t gold);
    // After a purchase: the row lights up and fades back.
    void Flash();
    // Whether the price drawn now is shown as beyond the gold.
    bool looksShort() const { return short_; }

    // "33.33%": the progress in percent with two decimals.
    static std::string ProgressText(float upgradeProgress);
    // "MAX" at the last level, else " 120".
    static std::string PriceText(const UpgradeData& data);
    // "Lv 2 -> 3" for level 1 (levels are shown counted from 1), "Lv 12 Max" at the last level.
    static std::string LevelText(std::int32_t level, bool isMax);
    // What the next level gives: "3 -> 4 bottles" (now -> next), only the value now at the last level.
    static std::string NextText(UpgradeType upgradeType, std::int32_t level, const UpgradeData& data);
    // A table value as a player reads it: "3", "0.9", "1.65".
    static std::string ValueText(float value);
    // The gold covers the row's price (a row at its last level or offered by advert always is).
    static bool Affordable(const UpgradeData& data, std::int32_t gold);

private:
    void BindLook();

    bool hasInfo_ = false;
    std::int32_t level_ = 0;
    UpgradeData data_;
    bool short_ = false;
    bool lookBound_ = false;
    platform::Color priceColor_ = platform::Color::White();
    platform::Color goldColor_ = platform::Color::White();
    platform::Color rowColor_ = platform::Color::White();
};

class UpgradePanel : public BasePanel {
public:
    // The upgrade switch's door onto this panel: up when it is on the Middle_0 stack, opened by a push there.
    static UpgradePanelDoor SwitchDoor();

    static constexpr const char* kPlayerTogglePath = "ToggleGroup/player";
    static constexpr const char* kWaiterTogglePath = "ToggleGroup/waiter";
    static constexpr const char* kCloseBtnPath = "CloseBtn";
    static constexpr const char* kPlayerListPath = "UpgradePlayer";
    static constexpr const char* kWorkerListPath = "UpgradeWorker";
    static constexpr const char* kRowsPath = "Viewport/Content";
    static constexpr float kGuidanceDelaySeconds = 0.5f;
    static constexpr float kScrollSeconds = 0.1f;

    platform::Toggle* toggle_player = nullptr;
    platform::Toggle* toggle_waiter = nullptr;
    platform::Button* button_CloseBtn = nullptr;
    platform::ScrollRect* upgradePlayer = nullptr;
    platform::ScrollRect* upgradeWorker = nullptr;
    // One row per upgrade type, in insertion order (the player list's, then the staff list's).
    std::vector<std::pair<UpgradeType, UpgradeUI>> upgradeUIs;

    // Redraws the row of info's type; a type without a row is ignored.
    void RefreshUpgradeUI(const UpgradeInfo& info);
    void OnplayerValueChanged(bool arg);
    void OnwaiterValueChanged(bool arg);
    void OnCloseBtnClicked();
    void OnAdBtnClicked(UpgradeType upgradeType);
    void OnGoldBtnClicked(UpgradeType upgradeType);

    // The row of a type, or null.
    UpgradeUI* RowOf(UpgradeType upgradeType);
    // Whether the guide's hand is on a row now.
    bool isGuiding() const { return guided_ != nullptr; }
    // Every row's price drawn against this much gold; the listener of "OWNED_GOLD_INFO".
    void OwnedGoldInfo(std::int32_t gold);

    void InitUI();
    void AddEvent();

    void Awake() override;
    void OnDestroy() override;
    void OnEnter(const std::any& obj) override;
    void OnPause() override;
    void OnResume() override;
    void OnExit() override;

private:
    void BindRows(platform::ScrollRect* list, std::int32_t firstType);
    // The tab of that list shown, the other hidden.
    void ShowList(bool playerList);
    // After the delay, the hand on the row's gold button with the highlight on the row.
    void GuideTo(UpgradeType upgradeType);
    void StopGuiding();
    // Buys the next level; a level bought chimes and flashes the row.
    void Buy(UpgradeType upgradeType);
    // A press on a price the gold does not cover: a buzz and the toast, nothing bought.
    void Refuse();

    platform::Sequence guidanceDelay_;
    int languageListener_ = 0;
    platform::Button* guided_ = nullptr;  // the gold button the hand is on
};
