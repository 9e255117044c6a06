// The focus's steps, its presses and its frame.
#include "ui/FocusNavigator.h"

#include <array>
#include <utility>

#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

std::optional<FocusCommand> FocusCommandFromKeys() {
    using platform::Input;
    using platform::Key;
    static constexpr std::array<std::pair<Key, FocusCommand>, 7> kKeys = {{
        {Key::Tab, FocusCommand::Next},
        {Key::Up, FocusCommand::Up},
        {Key::Down, FocusCommand::Down},
        {Key::Left, FocusCommand::Left},
        {Key::Right, FocusCommand::Right},
        {Key::Enter, FocusCommand::Submit},
        {Key::Escape, FocusCommand::Back},
    }};
    for (const auto& [key, command] : kKeys)
        if (Input::GetKeyDown(key)) return command;
    return std::nullopt;
}

void FocusNavigator::SetItems(std::vector<FocusItem> items) {
    items_ = std::move(items);
    focused_ = -1;
    Focus(0);
}

bool FocusNavigator::Shown(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    const platform::Transform* node = items_[static_cast<std::size_t>(index)].node.get();
    return node != nullptr && node->gameObject().activeInHierarchy();
}

platform::Transform* FocusNavigator::focusedNode() const {
    return Shown(focused_) ? items_[static_cast<std::size_t>(focused_)].node.get() : nullptr;
}

void FocusNavigator::Focus(int index) {
    const int count = static_cast<int>(items_.size());
    for (int i = 0; i < count; ++i) {
        const int at = ((index + i) % count + count) % count;
        if (Shown(at)) {
            focused_ = at;
            PlaceFrame(*items_[static_cast<std::size_t>(at)].node);
            return;
        }
    }
    focused_ = -1;
    Hide();
}

void FocusNavigator::Refresh() {
    if (Shown(focused_)) PlaceFrame(*items_[static_cast<std::size_t>(focused_)].node);
    else Focus(focused_ < 0 ? 0 : focused_);
}

void FocusNavigator::Hide() {
    if (frame_) frame_->gameObject().SetActive(false);
}

void FocusNavigator::Step(int direction) {
    const int count = static_cast<int>(items_.size());
    if (count == 0) return;
    const int from = focused_ < 0 ? (direction > 0 ? -1 : 0) : focused_;
    for (int i = 1; i <= count; ++i) {
        const int at = ((from + direction * i) % count + count) % count;
        if (Shown(at)) {
            Focus(at);
            return;
        }
    }
}

bool FocusNavigator::Apply(FocusCommand command) {
    if (command == FocusCommand::Back) return false;
    if (!Shown(focused_)) Focus(0);
    if (focused_ < 0) return false;
    const FocusItem& item = items_[static_cast<std::size_t>(focused_)];
    switch (command) {
        case FocusCommand::Next:
        case FocusCommand::Down: Step(+1); break;
        case FocusCommand::Previous:
        case FocusCommand::Up: Step(-1); break;
        case FocusCommand::Left:
        case FocusCommand::Right:
            if (!item.adjust) return false;
            item.adjust(command == FocusCommand::Left ? -1 : +1);
            break;
        case FocusCommand::Submit:
            if (!item.press) return false;
            // A copy: pressing may replace the items (a panel that rebuilds its list).
            {
                const std::function<void()> press = item.press;
                press();
            }
            break;
        case FocusCommand::Back: return false;
    }
    return true;
}

void FocusNavigator::PlaceFrame(platform::Transform& target) {
    if (!frame_) {
        platform::World& world = target.gameObject().world();
        platform::GameObject& frame = world.CreateGameObject(kFrameName, &target);
        auto& rect = frame.AddComponent<platform::RectTransform>();
        rect.SetAnchors({0, 0}, {1, 1});
        rect.pivot = {0.5f, 0.5f};
        rect.sizeDelta = {2 * kMargin, 2 * kMargin};
        rect.SetAnchoredPosition({0, 0});
        // Four bars, so the control stays readable inside.
        struct Edge {
            const char* name;
            platform::Vector2 anchorMin, anchorMax, size;
        };
        const Edge edges[] = {{"top", {0, 1}, {1, 1}, {0, kThickness}},
                              {"bottom", {0, 0}, {1, 0}, {0, kThickness}},
                              {"left", {0, 0}, {0, 1}, {kThickness, 0}},
                              {"right", {1, 0}, {1, 1}, {kThickness, 0}}};
        for (const Edge& edge : edges) {
            platform::GameObject& bar = world.CreateGameObject(edge.name, &frame.transform());
            auto& barRect = bar.AddComponent<platform::RectTransform>();
            barRect.SetAnchors(edge.anchorMin, edge.anchorMax);
            barRect.pivot = {edge.anchorMin.x == edge.anchorMax.x ? edge.anchorMin.x : 0.5f,
                             edge.anchorMin.y == edge.anchorMax.y ? edge.anchorMin.y : 0.5f};
            barRect.sizeDelta = edge.size;
            barRect.SetAnchoredPosition({0, 0});
            auto& image = bar.AddComponent<platform::Image>();
            image.color = platform::Color(1.0f, 0.78f, 0.16f, 1.0f);  // the gold of the buttons, brighter
            image.raycastTarget = false;
        }
        frame_ = platform::Ref<platform::Transform>(frame.transform());
    }
    if (frame_->parent() != &target) {
        frame_->SetParent(&target, false);
        // The local position kept from the last control is measured from that control's pivot: placed afresh, the
        // frame covers this one whatever its pivot.
        if (auto* rect = frame_->gameObject().GetComponent<platform::RectTransform>()) rect->SetAnchoredPosition({0, 0});
    }
    frame_->SetAsLastSibling();
    frame_->gameObject().SetActive(true);
}
