// The panel manager, for now without panel templates: every push is refused with the manager's error line.
#include "framework/UIPanelManager.h"

#include <string>

#include "framework/MyDebuger.h"

void UIPanelManager::PushPanel(UIPanelLayer layer, std::string_view panelType, std::any obj) {
    (void)layer;
    (void)obj;
    // No panel has a template yet, so none can be made or stacked.
    MyDebuger::LogError(std::string("panelDict 中没有此 id ") + std::string(panelType));
}
