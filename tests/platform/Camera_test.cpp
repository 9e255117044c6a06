// The camera: scene settings, viewport in pixels, and screen <-> world points for both projections.
#include "platform/scene/Camera.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "support/TestWorld.h"

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Screen::SetSize(1080, 1920);
        world.world().registry().Register<platform::Camera>("Camera");
    }
    test::TestWorld world;
};

TEST_F(CameraTest, SceneSettingsReachTheFields) {
    const auto scene = nlohmann::ordered_json::parse(R"({"objects":[{"name":"Cam","components":[{"type":"Camera",
        "fieldOfView":40,"orthographic":true,"orthographicSize":960,"depth":3,"rect":[0,0.5,1,0.5]}]}]})");
    ASSERT_TRUE(world.world().LoadSceneJson(scene, "test"));
    auto* camera = world.world().Find("Cam")->GetComponent<platform::Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->fieldOfView, 40);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->orthographicSize, 960);
    EXPECT_EQ(camera->depth, 3);
    EXPECT_EQ(camera->rect.y, 0.5f);
    EXPECT_EQ(camera->pixelWidth(), 1080);
    EXPECT_EQ(camera->pixelHeight(), 960);
    EXPECT_FLOAT_EQ(camera->aspect(), 1.125f);
    // The upper half: the screen's middle is the viewport's bottom edge.
    EXPECT_FLOAT_EQ(camera->ScreenToViewportPoint({540, 960, 0}).y, 0);
    EXPECT_FLOAT_EQ(camera->ViewportToScreenPoint({1, 1, 0}).y, 1920);
}

TEST_F(CameraTest, OrthographicPointsMapBothWays) {
    auto& camera = world.world().CreateGameObject("Cam").AddComponent<platform::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 960;  // one world unit per pixel
    camera.transform().SetPosition({0, 0, -10});
    const platform::Vector3 screen = camera.WorldToScreenPoint({100, -200, 0});
    EXPECT_FLOAT_EQ(screen.x, 640);
    EXPECT_FLOAT_EQ(screen.y, 760);
    EXPECT_FLOAT_EQ(screen.z, 10);
    const platform::Vector3 back = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, -200, 1e-3);
    EXPECT_NEAR(back.z, 0, 1e-3);
}

TEST_F(CameraTest, PerspectiveCentreAndEdges) {
    auto& camera = world.world().CreateGameObject("Cam").AddComponent<platform::Camera>();
    camera.fieldOfView = 90;  // at distance d the view is 2d high
    const platform::Vector3 centre = camera.WorldToScreenPoint({0, 0, 5});
    EXPECT_FLOAT_EQ(centre.x, 540);
    EXPECT_FLOAT_EQ(centre.y, 960);
    EXPECT_FLOAT_EQ(centre.z, 5);
    const platform::Vector3 top = camera.WorldToScreenPoint({0, 5, 5});
    EXPECT_NEAR(top.y, 1920, 1e-2);
    const platform::Vector3 world = camera.ScreenToWorldPoint({1080, 960, 5});
    EXPECT_NEAR(world.x, 5 * camera.aspect(), 1e-3);
    EXPECT_NEAR(world.y, 0, 1e-3);
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, -3}).z, 0);  // behind the camera
}

}  // namespace
