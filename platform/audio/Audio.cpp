// Audio clips from WAV data, the AudioSource state machine and the frame-driven playback clock.
#include "platform/audio/Audio.h"

#include "platform/core/EngineContext.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/ComponentRegistry.h"
#include "platform/io/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Time.h"
#include "platform/audio/Wav.h"

namespace platform {

struct AudioState {
    std::vector<AudioSource*> sources;  // creation order
    std::unique_ptr<AudioBackend> backend = std::make_unique<HeadlessAudioBackend>();
};
PLATFORM_DEFINE_ENGINE_STATE(AudioState)

namespace {
AudioState& CurrentAudioState() { return EngineContext::Current().audio(); }
}  // namespace

// ---- AudioClip ----

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<std::int16_t> data)
    : name_(std::move(name)),
      frequency_(frequency),
      channels_(channels),
      frames_(channels > 0 ? static_cast<std::int64_t>(data.size()) / channels : 0),
      data_(std::move(data)) {}

std::shared_ptr<const AudioClip> AudioClip::FromWavBytes(std::span<const std::uint8_t> bytes, std::string name,
                                                         std::string* error) {
    auto pcm = wav::Decode(bytes, error);
    if (!pcm) return nullptr;
    return std::make_shared<const AudioClip>(std::move(name), pcm->sampleRate, pcm->channels, std::move(pcm->samples));
}

std::shared_ptr<const AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, std::string name) {
    std::string error;
    auto bytes = fs::ReadFile(file.string(), &error);
    if (!bytes) {
        Log::Error("audio clip " + file.string() + ": " + (error.empty() ? "cannot be read" : error));
        return nullptr;
    }
    auto clip = FromWavBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), std::move(name), &error);
    if (!clip) Log::Error("audio clip " + file.string() + ": " + error);
    return clip;
}

// ---- AudioSource ----

AudioSource::AudioSource() { Audio::Register(*this); }

AudioSource::~AudioSource() {
    if (state_ != State::Stopped) Audio::backend().Stopped(*this);
    Audio::Unregister(*this);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    if (clip == clip_) return;
    Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (state_ != State::Stopped) Audio::backend().VolumeChanged(*this);
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on " + gameObject().name() + ": cannot play while disabled");
        return;
    }
    if (clip_ == nullptr) return;
    switch (state_) {
        case State::Paused:
            UnPause();
            return;
        case State::Playing:
            time_ = 0;
            break;
        case State::Stopped:
            break;
    }
    state_ = State::Playing;
    Audio::backend().Started(*this, time_);
}

void AudioSource::Pause() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    Audio::backend().Paused(*this);
}

void AudioSource::UnPause() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    Audio::backend().Resumed(*this);
}

void AudioSource::Stop() {
    time_ = 0;
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    Audio::backend().Stopped(*this);
}

void AudioSource::SetTime(float seconds) {
    const double length = clip_ != nullptr ? clip_->lengthSeconds() : 0.0;
    time_ = std::clamp(static_cast<double>(seconds), 0.0, length);
    if (state_ == State::Playing) Audio::backend().Started(*this, time_);
}

void AudioSource::Advance(double dt) {
    if (state_ != State::Playing || clip_ == nullptr) return;
    const double length = clip_->lengthSeconds();
    time_ += dt;
    // Half a sample of slack, so that a clip of a whole number of frames ends on that frame despite rounding.
    const double end = length - 0.5 / std::max(clip_->frequency(), 1);
    if (time_ < end) return;
    if (loop_ && length > 0) {
        time_ = std::fmod(time_, length);
        if (time_ >= end) time_ = 0;
        return;
    }
    time_ = 0;
    state_ = State::Stopped;
    Audio::backend().Stopped(*this);
}

void AudioSource::BindFields(FieldBinder& binder) {
    binder.Field("volume", volume_);
    binder.Field("loop", loop_);
    binder.Field("playOnAwake", playOnAwake_);
    std::string clipPath;
    binder.Field("clip", clipPath);
    if (!clipPath.empty()) {
        const auto file = Resources::ResolveFile(clipPath);
        if (file.empty()) {
            Log::Warning("AudioSource: no clip at " + clipPath);
        } else {
            const auto slash = clipPath.rfind('/');
            clip_ = AudioClip::LoadWav(file, slash == std::string::npos ? clipPath : clipPath.substr(slash + 1));
        }
    }
    volume_ = std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::Awake() {}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() { Stop(); }

// ---- Audio ----

HookId Audio::Install(World& world) {
    return world.AddPhaseHook(FramePhase::Audio, [] { Advance(Time::unscaledDeltaTime()); });
}

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    CurrentAudioState().backend = backend != nullptr ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
}

AudioBackend& Audio::backend() { return *CurrentAudioState().backend; }

void Audio::Advance(double dt) {
    // By index: a backend call must not change the list, but a source made meanwhile is simply seen next frame.
    auto& sources = CurrentAudioState().sources;
    const std::size_t count = sources.size();
    for (std::size_t i = 0; i < count && i < sources.size(); ++i) sources[i]->Advance(dt);
}

std::size_t Audio::sourceCount() { return CurrentAudioState().sources.size(); }

std::size_t Audio::playingCount() {
    const auto& sources = CurrentAudioState().sources;
    return static_cast<std::size_t>(
        std::count_if(sources.begin(), sources.end(), [](const AudioSource* s) { return s->isPlaying(); }));
}

void Audio::Register(AudioSource& source) { CurrentAudioState().sources.push_back(&source); }

void Audio::Unregister(AudioSource& source) {
    auto& sources = CurrentAudioState().sources;
    sources.erase(std::remove(sources.begin(), sources.end(), &source), sources.end());
}

}  // namespace platform
