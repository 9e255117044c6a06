// The upgrade panel's tabs, rows, purchases and its part in the guide.
#include "ui/UpgradePanel.h"

#include <cstdio>
#include <string>

#include "bar/BarManager.h"
#include "data/PlayerDataManager.h"
#include "data/UpgradeInfo.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "platform/core/Log.h"
#include "framework/SoundSystem.h"
#include "guide/GuideDefine.h"
#include "guide/GuideManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Slider.h"
#include "service/WineSystem.h"
#include "ui/UIPanelManager.h"

namespace {

WineSystem* Wines() { return BarManager::HasInstance() ? BarManager::instance().wineSystem() : nullptr; }

void PlayClick() { Framework::SoundSystem::instance().Play(SoundDefine::ON_CLICK); }

// The guided row of each of the two guided types; null for the others.
const char* GuideStepOf(UpgradeType upgradeType) {
    if (upgradeType == UpgradeType::PlayerCapacity) return GuideDefine::UpgradePlayer;
    if (upgradeType == UpgradeType::WaiterCount) return GuideDefine::UpgradeWorker;
    return nullptr;
}

bool Underway(const char* step) { return GuideManager::instance().GetGuideState(step) == GuideState::Underway; }

// The widget T at a path below a row, or null.
template <typename T>
T* UpgradeRowWidget(const platform::Transform& row, const char* path) {
    platform::Transform* node = row.Find(path);
    return node != nullptr ? node->gameObject().GetComponent<T>() : nullptr;
}


}  // namespace

UpgradePanelDoor UpgradePanel::SwitchDoor() {
    return {[] { return UIPanelManager::instance().IsOnStack(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel); },
            [] { UIPanelManager::instance().PushPanel(UIPanelLayer::Middle_0, UIPanelType::UpgradePanel); }};
}

// ---- UpgradeUI

std::string UpgradeUI::ProgressText(float upgradeProgress) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(upgradeProgress * 100.0f));
    return text;
}

std::string UpgradeUI::PriceText(const UpgradeData& data) {
    if (data.isMax) return "MAX";
    std::string text = " ";
    text += std::to_string(data.upgradeGold);
    return text;
}

void UpgradeUI::RefreshUI(const UpgradeInfo& upgradeInfo) {
    const UpgradeData& data = upgradeInfo.upgradeData;
    if (progress != nullptr) {
        // A newer refresh takes over from one still gliding.
        platform::Tweens::Kill(progress);
        platform::Ref<platform::Slider> bar(progress);
        platform::Tweens::To([bar] { return bar ? bar->value() : 0.0f; },
                             [bar](float value) {
                                 if (bar) bar->SetValue(value);
                             },
                             upgradeInfo.upgradeProgress, kTweenSeconds)
            .SetEase(platform::Ease::Linear)
            .SetTarget(progress);
    }
    if (progressValue != nullptr) {
        platform::Tweens::Kill(progressValue);
        platform::Ref<platform::Text> label(progressValue);
        platform::Tweens::ToText([label] { return label ? label->text : std::string(); },
                                 [label](const std::string& text) {
                                     if (label) label->text = text;
                                 },
                                 ProgressText(upgradeInfo.upgradeProgress), kTweenSeconds, true)
            .SetEase(platform::Ease::Linear)
            .SetTarget(progressValue);
    }
    // The last level shows MAX on the gold button even when its row is priced -1: there is nothing left to buy.
    const bool advert = data.upgradeGold == -1 && !data.isMax;
    if (adBtn != nullptr) adBtn->gameObject().SetActive(advert);
    if (goldBtn != nullptr) {
        goldBtn->gameObject().SetActive(!advert);
        goldBtn->SetInteractable(!data.isMax);
    }
    if (goldValue != nullptr) goldValue->text = PriceText(data);
}

// ---- UpgradePanel

void UpgradePanel::Awake() {
    InitUI();
    AddEvent();
}

void UpgradePanel::InitUI() {
    toggle_player = Bind<platform::Toggle>(kPlayerTogglePath);
    toggle_waiter = Bind<platform::Toggle>(kWaiterTogglePath);
    button_CloseBtn = Bind<platform::Button>(kCloseBtnPath);
    upgradePlayer = Bind<platform::ScrollRect>(kPlayerListPath);
    upgradeWorker = Bind<platform::ScrollRect>(kWorkerListPath);
    upgradeUIs.clear();
    BindRows(upgradePlayer, static_cast<std::int32_t>(UpgradeType::PlayerCapacity));
    BindRows(upgradeWorker, static_cast<std::int32_t>(UpgradeType::CashierCount));
}

