// The panel stacks by layer. For now it only knows the layers and refuses panels without a template; the panels
// themselves come with the interface (ui/). The stacks sit below the bar, whose switches open panels.
#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Singleton.h"

enum class UIPanelLayer : std::int32_t { Front = 0, Middle_0 = 1, Middle_1 = 2, Middle_2 = 3, Later = 4 };

class UIPanelManager : public Framework::Singleton<UIPanelManager> {
public:
    // Shows the panel on top of its layer's stack; a panel type without a template logs an error and changes
    // nothing.
    void PushPanel(UIPanelLayer layer, std::string_view panelType, std::any obj = {});
};
