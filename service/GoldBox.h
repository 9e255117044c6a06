// Gold pieces and the boxes they pile up in: the checkout's box that never fills, and a seat's box of six.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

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
    // CheckOut step is Ready).
    void Recycle();

    // Scene data: "text" names the label; without it the first label in the piece's children is used.
    void BindFields(platform::FieldBinder& binder) override;
    void Awake() override;

    platform::TextLabel* text = nullptr;  // found in the piece's template
    std::int32_t value = 0;
};

class GoldBox : public platform::Component {
public:
    // seatBase: the seat the box belongs to, null for the checkout's box.
    void Init(SeatBase* seatBase);
    bool IsHasGold() const { return !goldBases.empty(); }
    // One piece worth 10 at the next free spot; refused with an error log when the box is full.
    void AddGold();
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
