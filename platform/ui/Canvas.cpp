// The canvas scaler, canvas sorting and canvas groups.
#include "platform/ui/Canvas.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UISystem.h"

namespace platform {

void Canvas::BindFields(FieldBinder& binder) {
    binder.Enum("renderMode", renderMode);
    binder.Field("referenceResolution", referenceResolution);
    binder.Field("scaleWithScreenSize", scaleWithScreenSize);
    binder.Field("sortingOrder", sortingOrder);
    binder.Field("overrideSorting", overrideSorting);
}

void Canvas::Awake() {
    rect_ = gameObject().GetComponent<RectTransform>();
    if (rect_ == nullptr) rect_ = &gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    UISystem::Of(gameObject().world()).AddCanvas(*this);
    appliedScreen_ = {-1, -1};
    ApplyScaler();
}

void Canvas::OnDisable() {
    if (UISystem* system = UISystem::Current()) system->RemoveCanvas(*this);
}

Canvas* Canvas::parentCanvas() const {
    for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
        Canvas* c = t->gameObject().GetComponent<Canvas>();
        if (c != nullptr && c->isActiveAndEnabled()) return c;
    }
    return nullptr;
}

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    while (Canvas* up = root->parentCanvas()) root = up;
    return *root;
}

int Canvas::renderOrder() const {
    const Canvas* parent = parentCanvas();
    if (parent == nullptr || overrideSorting) return sortingOrder;
    return parent->renderOrder();
}

float Canvas::MatchFor(Vector2 screen, Vector2 reference) {
    // Wider than the reference: the height limits, so match it; otherwise the width does.
    if (reference.y <= 0 || screen.y <= 0) return 0;
    return screen.x / screen.y > reference.x / reference.y ? 1.0f : 0.0f;
}

float Canvas::ScaleFor(Vector2 screen, Vector2 reference) {
    if (reference.x <= 0 || reference.y <= 0) return 1;
    return MatchFor(screen, reference) >= 0.5f ? screen.y / reference.y : screen.x / reference.x;
}

float Canvas::matchWidthOrHeight() const {
    return MatchFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, referenceResolution);
}

float Canvas::scaleFactor() const {
    if (!isRootCanvas()) return parentCanvas()->scaleFactor();
    if (renderMode != CanvasRenderMode::ScreenSpaceOverlay || !scaleWithScreenSize) return 1;
    return ScaleFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, referenceResolution);
}

bool Canvas::ApplyScaler() {
    if (!screenSpaceOverlay() || !isRootCanvas()) return false;
    return ApplyRootScaler();
}

bool Canvas::ApplyRootScaler() {
    if (rect_ == nullptr || renderMode != CanvasRenderMode::ScreenSpaceOverlay) return false;
    const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    if (screen == appliedScreen_ && referenceResolution == appliedReference_ && scaleWithScreenSize == appliedScaling_) {
        return true;
    }
    appliedScreen_ = screen;
    appliedReference_ = referenceResolution;
    appliedScaling_ = scaleWithScreenSize;
    const float scale = scaleWithScreenSize ? ScaleFor(screen, referenceResolution) : 1.0f;
    Transform& t = transform();
    t.SetLocalScale({scale, scale, 1});
    t.SetPosition({0, 0, t.position().z});
    // The whole screen in canvas units, from the screen's lower-left corner.
    rect_->pivot = {0, 0};
    rect_->anchorMin = {0, 0};
    rect_->anchorMax = {0, 0};
    rect_->sizeDelta = {screen.x / scale, screen.y / scale};
    return true;
}

// ---- CanvasGroup

void CanvasGroup::BindFields(FieldBinder& binder) {
    binder.Field("alpha", alpha);
    binder.Field("interactable", interactable);
    binder.Field("blocksRaycasts", blocksRaycasts);
    binder.Field("ignoreParentGroups", ignoreParentGroups);
}

void CanvasGroup::OnEnable() {
    if (UISystem* system = UISystem::Current()) system->MarkOrderDirty();
}

void CanvasGroup::OnDisable() {
    if (UISystem* system = UISystem::Current()) system->MarkOrderDirty();
}

namespace {

// Visits the enabled groups from the object upwards until one ignores its parents; fn returns false to stop.
template <typename Fn>
void ForEachCanvasGroup(const GameObject& object, Fn fn) {
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        const GameObject& g = t->gameObject();
        bool stop = false;
        for (std::size_t i = 1; i < g.componentCount(); ++i) {
            auto* group = dynamic_cast<const CanvasGroup*>(&g.componentAt(i));
            if (group == nullptr || !group->enabled()) continue;
            if (!fn(*group) || group->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}

}  // namespace

bool CanvasGroup::InteractableAt(const GameObject& object) {
    bool result = true;
    ForEachCanvasGroup(object, [&result](const CanvasGroup& g) {
        result = result && g.interactable;
        return result;
    });
    return result;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject& object) {
    bool result = true;
    ForEachCanvasGroup(object, [&result](const CanvasGroup& g) {
        result = result && g.blocksRaycasts;
        return result;
    });
    return result;
}

}  // namespace platform
