// The 3D pass on a real GL context (SDL's offscreen driver): the full bar drawn within its draw-call budget, every
// instance of the draw list counted, the shadow pass included; and whole frames read back: a marked figure shows
// through what hides it, a world label does not.
#include "platform/backend/sdl/SceneRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/io/KeyValueStore.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/Silhouette.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Input.h"
#include "platform/backend/sdl/FrameRenderer.h"
#include "platform/backend/sdl/GlWindow.h"
#include "platform/backend/sdl/RenderStats.h"
#include "shell/GameRunner.h"
#include "shell/ShellTestSupport.h"
#include "support/Paths.h"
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

    int silhouettes = 0;
    for (const auto& batch : list.silhouetteBatches()) silhouettes += batch.count;
    EXPECT_GT(silhouettes, 0) << "the player shows through what hides it";

    platform::sdl::RenderStats stats;
    renderer.Draw(world, 270, 480, stats);
    EXPECT_EQ(stats.instances, static_cast<int>(list.instances().size()) - silhouettes)
        << "every object is drawn once";
    EXPECT_EQ(stats.drawCalls, static_cast<int>(list.batches().size()) + casting +
                                   2 * static_cast<int>(list.silhouetteBatches().size()))
        << "one call per batch, one per casting batch for the shadow map, two per silhouette batch";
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

// A whole frame (scene, then labels) of a small world, read back.
class FramePictureTest : public SceneRendererTest {
protected:
    static constexpr int kWidth = 270, kHeight = 480;

