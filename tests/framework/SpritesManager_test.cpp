// SpritesManager: atlases loaded on first use and cached per game, the exact log lines of a missing image, atlas or
// sprite, a failed load tried again, and the wine icons and tips backgrounds by id.
#include "framework/SpritesManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/GameWorld.h"
#include "framework/LogCapture.h"
#include "framework/ResourceManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Image.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace spritesmanagertest {

// A resources root of its own, with atlas indexes written by the test (the images are not read).
class SpritesManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "SpriteAtlas");
        platform::Resources::SetRoot(dir_);
        platform::Log::SetEcho(false);
    }
    void TearDown() override {
        platform::Log::SetEcho(true);
        platform::Resources::SetRoot({});
    }

    // An atlas index naming these sprites, 8 x 8 pixels each in one row.
    void WriteAtlas(const std::string& name, const std::vector<std::string>& sprites) {
        std::string text = "{\"image\": \"";
        text += name;
        text += ".png\", \"width\": 1024, \"height\": 8, \"sprites\": [";
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            if (i > 0) text += ", ";
            text += "{\"name\": \"";
            text += sprites[i];
            text += "\", \"x\": ";
            text += std::to_string(i * 8);
            text += ", \"y\": 0, \"w\": 8, \"h\": 8}";
        }
        text += "]}";
        std::ofstream(dir_ / "SpriteAtlas" / (name + ".json"), std::ios::binary) << text;
    }
    void RemoveAtlas(const std::string& name) { std::filesystem::remove(dir_ / "SpriteAtlas" / (name + ".json")); }

    platform::Image& NewImage(const std::string& sprite = "") {
        auto& image = world_.world().CreateGameObject("image").AddComponent<platform::Image>();
        image.sprite = sprite;
        return image;
    }


    test::TempFolder folder_{"sprites"};
    std::filesystem::path dir_ = folder_.path();
    test::TestWorld world_;
};

TEST(SpritesManagerPaths, AtlasAddressesFollowTheName) {
    struct Case {
        const char* atlas;
        const char* path;
    };
    for (const Case& c : {Case{"wineicon", "Res/SpriteAtlas/wineicon"}, Case{"commontipsbg", "Res/SpriteAtlas/commontipsbg"},
                          Case{"ui", "Res/SpriteAtlas/ui"}, Case{"", "Res/SpriteAtlas/"}}) {
        EXPECT_EQ(SpritesManager::GetAtlasPath(c.atlas), c.path) << c.atlas;
    }
    EXPECT_STREQ(SpritesManager::ATLAS_WINEICON, "wineicon");
    EXPECT_STREQ(SpritesManager::ATLAS_COMMONTIPSBG, "commontipsbg");
}

TEST(SpritesManagerPaths, TheGamesAtlasAddressesReachTheShippedAtlases) {
    test::ShippedRoot root;
    test::TestWorld world;
    for (const char* name : {"wineicon", "commontipsbg", "ui", "JoyStick"}) {
        const auto atlas = Framework::ResourceManager::LoadSpriteAtlas(SpritesManager::GetAtlasPath(name));
        ASSERT_NE(atlas, nullptr) << name;
        EXPECT_EQ(atlas->imageFile(), test::ShippedResDir() / "SpriteAtlas" / (std::string(name) + ".png"));
        EXPECT_NE(Framework::ResourceManager::LoadSpriteAtlas(std::string("SpriteAtlas/") + name), nullptr) << name;
    }
    EXPECT_EQ(Framework::ResourceManager::LoadSpriteAtlas(""), nullptr);
}

