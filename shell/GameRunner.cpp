// The headless run: settings into the platform, the world and scene, the frame loop, quit and report.
#include "shell/GameRunner.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "data/DataManager.h"
#include "data/FreshStart.h"
#include "data/GameConfiguration.h"
#include "data/GameSettings.h"
#include "data/LocalizationManager.h"
#include "bar/BarManager.h"
#include "data/PlayerDataManager.h"
#include "platform/scene/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/FolderLock.h"
#include "platform/io/InputFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/core/Log.h"
#include "platform/navigation/Navigation.h"
#include "platform/io/OutputFile.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Time.h"
#include "platform/scene/World.h"
#include "shell/Main.h"
#include "shell/ShellComponents.h"
#include "shell/UIProbe.h"
#include "ui/PauseMenu.h"

GameRunner::GameRunner(LaunchOptions options, std::string builtInResDir)
    : options_(std::move(options)),
      seed_(options_.seed ? *options_.seed : SeedFromClock()),
      builtInResDir_(std::move(builtInResDir)),
      dt_(static_cast<float>(1.0 / options_.fps)) {
    runQuality_ = options_.quality;
    if (!options_.recordFile.empty()) recorder_ = std::make_unique<InputRecorder>();
}

GameRunner::~GameRunner() {
    bot_.reset();
    recorder_.reset();
    player_.reset();
    game_.reset();
    errors_.reset();
    // The log is the process's own (stderr), not the game's.
    platform::Log::SetEchoLevel(platform::LogLevel::Info);
}

Main* GameRunner::FindMain() {
    if (!platform::World::HasCurrent()) return nullptr;
    return platform::GameObject::FindObjectOfType<Main>();
}

void GameRunner::ApplySettings() {
    // Headless runs keep stderr for what needs attention.
    platform::Log::SetEchoLevel(options_.verbose ? platform::LogLevel::Info : platform::LogLevel::Warning);
    game_->MakeCurrent();
    if (!options_.resDir.empty()) {
        platform::Resources::SetRoot(options_.resDir);
    } else if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); (env == nullptr || *env == '\0') && !builtInResDir_.empty()) {
        platform::Resources::SetRoot(builtInResDir_);
    } else {
        platform::Resources::SetRoot({});
    }
    platform::Application::SetPersistentDataPath(options_.EffectiveDataDir());
    platform::Application::SetDeviceLanguage(options_.language.empty() ? platform::Application::LanguageFromEnvironment()
                                                                       : options_.language);
    GameConfiguration::SetOverrideFile(options_.configFile);
    platform::Analytics::SetFile(options_.analyticsFile);
    // The interface lays itself out on the screen it is shown on; without a size, the reference screen.
    if (options_.sizeGiven) {
        platform::Screen::SetSize(options_.width, options_.height);
    } else {
        platform::Screen::SetSize(platform::Screen::kReferenceWidth, platform::Screen::kReferenceHeight);
    }
}

std::string GameRunner::LockDataFolder() {
    const std::string data = options_.EffectiveDataDir();
    std::string error;
    bool inUse = false;
    dataLock_ = platform::FolderLock::Take(data, &error, &inUse);
    if (dataLock_) return {};
    if (inUse) {
        return "the data folder '" + data +
               "' is in use by another running copy of the game; nothing was changed: quit that one first";
    }
    return "cannot lock the data folder '" + data + "' (" + error + "); nothing was changed";
}

// The run's clock: the games of this run one after another (a start over goes on from the old game's time), less
// the time away run through before play.
double GameRunner::Now() const {
    return timeBase_ + (game_ ? game_->world().time().unscaledTime - awayClock_ : 0.0);
}

std::string GameRunner::Start() {
    wallStart_ = std::chrono::steady_clock::now();
    errors_ = std::make_unique<ErrorLogCollector>();
    return BuildGame();
}

