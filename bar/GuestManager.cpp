// Guest spawning, the per-frame pass over the guests in the bar, the pools per guest type and ids.
#include "bar/GuestManager.h"

#include <algorithm>
#include <string>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "framework/MyDebuger.h"
#include "framework/RandomUtils.h"
#include "framework/TimeUtils.h"
#include "framework/RunStats.h"
#include "guide/GuideManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/DanceSystem.h"
#include "service/WineSystem.h"

namespace {

constexpr float kGuestSpawnInterval = 1.0f;
constexpr const char* kGuestNoPoolLog = "guestPool 没有此类型 {0} 的客人";
constexpr const char* kGuestNoIdLog = "没有此id {0} 的客人";

// A seat is free for a newcomer only when it is not already promised to a guest who came in but has not chosen
// one yet (before DrinkWine ends, guests wait where they appeared): guests never outnumber the seats they can take.
bool GuestManagerSeatFree(const std::vector<Guest*>& guests) {
    if (!BarManager::HasInstance()) return false;
    BarManager& bar = BarManager::instance();
    std::size_t freeSeats = 0;
    if (bar.wineSystem() != nullptr) freeSeats += bar.wineSystem()->seatPart().freeSeat().size();
    if (bar.danceSystem() != nullptr) freeSeats += bar.danceSystem()->seatPart().freeSeat().size();
    const auto waiting = static_cast<std::size_t>(std::count_if(guests.begin(), guests.end(), [](const Guest* guest) {
        return guest->waitsForSeat();
    }));
    return freeSeats > waiting;
}

}  // namespace

GuestManager::GuestManager() : guestPath("Res/Prefab/Guest/guest") {}

void GuestManager::OnInit() {
    guestPool.clear();
    for (GuestType type : {GuestType::Guest1, GuestType::Guest2, GuestType::Guest3, GuestType::Guest4}) {
        guestPool[type] = {};
    }
    guestId = 0;
    Bar* bar = BarManager::instance().bar();
    guestBornPoint = bar != nullptr ? bar->guestBornPoint : nullptr;
    Singleton::OnInit();
}

void GuestManager::OnUpdate() {
    if (GuideManager::instance().GetGuideState(GuideDefine::UnlockChair) == GuideState::Finish) {
        timer += platform::Time::deltaTime();
        if (timer + TimeUtils::frameTimerSlack >= kGuestSpawnInterval) {
            timer = 0;
            if (GuestManagerSeatFree(guests)) AddGuest();
        }
    }

    // A guest may leave the list during its own update (it walked out), and guests may come in. Each guest in
    // the list is run once per pass: the index only moves past a guest that is still where it was.
    const std::uint64_t pass = ++tickPass_;
    for (std::size_t i = 0; i < guests.size();) {
        // The guests are scattered over the heap: the next ones are fetched while this one runs, each in two steps
        // (its own lines, then, once those are in, its transform's).
        if (i + 8 < guests.size()) {
            const Guest* ahead = guests[i + 8];
            __builtin_prefetch(ahead);
            __builtin_prefetch(&ahead->tickPass_);
            __builtin_prefetch(&ahead->targetAt_);
        }
        if (i + 4 < guests.size()) guests[i + 4]->transform().PrefetchPlacement();
        Guest* guest = guests[i];
        if (guest->tickPass_ == pass) {
            ++i;
            continue;
        }
        guest->tickPass_ = pass;
        ticking_ = i;
        guest->OnUpdate();
        if (i < guests.size() && guests[i] == guest) ++i;
    }
    ticking_ = kNotTicking;
}

Guest* GuestManager::AddGuest() {
    const auto type = static_cast<GuestType>(RandomUtils::RandomRange(1, 5));
    auto pool = guestPool.find(type);
    if (pool == guestPool.end()) {
        MyDebuger::LogErrorFormat(kGuestNoPoolLog, type);
        return nullptr;
    }

    Guest* guest = nullptr;
    if (pool->second.empty()) {
        guest = MakeGuest(type);
        if (guest == nullptr) return nullptr;
    } else {
        guest = pool->second.front();
        pool->second.erase(pool->second.begin());
    }

    guests.push_back(guest);
    if (guestBornPoint != nullptr) guest->transform().SetPosition(guestBornPoint->position());
    guest->OnEnabled(guestId, type);
    guestId += 1;
    ++RunStats::instance().guestsArrived;
    return guest;
}

Guest* GuestManager::MakeGuest(GuestType type) {
    const std::string path = guestPath + std::to_string(static_cast<int>(type));
    const auto source = platform::Resources::LoadTemplate(path);
    platform::GameObject* object =
        source != nullptr && platform::World::HasCurrent() ? platform::World::Current().Instantiate(*source) : nullptr;
    Guest* guest = object != nullptr ? object->GetComponent<Guest>() : nullptr;
    if (guest == nullptr) {
        MyDebuger::LogErrorFormat("没有此路径 {0} 的客人", path);
        if (object != nullptr) platform::GameObject::Destroy(*object);
        return nullptr;
    }
    guest->Init();
    return guest;
}

void GuestManager::RecycleGuest(GuestType guestType, Guest* guest) {
    auto pool = guestPool.find(guestType);
    if (pool == guestPool.end()) {
        MyDebuger::LogErrorFormat(kGuestNoPoolLog, guestType);
        return;
    }
    if (guest == nullptr) return;
    guest->gameObject().SetActive(false);
    // Pooled once only: a second recycle must not hand the same object out twice.
    if (std::find(pool->second.begin(), pool->second.end(), guest) == pool->second.end()) {
        pool->second.push_back(guest);
    }
    // Most leave during their own update, where the pass stands: no search through the whole bar for those.
    auto inBar = ticking_ < guests.size() && guests[ticking_] == guest
                     ? guests.begin() + static_cast<std::ptrdiff_t>(ticking_)
                     : std::find(guests.begin(), guests.end(), guest);
    if (inBar != guests.end()) guests.erase(inBar);
}

Guest* GuestManager::GetGuestById(std::int32_t id) {
    for (Guest* guest : guests) {
        if (guest->guestId == id) return guest;
    }
    MyDebuger::LogErrorFormat(kGuestNoIdLog, id);
    return nullptr;
}
