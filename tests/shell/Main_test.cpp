// Main in the shipped scene: creation, the start-up order's results, the debug keys, pause / focus / quit.
#include "shell/Main.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "data/LocalizationManager.h"
#include "data/PlayerDataManager.h"
#include "framework/Core.h"
#include "framework/LogCapture.h"
#include "framework/MyDebuger.h"
#include "guide/GuideManager.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "shell/GameManager.h"
#include "shell/ShellTestSupport.h"

namespace {

using shelltest::ShellSceneTest;

Main& SceneMain() {
    Main* main = platform::GameObject::FindObjectOfType<Main>();
    EXPECT_NE(main, nullptr);
    return *main;
}

class MainTest : public ShellSceneTest {
protected:
    std::string SaveFile() const { return dataDir + "/PlayerData.txt"; }
    bool SaveExists() const { return std::filesystem::exists(SaveFile()); }
};

TEST_F(MainTest, CreationNamesItHangsItUnderCoreAndFindsTheUiCamera) {
    LoadMainScene();
    Main& main = SceneMain();
    EXPECT_EQ(main.gameObject().name(), "Main");
    ASSERT_NE(main.transform().parent(), nullptr);
    EXPECT_EQ(main.transform().parent(), &Framework::CoreTransform());
    platform::Transform* cameraNode = main.transform().Find("UIPanel/UICamera");
    ASSERT_NE(cameraNode, nullptr);
    EXPECT_EQ(main.UiCamera(), cameraNode->gameObject().GetComponent<platform::Camera>());
    EXPECT_NE(main.UiCamera(), nullptr);
    EXPECT_FALSE(Main::isDestroy());
    EXPECT_FLOAT_EQ(main.CameraDis().y, 6.7f);
    // The scene's other nodes the managers look for.
    for (const char* path : {"UIPanel/Canvas/Front", "UIPanel/Canvas/Middle_0", "UIPanel/Canvas/Middle_1",
                             "UIPanel/Canvas/Middle_2", "UIPanel/Canvas/Later", "EffectParent", "SoundParent"}) {
        EXPECT_NE(main.transform().Find(path), nullptr) << path;
    }
    EXPECT_EQ(main.gameManager, nullptr);  // the start step has not run yet
    world.reset();
    EXPECT_TRUE(Main::isDestroy());
}

TEST_F(MainTest, StoredSettingsReplaceTheDefaults) {
    world = std::make_unique<test::TestWorld>();
    RegisterGameComponents(world->world().registry());
    const auto scene = nlohmann::ordered_json::parse(
        R"({"objects":[{"name":"M","components":[{"type":"Main","cameraDis":[1,2,3],"isLog":false}]}]})");
    LogCapture log;
    ASSERT_TRUE(world->world().LoadSceneJson(scene, "inline"));
    Main& main = SceneMain();
    EXPECT_EQ(main.CameraDis().z, 3);
    EXPECT_FALSE(main.isLog);
    EXPECT_FALSE(MyDebuger::UseLog());
    EXPECT_EQ(main.UiCamera(), nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back().level, platform::LogLevel::Warning);
    platform::Log::SetEcho(true);
}

// Each game knows of its own Main: the one going leaves the other's awake, and its log switch too.
TEST_F(MainTest, AMainGoingOrSilencedLeavesTheOtherGamesMain) {
    const auto withMain = [](bool isLog) {
        auto game = std::make_unique<test::TestWorld>();
        RegisterGameComponents(game->world().registry());
        nlohmann::ordered_json scene = nlohmann::ordered_json::parse(
            R"({"objects":[{"name":"M","components":[{"type":"Main","isLog":true}]}]})");
        scene["objects"][0]["components"][0]["isLog"] = isLog;
        EXPECT_TRUE(game->world().LoadSceneJson(scene, "inline"));
        return game;
    };
    LogCapture log;
    auto first = withMain(true);
    EXPECT_FALSE(Main::isDestroy());
    auto second = withMain(false);
    EXPECT_FALSE(Main::isDestroy());
    EXPECT_FALSE(MyDebuger::UseLog());
    first->game().MakeCurrent();
    EXPECT_TRUE(MyDebuger::UseLog());  // the second game's switch is its own

    second->game().MakeCurrent();
    second.reset();
    ASSERT_TRUE(first->game().isCurrent());
    EXPECT_FALSE(Main::isDestroy());
    first.reset();
    EXPECT_TRUE(Main::isDestroy());
    platform::Log::SetEcho(true);
}

TEST_F(MainTest, StartStepRunsTheManagersAndStartsTheGame) {
    LoadMainScene();
    LogCapture log;
    world->Step();
    Main& main = SceneMain();
    EXPECT_EQ(main.gameManager, &GameManager::instance());
    EXPECT_EQ(main.playerDataManager, &PlayerDataManager::instance());
    EXPECT_NE(main.effectSystem, nullptr);
    EXPECT_NE(main.soundSystem, nullptr);
    EXPECT_EQ(GameManager::instance().gameState, GameState::Play);
    // A fresh start begins the guide, with nothing else moved.
    EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::DrinkWine), GuideState::Underway);
    EXPECT_EQ(GuideManager::instance().GetGuideState(GuideDefine::SendWine), GuideState::Ready);
    EXPECT_EQ(PlayerDataManager::instance().dataFilePath, dataDir + "/PlayerData.txt");
    EXPECT_EQ(LocalizationManager::languageType(), LanguageType::Chinese);
    bool started = false;
    for (const auto& line : log.lines) started |= line.text.find("StartGameEvent  eventName = Start_Game") != std::string::npos;
    EXPECT_TRUE(started);
    EXPECT_NE(shelltest::ReadFile(analyticsFile).find(R"("name":"Start_Game")"), std::string::npos);
    // Nothing is written by starting.
    EXPECT_FALSE(SaveExists());
    EXPECT_EQ(shelltest::StoredRowCount(dataDir), 0);
}

