// A whole headless run in the test process: limits, scripted app events reaching Main, saving, the report.
#include "shell/GameRunner.h"

#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "data/LocalizationManager.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace {

// Runs GameRunner headless against a temporary data folder and checks the frames counted, the
// report, the stored files and the language that come out. Most tests fill the options, expect an
// empty string from Start, step until ShouldStop and then read Finish or frames(); others let Run
// or RunStarted loop and check the status. Scripted events come from a file written before the
// runner is made. The resources root is global state, so teardown clears it for the next test.
class GameRunnerTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Resources::SetRoot({}); }

    // Check runs before the caller sets frames, seconds or another resDir, so it covers only the
    // values set here. Without a script no file is written and scriptFile keeps its default.
    LaunchOptions Options(const std::string& script = {}) {
        LaunchOptions o;
        o.headless = true;
        o.dataDir = dataDir;
        o.resDir = shelltest::ResDir();
        o.language = "zh";
        if (!script.empty()) {
            shelltest::WriteFile(folder / "script.txt", script);
            o.scriptFile = folder / "script.txt";
        }
        EXPECT_EQ(o.Check(), "");
        return o;
    }
    bool SaveExists() const { return std::filesystem::exists(dataDir + "/PlayerData.txt"); }

    // Must stay above dataDir, whose initializer reads it: members are built in declaration order.
    shelltest::TempFolder folder;
    std::string dataDir = folder / "data";
};

TEST_F(GameRunnerTest, FrameLimitEndsTheRunAndTheReportSaysSo) {
    LaunchOptions o = Options();
    o.frames = 120;
    GameRunner runner(o);
    ASSERT_EQ(runner.Start(), "");
    while (!runner.ShouldStop()) runner.StepFrame();
    const platform::Json report = runner.Finish();
    EXPECT_EQ(report["frames"], 120);
    // 120 frames of 1/60 s make 2 s; the tolerance takes up the rounding of the summed steps.
    EXPECT_NEAR(report["simSeconds"].get<double>(), 2.0, 1e-4);
    EXPECT_EQ(report["gold"], 0);
    ASSERT_EQ(report["guide"].size(), 8u);
    EXPECT_EQ(report["guide"]["DrinkWine"], 1);
    EXPECT_EQ(report["guide"]["SendWine"], 0);
    EXPECT_TRUE(report["errorLogs"].is_array());
    EXPECT_TRUE(report["errorLogs"].empty()) << platform::json::Dump(report["errorLogs"]);
}

TEST_F(GameRunnerTest, TheReportNamesTheSeedGivenOrTheOneDrawnFromTheClock) {
    LaunchOptions o = Options();
    o.frames = 2;
    o.seed = 77;
    {
        GameRunner seeded(o);
        EXPECT_EQ(seeded.seed(), 77u);
        ASSERT_EQ(seeded.Start(), "");
        while (!seeded.ShouldStop()) seeded.StepFrame();
        EXPECT_EQ(seeded.Finish()["seed"], 77u);
    }

    o.seed.reset();
    GameRunner first(o);
    GameRunner second(o);
    EXPECT_NE(first.seed(), second.seed());
    ASSERT_EQ(first.Start(), "");
    while (!first.ShouldStop()) first.StepFrame();
    EXPECT_EQ(first.Finish()["seed"], first.seed());
}

TEST_F(GameRunnerTest, SecondsLimitCountsWholeFramesOfTheStep) {
    LaunchOptions o = Options();
    o.seconds = 1.5;
    // 1.5 s at 30 frames a second is 45 frames, where 60 a second would give 90.
    o.fps = 30;
    GameRunner runner(o);
    ASSERT_EQ(runner.Start(), "");
    while (!runner.ShouldStop()) runner.StepFrame();
    EXPECT_EQ(runner.frames(), 45);
}

// At 60 frames a second 0.5 s is reached in frame 30, which still counts. The limit of 600 only
// stops the loop if the quit is lost.
TEST_F(GameRunnerTest, ScriptedQuitEndsTheRunAfterItsFrame) {
    LaunchOptions o = Options("0.5 quit\n");
    o.frames = 600;
    GameRunner runner(o);
    ASSERT_EQ(runner.Start(), "");
    while (!runner.ShouldStop()) runner.StepFrame();
    EXPECT_EQ(runner.frames(), 30);
}

