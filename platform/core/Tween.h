// Tweens: values eased from a start to an end over time, sequences of them, and their manager.
//
// Ownership: every tween lives in a TweenManager; each game owns one, which goes with the game.
// Game code holds `Tween` / `Sequence` handles, which are cheap to copy and safe to keep after
// the tween died, was recycled or its manager went: every operation on a dead or empty handle
// does nothing, and its queries answer "inactive". A handle knows its manager is gone by a life
// token the manager holds (as Ref knows of a scene object), and its tween by the slot's generation.
//
// Timing rules:
// - A tween plays as soon as it is made; the manager advances it in each Update (the frame's
//   tween phase). One made during an Update (say by a completion callback) is first advanced by
//   the next Update.
// - The start value is read from the getter when the tween starts, that is on the first Update
//   that carries it past its delay. FromTo tweens take a given start instead.
// - A frame that carries a tween past its end lands it exactly on the end value and runs
//   OnComplete once. With loops the rest of the frame carries into the next loop, so a 1 s tween
//   with 3 loops completes after exactly 3 s. Restart loops replay from the start value read the
//   first time; Restart() replays that same motion too.
// - A completed tween is killed unless SetAutoKill(false) was called.
//
// Everything runs on the main thread. Callbacks may make, kill, pause or restart any tweens,
// their own included; a killed tween's memory is recycled only after the running Update ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ease.h"
#include "platform/core/InlineFunction.h"
#include "platform/core/Math.h"

namespace platform {

// Callbacks keep their captures in place (a few pointers or Refs), so making and running a tween allocates nothing.
using TweenCallback = InlineFunction<void()>;
template <typename T>
using TweenGetter = InlineFunction<T()>;
template <typename T>
using TweenSetter = InlineFunction<void(T)>;

enum class LoopType {
    Restart,  // every loop plays from the start value again
    Yoyo,     // odd loops play backwards (tweens only; a sequence always restarts)
};

class TweenManager;
namespace detail {
struct TweenCore;
}

// A handle to a tween (or, through Sequence, a sequence). Setters return the handle so that
// set-up reads as one chain: Tweens::To(...).SetEase(Ease::OutBack).OnComplete(...).
class Tween {
public:
    Tween() = default;

    Tween SetEase(Ease ease) const;
    Tween SetDelay(float seconds) const;
    // loops -1 (or any negative): forever. 0 counts as 1.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The key under which TweenManager finds, pauses and kills tweens (a transform, a widget).
    Tween SetTarget(const void* target) const;
    Tween SetAutoKill(bool autoKill) const;
    // Plays on the stepped clock whatever the time scale (an interface that animates while the game is held).
    Tween SetIgnoreTimeScale(bool ignore = true) const;
    Tween OnComplete(TweenCallback callback) const;
    // Runs after every step that changed the value (not while waiting out the delay).
    Tween OnUpdate(TweenCallback callback) const;

    Tween Pause() const;
    Tween Play() const;
    // Back to the start, delay included: a started tween shows its start value again at once.
    Tween Restart() const;
    // Jumps to the end value and runs OnComplete (a forever-looping tween ends its current loop).
    void Complete() const;
    // complete = true: Complete() first, then kill.
    void Kill(bool complete = false) const;

    bool IsActive() const;    // alive (not killed)
    bool IsPlaying() const;   // alive, not paused and not yet complete
    bool IsComplete() const;  // reached its end (only observable with SetAutoKill(false))
    float Elapsed() const;    // seconds played after the delay, all loops together
    float Duration() const;   // one loop, delay excluded
    float Delay() const;
    int Loops() const;        // -1 for forever
    int CompletedLoops() const;
    const void* Target() const;

    // The same tween of the same manager (two empty handles are equal).
    bool operator==(const Tween& other) const {
        return manager_ == other.manager_ && slot_ == other.slot_ && generation_ == other.generation_ &&
               !managerLife_.owner_before(other.managerLife_) && !other.managerLife_.owner_before(managerLife_);
    }

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(TweenManager* manager, const std::shared_ptr<const int>& managerLife, std::uint32_t slot,
          std::uint32_t generation)
        : manager_(manager), managerLife_(managerLife), slot_(slot), generation_(generation) {}
    detail::TweenCore* Core() const;  // the live tween, or null
    // The manager while it lives: never dereferenced once it went.
    TweenManager* Manager() const { return managerLife_.expired() ? nullptr : manager_; }

