// The bar's unlockable parts: which items of a kind exist and are unlocked, kept in the key-value store under
// the part's tag; the seat part also tracks free and busy seats, the wine part the menu that orders draw from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/PartInfo.h"
#include "data/WineInfo.h"

enum class UnlockType : std::int32_t { Plot = 0, Wine = 1, WineSeat = 2, DanceSeat = 3 };

// Member name; "" for a value outside the enumeration.
const char* EnumName(UnlockType type);

class UnlockModel;  // the scene object that shows an unlockable item

// What an unlock switch unlocks: the kind of item and the scene object that shows it. Set from the scene.
struct UnlockTypeAndModel {
    UnlockType unlockType = UnlockType::Plot;
    UnlockModel* unlockModel = nullptr;  // owned by the scene
};

class UnlockPart {
public:
    // Stores the three values; nothing is loaded until InitPart.
    UnlockPart(std::string tag, std::int32_t initialCount, std::int32_t allCount);
    virtual ~UnlockPart() = default;
    UnlockPart(const UnlockPart&) = delete;
    UnlockPart& operator=(const UnlockPart&) = delete;

    // Loads the stored entry under `tag`, or builds ids 1..allCount with the first initialCount unlocked. A stored
    // entry keeps the ids it was saved with, within 1..allCount (others are damage). One that is not a JSON object
    // of items, or has damaged, unknown or missing items, is mended: valid items are kept, the missing ids 1..allCount are built fresh, and the damaged text is
    // kept aside under "<tag>.corrupt-<stamp>[-N]", with an error log.
    virtual void InitPart();
    // From now on a stored id past allCount (or past `lastId`, where the bar holds more items than that) is damage
    // (dropped, with the error log and kept copy), as in the bar, which has no item to show for it; a bare part keeps
    // every id it was saved with.
    void RefuseIdsPastCount() { refuseIdsPast_ = allCount_; }
    void RefuseIdsPast(std::int32_t lastId) { refuseIdsPast_ = std::max(allCount_, lastId); }
    // The item, or null with an error log.
    virtual PartInfo* GetPartInfo(std::int32_t id);
    // Unlocks an item and runs OnUnlockPart. False, with an error log and nothing changed, for an id the part
    // does not hold or an item already unlocked (a second unlock would list a seat twice).
    virtual bool UnlockPartById(std::int32_t id);
    // Runs after an item was unlocked; nothing in the base.
    virtual void OnUnlockPart(PartInfo& pi);

    std::int32_t GetUnlockCount() const { return unlockCount_; }
    // Writes the JSON of allPart under `tag`; false when the store failed.
    bool SaveData() const;
    // {"1":{"id":1,"isUnlock":true},...} in map order.
    std::string ToJsonText() const;
    // The same text, written at the end of `out`.
    void AppendJsonText(std::string& out) const;

    const std::string& tag() const { return tag_; }
    std::int32_t initialCount() const { return initialCount_; }
    std::int32_t allCount() const { return allCount_; }
    // Every item: ascending ids when built fresh, stored order when loaded.
    const std::vector<std::unique_ptr<PartInfo>>& allPart() const { return allPart_; }
    // Unlocked seats; kept by the seat part only, 0 in the other kinds.
    std::int32_t unlockCount() const { return unlockCount_; }

    static constexpr const char* kNoPartLog = "{0} 没有此key值 {1} 的allPart";
    static constexpr const char* kCorruptSuffix = ".corrupt";

protected:
    std::int32_t unlockCount_ = 0;

private:
    void BuildFresh();
    // Reads a stored entry, mending what it must; the problems found, empty when the text was sound.
    std::string LoadStored(const std::string& text);
    void KeepCorruptEntry(const std::string& text, const std::string& problems) const;
    PartInfo* Find(std::int32_t id) const;
    void Add(std::int32_t id, bool isUnlock);

    std::string tag_;
    std::int32_t initialCount_;
    std::int32_t allCount_;
    std::int32_t refuseIdsPast_ = 0;  // 0: every stored id is kept
    std::vector<std::unique_ptr<PartInfo>> allPart_;
    std::map<std::int32_t, PartInfo*> byId_;
    mutable std::string saveText_;  // reused by every save: an automatic save comes every minute of play
};

// Wine seats and dance seats: every unlocked seat is either free for a guest or busy (taken, or jammed by a full
// gold box); a locked seat is in neither.
class SeatPart : public UnlockPart {
public:
    // Unlocking the seat that makes this many finishes the guide step UnlockChair.
    static constexpr std::int32_t kUnlockChairCount = 5;

    using UnlockPart::UnlockPart;

    // The base load, then every unlocked seat free in map order; no seat is taken at start.
    void InitPart() override;
    // Counts the seat and makes it free at once.
    void OnUnlockPart(PartInfo& pi) override;

    bool IsHasFreeSeat() const { return !freeSeat_.empty(); }
    // A random free seat, now busy; null with an error log when none is free.
    PartInfo* UseFreeSeat();
    // A busy seat becomes free again (at the end of the free list); an error log if it is not busy.
    void LeaveSeat(const PartInfo& pi);
    // A free seat whose gold box is full leaves the free list; false with an error log if it is not free.
    bool FreeSeatBecomeJam(std::int32_t id);
    // A busy seat becomes free again; false with an error log if it is not busy.
    bool JamSeatBecomeFree(std::int32_t id);

    const std::vector<PartInfo*>& freeSeat() const { return freeSeat_; }
    const std::map<std::int32_t, PartInfo*>& busySeat() const { return busySeat_; }

private:
    using BusyMap = std::map<std::int32_t, PartInfo*>;
    // Seats change hands all the time: a seat that turns free keeps its map node for the next one to turn busy.
    void MarkBusy(PartInfo& seat);
    void MarkFree(BusyMap::iterator busy);

    std::vector<PartInfo*> freeSeat_;
    BusyMap busySeat_;
    std::vector<BusyMap::node_type> spareNodes_;
};

// The wines: the menu holds one entry per unlocked wine, priced 10 x id.
class WinePart : public UnlockPart {
public:
    using UnlockPart::UnlockPart;

    // The base load, then the menu in map order. A stored entry without any unlocked wine would leave orders
    // nothing to draw; the fresh game's wines are unlocked again, with an error log.
    void InitPart() override;
    void OnUnlockPart(PartInfo& pi) override;

    // A uniformly drawn entry of the menu; WineInfo() (id 0) with an error log if the menu is empty.
    WineInfo RandomWine() const;

    const std::vector<WineInfo>& wineMenu() const { return wineMenu_; }

private:
    std::vector<WineInfo> wineMenu_;
};

// The decor plots: nothing beyond the base.
class PlotPart : public UnlockPart {
public:
    using UnlockPart::UnlockPart;
};
