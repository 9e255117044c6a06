// The panel stacks by layer, the panel cache and the path table.
#include "ui/UIPanelManager.h"

#include <utility>

#include "framework/MyDebuger.h"
#include "framework/ResourceManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace {
// Appended piece by piece: GCC 12 misreads chained string sums at -O2.
std::string Joined(std::string_view head, std::string_view tail) {
    std::string text;
    text.reserve(head.size() + tail.size());
    text += head;
    text += tail;
    return text;
}
}  // namespace

bool FromJson(const platform::Json& value, UIPanelInfo& out) {
    if (!value.is_object()) return false;
    UIPanelInfo row;
    const platform::Json* type = platform::json::Find(value, "panelType");
    if (type != nullptr && !platform::json::FromJson(*type, row.panelType)) return false;
    const platform::Json* path = platform::json::Find(value, "path");
    if (path != nullptr && !platform::json::FromJson(*path, row.path)) return false;
    out = std::move(row);
    return true;
}

void UIPanelManager::OnInit() {
    Singleton::OnInit();
    platform::GameObject* canvas = platform::World::HasCurrent() ? platform::GameObject::Find(kCanvasName) : nullptr;
    canvasTransform.Reset(canvas != nullptr ? &canvas->transform() : nullptr);
    if (canvas == nullptr) MyDebuger::LogError(Joined("UIPanelManager 没有找到 ", kCanvasName));
    ParseUIPanelPath();
}

void UIPanelManager::ParseUIPanelPath() {
    panelPathDict_.clear();
    const std::optional<std::string> text = platform::Resources::LoadText(kPathTable);
    if (!text) {
        MyDebuger::LogError(Joined("UIPanelManager 没有找到 ", kPathTable));
        return;
    }
    std::string error;
    const std::optional<platform::Json> rows = platform::json::Parse(*text, &error);
    if (!rows || !rows->is_array()) {
        MyDebuger::LogErrorFormat("{0} 无法读取: {1}", kPathTable, rows ? std::string("not an array") : error);
        return;
    }
    for (std::size_t i = 0; i < rows->size(); ++i) {
        UIPanelInfo info;
        if (!FromJson((*rows)[i], info) || info.panelType.empty()) {
            MyDebuger::LogErrorFormat("{0} 的第 {1} 行无法读取", kPathTable, i);
            continue;
        }
        auto [at, added] = panelPathDict_.try_emplace(info.panelType, info.path);
        if (!added) MyDebuger::LogErrorFormat("{0} 中 {1} 重复, 保留 {2}", kPathTable, info.panelType, at->second);
    }
}

UIPanelManager::Stack* UIPanelManager::StackOf(UIPanelLayer uiPanelLayer) {
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(uiPanelLayer));
    if (index >= panelStackDic_.size()) {
        MyDebuger::LogErrorFormat("panelStackDic 没有此层 {0}", static_cast<std::int32_t>(uiPanelLayer));
        return nullptr;
    }
    return &panelStackDic_[index];
}

const UIPanelManager::Stack* UIPanelManager::StackOf(UIPanelLayer uiPanelLayer) const {
    const auto index = static_cast<std::size_t>(static_cast<std::int32_t>(uiPanelLayer));
    return index < panelStackDic_.size() ? &panelStackDic_[index] : nullptr;
}

BasePanel* UIPanelManager::Cached(std::string_view panelType) const {
    const auto found = panelDict_.find(panelType);
    return found != panelDict_.end() ? found->second.get() : nullptr;
}

BasePanel* UIPanelManager::GetPanel(UIPanelLayer uiPanelLayer, std::string_view panelType) {
    if (BasePanel* cached = Cached(panelType)) return cached;
    const auto address = panelPathDict_.find(panelType);
    if (address == panelPathDict_.end()) {
        MyDebuger::LogError(Joined(kNoPanelLog, panelType));
        return nullptr;
    }
    const char* layerName = EnumName(uiPanelLayer);
    platform::Transform* canvas = canvasTransform.get();
    platform::Transform* parent = canvas != nullptr && *layerName != '\0' ? canvas->Find(layerName) : nullptr;
    if (parent == nullptr) {
        MyDebuger::LogErrorFormat("{0} 没有此层的节点 {1}", kCanvasName, static_cast<std::int32_t>(uiPanelLayer));
        return nullptr;
    }
    const std::shared_ptr<const platform::Template> templ = Framework::ResourceManager::LoadTemplate(address->second);
    platform::GameObject* made = templ != nullptr ? platform::World::Current().Instantiate(*templ, parent, false) : nullptr;
    if (made == nullptr) {
        MyDebuger::LogErrorFormat("{0} 的模板无法创建 {1}", panelType, address->second);
        return nullptr;
    }
    BasePanel* panel = made->GetComponent<BasePanel>();
    if (panel == nullptr) {
        MyDebuger::LogErrorFormat("{0} 的模板 {1} 没有 BasePanel", panelType, address->second);
        platform::GameObject::Destroy(*made);
        return nullptr;
    }
    panel->uiPanelLayer = uiPanelLayer;
    panelDict_[std::string(panelType)] = panel;
    return panel;
}

BasePanel* UIPanelManager::GetPanel(std::string_view panelType) {
    if (BasePanel* cached = Cached(panelType)) return cached;
    MyDebuger::LogError(Joined(kNoPanelLog, panelType));
    return nullptr;
}

void UIPanelManager::PushPanel(UIPanelLayer uiPanelLayer, std::string_view panelType, std::any obj) {
    if (StackOf(uiPanelLayer) == nullptr) return;
    // Made before the top is paused: a panel that cannot be made leaves the layer as it was.
    BasePanel* panel = GetPanel(uiPanelLayer, panelType);
    if (panel == nullptr) return;
    // Re-read after each call out: a panel's handler may push or pop.
    if (Stack* stack = StackOf(uiPanelLayer); !stack->empty()) {
        if (BasePanel* top = stack->back().panel.get()) top->OnPause();
    }
    StackOf(uiPanelLayer)->push_back({panel, std::string(panelType)});
    panel->OnEnter(obj);
}

void UIPanelManager::PopPanel(UIPanelLayer uiPanelLayer) {
    Stack* stack = StackOf(uiPanelLayer);
    if (stack == nullptr || stack->empty()) return;
    platform::Ref<BasePanel> popped = stack->back().panel;
    stack->pop_back();
    if (BasePanel* panel = popped.get()) panel->OnExit();
    stack = StackOf(uiPanelLayer);
    if (!stack->empty()) {
        if (BasePanel* top = stack->back().panel.get()) top->OnResume();
    }
}

std::vector<std::string> UIPanelManager::PanelNames(UIPanelLayer uiPanelLayer) const {
    std::vector<std::string> names;
    if (const Stack* stack = StackOf(uiPanelLayer)) {
        for (const Entry& entry : *stack) names.push_back(entry.panelType);
    }
    return names;
}

BasePanel* UIPanelManager::TopPanel(UIPanelLayer uiPanelLayer) const {
    const Stack* stack = StackOf(uiPanelLayer);
    return stack != nullptr && !stack->empty() ? stack->back().panel.get() : nullptr;
}

bool UIPanelManager::IsOnStack(UIPanelLayer uiPanelLayer, std::string_view panelType) const {
    const Stack* stack = StackOf(uiPanelLayer);
    if (stack == nullptr) return false;
    for (const Entry& entry : *stack) {
        if (entry.panelType == panelType) return true;
    }
    return false;
}
