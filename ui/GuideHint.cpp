// The tutorial's hint banner and edge pointers on the HUD.
#include "ui/GuideHint.h"

#include <algorithm>
#include <span>

#include "bar/BarManager.h"
#include "data/LocalizationText.h"
#include "guide/GuideStage.h"
#include "platform/core/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Transform.h"

namespace {

struct GuideHintRow {
    const char* step;
    int languageId;
};

constexpr std::array<GuideHintRow, 8> kGuideHintRows{{
    {GuideDefine::DrinkWine, 940101},
    {GuideDefine::CheckOut, 940102},
    {GuideDefine::OrderWine, 940103},
    {GuideDefine::SendWine, 940104},
    {GuideDefine::UnlockChair, 940105},
    {GuideDefine::GotWine, 940106},
    {GuideDefine::UpgradePlayer, 940107},
    {GuideDefine::UpgradeWorker, 940108},
}};

// A target this close to the screen's rim (a share of its shorter side) is as good as out of view: the player
// would not notice it there.
constexpr float kGuideHintViewInset = 0.04f;
// Room between a pointer and the rim, and between a pointer and the banner (screen pixels).
constexpr float kGuideHintPointerGap = 6.0f;

const char* GuideHintStepKey(std::string_view name) {
    for (const GuideHintRow& row : kGuideHintRows)
        if (name == row.step) return row.step;
    return nullptr;
}

}  // namespace

int GuideHintLanguageId(std::string_view step) {
    for (const GuideHintRow& row : kGuideHintRows)
        if (step == row.step) return row.languageId;
    return 0;
}

bool GuideHintStep::Observe(const GuideManager::GuideStates& states) {
    const std::size_t count = std::min(states.size(), kSlots);
    bool moved = !looked_ || count != count_;
    for (std::size_t i = 0; i < count && !moved; ++i) moved = states[i].second != slots_[i].state;
    if (!moved) return false;

    for (std::size_t i = 0; i < count; ++i) {
        const auto& [name, state] = states[i];
        Slot& slot = slots_[i];
        const char* key = GuideHintStepKey(name);
        if (!looked_ || i >= count_ || slot.step != key) {
            slot = {key, state, 0};
            continue;
        }
        if (state == GuideState::Underway && slot.state != GuideState::Underway) slot.since = ++clock_;
        slot.state = state;
    }
    count_ = count;
    looked_ = true;

    const Slot* chosen = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const Slot& slot = slots_[i];
        if (slot.step == nullptr || slot.state != GuideState::Underway) continue;
        if (chosen == nullptr || slot.since > chosen->since) chosen = &slot;
    }
    const char* step = chosen != nullptr ? chosen->step : nullptr;
    if (step == step_) return false;
    step_ = step;
    return true;
}

void GuideHint::Awake() {
    frame_ = gameObject().GetComponent<platform::RectTransform>();
    if (platform::Transform* hint = transform().Find(kHintPath)) hint_ = &hint->gameObject();
    if (platform::Transform* text = transform().Find(kHintTextPath))
        hintText_ = text->gameObject().GetComponent<LocalizationText>();
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        if (platform::Transform* pointer = transform().Find(kPointerPaths[i]))
            pointers_[i].rect = pointer->gameObject().GetComponent<platform::RectTransform>();
    }
    if (frame_ == nullptr || hint_ == nullptr || hintText_ == nullptr || pointers_[0].rect == nullptr ||
        pointers_[1].rect == nullptr)
        platform::Log::Error("GuideHint: the template lacks its frame, Hint, Hint/text or a pointer");
    if (hint_ != nullptr) hint_->SetActive(false);
    for (Pointer& pointer : pointers_)
        if (pointer.rect != nullptr) pointer.rect->gameObject().SetActive(false);
}

void GuideHint::LateUpdate() {
    if (GuideManager::HasInstance() && step_.Observe(GuideManager::instance().guideStates())) ShowHint();
    PlacePointers();
}

void GuideHint::ShowHint() {
    if (hint_ == nullptr || hintText_ == nullptr) return;
    const int id = GuideHintLanguageId(step_.step());
    if (id == 0) {
        hint_->SetActive(false);
        return;
    }
    hintText_->SetId(id);
    hint_->SetActive(true);
}

void GuideHint::Measure() {
    const int width = platform::Screen::width();
    const int height = platform::Screen::height();
    // The canvas may lay itself out after the first look, and again after a resize: measured anew whenever the
    // screen or the frame on it changed (both rectangles are cached by the layout, so asking is cheap).
    const platform::Rect frameOnScreen = frame_ != nullptr ? frame_->screenRect() : platform::Rect{};
    if (width == measuredWidth_ && height == measuredHeight_ && frameOnScreen == measuredFrame_) return;
    measuredWidth_ = width;
    measuredHeight_ = height;
    measuredFrame_ = frameOnScreen;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float inset = std::min(w, h) * kGuideHintViewInset;
    view_ = {{inset, inset}, {w - inset, h - inset}};

    // The pointers' centres stay half a pointer and a gap inside the rim, and below the banner.
    float half = 0;
    if (frame_ != nullptr && pointers_[0].rect != nullptr) {
        const float localWidth = frame_->rect().width();
        const float scale = localWidth > 0 ? frameOnScreen.width() / localWidth : 1.0f;
        // Half the diagonal: turned any way, the pointer stays whole on the screen.
        half = pointers_[0].rect->rect().size().Magnitude() * 0.5f * scale;
    }
    const float edge = half + kGuideHintPointerGap;
    float top = h - edge;
    if (hint_ != nullptr) {
        if (auto* banner = hint_->GetComponent<platform::RectTransform>())
            top = std::min(top, banner->screenRect().min.y - edge);
    }
    area_ = {{edge, edge}, {w - edge, std::max(edge, top)}};
    // The pointers go to their places in the new area.
    for (Pointer& pointer : pointers_) pointer.placed.position = {-1e6f, -1e6f};
}

void GuideHint::PlacePointers() {
    // Most of the game is played with the tutorial done: nothing to place, nothing to hide.
    if (step_.step().empty() &&
        std::none_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.placed.shown; }))
        return;
    Measure();
    std::array<platform::Vector3, kPointerPaths.size()> targets{};
    std::size_t count = 0;
    platform::Camera* camera = BarManager::HasInstance() ? BarManager::instance().mainCamera() : nullptr;
    GuideStage* stage = GuideManager::HasInstance() ? GuideManager::instance().stage() : nullptr;
    if (camera != nullptr && stage != nullptr && !step_.step().empty())
        count = stage->TargetsOf(step_.step(), std::span<platform::Vector3>(targets));

    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        Pointer& pointer = pointers_[i];
        if (pointer.rect == nullptr) continue;
        const EdgePointerPlacement wanted =
            i < count ? PlaceEdgePointer(camera->WorldToScreenPoint(targets[i]), view_, area_) : EdgePointerPlacement{};
        if (!EdgePointerMoved(pointer.placed, wanted)) continue;
        pointer.placed = wanted;
        platform::GameObject& object = pointer.rect->gameObject();
        if (!wanted.shown) {
            object.SetActive(false);
            continue;
        }
        platform::Vector2 local{};
        if (frame_ != nullptr && frame_->ScreenPointToLocalPoint(wanted.position, local))
            pointer.rect->SetAnchoredPosition(local);
        pointer.rect->transform().SetLocalRotation(platform::Quaternion::Euler(0, 0, wanted.angle));
        object.SetActive(true);
    }
}
