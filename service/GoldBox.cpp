// Gold pieces (value, label, the flight to the screen's corner that credits them) and the boxes they pile up in.
#include "service/GoldBox.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "data/PlayerDataManager.h"
#include "framework/MyDebuger.h"
#include "framework/PerGame.h"
#include "framework/RunStats.h"
#include "guide/GuideManager.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/core/Ease.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Json.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Transform.h"
#include "platform/core/Tween.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"

namespace {

constexpr std::int32_t kGoldPieceValue = 10;
constexpr float kGoldFlightSeconds = 0.5f;
// Where collected gold flies to: the gold display in the screen's top right corner.
constexpr float kGoldFlightViewportX = 0.85f;
constexpr float kGoldFlightViewportY = 0.9f;
constexpr float kGoldLayerHeight = 0.09f;
constexpr float kGoldPileHalfSide = 0.3f;
constexpr int kGoldSeatBoxSize = 6;

}  // namespace

// ---- GoldBase

void GoldBase::BindFields(platform::FieldBinder& binder) { binder.Ref<platform::TextLabel>("text", text); }

void GoldBase::Awake() {
    if (text == nullptr) text = gameObject().GetComponentInChildren<platform::TextLabel>(true);
    if (text != nullptr) labelLocal_ = text->transform().localPosition();
}

void GoldBase::Init(std::int32_t newValue) {
    value = newValue;
    credited_ = false;
    if (text != nullptr) {
        text->text = std::to_string(value);
        text->transform().SetLocalPosition(labelLocal_);
    }
}

void GoldBase::ShowPileLabel(std::int32_t total, platform::Vector3 at) {
    if (text == nullptr) return;
    text->text = std::to_string(total);
    text->transform().SetPosition(at);
}

// An empty text draws nothing; the label stays enabled, so the scene's objects stay as they were.
void GoldBase::HideLabel() {
    if (text != nullptr) text->text.clear();
}

void GoldBase::Recycle() {
    GuideManager& guide = GuideManager::instance();
    if (guide.GetGuideState(GuideDefine::CheckOut) == GuideState::Ready) return;
    guide.SetGuideState(GuideDefine::CheckOut, GuideState::Finish);

    platform::Transform& t = transform();
    platform::Vector3 target = t.position();
    if (platform::Camera* camera = BarManager::instance().mainCamera()) {
        const float depth = platform::Vector3::Distance(camera->transform().position(), t.position());
        target = camera->ScreenToWorldPoint(
            camera->ViewportToScreenPoint({kGoldFlightViewportX, kGoldFlightViewportY, depth}));
    }
    HideLabel();
    platform::Ref<GoldBase> self(this);
    PropSystem* props = BarManager::instance().propSystem();
    if (props != nullptr) props->goldInFlight.push_back(self);
    platform::Tweens::To([self] { return self ? self->transform().position() : platform::Vector3{}; },
                         [self](platform::Vector3 p) {
                             if (self) self->transform().SetPosition(p);
                         },
                         target, kGoldFlightSeconds)
        .SetEase(platform::Ease::InQuart)
        .SetTarget(&t)
        .OnComplete([self] {
            if (!self) return;
            self->Credit();
            if (PropSystem* props = BarManager::instance().propSystem()) {
                auto& flying = props->goldInFlight;
                flying.erase(std::remove(flying.begin(), flying.end(), self.get()), flying.end());
                props->RecycleGold(self.get());
            }
        });
}

void GoldBase::Credit() {
    if (credited_) return;
    credited_ = true;
    PlayerDataManager::instance().ChangeCurrency(CurrencyType::Gold, value);
    RunStats::instance().goldCollected += value;
}

// ---- GoldBox

void GoldBox::Init(SeatBase* seat) {
    seatBase = seat;
    goldBases.clear();
    allGoldPoint.clear();
    usedGoldPoint.clear();
    OnInit();
}

void GoldBox::AddGold() {
    if (IsFull()) {
        MyDebuger::LogError("金币盒子已满，无法继续添加金币");
        return;
    }
    PropSystem* props = BarManager::instance().propSystem();
    if (props == nullptr || allGoldPoint.empty()) return;
    GoldBase* gold = props->GetGold(kGoldPieceValue);
    if (gold == nullptr) return;
    const platform::Vector3 pos = allGoldPoint.front();
    allGoldPoint.erase(allGoldPoint.begin());
    usedGoldPoint.push_back(pos);
    gold->transform().SetPositionAndRotation(pos, platform::Quaternion::Euler(goldEulerAngles));
    if (goldBases.empty()) {
        pileWorth_ = 0;
        pileSum_ = {};
        pileTop_ = pos.y;
    } else if (goldBases.back() != nullptr) {
        goldBases.back()->HideLabel();
    }
    goldBases.push_back(gold);
    pileWorth_ += gold->value;
    pileSum_ = pileSum_ + pos;
    pileTop_ = std::max(pileTop_, pos.y);
    const float n = static_cast<float>(goldBases.size());
    gold->ShowPileLabel(pileWorth_, {pileSum_.x / n, pileTop_ + gold->labelLift(), pileSum_.z / n});
}


