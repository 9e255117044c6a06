// The game in a real window under a virtual X server with a window manager: xdotool's mouse, keys and window
// commands reach the game the way a player's do, and the game's report, recording and stored data tell what they did.
// Skipped where xvfb-run, xdotool or openbox are missing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "e2e/Picture.h"
#include "data/PlayerDataManager.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "service/Player.h"
#include "service/UnlockSwitch.h"
#include "shell/InputScript.h"
#include "shell/ShellTestSupport.h"

namespace desktoprun {

using platform::Vector3;

constexpr const char* kGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";
constexpr const char* kCapacityGold = "Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerCapacity/upgradeBtn/goldBtn";

bool OnPath(const char* tool) {
    std::string command = "command -v ";
    command += tool;
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// What a run in the window left: the exit code of the game, what the driving script printed, the game's stderr.
struct WindowRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    platform::Json report;
};

// The game's stored files and keys with their contents, but the window's own settings (a headless replay keeps none).
std::map<std::string, std::string> StoredGame(const std::string& dataDir) {
    std::map<std::string, std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name != "prefs.db") stored["file " + name] = shelltest::ReadFile(entry.path().string());
    }
    auto store = platform::KeyValueStore::Open((std::filesystem::path(dataDir) / "prefs.db").string());
    if (store == nullptr) return stored;
    for (const std::string& key : store->KeysWithPrefix("")) {
        // The save's stamp is the wall clock's: only whether it is there counts.
        if (key == PlayerDataManager::kSaveTimeKey) stored[key] = "stamped";
        else if (!key.starts_with("window.")) stored[key] = store->GetString(key);
    }
    return stored;
}

class DesktopRun : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "openbox"}) {
            if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        ShellSceneTest::SetUp();
        runData = folder / "run";
        PrepareData(runData);
    }

    // A player with gold and the tutorial done, so that the game saves and the upgrade panel sells.
    static void PrepareData(const std::string& dir) {
        std::filesystem::remove_all(dir);
        shelltest::StoreGuideRecord(dir, kGuideDone);
        shelltest::StorePlayerRecord(dir, shelltest::PlayerRecordWithGold(1000));
    }

    // Runs the game in a window of 540 x 960 with `args`, then `actions` (bash, with $W the game's window and $G its
    // process) under a fresh X server with openbox; waits for the game to end.
    WindowRun Run(const std::vector<std::string>& args, const std::string& actions) {
        const std::string report = folder / "report.json";
        std::filesystem::remove(report);
        // One known game in the window and in its headless replays and comparisons.
        std::string command = (gamepadScript.empty() ? "" : "NIGHTCAP_VIRTUAL_CONTROLLER='" + gamepadScript + "' ") +
                              "\"$NIGHTCAP_BIN\" --seed 1 --data-dir '" + runData + "' --report '" + report + "'";
        if (withSize) command += " --size 540x960";
        for (const std::string& arg : args) command += " '" + arg + "'";
        const std::string script =
            "set -u\n"
            "openbox >/dev/null 2>&1 & OB=$!\n"
            // The window manager is up once it names the current desktop.
            "for i in $(seq 1 200); do xdotool get_desktop >/dev/null 2>&1 && break; sleep 0.05; done\n"
            // Closing through the window manager (WM_DELETE_WINDOW), again until the game is gone: on a busy machine
            // a first Alt+F4 can come before the window is the active one.
            // Waits until the game's log (stderr, with --verbose) holds a text; fails once the game is gone.
            "wait_log() {\n"
            "  for i in $(seq 1 600); do\n"
            "    grep -qF -- \"$1\" '" + (folder / "game.err") + "' && return 0\n"
            "    kill -0 $G 2>/dev/null || return 1\n"
            "    sleep 0.05\n"
            "  done\n"
            "  return 1\n"
            "}\n"
            "close_game() {\n"
            "  for i in $(seq 1 20); do\n"
            "    kill -0 $G 2>/dev/null || return 0\n"
            "    timeout 5 xdotool windowactivate --sync $W key alt+F4\n"
            "    sleep 0.5\n"
            "  done\n"
            "}\n" +
            command + " 2>'" + (folder / "game.err") + "' & G=$!\n" +
            "W=$(timeout 30 xdotool search --sync --onlyvisible --name '^Nightcap$' | head -1)\n"
            "if [ -z \"$W\" ]; then echo 'no window'; kill $G; fi\n" +
            actions +
            "\nwait $G; echo \"exit=$?\"\n"
            "kill $OB 2>/dev/null; wait $OB 2>/dev/null\n"
            "exit 0\n";
        const std::string scriptFile = folder / "drive.sh";
        shelltest::WriteFile(scriptFile, script);
        // Parallel tests each take a server of their own: xvfb-run -a counts up from -n.
        std::string xvfb = "NIGHTCAP_BIN='" + e2e::NightcapBinary() + "' xvfb-run -a -n " +
                           std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 720x1280x24' bash '" + scriptFile +
                           "' >'" + (folder / "drive.out") + "' 2>&1";
        WindowRun run;
        const int status = std::system(xvfb.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << xvfb;
        run.out = shelltest::ReadFile(folder / "drive.out");
        run.err = shelltest::ReadFile(folder / "game.err");
        const auto at = run.out.rfind("exit=");
        if (at != std::string::npos) run.exitCode = std::atoi(run.out.c_str() + at + 5);
        run.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        return run;
    }

    // The same game headless, from a copy of the starting data.
    platform::Json Headless(const std::vector<std::string>& args, const std::string& dataDir) {
        const std::string report = folder / "headless.json";
        std::vector<std::string> all{"--headless", "--seed", "1", "--size", "540x960", "--data-dir", dataDir, "--report", report};
        all.insert(all.end(), args.begin(), args.end());
        const auto result = e2e::RunNightcap(all);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
    }

    std::string runData;
    bool withSize = true;
    std::string gamepadScript;  // a pretend controller's, when set
};

