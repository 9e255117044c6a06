// UI widgets beyond text: an image showing a sprite (plain, nine-sliced or filled), and a slider's value bar.
#pragma once

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIEvents.h"

namespace platform {

class RectTransform;

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical };

    std::string sprite;  // "<atlas>/<sprite>" name of the picture; "" shows a plain rectangle
    Type type = Type::Simple;
    // Nine-slice borders in sprite pixels (left, bottom, right, top); all zero uses the sprite's own.
    Vector4 border{};
    bool fillCenter = true;  // Sliced: draw the middle slice
    float fillAmount = 1;    // Filled: the shown fraction, 0..1
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0 fills from the left (bottom), 1 from the right (top)

    void BindFields(FieldBinder& binder) override;

    // The sprite table's entry for `sprite`, or an empty one.
    SpriteInfo spriteInfo() const;
    // Sizes the rectangle to the sprite's pixel size, when the sprite table knows it.
    void SetNativeSize();

protected:
    void PopulateMesh(std::vector<UIVertex>& vertices) const override;
    bool MeshInputsChanged() const override;

private:
    struct Built {
        std::string sprite;
        Type type = Type::Simple;
        Vector4 border{};
        bool fillCenter = true;
        float fillAmount = 1;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        SpriteInfo info{};
    };
    mutable Built built_;
    mutable std::uint64_t builtSpritesVersion_ = ~std::uint64_t{0};
};

// A bar showing value between minValue and maxValue; values are clamped into that range. The fill rectangle's
// anchors follow the value (left to right: anchorMax.x is the normalized value), so the fill stretches across
// its parent. Interactable sliders follow the pointer along the fill's parent.
class Slider : public Component,
               public IPointerDownHandler,
               public IInitializePotentialDragHandler,
               public IDragHandler,
               public IPointerEventGate {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    bool interactable = false;
    UIEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float value);
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);

    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    // Keeps watch on the fill and handle so one freed later reads as gone.
    void LateUpdate() override;

    void OnPointerDown(PointerEventData& event) override;
    void OnInitializePotentialDrag(PointerEventData& event) override;
    void OnDrag(PointerEventData& event) override;
    bool AcceptsPointerEvents() const override { return interactable; }

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEventData& event);

    FieldWatch<RectTransform> fillWatch_;
    FieldWatch<RectTransform> handleWatch_;
    float value_ = 0;
};

}  // namespace platform
