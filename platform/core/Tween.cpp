// The tween manager: slots of tweens, their playback, sequence timelines, and the handles onto them.
#include "platform/core/Tween.h"

#include "platform/core/EngineContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <variant>

#include "platform/core/Log.h"

namespace platform {
namespace detail {

constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();
// Frame times summed in floating point may fall a hair short of an end; that still ends.
constexpr double kEndTolerance = 1e-6;

template <typename T>
struct ValueTrack {
    TweenGetter<T> getter;  // empty when the start was given
    TweenSetter<T> setter;
    T start{};
    T end{};
};

struct TextTrack {
    TweenGetter<std::string> getter;
    TweenSetter<const std::string&> setter;
    std::string start;
    std::string end;
    std::string shown;    // last handed to the setter
    std::string scratch;  // the next candidate; both are reused so typing does not allocate each frame
    bool richText = true;
    bool anyShown = false;
    int endUnits = 0;
    int shownUnits = -1;  // characters of `end` in `shown`
};

using Track = std::variant<std::monostate, ValueTrack<float>, ValueTrack<Vector2>, ValueTrack<Vector3>,
                           ValueTrack<Quaternion>, ValueTrack<Color>, TextTrack>;

struct SequenceItem {
    double at = 0;
    double length = 0;
    std::uint32_t slot = kNoSlot;    // the nested tween, or kNoSlot for a callback
    TweenCallback callback;
};

struct TweenCore {
    std::uint32_t generation = 1;
    bool killed = true;  // a free slot counts as killed
    bool isSequence = false;
    bool paused = false;
    bool started = false;  // start value read (tween) / timeline begun (sequence)
    bool completed = false;
    bool autoKill = true;
    bool ignoreTimeScale = false;
    std::uint32_t parent = kNoSlot;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;  // as played; Complete() on a forever tween pins it to the current loop
    int configuredLoops = 1;
    float delay = 0;
    float duration = 0;
    const void* target = nullptr;
    double position = 0;      // seconds since the (re)start, delay included
    std::uint32_t epoch = 0;  // bumped by every jump, so playback that a callback jumped away from stops
    TweenCallback onComplete;
    TweenCallback onUpdate;
    Track track;

    // Sequences only.
    std::vector<SequenceItem> items;
    double timelineLength = 0;
    double lastStart = 0;
    int playedLoop = 0;
    double timelineAt = -1;  // eased timeline time reached in the current loop; -1 before its start

