// One run of the game from checked launch options: settings, world, scene, frame loop, quit and report.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/GameWorld.h"
#include "platform/core/Json.h"
#include "platform/io/FolderLock.h"
#include "autoplay/PlayerBot.h"
#include "shell/InputRecorder.h"
#include "shell/InputScript.h"
#include "shell/LaunchOptions.h"
#include "shell/OfflineRun.h"
#include "shell/RunObserver.h"
#include "shell/RunReport.h"

class Main;

class GameRunner {
public:
    static constexpr const char* kScene = "Scenes/Main";
    // The bar itself; a resources folder without it runs the shell alone.
    static constexpr const char* kBarScene = "Scenes/Bar";

    // `options` must have passed Check. `builtInResDir` is the resources root when neither --res nor
    // NIGHTCAP_RES_DIR names one.
    explicit GameRunner(LaunchOptions options, std::string builtInResDir = {});
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    // Applies the settings, builds the world and loads the scene, checks the data the game runs on (the
    // configuration, the upgrade and language tables); then makes the data folder. "" on success, else the one-line
    // error naming the file and the problem (and nothing was written).
    std::string Start();
    // One frame of 1/fps seconds. The first one starts the game; when the save was made a while ago (a window) or
    // --away asks, the time away then runs through the bar inside it (see OfflineRun), without counting frames.
    void StepFrame();
    // A frame or time limit is reached, or a quit was asked for.
    bool ShouldStop() const;
    void RequestQuit() { quitRequested_ = true; }
    // At the end of the frame: the save is kept aside (FreshStart) and a fresh game replaces this one, on the same
    // data folder, script, recording and report; the run's clock goes on from where it was.
    void RequestStartOver() { startOverRequested_ = true; }
    // Around the swap of games: before the old one goes (it is current), after the new one is built (current).
    void SetStartOverHooks(std::function<void()> before, std::function<void()> after) {
        beforeStartOver_ = std::move(before);
        afterStartOver_ = std::move(after);
    }
    // Simulated seconds of play in the whole run: across fresh starts, less the time away run through before play.
    double Now() const;
    // Quits the way the app quits (Main's quit handler saves) and returns the report.
    platform::Json Finish();

    // Start, frames until ShouldStop (or until *interrupt turns true), Finish, and the report written where
    // asked. The process exit code: 0; 1 when the save at quit, the report, the UI dump or an analytics line could
    // not be written; 2 when the run could not start (also when another run holds the data folder).
    int Run(const std::atomic<bool>* interrupt = nullptr);
    // Run after a successful Start. An exception that escapes a frame is logged, the game quits the way the app
    // quits (saving), the one-line message goes to stderr and the exit code is 1.
    int RunStarted(const std::atomic<bool>* interrupt = nullptr);

    // Runs once the frames are over, before the game quits: what the window shows at the end (a picture).
    // Returns "" or the one-line error, which makes the exit code 1.
    void SetStopHook(std::function<std::string(GameRunner&)> hook) { stopHook_ = std::move(hook); }
    // Before Start: input of a live source (a window), fed in every frame's PollInput phase after the script's
    // and before the bot's, with the frame's simulated time.
    void SetLiveInput(std::function<void(double now)> poll) { liveInput_ = std::move(poll); }
    // Before the first frame: called about 10 times a wall second while the time away runs, to show the loading
    // bar.
    void SetAwayView(std::function<void()> show) { awayView_ = std::move(show); }
    // Before the first frame, by a window that opened: the time since the save counts without --away.
    void CountAwayFromClock() { awayFromClock_ = true; }
    // Replaces one StepFrame of RunStarted's loop: a window steps as many frames as its clock has due (none while
    // it waits), checking ShouldStop between them, and draws.
    void SetFrameDriver(std::function<void(GameRunner&)> driver) { frameDriver_ = std::move(driver); }
    const LaunchOptions& options() const { return options_; }
    // The seed this run plays with: --seed's, else one drawn from the clock when the runner was made.
    std::uint64_t seed() const { return seed_; }
    // Runs the bar through `plan`'s time away now (the loading bar, then the dialog); what it brought.
    const OfflineResult& RunAway(const OfflinePlan& plan);
    // What the time away brought (all zero when none ran).
    const OfflineResult& offline() const { return offline_; }

    Framework::GameWorld& game() { return *game_; }
    std::int64_t frames() const { return frames_; }
    float frameStep() const { return dt_; }
    // Main of the loaded scene, or nullptr.
    static Main* FindMain();
    // The built-in player of --autoplay, or nullptr. A window's own input calls its TakeOver to play itself.
    PlayerBot* bot() { return bot_.get(); }
    // The player of --script (after Start): how many of its events have played.
    const InputScriptPlayer* scriptPlayer() const { return player_.get(); }
    // The recording of --record, or nullptr: every event the game was fed (the script's, a window's, the bot's
    // touches), in the order and the frame it played. Written when the run ends.
    InputRecorder* recorder() { return recorder_.get(); }
    // The recording's header names the screen the game lays itself out on now (its fractions are of it) and the
    // seed; Start sets it, and a window again once its size is known.
    void NoteRecordedScreen();
    const RunObserver& observer() const { return observer_; }
    // Why the save at quit failed (after Finish); empty when it went through.
    const std::string& quitSaveFailure() const { return quitSaveFailure_; }

private:
    void ApplySettings();
    // Takes the data folder's lock for the whole run; "" or the one-line error.
    std::string LockDataFolder();
    // The game: world, settings, checks, hooks, scenes. "" or the one-line error.
    std::string BuildGame();
    void StartOver();
    // After the first frame: the plan from the loaded save, and the run through it.
    void RunTimeAway();

    LaunchOptions options_;
    // --quality, until a level is picked in the settings.
    std::optional<platform::QualityChoice> runQuality_;
    std::uint64_t seed_;
    std::string builtInResDir_;
    float dt_;
    // Declared before the game, so it is let go only after the game (and its store) has closed.
    std::optional<platform::FolderLock> dataLock_;
    std::unique_ptr<ErrorLogCollector> errors_;
    std::unique_ptr<Framework::GameWorld> game_;
    std::unique_ptr<InputScriptPlayer> player_;
    std::unique_ptr<PlayerBot> bot_;
    std::unique_ptr<InputRecorder> recorder_;
    double lastInputAt_ = -1;  // the simulated time of the last frame whose input was fed
    bool awayChecked_ = false;
    bool awayFromClock_ = false;
    const std::atomic<bool>* interrupt_ = nullptr;  // RunStarted's
    bool inAway_ = false;  // the time away is running: no input, no bot, no watching
    double awayClock_ = 0;  // seconds the world's clock ran during the time away
    OfflineResult offline_;
    std::function<void()> awayView_;
    RunObserver observer_;
    std::int64_t frames_ = 0;
    bool quitRequested_ = false;
    bool startOverRequested_ = false;
    double timeBase_ = 0;  // the run's seconds before the current game began
    std::function<void()> beforeStartOver_;
    std::function<void()> afterStartOver_;
    bool finished_ = false;
    std::string quitSaveFailure_;
    std::function<std::string(GameRunner&)> stopHook_;
    std::function<void(double)> liveInput_;
    std::function<void(GameRunner&)> frameDriver_;
    std::chrono::steady_clock::time_point wallStart_;
};

// Writes the report to stdout ("-") or to a file (see platform::output::WriteFile); "" or the one-line error.
[[nodiscard]] std::string WriteRunReport(const platform::Json& report, const std::string& target);
