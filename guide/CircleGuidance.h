// The tutorial's circular highlight: a full-screen veil with a round hole that closes in on one UI element. The hole
// only shows: the veil takes every press, inside the hole too, so only an element lifted above the veil (the guided
// button) can be pressed while it is up.
//
// The hole is written into the veil image's material: "_Color" the veil, "_Center" the hole's centre and
// "_Slider" its radius, both in the canvas's local units.
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/RectTransform.h"

namespace platform {
class Camera;
class Canvas;
class FieldBinder;
class GameObject;
class Image;
class Material;
}  // namespace platform

class CircleGuidance : public platform::Component {
public:
    // Where a hole starts, in canvas units: beyond every corner of the screen.
    static constexpr float kStartRadius = 1500;

    std::array<platform::Vector3, 4> corners{};  // lower-left, upper-left, upper-right, lower-right
    float radius = 0;                            // the radius the hole closes in to
    platform::Material* material = nullptr;      // the veil image's
    float currentRadius = 0;                     // the radius shown now
    float shrinkTime = 0.25f;
    platform::Canvas* canvas = nullptr;  // the hole is given in its local units; the root canvas above if unset
    platform::Camera* UICamera = nullptr;
    float shrinkVelocity = 0;

    void BindFields(platform::FieldBinder& binder) override;
    void Awake() override;
    void Update() override;

    // Veils the screen with a hole around the element, starting from kStartRadius. The hole keeps to the
    // element if it moves or changes size while shown.
    void Show(platform::GameObject* target);
    // The same, with the hole as large as around `target` but centred on the middle of `centreOn`'s rectangle (the
    // button to press within a highlighted row) rather than on target's pivot.
    void Show(platform::GameObject* target, platform::GameObject* centreOn);
    void Hide();
    bool isShown() const;
    // The element the hole is around, while shown.
    platform::GameObject* target() const { return shown_ ? target_.get() : nullptr; }
    // The element the hole is centred on, while shown with one.
    platform::GameObject* centreOn() const { return shown_ ? centreOn_.get() : nullptr; }

    // The hole's centre in the canvas's local units, as last written.
    platform::Vector2 center() const { return center_; }
    // Inside the hole (at its shown radius); false while hidden. Only what is seen: presses there still land on
    // the veil.
    bool HoleContainsScreenPoint(platform::Vector2 screenPoint) const;

    // `world` taken as a screen point, in the canvas rectangle's local units (from its pivot).
    platform::Vector2 WorldToCanvasPos(const platform::Canvas* canvas, platform::Vector3 world) const;
    // The viewport point of `world` seen by UICamera, scaled by the canvas rectangle's size.
    platform::Vector2 WorldToCanvasPos(platform::Vector3 world, const platform::Rect& canvasRect) const;

private:
    platform::Canvas* HoleCanvas() const;
    platform::Vector3 ToCanvasLocal(platform::Vector3 world) const;
    // Centre and closing radius from the element's rectangle; writes "_Center" when the centre moved.
    void PlaceOnTarget(bool force);

    platform::Ref<platform::GameObject> target_;
    platform::Ref<platform::GameObject> centreOn_;
    bool centred_ = false;  // shown with a centre element (which may since have gone)
    platform::Vector2 center_{};
    bool shown_ = false;
};