    void Clear() {
        killed = true;
        isSequence = false;
        paused = started = completed = false;
        autoKill = true;
        parent = kNoSlot;
        ease = Ease::OutQuad;
        loopType = LoopType::Restart;
        loops = configuredLoops = 1;
        delay = duration = 0;
        target = nullptr;
        position = 0;
        onComplete = nullptr;
        onUpdate = nullptr;
        track = std::monostate{};
        items.clear();
        timelineLength = lastStart = 0;
        playedLoop = 0;
        timelineAt = -1;
        if (++generation == 0) generation = 1;  // 0 is never a live generation
    }
};

}  // namespace detail

using detail::kEndTolerance;
using detail::kNoSlot;
using detail::TweenCore;

namespace {

// Runs a stored callback while letting it replace or clear itself safely.
void Invoke(TweenCallback& slot) {
    if (!slot) return;
    TweenCallback running = std::move(slot);
    slot = nullptr;
    running();
    if (!slot) slot = std::move(running);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
Vector2 Lerp(Vector2 a, Vector2 b, float t) { return Vector2::Lerp(a, b, t); }
Vector3 Lerp(Vector3 a, Vector3 b, float t) { return Vector3::Lerp(a, b, t); }
Quaternion Lerp(Quaternion a, Quaternion b, float t) { return Quaternion::Slerp(a, b, t); }
Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// One shown unit of text: a UTF-8 code point, or a whole rich-text tag (which takes no room).
struct TextUnit {
    std::size_t length;
    bool isTag;
};

TextUnit NextUnit(std::string_view text, std::size_t i, bool richText) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (richText && lead == '<') {
        const std::size_t close = text.find('>', i + 1);
        if (close != std::string_view::npos) return {close - i + 1, true};
    }
    std::size_t length = 1;
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return {std::min(length, text.size() - i), false};
}

int CountUnits(std::string_view text, bool richText) {
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const TextUnit unit = NextUnit(text, i, richText);
        if (!unit.isTag) ++count;
        i += unit.length;
    }
    return count;
}

int UnitsShown(int total, float progress) {
    const int n = static_cast<int>(std::floor(math::Clamp01(progress) * static_cast<float>(total) + 0.5f));
    return std::clamp(n, 0, total);
}

void BlendTextInto(std::string& out, std::string_view from, std::string_view to, int shown, int total,
                   bool richText) {
    out.clear();
    int count = 0;
    std::size_t i = 0;
    while (i < to.size()) {
        const TextUnit unit = NextUnit(to, i, richText);
        // A tag belongs to the character after it, so it waits for that one to show.
        if (count == shown && (!unit.isTag || shown < total)) break;
        if (!unit.isTag) ++count;
        out.append(to.substr(i, unit.length));
        i += unit.length;
    }
    if (shown >= total) return;
    count = 0;
    i = 0;
    while (i < from.size() && count < shown) {
        const TextUnit unit = NextUnit(from, i, richText);
        if (!unit.isTag) ++count;
        i += unit.length;
    }
    out.append(from.substr(i));
}

struct CaptureStart {
    template <typename T>
    void operator()(detail::ValueTrack<T>& track) const {
        if (track.getter) track.start = track.getter();
    }
    void operator()(detail::TextTrack& track) const {
        if (track.getter) track.start = track.getter();
    }
    void operator()(std::monostate&) const {}
};

struct ApplyProgress {
    float progress;
    template <typename T>
    void operator()(detail::ValueTrack<T>& track) const {
        if (track.setter) track.setter(Lerp(track.start, track.end, progress));
    }
    void operator()(detail::TextTrack& track) const {
        const int shown = UnitsShown(track.endUnits, progress);
        if (shown == track.shownUnits) return;
        track.shownUnits = shown;
        BlendTextInto(track.scratch, track.start, track.end, shown, track.endUnits, track.richText);
        if (track.anyShown && track.scratch == track.shown) return;
        track.anyShown = true;
        std::swap(track.scratch, track.shown);
        if (track.setter) track.setter(track.shown);
    }
    void operator()(std::monostate&) const {}
};

double OneLoop(const TweenCore& core) { return core.isSequence ? core.timelineLength : core.duration; }

// Delay plus every loop; infinite for a forever-looping tween of some length.
double FullLength(const TweenCore& core) {
    const double loop = OneLoop(core);
    if (loop <= 0) return core.delay;
    if (core.loops < 0) return std::numeric_limits<double>::infinity();
    return core.delay + loop * core.loops;
}

int CurrentLoop(const TweenCore& core) {
    if (core.isSequence) return core.playedLoop;
    const double loop = OneLoop(core);
    if (loop <= 0) return 0;
    const double played = std::max(0.0, core.position - core.delay);
    return static_cast<int>(std::min(std::floor(played / loop), static_cast<double>(std::numeric_limits<int>::max())));
}

bool WarnIfNested(const TweenCore& core, const char* operation) {
    if (core.parent == kNoSlot) return false;
    Log::Warning(std::string("Tween: ") + operation + " is ignored on a tween inside a sequence");
    return true;
}

float NonNegative(float value) { return value > 0 ? value : 0.0f; }  // NaN counts as 0

}  // namespace

