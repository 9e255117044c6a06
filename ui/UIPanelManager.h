// The panel stacks, one per UI layer, and the panel cache. Panels are made from the templates the path table
// "UIPanelPath" names, under their layer's node of the canvas, and kept for the whole game; which class a panel is
// comes from its template (the component registry's type names), never from here. The bar below opens its
// upgrade panel through the door the shell gives it (BarManager::SetUpgradePanelDoor), never through this class.
#pragma once

#include <any>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Singleton.h"
#include "platform/core/Json.h"
#include "platform/scene/Object.h"
#include "ui/BasePanel.h"
#include "ui/UIPanelLayer.h"

namespace platform {
class Transform;
}

// The names panels are pushed by.
struct UIPanelType {
    static constexpr const char* LoadingPanel = "LoadingPanel";
    static constexpr const char* CommonTipsPanel = "CommonTipsPanel";
    static constexpr const char* MainPanel = "MainPanel";
    static constexpr const char* UpgradePanel = "UpgradePanel";
};

// One row of the path table: a panel name and the resource path of its template.
struct UIPanelInfo {
    std::string panelType;
    std::string path;
};

// A row is an object with the texts "panelType" and "path"; a missing member is empty, another type rejects it.
bool FromJson(const platform::Json& value, UIPanelInfo& out);

class UIPanelManager : public Framework::Singleton<UIPanelManager> {
public:
    static constexpr const char* kPathTable = "UIPanelPath";
    static constexpr const char* kCanvasName = "Canvas";
    static constexpr const char* kNoPanelLog = "panelDict 中没有此 id ";

    // Finds the canvas and reads the path table.
    void OnInit() override;
    // Reads "UIPanelPath" from the resources: a JSON array of {"panelType", "path"}. A name listed twice keeps
    // its first path, with an error log; an unreadable table leaves no panel known.
    void ParseUIPanelPath();

    // Pauses the layer's top panel, then enters `panelType` on top of it (made on first use). A name the path
    // table lacks, or whose template cannot be made into a panel, logs one error and changes nothing.
    void PushPanel(UIPanelLayer uiPanelLayer, std::string_view panelType, std::any obj = {});
    // Exits the layer's top panel and resumes the one below; an empty layer does nothing.
    void PopPanel(UIPanelLayer uiPanelLayer);

    // The cached panel, made under the layer's node on first request; null (with an error log) when it cannot be.
    BasePanel* GetPanel(UIPanelLayer uiPanelLayer, std::string_view panelType);
    // The cached panel, never made here; null with the error "panelDict 中没有此 id <name>" when there is none.
    BasePanel* GetPanel(std::string_view panelType);

    // The canvas, or null before OnInit or without one.
    platform::Transform* CanvasTransform() const { return canvasTransform.get(); }
    const std::map<std::string, std::string, std::less<>>& panelPathDict() const { return panelPathDict_; }

    // The layer's panels by name, bottom to top (a panel pushed twice is named twice).
    std::vector<std::string> PanelNames(UIPanelLayer uiPanelLayer) const;
    // The layer's top panel, or null.
    BasePanel* TopPanel(UIPanelLayer uiPanelLayer) const;
    // Whether the panel of that name is anywhere on the layer's stack.
    bool IsOnStack(UIPanelLayer uiPanelLayer, std::string_view panelType) const;

private:
    struct Entry {
        platform::Ref<BasePanel> panel;
        std::string panelType;
    };
    using Stack = std::vector<Entry>;

    // Null (with an error log) for a value outside the enumeration.
    Stack* StackOf(UIPanelLayer uiPanelLayer);
    const Stack* StackOf(UIPanelLayer uiPanelLayer) const;
    // The cached panel when it is still alive.
    BasePanel* Cached(std::string_view panelType) const;

    platform::Ref<platform::Transform> canvasTransform;
    std::map<std::string, std::string, std::less<>> panelPathDict_;
    std::map<std::string, platform::Ref<BasePanel>, std::less<>> panelDict_;
    std::array<Stack, std::size(kUIPanelLayers)> panelStackDic_;
};
