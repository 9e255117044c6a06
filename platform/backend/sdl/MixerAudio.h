// Desktop sound: an AudioBackend that plays the sources' clips on SDL2_mixer channels.
//
// How the desktop loop installs it, once, after SDL is up and before the game makes its first sound:
//
//     std::string warning;
//     std::unique_ptr<platform::sdl::MixerAudioBackend> audio = platform::sdl::OpenDesktopAudio(&warning);
//     platform::sdl::MixerAudioBackend* mixer = audio.get();   // for mute and volume, owned by Audio from here on
//     if (audio) platform::Audio::SetBackend(std::move(audio));
//     ...
//     mixer->SetMuted(true / false);        // window focus lost / regained
//     mixer->SetMasterVolume(0..1);         // the volume setting
//     ...
//     platform::Audio::SetBackend(nullptr); // before SDL_Quit: closes the device
//
// Without a sound device there is no backend: the game keeps the headless one and plays silently, as it does
// headless, and Open says so in one warning line (*warning gets the same line, already logged: the caller need not
// log it again). SDL's "dummy" driver is opened only when SDL_AUDIODRIVER names it (the tests listen to the mix
// through it): as a stand-in it would only cost a mixing thread, the mixer's copies of every clip and a slow close.
// The sound switch of the player record needs nothing here: the game's sound system keeps effects from starting and
// holds the music paused while it is off, and the backend mirrors the sources.
// The mixer device belongs to the process: one backend open at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/Audio.h"

struct Mix_Chunk;

namespace platform::sdl {

struct MixerLibrary;  // SDL2_mixer's entry points, loaded by Open

class MixerAudioBackend final : public AudioBackend {
public:
    // What the mixer asks of the device: CD rate, 16-bit stereo, short buffers for short effects.
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBufferFrames = 1024;
    static constexpr int kFirstMixChannels = 16;

private:
    // Only Open makes one.
    struct Token {
        explicit Token() = default;
    };

public:
    MixerAudioBackend(Token, std::unique_ptr<const MixerLibrary> mix, int frequency, int channels, std::string driver);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    // Loads the mixer library, inits SDL's audio and opens the mixer on the sound device. Null when there is no
    // device (a warning, see above) or the library cannot be loaded (an error); the reason is logged and in
    // *warning, and the caller keeps the headless backend.
    static std::unique_ptr<MixerAudioBackend> Open(std::string* warning = nullptr);

    std::string_view name() const override { return "sdl_mixer"; }
    void Started(const AudioSource& source, double time) override;
    void Paused(const AudioSource& source) override;
    void Resumed(const AudioSource& source) override;
    void Stopped(const AudioSource& source) override;
    void VolumeChanged(const AudioSource& source) override;

    // Scales every sound, 0..1 (clamped).
    void SetMasterVolume(float volume);
    float masterVolume() const { return masterVolume_; }
    // Silences everything without stopping anything (the window mutes while it is in the background).
    void SetMuted(bool muted);
    bool muted() const { return muted_; }

    // Hands every mixed buffer (interleaved 16-bit, channels() per frame, after volume and mute) to tap, on the
    // mixer's thread; the span is valid during the call only. Empty removes the tap. The tap must not call back
    // into this backend.
    using MixTap = std::function<void(std::span<const std::int16_t>)>;
    void SetMixTap(MixTap tap);

    // The device as opened.
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    const std::string& driver() const { return driver_; }
    // Sources with a mixer channel (playing or paused).
    std::size_t activeChannels() const { return channelOf_.size(); }
    // Clips converted so far (each once, however often it plays).
    std::size_t cachedClips() const { return chunks_.size(); }

private:
    struct ChunkDeleter {
        ChunkDeleter() noexcept : free(nullptr) {}
        explicit ChunkDeleter(void (*freeChunk)(Mix_Chunk*)) noexcept : free(freeChunk) {}
        void operator()(Mix_Chunk* chunk) const { free(chunk); }
        void (*free)(Mix_Chunk*);  // every non-null chunk is made by Own, which sets it
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    struct CachedClip {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
        ChunkPtr chunk;  // null: the mixer could not take the clip
    };
    struct ChannelSlot {
        const AudioSource* owner = nullptr;
        ChunkPtr tail;  // a start part way into the clip: a view into the cached chunk's samples
    };

    static void PostMix(void* self, std::uint8_t* stream, int length);
    ChunkPtr Own(Mix_Chunk* chunk) const;
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int FreeChannel();
    void ApplyVolume(int channel, const AudioSource& source) const;
    void ApplyMaster() const;
    void Release(const AudioSource& source);

    std::unique_ptr<const MixerLibrary> mix_;
    int frequency_;
    int channels_;
    std::string driver_;
    float masterVolume_ = 1;
    bool muted_ = false;
    std::unordered_map<const AudioClip*, CachedClip> chunks_;
    std::vector<ChannelSlot> slots_;
    std::unordered_map<const AudioSource*, int> channelOf_;

    std::mutex tapMutex_;  // the tap is set on the main thread and called on the mixer's
    MixTap tap_;
};

// The factory the desktop loop calls (see the top of this file).
std::unique_ptr<MixerAudioBackend> OpenDesktopAudio(std::string* warning = nullptr);

}  // namespace platform::sdl
