// The SDL2_mixer backend: one mixer channel per sounding source, clips converted to the device's format once.
#include "platform/backend/sdl/MixerAudio.h"

#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Log.h"
#include "platform/audio/Wav.h"

namespace platform::sdl {

// The mixer is loaded when a sound device is first wanted, not linked: with the codec and sound-server libraries it
// brings along it is most of the process's start-up, and a headless run never plays a sound.
struct MixerLibrary {
    decltype(&::Mix_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&::Mix_CloseAudio) closeAudio = nullptr;
    decltype(&::Mix_AllocateChannels) allocateChannels = nullptr;
    decltype(&::Mix_MasterVolume) masterVolume = nullptr;
    decltype(&::Mix_SetPostMix) setPostMix = nullptr;
    decltype(&::Mix_HaltChannel) haltChannel = nullptr;
    decltype(&::Mix_LoadWAV_RW) loadWavRw = nullptr;
    decltype(&::Mix_QuickLoad_RAW) quickLoadRaw = nullptr;
    decltype(&::Mix_FreeChunk) freeChunk = nullptr;
    decltype(&::Mix_Volume) volume = nullptr;
    decltype(&::Mix_PlayChannel) playChannel = nullptr;
    decltype(&::Mix_Pause) pause = nullptr;
    decltype(&::Mix_Resume) resume = nullptr;
};

namespace {

// SDL2_mixer's run-time name, the same for every 2.x release.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

template <typename F>
bool Resolve(void* library, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(library, name));
    if (out != nullptr) return true;
    error = "no ";
    error += name;
    error += " in ";
    error += kMixerLibrary;
    return false;
}

// The library's entry points, or null and why not. It stays loaded for the process (the sound libraries it brings
// keep threads and state of their own), so opening it again only finds it.
std::unique_ptr<const MixerLibrary> LoadMixer(std::string& error) {
    void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        const char* reason = dlerror();
        error = "cannot load the sound library (";
        error += reason != nullptr ? reason : kMixerLibrary;
        error += ")";
        return nullptr;
    }
    auto mix = std::make_unique<MixerLibrary>();
    const bool all = Resolve(library, "Mix_OpenAudioDevice", mix->openAudioDevice, error) &&
                     Resolve(library, "Mix_CloseAudio", mix->closeAudio, error) &&
                     Resolve(library, "Mix_AllocateChannels", mix->allocateChannels, error) &&
                     Resolve(library, "Mix_MasterVolume", mix->masterVolume, error) &&
                     Resolve(library, "Mix_SetPostMix", mix->setPostMix, error) &&
                     Resolve(library, "Mix_HaltChannel", mix->haltChannel, error) &&
                     Resolve(library, "Mix_LoadWAV_RW", mix->loadWavRw, error) &&
                     Resolve(library, "Mix_QuickLoad_RAW", mix->quickLoadRaw, error) &&
                     Resolve(library, "Mix_FreeChunk", mix->freeChunk, error) &&
                     Resolve(library, "Mix_Volume", mix->volume, error) &&
                     Resolve(library, "Mix_PlayChannel", mix->playChannel, error) &&
                     Resolve(library, "Mix_Pause", mix->pause, error) &&
                     Resolve(library, "Mix_Resume", mix->resume, error);
    if (!all) return nullptr;
    return mix;
}