void UpgradePanel::BindRows(platform::ScrollRect* list, std::int32_t firstType) {
    platform::Transform* rows = list != nullptr ? list->transform().Find(kRowsPath) : nullptr;
    if (rows == nullptr) {
        MyDebuger::LogErrorFormat("{0} 没有此节点 {1}", gameObject().name(), kRowsPath);
        return;
    }
    for (int i = 0; i < rows->childCount(); ++i) {
        const auto type = static_cast<UpgradeType>(firstType + i);
        platform::Transform& row = *rows->GetChild(i);
        // A row past the types would have no upgrade state to show.
        if (*EnumName(type) == '\0') {
            MyDebuger::LogErrorFormat("{0} 的第 {1} 行没有升级类型", list->gameObject().name(), i);
            continue;
        }
        UpgradeUI ui;
        ui.upgradeType = type;
        ui.progress = UpgradeRowWidget<platform::Slider>(row, UpgradeUI::kProgressPath);
        ui.progressValue = UpgradeRowWidget<platform::Text>(row, UpgradeUI::kProgressValuePath);
        ui.adBtn = UpgradeRowWidget<platform::Button>(row, UpgradeUI::kAdBtnPath);
        ui.goldBtn = UpgradeRowWidget<platform::Button>(row, UpgradeUI::kGoldBtnPath);
        ui.goldValue = UpgradeRowWidget<platform::Text>(row, UpgradeUI::kGoldValuePath);
        if (ui.progress == nullptr || ui.progressValue == nullptr || ui.adBtn == nullptr || ui.goldBtn == nullptr ||
            ui.goldValue == nullptr) {
            MyDebuger::LogErrorFormat("{0} 的第 {1} 行缺少控件", list->gameObject().name(), i);
        }
        upgradeUIs.emplace_back(type, ui);
    }
}

void UpgradePanel::AddEvent() {
    if (toggle_player != nullptr) toggle_player->onValueChanged.AddListener([this](bool on) { OnplayerValueChanged(on); });
    if (toggle_waiter != nullptr) toggle_waiter->onValueChanged.AddListener([this](bool on) { OnwaiterValueChanged(on); });
    if (button_CloseBtn != nullptr) button_CloseBtn->onClick.AddListener([this] { OnCloseBtnClicked(); });
    WineSystem* wines = Wines();
    for (auto& [type, ui] : upgradeUIs) {
        const UpgradeType rowType = type;
        if (ui.adBtn != nullptr) ui.adBtn->onClick.AddListener([this, rowType] { OnAdBtnClicked(rowType); });
        if (ui.goldBtn != nullptr) ui.goldBtn->onClick.AddListener([this, rowType] { OnGoldBtnClicked(rowType); });
        if (const UpgradeInfo* info = wines != nullptr ? wines->GetUpgradeInfo(rowType) : nullptr) RefreshUpgradeUI(*info);
    }
    Messenger::AddListener<UpgradeInfo>(EventDefine::Refresh_Upgrade_UI,
                                        CallBackDelegate::Bind(this, &UpgradePanel::RefreshUpgradeUI));
}

void UpgradePanel::OnDestroy() {
    Messenger::RemoveListener<UpgradeInfo>(EventDefine::Refresh_Upgrade_UI,
                                           CallBackDelegate::Bind(this, &UpgradePanel::RefreshUpgradeUI));
    guidanceDelay_.Kill();
    for (auto& [type, ui] : upgradeUIs) {
        platform::Tweens::Kill(ui.progress);
        platform::Tweens::Kill(ui.progressValue);
    }
    if (upgradePlayer != nullptr) platform::Tweens::Kill(upgradePlayer);
    BasePanel::OnDestroy();
}

UpgradeUI* UpgradePanel::RowOf(UpgradeType upgradeType) {
    for (auto& [type, ui] : upgradeUIs) {
        if (type == upgradeType) return &ui;
    }
    return nullptr;
}

void UpgradePanel::RefreshUpgradeUI(const UpgradeInfo& info) {
    if (UpgradeUI* row = RowOf(info.upgradeType)) row->RefreshUI(info);
}

void UpgradePanel::ShowList(bool playerList) {
    if (upgradePlayer != nullptr) upgradePlayer->gameObject().SetActive(playerList);
    if (upgradeWorker != nullptr) upgradeWorker->gameObject().SetActive(!playerList);
}

void UpgradePanel::OnplayerValueChanged(bool arg) {
    if (!arg) return;
    PlayClick();
    ShowList(true);
}

void UpgradePanel::OnwaiterValueChanged(bool arg) {
    if (!arg) return;
    PlayClick();
    ShowList(false);
}

void UpgradePanel::OnCloseBtnClicked() {
    // A panel on its way out takes no more presses.
    if (!isShowing()) return;
    PlayClick();
    UIPanelManager::instance().PopPanel(UIPanelLayer::Middle_0);
}

void UpgradePanel::OnAdBtnClicked(UpgradeType upgradeType) {
    if (!isShowing()) return;
    PlayClick();
    if (WineSystem* wines = Wines()) wines->UpgradePart(upgradeType);
}