std::string GameRunner::BuildGame() {
    // The game first: every setting below is the game's own.
    game_ = std::make_unique<Framework::GameWorld>(Framework::GameWorldOptions{.virtualClock = true, .seed = seed_});
    ApplySettings();
    // The data the game runs on, checked before anything is written. Playing on would not be honest: a damaged
    // configuration may send the save elsewhere or unciphered, a mistyped price would make a level free, a damaged
    // language table leaves every text "NON ID", and the save made from such a game would carry it on.
    if (std::string problem = GameConfiguration::Check(); !problem.empty()) return "the configuration " + problem;
    // One game per data folder: a second one would overwrite the first's saves and delete its staged files. A
    // folder not there yet is locked once made, before anything is written into it.
    // A fresh game built in place (Start over) keeps the lock this run already holds.
    if (!dataLock_ && platform::fs::IsDirectory(options_.EffectiveDataDir())) {
        if (std::string error = LockDataFolder(); !error.empty()) return error;
    }
    // A save the game may not open stops the start before anything is read or written.
    if (std::string error = PlayerDataManager::CheckSaveAccess(options_.EffectiveDataDir(),
                                                               GameConfiguration::Load().value_or(GameConfiguration{}));
        !error.empty()) {
        return error;
    }
    platform::World& world = game_->world();
    RegisterGameComponents(world.registry());
    NoteRecordedScreen();

    AppEventHandlers handlers;
    handlers.locate = [](std::string_view path, std::string* why) { return UIProbe::ElementCentre(path, why); };
    handlers.pause = [](bool paused) {
        if (Main* main = FindMain()) main->OnApplicationPause(paused);
    };
    handlers.focus = [](bool focused) {
        if (Main* main = FindMain()) main->OnApplicationFocus(focused);
    };
    handlers.quit = [this] { RequestQuit(); };
    // The script goes on where it was when a fresh game replaces the old one.
    if (!player_) player_ = std::make_unique<InputScriptPlayer>(options_.script, std::move(handlers));
    PauseMenu::instance().SetDoor({[this] { RequestQuit(); }, [this] { RequestStartOver(); }});
    // After the world's own input hook, which begins the frame.
    world.AddPhaseHook(platform::FramePhase::PollInput, [this, played = player_->played()]() mutable {
        if (inAway_) return;
        const double now = Now();
        lastInputAt_ = now;
        player_->Poll(now);
        // The script's events go into the recording as written (a tap stays a tap), in the frame that played them.
        if (!recorder_) return;
        const auto& events = options_.script.events();
        for (; played < player_->played() && played < events.size(); ++played) recorder_->Record(now, events[played]);
    });
    if (liveInput_) {
        world.AddPhaseHook(platform::FramePhase::PollInput, [this] {
            if (!inAway_) liveInput_(Now());
        });
    }
    if (options_.autoplay) {
        bot_ = std::make_unique<PlayerBot>();
        if (recorder_) {
            // The bot plays through its touches alone, so the recording of them replays its game without it.
            bot_->SetTouchListener([this, recorder = recorder_.get()](BotFinger::Touch touch, platform::Vector2 at) {
                const InputEventType type = touch == BotFinger::Touch::Down ? InputEventType::Down
                                            : touch == BotFinger::Touch::Move ? InputEventType::Move
                                                                              : InputEventType::Up;
                recorder->Record(Now(), InputEvent{.type = type, .x = at.x, .y = at.y});
            });
        }
        // After the script's hook: a scripted (or real) touch in the frame takes the game over from the bot.
        world.AddPhaseHook(platform::FramePhase::PollInput, [this, bot = bot_.get()] {
            if (!inAway_) bot->Poll(Now());
        });
    }
    world.AddPhaseHook(platform::FramePhase::LateFrame, [this] {
        if (!inAway_) observer_.Step(Now());
    });

    if (auto loaded = world.LoadScene(kScene); !loaded) return "cannot load the scene: " + loaded.error;
    // Constant texts: GCC 12 misreads chained additions of literals here at -O2.
    if (FindMain() == nullptr) return "the scene Scenes/Main has no Main";
    // The tables, before the bar that reads them and before anything is written; loaded for the game as they are
    // checked, so each file is read once.
    if (std::string problem = DataManager::instance().LoadTables(); !problem.empty()) return problem;
    if (std::string problem = LocalizationManager::LoadTable(); !problem.empty()) return problem;
    // A bar scene that stands there but is no regular file (a FIFO, a device, a folder) is damaged, not missing:
    // playing on without the bar would look like a game that lost everything.
    if (!platform::Resources::Exists(kBarScene)) {
        const std::filesystem::path present = platform::Resources::ResolvePresent(kBarScene);
        if (!present.empty()) {
            std::string error;
            if (!platform::input_file::Read(present.string(), &error)) return "cannot load the scene: " + error;
        }
    }
    const std::string data = options_.EffectiveDataDir();
    if (std::string error; !platform::fs::CreateDirectories(data, &error)) {
        return "cannot make the data folder '" + data + "': " + error;
    }
    if (!dataLock_) {
        if (std::string error = LockDataFolder(); !error.empty()) return error;
    }
    if (platform::Resources::Exists(kBarScene)) {
        if (auto loaded = world.LoadScene(kBarScene); !loaded) return "cannot load the scene: " + loaded.error;
        // The floor is known now; building here keeps the first frame of play free of it. The baked layers are
        // kept in the data folder, once it holds anything: a fresh folder stays empty until the game saves.
        auto& navigation = platform::NavigationSystem::Of(world);
        navigation.cacheFile = data + "/" + GameConfiguration::kNavmeshCacheName;
        // A run killed while it wrote the cache leaves its temporary, which nothing else would ever remove.
        for (const std::string& name : platform::fs::RemoveStaleTemporaries(data, GameConfiguration::kNavmeshCacheName))
            platform::Log::Info("Removed " + data + "/" + name + ", left by an interrupted navmesh cache write");
        // Else the navmesh shipped beside the scene (tools/make_navmesh), when it is the scene's.
        navigation.bakedResource = kBarScene;
        navigation.bakedResource += ".navmesh";
        std::error_code ec;
        navigation.writeCache = !std::filesystem::is_empty(data, ec) && !ec;
        navigation.Build();
    } else {
        platform::Log::Warning("no Scenes/Bar in the resources: the bar is not built");
    }
    // --quality holds for the run, shown by the settings, until the player picks a level there.
    GameSettings::instance().SetQualityForRun(runQuality_);
    return {};
}