// While one is alive, killed tweens stay in their slots; the last one to end frees them.
struct TweenManager::Busy {
    explicit Busy(TweenManager& manager) : manager_(manager) { ++manager_.busy_; }
    ~Busy() {
        --manager_.busy_;
        manager_.Sweep();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TweenManager& manager_;
};

// ---- Handles -------------------------------------------------------------------------------

TweenCore* Tween::Core() const {
    TweenManager* manager = Manager();
    return manager != nullptr ? manager->Resolve(slot_, generation_) : nullptr;
}

Tween Tween::SetEase(Ease ease) const {
    if (TweenCore* core = Core()) core->ease = ease;
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (TweenCore* core = Core()) core->delay = NonNegative(seconds);
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (TweenCore* core = Core()) {
        core->configuredLoops = core->loops = loops < 0 ? -1 : std::max(loops, 1);
        core->loopType = type;
    }
    return *this;
}

Tween Tween::SetTarget(const void* target) const {
    if (TweenCore* core = Core()) core->target = target;
    return *this;
}

Tween Tween::SetIgnoreTimeScale(bool ignore) const {
    if (TweenCore* core = Core()) core->ignoreTimeScale = ignore;
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) const {
    if (TweenCore* core = Core()) core->autoKill = autoKill;
    return *this;
}

Tween Tween::OnComplete(TweenCallback callback) const {
    if (TweenCore* core = Core()) core->onComplete = std::move(callback);
    return *this;
}

Tween Tween::OnUpdate(TweenCallback callback) const {
    if (TweenCore* core = Core()) core->onUpdate = std::move(callback);
    return *this;
}

Tween Tween::Pause() const {
    if (TweenCore* core = Core(); core && !WarnIfNested(*core, "Pause")) core->paused = true;
    return *this;
}

Tween Tween::Play() const {
    if (TweenCore* core = Core(); core && !WarnIfNested(*core, "Play")) core->paused = false;
    return *this;
}

Tween Tween::Restart() const {
    TweenCore* core = Core();
    if (!core || WarnIfNested(*core, "Restart")) return *this;
    TweenManager::Busy busy(*manager_);
    core->loops = core->configuredLoops;
    core->paused = false;
    manager_->Rewind(*core);
    return *this;
}

void Tween::Complete() const {
    TweenCore* core = Core();
    if (!core || WarnIfNested(*core, "Complete")) return;
    TweenManager::Busy busy(*manager_);
    manager_->CompleteCore(*core);
}

void Tween::Kill(bool complete) const {
    TweenCore* core = Core();
    if (!core || WarnIfNested(*core, "Kill")) return;
    TweenManager::Busy busy(*manager_);
    manager_->KillCore(*core, complete);
}

bool Tween::IsActive() const { return Core() != nullptr; }

bool Tween::IsPlaying() const {
    const TweenCore* core = Core();
    return core && manager_->IsPlayingCore(*core);
}

bool Tween::IsComplete() const {
    const TweenCore* core = Core();
    return core && core->completed;
}

float Tween::Elapsed() const {
    const TweenCore* core = Core();
    return core ? static_cast<float>(std::max(0.0, core->position - core->delay)) : 0.0f;
}

float Tween::Duration() const {
    const TweenCore* core = Core();
    return core ? static_cast<float>(OneLoop(*core)) : 0.0f;
}

float Tween::Delay() const {
    const TweenCore* core = Core();
    return core ? core->delay : 0.0f;
}

int Tween::Loops() const {
    const TweenCore* core = Core();
    return core ? core->configuredLoops : 0;
}

int Tween::CompletedLoops() const {
    const TweenCore* core = Core();
    if (!core) return 0;
    if (core->completed) return std::max(core->loops, 1);
    return CurrentLoop(*core);
}

const void* Tween::Target() const {
    const TweenCore* core = Core();
    return core ? core->target : nullptr;
}

bool Sequence::AddItem(double at, Tween tween, TweenCallback callback, bool advanceEnd) const {
    TweenCore* sequence = Core();
    if (!sequence || !sequence->isSequence) return false;
    if (sequence->started || sequence->position > 0) {
        Log::Warning("Sequence: a sequence cannot change once it has started playing");
        return false;
    }
    if (callback) {
        sequence->items.push_back({at, 0, kNoSlot, std::move(callback)});
        sequence->timelineLength = std::max(sequence->timelineLength, at);
        return true;
    }
    TweenCore* child = tween.manager_ == manager_ ? tween.Core() : nullptr;
    if (!child || child->parent != kNoSlot) {
        Log::Warning("Sequence: only a live tween that is in no sequence yet can be added");
        return false;
    }
    for (std::uint32_t up = slot_; up != kNoSlot; up = manager_->slots_[up]->parent) {
        if (up == tween.slot_) {
            Log::Warning("Sequence: a sequence cannot contain itself");
            return false;
        }
    }
    if (child->loops < 0) {
        Log::Warning("Sequence: a forever-looping tween plays once inside a sequence");
        child->loops = child->configuredLoops = 1;
    }
    child->parent = slot_;
    const double length = manager_->ItemLength(*child);
    sequence->items.push_back({at, length, tween.slot_, {}});
    sequence->timelineLength =
        advanceEnd ? at + length : std::max(sequence->timelineLength, at + length);
    sequence->lastStart = at;
    return true;
}

Sequence Sequence::Append(Tween tween) const {
    if (const TweenCore* core = Core()) AddItem(core->timelineLength, tween, {}, true);
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    if (const TweenCore* core = Core()) AddItem(core->lastStart, tween, {}, false);
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) const {
    AddItem(NonNegative(atSeconds), tween, {}, false);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    TweenCore* core = Core();
    if (!core) return *this;
    if (core->started || core->position > 0) {
        Log::Warning("Sequence: a sequence cannot change once it has started playing");
        return *this;
    }
    core->timelineLength += NonNegative(seconds);
    return *this;
}

Sequence Sequence::AppendCallback(TweenCallback callback) const {
    if (!callback) return *this;
    if (const TweenCore* core = Core()) AddItem(core->timelineLength, {}, std::move(callback), false);
    return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, TweenCallback callback) const {
    if (callback) AddItem(NonNegative(atSeconds), {}, std::move(callback), false);
    return *this;
}

// ---- Manager: making tweens ----------------------------------------------------------------

TweenManager::TweenManager() : life_(std::make_shared<const int>(0)) {}

TweenManager::~TweenManager() {
    // Handles go dead before any tween's callbacks are dropped: their captures' destructors may use handles.
    life_.reset();
}

TweenManager& TweenManager::Current() { return EngineContext::Current().tweens(); }

TweenCore* TweenManager::Resolve(std::uint32_t slot, std::uint32_t generation) const {
    if (slot >= slots_.size()) return nullptr;
    TweenCore* core = slots_[slot].get();
    return core->generation == generation && !core->killed ? core : nullptr;
}

std::uint32_t TweenManager::Allocate() {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<TweenCore>());
    }
    slots_[slot]->killed = false;
    live_.push_back(slot);
    return slot;
}

