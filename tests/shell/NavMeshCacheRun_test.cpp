// The run starts from the navmesh shipped beside the bar and writes nothing for it; without one (or with a stale one)
// it keeps the navmesh it built in its data folder once that holds the game's saves, and starts from it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/navigation/Navigation.h"
#include "platform/scene/World.h"
#include "shell/GameRunner.h"
#include "shell/ShellTestSupport.h"

namespace {

class NavMeshCacheRunTest : public ::testing::Test {
protected:
    void TearDown() override { platform::Resources::SetRoot({}); }

    LaunchOptions Options() {
        LaunchOptions o;
        o.headless = true;
        o.dataDir = dataDir;
        o.resDir = resDir;
        o.language = "en";
        o.frames = 2;
        EXPECT_EQ(o.Check(), "");
        return o;
    }
    // Starts a run and says where its navmesh came from.
    platform::NavigationSystem::Source StartFrom() {
        GameRunner runner(Options());
        EXPECT_EQ(runner.Start(), "");
        EXPECT_TRUE(platform::NavigationSystem::Of(runner.game().world()).built());
        return platform::NavigationSystem::Of(runner.game().world()).builtFrom();
    }
    bool StartFromCache() { return StartFrom() == platform::NavigationSystem::Source::Cache; }
    std::string CacheFile() const { return dataDir + "/navmesh.cache"; }
    // The shipped resources without the shipped navmesh.
    void WithoutTheShippedNavmesh() {
        resDir = folder / "res";
        std::filesystem::copy(shelltest::ResDir(), resDir, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(std::filesystem::remove(resDir + "/Scenes/Bar.navmesh"));
    }

    shelltest::TempFolder folder;
    std::string dataDir = folder / "data";
    std::string resDir = shelltest::ResDir();
};

TEST_F(NavMeshCacheRunTest, TheShippedNavmeshIsTakenAndNothingIsWrittenForIt) {
    using Source = platform::NavigationSystem::Source;
    EXPECT_EQ(StartFrom(), Source::Baked) << "res/Scenes/Bar.navmesh is stale: cmake --build <dir> --target navmesh";
    {
        GameRunner runner(Options());
        ASSERT_EQ(runner.Start(), "");
        runner.StepFrame();
        // The first frame carves the seats a fresh game shows, as the file's maker saw them.
        const platform::NavigationSystem& navigation = platform::NavigationSystem::Of(runner.game().world());
        EXPECT_GT(navigation.carvedObstacleCount(), 0);
        EXPECT_GT(navigation.carvedTilesTaken(), 0);
        shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
        runner.Finish();
    }
    EXPECT_EQ(StartFrom(), Source::Baked);
    EXPECT_FALSE(std::filesystem::exists(CacheFile())) << "the shipped file serves every start";
}

TEST_F(NavMeshCacheRunTest, AFreshFolderGetsNoCacheASavedOneKeepsItAndTheNextRunTakesIt) {
    WithoutTheShippedNavmesh();
    EXPECT_FALSE(StartFromCache());
    EXPECT_FALSE(std::filesystem::exists(CacheFile())) << "a fresh folder stays empty";
    {
        // A run into whose folder the game saved keeps the navmesh it built when it finishes.
        GameRunner runner(Options());
        ASSERT_EQ(runner.Start(), "");
        EXPECT_FALSE(std::filesystem::exists(CacheFile()));
        shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
        runner.Finish();
        EXPECT_TRUE(std::filesystem::exists(CacheFile()));
    }
    EXPECT_TRUE(StartFromCache());

    // A folder with saves but no cache gets one at the start.
    std::filesystem::remove(CacheFile());
    EXPECT_FALSE(StartFromCache());
    EXPECT_TRUE(std::filesystem::exists(CacheFile()));
    EXPECT_TRUE(StartFromCache());

    // A damaged file is rebuilt and written sound again.
    shelltest::WriteFile(CacheFile(), "NCNAVC02 and then nothing that makes sense");
    EXPECT_FALSE(StartFromCache());
    EXPECT_TRUE(StartFromCache());
}

}  // namespace