void GameRunner::NoteRecordedScreen() {
    if (!recorder_) return;
    // Appended piecewise: GCC 12 misreads chained additions at -O2.
    std::string size = std::to_string(platform::Screen::width());
    size += 'x';
    size += std::to_string(platform::Screen::height());
    const std::string seed = std::to_string(seed_);
    std::string header = "nightcap input, recorded on a screen of ";
    header += size;
    header += " pixels with --seed ";
    header += seed;
    header += "\nreplay: nightcap --headless --script FILE --seed ";
    header += seed;
    header += " --size ";
    header += size;
    header += " --data-dir <a copy of the starting data>";
    recorder_->SetHeader(std::move(header));
}

void GameRunner::StepFrame() {
    game_->Step(dt_);
    ++frames_;
    if (!awayChecked_) RunTimeAway();
    if (startOverRequested_ && !quitRequested_) StartOver();
}

void GameRunner::StartOver() {
    startOverRequested_ = false;
    // The old game is not saved: what it had is kept aside, and the fresh game must not find it.
    if (std::string problem = FreshStart::KeepSaveAside(); !problem.empty()) {
        platform::Log::Error("start over: " + problem + "; the game goes on");
        return;
    }
    platform::Log::Info("start over: a fresh game begins");
    if (beforeStartOver_) beforeStartOver_();
    timeBase_ = Now();
    // A level picked in the settings meanwhile stands over --quality in the fresh game too.
    runQuality_ = GameSettings::instance().runQuality();
    // The fresh game's clock starts at 0, with no time away run through it.
    awayClock_ = 0;
    bot_.reset();
    game_.reset();
    if (std::string error = BuildGame(); !error.empty()) {
        // No game to go on with: the run ends (with nothing to save).
        std::string line = "start over: ";
        line += error;
        platform::Log::Error(line);
        quitRequested_ = true;
        return;
    }
    if (afterStartOver_) afterStartOver_();
}