Tween TweenManager::Adopt(std::uint32_t slot) { return Tween(this, life_, slot, slots_[slot]->generation); }

template <typename Track>
Tween TweenManager::Make(Track track, float duration) {
    const std::uint32_t slot = Allocate();
    TweenCore& core = *slots_[slot];
    core.track = std::move(track);
    core.duration = NonNegative(duration);
    return Adopt(slot);
}

Tween TweenManager::To(TweenGetter<float> getter, TweenSetter<float> setter, float end, float duration) {
    return Make(detail::ValueTrack<float>{std::move(getter), std::move(setter), {}, end}, duration);
}
Tween TweenManager::To(TweenGetter<Vector2> getter, TweenSetter<Vector2> setter, Vector2 end,
                       float duration) {
    return Make(detail::ValueTrack<Vector2>{std::move(getter), std::move(setter), {}, end}, duration);
}
Tween TweenManager::To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, Vector3 end,
                       float duration) {
    return Make(detail::ValueTrack<Vector3>{std::move(getter), std::move(setter), {}, end}, duration);
}
Tween TweenManager::To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter, Quaternion end,
                       float duration) {
    return Make(detail::ValueTrack<Quaternion>{std::move(getter), std::move(setter), {}, end}, duration);
}
Tween TweenManager::To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color end, float duration) {
    return Make(detail::ValueTrack<Color>{std::move(getter), std::move(setter), {}, end}, duration);
}

