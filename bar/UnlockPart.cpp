// Loading, mending and saving the unlockable parts, the seat bookkeeping and the wine menu.
#include "bar/UnlockPart.h"

#include <algorithm>
#include <utility>

#include "data/PlayerDataManager.h"
#include "framework/MyDebuger.h"
#include "framework/RandomUtils.h"
#include "framework/SDkInitCtrl.h"
#include "guide/GuideManager.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"

// Holds sets of items that are locked or unlocked, each set saved as one JSON text under its tag.
// InitPart comes first: it fills the owning list and the id index behind the lookups, and the seat
// and wine kinds then derive their own lists from the result. Later unlocks go through
// UnlockPartById, whose OnUnlockPart hook updates the free seats or the menu without a reload.
// Seats move between the free list and the busy map as pointers into the owning list; that
// movement is not saved.
const char* EnumName(UnlockType type) {
    switch (type) {
        case UnlockType::Plot: return "Plot";
        case UnlockType::Wine: return "Wine";
        case UnlockType::WineSeat: return "WineSeat";
        case UnlockType::DanceSeat: return "DanceSeat";
    }
    return "";
}

namespace {

// The item a stored member describes: an object whose integer `id` repeats the member's key and whose
// `isUnlock` is a boolean.
bool ReadItem(const platform::Json& value, std::int32_t key, bool& isUnlock) {
    if (!value.is_object()) return false;
    std::int32_t id = 0;
    bool unlocked = false;
    // A member "3" holding id 4 is refused, since the index and the saved member name must agree
    // on one id.
    if (!platform::json::Read(value, "id", id) || id != key) return false;
    if (!platform::json::Read(value, "isUnlock", unlocked)) return false;
    isUnlock = unlocked;
    return true;
}

}  // namespace

UnlockPart::UnlockPart(std::string tag, std::int32_t initialCount, std::int32_t allCount)
    : tag_(std::move(tag)), initialCount_(initialCount), allCount_(allCount) {}

void UnlockPart::InitPart() {
    // The list and the index are emptied together, because the index holds raw pointers to items
    // the list owns.
    allPart_.clear();
    byId_.clear();
    auto& store = platform::KeyValueStore::Shared();
    if (!store.HasKey(tag_)) {
        BuildFresh();
        return;
    }
    const std::string text = store.GetString(tag_);
    const std::string problems = LoadStored(text);
    if (!problems.empty()) KeepCorruptEntry(text, problems);
}

void UnlockPart::BuildFresh() {
    // Ids start at 1 while the loop starts at 0: with initialCount 2 and allCount 5, ids 1 to 5
    // are built and 1 and 2 are unlocked.
    for (std::int32_t i = 0; i < allCount_; ++i) Add(i + 1, i < initialCount_);
}

void UnlockPart::Add(std::int32_t id, bool isUnlock) {
    // Each item has its own heap allocation, so pointers to it stay valid when the vector grows or
    // is sorted. The id must be new to the part: a repeat would stay in the list while the index
    // moved on to the later item.
    allPart_.push_back(std::make_unique<PartInfo>(id, isUnlock));
    byId_[id] = allPart_.back().get();
}

