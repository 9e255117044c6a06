// The run keeps the baked navmesh in its data folder once that holds the game's saves, and starts from it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/Navigation.h"
#include "platform/World.h"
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
        o.resDir = shelltest::ResDir();
        o.language = "en";
        o.frames = 2;
        EXPECT_EQ(o.Check(), "");
        return o;
    }
    // Starts a run and says whether its navmesh came from the data folder.
    bool StartFromCache() {
        GameRunner runner(Options());
        EXPECT_EQ(runner.Start(), "");
        const bool fromCache = platform::NavigationSystem::Of(runner.game().world()).builtFromCache();
        EXPECT_TRUE(platform::NavigationSystem::Of(runner.game().world()).built());
        return fromCache;
    }
    std::string CacheFile() const { return dataDir + "/navmesh.cache"; }

    shelltest::TempFolder folder;
    std::string dataDir = folder / "data";
};

TEST_F(NavMeshCacheRunTest, AFreshFolderGetsNoCacheASavedOneKeepsItAndTheNextRunTakesIt) {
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
    shelltest::WriteFile(CacheFile(), "NCNAVC01 and then nothing that makes sense");
    EXPECT_FALSE(StartFromCache());
    EXPECT_TRUE(StartFromCache());
}

}  // namespace
