// The tutorial on the HUD: a banner under the gold saying what the current step asks of the player, and pointers
// at the screen's edge toward the step's targets that the camera does not show. Both change only when the step,
// the screen or a pointer's place does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "guide/GuideManager.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"
#include "ui/EdgePointer.h"

class LocalizationText;

namespace platform {
class GameObject;
}

// The language id of each step's hint, 0 for a key that is not a step.
int GuideHintLanguageId(std::string_view step);

// Which step the hint speaks of: of the steps Underway, the one that went Underway last. Steps already Underway
// at the first look (a restart restores the first of them) rank by record order.
class GuideHintStep {
public:
    // Reads the states; true when the chosen step changed. Cheap when no state changed.
    bool Observe(const GuideManager::GuideStates& states);
    // The chosen step's key (a GuideDefine constant), "" when no step is Underway.
    std::string_view step() const { return step_ != nullptr ? std::string_view(step_) : std::string_view(); }

private:
    struct Slot {
        const char* step = nullptr;  // the GuideDefine key of the record's entry at this index
        GuideState state = GuideState::Ready;
        std::uint32_t since = 0;  // when it went Underway, 0 for before the first look
    };
    static constexpr std::size_t kSlots = GuideDefine::kStepOrder.size();
    std::array<Slot, kSlots> slots_{};
    std::size_t count_ = 0;
    bool looked_ = false;
    std::uint32_t clock_ = 0;
    const char* step_ = nullptr;
};

class GuideHint : public platform::Component {
public:
    static constexpr const char* kHintPath = "Hint";
    static constexpr const char* kHintTextPath = "Hint/text";
    static constexpr std::array<const char*, 2> kPointerPaths{"Pointer1", "Pointer2"};

    void Awake() override;
    // After the camera's follow step, so the pointers go by the view this frame shows.
    void LateUpdate() override;

    std::string_view shownStep() const { return step_.step(); }
    const EdgePointerPlacement& pointer(std::size_t index) const { return pointers_[index].placed; }

private:
    struct Pointer {
        platform::RectTransform* rect = nullptr;
        EdgePointerPlacement placed;
    };

    void ShowHint();
    void PlacePointers();
    // The in-view rectangle and the pointers' area for the current screen.
    void Measure();

    GuideHintStep step_;
    platform::GameObject* hint_ = nullptr;
    LocalizationText* hintText_ = nullptr;
    platform::RectTransform* frame_ = nullptr;
    std::array<Pointer, kPointerPaths.size()> pointers_{};
    int measuredWidth_ = 0;
    int measuredHeight_ = 0;
    platform::Rect measuredFrame_{};
    platform::Rect view_{};
    platform::Rect area_{};
};