std::string UnlockPart::LoadStored(const std::string& text) {
    std::string error;
    const auto parsed = platform::json::Parse(text, &error);
    if (!parsed || !parsed->is_object()) {
        BuildFresh();
        return "not a JSON object" + (error.empty() ? std::string() : " (" + error + ")") + ", built fresh";
    }
    std::string problems;
    for (const auto& [name, value] : parsed->items()) {
        const auto number = platform::json::ParseIntegerKey(name);
        if (!number || *number < 1 || !std::in_range<std::int32_t>(*number)) {
            problems += " bad id \"" + name + "\";";
            continue;
        }
        const auto id = static_cast<std::int32_t>(*number);
        // The bar has no item past its part's count: an id there is nothing to show or unlock.
        if (refuseIdsPast_ > 0 && id > refuseIdsPast_) {
            problems += " unknown id " + name + " (the part has ids 1.." + std::to_string(refuseIdsPast_) + "), dropped;";
            continue;
        }
        bool isUnlock = false;
        if (Find(id) != nullptr || !ReadItem(value, id, isUnlock)) {
            problems += " bad item " + name + ";";
            continue;
        }
        Add(id, isUnlock);
    }
    std::string missing;
    for (std::int32_t id = 1; id <= allCount_; ++id) {
        if (Find(id) != nullptr) continue;
        Add(id, id <= initialCount_);
        // Two appends: GCC 12 at -O3 warns falsely (-Wstringop-overflow) on `"," + std::to_string(id)`.
        if (!missing.empty()) missing += ',';
        missing += std::to_string(id);
    }
    if (!missing.empty()) problems += " built fresh ids " + missing + ";";
    if (problems.empty()) return problems;
    // A mended part goes back to ascending ids, the order in which the game itself writes them.
    std::stable_sort(allPart_.begin(), allPart_.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    return problems.substr(1, problems.size() - 2);
}

void UnlockPart::KeepCorruptEntry(const std::string& text, const std::string& problems) const {
    // The next save overwrites the entry; the damaged text stays beside it so nothing is lost without a copy.
    const std::string aside =
        platform::kept::KeepEntryAside(platform::KeyValueStore::Shared(), tag_, kCorruptSuffix, text)
            .value_or("(not kept)");
    MyDebuger::LogErrorFormat("Stored part {0} mended: {1}; the old entry is kept as {2} (in {3})", tag_, problems,
                              aside, platform::KeyValueStore::Shared().path());
}

PartInfo* UnlockPart::Find(std::int32_t id) const {
    // Silent on a miss, because loading asks for absent ids as a normal case; callers that see a
    // miss as an error log it themselves.
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

PartInfo* UnlockPart::GetPartInfo(std::int32_t id) {
    PartInfo* info = Find(id);
    if (info == nullptr) MyDebuger::LogErrorFormat(kNoPartLog, tag_, id);
    return info;
}

// No price is checked or taken here; a caller that charges for the item must do so itself.
bool UnlockPart::UnlockPartById(std::int32_t id) {
    PartInfo* info = Find(id);
    if (info == nullptr) {
        MyDebuger::LogErrorFormat(kNoPartLog, tag_, id);
        return false;
    }
    if (info->isUnlock) {
        MyDebuger::LogErrorFormat("{0} 此Id {1} 已解锁", tag_, id);
        return false;
    }
    SDkInitCtrl::instance().UnlockEvent(tag_, id);
    // The flag is set before the hook runs, so the hook sees the item as already unlocked.
    info->isUnlock = true;
    OnUnlockPart(*info);
    // A purchase is saved at the next tick of play (an automatic save).
    if (PlayerDataManager::HasInstance()) PlayerDataManager::instance().RequestSave();
    return true;
}

void UnlockPart::OnUnlockPart(PartInfo&) {}

std::string UnlockPart::ToJsonText() const {
    std::string text;
    AppendJsonText(text);
    return text;
}

// Written straight out (ids are unique in a part, so members never repeat), as the JSON printer would.
void UnlockPart::AppendJsonText(std::string& out) const {
    out += '{';
    bool first = true;
    for (const auto& info : allPart_) {
        if (!first) out += ',';
        first = false;
        AppendJsonMember(out, *info);
    }
    out += '}';
}

bool UnlockPart::SaveData() const {
    // AppendJsonText only adds to the end, so without this the previous save's text would stay in
    // front.
    saveText_.clear();
    AppendJsonText(saveText_);
    return platform::KeyValueStore::Shared().SetString(tag_, saveText_);
}

// ---- SeatPart

void SeatPart::InitPart() {
    UnlockPart::InitPart();
    // Both containers point at items the base load has just replaced, so they are emptied before
    // anything reads them.
    freeSeat_.clear();
    busySeat_.clear();
    // A seat is free or busy, not both, and a map node is made only when no spare is left, so the
    // seat count bounds both vectors and later pushes need no reallocation.
    freeSeat_.reserve(allPart().size());
    spareNodes_.reserve(allPart().size());
    for (const auto& info : allPart())
        if (info->isUnlock) freeSeat_.push_back(info.get());
    unlockCount_ = static_cast<std::int32_t>(freeSeat_.size());
}

void SeatPart::OnUnlockPart(PartInfo& pi) {
    ++unlockCount_;
    freeSeat_.push_back(&pi);
    // The count rises by one per unlock, so equality hits once, on the step from 4 to 5. A load
    // only sets the count and does not touch the guide.
    if (unlockCount_ == kUnlockChairCount)
        GuideManager::instance().SetGuideState(GuideDefine::UnlockChair, GuideState::Finish);
}

PartInfo* SeatPart::UseFreeSeat() {
    if (freeSeat_.empty()) {
        MyDebuger::LogErrorFormat("{0} 暂无空位", tag());
        return nullptr;
    }
    // The upper bound is exclusive: three free seats give index 0, 1 or 2. The empty list was
    // turned away above, so the range holds at least one value.
    const auto index = static_cast<std::size_t>(RandomUtils::RandomRange(0, static_cast<std::int32_t>(freeSeat_.size())));
    PartInfo* seat = freeSeat_[index];
    freeSeat_.erase(freeSeat_.begin() + static_cast<std::ptrdiff_t>(index));
    MarkBusy(*seat);
    return seat;
}

void SeatPart::LeaveSeat(const PartInfo& pi) {
    const auto it = busySeat_.find(pi.id);
    if (it == busySeat_.end()) {
        MyDebuger::LogErrorFormat("{0} 没有此key值 {1} 的busySeat", tag(), pi.id);
        return;
    }
    MarkFree(it);
}

bool SeatPart::FreeSeatBecomeJam(std::int32_t id) {
    const auto it = std::find_if(freeSeat_.begin(), freeSeat_.end(), [id](const PartInfo* s) { return s->id == id; });
    if (it == freeSeat_.end()) {
        MyDebuger::LogErrorFormat("{0} 无此Id {1} 的空位", tag(), id);
        return false;
    }
    // The pointer is copied out first, because the erase invalidates the iterator.
    PartInfo* seat = *it;
    freeSeat_.erase(it);
    MarkBusy(*seat);
    return true;
}

bool SeatPart::JamSeatBecomeFree(std::int32_t id) {
    // The map does not record why a seat is busy, so this would also free a seat a guest is using;
    // the caller must know that it was jammed.
    const auto it = busySeat_.find(id);
    if (it == busySeat_.end()) {
        MyDebuger::LogErrorFormat("{0} 无此Id {1} 的拥堵位", tag(), id);
        return false;
    }
    MarkFree(it);
    return true;
}

void SeatPart::MarkBusy(PartInfo& seat) {
    if (spareNodes_.empty()) {
        busySeat_[seat.id] = &seat;
        return;
    }
    BusyMap::node_type node = std::move(spareNodes_.back());
    spareNodes_.pop_back();
    // The key can be changed only because the node is outside the map; both key and value still
    // hold the last seat's data.
    node.key() = seat.id;
    node.mapped() = &seat;
    auto placed = busySeat_.insert(std::move(node));
    // If the id was already busy, the map hands the node back: the entry is pointed at this seat
    // and the node returns to the spares.
    if (!placed.inserted) {
        placed.position->second = &seat;
        spareNodes_.push_back(std::move(placed.node));
    }
}

void SeatPart::MarkFree(BusyMap::iterator busy) {
    // The seat is read before the node is extracted, while the iterator still refers to an element
    // of the map.
    freeSeat_.push_back(busy->second);
    spareNodes_.push_back(busySeat_.extract(busy));
}

// ---- WinePart

void WinePart::InitPart() {
    UnlockPart::InitPart();
    const bool anyUnlocked = std::any_of(allPart().begin(), allPart().end(), [](const auto& p) { return p->isUnlock; });
    // With an initialCount of 0 there is nothing to unlock again, and the menu stays empty.
    if (!anyUnlocked && initialCount() > 0) {
        MyDebuger::LogErrorFormat("Stored part {0} has no unlocked wine; the first {1} are unlocked again", tag(),
                                  initialCount());
        // Ids are compared, not positions, since a loaded list may be in another order. The change
        // reaches the store only with the next save.
        for (const auto& info : allPart())
            if (info->id <= initialCount()) info->isUnlock = true;
    }
    wineMenu_.clear();
    for (const auto& info : allPart())
        if (info->isUnlock) wineMenu_.push_back(WineInfo::OfId(info->id));
}

// UnlockPartById refuses an item that is already unlocked, so a wine is not listed twice and the
// draw stays even.
void WinePart::OnUnlockPart(PartInfo& pi) { wineMenu_.push_back(WineInfo::OfId(pi.id)); }

WineInfo WinePart::RandomWine() const {
    if (wineMenu_.empty()) {
        MyDebuger::LogErrorFormat("{0} 酒单为空", tag());
        return WineInfo();
    }
    const auto index = RandomUtils::RandomRange(0, static_cast<std::int32_t>(wineMenu_.size()));
    return wineMenu_[static_cast<std::size_t>(index)];
}