Tween TweenManager::FromTo(TweenSetter<float> setter, float from, float to, float duration) {
    return Make(detail::ValueTrack<float>{{}, std::move(setter), from, to}, duration);
}
Tween TweenManager::FromTo(TweenSetter<Vector2> setter, Vector2 from, Vector2 to, float duration) {
    return Make(detail::ValueTrack<Vector2>{{}, std::move(setter), from, to}, duration);
}
Tween TweenManager::FromTo(TweenSetter<Vector3> setter, Vector3 from, Vector3 to, float duration) {
    return Make(detail::ValueTrack<Vector3>{{}, std::move(setter), from, to}, duration);
}
Tween TweenManager::FromTo(TweenSetter<Quaternion> setter, Quaternion from, Quaternion to, float duration) {
    return Make(detail::ValueTrack<Quaternion>{{}, std::move(setter), from, to}, duration);
}
Tween TweenManager::FromTo(TweenSetter<Color> setter, Color from, Color to, float duration) {
    return Make(detail::ValueTrack<Color>{{}, std::move(setter), from, to}, duration);
}

Tween TweenManager::ToText(TweenGetter<std::string> getter, TweenSetter<const std::string&> setter,
                           std::string end, float duration, bool richText) {
    detail::TextTrack track;
    track.getter = std::move(getter);
    track.setter = std::move(setter);
    track.endUnits = CountUnits(end, richText);
    track.end = std::move(end);
    track.richText = richText;
    return Make(std::move(track), duration);
}

Sequence TweenManager::CreateSequence() {
    const std::uint32_t slot = Allocate();
    TweenCore& core = *slots_[slot];
    core.isSequence = true;
    core.ease = Ease::Linear;
    return Sequence(this, life_, slot, core.generation);
}

// ---- Manager: playback ---------------------------------------------------------------------

void TweenManager::Update(float dt) { Update(dt, dt); }

void TweenManager::Update(float dt, float unscaledDt) {
    if (updating_) {
        Log::Error("TweenManager: Update called while an Update is running");
        return;
    }
    const double step = dt > 0 ? dt : 0.0;
    const double unscaledStep = unscaledDt > 0 ? unscaledDt : 0.0;
    struct Updating {
        bool& flag;
        explicit Updating(bool& f) : flag(f) { flag = true; }
        ~Updating() { flag = false; }
    };
    Busy busy(*this);
    Updating updating(updating_);
    // Tweens made during this loop sit past `count` and wait for the next Update.
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore& core = *slots_[live_[i]];
        if (core.killed || core.paused || core.completed || core.parent != kNoSlot) continue;
        Goto(core, core.position + (core.ignoreTimeScale ? unscaledStep : step));
    }
}

void TweenManager::Goto(TweenCore& core, double position) {
    if (core.isSequence) GotoSequence(core, position);
    else GotoTweener(core, position);
}

