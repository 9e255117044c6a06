// The upgrade panel's tabs, rows, purchases (with their chime, flash and refusal) and its part in the guide.
#include "ui/UpgradePanel.h"

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>

#include "bar/BarManager.h"
#include "data/LocalizationManager.h"
#include "data/PlayerDataManager.h"
#include "data/UpgradeInfo.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "framework/MyDebuger.h"
#include "platform/core/Log.h"
#include "framework/SoundSystem.h"
#include "guide/GuideDefine.h"
#include "guide/GuideManager.h"
#include "platform/core/Ease.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Slider.h"
#include "service/WineSystem.h"
#include "ui/UIPanelManager.h"

namespace {

WineSystem* Wines() { return BarManager::HasInstance() ? BarManager::instance().wineSystem() : nullptr; }

void PlayClick() { Framework::SoundSystem::instance().Play(SoundDefine::ON_CLICK); }

// The toast's words for a press the gold does not cover.
constexpr std::int32_t kNotEnoughGoldId = 910007;

std::int32_t OwnedGold() { return PlayerDataManager::instance().GetCurrency(CurrencyType::Gold); }

std::string FormatWords(std::int32_t languageId, std::initializer_list<LogArg> args) {
    return MyDebuger::Format(LocalizationManager::GetLanguageData(languageId),
                             std::span<const LogArg>(args.begin(), args.size()));
}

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

std::string UpgradeUI::ValueText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string UpgradeUI::LevelText(std::int32_t level, bool isMax) {
    // Level 0 is the first a player has: counted from 1 on screen.
    if (isMax) return FormatWords(kMaxLevelId, {level + 1});
    return FormatWords(kLevelId, {level + 1, level + 2});
}

std::string UpgradeUI::NextText(UpgradeType upgradeType, std::int32_t level, const UpgradeData& data) {
    const std::int32_t wordsId = kNextIdBase + static_cast<std::int32_t>(upgradeType);
    std::string value = ValueText(data.result);
    if (!data.isMax) {
        value += " -> ";
        value += ValueText(DataManager::instance().GetUpgradeData(upgradeType, level + 1).result);
    }
    return FormatWords(wordsId, {value});
}

bool UpgradeUI::Affordable(const UpgradeData& data, std::int32_t gold) {
    return data.isMax || data.upgradeGold < 0 || gold >= data.upgradeGold;
}

void UpgradeUI::BindLook() {
    if (lookBound_) return;
    lookBound_ = true;
    // The colours the template gave are the ones an affordable price and a resting row go back to.
    if (goldValue != nullptr) priceColor_ = goldValue->color;
    if (goldImage != nullptr) goldColor_ = goldImage->color;
    if (rowImage != nullptr) rowColor_ = rowImage->color;
}

void UpgradeUI::RefreshTexts() {
    if (!hasInfo_) return;
    if (levelText != nullptr) levelText->text = LevelText(level_, data_.isMax);
    if (nextText != nullptr) nextText->text = NextText(upgradeType, level_, data_);
}

void UpgradeUI::ShowAffordable(std::int32_t gold) {
    BindLook();
    short_ = hasInfo_ && !Affordable(data_, gold);
    // Still pressable: a press on it is answered with the reason it buys nothing.
    if (goldValue != nullptr) goldValue->color = short_ ? kShortPriceColor : priceColor_;
    if (goldImage != nullptr) goldImage->color = short_ ? kShortButtonColor : goldColor_;
}

void UpgradeUI::Flash() {
    BindLook();
    if (rowImage == nullptr) return;
    platform::Tweens::Kill(rowImage);
    rowImage->color = kFlashColor;
    platform::Ref<platform::Image> ground(rowImage);
    platform::Tweens::To([ground] { return ground ? ground->color : platform::Color::White(); },
                         [ground](platform::Color color) {
                             if (ground) ground->color = color;
                         },
                         rowColor_, kFlashSeconds)
        .SetEase(platform::Ease::InQuad)
        .SetTarget(rowImage);
}

void UpgradeUI::RefreshUI(const UpgradeInfo& upgradeInfo) {
    const UpgradeData& data = upgradeInfo.upgradeData;
    hasInfo_ = true;
    level_ = upgradeInfo.level;
    data_ = data;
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
    RefreshTexts();
    ShowAffordable(OwnedGold());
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
        ui.levelText = UpgradeRowWidget<platform::Text>(row, UpgradeUI::kLevelPath);
        ui.nextText = UpgradeRowWidget<platform::Text>(row, UpgradeUI::kNextPath);
        ui.rowImage = row.gameObject().GetComponent<platform::Image>();
        ui.goldImage = UpgradeRowWidget<platform::Image>(row, UpgradeUI::kGoldBtnPath);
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
    // Gold comes in while the panel is up: a price it now covers stops looking short at once.
    Messenger::AddListener<int>(EventDefine::OWNED_GOLD_INFO, CallBackDelegate::Bind(this, &UpgradePanel::OwnedGoldInfo));
    languageListener_ = LocalizationManager::AddLanguageChangedListener([this] {
        for (auto& [type, ui] : upgradeUIs) ui.RefreshTexts();
    });
}

void UpgradePanel::OwnedGoldInfo(std::int32_t gold) {
    for (auto& [type, ui] : upgradeUIs) ui.ShowAffordable(gold);
}

void UpgradePanel::OnDestroy() {
    Messenger::RemoveListener<UpgradeInfo>(EventDefine::Refresh_Upgrade_UI,
                                           CallBackDelegate::Bind(this, &UpgradePanel::RefreshUpgradeUI));
    Messenger::RemoveListener<int>(EventDefine::OWNED_GOLD_INFO,
                                   CallBackDelegate::Bind(this, &UpgradePanel::OwnedGoldInfo));
    if (languageListener_ != 0) LocalizationManager::RemoveLanguageChangedListener(languageListener_);
    languageListener_ = 0;
    guidanceDelay_.Kill();
    for (auto& [type, ui] : upgradeUIs) {
        platform::Tweens::Kill(ui.progress);
        platform::Tweens::Kill(ui.progressValue);
        platform::Tweens::Kill(ui.rowImage);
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
    Buy(upgradeType);
}

void UpgradePanel::Buy(UpgradeType upgradeType) {
    WineSystem* wines = Wines();
    const UpgradeInfo* info = wines != nullptr ? wines->GetUpgradeInfo(upgradeType) : nullptr;
    if (info == nullptr) return;
    const std::int32_t before = info->level;
    wines->UpgradePart(upgradeType);
    if (info->level == before) return;
    Framework::SoundSystem::instance().Play(SoundDefine::LEVEL_UP);
    if (UpgradeUI* row = RowOf(upgradeType)) row->Flash();
}

void UpgradePanel::Refuse() {
    Framework::SoundSystem::instance().Play(SoundDefine::REFUSE);
    Messenger::Broadcast<int>(EventDefine::Show_Toast, kNotEnoughGoldId);
}

void UpgradePanel::OnGoldBtnClicked(UpgradeType upgradeType) {
    if (!isShowing()) return;
    WineSystem* wines = Wines();
    const UpgradeInfo* info = wines != nullptr ? wines->GetUpgradeInfo(upgradeType) : nullptr;
    // A row at its last level takes no input: no sound, no purchase.
    if (info == nullptr || info->upgradeData.isMax) return;
    const std::int32_t price = info->upgradeData.upgradeGold;
    const bool covered = price < 0 || PlayerDataManager::instance().JudgeCurrencyIsEnough(CurrencyType::Gold, price);
    if (covered) PlayClick();
    else Refuse();
    const char* step = GuideStepOf(upgradeType);
    if (step == nullptr) {
        if (covered) Buy(upgradeType);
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
    if (!covered) return;
    GuideManager::instance().SetGuideState(step, GuideState::Finish);
    Buy(upgradeType);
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
