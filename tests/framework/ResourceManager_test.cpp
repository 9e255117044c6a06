// ResourceManager's path rules: empty paths, the editor prefix, the completion log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/ResourceManager.h"
#include "platform/core/Log.h"
#include "support/Paths.h"
#include "support/TestWorld.h"

namespace {

using Framework::ResourceManager;

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Resources::SetRoot(test::FixturesDir() / "res");
        listener = platform::Log::AddListener([this](const std::string& line, const std::string&, platform::LogLevel) {
            lines.push_back(line);
        });
    }
    void TearDown() override {
        platform::Log::RemoveListener(listener);
        platform::Resources::SetRoot({});
    }

    test::TestWorld world;
    std::vector<std::string> lines;
    platform::Log::ListenerId listener = 0;
};

TEST_F(ResourceManagerTest, EmptyPathsLoadNothingAndSayNothing) {
    EXPECT_FALSE(ResourceManager::LoadText(""));
    EXPECT_EQ(ResourceManager::LoadTemplate(""), nullptr);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ResourceManagerTest, AsyncLoadDropsTheEditorPrefixAndLogsOnCompletion) {
    std::shared_ptr<const platform::Asset> loaded;
    auto request = ResourceManager::LoadAsync("Assets/Editor/Config", platform::ResourceKind::Text,
                                              [&](std::shared_ptr<const platform::Asset> asset) { loaded = asset; });
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->path(), "Config");
    EXPECT_EQ(loaded, nullptr);  // never before the next frame
    world.Step();
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->text.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "加载成功 Config"), lines.end());
}

TEST_F(ResourceManagerTest, APathThatIsOnlyTheEditorPrefixLoadsNothing) {
    EXPECT_EQ(ResourceManager::LoadAsync("Assets/Editor/", platform::ResourceKind::Text), nullptr);
    EXPECT_EQ(ResourceManager::LoadAsync("Assets/Editor/Assets/Editor/", platform::ResourceKind::Text), nullptr);
    world.Step();
    EXPECT_TRUE(lines.empty());
}

}  // namespace