void TweenManager::GotoTweener(TweenCore& core, double position) {
    const std::uint32_t epoch = ++core.epoch;
    const double full = FullLength(core);
    position = std::clamp(position, 0.0, full);
    core.position = position;
    if (position < core.delay) {
        if (core.started) std::visit(ApplyProgress{Evaluate(core.ease, 0.0f)}, core.track);
        core.completed = false;
        return;
    }
    if (!core.started) {
        core.started = true;
        std::visit(CaptureStart{}, core.track);
        if (core.killed || core.epoch != epoch) return;
    }
    const double duration = core.duration;
    const double played = position - core.delay;
    bool done = false;
    double loop = 0;
    double t = 1;
    if (duration <= 0) {
        done = true;
        loop = std::max(core.loops, 1) - 1;
    } else if (core.loops >= 0 && played >= duration * core.loops - kEndTolerance) {
        done = true;
        loop = core.loops - 1;
        core.position = full;
    } else {
        loop = std::floor(played / duration);
        t = std::clamp((played - loop * duration) / duration, 0.0, 1.0);
    }
    const bool backwards = core.loopType == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0;
    const float local = static_cast<float>(backwards ? 1.0 - t : t);
    std::visit(ApplyProgress{Evaluate(core.ease, local)}, core.track);
    if (core.killed || core.epoch != epoch) return;
    if (!done) core.completed = false;
    Invoke(core.onUpdate);
    if (core.killed || core.epoch != epoch) return;
    if (done && !core.completed) Finish(core, epoch);
}

void TweenManager::GotoSequence(TweenCore& core, double position) {
    if (position < core.position) Rewind(core);  // going back replays the timeline from its start
    const std::uint32_t epoch = ++core.epoch;
    const double full = FullLength(core);
    position = std::clamp(position, 0.0, full);
    core.position = position;
    if (position < core.delay) return;
    core.started = true;
    const double length = core.timelineLength;
    const double played = position - core.delay;
    bool done = false;
    double loop = 0;
    double local = 0;
    if (length <= 0) {
        done = true;
    } else if (core.loops >= 0 && played >= length * core.loops - kEndTolerance) {
        done = true;
        loop = core.loops - 1;
        local = length;
        core.position = full;
    } else {
        loop = std::floor(played / length);
        local = std::clamp(played - loop * length, 0.0, length);
    }
    while (core.playedLoop < loop) {
        if (!PlayTimeline(core, length, epoch)) return;
        for (auto item = core.items.rbegin(); item != core.items.rend(); ++item) {
            if (item->slot != kNoSlot) Rewind(*slots_[item->slot]);
        }
        if (core.killed || core.epoch != epoch) return;
        core.timelineAt = -1;
        ++core.playedLoop;
    }
    // Linear keeps double precision, so that items fire exactly on the frame that reaches them.
    double eased = local;
    if (core.ease != Ease::Linear && length > 0) {
        eased = std::clamp(length * Evaluate(core.ease, static_cast<float>(local / length)), 0.0, length);
    }
    if (!PlayTimeline(core, eased, epoch)) return;
    if (!done) core.completed = false;
    Invoke(core.onUpdate);
    if (core.killed || core.epoch != epoch) return;
    if (done && !core.completed) Finish(core, epoch);
}

bool TweenManager::PlayTimeline(TweenCore& core, double to, std::uint32_t epoch) {
    const double from = core.timelineAt;
    const bool forward = to >= from;
    const std::size_t count = core.items.size();  // a started sequence takes no new items
    for (std::size_t i = 0; i < count; ++i) {
        detail::SequenceItem& item = core.items[i];
        if (item.slot == kNoSlot) {
            if (from < item.at && item.at <= to) Invoke(item.callback);
        } else {
            TweenCore& child = *slots_[item.slot];
            const double end = item.at + item.length;
            const bool touched = forward ? (to >= item.at && from < end) : (from >= item.at && to < end);
            if (touched && !child.killed) Goto(child, std::clamp(to - item.at, 0.0, item.length));
        }
        if (core.killed || core.epoch != epoch) return false;
    }
    core.timelineAt = to;
    return true;
}

