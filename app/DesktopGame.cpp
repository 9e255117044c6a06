#include "app/DesktopGame.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <cstdio>
#include <thread>
#include <variant>

#include "data/GameSettings.h"
#include "platform/audio/Audio.h"
#include "platform/scene/Input.h"
#include "platform/io/InputFile.h"
#include "platform/core/Log.h"
#include "platform/backend/sdl/WindowIcon.h"
#include "shell/Main.h"
#include "ui/PauseMenu.h"

namespace {

// Catch-up after a stall (a slow frame, the debugger) is cut at this many steps: the game then runs slower than the
// clock for a moment instead of freezing the window to simulate the backlog.
constexpr int kMaxStepsPerFrame = 8;

// The debug keys that change the game (the test dialogs, a million gold): a player at the window must not come upon
// them by chance, so they pass only with --debug-keys. F1 and F2 only switch the language.
bool IsGatedDebugKey(platform::Key key) {
    return key == platform::Key::F3 || key == platform::Key::F4 || key == platform::Key::F12;
}

bool OffscreenAsked() {
    const char* named = std::getenv("SDL_VIDEODRIVER");
    return named != nullptr && std::string_view(named) == "offscreen";
}

}  // namespace

DesktopGame::DesktopGame(GameRunner& runner) : runner_(runner), clock_(runner.frameStep(), kMaxStepsPerFrame) {
    AppEventHandlers handlers;
    handlers.pause = [](bool paused) {
        if (Main* main = GameRunner::FindMain()) main->OnApplicationPause(paused);
    };
    handlers.focus = [](bool focused) {
        if (Main* main = GameRunner::FindMain()) main->OnApplicationFocus(focused);
    };
    handlers.quit = [&runner] { runner.RequestQuit(); };
    // What the window feeds goes into the run's recording, after the script's events of the same frame.
    feed_ = std::make_unique<LiveInputFeed>(std::move(handlers), runner.recorder());
    runner.SetLiveInput([this](double now) {
        // Inside the frame, before the bot's turn: the bot's finger lifts where the game sees it.
        if (takeOver_) {
            if (PlayerBot* bot = runner_.bot(); bot != nullptr && bot->playing()) bot->TakeOver();
            takeOver_ = false;
        }
        feed_->Poll(now);
    });
    runner.SetFrameDriver([this](GameRunner& r) { Frame(r); });
    runner.SetStopHook([this](GameRunner&) { return StopHook(); });
    // A fresh game is a new world: the sound device moves over to it, and it learns the window's size.
    runner.SetStartOverHooks(
        [this] {
            if (mixer_ == nullptr) return;
            platform::Audio::SetBackend(nullptr);
            mixer_ = nullptr;
        },
        [this] {
            if (!window_ || headless_) return;
            FollowWindowSize();
            OpenAudio();
            ListenToSettings();
            ApplyQuality();
        });
}

void DesktopGame::OpenAudio() {
    // Without a device there is no mixer: the game keeps its headless backend and plays silently (Open said so).
    std::string audioWarning;
    if (auto audio = platform::sdl::OpenDesktopAudio(&audioWarning)) {
        mixer_ = audio.get();
        mixer_->SetMasterVolume(settings_.volume);
        platform::Audio::SetBackend(std::move(audio));
    }
}

void DesktopGame::ListenToSettings() {
    GameSettings::instance().SetWindowListener([this] { ApplyGameSettings(); });
}

void DesktopGame::ApplyQuality() {
    GameSettings& game = GameSettings::instance();
    settings_.quality = game.storedQuality();
    if (!renderer_ || !window_) return;
    // The game holds --quality until a level is picked in the settings.
    const platform::QualityDecision decision =
        platform::DecideQuality(game.runQuality(), settings_.quality, window_->glRenderer());
    const bool changed = !quality_ || quality_->quality != decision.quality || quality_->reason != decision.reason;
    quality_ = decision;
    renderer_->SetQuality(decision.quality);
    GameSettings::instance().SetQualityInUse(decision.quality);
    if (changed) platform::Log::Info(platform::QualityLogLine(decision));
}

