// Audio clips, the AudioSource component and the game's playback clock that the frame's Audio phase drives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/World.h"

namespace platform {

// Decoded sound data, shared between every source that plays it.
class AudioClip {
public:
    AudioClip(std::string name, int frequency, int channels, std::vector<std::int16_t> data);

    // A WAV file (PCM 8/16-bit, mono or stereo); null and an error log naming the file when it cannot be used.
    static std::shared_ptr<const AudioClip> LoadWav(const std::filesystem::path& file, std::string name);
    static std::shared_ptr<const AudioClip> FromWavBytes(std::span<const std::uint8_t> bytes, std::string name,
                                                         std::string* error = nullptr);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames per channel.
    std::int64_t samples() const { return frames_; }
    // Seconds.
    float length() const { return frequency_ > 0 ? static_cast<float>(static_cast<double>(frames_) / frequency_) : 0; }
    double lengthSeconds() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0; }
    // Interleaved 16-bit samples.
    const std::vector<std::int16_t>& data() const { return data_; }

private:
    std::string name_;
    int frequency_;
    int channels_;
    std::int64_t frames_;
    std::vector<std::int16_t> data_;
};

// Plays one clip. The position runs on the audio clock (Audio::Advance), the same in a window and headless, so
// a one-shot ends exactly when its clip's length has been played. A disabled or inactive source is silent:
// disabling stops it, and Play on it does nothing.
class AudioSource final : public Component {
public:
    enum class State { Stopped, Playing, Paused };

    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
    // A new clip stops the old one.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float volume);  // clamped to 0..1
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

    // From the start; a paused source goes on from where it was paused.
    void Play();
    void Pause();    // only a playing source pauses
    void UnPause();  // only a paused source goes on
    void Stop();     // back to the start
    bool isPlaying() const { return state_ == State::Playing; }
    State state() const { return state_; }
    // Playback position in seconds.
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);  // clamped to the clip

    // The clock's step: moves a playing source on by dt seconds; a one-shot stops at its end, a loop wraps.
    void Advance(double dt);

    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<const AudioClip> clip_;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
    State state_ = State::Stopped;
    double time_ = 0;
};

// Where sound is made audible. The clock belongs to Audio; a backend only mirrors what the sources do
// (the headless one does nothing, a device backend plays the samples).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // The source starts its clip at `time` seconds (a Play, or a Play after the clip ended).
    virtual void Started(const AudioSource& source, double time) = 0;
    virtual void Paused(const AudioSource& source) = 0;
    virtual void Resumed(const AudioSource& source) = 0;
    // Stopped by a call, by being disabled or destroyed, or by reaching its clip's end.
    virtual void Stopped(const AudioSource& source) = 0;
    virtual void VolumeChanged(const AudioSource& source) = 0;
};

class HeadlessAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "headless"; }
    void Started(const AudioSource&, double) override {}
    void Paused(const AudioSource&) override {}
    void Resumed(const AudioSource&) override {}
    void Stopped(const AudioSource&) override {}
    void VolumeChanged(const AudioSource&) override {}
};

// The current game's audio system: every live source, the backend, and the clock (each game has its own, in its
// engine context). Main thread only.
class Audio {
public:
    // Adds the world's Audio-phase hook that advances every source by the frame's unscaled dt.
    static HookId Install(World& world);
    // null restores the headless backend.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend& backend();
    // Every playing, unpaused source moves on by dt seconds, in creation order.
    static void Advance(double dt);
    static std::size_t sourceCount();
    static std::size_t playingCount();

private:
    friend class AudioSource;
    static void Register(AudioSource& source);
    static void Unregister(AudioSource& source);
};

}  // namespace platform