    TweenManager* manager_ = nullptr;
    std::weak_ptr<const int> managerLife_;  // expires when the manager goes
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// A timeline of tweens, intervals and callbacks, played as one tween. A tween put into a
// sequence is driven by it: its own Pause, Play, Restart, Complete and Kill are ignored, it is
// killed with the sequence, and its delay and loops (forever counts as once) must be set before
// it is added. A sequence is built before it first plays; additions after that are ignored.
// Its own ease (default Linear) bends the time of the whole timeline.
class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence Append(Tween tween) const;
    // At the start of the last tween added, running beside it.
    Sequence Join(Tween tween) const;
    // At an absolute time; the timeline grows if needed.
    Sequence Insert(float atSeconds, Tween tween) const;
    Sequence AppendInterval(float seconds) const;
    Sequence AppendCallback(TweenCallback callback) const;
    Sequence InsertCallback(float atSeconds, TweenCallback callback) const;

    Sequence SetEase(Ease ease) const { Tween::SetEase(ease); return *this; }
    Sequence SetDelay(float seconds) const { Tween::SetDelay(seconds); return *this; }
    Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
        Tween::SetLoops(loops, type);
        return *this;
    }
    Sequence SetTarget(const void* target) const { Tween::SetTarget(target); return *this; }
    Sequence SetAutoKill(bool autoKill) const { Tween::SetAutoKill(autoKill); return *this; }
    Sequence OnComplete(TweenCallback callback) const {
        Tween::OnComplete(std::move(callback));
        return *this;
    }
    Sequence OnUpdate(TweenCallback callback) const {
        Tween::OnUpdate(std::move(callback));
        return *this;
    }
    Sequence Pause() const { Tween::Pause(); return *this; }
    Sequence Play() const { Tween::Play(); return *this; }
    Sequence Restart() const { Tween::Restart(); return *this; }

private:
    friend class TweenManager;
    Sequence(TweenManager* manager, const std::shared_ptr<const int>& managerLife, std::uint32_t slot,
             std::uint32_t generation)
        : Tween(manager, managerLife, slot, generation) {}
    // Adds an item; false (with a warning) when the sequence can no longer be changed.
    bool AddItem(double at, Tween tween, TweenCallback callback, bool advanceEnd) const;
};

// Owns and advances tweens. Each game has its own in its engine context (Current(), or the
// Tweens:: functions); tests may make their own. Its handles go dead when it is destroyed.
class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The current game's.
    static TweenManager& Current();

    // Tweens from the getter's value (read at start) to `end`.
    Tween To(TweenGetter<float> getter, TweenSetter<float> setter, float end, float duration);
    Tween To(TweenGetter<Vector2> getter, TweenSetter<Vector2> setter, Vector2 end, float duration);
    Tween To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, Vector3 end, float duration);
    // Rotations turn along the shortest arc (spherical interpolation; no overshoot).
    Tween To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter, Quaternion end,
             float duration);
    Tween To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color end, float duration);
    // Tweens from a given start value.
    Tween FromTo(TweenSetter<float> setter, float from, float to, float duration);
    Tween FromTo(TweenSetter<Vector2> setter, Vector2 from, Vector2 to, float duration);
    Tween FromTo(TweenSetter<Vector3> setter, Vector3 from, Vector3 to, float duration);
    Tween FromTo(TweenSetter<Quaternion> setter, Quaternion from, Quaternion to, float duration);
    Tween FromTo(TweenSetter<Color> setter, Color from, Color to, float duration);
    // Types `end` over the text read at start, character by character (see BlendText). The
    // setter is called only when the shown text changes.
    Tween ToText(TweenGetter<std::string> getter, TweenSetter<const std::string&> setter,
                 std::string end, float duration, bool richText = true);
    Sequence CreateSequence();

    // Advances every live, unpaused tween by dt seconds (negative counts as 0). Not re-entrant.
    void Update(float dt);
    // The same, with the tweens that ignore the time scale advanced by unscaledDt instead.
    void Update(float dt, float unscaledDt);

    // Kills every tween without running callbacks; every handle goes dead. For world teardown.
    void Reset();
    // The counting operations below look at top-level tweens only (not those inside sequences);
    // a null target matches nothing.
    int KillAll(bool complete = false);
    int Kill(const void* target, bool complete = false);
    int Pause(const void* target);
    int Play(const void* target);
    void PauseAll();
    void PlayAll();
    std::vector<Tween> TweensByTarget(const void* target);
    int ActiveCount() const;