void GameRunner::RunTimeAway() {
    awayChecked_ = true;
    // The first frame started the game: the save and its stamp are loaded. A world without the bar has no time
    // away to run.
    if (!PlayerDataManager::HasInstance() || !BarManager::HasInstance() || BarManager::instance().bar() == nullptr) return;
    PlayerDataManager& data = PlayerDataManager::instance();
    // Headless runs are tests and simulations: only --away brings a time away in.
    const bool fromClock = awayFromClock_;
    const double capHours = data.gameConfiguration.offlineCapHours;
    const OfflinePlan plan = OfflineRun::Plan(options_.awaySeconds, fromClock, data.savedAt(),
                                              PlayerDataManager::WallClockSeconds(), capHours);
    if (!plan.problem.empty()) {
        platform::Log::Error(plan.problem);
        return;
    }
    offline_.awaySeconds = plan.awaySeconds;
    if (plan.seconds > 0) RunAway(plan);
}

const OfflineResult& GameRunner::RunAway(const OfflinePlan& plan) {
    const double clockBefore = game_->world().time().unscaledTime;
    inAway_ = true;
    {
        OfflineRun run(plan, PlayerDataManager::instance().gameConfiguration.offlineCapHours, dt_);
        auto shown = std::chrono::steady_clock::now();
        if (awayView_) awayView_();
        while (!quitRequested_ && (interrupt_ == nullptr || !interrupt_->load())) {
            game_->Step(dt_);
            if (!run.AfterFrame()) break;
            if (awayView_ && std::chrono::steady_clock::now() - shown >= std::chrono::milliseconds(100)) {
                awayView_();
                shown = std::chrono::steady_clock::now();
            }
        }
        run.End();
        offline_ = run.result();
    }
    inAway_ = false;
    awayClock_ += game_->world().time().unscaledTime - clockBefore;
    return offline_;
}

bool GameRunner::ShouldStop() const {
    if (quitRequested_) return true;
    if (options_.frames && frames_ >= *options_.frames) return true;
    // Whole frames: the run stops at the first frame that reaches the time.
    if (options_.seconds && static_cast<double>(frames_) * dt_ >= *options_.seconds - 1e-9) return true;
    return false;
}