// Inits the audio subsystem and opens the mixer on the current driver; the SDL error on failure.
bool OpenMixerDevice(const MixerLibrary& mix, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (mix.openAudioDevice(MixerAudioBackend::kFrequency, AUDIO_S16SYS, MixerAudioBackend::kChannels,
                            MixerAudioBackend::kBufferFrames, nullptr, 0) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

MixerAudioBackend::ChunkPtr MixerAudioBackend::Own(Mix_Chunk* chunk) const {
    return ChunkPtr(chunk, ChunkDeleter{mix_->freeChunk});
}

std::unique_ptr<MixerAudioBackend> OpenDesktopAudio(std::string* warning) { return MixerAudioBackend::Open(warning); }

namespace {
// Whether this machine could have a sound device at all: a driver named in SDL_AUDIODRIVER (the dummy one too), a
// sound card, or a sound server's socket. Without any, probing the real drivers only costs time and fills stderr with
// the sound library's own complaints.
bool MayHaveSoundDevice() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named != nullptr && *named != '\0') return true;
    if (std::getenv("PULSE_SERVER") != nullptr) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        const std::filesystem::path dir = runtime;
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return true;
    }
    return false;
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string* warning) {
    const auto give = [warning](std::string line) {
        if (warning != nullptr) *warning = std::move(line);
    };
    const auto noDevice = [&give](const std::string& why) {
        std::string line = "no audio device (";
        line += why;
        line += "): playing silently";
        Log::Warning(line);
        give(std::move(line));
    };
    // Asked first: without a device the mixer library and the sound libraries it brings are not even loaded.
    if (!MayHaveSoundDevice()) {
        noDevice("no sound card or sound server found");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<const MixerLibrary> mix = LoadMixer(error);
    if (mix == nullptr) {
        std::string failed = "no sound: ";
        failed += error;
        Log::Error(failed);
        give(std::move(failed));
        return nullptr;
    }
    if (!OpenMixerDevice(*mix, error)) {
        noDevice(error);
        return nullptr;
    }
    // Opened allowing no changes: SDL converts to exactly the format asked for.
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::make_unique<MixerAudioBackend>(Token{}, std::move(mix), kFrequency, kChannels,
                                               driver != nullptr ? driver : "");
}

MixerAudioBackend::MixerAudioBackend(Token, std::unique_ptr<const MixerLibrary> mix, int frequency, int channels,
                                     std::string driver)
    : mix_(std::move(mix)), frequency_(frequency), channels_(channels), driver_(std::move(driver)) {
    slots_.resize(static_cast<std::size_t>(mix_->allocateChannels(kFirstMixChannels)));
    mix_->masterVolume(MIX_MAX_VOLUME);
    mix_->setPostMix(&MixerAudioBackend::PostMix, this);
}

MixerAudioBackend::~MixerAudioBackend() {
    mix_->setPostMix(nullptr, nullptr);
    mix_->haltChannel(-1);
    // Chunks go before the device: nothing mixes them any more.
    for (ChannelSlot& slot : slots_) slot.tail.reset();
    chunks_.clear();
    mix_->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudioBackend::PostMix(void* self, std::uint8_t* stream, int length) {
    auto& backend = *static_cast<MixerAudioBackend*>(self);
    std::lock_guard lock(backend.tapMutex_);
    if (!backend.tap_) return;
    backend.tap_(std::span<const std::int16_t>(reinterpret_cast<const std::int16_t*>(stream),
                                               static_cast<std::size_t>(length) / sizeof(std::int16_t)));
}

void MixerAudioBackend::SetMixTap(MixTap tap) {
    // The old tap is dropped outside the lock, so its destruction never waits on the mixer.
    MixTap old;
    {
        std::lock_guard lock(tapMutex_);
        old = std::exchange(tap_, std::move(tap));
    }
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto found = chunks_.find(clip.get()); found != chunks_.end()) return found->second.chunk.get();
    // Through a WAV image, so SDL converts rate and channels to the device's once, here.
    const std::vector<std::uint8_t> wav = wav::Encode16(clip->data(), clip->frequency(), clip->channels());
    ChunkPtr chunk = Own(mix_->loadWavRw(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1));
    if (chunk == nullptr) {
        // Said once: the clip stays in the cache without a chunk and plays silently from then on.
        std::string line = "audio clip ";
        line += clip->name();
        line += ": the mixer cannot take it (";
        line += Mix_GetError();
        line += ")";
        Log::Error(line);
    }
    Mix_Chunk* raw = chunk.get();
    chunks_.emplace(clip.get(), CachedClip{clip, std::move(chunk)});
    return raw;
}

int MixerAudioBackend::FreeChannel() {
    // A one-shot the mixer finished keeps its channel until the clock stops the source, so a channel is never
    // shared by two sources.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].owner == nullptr) return static_cast<int>(i);
    }
    const int before = static_cast<int>(slots_.size());
    slots_.resize(static_cast<std::size_t>(mix_->allocateChannels(before * 2)));
    return static_cast<int>(slots_.size()) > before ? before : -1;
}

void MixerAudioBackend::ApplyVolume(int channel, const AudioSource& source) const {
    mix_->volume(channel, static_cast<int>(std::lround(source.volume() * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::ApplyMaster() const {
    mix_->masterVolume(muted_ ? 0 : static_cast<int>(std::lround(masterVolume_ * MIX_MAX_VOLUME)));
}

void MixerAudioBackend::SetMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyMaster();
}

void MixerAudioBackend::SetMuted(bool muted) {
    muted_ = muted;
    ApplyMaster();
}

void MixerAudioBackend::Release(const AudioSource& source) {
    auto found = channelOf_.find(&source);
    if (found == channelOf_.end()) return;
    const int channel = found->second;
    channelOf_.erase(found);
    mix_->haltChannel(channel);
    ChannelSlot& slot = slots_[static_cast<std::size_t>(channel)];
    slot.owner = nullptr;
    slot.tail.reset();
}

void MixerAudioBackend::Started(const AudioSource& source, double time) {
    Release(source);
    if (source.clip() == nullptr) return;
    Mix_Chunk* chunk = ChunkFor(source.clip());
    if (chunk == nullptr) return;
    const int channel = FreeChannel();
    if (channel < 0) return;
    ChannelSlot& slot = slots_[static_cast<std::size_t>(channel)];

    // A start part way in plays the rest from a view into the same samples; a loop still wraps to the start.
    Mix_Chunk* play = chunk;
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(channels_) * sizeof(std::int16_t);
    const auto skip = static_cast<std::uint32_t>(std::max(0.0, time) * frequency_) * frameBytes;
    if (skip > 0 && !source.loop()) {
        if (skip >= chunk->alen) return;
        slot.tail = Own(mix_->quickLoadRaw(chunk->abuf + skip, chunk->alen - skip));
        if (slot.tail != nullptr) play = slot.tail.get();
    }
    ApplyVolume(channel, source);
    if (mix_->playChannel(channel, play, source.loop() ? -1 : 0) < 0) {
        slot.tail.reset();
        return;
    }
    slot.owner = &source;
    channelOf_[&source] = channel;
}

void MixerAudioBackend::Paused(const AudioSource& source) {
    if (auto found = channelOf_.find(&source); found != channelOf_.end()) mix_->pause(found->second);
}

void MixerAudioBackend::Resumed(const AudioSource& source) {
    if (auto found = channelOf_.find(&source); found != channelOf_.end()) {
        mix_->resume(found->second);
    } else if (source.isPlaying()) {
        // Paused before this backend was installed, or its start failed: it starts now.
        Started(source, source.time());
    }
}

void MixerAudioBackend::Stopped(const AudioSource& source) { Release(source); }

void MixerAudioBackend::VolumeChanged(const AudioSource& source) {
    if (auto found = channelOf_.find(&source); found != channelOf_.end()) ApplyVolume(found->second, source);
}

}  // namespace platform::sdl
