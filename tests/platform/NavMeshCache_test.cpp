// The navmesh's baked layers in a file: written by a build, taken by the next one, rebuilt when stale or damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/EngineComponents.h"
#include "platform/io/FileSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/World.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using platform::NavigationSystem;
using platform::NavMeshPath;
using platform::Vector3;

class NavMeshCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = (dir_ / "navmesh.cache").string();
        platform::GameObject& floor = test.world().CreateGameObject("Floor");
        floor.transform().SetPosition({0, -0.05f, 0});
        floor.AddComponent<platform::NavWalkable>().size = {12, 0.1f, 8};
        wall_ = &test.world().CreateGameObject("Wall");
        wall_->transform().SetPosition({0, 1, 0});
        wall_->AddComponent<platform::NavStatic>().size = {1, 2, 6};
        nav().cacheFile = file_;
        listener_ = platform::Log::AddListener([this](const std::string& text, const std::string&, platform::LogLevel level) {
            if (level == platform::LogLevel::Warning) warnings_.push_back(text);
        });
    }
    void TearDown() override { platform::Log::RemoveListener(listener_); }
    NavigationSystem& nav() { return NavigationSystem::Of(test.world()); }
    // The corners around the wall, which every build of the same scene must agree on.
    std::vector<Vector3> Around() {
        NavMeshPath path;
        EXPECT_TRUE(nav().CalculatePath({-4, 0, 0}, {4, 0, 0}, path));
        return path.corners;
    }
    std::string Bytes() { return platform::fs::ReadFile(file_).value_or(""); }
    void Store(const std::string& bytes) {
        std::ofstream out(file_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    test::TestWorld test;
    test::TempFolder folder_{"navcache"};
    std::filesystem::path dir_ = folder_.path();
    std::string file_;
    platform::GameObject* wall_ = nullptr;
    platform::Log::ListenerId listener_ = 0;
    std::vector<std::string> warnings_;
};

TEST_F(NavMeshCacheTest, ABuildWritesTheLayersAndTheNextTakesThem) {
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(nav().builtFromCache());
    const std::vector<Vector3> fresh = Around();
    ASSERT_GT(fresh.size(), 2u) << "the wall is walked around";
    ASSERT_TRUE(std::filesystem::exists(file_));

    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(nav().builtFromCache());
    EXPECT_EQ(Around(), fresh);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(NavMeshCacheTest, AChangedSceneOrSettingIsBuiltAnewWithoutAWarning) {
    ASSERT_TRUE(nav().Build());
    const std::string first = Bytes();
    wall_->transform().SetPosition({1, 1, 0});
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(nav().builtFromCache());
    EXPECT_NE(Bytes(), first) << "written again for the new scene";
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(nav().builtFromCache());

    nav().settings.agentRadius = 0.4f;
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(nav().builtFromCache());
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(NavMeshCacheTest, AnOlderVersionsFileIsRebuiltWithoutAWarning) {
    ASSERT_TRUE(nav().Build());
    const std::string good = Bytes();
    std::string older = good;
    older[7] = '1';  // "NCNAVC01": the layers alone, as an older game kept them
    Store(older);
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(nav().builtFromCache());
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(Bytes(), good) << "written anew in this version's form";
}

TEST_F(NavMeshCacheTest, ADamagedFileIsAWarningThenARebuild) {
    ASSERT_TRUE(nav().Build());
    const std::vector<Vector3> fresh = Around();
    const std::string good = Bytes();
    ASSERT_GT(good.size(), 64u);
    // Where the first tile's size field sits: magic (8), key (8), count (4).
    std::string hugeSize = good;
    hugeSize[20] = hugeSize[21] = hugeSize[22] = hugeSize[23] = '\xff';
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5a);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 3)},
        {"a flipped byte", flipped},
        {"a size field past the end", hugeSize},
        {"not a cache", std::string(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings_.clear();
        Store(c.bytes);
        ASSERT_TRUE(nav().Build());
        EXPECT_FALSE(nav().builtFromCache());
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find("damaged"), std::string::npos) << warnings_[0];
        EXPECT_EQ(Around(), fresh);
        EXPECT_EQ(Bytes(), good) << "the rebuild writes a sound file again";
    }
}

TEST_F(NavMeshCacheTest, WithoutAFileNameNothingIsKeptWithWritingOffOnlyWhenAsked) {
    nav().cacheFile.clear();
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(nav().builtFromCache());
    EXPECT_FALSE(std::filesystem::exists(file_));

    EXPECT_FALSE(nav().KeepPendingCache()) << "nothing to keep without a file name";

    nav().cacheFile = file_;
    nav().writeCache = false;
    ASSERT_TRUE(nav().Build());
    EXPECT_FALSE(std::filesystem::exists(file_));
    // Held back until asked for.
    EXPECT_TRUE(nav().KeepPendingCache());
    EXPECT_FALSE(nav().KeepPendingCache()) << "kept once";
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(nav().builtFromCache());
    std::filesystem::remove(file_);
    // Writing off still reads a file that is there.
    nav().writeCache = true;
    ASSERT_TRUE(nav().Build());
    nav().writeCache = false;
    ASSERT_TRUE(nav().Build());
    EXPECT_TRUE(nav().builtFromCache());
}

}  // namespace
