// The rectangular highlight: a full-screen veil with a rectangular hole that closes in on one UI element. Presses
// inside the hole reach what lies under the veil; the rest of the screen is blocked. The tutorial itself only uses
// the circular one.
//
// The hole is written into the veil image's material: "_Center" its centre, "_SliderX" and "_SliderY" its half
// width and half height, in the canvas rectangle's local units.
#pragma once

#include <array>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/RaycastFilter.h"

namespace platform {
class Camera;
class Canvas;
class FieldBinder;
class GameObject;
class Material;
class RectTransform;
}  // namespace platform

class RectGuidance : public platform::Component, public platform::IRaycastFilter {
public:
    // The one made last in the current game, or null (once it is destroyed too).
    static RectGuidance* instance();

    platform::GameObject* target = nullptr;      // the element the hole is around
    std::array<platform::Vector3, 4> corners{};  // lower-left, upper-left, upper-right, lower-right
    float targetOffsetX = 0;                     // the half sizes the hole closes in to
    float targetOffsetY = 0;
    platform::Material* material = nullptr;  // the veil image's
    float currentOffsetX = 0;                // the half sizes shown now
    float currentOffsetY = 0;
    float shrinkTime = 0.5f;
    platform::Canvas* canvas = nullptr;  // the root canvas above if unset
    platform::Camera* UICamera = nullptr;  // kept for the scene; an overlay canvas needs none
    float shrinkVelocityX = 0;
    float shrinkVelocityY = 0;

    void BindFields(platform::FieldBinder& binder) override;
    void Awake() override;
    void Update() override;

    // Veils the screen with a hole around the element, starting at least as large as the distance from the
    // hole's centre to the farthest corner of the canvas. The hole keeps to the element if it moves or changes
    // size while shown.
    void Init(platform::GameObject* target);
    // Lifts the veil.
    void Hide();
    bool isShown() const;

    platform::Vector2 center() const { return center_; }
    bool HoleContainsScreenPoint(platform::Vector2 screenPoint) const;
    bool IsRaycastLocationValid(platform::Vector2 screenPoint) const override;

    // `world` taken as a screen point, in the canvas rectangle's local units (from its pivot).
    platform::Vector2 WorldToCanvasPos(const platform::Canvas* canvas, platform::Vector3 world) const;

private:
    platform::Canvas* HoleCanvas() const;
    // Centre and closing half sizes from the element's rectangle; writes "_Center" when the centre moved.
    void PlaceOnTarget(bool force);

    platform::Ref<platform::GameObject> targetRef_;
    platform::Vector2 center_{};
    bool shown_ = false;
};