TEST_F(GameRunnerTest, ScriptedPauseSavesOnceSendWineIsFinished) {
    shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
    GameRunner runner(Options("0.2 focus off\n0.3 focus on\n0.4 resume\n1 pause\n"));
    ASSERT_EQ(runner.Start(), "");
    // The pause at 1 s plays in frame 60, so after 59 steps just the focus and resume events have
    // run.
    for (int i = 0; i < 59; ++i) runner.StepFrame();
    EXPECT_FALSE(SaveExists()) << "focus and resume do not save";
    runner.StepFrame();
    EXPECT_TRUE(SaveExists()) << "the pause at 1 s saves";
}

TEST_F(GameRunnerTest, FreshFolderEndsWithNothingStored) {
    LaunchOptions o = Options("0.1 pause\n0.2 resume\n");
    o.frames = 60;
    {
        // The inner scope destroys the runner first, so the count below would also catch a file
        // written on the way out.
        GameRunner runner(o);
        EXPECT_EQ(runner.Run(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dataDir));
    EXPECT_EQ(shelltest::EntryCount(dataDir), 0);
}

// Both keys fall due in frame 30 and play in script order, so F2 has the last word.
TEST_F(GameRunnerTest, F1ThenF2InOneFrameEndsInEnglish) {
    LaunchOptions o = Options("0.5 key F1\n0.5 key F2\n");
    o.frames = 40;
    GameRunner runner(o);
    ASSERT_EQ(runner.Start(), "");
    while (!runner.ShouldStop()) runner.StepFrame();
    EXPECT_EQ(LocalizationManager::languageType(), LanguageType::English);
    EXPECT_EQ(runner.Finish()["language"], "English");
}

TEST_F(GameRunnerTest, SceneMissingFromTheResourcesIsAnErrorBeforeAnythingIsWritten) {
    std::filesystem::create_directories(folder / "emptyres");
    LaunchOptions o = Options();
    // Replaced after Options has run its check, so the failure has to come from Start.
    o.resDir = folder / "emptyres";
    GameRunner runner(o);
    const std::string error = runner.Start();
    EXPECT_NE(error.find("cannot load the scene"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dataDir));
}

TEST_F(GameRunnerTest, ReportGoesAtomicallyToItsFile) {
    LaunchOptions o = Options();
    o.frames = 3;
    o.reportFile = folder / "report.json";
    {
        GameRunner runner(o);
        EXPECT_EQ(runner.Run(), 0);
    }
    const auto report = platform::json::Parse(shelltest::ReadFile(o.reportFile));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)["frames"], 3);
    // A missing parent folder is not created: the write returns an error text.
    EXPECT_NE(WriteRunReport(*report, folder / "none/report.json"), "");
}

// A frame that throws: logged, saved like a quit, exit code 1 with one line on stderr.
struct ThrowsOnThirdFrame : platform::Component {
    int frames = 0;
    void Update() override {
        if (++frames == 3) throw std::runtime_error("kaboom");
    }
};

TEST_F(GameRunnerTest, AFrameThatThrowsQuitsSavingWithStatusOne) {
    shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
    LaunchOptions o = Options();
    o.frames = 60;
    o.reportFile = folder / "report.json";
    GameRunner runner(o);
    ASSERT_EQ(runner.Start(), "");
    // The world is reached through the started game, hence Start and RunStarted in place of Run.
    // Added before the first frame, the component throws in frame 3.
    runner.game().world().CreateGameObject("Thrower").AddComponent<ThrowsOnThirdFrame>();
    testing::internal::CaptureStderr();
    const int status = runner.RunStarted();
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    // The frame that threw is not counted, though the message names it as frame 3.
    EXPECT_EQ(runner.frames(), 2);
    EXPECT_NE(stderrText.find("nightcap: the game stopped on an error in frame 3: kaboom\n"), std::string::npos)
        << stderrText;
    EXPECT_TRUE(SaveExists()) << "the quit handler saved";
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
    ASSERT_TRUE(report.has_value());
    bool logged = false;
    // Other errors may be logged too, so one matching line is enough.
    for (const auto& line : (*report)["errorLogs"]) logged |= line.get<std::string>().find("kaboom") != std::string::npos;
    EXPECT_TRUE(logged) << report->dump();
}

}  // namespace
