// The upgrade panel: two tabs (player, staff) of fixed rows, one per upgrade type, each with its progress and a
// gold button with the price (or an advert button for a row priced -1). Buying goes through the wine system, whose
// "REFRESH_UPGRADE_UI" redraws the row. During the guide steps UpgradePlayer and UpgradeWorker it points the hand at
// the step's row and closes itself once that button is pressed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "data/DataManager.h"
#include "platform/core/Tween.h"
#include "ui/BasePanel.h"

namespace platform {
class Button;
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
    static constexpr float kTweenSeconds = 0.2f;

    UpgradeType upgradeType = UpgradeType::PlayerCapacity;
    platform::Slider* progress = nullptr;
    platform::Text* progressValue = nullptr;
    platform::Button* adBtn = nullptr;
    platform::Button* goldBtn = nullptr;
    platform::Text* goldValue = nullptr;

    // The bar and the percentage glide to the new progress; the advert button for a price of -1, the gold button
    // otherwise; "MAX" on a gold button that takes no input at the last level, else the price after a blank.
    void RefreshUI(const UpgradeInfo& upgradeInfo);

    // "33.33%": the progress in percent with two decimals.
    static std::string ProgressText(float upgradeProgress);
    // "MAX" at the last level, else " 120".
    static std::string PriceText(const UpgradeData& data);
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

    platform::Sequence guidanceDelay_;
    platform::Button* guided_ = nullptr;  // the gold button the hand is on
};
