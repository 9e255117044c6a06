// The 3D pass on a real GL context (SDL's offscreen driver): the full bar drawn within its draw-call budget, every
// instance of the draw list counted, the shadow pass included.
#include "platform/backend/sdl/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/io/KeyValueStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneDrawList.h"
#include "platform/backend/sdl/GlWindow.h"
#include "platform/backend/sdl/RenderStats.h"
#include "shell/GameRunner.h"
#include "shell/ShellTestSupport.h"
#include "support/TestWorld.h"

namespace {

std::string SceneRendererPart(int count) {
    std::string text = "{";
    for (int id = 1; id <= count; ++id) {
        if (id > 1) text += ",";
        text += "\"" + std::to_string(id) + "\":{\"id\":" + std::to_string(id) + ",\"isUnlock\":true}";
    }
    return text + "}";
}

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("LP_NUM_THREADS", "2", 0);
        platform::sdl::GlWindowOptions options;
        options.width = 270;
        options.height = 480;
        options.shown = false;
        options.vsync = false;
        std::string error;
        window = platform::sdl::GlWindow::Create(options, &error);
        if (window == nullptr) GTEST_SKIP() << "no GL context here: " << error;
        window->MakeCurrent();
        ASSERT_EQ(renderer.Init(), "");
    }

    // The whole bar unlocked, with its guests arriving for a few seconds.
    void StartFullBar() {
        const std::string data = folder / "data";
        std::filesystem::create_directories(data);
        {
            auto store = platform::KeyValueStore::Open(data);
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->SetString(
                "Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                         R"("UpgradePlayer":2,"UpgradeWorker":2})"));
            ASSERT_TRUE(store->SetString("WINE_SEAT", SceneRendererPart(51)));
            ASSERT_TRUE(store->SetString("DANCE_SEAT", SceneRendererPart(50)));
            ASSERT_TRUE(store->SetString("WINE", SceneRendererPart(3)));
            ASSERT_TRUE(store->SetString("PLOT", SceneRendererPart(5)));
        }
        LaunchOptions options;
        options.headless = true;
        if (const char* res = std::getenv("NIGHTCAP_RES_DIR")) options.resDir = res;
        options.dataDir = data;
        options.language = "en";
        // The budget below is for a known game: guests of other looks are other meshes.
        options.seed = 1;
        options.Check();
        runner = std::make_unique<GameRunner>(options);
        ASSERT_EQ(runner->Start(), "");
        for (int i = 0; i < 600; ++i) runner->StepFrame();
    }

    shelltest::TempFolder folder;
    std::unique_ptr<platform::sdl::GlWindow> window;
    platform::sdl::SceneRenderer renderer;
    std::unique_ptr<GameRunner> runner;
};

TEST_F(SceneRendererTest, TheFullBarDrawsWithinItsBudgetOfDrawCalls) {
    StartFullBar();
    platform::World& world = runner->game().world();
    platform::SceneDrawList list;
    list.Build(world, 270, 480);
    ASSERT_GT(list.instances().size(), 500u) << "the full bar has many pieces";
    int casting = 0;
    for (const auto& batch : list.batches()) casting += batch.castShadows ? 1 : 0;

    platform::sdl::RenderStats stats;
    renderer.Draw(world, 270, 480, stats);
    EXPECT_EQ(stats.instances, static_cast<int>(list.instances().size())) << "every instance is drawn once";
    EXPECT_EQ(stats.drawCalls, static_cast<int>(list.batches().size()) + casting)
        << "one call per batch, and one per casting batch for the shadow map";
    EXPECT_LE(stats.drawCalls, 40);
    EXPECT_GT(stats.triangles, 10000);

    // A second frame costs the same: nothing is drawn twice or left out as buffers are reused.
    platform::sdl::RenderStats again;
    renderer.Draw(world, 270, 480, again);
    EXPECT_EQ(again.drawCalls, stats.drawCalls);
    EXPECT_EQ(again.instances, stats.instances);
}

TEST_F(SceneRendererTest, NothingIsDrawnWithoutACameraAndOneBoxTakesTwoCalls) {
    test::TestWorld test;
    platform::GameObject& box = test.world().CreateGameObject("Box");
    box.AddComponent<platform::MeshRenderer>();
    platform::sdl::RenderStats stats;
    renderer.Draw(test.world(), 270, 480, stats);
    EXPECT_EQ(stats.drawCalls, 0);
    platform::GameObject& eye = test.world().CreateGameObject("Main Camera");
    eye.AddComponent<platform::Camera>();
    eye.transform().SetPosition({0, 3, -5});
    eye.transform().LookAt({0, 0, 0});
    renderer.Draw(test.world(), 270, 480, stats);
    EXPECT_EQ(stats.drawCalls, 2) << "the shadow map's and the picture's";
    EXPECT_EQ(stats.triangles, 24);
    EXPECT_EQ(stats.instances, 1);
}

}  // namespace
