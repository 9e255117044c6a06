// Rectangular clipping of a subtree.
#include "platform/ui/RectMask.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/UISystem.h"

namespace platform {
namespace {

template <typename Fn>
void ForEachMaskAbove(const GameObject& object, Fn fn) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        const GameObject& g = t->gameObject();
        for (std::size_t i = 1; i < g.componentCount(); ++i) {
            auto* mask = dynamic_cast<const RectMask*>(&g.componentAt(i));
            if (mask != nullptr && mask->isActiveAndEnabled()) {
                if (!fn(*mask)) return;
                break;
            }
        }
    }
}

}  // namespace

void RectMask::OnEnable() {
    if (UISystem* system = UISystem::Current()) system->MarkOrderDirty();
}

void RectMask::OnDisable() {
    if (UISystem* system = UISystem::Current()) system->MarkOrderDirty();
}

Rect RectMask::clipRect() const {
    Rect clip{};
    bool first = true;
    ForEachMaskAbove(gameObject(), [&](const RectMask& mask) {
        const RectTransform* rect = mask.gameObject().GetComponent<RectTransform>();
        const Rect r = rect != nullptr ? rect->screenRect() : Rect{};
        clip = first ? r : clip.Intersect(r);
        first = false;
        return true;
    });
    return clip;
}

bool RectMask::PassesMasks(const GameObject& object, Vector2 screenPoint) {
    bool inside = true;
    ForEachMaskAbove(object, [&](const RectMask& mask) {
        const RectTransform* rect = mask.gameObject().GetComponent<RectTransform>();
        inside = rect != nullptr && rect->ContainsScreenPoint(screenPoint);
        return inside;
    });
    return inside;
}

}  // namespace platform
