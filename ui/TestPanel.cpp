// The bare panel.
#include "ui/TestPanel.h"

void TestPanel::OnEnter(const std::any&) { ShowPanelAnimation(); }
void TestPanel::OnPause() { HidePanelAnimation(); }
void TestPanel::OnResume() { ShowPanelAnimation(); }
void TestPanel::OnExit() { HidePanelAnimation(); }