void GoldBox::TakeOutAllGold() {
    for (GoldBase* gold : goldBases) {
        if (gold != nullptr) gold->Recycle();
    }
    goldBases.clear();
    // Freed spots go first again, in the order they were filled: the pile refills bottom up.
    allGoldPoint.insert(allGoldPoint.begin(), usedGoldPoint.begin(), usedGoldPoint.end());
    usedGoldPoint.clear();
    RefreshBox();
}

// ---- InfiniteGoldBox

void InfiniteGoldBox::OnInit() {
    goldEulerAngles = platform::Vector3::Zero();
    layerCount = 0;
    const platform::Vector3 p = transform().position();
    const float side = 2 * kGoldPileHalfSide;
    baseGoldPos[0] = p + platform::Vector3{kGoldPileHalfSide, 0, kGoldPileHalfSide};
    baseGoldPos[1] = baseGoldPos[0] - platform::Vector3{side, 0, 0};
    baseGoldPos[2] = baseGoldPos[1] - platform::Vector3{0, 0, side};
    baseGoldPos[3] = baseGoldPos[2] + platform::Vector3{side, 0, 0};
    AddGoldPos();
}

bool InfiniteGoldBox::IsFull() {
    if (allGoldPoint.empty()) AddGoldPos();
    return false;
}

void InfiniteGoldBox::AddGoldPos() {
    const platform::Vector3 raise{0, kGoldLayerHeight * static_cast<float>(layerCount), 0};
    for (const platform::Vector3& corner : baseGoldPos) allGoldPoint.push_back(corner + raise);
    ++layerCount;
}

// ---- LimitedGoldBox

void LimitedGoldBox::OnInit() {
    goldEulerAngles = seatBase != nullptr ? seatBase->transform().eulerAngles() : platform::Vector3::Zero();
    // Room for the whole stack now, rather than growing while the seat's first guests pay.
    goldBases.reserve(kGoldSeatBoxSize);
    usedGoldPoint.reserve(kGoldSeatBoxSize);
    const platform::Vector3 p = transform().position();
    for (int i = 0; i < kGoldSeatBoxSize; ++i) {
        allGoldPoint.push_back(p + platform::Vector3{0, kGoldLayerHeight * static_cast<float>(i), 0});
    }
}

void LimitedGoldBox::RefreshBox() {
    if (seatBase != nullptr) seatBase->RefreshSeat();
}

// ---- The stored piles

namespace goldpiles {
namespace {

template <typename Seat>
platform::Json SeatPiles(const std::vector<Seat*>& seats) {
    platform::Json piles = platform::Json::object();
    for (const Seat* seat : seats) {
        if (seat == nullptr) continue;
        const std::int32_t count = seat->goldBox != nullptr ? seat->goldBox->pieceCount() : seat->pendingGold;
        if (count > 0) piles[std::to_string(seat->TemplateId)] = count;
    }
    return piles;
}

// A stored count in 0..most; anything else is mended to the nearest sound count and described in `problems`.
std::int32_t ReadCount(const platform::Json& value, std::int32_t most, const std::string& where,
                       std::string& problems) {
    std::int64_t count = 0;
    if (value.is_number_integer()) count = value.get<std::int64_t>();
    const std::int64_t sound = std::clamp<std::int64_t>(count, 0, most);
    if (!value.is_number_integer() || sound != count) {
        problems += " ";
        problems += where;
        problems += " is ";
        problems += platform::json::Dump(value);
        problems += ", loaded as ";
        problems += std::to_string(sound);
        problems += ";";
    }
    return static_cast<std::int32_t>(sound);
}

template <typename Seat>
void RestoreSeats(const platform::Json& entry, const char* member, const std::vector<Seat*>& seats,
                  std::string& problems) {
    const platform::Json* piles = platform::json::Find(entry, member);
    if (piles == nullptr) return;
    if (!piles->is_object()) {
        problems += " ";
        problems += member;
        problems += " is not an object;";
        return;
    }
    for (const auto& [name, value] : piles->items()) {
        const auto id = platform::json::ParseIntegerKey(name);
        Seat* seat = nullptr;
        for (Seat* candidate : seats)
            if (candidate != nullptr && id && candidate->TemplateId == *id) seat = candidate;
        std::string where = member;
        where += "[";
        where += name;
        where += "]";
        if (seat == nullptr || seat->isLocked) {
            problems += " ";
            problems += where;
            problems += " is no unlocked seat; dropped;";
            continue;
        }
        seat->pendingGold = ReadCount(value, kGoldSeatBoxSize, where, problems);
        // A seat whose box is already there takes its pile now; otherwise the box takes it when it is made.
        if (seat->goldBox != nullptr) GivePending(*seat);
    }
}

}  // namespace

void GivePending(SeatBase& seat) {
    if (seat.goldBox == nullptr || seat.pendingGold <= 0) return;
    const std::int32_t count = std::exchange(seat.pendingGold, 0);
    for (std::int32_t i = 0; i < count && !seat.goldBox->IsFull(); ++i) seat.goldBox->AddGold();
    seat.goldBox->RefreshBox();
}

void CreditGoldInFlight() {
    PropSystem* props = BarManager::HasInstance() ? BarManager::instance().propSystem() : nullptr;
    if (props == nullptr) return;
    for (const platform::Ref<GoldBase>& gold : props->goldInFlight)
        if (gold) gold->Credit();
}

namespace {

// The save's text and the seat ids it checks, kept by the game from one automatic save to the next.
struct GoldPilesSaveBuffers {
    std::string text;
    std::vector<std::int32_t> ids;
};
struct GoldPilesSaveBuffersTag;

GoldPilesSaveBuffers& SaveBuffers() { return Framework::PerGame<GoldPilesSaveBuffers, GoldPilesSaveBuffersTag>{}.get(); }

template <typename Seat>
std::int32_t SeatPile(const Seat& seat) {
    return seat.goldBox != nullptr ? seat.goldBox->pieceCount() : seat.pendingGold;
}

void GoldPilesAppendInt(std::string& out, std::int32_t value) {
    char digits[16];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    out.append(digits, end);
}

// Writes {"<id>":n,...} as the JSON printer writes SeatPiles; false (nothing written) when two seats with piles
// share an id, which the JSON object folds into one member.
template <typename Seat>
bool AppendSeatPiles(std::string& out, const std::vector<Seat*>& seats, std::vector<std::int32_t>& ids) {
    ids.clear();
    for (const Seat* seat : seats)
        if (seat != nullptr && SeatPile(*seat) > 0) ids.push_back(seat->TemplateId);
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) return false;
    out += '{';
    bool first = true;
    for (const Seat* seat : seats) {
        if (seat == nullptr) continue;
        const std::int32_t count = SeatPile(*seat);
        if (count <= 0) continue;
        if (!first) out += ',';
        first = false;
        out += '"';
        GoldPilesAppendInt(out, seat->TemplateId);
        out += "\":";
        GoldPilesAppendInt(out, count);
    }
    out += '}';
    return true;
}

}  // namespace