void DesktopGame::ApplyGameSettings() {
    const GameSettings& game = GameSettings::instance();
    ApplyQuality();
    settings_.volume = game.volume();
    if (mixer_ != nullptr) mixer_->SetMasterVolume(settings_.volume);
    // Turned off while in the background: heard again at once.
    if (settings_.muteOnFocusLoss && !game.muteOnFocusLoss() && mixer_ != nullptr) mixer_->SetMuted(false);
    settings_.muteOnFocusLoss = game.muteOnFocusLoss();
    if (window_ && window_->fullscreen() != game.fullscreen()) {
        window_->SetFullscreen(game.fullscreen());
        FollowWindowSize();
    }
    settings_.fullscreen = window_ ? window_->fullscreen() : game.fullscreen();
}

DesktopGame::~DesktopGame() {
    // The mixer's device closes before SDL goes; the game's audio falls back to the silent clock.
    if (mixer_ != nullptr) {
        runner_.game().MakeCurrent();
        platform::Audio::SetBackend(nullptr);
        mixer_ = nullptr;
    }
    renderer_.reset();
    window_.reset();
}

namespace {

// NIGHTCAP_VIRTUAL_CONTROLLER names a script of a pretend controller's stick and buttons: "" or why it cannot play.
std::string LoadGamepadScript(std::unique_ptr<platform::sdl::VirtualGamepadScript>& script) {
    const char* file = std::getenv("NIGHTCAP_VIRTUAL_CONTROLLER");
    if (file == nullptr || *file == '\0') return {};
    std::string error;
    const auto text = platform::input_file::Read(file, &error);
    if (!text) return std::string("NIGHTCAP_VIRTUAL_CONTROLLER: ") + error;
    auto parsed = platform::sdl::VirtualGamepadScript::Parse(*text);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        return std::string("NIGHTCAP_VIRTUAL_CONTROLLER ") + file + ": " + *problem;
    }
    script = std::make_unique<platform::sdl::VirtualGamepadScript>(std::move(std::get<0>(parsed)));
    return {};
}

}  // namespace

int DesktopGame::Open() {
    // Before the start, like the command line's files: nothing is written for a bad one.
    if (std::string error = LoadGamepadScript(gamepadScript_); !error.empty()) {
        std::fprintf(stderr, "nightcap: %s\n", error.c_str());
        return 2;
    }
    if (std::string error = runner_.Start(); !error.empty()) {
        std::fprintf(stderr, "nightcap: %s\n", error.c_str());
        return 2;
    }
    const LaunchOptions& options = runner_.options();
    settings_ = WindowSettings::Load();
    // The command line's size wins over the remembered one.
    if (options.sizeGiven) {
        settings_.width = options.width;
        settings_.height = options.height;
    }
    std::string error;
    window_ = platform::sdl::GlWindow::Create({.width = settings_.width,
                                               .height = settings_.height,
                                               .shown = true,
                                               .resizable = true,
                                               .vsync = true,
                                               .fullscreen = settings_.fullscreen,
                                               // Ours end the run the way a close does.
                                               .keepSignalHandlers = true},
                                              &error);
    if (!window_) {
        // A display was named but cannot be used: the game is started, so it plays on headless.
        std::fprintf(stderr, "nightcap: cannot open the window (%s): running headless\n", error.c_str());
        return 0;
    }
    const platform::sdl::Picture icon = platform::sdl::DrawIcon(64);
    window_->SetIcon(icon.width, icon.rgba.data());
    renderer_ = std::make_unique<platform::sdl::FrameRenderer>();
    if (error = renderer_->Init(); !error.empty()) {
        std::fprintf(stderr, "nightcap: cannot draw in the window (%s): running headless\n", error.c_str());
        renderer_.reset();
        window_.reset();
        return 0;
    }
    // SDL falls back to its offscreen driver when the named display cannot be reached: no one would see the window.
    if (window_->videoDriver() == "offscreen" && !OffscreenAsked()) {
        std::fputs("nightcap: cannot open the window (the display cannot be reached): running headless\n", stderr);
        headless_ = true;  // the window stays for --screenshot, drawn offscreen
        ApplyQuality();
        return 0;
    }
    std::string line = "window: video driver ";
    line += window_->videoDriver();
    line += ", OpenGL ";
    line += window_->glVersion();
    line += ", renderer ";
    line += window_->glRenderer();
    platform::Log::Info(line);

    // Sound, once SDL is up.
    OpenAudio();
    ListenToSettings();
    ApplyQuality();

    // Controllers only now, in a window that is seen: a headless run never starts SDL's controller subsystem. A
    // scripted controller plays whether or not the window has the focus.
    if (std::string why = input_.StartControllers(gamepadScript_ != nullptr); !why.empty()) {
        platform::Log::Info("window: no game controllers (" + why + ")");
    } else if (gamepadScript_) {
        gamepad_ = std::make_unique<platform::sdl::VirtualGamepad>();
    }

    FollowWindowSize(true);
    // The fractions of the screen replay on a screen of the same pixels.
    runner_.NoteRecordedScreen();
    // A player at the window was away since the last save: the bar works through that time behind the loading bar,
    // which the window keeps showing (and answering) meanwhile.
    runner_.CountAwayFromClock();
    runner_.SetAwayView([this] {
        Pump();
        if (!minimised_) Draw();
    });
    last_ = std::chrono::steady_clock::now();
    // The first frame steps and draws at once rather than waiting a step's time for the clock to owe one.
    clock_.OweOneStep();
    return 0;
}

