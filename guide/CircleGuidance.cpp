// The circular highlight: where the hole goes and how it closes in.
#include "guide/CircleGuidance.h"

#include "guide/GuidanceMath.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Material.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace {

constexpr platform::Color kVeilColor{0, 0, 0, 0.9f};

}  // namespace

void CircleGuidance::BindFields(platform::FieldBinder& binder) {
    binder.Field("radius", radius);
    binder.Field("shrinkTime", shrinkTime);
    binder.Ref("canvas", canvas);
    binder.Ref("UICamera", UICamera);
}

void CircleGuidance::Awake() {
    auto* image = gameObject().GetComponent<platform::Image>();
    material = image != nullptr ? &image->material : nullptr;
}

platform::Canvas* CircleGuidance::HoleCanvas() const {
    if (canvas != nullptr) return canvas;
    platform::Canvas* above = gameObject().GetComponentInParent<platform::Canvas>();
    return above != nullptr ? &above->rootCanvas() : nullptr;
}

platform::Vector3 CircleGuidance::ToCanvasLocal(platform::Vector3 world) const {
    const platform::Canvas* c = HoleCanvas();
    return c != nullptr ? c->transform().InverseTransformPoint(world) : world;
}

void CircleGuidance::Show(platform::GameObject* target) { Show(target, nullptr); }

void CircleGuidance::Show(platform::GameObject* target, platform::GameObject* centreOn) {
    gameObject().SetActive(true);
    target_.Reset(target);
    centreOn_.Reset(centreOn);
    centred_ = centreOn != nullptr;
    shown_ = true;
    PlaceOnTarget(true);
    if (material != nullptr) {
        material->SetColor("_Color", kVeilColor);
        material->SetFloat("_Slider", kStartRadius);
    }
    // The velocity stays: a second Show while closing in starts over from the edge with the motion it had.
    currentRadius = kStartRadius;
}

void CircleGuidance::Hide() {
    if (material != nullptr) material->SetFloat("_Slider", kStartRadius);
    shown_ = false;
    target_.Reset();
    centreOn_.Reset();
    centred_ = false;
    gameObject().SetActive(false);
}

bool CircleGuidance::isShown() const { return shown_ && gameObject().activeInHierarchy(); }

void CircleGuidance::PlaceOnTarget(bool force) {
    platform::GameObject* target = target_.get();
    if (target == nullptr) return;
    const auto* rect = target->GetComponent<platform::RectTransform>();
    if (rect != nullptr) {
        rect->GetWorldCorners(corners.data());
    } else {
        corners.fill(target->transform().position());
    }
    const platform::Vector3 lowerLeft = ToCanvasLocal(corners[0]);
    const platform::Vector3 upperRight = ToCanvasLocal(corners[2]);
    radius = platform::Vector2::Distance({lowerLeft.x, lowerLeft.y}, {upperRight.x, upperRight.y}) * 0.5f;

    platform::Vector2 center{};
    if (centred_) {
        platform::GameObject* on = centreOn_.get();
        // The centre element gone: the hole stays where it was.
        if (on == nullptr) return;
        std::array<platform::Vector3, 4> around{};
        if (const auto* onRect = on->GetComponent<platform::RectTransform>()) {
            onRect->GetWorldCorners(around.data());
        } else {
            around.fill(on->transform().position());
        }
        const platform::Vector3 a = ToCanvasLocal(around[0]);
        const platform::Vector3 b = ToCanvasLocal(around[2]);
        center = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    } else {
        const platform::Vector3 pivot = ToCanvasLocal(target->transform().position());
        center = {pivot.x, pivot.y};
    }
    const bool moved = !GuidanceMath::Approximately(center.x, center_.x) ||
                       !GuidanceMath::Approximately(center.y, center_.y);
    if (!force && !moved) return;
    center_ = center;
    if (material != nullptr) material->SetVector("_Center", {center.x, center.y, 0, 0});
}

void CircleGuidance::Update() {
    if (shown_) PlaceOnTarget(false);
    const float next = GuidanceMath::SmoothDamp(currentRadius, radius, shrinkVelocity, shrinkTime,
                                                platform::Time::deltaTime());
    // Settled: the material is left alone.
    if (GuidanceMath::Approximately(next, currentRadius)) return;
    currentRadius = next;
    if (material != nullptr) material->SetFloat("_Slider", next);
}

bool CircleGuidance::HoleContainsScreenPoint(platform::Vector2 screenPoint) const {
    if (!isShown()) return false;
    // Overlay UI lies in screen pixels: a screen point is a world point of the canvas.
    const platform::Vector3 local = ToCanvasLocal({screenPoint.x, screenPoint.y, 0});
    return (platform::Vector2{local.x, local.y} - center_).SqrMagnitude() < currentRadius * currentRadius;
}

platform::Vector2 CircleGuidance::WorldToCanvasPos(const platform::Canvas* canvas, platform::Vector3 world) const {
    platform::Vector2 local{};
    if (canvas == nullptr) return local;
    // An overlay canvas sees the screen without a camera; UICamera only matters to a canvas drawn by one.
    if (!canvas->rectTransform().ScreenPointToLocalPoint({world.x, world.y}, local)) return {};
    return local;
}

platform::Vector2 CircleGuidance::WorldToCanvasPos(platform::Vector3 world, const platform::Rect& canvasRect) const {
    if (UICamera == nullptr) return {};
    const platform::Vector3 viewport = UICamera->ScreenToViewportPoint(UICamera->WorldToScreenPoint(world));
    return {viewport.x * canvasRect.width(), viewport.y * canvasRect.height()};
}
