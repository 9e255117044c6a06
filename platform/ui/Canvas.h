// The root of a UI tree: the scaler that fits the 1080 x 1920 reference layout to the screen, and sorting.
#pragma once

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RectTransform;

enum class CanvasRenderMode {
    ScreenSpaceOverlay,  // drawn over the scene in screen pixels; takes pointer hits
    WorldSpace,          // placed in the 3D scene by its Transform; no pointer hits
};

// A root overlay canvas scales itself by screen / reference along the axis that fits: a screen wider than the
// reference in width-to-height ratio matches height, any other matches width; its rectangle is then the screen in canvas units,
// lower-left at the screen's origin. A nested canvas is only a sorting node: with overrideSorting its elements
// draw with its own sortingOrder, otherwise with its parent canvas's.
// Canvas keeps a RectTransform on its object (added on Awake if the scene gave none).
class Canvas final : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Vector2 referenceResolution{1080, 1920};
    bool scaleWithScreenSize = true;  // off: a root overlay canvas keeps scale 1 (canvas units are pixels)
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only; roots always use their own order

    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The nearest enabled canvas above this one, or nullptr for a root canvas.
    Canvas* parentCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    Canvas& rootCanvas();
    // The sorting order this canvas's elements draw with.
    int renderOrder() const;

    // 0 matches width, 1 matches height, as the scaler chose for the current screen.
    float matchWidthOrHeight() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // Places and scales a root overlay canvas for the current screen; costs nothing while the screen stays. True
    // for a root overlay canvas (one the screen scales), false for any other, which it leaves alone. The UI step
    // does it for every overlay canvas when the canvases or the hierarchy changed, and otherwise for the root
    // overlay ones only. Which canvases are overlays it reads when they are enabled and when the screen changes:
    // a world-space canvas turned into an overlay by code is scaled from the next screen change (or once it is
    // enabled again).
    bool ApplyScaler();
    // ApplyScaler for a canvas known to be a root (the UI step's, between changes of the canvases or the hierarchy).
    bool ApplyRootScaler();
    // Drawn over the scene in screen pixels, with its rectangle: what a scaler can place.
    bool screenSpaceOverlay() const { return rect_ != nullptr && renderMode == CanvasRenderMode::ScreenSpaceOverlay; }

    static float MatchFor(Vector2 screen, Vector2 reference);
    static float ScaleFor(Vector2 screen, Vector2 reference);

    RectTransform& rectTransform() const { return *rect_; }

private:
    RectTransform* rect_ = nullptr;
    Vector2 appliedScreen_{-1, -1};
    Vector2 appliedReference_{};
    bool appliedScaling_ = false;
};

// Fades and gates a subtree: alpha multiplies into its graphics, interactable false disables its selectables,
// blocksRaycasts false lets pointer hits pass through its graphics. ignoreParentGroups stops the walk upwards.
class CanvasGroup final : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

    // The combined effect of the enabled groups on the object and above it.
    static bool InteractableAt(const GameObject& object);
    static bool BlocksRaycastsAt(const GameObject& object);
};

}  // namespace platform
