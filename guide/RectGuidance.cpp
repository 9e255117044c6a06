// The rectangular highlight: where the hole goes, how it closes in, and which presses it lets through.
#include "guide/RectGuidance.h"

#include <algorithm>
#include <cmath>

#include "framework/PerGame.h"
#include "guide/GuidanceMath.h"
#include "platform/scene/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Material.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace {

struct RectGuidanceInstanceTag {};
const Framework::PerGame<platform::Ref<RectGuidance>, RectGuidanceInstanceTag> lastRectGuidance;

}  // namespace

RectGuidance* RectGuidance::instance() { return lastRectGuidance->get(); }

void RectGuidance::BindFields(platform::FieldBinder& binder) {
    binder.Field("shrinkTime", shrinkTime);
    binder.Ref("canvas", canvas);
    binder.Ref("UICamera", UICamera);
}

void RectGuidance::Awake() {
    lastRectGuidance = platform::Ref<RectGuidance>(this);
    auto* image = gameObject().GetComponent<platform::Image>();
    material = image != nullptr ? &image->material : nullptr;
}

platform::Canvas* RectGuidance::HoleCanvas() const {
    if (canvas != nullptr) return canvas;
    platform::Canvas* above = gameObject().GetComponentInParent<platform::Canvas>();
    return above != nullptr ? &above->rootCanvas() : nullptr;
}

platform::Vector2 RectGuidance::WorldToCanvasPos(const platform::Canvas* canvas, platform::Vector3 world) const {
    platform::Vector2 local{};
    if (canvas == nullptr) return local;
    if (!canvas->rectTransform().ScreenPointToLocalPoint({world.x, world.y}, local)) return {};
    return local;
}

void RectGuidance::Init(platform::GameObject* target) {
    gameObject().SetActive(true);
    this->target = target;
    targetRef_.Reset(target);
    shown_ = true;
    PlaceOnTarget(true);

    // The hole starts no smaller than the reach from its centre to the canvas's farthest corner, and keeps
    // whatever larger size it had from an earlier use.
    if (const platform::Canvas* c = HoleCanvas()) {
        std::array<platform::Vector3, 4> canvasCorners{};
        c->rectTransform().GetWorldCorners(canvasCorners.data());
        for (std::size_t i = 0; i < canvasCorners.size(); ++i) {
            const float reach = platform::Vector2::Distance(WorldToCanvasPos(c, canvasCorners[i]), center_);
            float& offset = i % 2 == 0 ? currentOffsetX : currentOffsetY;
            offset = std::max(offset, reach);
        }
    }
    if (material != nullptr) {
        material->SetFloat("_SliderX", currentOffsetX);
        material->SetFloat("_SliderY", currentOffsetY);
    }
}

void RectGuidance::Hide() {
    shown_ = false;
    target = nullptr;
    targetRef_.Reset();
    gameObject().SetActive(false);
}

bool RectGuidance::isShown() const { return shown_ && gameObject().activeInHierarchy(); }

void RectGuidance::PlaceOnTarget(bool force) {
    platform::GameObject* element = targetRef_.get();
    if (element == nullptr) return;
    const auto* rect = element->GetComponent<platform::RectTransform>();
    if (rect != nullptr) {
        rect->GetWorldCorners(corners.data());
    } else {
        corners.fill(element->transform().position());
    }
    const platform::Canvas* c = HoleCanvas();
    const platform::Vector2 lowerLeft = WorldToCanvasPos(c, corners[0]);
    targetOffsetX = platform::Vector2::Distance(lowerLeft, WorldToCanvasPos(c, corners[3])) * 0.5f;
    targetOffsetY = platform::Vector2::Distance(lowerLeft, WorldToCanvasPos(c, corners[1])) * 0.5f;

    const platform::Vector3 middle{corners[0].x + (corners[3].x - corners[0].x) * 0.5f,
                                   corners[0].y + (corners[1].y - corners[0].y) * 0.5f, 0};
    const platform::Vector2 center = WorldToCanvasPos(c, middle);
    const bool moved = !GuidanceMath::Approximately(center.x, center_.x) ||
                       !GuidanceMath::Approximately(center.y, center_.y);
    if (!force && !moved) return;
    center_ = center;
    if (material != nullptr) material->SetVector("_Center", {center.x, center.y, 0, 0});
}

void RectGuidance::Update() {
    if (shown_) PlaceOnTarget(false);
    const float dt = platform::Time::deltaTime();
    const float nextX = GuidanceMath::SmoothDamp(currentOffsetX, targetOffsetX, shrinkVelocityX, shrinkTime, dt);
    const float nextY = GuidanceMath::SmoothDamp(currentOffsetY, targetOffsetY, shrinkVelocityY, shrinkTime, dt);
    if (!GuidanceMath::Approximately(nextX, currentOffsetX)) {
        currentOffsetX = nextX;
        if (material != nullptr) material->SetFloat("_SliderX", nextX);
    }
    if (!GuidanceMath::Approximately(nextY, currentOffsetY)) {
        currentOffsetY = nextY;
        if (material != nullptr) material->SetFloat("_SliderY", nextY);
    }
}

bool RectGuidance::HoleContainsScreenPoint(platform::Vector2 screenPoint) const {
    if (!isShown()) return false;
    const platform::Vector2 local = WorldToCanvasPos(HoleCanvas(), {screenPoint.x, screenPoint.y, 0});
    return std::fabs(local.x - center_.x) < currentOffsetX && std::fabs(local.y - center_.y) < currentOffsetY;
}

bool RectGuidance::IsRaycastLocationValid(platform::Vector2 screenPoint) const {
    return !HoleContainsScreenPoint(screenPoint);
}
