// Opening and closing the menu, its commands, the hold of the bar and the start-over question.
#include "ui/PauseMenu.h"

#include "framework/GameContext.h"
#include "framework/PlayHold.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "ui/CommonTipsPanel.h"
#include "ui/FocusPanel.h"
#include "ui/UIPanelManager.h"

bool PauseMenu::IsOpenNow() {
    const Framework::GameContext* game = Framework::GameContext::CurrentOrNull();
    const PauseMenu* menu = game != nullptr ? game->singletons().Find<PauseMenu>() : nullptr;
    return menu != nullptr && menu->IsOpen();
}

void PauseMenu::OnUpdate() {
    if (const auto command = FocusCommandFromKeys()) Command(*command);
}

FocusPanel* PauseMenu::FrontFocusPanel() const {
    BasePanel* top = UIPanelManager::instance().TopPanel(UIPanelLayer::Front);
    auto* panel = dynamic_cast<FocusPanel*>(top);
    return panel != nullptr && panel->isShowing() ? panel : nullptr;
}

bool PauseMenu::QuestionInFront() const {
    BasePanel* top = UIPanelManager::instance().TopPanel(UIPanelLayer::Front);
    return dynamic_cast<CommonTipsPanel*>(top) != nullptr && top->isShowing();
}

void PauseMenu::Command(FocusCommand command) {
    if (!open_) {
        if (command == FocusCommand::Back) Open();
        return;
    }
    if (QuestionInFront()) {
        auto* question = dynamic_cast<CommonTipsPanel*>(UIPanelManager::instance().TopPanel(UIPanelLayer::Front));
        if (command == FocusCommand::Back) question->OnCancelBtnClicked();
        else questionFocus_.Apply(command);
        return;
    }
    FocusPanel* panel = FrontFocusPanel();
    if (panel == nullptr) return;  // still popping out
    if (command == FocusCommand::Back) panel->OnBack();
    else panel->navigator().Apply(command);
}

void PauseMenu::OnStartButton() {
    if (open_) Close();
    else Open();
}

void PauseMenu::Open() {
    if (open_) return;
    open_ = true;
    Framework::PlayHold::instance().Hold();
    UIPanelManager::instance().PushPanel(UIPanelLayer::Front, kMenuPanel);
}

void PauseMenu::Close() {
    if (!open_) return;
    UIPanelManager& panels = UIPanelManager::instance();
    // Down to the menu itself, whatever it opened above it.
    while (panels.IsOnStack(UIPanelLayer::Front, kMenuPanel)) panels.PopPanel(UIPanelLayer::Front);
    open_ = false;
    Framework::PlayHold::instance().Release();
}

void PauseMenu::OpenSettings() {
    if (open_) UIPanelManager::instance().PushPanel(UIPanelLayer::Front, kSettingsPanel);
}

void PauseMenu::CloseSettings() {
    UIPanelManager& panels = UIPanelManager::instance();
    if (panels.TopPanel(UIPanelLayer::Front) == panels.GetPanel(UIPanelLayer::Front, kSettingsPanel))
        panels.PopPanel(UIPanelLayer::Front);
}

void PauseMenu::AskStartOver() {
    if (!open_) return;
    UIPanelManager& panels = UIPanelManager::instance();
    panels.PushPanel(UIPanelLayer::Front, UIPanelType::CommonTipsPanel,
                     CommonTipsPanelInfo(CommonTipsBgStyle::Style0, kStartOverTitleId, kStartOverTipsId, "{0}",
                                         kStartOverSureId, kCancelId, [this] { StartOver(); }, nullptr));
    auto* question = dynamic_cast<CommonTipsPanel*>(panels.TopPanel(UIPanelLayer::Front));
    if (question == nullptr) return;
    // Cancel first: Enter at once keeps the bar.
    std::vector<FocusItem> items;
    for (platform::Button* button : {question->button_CancelBtn, question->button_SureBtn}) {
        if (button == nullptr) continue;
        platform::Ref<platform::Button> pressed(button);
        items.push_back({platform::Ref<platform::Transform>(button->transform()), [pressed] {
                             if (pressed) pressed->Press();
                         }, {}});
    }
    questionFocus_.SetItems(std::move(items));
}

void PauseMenu::Quit() {
    if (door_.quit) door_.quit();
}

void PauseMenu::StartOver() {
    if (door_.startOver) door_.startOver();
}
