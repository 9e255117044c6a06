// Buying upgrades through the panel, a tap at a time.
#include "autoplay/UpgradeShopper.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "bar/BarManager.h"
#include "data/UpgradeInfo.h"
#include "guide/GuideDefine.h"
#include "guide/GuideManager.h"
#include "platform/ui/Button.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/Image.h"
#include "service/WineSystem.h"
#include "ui/UIPanelManager.h"
#include "ui/UpgradePanel.h"

namespace {

constexpr double kSettleSeconds = 0.4;     // the pop-in takes 0.2 s; a finger waits until the panel stands still
constexpr double kBetweenTaps = 0.15;      // a look at the redrawn row before the next press
constexpr double kOpenPatience = 3.0;      // the switch charges 1 s before the panel comes
constexpr double kVisitPatience = 10.0;    // a visit never lasts longer than this
constexpr int kMaxTaps = 16;
constexpr std::int32_t kCheaperShare = 4;  // a later upgrade goes first when it costs a quarter of a better one

bool Finished(const char* step) {
    return GuideManager::HasInstance() && GuideManager::instance().GetGuideState(step) == GuideState::Finish;
}

// The price on the row's gold button; nullopt for MAX, a hidden button or a text that is no number.
std::optional<std::int32_t> ShownPrice(const UpgradeUI& row) {
    // Read from the row even while its tab is hidden: the tab is what a player opens to see it.
    if (row.goldBtn == nullptr || row.goldValue == nullptr || !row.goldBtn->gameObject().activeSelf())
        return std::nullopt;
    const std::string& text = row.goldValue->text;
    char* end = nullptr;
    const long price = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return static_cast<std::int32_t>(price);
}

}  // namespace

const std::vector<UpgradeType>& UpgradeShopper::Order() {
    static const std::vector<UpgradeType> order{
        UpgradeType::WaiterCount,        UpgradeType::WaiterCapacity,  UpgradeType::PlayerCapacity,
        UpgradeType::PlayerCollectSpeed, UpgradeType::PlayerMoveSpeed, UpgradeType::WaiterMoveSpeed,
        UpgradeType::CashierCount,
    };
    return order;
}

std::vector<UpgradeType> UpgradeShopper::WorthBuying(std::int32_t gold) {
    std::vector<UpgradeType> wanted;
    WineSystem* wines = BarManager::HasInstance() ? BarManager::instance().wineSystem() : nullptr;
    if (wines == nullptr) return wanted;
    std::vector<UpgradeType> candidates;
    if (!Finished(GuideDefine::UpgradePlayer)) candidates.push_back(UpgradeType::PlayerCapacity);
    if (!Finished(GuideDefine::UpgradeWorker)) candidates.push_back(UpgradeType::WaiterCount);
    if (candidates.empty()) candidates = Order();
    // The gold is saved for a better upgrade not yet affordable; only a much cheaper later one goes before it.
    std::int32_t limit = std::numeric_limits<std::int32_t>::max();
    for (UpgradeType type : candidates) {
        const UpgradeInfo* info = wines->GetUpgradeInfo(type);
        if (info == nullptr || info->upgradeData.isMax || info->upgradeData.upgradeGold < 0) continue;
        const std::int32_t price = info->upgradeData.upgradeGold;
        if (price > gold) {
            limit = std::min(limit, price / kCheaperShare);
            continue;
        }
        if (price <= limit) wanted.push_back(type);
    }
    return wanted;
}

UpgradePanel* UpgradeShopper::OpenPanel() {
    if (!UIPanelManager::HasInstance()) return nullptr;
    auto* panel = dynamic_cast<UpgradePanel*>(UIPanelManager::instance().TopPanel(UIPanelLayer::Middle_0));
    if (panel == nullptr || !panel->isShowing() || !panel->gameObject().activeInHierarchy()) return nullptr;
    return panel;
}

std::optional<platform::Vector2> UpgradeShopper::PressPoint(const platform::Component* element) {
    if (element == nullptr || !element->gameObject().activeInHierarchy()) return std::nullopt;
    if (const auto* selectable = dynamic_cast<const platform::Selectable*>(element);
        selectable != nullptr && !selectable->IsInteractable())
        return std::nullopt;
    const auto* rect = element->gameObject().GetComponent<platform::RectTransform>();
    if (rect == nullptr) return std::nullopt;
    const platform::Rect onScreen = rect->screenRect();
    if (onScreen.width() < 1.0f || onScreen.height() < 1.0f) return std::nullopt;
    const platform::Vector2 centre = onScreen.center();
    const platform::Rect screen({0, 0}, {static_cast<float>(platform::Screen::width()),
                                         static_cast<float>(platform::Screen::height())});
    if (!screen.Contains(centre)) return std::nullopt;
    // Covered by something else (another panel, the list's mask): a finger there would press that instead.
    const platform::Graphic* top = platform::RaycastTopmost(centre);
    if (top == nullptr || !top->transform().IsChildOf(element->transform())) return std::nullopt;
    return centre;
}

void UpgradeShopper::Reset() {
    if (upPending_) finger_.Up();
    BotFinger finger = std::move(finger_);
    *this = UpgradeShopper{};
    finger_ = std::move(finger);
}

void UpgradeShopper::Tap(platform::Vector2 point, double now) {
    pressedAt_ = finger_.Down(point);
    upPending_ = true;
    ++taps_;
    nextAt_ = now + kBetweenTaps;
}

bool UpgradeShopper::Poll(double now, std::int32_t gold) {
    if (startedAt_ < 0) startedAt_ = now;
    // The second half of a tap: the finger comes up where it went down.
    if (upPending_) {
        finger_.Up();
        upPending_ = false;
        return true;
    }
    UpgradePanel* panel = OpenPanel();
    if (panel == nullptr) {
        panelSince_ = -1;
        // Closed (by the close button, or by itself after a guided row), or it never came.
        if (sawPanel_) return false;
        return now - startedAt_ < kOpenPatience;
    }
    if (!sawPanel_) {
        sawPanel_ = true;
        nextAt_ = now + kSettleSeconds;
    }
    if (panelSince_ < 0) panelSince_ = now;
    if (now < nextAt_) return true;
    if (now - startedAt_ > kVisitPatience) return false;

    if (!closing_ && taps_ < kMaxTaps) {
        for (UpgradeType type : WorthBuying(gold)) {
            UpgradeUI* row = panel->RowOf(type);
            if (row == nullptr) continue;
            const std::optional<std::int32_t> price = ShownPrice(*row);
            if (!price || *price > gold) continue;
            if (const auto point = PressPoint(row->goldBtn)) {
                Tap(*point, now);
                return true;
            }
            // The row is on the other tab: that tab first.
            const bool playerRow = static_cast<int>(type) < static_cast<int>(UpgradeType::CashierCount);
            platform::Toggle* tab = playerRow ? panel->toggle_player : panel->toggle_waiter;
            if (tab != nullptr && !tab->isOn()) {
                if (const auto point = PressPoint(tab)) {
                    Tap(*point, now);
                    return true;
                }
            }
        }
    }
    // Nothing more to buy here.
    closing_ = true;
    if (const auto point = PressPoint(panel->button_CloseBtn)) {
        Tap(*point, now);
        return true;
    }
    return now - startedAt_ <= kVisitPatience;
}
