// Gold pieces and the boxes they pile up in: the checkout's box that never fills, and a seat's box of six.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

class Bar;
class SeatBase;
namespace platform {
class FieldBinder;
class TextLabel;
}  // namespace platform

// One gold piece, taken from the prop system's pool.
class GoldBase : public platform::Component {
public:
    // Sets the value and the label's text.
    void Init(std::int32_t value);
    // Collects the piece: it flies to the screen's corner and is credited when it arrives (not while the guide's
    // CheckOut step is Ready), or at a save before that.
    void Recycle();
    // Adds the piece's value to the player's gold, once per flight.
    void Credit();
    // The label speaking for a whole pile: `total` at the world point `at`.
    void ShowPileLabel(std::int32_t total, platform::Vector3 at);
    // No label: a piece under the pile's top, or one in flight.
    void HideLabel();
    // How high above the piece its own label sits.
    float labelLift() const { return labelLocal_.y; }

    // Scene data: "text" names the label; without it the first label in the piece's children is used.
    void BindFields(platform::FieldBinder& binder) override;
    void Awake() override;

    platform::TextLabel* text = nullptr;  // found in the piece's template
    std::int32_t value = 0;

private:
    bool credited_ = false;
    platform::Vector3 labelLocal_{};  // the label's place in the piece's template
};

class GoldBox : public platform::Component {
public:
    // seatBase: the seat the box belongs to, null for the checkout's box.
    void Init(SeatBase* seatBase);
    bool IsHasGold() const { return !goldBases.empty(); }
    // One piece worth 10 at the next free spot; refused with an error log when the box is full. The pile shows one
    // label, on its newest piece: what the whole pile is worth, over the middle of its top.
    void AddGold();
    std::int32_t pieceCount() const { return static_cast<std::int32_t>(goldBases.size()); }
    // Every piece collected; the spots are reused in the same order; then RefreshBox.
    void TakeOutAllGold();

    virtual void OnInit() = 0;
    virtual bool IsFull() = 0;
    virtual void RefreshBox() = 0;

    std::vector<GoldBase*> goldBases;
    std::vector<platform::Vector3> allGoldPoint;   // free world positions, next used first
    std::vector<platform::Vector3> usedGoldPoint;  // in the order taken
    SeatBase* seatBase = nullptr;
    platform::Vector3 goldEulerAngles{};

private:
    // The pile so far, for its label: worth, the sum of the pieces' places, the highest.
    std::int32_t pileWorth_ = 0;
    platform::Vector3 pileSum_{};
    float pileTop_ = 0;
};

// The checkout's box: a pile that grows by layers of four.
class InfiniteGoldBox : public GoldBox {
public:
    void OnInit() override;
    bool IsFull() override;  // makes a new layer when needed; never full
    void RefreshBox() override {}
    void AddGoldPos();

    std::int32_t layerCount = 0;
    std::array<platform::Vector3, 4> baseGoldPos{};
};

// A seat's box: one stack of six.
class LimitedGoldBox : public GoldBox {
public:
    void OnInit() override;
    bool IsFull() override { return allGoldPoint.empty(); }
    void RefreshBox() override;  // the seat reopens once emptied
};

// The piles in the boxes are part of the save: the stored entry GOLD_BOX holds the pieces in the checkout's box
// and in each seat's box, {"checkOut": n, "wineSeats": {"<id>": n}, "danceSeats": {"<id>": n}}.
namespace goldpiles {

inline constexpr const char* kTag = "GOLD_BOX";
// A stored checkout pile above this is damaged; it loads as this many pieces.
inline constexpr std::int32_t kMaxCheckOutPieces = 4096;

// A seat's box just made takes the pile stored for it.
void GivePending(SeatBase& seat);
// Credits every piece still flying to the gold display, so that a save holds it.
void CreditGoldInFlight();
// The entry's text for the bar as it is (a seat whose box is not made yet counts its pending pieces).
std::string ToJsonText(const Bar& bar);
// The same text written at the end of `out`; `scratch` is room for the seat ids it checks.
void AppendJsonText(std::string& out, const Bar& bar, std::vector<std::int32_t>& scratch);
// Stores the entry; false when the store refused it.
bool Save(const Bar& bar);
// Puts the stored piles back: the checkout's at once, a seat's when its box is made. No entry (older saves)
// means empty boxes; a damaged one is logged at error level, kept aside and loads what is sound in it.
void Restore(Bar& bar);

}  // namespace goldpiles