void TweenManager::Rewind(TweenCore& core) {
    ++core.epoch;
    if (core.isSequence) {
        for (auto item = core.items.rbegin(); item != core.items.rend(); ++item) {
            if (item->slot != kNoSlot) Rewind(*slots_[item->slot]);
        }
        core.playedLoop = 0;
        core.timelineAt = -1;
    } else if (core.started && !core.killed) {
        std::visit(ApplyProgress{Evaluate(core.ease, 0.0f)}, core.track);
    }
    core.position = 0;
    core.completed = false;
}

void TweenManager::Finish(TweenCore& core, std::uint32_t epoch) {
    core.completed = true;
    Invoke(core.onComplete);
    if (core.killed || core.epoch != epoch) return;
    if (core.parent == kNoSlot && core.autoKill) MarkKilled(core);
}

void TweenManager::CompleteCore(TweenCore& core) {
    if (core.killed || core.completed) return;
    if (core.loops < 0) core.loops = CurrentLoop(core) + 1;
    Goto(core, FullLength(core));
}

void TweenManager::KillCore(TweenCore& core, bool complete) {
    if (complete) CompleteCore(core);
    MarkKilled(core);
}

void TweenManager::MarkKilled(TweenCore& core) {
    if (core.killed) return;
    core.killed = true;
    ++core.epoch;
    hasKilled_ = true;
    for (const detail::SequenceItem& item : core.items) {
        if (item.slot != kNoSlot) MarkKilled(*slots_[item.slot]);
    }
}

double TweenManager::ItemLength(TweenCore& core) const {
    if (!core.isSequence) return FullLength(core);
    return core.delay + core.timelineLength * std::max(core.loops, 1);
}

bool TweenManager::IsPlayingCore(const TweenCore& core) const {
    if (core.killed || core.completed) return false;
    if (core.parent != kNoSlot) return IsPlayingCore(*slots_[core.parent]);
    return !core.paused;
}

void TweenManager::Sweep() {
    while (busy_ == 0 && hasKilled_) {
        hasKilled_ = false;
        auto kept = live_.begin();
        for (const std::uint32_t slot : live_) {
            if (slots_[slot]->killed) released_.push_back(slot);
            else *kept++ = slot;
        }
        live_.erase(kept, live_.end());
        {
            // Dropping callbacks runs their captures' destructors, which are user code too.
            ++busy_;
            for (const std::uint32_t slot : released_) slots_[slot]->Clear();
            --busy_;
        }
        free_.insert(free_.end(), released_.begin(), released_.end());
        released_.clear();
    }
}

// ---- Manager: queries and bulk control -----------------------------------------------------

void TweenManager::Reset() {
    for (const std::uint32_t slot : live_) MarkKilled(*slots_[slot]);
    Sweep();
}

int TweenManager::KillAll(bool complete) {
    Busy busy(*this);
    int killed = 0;
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore& core = *slots_[live_[i]];
        if (core.killed || core.parent != kNoSlot) continue;
        KillCore(core, complete);
        ++killed;
    }
    return killed;
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    Busy busy(*this);
    int killed = 0;
    const std::size_t count = live_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenCore& core = *slots_[live_[i]];
        if (core.killed || core.parent != kNoSlot || core.target != target) continue;
        KillCore(core, complete);
        ++killed;
    }
    return killed;
}

int TweenManager::Pause(const void* target) {
    if (!target) return 0;
    int paused = 0;
    for (const std::uint32_t slot : live_) {
        TweenCore& core = *slots_[slot];
        if (core.killed || core.parent != kNoSlot || core.target != target) continue;
        core.paused = true;
        ++paused;
    }
    return paused;
}

int TweenManager::Play(const void* target) {
    if (!target) return 0;
    int played = 0;
    for (const std::uint32_t slot : live_) {
        TweenCore& core = *slots_[slot];
        if (core.killed || core.parent != kNoSlot || core.target != target) continue;
        core.paused = false;
        ++played;
    }
    return played;
}

