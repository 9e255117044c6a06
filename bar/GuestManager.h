// Brings guests into the bar (one per second while a seat is free, once the guide allows), ticks them in order
// of arrival and pools those that walked out, per guest type.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bar/Guest.h"
#include "framework/Singleton.h"

namespace platform {
class Transform;
}

class GuestManager : public Framework::Singleton<GuestManager> {
public:
    GuestManager();

    void OnInit() override;
    void OnUpdate() override;

    // One guest in at the spawn point with a new id; null with an error log for a type without a pool.
    Guest* AddGuest();
    void RecycleGuest(GuestType guestType, Guest* guest);
    // The guest in the bar with that id, or null with an error log.
    Guest* GetGuestById(std::int32_t id);

    const std::string guestPath;
    std::map<GuestType, std::vector<Guest*>> guestPool;  // oldest first
    std::vector<Guest*> guests;                          // in order of arrival
    std::int32_t guestId = 0;
    platform::Transform* guestBornPoint = nullptr;
    float timer = 0;

private:
    // A new guest of that type from its template, Init run; null with an error log if the template fails.
    Guest* MakeGuest(GuestType type);

    std::uint64_t tickPass_ = 0;  // counts the passes over `guests`
    // Where the pass over the guests stands (kNotTicking between passes).
    static constexpr std::size_t kNotTicking = ~std::size_t{0};
    std::size_t ticking_ = kNotTicking;
};
