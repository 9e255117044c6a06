// The focus panels' life on the stack.
#include "ui/FocusPanel.h"

void FocusPanel::OnEnter(const std::any&) {
    ShowPanelAnimation();
    navigator_.Focus(0);
}

void FocusPanel::OnPause() { HidePanelAnimation(); }

void FocusPanel::OnResume() {
    ShowPanelAnimation();
    navigator_.Refresh();
}

void FocusPanel::OnExit() { HidePanelAnimation(); }
