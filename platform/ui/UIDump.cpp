// The shown UI elements below a root, as data.
#include "platform/ui/UIDump.h"

#include "platform/ui/Canvas.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UIState.h"
#include "platform/ui/Image.h"

namespace platform {
namespace {

// No selectable on the object or above it is switched off.
bool UIDumpInteractable(const GameObject& object) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        const GameObject& g = t->gameObject();
        for (std::size_t i = 1; i < g.componentCount(); ++i) {
            auto* s = dynamic_cast<const Selectable*>(&g.componentAt(i));
            if (s != nullptr && s->isActiveAndEnabled() && !s->IsInteractable()) return false;
        }
    }
    return true;
}

void UIDumpVisit(const Transform& t, const std::string& path, std::vector<UIElementInfo>& out) {
    for (int i = 0; i < t.childCount(); ++i) {
        const Transform& child = *t.GetChild(i);
        const GameObject& g = child.gameObject();
        if (!g.activeInHierarchy()) continue;
        std::string childPath = path;
        if (!childPath.empty()) childPath += '/';
        childPath += g.name();
        if (const auto* rect = g.GetComponent<RectTransform>()) {
            UIElementInfo info;
            info.path = childPath;
            info.screenRect = rect->screenRect();
            bool raycast = false;
            for (std::size_t c = 1; c < g.componentCount(); ++c) {
                Component& component = g.componentAt(c);
                if (!component.isActiveAndEnabled() || component.destroyed()) continue;
                if (auto* text = dynamic_cast<const Text*>(&component); text != nullptr && !info.hasText) {
                    info.hasText = true;
                    info.text = text->text;
                }
                if (auto* image = dynamic_cast<const Image*>(&component); image != nullptr && info.sprite.empty()) {
                    info.sprite = image->sprite;
                }
                if (auto* graphic = dynamic_cast<const Graphic*>(&component)) raycast = raycast || graphic->raycastTarget;
            }
            info.takesInput = raycast && CanvasGroup::BlocksRaycastsAt(g) && UIDumpInteractable(g);
            out.push_back(std::move(info));
        }
        UIDumpVisit(child, childPath, out);
    }
}

}  // namespace

std::vector<UIElementInfo> DumpUI(const GameObject& root) {
    if (UISystem* system = UISystem::Current()) system->UpdateLayout();
    std::vector<UIElementInfo> out;
    const UIReadPass pass;
    UIDumpVisit(root.transform(), "", out);
    return out;
}

}  // namespace platform