// A display that is named but cannot be reached: the game says so and plays on headless.
TEST(DesktopFallback, AnUnreachableDisplayIsSaidAndTheGamePlaysHeadless) {
    shelltest::TempFolder folder;
    const std::string report = folder / "report.json";
    const auto run = e2e::RunNightcap({"--frames", "120", "--data-dir", folder / "data", "--report", report},
                                      {{"DISPLAY", ":9876"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("cannot open the window (the display cannot be reached): running headless"),
              std::string::npos)
        << run.err;
    const auto written = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(written.has_value()) << run.err;
    EXPECT_EQ((*written)["frames"], 120);
    // Headless frames are not paced by the clock.
    EXPECT_LT((*written)["wallSeconds"].get<double>(), (*written)["simSeconds"].get<double>()) << run.err;
}

// A pretend controller's script is read before the game starts: a bad one stops the start, with nothing written.
TEST(DesktopVirtualController, ABadScriptIsRefusedBeforeAnythingIsWritten) {
    shelltest::TempFolder folder;
    struct BadScript {
        const char* text;
        const char* message;
    };
    const BadScript cases[] = {
        {"0.5 plug\n1 stick 0 3\n", "line 2: 'stick' takes X and Y, each -1..1"},
        {nullptr, "cannot open"},  // no such file
    };
    for (const BadScript& c : cases) {
        const std::string script = folder / "pad.txt";
        std::filesystem::remove(script);
        if (c.text != nullptr) shelltest::WriteFile(script, c.text);
        const std::string data = folder / "data";
        const auto run = e2e::RunNightcap({"--frames", "5", "--data-dir", data, "--report", folder / "report.json"},
                                          {{"SDL_VIDEODRIVER", "offscreen"}, {"NIGHTCAP_VIRTUAL_CONTROLLER", script}});
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("nightcap: NIGHTCAP_VIRTUAL_CONTROLLER"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder / "report.json"));
        EXPECT_FALSE(std::filesystem::exists(data + "/PlayerData.txt"));
    }
}

// A window on a machine without a sound device: no mixer is opened, one warning says the game plays silently, and
// the game starts, plays, saves and quits as ever, from a fresh data folder and from a player's.
TEST(DesktopSound, WithoutASoundDeviceTheWindowPlaysSilentlySavesAndQuits) {
    struct SoundlessCase {
        const char* name;
        bool prepared;  // a player with the tutorial done, whose quit saves the game
    };
    for (const SoundlessCase c : {SoundlessCase{"fresh", false}, SoundlessCase{"prepared", true}}) {
        shelltest::TempFolder folder;
        const std::string data = folder / "data";
        if (c.prepared) {
            shelltest::StoreGuideRecord(data, kGuideDone);
            shelltest::StorePlayerRecord(data, shelltest::PlayerRecordWithGold(1000));
        }
        const std::string report = folder / "report.json";
        // A driver that cannot open stands for a machine without sound, whatever this one has.
        const auto run = e2e::RunNightcap({"--frames", "20", "--size", "270x480", "--data-dir", data, "--report", report,
                                           "--seed", "1", "--verbose"},
                                          {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "no_such_driver"},
                                           {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"LP_NUM_THREADS", "2"}});
        ASSERT_EQ(run.exitCode, 0) << c.name << run.err;
        EXPECT_NE(run.err.find("window: video driver offscreen"), std::string::npos) << c.name << run.err;
        const std::string line = "[warning] no audio device (";
        const auto at = run.err.find(line);
        ASSERT_NE(at, std::string::npos) << c.name << run.err;
        EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << c.name << ": said once\n" << run.err;
        EXPECT_NE(run.err.find("): playing silently\n", at), std::string::npos) << c.name << run.err;
        EXPECT_EQ(run.err.find("[error]"), std::string::npos) << c.name << run.err;
        const auto written = platform::json::Parse(shelltest::ReadFile(report));
        ASSERT_TRUE(written.has_value()) << c.name << run.err;
        EXPECT_EQ((*written)["frames"], 20) << c.name;
        EXPECT_TRUE((*written)["errorLogs"].empty()) << c.name << (*written)["errorLogs"].dump();
        // Quit the way the app quits: the window's settings are kept, and a player's game is saved.
        EXPECT_NE(run.err.find("游戏退出，保存数据"), std::string::npos) << c.name << run.err;
        auto store = platform::KeyValueStore::Open(data + "/prefs.db");
        ASSERT_NE(store, nullptr) << c.name;
        EXPECT_EQ(store->GetString("window.width"), "270") << c.name;
        EXPECT_EQ(store->GetString("window.height"), "480") << c.name;
        EXPECT_EQ(store->GetString("window.volume"), "1") << c.name;
        if (c.prepared) {
            EXPECT_GE(std::stoll(store->GetString(PlayerDataManager::kSaveTimeKey, "0")),
                      PlayerDataManager::WallClockSeconds() - 60)
                << c.name;
            EXPECT_GE(std::stoll(store->GetString(PlayerDataManager::kSaveGenerationKey, "0")), 1) << c.name;
        }
    }
}