std::string ToJsonText(const Bar& bar) {
    std::string text;
    std::vector<std::int32_t> ids;
    AppendJsonText(text, bar, ids);
    return text;
}

// Straight into the text: a save comes every minute, and the bar may have hundreds of seats.
void AppendJsonText(std::string& out, const Bar& bar, std::vector<std::int32_t>& scratch) {
    const std::size_t start = out.size();
    out += "{\"checkOut\":";
    GoldPilesAppendInt(out, bar.checkOutGoldBox != nullptr ? bar.checkOutGoldBox->pieceCount() : 0);
    out += ",\"wineSeats\":";
    bool written = AppendSeatPiles(out, bar.wineSeats, scratch);
    if (written) {
        out += ",\"danceSeats\":";
        written = AppendSeatPiles(out, bar.danceSeats, scratch);
    }
    if (written) {
        out += '}';
        return;
    }
    out.resize(start);
    platform::Json entry = platform::Json::object();
    entry["checkOut"] = bar.checkOutGoldBox != nullptr ? bar.checkOutGoldBox->pieceCount() : 0;
    entry["wineSeats"] = SeatPiles(bar.wineSeats);
    entry["danceSeats"] = SeatPiles(bar.danceSeats);
    out += platform::json::Dump(entry);
}

bool Save(const Bar& bar) {
    GoldPilesSaveBuffers& buffers = SaveBuffers();
    buffers.text.clear();
    AppendJsonText(buffers.text, bar, buffers.ids);
    return platform::KeyValueStore::Shared().SetString(kTag, buffers.text);
}

void Restore(Bar& bar) {
    auto& store = platform::KeyValueStore::Shared();
    if (!store.HasKey(kTag)) return;
    const std::string text = store.GetString(kTag);
    std::string error;
    const auto parsed = platform::json::Parse(text, &error);
    std::string problems;
    if (!parsed || !parsed->is_object()) {
        problems = " not a JSON object";
        if (!error.empty()) problems += " (" + error + ")";
        problems += "; the boxes start empty;";
    } else {
        if (const platform::Json* checkOut = platform::json::Find(*parsed, "checkOut")) {
            const std::int32_t count = ReadCount(*checkOut, kMaxCheckOutPieces, "checkOut", problems);
            if (bar.checkOutGoldBox != nullptr)
                for (std::int32_t i = 0; i < count; ++i) bar.checkOutGoldBox->AddGold();
        }
        RestoreSeats(*parsed, "wineSeats", bar.wineSeats, problems);
        RestoreSeats(*parsed, "danceSeats", bar.danceSeats, problems);
    }
    if (problems.empty()) return;
    const auto aside = platform::kept::KeepEntryAside(store, kTag, ".corrupt", text);
    std::string message = "Stored entry ";
    message += kTag;
    message += " in ";
    message += store.path();
    message += " mended:";
    message += problems;
    message += aside ? " the old entry is kept as " + *aside : std::string(" no copy kept");
    platform::Log::Error(message);
}

}  // namespace goldpiles