private:
    friend class Tween;
    friend class Sequence;

    detail::TweenCore* Resolve(std::uint32_t slot, std::uint32_t generation) const;
    Tween Adopt(std::uint32_t slot);
    std::uint32_t Allocate();
    template <typename Track>
    Tween Make(Track track, float duration);

    // Playback.
    void Goto(detail::TweenCore& core, double position);
    void GotoTweener(detail::TweenCore& core, double position);
    void GotoSequence(detail::TweenCore& core, double position);
    bool PlayTimeline(detail::TweenCore& core, double to, std::uint32_t epoch);
    void Rewind(detail::TweenCore& core);
    void Finish(detail::TweenCore& core, std::uint32_t epoch);
    void CompleteCore(detail::TweenCore& core);
    void KillCore(detail::TweenCore& core, bool complete);
    void MarkKilled(detail::TweenCore& core);
    double ItemLength(detail::TweenCore& core) const;
    bool IsPlayingCore(const detail::TweenCore& core) const;

    // Frees killed tweens once no callback and no Update is running.
    void Sweep();
    // Marks a stretch in which user code (callbacks, getters, setters) may run.
    struct Busy;

    std::vector<std::unique_ptr<detail::TweenCore>> slots_;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> live_;  // every tween in a slot, in creation order
    std::vector<std::uint32_t> released_;
    int busy_ = 0;                     // depth of Updates and callback-running operations
    bool updating_ = false;
    bool hasKilled_ = false;
    // Watched by the handles; reset first thing in the destructor, so callbacks dropped then see dead handles.
    std::shared_ptr<const int> life_;
};

// Shows `to` typed over `from`: the first round(progress x length) characters of `to`, then,
// until `to` is complete, the rest of `from` beyond as many characters. Characters are UTF-8
// code points; with richText, tags such as <color=#ff0000> take no room and are copied whole.
std::string BlendText(std::string_view from, std::string_view to, float progress, bool richText);

// The current game's manager's factories and queries.
namespace Tweens {
Tween To(TweenGetter<float> getter, TweenSetter<float> setter, float end, float duration);
Tween To(TweenGetter<Vector2> getter, TweenSetter<Vector2> setter, Vector2 end, float duration);
Tween To(TweenGetter<Vector3> getter, TweenSetter<Vector3> setter, Vector3 end, float duration);
Tween To(TweenGetter<Quaternion> getter, TweenSetter<Quaternion> setter, Quaternion end,
         float duration);
Tween To(TweenGetter<Color> getter, TweenSetter<Color> setter, Color end, float duration);
Tween FromTo(TweenSetter<float> setter, float from, float to, float duration);
Tween FromTo(TweenSetter<Vector2> setter, Vector2 from, Vector2 to, float duration);
Tween FromTo(TweenSetter<Vector3> setter, Vector3 from, Vector3 to, float duration);
Tween FromTo(TweenSetter<Quaternion> setter, Quaternion from, Quaternion to, float duration);
Tween FromTo(TweenSetter<Color> setter, Color from, Color to, float duration);
Tween ToText(TweenGetter<std::string> getter, TweenSetter<const std::string&> setter, std::string end,
             float duration, bool richText = true);
Sequence CreateSequence();

int Kill(const void* target, bool complete = false);
int KillAll(bool complete = false);
int Pause(const void* target);
int Play(const void* target);
void PauseAll();
void PlayAll();
std::vector<Tween> TweensByTarget(const void* target);
}  // namespace Tweens

}  // namespace platform