int DesktopGame::Run(const std::atomic<bool>* interrupt) {
    if (!window_ || headless_) {
        runner_.SetFrameDriver({});
        if (!window_) runner_.SetStopHook({});
        return runner_.RunStarted(interrupt);
    }
    interrupt_ = interrupt;
    const int status = runner_.RunStarted();
    // A refused write is logged by the store; the window then opens with the settings it had before.
    (void)settings_.Save();
    if (drawn_ > 1) {
        // How fast the window drew (at most the step rate: a frame is drawn only when a step is due).
        const double seconds = std::chrono::duration<double>(lastDraw_ - firstDraw_).count();
        const double rate = seconds > 0 ? static_cast<double>(drawn_ - 1) / seconds : 0.0;
        char line[160];
        std::snprintf(line, sizeof line, "window: %lld frames drawn in %.1f s (%.1f a second)",
                      static_cast<long long>(drawn_), seconds, rate);
        platform::Log::Info(line);
    }
    return status;
}

// The game's screen is the drawable (pixels, more than the window's points on high-DPI screens): the canvas scaler
// and the camera read it.
void DesktopGame::FollowWindowSize(bool first) {
    const int drawableWidth = window_->drawableWidth(), drawableHeight = window_->drawableHeight();
    if (first || drawableWidth != platform::Screen::width() || drawableHeight != platform::Screen::height()) {
        // What the interface is laid out on from the next frame; also what a watcher of the log waits for.
        std::string line = "window: the screen is ";
        line += std::to_string(drawableWidth);
        line += 'x';
        line += std::to_string(drawableHeight);
        line += window_->fullscreen() ? " (fullscreen)" : " (windowed)";
        platform::Log::Info(line);
    }
    platform::Screen::SetSize(drawableWidth, drawableHeight);
    input_.SetGeometry(window_->width(), window_->height(), drawableWidth, drawableHeight);
    if (!window_->fullscreen() && !minimised_) {
        settings_.width = window_->width();
        settings_.height = window_->height();
    }
}

