// Sounds by id: the looping music and one-shot effects, one pool of sound objects per id, under the sound switch.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ObjectPool.h"
#include "framework/Singleton.h"
#include "platform/scene/Component.h"

namespace platform {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace platform

// One request to play a sound.
struct SoundInfo {
    std::int32_t id = 0;
    float volume = 1;  // 0..1
    bool loop = false;

    SoundInfo() = default;
    SoundInfo(std::int32_t id, float volume, bool loop) : id(id), volume(volume), loop(loop) {}
};

// The sound ids, the keys of the "SoundPath" table.
struct SoundDefine {
    static constexpr std::int32_t BGM = 101;       // the background music, looping
    static constexpr std::int32_t GOT_GOLD = 102;  // a gold box emptied
    static constexpr std::int32_t GOT_WINE = 103;  // a wine taken
    static constexpr std::int32_t UNLOCK = 104;    // a seat or plot unlocked
    static constexpr std::int32_t ON_CLICK = 105;  // a panel button
    static constexpr std::int32_t SEND_WINE = 106; // a wine handed to a guest
    static constexpr std::int32_t REFUSE = 107;    // a purchase pressed without the gold for it
    static constexpr std::int32_t LEVEL_UP = 108;  // an upgrade bought
};

namespace Framework {

class SoundObject;

// Raised once when a sound object stops; its subscribers are dropped after each raise.
class SoundStopEvent {
public:
    using Handler = std::function<void(SoundObject&)>;
    void Add(Handler handler) { handlers_.push_back(std::move(handler)); }
    bool empty() const { return handlers_.empty(); }
    std::size_t count() const { return handlers_.size(); }
    void Invoke(SoundObject& sender);

private:
    std::vector<Handler> handlers_;
    std::vector<Handler> running_;  // the handlers of the raise under way
    bool raising_ = false;
};

// A pooled sound: a scene component beside one audio source on its own scene object.
class SoundObject final : public platform::Component {
public:
    SoundInfo soundInfo;
    SoundStopEvent onStopEvent;
    bool isPause = false;

    // Takes the object's audio source (adding one if it has none) and keeps it from playing on creation.
    void Awake() override;

    // Set up for a request: volume and loop, then playing if the sound switch is on, else held paused.
    void OnEnabled(const SoundInfo& si);
    void Play();
    void Pause();
    void UnPause();
    // Hides the object and silences the source; raises the stop event once; destroy also drops the object.
    void Stop(bool destroy);
    void Replay();
    // A sound that ended on its own (not playing, not held paused) stops, which returns it to its pool.
    void OnUpdate();
    void SetAudioClip(std::shared_ptr<const platform::AudioClip> audioClip);
    void SetLoop(bool loop);
    void SetVolume(float val);
    float GetVolume(float val = 0) const;
    void OnDisabled() {}
    void OnDestory() { Stop(true); }

    platform::AudioSource* audioSource() const { return m_AudioSource; }

private:
    platform::AudioSource* m_AudioSource = nullptr;
};

class SoundSystem : public Singleton<SoundSystem> {
public:
    using Pool = ObjectPool<SoundObject*>;

    SoundSystem();
    ~SoundSystem() override;

    // Parent: "SoundParent" under the scene's "Main" object; then reads the "SoundPath" table.
    void OnInit() override;
    // The same with a given parent (null: scene root), for tools and tests without the main scene.
    void OnInit(platform::Transform* parent);
    void OnUpdate() override;

    // Volume 1, no loop.
    SoundObject* Play(std::int32_t id);
    SoundObject* Play(std::int32_t id, float volume, bool loop);
    // null when sound is off (except for the music, which is made held paused) or the clip cannot be had.
    SoundObject* Play(const SoundInfo& soundInfo);

    void SetSoundVolume(std::int32_t id, float volume);
    // The music pauses; every other sound stops and returns to its pool.
    void PauseAllSound();
    // Resumes what was paused, except the music while the music's switch is off.
    void UnPauseAllSound();
    // After a switch changed: the music pauses or resumes, effects of a switched-off kind stop.
    void ApplySoundSwitches();
    void Clear();

    // Subscribed to every taken object's stop event: back to its pool, out of the list.
    void OnSoundStop(SoundObject& soundObject);

    // The sounds in use, in the order taken.
    const std::vector<SoundObject*>& soundObjects() const { return m_SoundObjects; }
    platform::Transform* soundParent() const { return m_SoundParent; }
    const std::unordered_map<std::int32_t, std::string>& soundPathDict() const { return m_SoundPathDict; }
    bool HasClip(std::int32_t id) const { return m_AudioClipDict.contains(id); }
    // The pool of an id, or null if none was made yet.
    const Pool* FindSoundPool(std::int32_t id) const;

private:
    void ParseSoundPath();
    Pool& GetSoundPool(std::int32_t id);

    SoundObject* OnSoundConstruct(const std::any& o);
    void OnSoundDestroy(SoundObject* obj, const std::any& o);
    void OnSoundEnabled(SoundObject* obj, const std::any& o);
    void OnSoundDisabled(SoundObject* obj, const std::any& o);

    platform::Transform* m_SoundParent = nullptr;
    std::unordered_map<std::int32_t, std::string> m_SoundPathDict;
    std::unordered_map<std::int32_t, std::shared_ptr<const platform::AudioClip>> m_AudioClipDict;
    std::unordered_map<std::int32_t, std::unique_ptr<Pool>> m_SoundPoolMap;
    std::vector<SoundObject*> m_SoundObjects;
};

// The sound switch of the player record, asked at every use; on until the record's owner installs where it reads
// from (the player data manager does when it is made).
bool IsSoundOn();
void SetSoundSwitch(std::function<bool()> isOn);
// The master switch and the switch of the sound's kind: the music (the BGM) or the effects (every other id). The
// kinds' switch is on until installed, like the master.
bool IsSoundOn(std::int32_t id);
void SetSoundKindSwitch(std::function<bool(bool music)> isOn);

}  // namespace Framework
