// The game in a window: SDL's events become the game's input and app events, the simulation advances in fixed
// steps on the wall clock, and every display frame is drawn at the window's drawable size.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/WindowSettings.h"
#include "platform/backend/sdl/FrameRenderer.h"
#include "platform/backend/sdl/GlWindow.h"
#include "platform/backend/sdl/MixerAudio.h"
#include "platform/backend/sdl/StepClock.h"
#include "platform/backend/sdl/VirtualGamepad.h"
#include "platform/backend/sdl/WindowInput.h"
#include "platform/render/RenderQuality.h"
#include "shell/GameRunner.h"
#include "shell/InputRecorder.h"

class DesktopGame {
public:
    // Before runner.Start(): the window's input is wired into the frames.
    explicit DesktopGame(GameRunner& runner);
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // Starts the game and opens the window. The exit code of a failed start (2, after the one-line message), or 0;
    // a window that cannot open is said on stderr and the game plays on headless.
    int Open();
    // The frames until the game stops (a close, a signal, --frames or --seconds), then the quit, the picture and
    // the report. The process exit code.
    int Run(const std::atomic<bool>* interrupt);

private:
    void Frame(GameRunner& runner);
    void Pump();
    void Handle(const platform::sdl::WindowEvent& event);
    void Draw();
    // Logs the screen when it changed, and always on the first call.
    void FollowWindowSize(bool first = false);
    std::string StopHook();
    // The settings panel's window settings (volume, mute on focus loss, fullscreen) reach the window.
    void ListenToSettings();
    void ApplyGameSettings();
    // The level the renderer draws at, from the command line's, the settings' and the renderer's; logged when it
    // is decided first and whenever the decision changes.
    void ApplyQuality();
    void OpenAudio();

    GameRunner& runner_;
    std::unique_ptr<LiveInputFeed> feed_;
    std::unique_ptr<platform::sdl::GlWindow> window_;
    std::unique_ptr<platform::sdl::FrameRenderer> renderer_;
    // Owned by the game's audio once installed; kept for the volume and the mute on focus loss.
    platform::sdl::MixerAudioBackend* mixer_ = nullptr;
    platform::sdl::WindowInput input_;
    // NIGHTCAP_VIRTUAL_CONTROLLER's pretend controller and its script; unplugged before the controllers close.
    std::unique_ptr<platform::sdl::VirtualGamepadScript> gamepadScript_;
    std::unique_ptr<platform::sdl::VirtualGamepad> gamepad_;
    WindowSettings settings_;
    std::optional<platform::QualityDecision> quality_;  // the level drawn at, once decided
    std::vector<platform::sdl::WindowEvent> events_;
    const std::atomic<bool>* interrupt_ = nullptr;
    std::chrono::steady_clock::time_point last_;
    // The frames drawn and when the first and the last were, for the rate the log gives at the end.
    std::int64_t drawn_ = 0;
    std::chrono::steady_clock::time_point firstDraw_, lastDraw_;
    platform::sdl::StepClock clock_;
    bool minimised_ = false;
    bool quitQueued_ = false;
    bool takeOver_ = false;  // the player's input arrived while the bot plays
    bool headless_ = false;  // no window could be shown: the game plays headless
};
