// The window's sound device opened and closed, as a start and a quit do it: on this machine as it is (without a
// sound card or server that is no device at all) and on SDL's dummy driver, which mixes on a thread of its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "platform/backend/sdl/MixerAudio.h"
#include "platform/core/Log.h"

namespace {

// SDL_AUDIODRIVER as the case wants it for the benchmark's run, then as it was.
class AudioDriverSetting {
public:
    explicit AudioDriverSetting(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        if (driver != nullptr) ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverSetting() {
        if (old_) ::setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
        else ::unsetenv("SDL_AUDIODRIVER");
    }
    AudioDriverSetting(const AudioDriverSetting&) = delete;
    AudioDriverSetting& operator=(const AudioDriverSetting&) = delete;

private:
    std::optional<std::string> old_;
};

void OpenAndClose(benchmark::State& state, const char* driver) {
    platform::Log::SetEcho(false);
    const AudioDriverSetting setting(driver);
    if (SDL_Init(0) != 0) {
        state.SkipWithError("SDL does not start");
        return;
    }
    bool opened = false;
    for (auto _ : state) {
        std::unique_ptr<platform::sdl::MixerAudioBackend> audio = platform::sdl::OpenDesktopAudio();
        opened = audio != nullptr;
        audio.reset();  // the quit's close
    }
    state.SetLabel(opened ? "a device opened" : "no device");
    SDL_Quit();
}

void BM_SoundDeviceOpenAndCloseOnThisMachine(benchmark::State& state) { OpenAndClose(state, nullptr); }
BENCHMARK(BM_SoundDeviceOpenAndCloseOnThisMachine)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoundDeviceOpenAndCloseOnTheDummyDriver(benchmark::State& state) { OpenAndClose(state, "dummy"); }
BENCHMARK(BM_SoundDeviceOpenAndCloseOnTheDummyDriver)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
