// The heads-up display's gold.
#include "ui/MainPanel.h"

#include "data/PlayerDataManager.h"
#include "framework/DataUtils.h"
#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "platform/ui/Text.h"

void MainPanel::Awake() {
    InitUI();
    AddEvent();
    OwnedGoldInfo(PlayerDataManager::instance().GetCurrency(CurrencyType::Gold));
}

void MainPanel::InitUI() { goldText = Bind<platform::Text>(kGoldTextPath); }

void MainPanel::AddEvent() {
    Messenger::AddListener<int>(EventDefine::OWNED_GOLD_INFO, CallBackDelegate::Bind(this, &MainPanel::OwnedGoldInfo));
}

void MainPanel::OnDestroy() {
    Messenger::RemoveListener<int>(EventDefine::OWNED_GOLD_INFO, CallBackDelegate::Bind(this, &MainPanel::OwnedGoldInfo));
    BasePanel::OnDestroy();
}

void MainPanel::OwnedGoldInfo(std::int32_t amount) {
    if (goldText != nullptr) goldText->text = DataUtils::ConvertAmount(amount);
}

void MainPanel::OnEnter(const std::any&) { ShowPanelAnimation(); }
void MainPanel::OnPause() { HidePanelAnimation(); }
void MainPanel::OnResume() { ShowPanelAnimation(); }
void MainPanel::OnExit() { HidePanelAnimation(); }
