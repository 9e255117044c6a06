// The heads-up display's gold, its pop on income, and the toast.
#include "ui/MainPanel.h"

#include "data/LocalizationManager.h"
#include "data/PlayerDataManager.h"
#include "framework/DataUtils.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "platform/core/Ease.h"
#include "platform/core/Tween.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Text.h"
#include "ui/Toast.h"

void MainPanel::Awake() {
    InitUI();
    AddEvent();
    OwnedGoldInfo(PlayerDataManager::instance().GetCurrency(CurrencyType::Gold));
}

void MainPanel::InitUI() {
    goldText = Bind<platform::Text>(kGoldTextPath);
    goldInfo = Bind<platform::Transform>(kGoldInfoPath);
    toast = Bind<Toast>(kToastPath);
}

void MainPanel::AddEvent() {
    Messenger::AddListener<int>(EventDefine::OWNED_GOLD_INFO, CallBackDelegate::Bind(this, &MainPanel::OwnedGoldInfo));
    Messenger::AddListener<int>(EventDefine::Show_Toast, CallBackDelegate::Bind(this, &MainPanel::ShowToast));
}

void MainPanel::OnDestroy() {
    Messenger::RemoveListener<int>(EventDefine::OWNED_GOLD_INFO, CallBackDelegate::Bind(this, &MainPanel::OwnedGoldInfo));
    Messenger::RemoveListener<int>(EventDefine::Show_Toast, CallBackDelegate::Bind(this, &MainPanel::ShowToast));
    if (goldInfo != nullptr) platform::Tweens::Kill(goldInfo);
    BasePanel::OnDestroy();
}

void MainPanel::OwnedGoldInfo(std::int32_t amount) {
    if (goldText != nullptr) goldText->text = DataUtils::ConvertAmount(amount);
    // Income pops the counter, so every piece that lands is seen to count; spending does not.
    if (hasShownGold_ && amount > shownGold_) PopGold();
    shownGold_ = amount;
    hasShownGold_ = true;
}

void MainPanel::PopGold() {
    if (goldInfo == nullptr) return;
    platform::Tweens::Kill(goldInfo);
    goldInfo->SetLocalScale(platform::Vector3::One() * kGoldPopScale);
    platform::Ref<platform::Transform> node(goldInfo);
    platform::Tweens::To([node] { return node ? node->localScale() : platform::Vector3::One(); },
                         [node](platform::Vector3 scale) {
                             if (node) node->SetLocalScale(scale);
                         },
                         platform::Vector3::One(), kGoldPopSeconds)
        .SetEase(platform::Ease::OutQuad)
        .SetTarget(goldInfo);
}

void MainPanel::ShowToast(std::int32_t languageId) {
    if (toast != nullptr) toast->Show(LocalizationManager::GetLanguageData(languageId));
}

void MainPanel::OnEnter(const std::any&) { ShowPanelAnimation(); }
void MainPanel::OnPause() { HidePanelAnimation(); }
void MainPanel::OnResume() { ShowPanelAnimation(); }
void MainPanel::OnExit() { HidePanelAnimation(); }
