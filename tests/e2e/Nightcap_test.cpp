// The nightcap executable end to end: a headless run and its report, help, the bad inputs, what a run stores.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace {

using e2e::RunNightcap;

// Runs the real executable as a child process for each scenario and judges it from outside: exit
// code, stdout, stderr and the files left behind. The fixture gives every test its own temporary
// folder, with the run's data folder as a path inside it that the fixture itself does not create.
// Tests that need earlier progress store a guide record there before the run, and scripts feed
// timed events into it. Most tests wait for the finished run, but the interrupt test forks its own
// child because it must send a signal while the game is still going.
class NightcapRun : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder / name;
        shelltest::WriteFile(path, text);
        return path;
    }
    // Must stay declared before data, whose initialiser uses it: members are initialised in
    // declaration order.
    shelltest::TempFolder folder;
    std::string data = folder / "data";
};

TEST_F(NightcapRun, HeadlessRunPrintsItsReport) {
    // With "-" the report goes to stdout, and the whole of stdout is parsed below, so any other
    // text printed there would fail the test.
    const auto run = RunNightcap({"--headless", "--frames", "120", "--data-dir", data, "--report", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = platform::json::Parse(run.out);
    ASSERT_TRUE(report.has_value()) << run.out;
    EXPECT_EQ((*report)["frames"], 120);
    // 120 frames make 2.0 simulated seconds, which is 60 frames a second without an --fps option.
    // The tolerance allows for rounding in the summed time.
    EXPECT_NEAR((*report)["simSeconds"].get<double>(), 2.0, 1e-4);
    // Only the presence of these keys is checked here; a value such as the wall time differs from
    // run to run.
    for (const char* key : {"wallSeconds", "gold", "guide", "unlocked", "upgrades", "guestsArrived", "guestsServed",
                            "ordersCompleted", "goldCollected", "waitersHired", "cashiersHired", "errorLogs"}) {
        EXPECT_TRUE(report->contains(key)) << key;
    }
    const platform::Json& guide = (*report)["guide"];
    // Exactly eight entries, together with the eight names below, means that no other step may
    // appear in the guide.
    ASSERT_EQ(guide.size(), 8u);
    for (const char* step : {"DrinkWine", "OrderWine", "SendWine", "CheckOut", "UnlockChair", "GotWine",
                             "UpgradePlayer", "UpgradeWorker"}) {
        // Stops the test on a missing step, because the next line looks the key up.
        ASSERT_TRUE(guide.contains(step)) << step;
        EXPECT_TRUE(guide[step].is_number_integer()) << step;
    }
    EXPECT_EQ(guide["DrinkWine"], 1);
    EXPECT_TRUE((*report)["errorLogs"].empty()) << run.out;
    // Headless runs keep info lines off stderr.
    EXPECT_EQ(run.err.find("[info]"), std::string::npos) << run.err;
}

TEST_F(NightcapRun, HelpAndVersionExitZero) {
    const auto help = RunNightcap({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--data-dir DIR"), std::string::npos);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
    const auto version = RunNightcap({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(version.out.rfind("nightcap ", 0), 0u) << version.out;
}

TEST_F(NightcapRun, BadInputsExitTwoWithOneLineAndWriteNothing) {
    const std::string badScript = Write("bad-script.txt", "0 key F1\n# fine so far\n2.5 dance\n");
    const std::string notConfig = Write("not-config.json", "[1, 2");
    const std::string aFile = Write("a-file", "x");
    const std::string report = folder / "report.json";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--jump"}, "unknown option '--jump'"},
        {{"--headless", "--frames"}, "--frames needs"},
        {{"--headless", "--frames", "many"}, "'many'"},
        {{"--headless", "--fps", "-60"}, "--fps"},
        {{"--headless", "--script", badScript}, "line 3: unknown event 'dance'"},
        {{"--headless", "--script", folder / "none.txt"}, "--script"},
        {{"--headless", "--config", folder / "none.json"}, "cannot be read"},
        {{"--headless", "--config", notConfig}, "--config"},
        {{"--headless", "--screenshot", folder / "shot.png"}, "--screenshot"},
        {{"--headless", "--language", "de"}, "--language"},
        {{"--quality", "ultra"}, "--quality needs 'low', 'medium', 'high' or 'auto', not 'ultra'"},
        {{"--headless", "--quality"}, "--quality needs"},
        {{"--headless", "--res", folder / "nowhere"}, "--res"},
        {{"--headless", "--analytics", folder / "nowhere/e.jsonl"}, "--analytics"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (const char* extra : {"--frames", "5", "--data-dir"}) args.push_back(extra);
        args.push_back(data);
        args.push_back("--report");
        args.push_back(report);
        const auto run = RunNightcap(args);
        EXPECT_EQ(run.exitCode, 2) << c.expected;
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(std::filesystem::exists(data)) << c.expected;
        EXPECT_FALSE(std::filesystem::exists(report)) << c.expected;
    }
    // A data folder that cannot be made: below a file.
    const auto run = RunNightcap({"--headless", "--frames", "5", "--data-dir", aFile + "/data", "--report", report});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot be made"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_EQ(shelltest::ReadFile(aFile), "x");
}

TEST_F(NightcapRun, FreshFolderBeforeSendWineStoresNothing) {
    const std::string script = Write("s.txt", "0.2 pause\n0.3 resume\n0.4 focus off\n");
    // 90 frames last 1.5 simulated seconds at the default rate, so all three script events, the
    // last at 0.4, fall inside the run.
    const auto run = RunNightcap({"--headless", "--frames", "90", "--data-dir", data, "--script", script});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(data + "/PlayerData.txt"));
    EXPECT_FALSE(std::filesystem::exists(data + "/prefs.db"));
    // Stronger than the two checks above: the data folder may not hold anything at all.
    EXPECT_EQ(shelltest::EntryCount(data), 0);
}

TEST_F(NightcapRun, AppEventsFromTheScriptReachMain) {
    // Stored before the run so that the game starts with this progress; the test above shows that
    // a fresh folder gets no save from similar events.
    shelltest::StoreGuideRecord(data, shelltest::kGuideAfterSendWine);
    const std::string script = Write("s.txt", "0.2 focus off\n0.3 focus on\n0.4 pause\n0.6 resume\n");
    const auto run = RunNightcap({"--headless", "--frames", "60", "--data-dir", data, "--script", script, "--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Gives the first position of a text in stderr, so the comparisons below order first
    // occurrences.
    const auto at = [&run](const std::string& text) { return run.err.find(text); };
    // These four checks must come before the order checks: npos is the largest value, so a missing
    // later message would otherwise count as coming after the earlier one.
    ASSERT_NE(at("切换到后台"), std::string::npos) << run.err;
    ASSERT_NE(at("切换回游戏"), std::string::npos);
    ASSERT_NE(at("游戏进入后台暂停"), std::string::npos);
    ASSERT_NE(at("游戏退出"), std::string::npos);
    EXPECT_LT(at("切换到后台"), at("切换回游戏"));
    EXPECT_LT(at("切换回游戏"), at("游戏进入后台暂停"));
    EXPECT_LT(at("游戏进入后台暂停"), at("游戏退出"));
    EXPECT_TRUE(std::filesystem::exists(data + "/PlayerData.txt"));
    auto store = platform::KeyValueStore::Open(data);
    ASSERT_NE(store, nullptr);
    // Read back after the process has ended: saving must leave the guide record as it was stored.
    EXPECT_EQ(store->GetString("Guide"), shelltest::kGuideAfterSendWine);
}

TEST_F(NightcapRun, ScriptedQuitAndKeys) {
    const std::string script = Write("s.txt", "0.25 key F1\n0.25 key F2\n0.5 quit\n");
    const auto run = RunNightcap({"--headless", "--frames", "600", "--data-dir", data, "--script", script, "--language",
                                  "zh", "--report", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = platform::json::Parse(run.out);
    ASSERT_TRUE(report.has_value()) << run.out;
    // The quit at 0.5 seconds ends the run after 0.5 * 60 = 30 frames, far below the limit of 600.
    EXPECT_EQ((*report)["frames"], 30);
    // The run was started with "zh", so English at the end reflects a change during the run, where
    // the two keys are the only scripted input besides quit.
    EXPECT_EQ((*report)["language"], "English");
}

TEST_F(NightcapRun, AnalyticsFileGetsOneLinePerEvent) {
    const std::string events = folder / "events.jsonl";
    const auto run = RunNightcap({"--headless", "--seconds", "0.5", "--data-dir", data, "--analytics", events},
                                 {{"NIGHTCAP_ATTRIBUTION_TOKEN", "zz9secret9zz"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string text = shelltest::ReadFile(events);
    std::istringstream in(text);
    std::vector<std::string> names;
    // Every line has to parse by itself, so an event spread over two lines or a blank line fails
    // the test.
    for (std::string line; std::getline(in, line);) {
        const auto parsed = platform::json::Parse(line);
        ASSERT_TRUE(parsed.has_value()) << line;
        ASSERT_TRUE(parsed->contains("time") && parsed->contains("fields")) << line;
        names.push_back((*parsed)["name"].get<std::string>());
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "Start_Game"), names.end()) << text;
    // The token handed over in the environment must not turn up in the events file, nor on stderr.
    EXPECT_EQ(text.find("zz9secret9zz"), std::string::npos);
    EXPECT_EQ(run.err.find("zz9secret9zz"), std::string::npos);
}

TEST_F(NightcapRun, AnInterruptQuitsTheWayTheAppQuitsAndSaves) {
    shelltest::StoreGuideRecord(data, shelltest::kGuideAfterSendWine);
    const std::string events = folder / "events.jsonl";
    const std::string binary = e2e::NightcapBinary();
    const std::string report = folder / "report.json";
    const pid_t pid = ::fork();
    // The child only calls exec, with strings built before the fork. If exec fails, _exit leaves
    // at once without running the test program's own exit handlers.
    if (pid == 0) {
        ::execl(binary.c_str(), binary.c_str(), "--headless", "--data-dir", data.c_str(), "--analytics", events.c_str(),
                "--report", report.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Also guards the kill below: after a failed fork pid is -1, and kill would then signal every
    // process it may reach.
    ASSERT_GT(pid, 0);
    // No frame limit: the run goes on until told. Its first frame has sent the start events once the file exists.
    for (int i = 0; i < 2000 && !std::filesystem::exists(events); ++i) {
        // Up to 2000 waits of 5 ms, so about ten seconds before giving up.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Remembered instead of asserted here, since returning now would leave the child running; it
    // is first signalled and reaped.
    const bool started = std::filesystem::exists(events);
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started);
    // False if SIGTERM's default action killed the process, so the game has to catch the signal
    // and leave by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(data + "/PlayerData.txt"));
    const auto written = platform::json::Parse(shelltest::ReadFile(report));
    ASSERT_TRUE(written.has_value());
    // The number of frames depends on when the signal lands, so only a positive count can be
    // expected.
    EXPECT_GT((*written)["frames"].get<std::int64_t>(), 0);
}

TEST_F(NightcapRun, WithoutHeadlessItSaysSoAndRunsHeadless) {
    // No display and no video driver named: no window can open.
    const auto run = RunNightcap({"--frames", "2", "--data-dir", data},
                                 {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    // Falling back to headless is not an error, so the status stays 0.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("no display: running headless"), std::string::npos) << run.err;
}

}  // namespace
