// The common base of the characters that carry wine on a tray (the player and the waiters): hiring and the
// three values that upgrades change.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "shell/GameConfiguration.h"

// What is here is what the upgrades and the bar's set-up call. The tray, the animation state, the navigation
// agent and the progress bar come with the workers' scene behaviour, which extends these operations.
class Worker : public platform::Component {
public:
    // Brings the worker into play: no longer locked, its object active, then the kind's OnInit.
    void Init() {
        isLocked = false;
        gameObject().SetActive(true);
        OnInit();
    }
    // The kind's own set-up when it is brought in; nothing in the base.
    virtual void OnInit() {}

    void SetCapacity(std::int32_t capacity) { capacity_ = capacity; }
    void SetCollectSpeed(float collectSpeed) { collectSpeed_ = collectSpeed; }
    // Tables hold half the walking speed; the worker walks at twice the value. (Its navigation agent takes the
    // same speed once workers walk on the navigation mesh.)
    void SetMoveSpeed(float moveSpeed) { moveSpeed_ = moveSpeed * GameConfig::baseWorkerMoveSpeed; }

    std::int32_t capacity() const { return capacity_; }  // bottles it may carry
    float collectSpeed() const { return collectSpeed_; }  // seconds a wine station needs per bottle for it
    float moveSpeed() const { return moveSpeed_; }        // world units per second

    bool isLocked = true;     // scene setting; for a waiter, not hired yet
    float scangeRadius = 1;   // scene setting; reach of the player's guest scan

private:
    std::int32_t capacity_ = 0;
    float collectSpeed_ = 0;
    float moveSpeed_ = 0;
};