void DesktopGame::Handle(const platform::sdl::WindowEvent& event) {
    using Type = platform::sdl::WindowEvent::Type;
    auto fraction = [](float pixels, int size) { return pixels / static_cast<float>(size); };
    // The player's own hand takes the game from the bot, in the frame that plays it.
    auto playerInput = [this] { takeOver_ = runner_.bot() != nullptr; };
    switch (event.type) {
        case Type::PointerDown:
        case Type::PointerMove:
            playerInput();
            feed_->Push({.type = event.type == Type::PointerDown ? InputEventType::Down : InputEventType::Move,
                         .x = fraction(event.x, platform::Screen::width()),
                         .y = fraction(event.y, platform::Screen::height())},
                        event.ownFrame);
            break;
        case Type::PointerUp:
            playerInput();
            feed_->Push({.type = InputEventType::Up});
            break;
        case Type::Key:
            if (IsGatedDebugKey(event.key) && !runner_.options().debugKeys) {
                std::string line = "window: ";
                line += platform::KeyName(event.key);
                line += " is a debug key: start the game with --debug-keys to use it";
                platform::Log::Info(line);
                break;
            }
            playerInput();
            feed_->Push({.type = InputEventType::Key, .key = event.key});
            break;
        case Type::FocusGained:
            if (mixer_ != nullptr && settings_.muteOnFocusLoss) mixer_->SetMuted(false);
            feed_->Push({.type = InputEventType::FocusOn});
            break;
        case Type::FocusLost:
            if (mixer_ != nullptr && settings_.muteOnFocusLoss) mixer_->SetMuted(true);
            feed_->Push({.type = InputEventType::FocusOff});
            break;
        case Type::Minimised:
            platform::Log::Info("window: minimised");
            if (!minimised_) feed_->Push({.type = InputEventType::Pause});
            minimised_ = true;
            break;
        case Type::Restored:
            platform::Log::Info("window: restored");
            if (minimised_) feed_->Push({.type = InputEventType::Resume});
            minimised_ = false;
            // The time spent minimised is not owed to the game.
            last_ = std::chrono::steady_clock::now();
            clock_.Reset();
            break;
        case Type::Close:
            platform::Log::Info("window: closed");
            if (!quitQueued_) feed_->Push({.type = InputEventType::Quit});
            quitQueued_ = true;
            break;
        case Type::ControllerAdded: platform::Log::Info("window: game controller connected: " + event.name); break;
        case Type::ControllerRemoved: platform::Log::Info("window: game controller disconnected: " + event.name); break;
        case Type::Resized: FollowWindowSize(); break;
        case Type::Fullscreen:
            window_->SetFullscreen(!window_->fullscreen());
            settings_.fullscreen = window_->fullscreen();
            FollowWindowSize();
            // The settings panel shows it, and it is stored as the panel's choice would be.
            GameSettings::instance().SetFullscreen(settings_.fullscreen);
            break;
    }
}

void DesktopGame::Pump() {
    // The pretend controller moves on the game's clock; SDL's events of it come with the poll below.
    if (gamepad_) {
        if (std::string error = gamepadScript_->Play(feed_->lastFrameTime(), *gamepad_); !error.empty()) {
            platform::Log::Error("NIGHTCAP_VIRTUAL_CONTROLLER " + error);
        }
    }
    events_.clear();
    // Under the menu the arrows move its focus; a keyboard drag under way lifts.
    input_.SetSteering(!PauseMenu::IsOpenNow(), events_);
    for (const auto& lifted : events_) Handle(lifted);
    events_.clear();
    for (bool more = true; more;) {
        more = input_.PollOne(events_);
        for (const auto& mapped : events_) Handle(mapped);
        events_.clear();
    }
    if (interrupt_ != nullptr && interrupt_->load()) Handle({.type = platform::sdl::WindowEvent::Type::Close});
}

void DesktopGame::Frame(GameRunner& runner) {
    Pump();
    if (minimised_ && feed_->empty()) {
        // Minimised: nothing is seen, and the game was paused (and saved) on the way down; simulating on would
        // spend the machine's power on frames nobody sees and earn gold the paused game must not. Wait for the
        // window to come back (or a close, or a signal, checked a few times a second).
        platform::sdl::WindowInput::Wait(250);
        last_ = std::chrono::steady_clock::now();
        clock_.Reset();
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    int due = clock_.Advance(std::chrono::duration<double>(now - last_).count());
    last_ = now;
    // A pause, a focus change or a quit waits in the feed for a step: it gets one even when the clock owes none.
    if (due == 0 && !feed_->empty() && (minimised_ || quitQueued_)) due = 1;
    int steps = 0;
    for (; steps < due && !runner.ShouldStop(); ++steps) runner.StepFrame();
    if (runner.ShouldStop() || minimised_) return;
    if (steps > 0) {
        Draw();
    } else {
        // Nothing new to show: sleep until the next step is due rather than spin (vsync may be off or absent).
        std::this_thread::sleep_for(std::chrono::duration<double>(clock_.untilNext()));
    }
}

void DesktopGame::Draw() {
    const int width = window_->drawableWidth(), height = window_->drawableHeight();
    renderer_->Render(runner_.game().world(), width, height);
    renderer_->Present(width, height);
    window_->Swap();
    lastDraw_ = std::chrono::steady_clock::now();
    if (drawn_++ == 0) firstDraw_ = lastDraw_;
}

// The frame shown when the run stops, as the picture asked for.
std::string DesktopGame::StopHook() {
    const std::string& file = runner_.options().screenshotFile;
    if (file.empty() || !window_) return {};
    renderer_->Render(runner_.game().world(), window_->drawableWidth(), window_->drawableHeight());
    return platform::sdl::WritePng(renderer_->ReadPicture(), file);
}
