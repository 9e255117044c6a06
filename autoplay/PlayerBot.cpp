// The bot's decision loop: look, choose a goal, walk there along the floor's paths, stand while the bar works.
#include "autoplay/PlayerBot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "data/PlayerDataManager.h"
#include "data/UpgradeInfo.h"
#include "guide/GuideDefine.h"
#include "guide/GuideManager.h"
#include "service/WineSystem.h"
#include "framework/GameState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/UnlockSwitch.h"

namespace {

float Flat(platform::Vector3 a, platform::Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Time a station needs for `bottles`, with room for a worker ahead in its queue.
double FetchPatience(const BarSight& sight, int bottles) {
    const float per = sight.player != nullptr ? sight.player->collectSpeed() : 1.0f;
    return per * static_cast<double>(bottles + 1) + 3.0;
}

constexpr double kStallCheck = 1.0;     // seconds between progress checks while walking
constexpr float kStallDistance = 0.15f;  // less than this in a check is no progress
constexpr double kPadPatience = 4.0;    // a pad's charge takes 2 s
constexpr double kGiveUp = 12.0;        // a target given up on is left alone this long
constexpr double kShopAgain = 8.0;      // after a visit to the upgrade switch, the next one waits this long

// The price of the next level of a type, or -1.
std::int32_t UpgradePrice(UpgradeType type) {
    WineSystem* wines = BarManager::HasInstance() ? BarManager::instance().wineSystem() : nullptr;
    const UpgradeInfo* info = wines != nullptr ? wines->GetUpgradeInfo(type) : nullptr;
    return info != nullptr && !info->upgradeData.isMax ? info->upgradeData.upgradeGold : -1;
}

bool GuideFinished(const char* step) {
    return GuideManager::HasInstance() && GuideManager::instance().GetGuideState(step) == GuideState::Finish;
}

}  // namespace

void PlayerBot::TakeOver() {
    if (tookOver_) return;
    hand_.Release();
    shopper_.Reset();
    tookOver_ = true;
    goal_ = {};
}

void PlayerBot::Poll(double now) {
    if (tookOver_) return;
    // The bot's own edges are gone by now (a frame forgets them): any edge seen here, or a pointer moved from
    // where the bot left it, is someone else's; the finger is theirs now.
    const bool tapDisturbed =
        shopper_.fingerDown() &&
        (!platform::Input::GetMouseButton(0) ||
         std::fabs(platform::Input::mousePosition().x - shopper_.fingerAt().x) > 1e-3f ||
         std::fabs(platform::Input::mousePosition().y - shopper_.fingerAt().y) > 1e-3f);
    if (platform::Input::GetMouseButtonDown(0) || platform::Input::GetMouseButtonUp(0) || hand_.Disturbed() ||
        tapDisturbed) {
        tookOver_ = true;
        goal_ = {};
        return;
    }
    if (!GameStateHolder::HasInstance() || GameStateHolder::instance().gameState != GameState::Play) {
        // A forced camera move: the joystick lets go of the touch itself; the finger goes up and waits.
        if (hand_.down()) hand_.Release();
        return;
    }
    if (now + 1e-9 >= nextThink_) {
        Think(now);
        nextThink_ = now + settings_.thinkSeconds;
    }
    if (hasBar_) Act(now);
}

bool PlayerBot::Blocked(const void* target, double now) const {
    const auto it = blocked_.find(target);
    return it != blocked_.end() && it->second > now;
}

void PlayerBot::Block(const void* target, double now, double seconds) { blocked_[target] = now + seconds; }

void PlayerBot::Think(double now) {
    const BarSight sight = BarSight::Look();
    hasBar_ = sight.bar != nullptr;
    if (!hasBar_) {
        goal_ = {};
        hand_.Release();
        return;
    }
    playerPosition_ = sight.playerPosition;
    std::erase_if(blocked_, [now](const auto& entry) { return entry.second <= now; });
    std::erase_if(seenArrows_, [now](const auto& entry) { return entry.second <= now; });

    // A tap is never cut in half.
    if (shopper_.fingerDown()) return;
    if (goal_.aim != Aim::None && StillWorthIt(sight, now)) return;
    const Goal next = Choose(sight, now);
    if (next.aim == goal_.aim && next.target == goal_.target && next.aim != Aim::None) return;
    goal_ = next;
    shopper_.Reset();
    goal_.since = now;
    standing_ = false;
    corners_.clear();
    replanAt_ = now;
    checkAt_ = now;
    checkFrom_ = sight.playerPosition;
    stalls_ = 0;
}

bool PlayerBot::StillWorthIt(const BarSight& sight, double now) {
    Goal& g = goal_;
    if (g.arrivedAt < 0 && standing_) g.arrivedAt = now;
    switch (g.aim) {
        case Aim::Serve: {
            for (const auto& guest : sight.waiting) {
                if (guest.guest != g.target) continue;
                // Standing by and still not served: the floor keeps the player out of reach.
                if (g.arrivedAt >= 0 && now - g.arrivedAt > 1.5) {
                    Block(g.target, now, kGiveUp);
                    return false;
                }
                return sight.OnTray(guest.wineId) > 0;
            }
            return false;
        }
        case Aim::Collect: {
            for (const auto& box : sight.goldBoxes)
                if (box.box == g.target) {
                    if (g.arrivedAt >= 0 && now - g.arrivedAt > 2.0) {
                        Block(g.target, now, kGiveUp);
                        return false;
                    }
                    return true;
                }
            return false;
        }
        case Aim::Fetch: {
            if (sight.StationOf(g.wineId) == nullptr) return false;
            const int have = sight.OnTray(g.wineId);
            const bool fullOfIt = static_cast<int>(sight.tray.size()) >= sight.trayCapacity && have == static_cast<int>(sight.tray.size());
            if (have >= g.want || fullOfIt) return false;
            if (g.arrivedAt >= 0 && now - g.arrivedAt > FetchPatience(sight, g.want)) {
                Block(g.target, now, kGiveUp);
                return false;
            }
            return true;
        }
        case Aim::Unlock: {
            for (const auto& pad : sight.pads) {
                if (pad.pad.get() != g.target) continue;
                if (pad.stoodOn) {
                    standing_ = true;
                    if (g.arrivedAt < 0) g.arrivedAt = now;
                }
                // Once charging, the price is already judged; before that, the gold must still suffice.
                if (!(pad.stoodOn && sight.charging) && sight.gold < pad.price) return false;
                if (g.arrivedAt >= 0 && now - g.arrivedAt > kPadPatience) {
                    Block(g.target, now, kGiveUp);
                    return false;
                }
                return true;
            }
            return false;  // bought: the switch is gone
        }
        case Aim::Upgrade:
            // On the switch the visit runs until the panel is closed again (Shop ends the goal).
            if (sight.upgradeSwitch != g.target) return false;
            return g.arrivedAt >= 0 || now - g.since < 20.0;
        case Aim::Arrow:
            if (g.arrivedAt >= 0) {
                seenArrows_.emplace_back(g.point, now + 30.0);
                return false;
            }
            return now - g.since < 20.0;
        case Aim::Rest:
        case Aim::None: return false;
    }
    return false;
}

PlayerBot::Goal PlayerBot::Choose(const BarSight& sight, double now) {
    Goal best;
    float bestScore = std::numeric_limits<float>::max();
    const auto consider = [&](Aim aim, const void* target, platform::Vector3 point, float reach, float score) {
        if (score < bestScore && !Blocked(target, now)) {
            bestScore = score;
            best = {};
            best.aim = aim;
            best.target = target;
            best.point = point;
            best.reach = reach;
        }
    };
    const platform::Vector3 at = sight.playerPosition;

    // Guests whose wine is on the tray come first: walking past them serves them.
    for (const auto& guest : sight.waiting)
        if (sight.OnTray(guest.wineId) > 0) consider(Aim::Serve, guest.guest, guest.position, 0.6f, Flat(at, guest.position));
    if (best.aim != Aim::None) return best;

    // An upgrade the gold pays for, through the switch's panel. While the tutorial's last upgrade is open the
    // gold is saved for it; afterwards an upgrade goes first when it costs no more than the cheapest unlock.
    std::int32_t upgradePrice = -1;
    const bool savingForStaff = GuideFinished(GuideDefine::UpgradePlayer) && !GuideFinished(GuideDefine::UpgradeWorker);
    if (settings_.useUpgradeSwitch && sight.upgradeSwitch != nullptr && !Blocked(sight.upgradeSwitch, now)) {
        const std::vector<UpgradeType> worth = UpgradeShopper::WorthBuying(sight.gold);
        if (!worth.empty()) upgradePrice = UpgradePrice(worth.front());
    }
    const auto upgradeGoal = [&] {
        best = {};
        best.aim = Aim::Upgrade;
        best.target = sight.upgradeSwitch;
        best.point = sight.upgradeSwitch->transform().position();
        best.reach = 0.3f;
        return best;
    };
    if (upgradePrice >= 0 && !GuideFinished(GuideDefine::UpgradeWorker)) return upgradeGoal();

    // The cheapest unlock the gold pays for.
    int cheapest = std::numeric_limits<int>::max();
    for (const auto& pad : sight.pads) {
        if (savingForStaff && settings_.useUpgradeSwitch) break;
        if (pad.price > sight.gold || Blocked(pad.pad.get(), now)) continue;
        if (pad.price < cheapest || (pad.price == cheapest && Flat(at, pad.position) < bestScore)) {
            cheapest = pad.price;
            bestScore = Flat(at, pad.position);
            best = {};
            best.aim = Aim::Unlock;
            best.target = pad.pad.get();
            best.point = pad.position;
            best.reach = 0.3f;
        }
    }
    if (upgradePrice >= 0 && (best.aim == Aim::None || upgradePrice <= cheapest)) return upgradeGoal();
    if (best.aim != Aim::None) return best;

    // Gold lying in boxes, and wine the waiting guests want that the tray lacks: whichever is nearer, a box
    // counting a little farther.
    for (const auto& box : sight.goldBoxes) consider(Aim::Collect, box.box, box.position, 1.2f, Flat(at, box.position) + 2.0f);
    std::map<std::int32_t, int> wanted;
    for (const auto& guest : sight.waiting) ++wanted[guest.wineId];
    std::int32_t fetchWine = 0;
    int fetchCount = 0;
    for (const auto& [wine, count] : wanted) {
        const BarSight::Station* station = sight.StationOf(wine);
        if (station == nullptr || Blocked(station->wine, now)) continue;
        const int missing = count - sight.OnTray(wine);
        if (missing > fetchCount) {
            fetchWine = wine;
            fetchCount = missing;
        }
    }
    if (fetchWine != 0) {
        const BarSight::Station& station = *sight.StationOf(fetchWine);
        const float before = bestScore;
        consider(Aim::Fetch, station.wine, station.point, 0.4f, Flat(at, station.point));
        if (bestScore < before) {
            best.wineId = fetchWine;
            best.want = std::min(std::max(sight.trayCapacity, 1), sight.OnTray(fetchWine) + fetchCount);
        }
    }
    if (best.aim != Aim::None) return best;

    // Nothing to do by itself: what the arrows point at, then the checkout, where the gold comes in.
    for (const platform::Vector3& arrow : BarSight::Arrows()) {
        // The arrow over the upgrade switch is followed through the upgrade goal, which also works the panel.
        if (sight.upgradeSwitch != nullptr && Flat(arrow, sight.upgradeSwitch->transform().position()) < 1.0f) continue;
        const bool seen = std::any_of(seenArrows_.begin(), seenArrows_.end(),
                                      [&](const auto& entry) { return Flat(entry.first, arrow) < 0.5f; });
        if (!seen) consider(Aim::Arrow, nullptr, arrow, 0.8f, Flat(at, arrow));
    }
    if (best.aim != Aim::None) return best;
    if (sight.bar->checkOutGoldBox != nullptr) {
        best = {};
        best.aim = Aim::Rest;
        best.target = sight.bar->checkOutGoldBox;
        best.point = sight.bar->checkOutGoldBox->transform().position();
        best.reach = 1.5f;
    }
    return best;
}

void PlayerBot::Plan() {
    corners_.clear();
    corner_ = 0;
    if (!platform::World::HasCurrent()) return;
    platform::NavigationSystem& nav = platform::NavigationSystem::Of(platform::World::Current());
    platform::NavMeshHit hit;
    if (!nav.SamplePosition(goal_.point, 3.0f, hit)) return;
    platform::NavMeshPath path;
    if (!nav.CalculatePath(playerPosition_, hit.position, path) || path.corners.empty()) return;
    corners_ = path.corners;
    // A path hugs what it bends around, and a walk along such an edge can stall on it: each bend moves a little
    // outward.
    for (std::size_t i = 1; i + 1 < corners_.size(); ++i) {
        platform::Vector3 toPrev = path.corners[i - 1] - path.corners[i];
        platform::Vector3 toNext = path.corners[i + 1] - path.corners[i];
        toPrev.y = toNext.y = 0;
        if (toPrev.Magnitude() < 1e-4f || toNext.Magnitude() < 1e-4f) continue;
        const platform::Vector3 inward = toPrev * (1.0f / toPrev.Magnitude()) + toNext * (1.0f / toNext.Magnitude());
        if (inward.Magnitude() < 1e-4f) continue;
        corners_[i] = corners_[i] - inward * (0.2f / inward.Magnitude());
    }
}

void PlayerBot::Act(double now) {
    if (goal_.aim == Aim::None) {
        hand_.Release();
        return;
    }
    const Bar* bar = BarManager::instance().bar();
    if (bar == nullptr || bar->player == nullptr) return;
    playerPosition_ = bar->player->transform().position();
    const float distance = Flat(playerPosition_, goal_.point);
    // Once there, stay unless pushed well away, so the finger does not flicker at the edge of the reach.
    if (distance <= goal_.reach) standing_ = true;
    if (standing_ && distance > goal_.reach + 0.75f && goal_.aim != Aim::Unlock) standing_ = false;
    if (standing_) {
        if (goal_.arrivedAt < 0) goal_.arrivedAt = now;
        hand_.Release();
        if (goal_.aim == Aim::Upgrade) Shop(now);
        return;
    }

    if (now >= replanAt_ || corners_.empty()) {
        Plan();
        replanAt_ = now + 1.0;
    }
    while (corner_ < corners_.size() && Flat(playerPosition_, corners_[corner_]) < 0.15f) ++corner_;
    // Past the path's end (a pad's middle is not walkable), head straight for the point itself.
    const platform::Vector3 toward = corner_ < corners_.size() ? corners_[corner_] : goal_.point;
    platform::Vector3 dir = toward - playerPosition_;
    dir.y = 0;

    if (now - checkAt_ >= kStallCheck) {
        const float moved = Flat(playerPosition_, checkFrom_);
        checkFrom_ = playerPosition_;
        checkAt_ = now;
        if (moved < kStallDistance && hand_.down()) {
            ++stalls_;
            if (corner_ >= corners_.size() || stalls_ >= 3) {
                // As near as the floor allows: close enough for what stands there, or not reachable at all.
                if (distance < 2.0f) {
                    standing_ = true;
                    hand_.Release();
                    return;
                }
                Block(goal_.target, now, kGiveUp);
                goal_ = {};
                hand_.Release();
                return;
            }
            replanAt_ = now;
        } else {
            stalls_ = 0;
        }
    }
    hand_.Steer(dir);
}

void PlayerBot::Shop(double now) {
    const std::int32_t gold =
        PlayerDataManager::HasInstance() ? PlayerDataManager::instance().GetCurrency(CurrencyType::Gold) : 0;
    if (shopper_.Poll(now, gold)) return;
    // The visit is over: off the switch, and not straight back.
    Block(goal_.target, now, kShopAgain);
    shopper_.Reset();
    goal_ = {};
}
