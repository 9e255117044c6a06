// The whole game's save at quit cut at each of its I/O steps, by a failure or a crash: the next start reports
// the gold, unlocks and guide of one save, the one before or the new one, and its own save goes through again.
#include "shell/GameRunner.h"

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "platform/io/FaultInjection.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "shell/ShellTestSupport.h"

namespace quitsavefaults_test {

namespace stdfs = std::filesystem;
using platform::fault::Plan;

// What a start reports of the save it found.
using Progress = std::tuple<int, std::string, std::string>;  // gold, unlocked, guide

Progress ProgressOf(const platform::Json& report) {
    return {report["gold"].get<int>(), platform::json::Dump(report["unlocked"]), platform::json::Dump(report["guide"])};
}

class QuitSaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        // Only the save at quit: automatic saves would add saves of their own inside the walk.
        config_ = folder_ / "config.json";
        shelltest::WriteFile(config_, R"({"autoSave":false})");
        base_ = folder_ / "base";
        // Thirty seconds in, the tutorial allows saving; the next minute goes on through its steps.
        Play(base_, 30.0, true);
    }
    void TearDown() override {
        platform::Resources::SetRoot({});
        platform::Log::SetEcho(true);
    }

    LaunchOptions Options(const std::string& data) {
        LaunchOptions o;
        o.headless = true;
        o.dataDir = data;
        o.resDir = shelltest::ResDir();
        o.language = "en";
        o.configFile = config_;
        // The fault runs are held against an undisturbed run of the same game.
        o.seed = 1;
        EXPECT_EQ(o.Check(), "");
        return o;
    }
    // A bot's run from what `data` holds; a plan, when given, is installed just before the quit's save.
    platform::Json Play(const std::string& data, double seconds, bool autoplay,
                        std::shared_ptr<Plan> plan = nullptr) {
        LaunchOptions o = Options(data);
        o.autoplay = autoplay;
        if (seconds > 0) {
            o.seconds = seconds;
        } else {
            o.frames = 1;
        }
        GameRunner runner(o);
        EXPECT_EQ(runner.Start(), "");
        while (!runner.ShouldStop()) runner.StepFrame();
        runner.game().MakeCurrent();
        if (plan) platform::fault::Install(plan);
        return runner.Finish();
    }
    // A start that only looks: one frame, then its own quit.
    Progress Look(const std::string& data) { return ProgressOf(Play(data, 0, false)); }

    void CopyBase(const std::string& to) {
        stdfs::remove_all(to);
        stdfs::copy(base_, to, stdfs::copy_options::recursive);
    }

    shelltest::TempFolder folder_;
    std::string config_;
    std::string base_;
};

TEST_F(QuitSaveFaults, EveryStepCutLeavesTheOldOrTheNewSaveWhole) {
    const std::string work = folder_ / "work";
    CopyBase(work);
    const Progress before = Look(work);
    // The uncut run: its save, and how many guarded steps that save takes.
    CopyBase(work);
    auto counter = std::make_shared<Plan>();
    const Progress after = ProgressOf(Play(work, 60.0, true, counter));
    // The run changes gold, and unlocks or guide too, so that a mix of the two saves would show.
    ASSERT_NE(std::get<0>(before), std::get<0>(after));
    ASSERT_TRUE(std::get<1>(before) != std::get<1>(after) || std::get<2>(before) != std::get<2>(after));
    ASSERT_EQ(Look(work), after);
    const std::int64_t steps = counter->steps();
    ASSERT_GE(steps, 12);

    for (const bool kill : {false, true}) {
        for (std::int64_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE((kill ? "kill at " : "fail at ") + counter->trace()[static_cast<std::size_t>(n - 1)]);
            CopyBase(work);
            auto plan = std::make_shared<Plan>();
            (kill ? plan->KillAt(n) : plan->FailAt(n));
            Play(work, 60.0, true, plan);
            const Progress found = Look(work);
            EXPECT_TRUE(found == before || found == after)
                << "gold " << std::get<0>(found) << " unlocked " << std::get<1>(found) << " guide "
                << std::get<2>(found);
            // The look's own save went through: the next start finds the same.
            EXPECT_EQ(Look(work), found);
        }
    }
}

}  // namespace quitsavefaults_test