platform::Json GameRunner::Finish() {
    if (!finished_) {
        finished_ = true;
        if (Main* main = game_ ? FindMain() : nullptr) {
            main->OnApplicationQuit();
            quitSaveFailure_ = PlayerDataManager::instance().lastSaveFailure();
        }
        // A folder the game saved into keeps the navmesh built at the start too.
        std::error_code ec;
        if (game_ && !std::filesystem::is_empty(options_.EffectiveDataDir(), ec) && !ec)
            platform::NavigationSystem::Of(game_->world()).KeepPendingCache();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const double sim = Now();
    RunFacts facts = CollectRunFacts(frames_, sim, wall, errors_ ? errors_->lines() : std::vector<std::string>{});
    facts.seed = seed_;
    facts.milestones = observer_.Milestones();
    facts.stuckGuests = observer_.StuckGuests();
    facts.offline = OfflineRun::ReportJson(offline_);
    return RunReportJson(facts);
}

int GameRunner::Run(const std::atomic<bool>* interrupt) {
    if (std::string error = Start(); !error.empty()) {
        std::fprintf(stderr, "nightcap: %s\n", error.c_str());
        return 2;
    }
    return RunStarted(interrupt);
}

namespace {
// "the game stopped on an error in frame N: what" (appended piecewise: GCC 12 misreads the chained form at -O2).
std::string FrameFailure(std::int64_t frame, const char* what) {
    std::string text = what != nullptr ? "the game stopped on an error in frame " : "the game stopped on an unknown error in frame ";
    text += std::to_string(frame);
    if (what != nullptr) {
        text += ": ";
        text += what;
    }
    return text;
}
}  // namespace

int GameRunner::RunStarted(const std::atomic<bool>* interrupt) {
    interrupt_ = interrupt;
    std::string failure;
    try {
        while (!ShouldStop()) {
            if (interrupt != nullptr && interrupt->load()) break;
            if (frameDriver_) frameDriver_(*this);
            else StepFrame();
        }
    } catch (const std::exception& e) {
        failure = FrameFailure(frames_ + 1, e.what());
    } catch (...) {
        failure = FrameFailure(frames_ + 1, nullptr);
    }
    if (!failure.empty()) platform::Log::Error(failure);
    std::string stopError;
    if (failure.empty() && stopHook_) {
        try {
            stopError = stopHook_(*this);
        } catch (const std::exception& e) {
            stopError = e.what();
        }
        if (!stopError.empty()) platform::Log::Error(stopError);
    }
    // A failed frame still quits the way the app quits, so what was earned is saved.
    platform::Json report;
    try {
        report = Finish();
    } catch (const std::exception& e) {
        if (failure.empty()) failure = std::string("the game failed while quitting: ") + e.what();
        platform::Log::Error(std::string("the game failed while quitting: ") + e.what());
    }
    int status = failure.empty() && stopError.empty() ? 0 : 1;
    if (!stopError.empty()) std::fprintf(stderr, "nightcap: %s\n", stopError.c_str());
    // What was played since the last save that went through is not kept: the run did not do what it was asked.
    if (!quitSaveFailure_.empty()) {
        std::fprintf(stderr, "nightcap: the save at quit did not go through: %s\n", quitSaveFailure_.c_str());
        status = 1;
    }
    // What the player sees at the end, from the world as it quit.
    if (!options_.dumpUiFile.empty()) {
        if (std::string error = UIProbe::WriteDump(options_.dumpUiFile); !error.empty()) {
            std::fprintf(stderr, "nightcap: %s\n", error.c_str());
            status = 1;
        }
    }
    if (!options_.reportFile.empty() && !report.is_null()) {
        if (std::string error = WriteRunReport(report, options_.reportFile); !error.empty()) {
            std::fprintf(stderr, "nightcap: %s\n", error.c_str());
            status = 1;
        }
    }
    if (recorder_) {
        // A run that stopped on --frames or --seconds ends its replay in the same frame.
        recorder_->Finish(lastInputAt_);
        if (std::string error = recorder_->Write(options_.recordFile); !error.empty()) {
            std::fprintf(stderr, "nightcap: %s\n", error.c_str());
            status = 1;
        }
    }
    // The game went on without its events; the run did not do all it was asked to.
    if (const std::string& lost = platform::Analytics::writeError(); !lost.empty()) {
        std::fprintf(stderr, "nightcap: %s\n", lost.c_str());
        status = 1;
    }
    if (!failure.empty()) std::fprintf(stderr, "nightcap: %s\n", failure.c_str());
    return status;
}

std::string WriteRunReport(const platform::Json& report, const std::string& target) {
    const std::string text = platform::json::Dump(report) + "\n";
    if (target == "-") {
        // A closed or full stdout is as much a lost report as an unwritable file.
        errno = 0;
        const bool written = std::fputs(text.c_str(), stdout) >= 0;
        if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
            const int code = errno;
            std::clearerr(stdout);
            std::string problem = "cannot write the report to stdout";
            if (code != 0) {
                problem += ": ";
                problem += std::strerror(code);
            }
            return problem;
        }
        return {};
    }
    std::string error;
    if (!platform::output::WriteFile(target, text, &error)) return "cannot write the report to '" + target + "': " + error;
    return {};
}