TEST(DesktopFallback, APictureIsStillDrawnWhenTheDisplayCannotBeReached) {
    shelltest::TempFolder folder;
    const std::string shot = folder / "shot.png";
    const auto run = e2e::RunNightcap({"--frames", "5", "--size", "200x300", "--screenshot", shot, "--data-dir", folder / "data"},
                                      {{"DISPLAY", ":9876"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto picture = e2e::Picture::Load(shot);
    ASSERT_FALSE(picture.empty()) << run.err;
    EXPECT_EQ(picture.width(), 200);
    EXPECT_EQ(picture.height(), 300);
}

// A drag with the mouse walks the player: the game ends elsewhere than without it, and the recording of the session,
// replayed headless from the same starting data, ends in the very same state with the same stored data.
TEST_F(DesktopRun, AMouseDragWalksThePlayerAndItsRecordingReplaysHeadlessToTheSameState) {
    const std::string recording = folder / "session.txt";
    const WindowRun run = Run({"--record", recording, "--seconds", "30"},
                              "sleep 0.5\n"
                              "xdotool mousemove --window $W 270 480 mousedown 1\n"
                              "sleep 0.3\n"
                              "xdotool mousemove --window $W 200 600\n"
                              "sleep 1\n"
                              "xdotool mousemove --window $W 330 420\n"
                              "sleep 0.6\n"
                              "xdotool mouseup 1\n"
                              "sleep 0.3\n"
                              "close_game\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_TRUE(run.report.is_object()) << run.out << run.err;
    const std::string script = shelltest::ReadFile(recording);
    EXPECT_NE(script.find(" down "), std::string::npos) << script;
    EXPECT_NE(script.find(" move "), std::string::npos) << script;
    EXPECT_NE(script.find(" up\n"), std::string::npos) << script;
    EXPECT_NE(script.find(" quit\n"), std::string::npos) << script;
    const std::int64_t frames = run.report["frames"].get<std::int64_t>();

    const std::string replayData = folder / "replay";
    PrepareData(replayData);
    const platform::Json replay = Headless({"--script", recording}, replayData);
    EXPECT_EQ(replay["frames"], run.report["frames"]);
    EXPECT_EQ(replay["stateHash"], run.report["stateHash"]) << script;
    EXPECT_EQ(StoredGame(replayData), StoredGame(runData));
    EXPECT_FALSE(StoredGame(runData).empty());

    // Without the drag the same frames end elsewhere.
    const std::string stillData = folder / "still";
    PrepareData(stillData);
    const platform::Json still = Headless({"--frames", std::to_string(frames)}, stillData);
    EXPECT_NE(still["stateHash"], run.report["stateHash"]);
}

// With a script playing too, the recording holds the script's events with the window's, each in its own step.
TEST_F(DesktopRun, ARecordingWithAScriptHoldsBothAndReplaysToTheSameState) {
    const std::string script = folder / "script.txt";
    shelltest::WriteFile(script, "0.2 key F4\n0.9 tap Front/CommonTipsPanel/content/Btns/SureBtn\n");
    const std::string recording = folder / "session.txt";
    const WindowRun run = Run({"--script", script, "--record", recording, "--seconds", "30", "--verbose"},
                              // After the scripted tap: a finger held down then would keep it from pressing.
                              "wait_log '[MyLog]继续游戏'\n"
                              "xdotool mousemove --window $W 270 480 mousedown 1\n"
                              "xdotool mousemove --window $W 350 560\n"
                              "xdotool mouseup 1\n"
                              "close_game\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("[MyLog]继续游戏"), std::string::npos) << run.err;  // the dialog's answer
    const std::string recorded = shelltest::ReadFile(recording);
    EXPECT_NE(recorded.find(" key F4\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" tap Front/CommonTipsPanel/content/Btns/SureBtn\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" down "), std::string::npos) << recorded;

    const std::string replayData = folder / "replay";
    PrepareData(replayData);
    const platform::Json replay = Headless({"--script", recording}, replayData);
    EXPECT_EQ(replay["frames"], run.report["frames"]);
    EXPECT_EQ(replay["stateHash"], run.report["stateHash"]) << recorded;
    EXPECT_EQ(StoredGame(replayData), StoredGame(runData));
}

// The keyboard steers the way a drag does: W held walks the player.
TEST_F(DesktopRun, HoldingAKeyOfWasdWalksThePlayerLikeADrag) {
    const std::string recording = folder / "keys.txt";
    const WindowRun run = Run({"--record", recording, "--seconds", "30"},
                              "sleep 0.5\n"
                              "xdotool windowactivate --sync $W keydown w\n"
                              "sleep 1\n"
                              "xdotool keyup w\n"
                              "sleep 0.2\n"
                              "close_game\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string script = shelltest::ReadFile(recording);
    // Down at the centre, then pushed up by a sixth of the screen's width.
    EXPECT_NE(script.find(" down 0.5 0.5\n"), std::string::npos) << script;
    EXPECT_NE(script.find(" move 0.5 0.59375\n"), std::string::npos) << script;
    const std::string stillData = folder / "still";
    PrepareData(stillData);
    const platform::Json still = Headless({"--frames", std::to_string(run.report["frames"].get<std::int64_t>())}, stillData);
    EXPECT_NE(still["stateHash"], run.report["stateHash"]);
}

// A game controller plugged in mid-run (a pretend one, on the game's clock) steers the way a drag does, its D-pad
// and buttons press the menu keys, and unplugging it while pushed lets the drag go. The recording holds all of it
// as pointer and key lines and replays headless to the same game.
TEST_F(DesktopRun, AControllerPluggedInMidRunSteersPressesTheMenuKeysAndItsRecordingReplays) {
    gamepadScript = folder / "pad.txt";
    shelltest::WriteFile(gamepadScript,
                         "0.5 plug\n"
                         "1 stick 0 1\n"      // full up
                         "2 stick 0.6 0\n"    // half right: (0.6 - 0.2) / 0.8
                         "3 press up\n3.1 release up\n"
                         "3.2 press a\n3.3 release a\n"
                         "3.4 press start\n3.5 release start\n"
                         "4 unplug\n");  // still pushed
    const std::string recording = folder / "pad-session.txt";
    // The game stops by itself; the controller plays whether or not the window has the focus.
    const WindowRun run = Run({"--record", recording, "--seconds", "5", "--verbose"}, "");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_TRUE(run.report.is_object()) << run.out << run.err;
    EXPECT_NE(run.err.find("window: game controller connected: Nightcap virtual controller"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("window: game controller disconnected: Nightcap virtual controller"), std::string::npos)
        << run.err;
    EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
    const std::string script = shelltest::ReadFile(recording);
    // Down at the centre, up by a sixth of the screen's width (90 of 960 pixels), then half as far right.
    for (const char* line : {" down 0.5 0.5\n", " move 0.5 0.59375\n", " key Up\n", " key Enter\n", " key Escape\n",
                             " up\n"}) {
        EXPECT_NE(script.find(line), std::string::npos) << line << " in\n" << script;
    }
    auto parsed = InputScript::Parse(script);
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << script;
    bool halfRight = false;  // the stick's axes are whole numbers: near the exact half, not on it
    for (const InputEvent& event : std::get<InputScript>(parsed).events()) {
        halfRight = halfRight || (event.type == InputEventType::Move && std::abs(event.x - (270.0f + 45.0f) / 540.0f) < 1e-3f &&
                                  event.y == 0.5f);
    }
    EXPECT_TRUE(halfRight) << script;
    // One press of the drag, one release: the stick never let go on its way from up to right.
    EXPECT_EQ(script.find(" down "), script.rfind(" down ")) << script;
    EXPECT_EQ(script.find(" up\n"), script.rfind(" up\n")) << script;

    const std::string replayData = folder / "replay";
    PrepareData(replayData);
    const platform::Json replay = Headless({"--script", recording}, replayData);
    EXPECT_EQ(replay["frames"], run.report["frames"]);
    EXPECT_EQ(replay["stateHash"], run.report["stateHash"]) << script;
    EXPECT_EQ(StoredGame(replayData), StoredGame(runData));

    // Without the controller the same frames end elsewhere.
    const std::string stillData = folder / "still";
    PrepareData(stillData);
    const platform::Json still = Headless({"--frames", std::to_string(run.report["frames"].get<std::int64_t>())}, stillData);
    EXPECT_NE(still["stateHash"], run.report["stateHash"]);
}

// The controller works the settings' graphics row like the keys: Start opens the menu, the D-pad goes to Settings
// and down to the row, A opens and presses, right steps; the window draws at each pick at once and says so, and the
// pick is stored.
TEST_F(DesktopRun, AControllerPicksTheQualityInTheSettingsAndTheWindowFollows) {
    gamepadScript = folder / "pad.txt";
    std::string pad = "0.5 plug\n1.0 press start\n1.1 release start\n1.4 press down\n1.5 release down\n"
                      "1.8 press a\n1.9 release a\n";
    double at = 2.4;
    for (int i = 0; i < 6; ++i, at += 0.2) {
        pad += std::to_string(at) + " press down\n" + std::to_string(at + 0.1) + " release down\n";
    }
    for (const char* button : {"right", "right", "a"}) {
        pad += std::to_string(at) + " press " + button + "\n" + std::to_string(at + 0.1) + " release " + button + "\n";
        at += 0.3;
    }
    shelltest::WriteFile(gamepadScript, pad);
    const WindowRun run = Run({"--seconds", std::to_string(at + 0.5), "--verbose"}, "");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> lines;
    for (std::size_t from = run.err.find("Quality: "); from != std::string::npos; from = run.err.find("Quality: ", from + 1)) {
        lines.push_back(run.err.substr(from, run.err.find('\n', from) - from));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Quality: low (software renderer llvmpipe)",
                                               "Quality: low (chosen in the settings)",
                                               "Quality: medium (chosen in the settings)",
                                               "Quality: high (chosen in the settings)"}))
        << run.err;
    auto store = platform::KeyValueStore::Open(runData);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetString("window.quality"), "high");
}

// Minimised, the game saves at once and stops simulating until it is back.
TEST_F(DesktopRun, MinimisingSavesAndStopsTheGameUntilRestored) {
    const std::string recording = folder / "session.txt";
    const std::string marker = folder / "marker";
    const WindowRun run = Run({"--record", recording, "--seconds", "30"},
                              "sleep 0.5\n"
                              "touch '" + marker + "'; sleep 0.05\n"
                              "xdotool windowminimize --sync $W\n"
                              "sleep 1.5\n"
                              "if [ '" + runData + "/PlayerData.txt' -nt '" + marker + "' ]; then echo saved-while-minimised; fi\n"
                              "xdotool windowactivate --sync $W\n"
                              "sleep 0.3\n"
                              "close_game\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("saved-while-minimised"), std::string::npos) << run.out << run.err;
    const std::string script = shelltest::ReadFile(recording);
    // The pause and the resume are a frame apart in the game's time, a second and a half apart on the clock.
    auto parsed = InputScript::Parse(script);
    ASSERT_TRUE(std::holds_alternative<InputScript>(parsed)) << script;
    double paused = -1, resumed = -1;
    for (const InputEvent& event : std::get<InputScript>(parsed).events()) {
        if (event.type == InputEventType::Pause) paused = event.time;
        if (event.type == InputEventType::Resume) resumed = event.time;
    }
    ASSERT_GE(paused, 0) << script;
    ASSERT_GT(resumed, paused) << script;
    EXPECT_LT(resumed - paused, 0.2) << script;
    EXPECT_LT(run.report["simSeconds"].get<double>(), run.report["wallSeconds"].get<double>() - 1.0) << run.report.dump();
}

// The window manager's close (WM_DELETE_WINDOW), SIGTERM and SIGINT each quit the way the app quits: saved, exit 0.
TEST_F(DesktopRun, CloseOrASignalQuitsSavingWithExitZero) {
    struct EndCase {
        const char* name;
        const char* action;
    };
    for (const EndCase c : {EndCase{"close", "close_game"}, EndCase{"SIGTERM", "kill -TERM $G"},
                            EndCase{"SIGINT", "kill -INT $G"}}) {
        PrepareData(runData);
        const std::string marker = folder / "marker";
        const WindowRun run = Run({"--seconds", "30", "--verbose"},
                                  "sleep 0.8; touch '" + marker + "'; sleep 0.05\n" + c.action +
                                      "\nwhile kill -0 $G 2>/dev/null; do sleep 0.05; done\n"
                                      "if [ '" + runData + "/PlayerData.txt' -nt '" + marker + "' ]; then echo saved; fi\n");
        EXPECT_NE(run.out.find("saved"), std::string::npos) << c.name << run.out;
        EXPECT_EQ(run.exitCode, 0) << c.name << run.out << run.err;
        ASSERT_TRUE(run.report.is_object()) << c.name << run.out << run.err;
        EXPECT_LT(run.report["simSeconds"].get<double>(), 20.0) << c.name;
        EXPECT_NE(run.err.find("游戏退出，保存数据"), std::string::npos) << c.name << run.err;
        EXPECT_NE(run.err.find("window: video driver x11"), std::string::npos) << c.name << run.err;
        // The window's size is remembered for the next start.
        auto store = platform::KeyValueStore::Open(runData + "/prefs.db");
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetString("window.width"), "540") << c.name;
        EXPECT_EQ(store->GetString("window.height"), "960") << c.name;
        EXPECT_EQ(store->GetString("window.fullscreen"), "0") << c.name;
        EXPECT_EQ(store->GetString("window.volume"), "1") << c.name;
        EXPECT_EQ(store->GetString("window.muteOnFocusLoss"), "1") << c.name;
    }
}

// A window game from a save made two hours ago first runs that time through the bar (no --away: the wall clock
// says how long), then shows the Welcome back dialog and saves with a new stamp; a save made a moment ago owes
// nothing.
TEST_F(DesktopRun, AnOldSaveRunsTheTimeAwayBeforePlay) {
    struct StampCase {
        const char* name;
        std::int64_t age;  // seconds since the save
        bool away;
    };
    for (const StampCase c : {StampCase{"two hours", 7200, true}, StampCase{"a moment", 5, false}}) {
        PrepareData(runData);
        {
            auto store = platform::KeyValueStore::Open(runData + "/prefs.db");
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->SetString(PlayerDataManager::kSaveTimeKey,
                                         std::to_string(PlayerDataManager::WallClockSeconds() - c.age)));
        }
        const WindowRun run = Run({"--seconds", "30", "--verbose"}, "wait_log 'window: video driver'; sleep 0.5\nclose_game\n");
        EXPECT_EQ(run.exitCode, 0) << c.name << run.out << run.err;
        ASSERT_TRUE(run.report.is_object()) << c.name << run.out << run.err;
        const platform::Json& offline = run.report["offline"];
        if (c.away) {
            EXPECT_NEAR(offline["awaySeconds"].get<double>(), 7200.0, 60.0) << c.name << offline.dump();
            EXPECT_GT(offline["seconds"].get<double>(), 0.0) << c.name << offline.dump();
            EXPECT_EQ(run.report["panels"]["Front"], platform::Json::array({"CommonTipsPanel"})) << c.name;
            EXPECT_NE(run.err.find("time away: "), std::string::npos) << c.name << run.err;
        } else {
            EXPECT_EQ(offline["seconds"], 0.0) << c.name << offline.dump();
            EXPECT_EQ(run.report["panels"]["Front"], platform::Json::array()) << c.name;
        }
        // Quitting saved, with the stamp of now.
        auto store = platform::KeyValueStore::Open(runData + "/prefs.db");
        ASSERT_NE(store, nullptr);
        EXPECT_GE(std::stoll(store->GetString(PlayerDataManager::kSaveTimeKey)), PlayerDataManager::WallClockSeconds() - 60)
            << c.name;
    }
}

// A click on the upgrade panel's gold button buys: the script walks the player onto the upgrade switch, the mouse
// clicks where the headless run of the same walk shows the button.
TEST_F(DesktopRun, AClickOnTheUpgradePanelBuysALevel) {
    LoadMainScene();
    ASSERT_TRUE(world->world().LoadScene("Scenes/Bar"));
    ASSERT_TRUE(platform::NavigationSystem::Of(world->world()).Build());
    world->StepFrames(2);
    Bar* bar = BarManager::instance().bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->upgradeSwitch, nullptr);
    const Vector3 from = bar->player->transform().position();
    platform::NavigationSystem& nav = platform::NavigationSystem::Of(world->world());
    platform::NavMeshHit hit;
    ASSERT_TRUE(nav.SamplePosition(bar->upgradeSwitch->transform().position(), 3.0f, hit));
    platform::NavMeshPath path;
    nav.CalculatePath(from, hit.position, path);
    ASSERT_EQ(path.status, platform::NavMeshPathStatus::PathComplete);
    e2e::WalkScript walk(bar->player->moveSpeed());
    walk.WalkTo(path.corners);
    walk.StandFor(1.8);  // the switch charges, the panel pops in
    const double open = walk.time();
    world.reset();
    const std::string script = folder / "walk.txt";
    shelltest::WriteFile(script, walk.text());

    // Where the button is once the panel is open, in a screen of the window's size.
    const std::string probeData = folder / "probe";
    PrepareData(probeData);
    const std::string dumpFile = folder / "ui.json";
    Headless({"--script", script, "--seconds", std::to_string(open + 0.5), "--dump-ui", dumpFile}, probeData);
    const auto dump = platform::json::Parse(shelltest::ReadFile(dumpFile)).value_or(platform::Json());
    float x = -1, y = -1;
    for (const platform::Json& element : dump["elements"]) {
        if (element["path"] != kCapacityGold) continue;
        const auto& rect = element["rect"];
        x = rect[0].get<float>() + rect[2].get<float>() / 2;
        y = 960.0f - (rect[1].get<float>() + rect[3].get<float>() / 2);  // the window counts down from the top
    }
    ASSERT_GE(x, 0) << "no " << kCapacityGold << " in " << dump.dump();

    // Clicked once the game says the panel stands open (a loaded machine runs the game behind the wall clock);
    // the player stands on the switch until the end, so it stays open. The run ends by closing the window.
    char actions[256];
    std::snprintf(actions, sizeof actions,
                  "wait_log 'panel UpgradePanel: shown'\nxdotool mousemove --window $W %d %d click 1\n"
                  "wait_log 'UpgradeEvent  eventName = PlayerCapacity'\nclose_game\n",
                  static_cast<int>(x), static_cast<int>(y));
    const WindowRun run =
        Run({"--script", script, "--seconds", std::to_string(open + 600.0), "--language", "en", "--verbose"}, actions);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_TRUE(run.report.is_object()) << run.out << run.err;
    EXPECT_EQ(run.report["upgrades"]["PlayerCapacity"], 1) << run.report.dump();
    EXPECT_EQ(run.report["gold"].get<int>(), 1000 - 20 + run.report["goldCollected"].get<int>());
    EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
}

// The screen follows the window: a resize and fullscreen reach the interface's layout, and both are remembered for
// the next start (which has no --size).
TEST_F(DesktopRun, ResizeAndFullscreenReachTheScreenAndAreRemembered) {
    const std::string dump = folder / "ui.json";
    auto screen = [&] {
        const auto parsed = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        return parsed.contains("screen") ? parsed["screen"] : platform::Json();
    };
    auto stored = [&](const char* key) {
        auto store = platform::KeyValueStore::Open(runData + "/prefs.db");
        return store != nullptr ? store->GetString(key) : std::string("<no store>");
    };
    const std::string shot = folder / "shot.png";
    const WindowRun resized = Run({"--seconds", "600", "--dump-ui", dump, "--screenshot", shot, "--verbose"},
                                  "wait_log 'window: the screen is 540x960'\n"
                                  "xdotool windowsize --sync $W 600 800\n"
                                  "wait_log 'window: the screen is 600x800'\n"
                                  "close_game\n");
    ASSERT_EQ(resized.exitCode, 0) << resized.out << resized.err;
    EXPECT_EQ(screen(), platform::Json::array({600, 800}));
    // The picture is the frame the window showed at the end, at its drawable's size.
    const auto picture = e2e::Picture::Load(shot);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.width(), 600);
    EXPECT_EQ(picture.height(), 800);
    EXPECT_EQ(stored("window.width"), "600");
    EXPECT_EQ(stored("window.height"), "800");
    EXPECT_EQ(stored("window.fullscreen"), "0");

    withSize = false;
    const WindowRun full = Run({"--seconds", "600", "--dump-ui", dump, "--verbose"},
                               "wait_log 'window: the screen is 600x800'\n"
                               "xdotool windowactivate --sync $W key F11\n"
                               "wait_log 'window: the screen is 720x1280 (fullscreen)'\nclose_game\n");
    ASSERT_EQ(full.exitCode, 0) << full.out << full.err;
    EXPECT_EQ(screen(), platform::Json::array({720, 1280}));  // the whole X screen
    EXPECT_EQ(stored("window.fullscreen"), "1");
    EXPECT_EQ(stored("window.width"), "600");  // the windowed size is kept for later

    // Started fullscreen as it was left; Alt+Enter brings the remembered window back.
    const WindowRun back = Run({"--seconds", "600", "--dump-ui", dump, "--verbose"},
                               "wait_log 'window: the screen is 720x1280 (fullscreen)'\n"
                               "xdotool windowactivate --sync $W key alt+Return\n"
                               "wait_log 'window: the screen is 600x800 (windowed)'\nclose_game\n");
    ASSERT_EQ(back.exitCode, 0) << back.out << back.err;
    EXPECT_EQ(screen(), platform::Json::array({600, 800}));
    EXPECT_EQ(stored("window.fullscreen"), "0");
}

// In a window F3, F4 and F12 change the game only with --debug-keys (a player must not come upon a dialog or a
// million gold by chance); F1 and F2 switch the language either way. A script's keys are never held back.
TEST_F(DesktopRun, TheTestDialogsAndTheGoldKeyWorkInTheWindowOnlyWithDebugKeys) {
    const std::string recording = folder / "keys.txt";
    const WindowRun plain = Run({"--record", recording, "--seconds", "60", "--language", "zh", "--verbose"},
                                "wait_log 'window: video driver' || echo 'no start'\n"
                                "xdotool windowactivate --sync $W key F3 F4 F12 F2\n"
                                "wait_log 'window: F12 is a debug key' || echo 'F12 not refused'\n"
                                "close_game\n");
    ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    ASSERT_TRUE(plain.report.is_object()) << plain.out << plain.err;
    EXPECT_EQ(plain.out.find("F12 not refused"), std::string::npos) << plain.out << plain.err;
    for (const char* key : {"F3", "F4", "F12"}) {
        EXPECT_NE(plain.err.find(std::string("window: ") + key + " is a debug key: start the game with --debug-keys"),
                  std::string::npos)
            << key << plain.err;
    }
    EXPECT_EQ(plain.report["language"], "English") << plain.err;  // F2 went through
    EXPECT_EQ(plain.report["gold"].get<int>(), 1000 + plain.report["goldCollected"].get<int>());
    EXPECT_TRUE(plain.report["panels"]["Front"].empty()) << plain.report["panels"].dump();
    const std::string keys = shelltest::ReadFile(recording);
    EXPECT_NE(keys.find(" key F2\n"), std::string::npos) << keys;
    EXPECT_EQ(keys.find(" key F12\n"), std::string::npos) << keys;
    EXPECT_EQ(keys.find(" key F3\n"), std::string::npos) << keys;

    PrepareData(runData);
    // The keys come before the close in the window's queue, so the game plays them before it quits.
    const WindowRun debug = Run({"--debug-keys", "--record", recording, "--seconds", "60", "--verbose"},
                                "wait_log 'window: video driver' || echo 'no start'\n"
                                "xdotool windowactivate --sync $W key F3 F12\n"
                                "close_game\n");
    ASSERT_EQ(debug.exitCode, 0) << debug.out << debug.err;
    ASSERT_TRUE(debug.report.is_object()) << debug.out << debug.err;
    EXPECT_EQ(debug.err.find("is a debug key"), std::string::npos) << debug.err;
    EXPECT_EQ(debug.report["gold"].get<int>(), 1000 + 1000000 + debug.report["goldCollected"].get<int>());
    EXPECT_EQ(debug.report["panels"]["Front"], platform::Json::array({"CommonTipsPanel"})) << debug.report["panels"].dump();
    const std::string played = shelltest::ReadFile(recording);
    EXPECT_NE(played.find(" key F12\n"), std::string::npos) << played;

    // Headless, a script's F12 still gives the gold, without --debug-keys.
    const std::string script = folder / "f12.txt";
    shelltest::WriteFile(script, "0.5 key F12\n");
    const std::string scriptData = folder / "scripted";
    PrepareData(scriptData);
    const platform::Json scripted = Headless({"--script", script, "--seconds", "1"}, scriptData);
    EXPECT_EQ(scripted["gold"].get<int>(), 1000 + 1000000 + scripted["goldCollected"].get<int>());
}

// The bot's touches in a window go into the recording too: replayed headless without the bot, the same game.
TEST_F(DesktopRun, ABotsRecordingInTheWindowReplaysHeadlessToTheSameState) {
    const std::string recording = folder / "bot.txt";
    // The game stops by itself after its simulated seconds.
    const WindowRun run = Run({"--autoplay", "--record", recording, "--seconds", "8"}, "");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_TRUE(run.report.is_object()) << run.out << run.err;
    const std::string script = shelltest::ReadFile(recording);
    EXPECT_NE(script.find("# replay: nightcap --headless --script FILE --seed 1 --size 540x960 "), std::string::npos)
        << script.substr(0, 300);
    EXPECT_NE(script.find(" down "), std::string::npos) << script.substr(0, 300);
    EXPECT_NE(script.find(" move "), std::string::npos) << script.substr(0, 300);

    const std::string replayData = folder / "replay";
    PrepareData(replayData);
    const platform::Json replay = Headless({"--script", recording}, replayData);
    EXPECT_EQ(replay["frames"], run.report["frames"]);
    EXPECT_EQ(replay["stateHash"], run.report["stateHash"]);
    EXPECT_EQ(StoredGame(replayData), StoredGame(runData));
    EXPECT_FALSE(StoredGame(runData).empty());
}

// The player's own input takes the game from the bot: after a key press early on, the bot no longer plays.
TEST_F(DesktopRun, RealInputTakesTheGameFromTheBot) {
    // Headless, the bot has the first guest checked out within ten seconds from a fresh start (which takes a player).
    const std::string botData = folder / "bot";
    const platform::Json alone = Headless({"--autoplay", "--seconds", "10"}, botData);
    ASSERT_TRUE(alone["milestones"]["guide"]["CheckOut"].is_number()) << alone.dump();

    std::filesystem::remove_all(runData);
    const WindowRun run = Run({"--autoplay", "--seconds", "10"}, "sleep 0.3\nxdotool windowactivate --sync $W key q\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    ASSERT_TRUE(run.report.is_object()) << run.out << run.err;
    EXPECT_TRUE(run.report["milestones"]["guide"]["CheckOut"].is_null()) << run.report.dump();
}

}  // namespace desktoprun
