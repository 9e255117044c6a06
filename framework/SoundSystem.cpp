// SoundSystem and SoundObject: pooled sound objects per id, the music held paused while the sound switch is off.
#include "framework/SoundSystem.h"

#include "framework/PerGame.h"

#include <utility>

#include "framework/AssetPathInfo.h"
#include "framework/EffectSystem.h"
#include "framework/ResourceManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/scene/World.h"

namespace Framework {

namespace {
struct SoundSwitchTag;
struct SoundKindSwitchTag;

// The request a pool callback was handed (by pointer, see Play).
const SoundInfo* SoundRequestOf(const std::any& o) {
    // The stored type must match exactly: a pointer to a non-const SoundInfo would give null here.
    // Play passes the address of a const reference, which fits.
    const auto* request = std::any_cast<const SoundInfo*>(&o);
    return request != nullptr ? *request : nullptr;
}

// The current game's switch.
std::function<bool()>& SoundSwitch() { return PerGame<std::function<bool()>, SoundSwitchTag>{}.get(); }
std::function<bool(bool)>& SoundKindSwitch() { return PerGame<std::function<bool(bool)>, SoundKindSwitchTag>{}.get(); }
}  // namespace

// With no switch installed the first test decides and sound is on; calling an empty std::function
// would throw.
bool IsSoundOn() { return !SoundSwitch() || SoundSwitch()(); }

void SetSoundSwitch(std::function<bool()> isOn) { SoundSwitch() = std::move(isOn); }

bool IsSoundOn(std::int32_t id) {
    if (!IsSoundOn()) return false;
    const auto& kind = SoundKindSwitch();
    return !kind || kind(id == SoundDefine::BGM);
}

void SetSoundKindSwitch(std::function<bool(bool music)> isOn) { SoundKindSwitch() = std::move(isOn); }

// ---- SoundStopEvent ----

void SoundStopEvent::Invoke(SoundObject& sender) {
    // The subscribers of this raise only: a handler that subscribes again waits for the next stop. The two lists
    // trade places, so both keep their room from one raise to the next.
    if (raising_) {
        // A handler has stopped another sound through this same event or raised it again. The
        // outer raise is still walking running_, so this one works on a list of its own.
        std::vector<Handler> handlers = std::move(handlers_);
        handlers_.clear();
        for (const Handler& handler : handlers) handler(sender);
        return;
    }
    raising_ = true;
    // After the swap handlers_ is the emptied list, so a handler that subscribes during the raise
    // appends there and does not disturb the loop over running_.
    running_.swap(handlers_);
    for (const Handler& handler : running_) handler(sender);
    running_.clear();
    raising_ = false;
}

// ---- SoundObject ----

void SoundObject::Awake() {
    m_AudioSource = gameObject().GetComponent<platform::AudioSource>();
    // The other methods test m_AudioSource for null, as it is unset until Awake has run.
    if (m_AudioSource == nullptr) m_AudioSource = &gameObject().AddComponent<platform::AudioSource>();
    m_AudioSource->SetPlayOnAwake(false);
}

void SoundObject::OnEnabled(const SoundInfo& si) {
    soundInfo = si;
    isPause = false;
    SetVolume(si.volume);
    SetLoop(si.loop);
    if (IsSoundOn(si.id)) {
        Play();
    } else {
        Pause();
    }
}

void SoundObject::Play() {
    // Stop deactivates the object and disables the source, so a reused object needs both turned on
    // again before it plays.
    gameObject().SetActive(true);
    if (m_AudioSource == nullptr) return;
    m_AudioSource->SetEnabled(true);
    m_AudioSource->Play();
}

void SoundObject::Pause() {
    isPause = true;
    if (m_AudioSource != nullptr) m_AudioSource->Pause();
}

void SoundObject::UnPause() {
    isPause = false;
    // A sound already playing goes on where it is: turning the switch on twice must not restart the music.
    if (m_AudioSource != nullptr && !m_AudioSource->isPlaying()) m_AudioSource->Play();
}

// The source is silenced before the event is raised, and the clip and object are dropped only
// after it, so handlers still get a whole object. The raise empties the subscriber list, so a
// second Stop raises nothing until the object is taken again.
void SoundObject::Stop(bool destroy) {
    gameObject().SetActive(false);
    if (m_AudioSource != nullptr) {
        m_AudioSource->Stop();
        m_AudioSource->SetEnabled(false);
    }
    if (!onStopEvent.empty()) onStopEvent.Invoke(*this);
    if (destroy) {
        if (m_AudioSource != nullptr) m_AudioSource->SetClip(nullptr);
        platform::GameObject::Destroy(gameObject());
    }
}

// Starts again from the beginning and does nothing without a clip. Object and source are switched
// on first, as Stop may have turned them off.
void SoundObject::Replay() {
    if (m_AudioSource == nullptr || m_AudioSource->clip() == nullptr) return;
    gameObject().SetActive(true);
    m_AudioSource->SetEnabled(true);
    m_AudioSource->SetTime(0);
    m_AudioSource->Play();
}

void SoundObject::OnUpdate() {
    if (m_AudioSource == nullptr) return;
    // Polling is how the end of a one-shot sound is noticed. Stop(false) keeps the object and its
    // clip for the next request.
    if (!m_AudioSource->isPlaying() && !isPause) Stop(false);
}

void SoundObject::SetAudioClip(std::shared_ptr<const platform::AudioClip> audioClip) {
    if (m_AudioSource == nullptr) return;
    // The name is read before the move below, which leaves audioClip empty. A null clip clears the
    // source but keeps the object's old name.
    if (audioClip != nullptr) gameObject().SetName(audioClip->name());
    m_AudioSource->SetClip(std::move(audioClip));
}

void SoundObject::SetLoop(bool loop) {
    if (m_AudioSource != nullptr) m_AudioSource->SetLoop(loop);
}

void SoundObject::SetVolume(float val) {
    if (m_AudioSource != nullptr) m_AudioSource->SetVolume(val);
}

float SoundObject::GetVolume(float) const { return m_AudioSource != nullptr ? m_AudioSource->volume() : 0.0f; }

// ---- SoundSystem ----

SoundSystem::SoundSystem() = default;
SoundSystem::~SoundSystem() = default;

void SoundSystem::OnInit() {
    platform::Transform* parent = nullptr;
    if (platform::GameObject* main = platform::GameObject::Find("Main")) parent = main->transform().Find("SoundParent");
    // A missing parent is only a warning: the null pointer is passed on and start-up continues.
    if (parent == nullptr) platform::Log::Warning("SoundSystem: no Main/SoundParent; sounds go to the scene root");
    OnInit(parent);
}

void SoundSystem::OnInit(platform::Transform* parent) {
    m_SoundParent = parent;
    ParseSoundPath();
}

void SoundSystem::ParseSoundPath() {
    // Cleared first, so a table that fails to load leaves no old paths behind. Clips already
    // loaded stay in m_AudioClipDict and are used before this table.
    m_SoundPathDict.clear();
    if (auto text = ResourceManager::LoadText("SoundPath")) m_SoundPathDict = ParseAssetPathTable(*text, "SoundPath");
}

void SoundSystem::OnUpdate() {
    // A stopping object takes itself out of the list; the next one then sits at the same index.
    for (std::size_t i = 0; i < m_SoundObjects.size();) {
        SoundObject* current = m_SoundObjects[i];
        current->OnUpdate();
        // With A, B and C listed, if B stops at index 1, C moves there; it differs from current,
        // so i stays 1 and C is updated next. The size test covers the last entry being removed.
        if (i < m_SoundObjects.size() && m_SoundObjects[i] == current) ++i;
    }
}

SoundObject* SoundSystem::Play(std::int32_t id) { return Play(SoundInfo(id, 1, false)); }

SoundObject* SoundSystem::Play(std::int32_t id, float volume, bool loop) { return Play(SoundInfo(id, volume, loop)); }

SoundObject* SoundSystem::Play(const SoundInfo& soundInfo) {
    if (!IsSoundOn(soundInfo.id) && soundInfo.id != SoundDefine::BGM) return nullptr;
    // The request goes to the pool's callbacks by pointer: a std::any of the request itself would allocate.
    SoundObject* soundObject = GetSoundPool(soundInfo.id).Get(std::any(&soundInfo));
    if (soundObject == nullptr) return nullptr;
    m_SoundObjects.push_back(soundObject);
    return soundObject;
}

void SoundSystem::SetSoundVolume(std::int32_t id, float volume) {
    for (SoundObject* soundObject : m_SoundObjects) {
        // The first match in the order taken gets the volume and the search ends. Nothing is
        // remembered for later plays, which bring their own volume.
        if (soundObject->soundInfo.id == id) {
            soundObject->SetVolume(volume);
            return;
        }
    }
}

void SoundSystem::PauseAllSound() {
    // Walks from the back because Stop erases entries: with 101, 102 and 103 listed, 103 and 102
    // go first and 101 is still at index 0 to be paused. The index test below covers a stop
    // handler that removes further sounds.
    for (std::size_t i = m_SoundObjects.size(); i-- > 0;) {
        if (i >= m_SoundObjects.size()) continue;
        SoundObject* soundObject = m_SoundObjects[i];
        if (soundObject->soundInfo.id == SoundDefine::BGM) {
            soundObject->Pause();
        } else {
            soundObject->Stop(false);
        }
    }
}

void SoundSystem::UnPauseAllSound() {
    // The music stays held while its own switch is off.
    for (std::size_t i = m_SoundObjects.size(); i-- > 0;) {
        if (IsSoundOn(m_SoundObjects[i]->soundInfo.id)) m_SoundObjects[i]->UnPause();
    }
}

void SoundSystem::ApplySoundSwitches() {
    for (std::size_t i = m_SoundObjects.size(); i-- > 0;) {
        if (i >= m_SoundObjects.size()) continue;
        SoundObject* soundObject = m_SoundObjects[i];
        const bool on = IsSoundOn(soundObject->soundInfo.id);
        if (soundObject->soundInfo.id == SoundDefine::BGM) {
            if (on) soundObject->UnPause();
            else soundObject->Pause();
        } else if (!on) {
            soundObject->Stop(false);
        }
    }
}

// Stops the sounds in use first, music included, so they go back to pools that still exist, and
// only then empties and drops the pools. Loaded clips and the path table are kept, so the next
// Play builds a new pool without reloading a cached clip.
void SoundSystem::Clear() {
    for (std::size_t i = m_SoundObjects.size(); i-- > 0;) {
        if (i < m_SoundObjects.size()) m_SoundObjects[i]->Stop(false);
    }
    for (auto& [id, pool] : m_SoundPoolMap) pool->Clear(true);
    m_SoundPoolMap.clear();
}

void SoundSystem::OnSoundStop(SoundObject& soundObject) {
    // Uses find rather than GetSoundPool, so a stop cannot create a pool as a side effect.
    if (auto it = m_SoundPoolMap.find(soundObject.soundInfo.id); it != m_SoundPoolMap.end()) {
        it->second->Remove(&soundObject);
    }
    std::erase(m_SoundObjects, &soundObject);
}

const SoundSystem::Pool* SoundSystem::FindSoundPool(std::int32_t id) const {
    auto it = m_SoundPoolMap.find(id);
    return it != m_SoundPoolMap.end() ? it->second.get() : nullptr;
}

SoundSystem::Pool& SoundSystem::GetSoundPool(std::int32_t id) {
    // The map holds pools by unique_ptr, so the returned reference stays valid when adding another
    // id rehashes the map. The callbacks capture this and rely on the system outliving its pools'
    // use.
    auto& pool = m_SoundPoolMap[id];
    if (pool == nullptr) {
        pool = std::make_unique<Pool>([this](const std::any& o) { return OnSoundConstruct(o); },
                                      [this](SoundObject* obj, const std::any& o) { OnSoundDestroy(obj, o); },
                                      [this](SoundObject* obj, const std::any& o) { OnSoundEnabled(obj, o); },
                                      [this](SoundObject* obj, const std::any& o) { OnSoundDisabled(obj, o); });
    }
    return *pool;
}

// Builds a new object for a pool, taking the clip from the cache or else loading it by its path. A
// null result ends up as null from Play.
SoundObject* SoundSystem::OnSoundConstruct(const std::any& o) {
    const SoundInfo* soundInfo = SoundRequestOf(o);
    if (soundInfo == nullptr) return nullptr;
    const std::int32_t id = soundInfo->id;
    std::shared_ptr<const platform::AudioClip> clip;
    if (auto found = m_AudioClipDict.find(id); found != m_AudioClipDict.end()) {
        clip = found->second;
    } else if (auto path = m_SoundPathDict.find(id); path != m_SoundPathDict.end()) {
        clip = ResourceManager::LoadAudioClip(path->second);
        // Only a successful load is cached, so a failed clip is looked for again on the next
        // attempt.
        if (clip != nullptr) m_AudioClipDict.emplace(id, clip);
    }
    if (clip == nullptr || !platform::World::HasCurrent()) {
        platform::Log::Error(EffectSystem::LOAD_FAILED);
        return nullptr;
    }
    platform::GameObject& sceneObject = platform::World::Current().CreateGameObject("SoundObject");
    sceneObject.transform().SetParent(m_SoundParent, true);
    auto& soundObject = sceneObject.AddComponent<SoundObject>();
    // SetAudioClip does nothing until Awake has taken the audio source, so the component has to be
    // added first.
    soundObject.SetAudioClip(std::move(clip));
    return &soundObject;
}

void SoundSystem::OnSoundDestroy(SoundObject* obj, const std::any&) { obj->Stop(true); }

void SoundSystem::OnSoundEnabled(SoundObject* obj, const std::any& o) {
    if (const SoundInfo* soundInfo = SoundRequestOf(o)) obj->OnEnabled(*soundInfo);
    // Subscribed anew at each taking, because a raise drops its subscribers. Without it a stopped
    // sound would stay listed and not return to its pool.
    obj->onStopEvent.Add([this](SoundObject& stopped) { OnSoundStop(stopped); });
}

// Nothing is left to do here: Stop hides the object and silences its source before the event that
// returns it to the pool.
void SoundSystem::OnSoundDisabled(SoundObject*, const std::any&) {}

}  // namespace Framework