TEST(SpritesManagerShipped, ShownSpritesAreKnownToTheUiWithTheirPlaceInTheTexture) {
    test::ShippedRoot root;
    test::TestWorld world;
    platform::Log::SetEcho(false);
    auto& image = world.world().CreateGameObject("icon").AddComponent<platform::Image>();
    SpritesManager::GetWineIcon(&image, 3);
    platform::Log::SetEcho(true);
    ASSERT_EQ(image.sprite, "wineicon/3");
    // Sprite "3" of the 448 x 320 index: x 262, y 2 from the top, 128 pixels square.
    const platform::SpriteInfo info = image.spriteInfo();
    EXPECT_EQ(info.size, (platform::Vector2{128, 128}));
    EXPECT_EQ(info.border, (platform::Vector4{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(info.uv.x, 262.0f / 448);
    EXPECT_FLOAT_EQ(info.uv.y, 1 - 130.0f / 320);
    EXPECT_FLOAT_EQ(info.uv.z, 390.0f / 448);
    EXPECT_FLOAT_EQ(info.uv.w, 1 - 2.0f / 320);

    SpritesManager::GetCommonTipsBg(&image, 1);
    EXPECT_EQ(image.spriteInfo().border, (platform::Vector4{48, 48, 48, 48})) << "nine-slice borders come along";
}

TEST_F(SpritesManagerTest, FirstWineIconLoadsTheAtlasOnceWithOneInfoLineAndLaterOnesAreSilent) {
    WriteAtlas("wineicon", {"1", "2", "3"});
    platform::Image& image = NewImage();
    {
        LogCapture log;
        SpritesManager::GetWineIcon(&image, 3);
        EXPECT_EQ(log.lines, (std::vector<LogLine>{
                                  {platform::LogLevel::Info,
                                   "[MyLog]atlas null atlas name:wineicon, sprite name:3, start try load atlas"}}));
    }
    EXPECT_EQ(image.sprite, "wineicon/3");
    const auto& cache = SpritesManager::atlasCache();
    ASSERT_EQ(cache.count("wineicon"), 1u);
    EXPECT_EQ(cache.at("wineicon"),
              (SpritesManager::SpriteMap{{"1(Clone)", "wineicon/1"}, {"2(Clone)", "wineicon/2"}, {"3(Clone)", "wineicon/3"}}));

    // Gone from the disk: a second load would fail, so these come from the cache.
    RemoveAtlas("wineicon");
    LogCapture log;
    SpritesManager::GetWineIcon(&image, 1);
    EXPECT_EQ(image.sprite, "wineicon/1");
    platform::Image& other = NewImage();
    SpritesManager::GetWineIcon(&other, 2);
    EXPECT_EQ(other.sprite, "wineicon/2");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SpritesManagerTest, SpriteMissingFromTheAtlasIsLoggedAndTheImageKeepsItsPicture) {
    WriteAtlas("wineicon", {"1", "2"});
    platform::Image& image = NewImage("wineicon/1");
    SpritesManager::GetWineIcon(&image, 1);  // loads the atlas
    LogCapture log;
    SpritesManager::GetWineIcon(&image, 7);
    EXPECT_EQ(log.lines, (std::vector<LogLine>{
                              {platform::LogLevel::Error, "[MyLog]find atlas, but sp not in atlas， atlaswineicon, sprite:7"}}));
    EXPECT_EQ(image.sprite, "wineicon/1");
}

TEST_F(SpritesManagerTest, NamesAreLookedUpAsTheAtlasHandsThemOut) {
    // A sprite whose own name already ends in the suffix is found by its name without it.
    WriteAtlas("odd", {"a(Clone)", "b"});
    platform::Image& image = NewImage();
    SpritesManager::SetSprite(&image, "odd", "a");
    EXPECT_EQ(image.sprite, "");
    SpritesManager::SetSprite(&image, "odd", "a(Clone)");
    EXPECT_EQ(image.sprite, "odd/a(Clone)");
    SpritesManager::SetSprite(&image, "odd", "b");
    EXPECT_EQ(image.sprite, "odd/b");
}

TEST_F(SpritesManagerTest, MissingImageIsLoggedOnceTheAtlasIsThere) {
    WriteAtlas("commontipsbg", {"0", "1"});
    LogCapture log;
    SpritesManager::GetCommonTipsBg(nullptr, 1);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Info);
    EXPECT_EQ(log.lines[1], (LogLine{platform::LogLevel::Error, "[MyLog]Image null， atlascommontipsbg, sprite:1"}));
    EXPECT_EQ(SpritesManager::atlasCache().count("commontipsbg"), 1u) << "the atlas is cached all the same";
}

TEST_F(SpritesManagerTest, TipsBackgroundsComeFromTheirOwnAtlas) {
    WriteAtlas("commontipsbg", {"0", "1"});
    WriteAtlas("wineicon", {"0", "1"});
    platform::Image& image = NewImage();
    SpritesManager::GetCommonTipsBg(&image, 0);
    EXPECT_EQ(image.sprite, "commontipsbg/0");
    SpritesManager::GetWineIcon(&image, 1);
    EXPECT_EQ(image.sprite, "wineicon/1");
    EXPECT_EQ(SpritesManager::atlasCache().size(), 2u);
}

TEST_F(SpritesManagerTest, FailedLoadIsLoggedLeavesTheImageAndIsTriedAgainNextTime) {
    platform::Image& image = NewImage("wineicon/2");
    {
        LogCapture log;
        SpritesManager::GetWineIcon(&image, 3);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.front(), (LogLine{platform::LogLevel::Info,
                                              "[MyLog]atlas null atlas name:wineicon, sprite name:3, start try load atlas"}));
        EXPECT_EQ(log.lines.back(), (LogLine{platform::LogLevel::Error, "[MyLog]Load sprite atlas null, atlasName: wineicon"}));
    }
    EXPECT_EQ(image.sprite, "wineicon/2");
    EXPECT_TRUE(SpritesManager::atlasCache().empty());

    WriteAtlas("wineicon", {"3"});
    LogCapture log;
    SpritesManager::GetWineIcon(&image, 3);
    EXPECT_EQ(log.lines, (std::vector<LogLine>{
                              {platform::LogLevel::Info,
                               "[MyLog]atlas null atlas name:wineicon, sprite name:3, start try load atlas"}}));
    EXPECT_EQ(image.sprite, "wineicon/3");
}

TEST_F(SpritesManagerTest, CachingAnAtlasAgainReplacesItsSprites) {
    WriteAtlas("first", {"a", "b"});
    WriteAtlas("second", {"c"});
    const auto first = Framework::ResourceManager::LoadSpriteAtlas("SpriteAtlas/first");
    const auto second = Framework::ResourceManager::LoadSpriteAtlas("SpriteAtlas/second");
    ASSERT_TRUE(first && second);
    SpritesManager::CacheAtlas("x", *first);
    EXPECT_EQ(SpritesManager::atlasCache().at("x"), (SpritesManager::SpriteMap{{"a(Clone)", "x/a"}, {"b(Clone)", "x/b"}}));
    SpritesManager::CacheAtlas("x", *second);
    EXPECT_EQ(SpritesManager::atlasCache().at("x"), (SpritesManager::SpriteMap{{"c(Clone)", "x/c"}}));

    // A cached name is never loaded from disk: "x" has no index.
    platform::Image& image = NewImage();
    LogCapture log;
    SpritesManager::SetSprite(&image, "x", "c");
    EXPECT_EQ(image.sprite, "x/c");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SpritesManagerTest, EachGameHasItsOwnCache) {
    WriteAtlas("wineicon", {"1"});
    platform::Image& image = NewImage();
    SpritesManager::GetWineIcon(&image, 1);
    ASSERT_EQ(SpritesManager::atlasCache().size(), 1u);
    {
        Framework::GameWorld other;
        EXPECT_TRUE(SpritesManager::atlasCache().empty());
    }
    world_.game().MakeCurrent();
    EXPECT_EQ(SpritesManager::atlasCache().size(), 1u);
}

}  // namespace spritesmanagertest