void UpgradePanel::OnGoldBtnClicked(UpgradeType upgradeType) {
    if (!isShowing()) return;
    WineSystem* wines = Wines();
    const UpgradeInfo* info = wines != nullptr ? wines->GetUpgradeInfo(upgradeType) : nullptr;
    // A row at its last level takes no input: no sound, no purchase.
    if (info == nullptr || info->upgradeData.isMax) return;
    PlayClick();
    const char* step = GuideStepOf(upgradeType);
    if (step == nullptr) {
        wines->UpgradePart(upgradeType);
        return;
    }
    const UpgradeUI* row = RowOf(upgradeType);
    const bool pointedAt = guided_ != nullptr && row != nullptr && guided_ == row->goldBtn;
    // With the hand on this button the veil leaves no other way on, whatever the step's state has become since.
    if (Underway(step) || pointedAt) {
        StopGuiding();
        UIPanelManager::instance().PopPanel(UIPanelLayer::Middle_0);
    }
    // The step ends only with a purchase that goes through: a step done is a level bought.
    const std::int32_t price = info->upgradeData.upgradeGold;
    if (price < 0 || PlayerDataManager::instance().JudgeCurrencyIsEnough(CurrencyType::Gold, price))
        GuideManager::instance().SetGuideState(step, GuideState::Finish);
    wines->UpgradePart(upgradeType);
}

void UpgradePanel::OnEnter(const std::any&) {
    const auto chooseTab = [this](bool playerTab) {
        if (toggle_player != nullptr) toggle_player->SetIsOn(playerTab);
        if (toggle_waiter != nullptr) toggle_waiter->SetIsOn(!playerTab);
        if (playerTab) OnplayerValueChanged(true);
        else OnwaiterValueChanged(true);
    };
    if (Underway(GuideDefine::UpgradePlayer)) {
        chooseTab(true);
        GuideTo(UpgradeType::PlayerCapacity);
    } else if (Underway(GuideDefine::UpgradeWorker)) {
        chooseTab(false);
        GuideTo(UpgradeType::WaiterCount);
    } else {
        chooseTab(true);
        if (upgradePlayer != nullptr) upgradePlayer->vertical = false;
    }
    ShowPanelAnimation([this] {
        // Said once the panel stands at full size and takes presses, which is what a watcher can wait for.
        platform::Log::Info("panel UpgradePanel: shown");
        if (upgradePlayer != nullptr) {
            platform::Ref<platform::ScrollRect> list(upgradePlayer);
            platform::Tweens::To([list] { return list ? list->verticalNormalizedPosition() : 1.0f; },
                                 [list](float position) {
                                     if (list) list->SetVerticalNormalizedPosition(position);
                                 },
                                 1.0f, kScrollSeconds)
                .SetEase(platform::Ease::Linear)
                .SetTarget(upgradePlayer);
        }
        if (upgradeWorker != nullptr) upgradeWorker->SetNormalizedPosition({1, 1});
        if (upgradePlayer != nullptr) upgradePlayer->vertical = true;
    });
}

void UpgradePanel::GuideTo(UpgradeType upgradeType) {
    guidanceDelay_.Kill();
    guidanceDelay_ = platform::Tweens::CreateSequence()
                         .AppendInterval(kGuidanceDelaySeconds)
                         .AppendCallback([this, upgradeType] {
                             UpgradeUI* row = RowOf(upgradeType);
                             if (row == nullptr || row->goldBtn == nullptr || row->progress == nullptr) return;
                             // The veil leaves only this button to press: never over a step that moved on, nor
                             // over a button that cannot be pressed.
                             const char* step = GuideStepOf(upgradeType);
                             if (step == nullptr || !Underway(step)) return;
                             if (!row->goldBtn->gameObject().activeInHierarchy() || !row->goldBtn->IsInteractable())
                                 return;
                             platform::Transform* highlight = row->progress->transform().parent();
                             if (highlight == nullptr) return;
                             guided_ = row->goldBtn;
                             GuideManager::instance().ShowGuidance(&highlight->gameObject(), &guided_->gameObject());
                         })
                         .SetEase(platform::Ease::Linear);
}

void UpgradePanel::StopGuiding() {
    guidanceDelay_.Kill();
    if (guided_ == nullptr) return;
    GuideManager::instance().HideGuidance(&guided_->gameObject());
    guided_ = nullptr;
}

// Leaving the panel takes the hand and the highlight with it, so they never stay over the bar.
void UpgradePanel::OnPause() {
    StopGuiding();
    HidePanelAnimation();
}

void UpgradePanel::OnResume() { ShowPanelAnimation(); }

void UpgradePanel::OnExit() {
    StopGuiding();
    HidePanelAnimation();
}