void TweenManager::PauseAll() {
    for (const std::uint32_t slot : live_) {
        if (slots_[slot]->parent == kNoSlot) slots_[slot]->paused = true;
    }
}

void TweenManager::PlayAll() {
    for (const std::uint32_t slot : live_) {
        if (slots_[slot]->parent == kNoSlot) slots_[slot]->paused = false;
    }
}

std::vector<Tween> TweenManager::TweensByTarget(const void* target) {
    std::vector<Tween> found;
    if (!target) return found;
    for (const std::uint32_t slot : live_) {
        const TweenCore& core = *slots_[slot];
        if (!core.killed && core.parent == kNoSlot && core.target == target) found.push_back(Adopt(slot));
    }
    return found;
}

int TweenManager::ActiveCount() const {
    int count = 0;
    for (const std::uint32_t slot : live_) {
        const TweenCore& core = *slots_[slot];
        if (!core.killed && core.parent == kNoSlot) ++count;
    }
    return count;
}

std::string BlendText(std::string_view from, std::string_view to, float progress, bool richText) {
    std::string out;
    const int total = CountUnits(to, richText);
    BlendTextInto(out, from, to, UnitsShown(total, progress), total, richText);
    return out;
}

// ---- The current game's manager ------------------------------------------------------------

namespace Tweens {
Tween To(TweenGetter<float> getter, TweenSetter<float> setter, float end, float duration) {
    return TweenManager::Current().To(std::move(getter), std::move(setter), end, duration);
}
Tween To(TweenGetter<Vector2> getter, TweenSetter<Vector2> setter, Vector2 end, float duration) {
    return TweenManager::Current().To(std::move(getter), std::move(setter), end, duration);
}
Tween To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, Vector3 end, float duration) {
    return TweenManager::Current().To(std::move(getter), std::move(setter), end, duration);
}
Tween To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter, Quaternion end,
         float duration) {
    return TweenManager::Current().To(std::move(getter), std::move(setter), end, duration);
}
Tween To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color end, float duration) {
    return TweenManager::Current().To(std::move(getter), std::move(setter), end, duration);
}
Tween FromTo(TweenSetter<float> setter, float from, float to, float duration) {
    return TweenManager::Current().FromTo(std::move(setter), from, to, duration);
}
Tween FromTo(TweenSetter<Vector2> setter, Vector2 from, Vector2 to, float duration) {
    return TweenManager::Current().FromTo(std::move(setter), from, to, duration);
}
Tween FromTo(TweenSetter<Vector3> setter, Vector3 from, Vector3 to, float duration) {
    return TweenManager::Current().FromTo(std::move(setter), from, to, duration);
}
Tween FromTo(TweenSetter<Quaternion> setter, Quaternion from, Quaternion to, float duration) {
    return TweenManager::Current().FromTo(std::move(setter), from, to, duration);
}
Tween FromTo(TweenSetter<Color> setter, Color from, Color to, float duration) {
    return TweenManager::Current().FromTo(std::move(setter), from, to, duration);
}
Tween ToText(TweenGetter<std::string> getter, TweenSetter<const std::string&> setter, std::string end,
             float duration, bool richText) {
    return TweenManager::Current().ToText(std::move(getter), std::move(setter), std::move(end), duration, richText);
}
Sequence CreateSequence() { return TweenManager::Current().CreateSequence(); }

int Kill(const void* target, bool complete) { return TweenManager::Current().Kill(target, complete); }
int KillAll(bool complete) { return TweenManager::Current().KillAll(complete); }
int Pause(const void* target) { return TweenManager::Current().Pause(target); }
int Play(const void* target) { return TweenManager::Current().Play(target); }
void PauseAll() { TweenManager::Current().PauseAll(); }
void PlayAll() { TweenManager::Current().PlayAll(); }
std::vector<Tween> TweensByTarget(const void* target) { return TweenManager::Current().TweensByTarget(target); }
}  // namespace Tweens

}  // namespace platform
