// The UI as the test surface sees it: elements by path below the canvas, why one cannot be pressed, and the dump.
#include "shell/UIProbe.h"

#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIDump.h"
#include "shell/ShellTestSupport.h"
#include "ui/UIPanelManager.h"

namespace uiprobetest {

class UIProbeTest : public shelltest::ShellSceneTest {
protected:
    void Start() {
        platform::Application::SetDeviceLanguage("en");
        LoadMainScene();
        world->Step();
    }
    std::string Why(std::string_view path) {
        std::string why;
        EXPECT_FALSE(UIProbe::ElementCentre(path, &why).has_value()) << path;
        return why;
    }
};

TEST_F(UIProbeTest, WithoutTheSceneThereIsNoCanvas) {
    world = std::make_unique<test::TestWorld>();
    EXPECT_EQ(UIProbe::Canvas(), nullptr);
    EXPECT_EQ(Why("Front"), "there is no UIPanel/Canvas");
    EXPECT_TRUE(UIProbe::Dump()["elements"].empty());
}

TEST_F(UIProbeTest, AShownElementIsPressedAtItsCentre) {
    Start();
    world->StepFrames(20);
    const auto centre = UIProbe::ElementCentre("Middle_2/MainPanel/GoldInfo", nullptr);
    ASSERT_TRUE(centre.has_value());
    EXPECT_FLOAT_EQ(centre->x, 40 + 200);
    EXPECT_FLOAT_EQ(centre->y, 1920 - 70 - 60);
}

TEST_F(UIProbeTest, WhatCannotBePressedSaysWhy) {
    Start();
    world->StepFrames(20);
    platform::Transform& gold = *UIProbe::Canvas()->Find("Middle_2/MainPanel/GoldInfo");
    world->world().CreateGameObject("bare", &gold);
    EXPECT_EQ(Why("Middle_2/MainPanel/Nothing"), "no such element");
    EXPECT_EQ(Why(""), "no such element");
    EXPECT_EQ(Why("Middle_2/MainPanel/GoldInfo/bare"), "not a UI element");
    gold.SetLocalScale(platform::Vector3::Zero());  // a pop-in at its start
    EXPECT_EQ(Why("Middle_2/MainPanel/GoldInfo"), "hidden");
    gold.SetLocalScale(platform::Vector3::One());
    gold.SetLocalPosition(gold.localPosition() + platform::Vector3{5000, 0, 0});
    EXPECT_EQ(Why("Middle_2/MainPanel/GoldInfo"), "off the screen");
    UIPanelManager::instance().PopPanel(UIPanelLayer::Middle_2);
    world->StepFrames(20);
    EXPECT_EQ(Why("Middle_2/MainPanel/GoldInfo/icon"), "hidden");
}

TEST_F(UIProbeTest, TheDumpHasEveryShownElementWithItsRectTextSpriteAndInput) {
    Start();
    world->StepFrames(20);
    const platform::Json dump = UIProbe::Dump();
    EXPECT_EQ(dump["screen"], platform::Json::array({1080, 1920}));
    const platform::Json* value = nullptr;
    const platform::Json* layer = nullptr;
    for (const platform::Json& element : dump["elements"]) {
        if (element["path"] == "Middle_2/MainPanel/GoldInfo/value") value = &element;
        if (element["path"] == "Middle_0") layer = &element;
        EXPECT_NE(element["path"].get<std::string>().rfind("UIPanel", 0), 0u) << "paths are below the canvas";
    }
    ASSERT_NE(value, nullptr);
    EXPECT_EQ((*value)["text"], "0.0");
    EXPECT_EQ((*value)["sprite"], "");
    EXPECT_EQ((*value)["input"], false);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE((*layer)["text"].is_null());
    EXPECT_EQ((*layer)["rect"], platform::Json::array({0.0f, 0.0f, 1080.0f, 1920.0f}));
}

TEST_F(UIProbeTest, TheDumpIsWrittenWholeOrNotAtAll) {
    Start();
    const std::string file = folder / "ui.json";
    EXPECT_EQ(UIProbe::WriteDump(file), "");
    const auto written = platform::json::Parse(shelltest::ReadFile(file));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, UIProbe::Dump());
    const std::string problem = UIProbe::WriteDump(folder.path().string());
    EXPECT_NE(problem.find("cannot write the UI dump"), std::string::npos) << problem;
}

}  // namespace uiprobetest