struct KeyCase {
    std::vector<platform::Key> keys;
    LanguageType expected;
};

TEST_F(MainTest, DebugKeysSwitchTheLanguageF2AfterF1) {
    const std::vector<KeyCase> cases = {
        {{platform::Key::F2}, LanguageType::English},
        {{platform::Key::F1, platform::Key::F2}, LanguageType::English},
        {{platform::Key::F2, platform::Key::F1}, LanguageType::English},  // the order of handling, not of pressing
        {{platform::Key::F1}, LanguageType::Chinese},
    };
    platform::Application::SetDeviceLanguage("en");
    LoadMainScene();
    world->Step();
    GameManager::instance().gameState = GameState::Pause;  // the keys work in every state
    for (const KeyCase& c : cases) {
        LocalizationManager::CutLanguageType(c.expected == LanguageType::English ? LanguageType::Chinese
                                                                                  : LanguageType::English);
        world->world().RunOnce(platform::FramePhase::PollInput, [&c] {
            for (platform::Key key : c.keys) platform::Input::TapKey(key);
        });
        world->Step();
        EXPECT_EQ(LocalizationManager::languageType(), c.expected) << c.keys.size();
    }
}

TEST_F(MainTest, PauseSavesOnceSendWineIsFinishedResumeAndFocusDoNot) {
    shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
    LoadMainScene();
    world->Step();
    Main& main = SceneMain();
    LogCapture log;

    main.OnApplicationPause(false);
    main.OnApplicationFocus(false);
    main.OnApplicationFocus(true);
    EXPECT_FALSE(SaveExists());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], (LogLine{platform::LogLevel::Info, "切换到后台"}));
    EXPECT_EQ(log.lines[1], (LogLine{platform::LogLevel::Info, "切换回游戏"}));
    EXPECT_EQ(shelltest::StoredRowCount(dataDir), 1);  // the prepared guide row only

    main.OnApplicationPause(true);
    EXPECT_TRUE(SaveExists());
    EXPECT_EQ(shelltest::ReadFile(SaveFile()),
              R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,"defaultLanguage":0,"currencyDic":{"Gold":0,"Diamond":0}})");
}

TEST_F(MainTest, QuitSavesOnceSendWineIsFinished) {
    shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
    LoadMainScene();
    world->Step();
    SceneMain().OnApplicationQuit();
    EXPECT_TRUE(SaveExists());
}

TEST_F(MainTest, BeforeSendWineNeitherPauseNorQuitWritesAnything) {
    LoadMainScene();
    world->StepFrames(3);
    SceneMain().OnApplicationPause(true);
    SceneMain().OnApplicationQuit();
    world.reset();
    EXPECT_EQ(shelltest::EntryCount(dataDir), 0);
}

TEST_F(MainTest, GameManagerOnInitResetsTheStateToNone) {
    LoadMainScene();
    world->Step();
    GameManager& manager = GameManager::instance();
    manager.OnInit();
    EXPECT_EQ(manager.gameState, GameState::None);
    manager.OnUpdate();  // nothing to tick outside Play; must not fault
    EXPECT_EQ(manager.gameState, GameState::None);
}

}  // namespace