    void SetUp() override {
        SceneRendererTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(frame.Init(), "");
        platform::Screen::SetSize(kWidth, kHeight);
        platform::GameObject& eye = test.world().CreateGameObject("Main Camera");
        camera = &eye.AddComponent<platform::Camera>();
        eye.transform().SetPosition({0, 2, -6});
        eye.transform().LookAt({0, 1, 0});
    }
    platform::GameObject& Box(const char* name, platform::Vector3 at, platform::Vector3 size, platform::Color colour,
                              platform::GameObject* parent = nullptr) {
        platform::GameObject& g = test.world().CreateGameObject(name, parent != nullptr ? &parent->transform() : nullptr);
        g.transform().SetPosition(at);
        auto& r = g.AddComponent<platform::MeshRenderer>();
        r.size = size;
        r.color = colour;
        r.receiveShadows = false;
        return g;
    }
    void Draw() {
        frame.Render(test.world(), kWidth, kHeight);
        picture = frame.ReadPicture();
    }
    // The colour at a world point as the camera sees it.
    platform::Color At(platform::Vector3 world) const {
        const platform::Vector3 p = camera->WorldToScreenPoint(world);
        const int x = std::clamp(static_cast<int>(p.x), 0, kWidth - 1);
        const int y = std::clamp(kHeight - 1 - static_cast<int>(p.y), 0, kHeight - 1);
        const std::uint8_t* c = &picture.rgba[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1};
    }
    // The spread of brightness in a square of pixels around a world point: letters show up here, a flat wall not.
    float Spread(platform::Vector3 world, int half) const {
        const platform::Vector3 p = camera->WorldToScreenPoint(world);
        float lo = 1e9f, hi = -1e9f;
        for (int dy = -half; dy <= half; ++dy) {
            for (int dx = -half; dx <= half; ++dx) {
                const int x = std::clamp(static_cast<int>(p.x) + dx, 0, kWidth - 1);
                const int y = std::clamp(kHeight - 1 - static_cast<int>(p.y) + dy, 0, kHeight - 1);
                const std::uint8_t* c =
                    &picture.rgba[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
                const float luma = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
                lo = std::min(lo, luma);
                hi = std::max(hi, luma);
            }
        }
        return hi - lo;
    }

    test::ShippedRoot root;
    test::TestWorld test;
    platform::sdl::FrameRenderer frame;
    platform::sdl::Picture picture;
    platform::Camera* camera = nullptr;
};

// The hero's lower half stands behind a wall: there its tint shows over the wall; its upper half is drawn as it is;
// the same figure unmarked beside it stays hidden; the hero's own body hiding its backpack tints nothing.
TEST_F(FramePictureTest, AMarkedFigureShowsThroughWhatHidesItAndNowhereElse) {
    const platform::Color red{0.8f, 0.12f, 0.1f, 1}, grey{0.55f, 0.55f, 0.55f, 1};
    platform::GameObject& hero = test.world().CreateGameObject("Hero");
    hero.AddComponent<platform::Silhouette>().color = {0.1f, 0.9f, 1.0f, 0.9f};
    Box("Body", {0, 1, 0}, {1, 2, 1}, red, &hero);
    Box("Pack", {0, 1.6f, 0.65f}, {0.6f, 0.6f, 0.3f}, red, &hero);
    Box("Other", {2.2f, 1, 0}, {1, 2, 1}, red);
    Box("Wall", {0, 0.6f, -2}, {9, 1.2f, 0.2f}, grey);
    Draw();

    const platform::Color hidden = At({0, 0.5f, -0.5f});
    const platform::Color wall = At({-2.5f, 0.6f, -2.1f});
    // Blue over red is what the tint adds; the lit grey wall has about as little of it everywhere.
    const float wallBlue = wall.b - wall.r;
    EXPECT_LT(std::fabs(wallBlue), 0.1f) << "the wall is about grey";
    EXPECT_GT(hidden.b - hidden.r - wallBlue, 0.3f) << "the hero's tint over the wall: " << hidden.r << " " << hidden.g << " "
                                         << hidden.b;
    const platform::Color otherHidden = At({2.2f, 0.5f, -0.5f});
    EXPECT_LT(std::fabs(otherHidden.b - otherHidden.r - wallBlue), 0.04f) << "an unmarked figure stays behind the wall";
    for (const platform::Vector3 body : {platform::Vector3{0, 1.8f, -0.5f}, platform::Vector3{0, 1.6f, 0.65f}}) {
        const platform::Color seen = At(body);
        EXPECT_GT(seen.r - seen.b, 0.25f) << "the hero itself, untinted, at y " << body.y << ": " << seen.r << " "
                                          << seen.b;
    }

    // Unmarked, the hero hides behind the wall like the other.
    hero.GetComponent<platform::Silhouette>()->SetEnabled(false);
    Draw();
    const platform::Color plain = At({0, 0.5f, -0.5f});
    EXPECT_LT(std::fabs(plain.b - plain.r - wallBlue), 0.04f);
}

// A label behind a wall is not drawn over it; in front of the wall, or with the wall gone, it is.
TEST_F(FramePictureTest, AWorldLabelIsHiddenByWhatStandsInFrontOfIt) {
    platform::GameObject& wall = Box("Wall", {0, 1.5f, 0}, {4, 3, 0.2f}, {0.35f, 0.3f, 0.3f, 1});
    platform::GameObject& holder = test.world().CreateGameObject("Price");
    auto& label = holder.AddComponent<platform::TextLabel>();
    label.text = "888";
    label.size = 0.6f;
    struct Case {
        platform::Vector3 at;
        bool wallShown;
        bool readable;
    };
    for (const Case& c : {Case{{0, 1, 2}, true, false}, Case{{0, 1, -1}, true, true}, Case{{0, 1, 2}, false, true}}) {
        holder.transform().SetPosition(c.at);
        wall.SetActive(c.wallShown);
        Draw();
        const float spread = Spread(c.at, 8);
        if (c.readable) {
            EXPECT_GT(spread, 60) << "the label at z " << c.at.z << ", wall " << c.wallShown;
        } else {
            EXPECT_LT(spread, 12) << "only the wall at z " << c.at.z;
        }
    }
}

}  // namespace
