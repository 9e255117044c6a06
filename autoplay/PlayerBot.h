// The built-in player: each frame, before the game updates, it looks at the bar as a player sees it, picks what
// to do (serve, fetch wine, collect gold, buy an unlock, follow an arrow) and does it with the joystick alone.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "autoplay/BarSight.h"
#include "autoplay/BotFinger.h"
#include "autoplay/JoystickHand.h"
#include "autoplay/UpgradeShopper.h"
#include "platform/core/Math.h"

class PlayerBot {
public:
    enum class Aim { None, Serve, Fetch, Collect, Unlock, Upgrade, Arrow, Rest };

    struct Settings {
        float thinkSeconds = 0.2f;  // how often the bar is looked at again
        // Whether the bot buys upgrades: it stands on the upgrade switch and taps the panel's rows.
        bool useUpgradeSwitch = true;
    };

    PlayerBot() : PlayerBot(Settings{}) {}
    explicit PlayerBot(Settings settings) : settings_(settings) {}

    // One frame: call in the PollInput phase after every other source of input has fed the frame. `now` is the
    // simulated time. Input that did not come from the bot (a finger, a script) takes the game over for good.
    void Poll(double now);
    // Hands the game to the player: the finger is lifted and the bot does nothing more.
    void TakeOver();
    // Who hears every touch the bot makes, as it makes it (the run's recorder): what the bot does to the game.
    void SetTouchListener(const BotFinger::Listener& listener) {
        hand_.SetListener(listener);
        shopper_.SetListener(listener);
    }

    bool playing() const { return !tookOver_; }
    Aim aim() const { return goal_.aim; }

private:
    struct Goal {
        Aim aim = Aim::None;
        const void* target = nullptr;  // the guest, box, station or pad aimed at
        platform::Vector3 point{};     // where to stand (or near which)
        float reach = 0.5f;
        std::int32_t wineId = 0;
        int want = 0;  // Fetch: bottles of wineId wanted on the tray
        double since = 0;
        double arrivedAt = -1;
    };

    void Think(double now);
    bool StillWorthIt(const BarSight& sight, double now);
    Goal Choose(const BarSight& sight, double now);
    void Act(double now);
    void Plan();
    bool Blocked(const void* target, double now) const;
    void Block(const void* target, double now, double seconds);
    // A frame on the upgrade switch: the panel's taps, then off again.
    void Shop(double now);

    Settings settings_;
    JoystickHand hand_;
    UpgradeShopper shopper_;
    bool tookOver_ = false;
    double nextThink_ = 0;
    Goal goal_;
    bool standing_ = false;   // the goal is reached, or the bot stands on purpose
    std::vector<platform::Vector3> corners_;
    std::size_t corner_ = 0;
    double replanAt_ = 0;
    platform::Vector3 checkFrom_{};  // where the player stood at the last progress check
    double checkAt_ = 0;
    int stalls_ = 0;
    std::map<const void*, double> blocked_;           // targets given up on, until then
    std::vector<std::pair<platform::Vector3, double>> seenArrows_;  // arrows visited, until then
    platform::Vector3 playerPosition_{};
    bool hasBar_ = false;
};
