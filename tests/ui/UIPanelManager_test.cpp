// The panel manager: the path table, panels made from templates under their layer's node, one stack per layer,
// and the shared pop-in / pop-out of BasePanel.
#include "ui/UIPanelManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataTestSupport.h"
#include "framework/LogCapture.h"
#include "ui/PauseMenu.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"
#include "shell/ShellTestSupport.h"
#include "support/TestWorld.h"

namespace uipanelmanagertest {

// What the recording panels were told, in order: "<object name>.<operation>".
std::vector<std::string>* g_journal = nullptr;

class RecordingPanel : public BasePanel {
public:
    void OnEnter(const std::any& obj) override {
        Note("OnEnter");
        lastArgument = obj.has_value() && obj.type() == typeid(int) ? std::any_cast<int>(obj) : -1;
    }
    void OnPause() override { Note("OnPause"); }
    void OnResume() override { Note("OnResume"); }
    void OnExit() override { Note("OnExit"); }

    int lastArgument = -1;

private:
    void Note(const char* what) {
        if (g_journal == nullptr) return;
        std::string line = gameObject().name();
        line += '.';
        line += what;
        g_journal->push_back(std::move(line));
    }
};

// A panel whose every moment plays the usual animations.
class AnimatedPanel : public BasePanel {
public:
    void OnEnter(const std::any&) override { ShowPanelAnimation(); }
    void OnPause() override { HidePanelAnimation(); }
    void OnResume() override { ShowPanelAnimation(); }
    void OnExit() override { HidePanelAnimation(); }
};

constexpr const char* kPathTable = R"([
  {"panelType": "A", "path": "UI/A"},
  {"panelType": "B", "path": "UI/B"},
  {"panelType": "Plain", "path": "UI/Plain"},
  {"panelType": "Missing", "path": "UI/Missing"},
  {"panelType": "Animated", "path": "UI/Animated"}
])";

class PanelStacks : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.path() / "UI");
        shelltest::WriteFile(folder / "UIPanelPath.json", kPathTable);
        WriteTemplate("A", R"({"name":"A","position":[10,20,0],"components":[{"type":"RecordingPanel"}]})");
        WriteTemplate("B", R"({"name":"B","components":[{"type":"RecordingPanel"}]})");
        WriteTemplate("Plain", R"({"name":"Plain","children":[{"name":"child"}]})");
        WriteTemplate("Animated", R"({"name":"Animated","components":[{"type":"AnimatedPanel"}]})");
        platform::Resources::SetRoot(folder.path());
        world = std::make_unique<test::TestWorld>();
        world->world().registry().Register<RecordingPanel>("RecordingPanel");
        world->world().registry().Register<AnimatedPanel>("AnimatedPanel");
        platform::GameObject& canvas = world->world().CreateGameObject("Canvas");
        for (UIPanelLayer layer : kUIPanelLayers) world->world().CreateGameObject(EnumName(layer), &canvas.transform());
        g_journal = &journal;
    }
    void TearDown() override {
        g_journal = nullptr;
        world.reset();
        platform::Resources::SetRoot({});
    }
    void WriteTemplate(const std::string& name, const std::string& text) {
        shelltest::WriteFile((folder.path() / "UI" / (name + ".json")).string(), text);
    }
    UIPanelManager& Manager() {
        UIPanelManager& manager = UIPanelManager::instance();
        if (!initialised) {
            manager.OnInit();
            initialised = true;
        }
        return manager;
    }
    RecordingPanel* Recording(const char* type) { return dynamic_cast<RecordingPanel*>(Manager().GetPanel(type)); }
    platform::Transform& LayerNode(UIPanelLayer layer) {
        return *Manager().CanvasTransform()->Find(EnumName(layer));
    }
    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }

    datatest::QuietLog quiet;
    shelltest::TempFolder folder;
    std::unique_ptr<test::TestWorld> world;
    std::vector<std::string> journal;
    bool initialised = false;
};

TEST(UIPanelManagerTest, LayerValuesAreFixed) {
    EXPECT_EQ(static_cast<int>(UIPanelLayer::Front), 0);
    EXPECT_EQ(static_cast<int>(UIPanelLayer::Middle_0), 1);
    EXPECT_EQ(static_cast<int>(UIPanelLayer::Middle_1), 2);
    EXPECT_EQ(static_cast<int>(UIPanelLayer::Middle_2), 3);
    EXPECT_EQ(static_cast<int>(UIPanelLayer::Later), 4);
}

// Before the path table is read no panel is known: each push is refused with the manager's error line.
TEST(UIPanelManagerTest, APanelWithoutATemplateIsRefusedWithOneErrorLine) {
    struct PushCase {
        UIPanelLayer layer;
        const char* panel;
    };
    test::TestWorld w;
    datatest::QuietLog quiet;
    for (PushCase c : {PushCase{UIPanelLayer::Middle_0, "UpgradePanel"}, PushCase{UIPanelLayer::Front, "CommonTipsPanel"},
                       PushCase{UIPanelLayer::Later, "NoSuchPanel"}}) {
        LogCapture log;
        UIPanelManager::instance().PushPanel(c.layer, c.panel, std::string("argument"));
        ASSERT_EQ(log.lines.size(), 1u) << c.panel;
        EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find(std::string("panelDict 中没有此 id ") + c.panel), std::string::npos)
            << log.lines[0].text;
    }
}

TEST(UIPanelManagerTest, LayerNamesAreTheNodeNames) {
    const std::vector<std::string> expected{"Front", "Middle_0", "Middle_1", "Middle_2", "Later"};
    std::vector<std::string> names;
    for (UIPanelLayer layer : kUIPanelLayers) names.emplace_back(EnumName(layer));
    EXPECT_EQ(names, expected);
    EXPECT_STREQ(EnumName(static_cast<UIPanelLayer>(9)), "");
}

TEST(UIPanelManagerTest, ShippedPathTableNamesEveryPanel) {
    platform::Resources::SetRoot(shelltest::ResDir());
    test::TestWorld w;
    LogCapture log;
    UIPanelManager::instance().ParseUIPanelPath();
    const auto& paths = UIPanelManager::instance().panelPathDict();
    ASSERT_EQ(paths.size(), 6u);
    for (const char* name : {UIPanelType::LoadingPanel, UIPanelType::CommonTipsPanel, UIPanelType::MainPanel,
                             UIPanelType::UpgradePanel, PauseMenu::kMenuPanel, PauseMenu::kSettingsPanel}) {
        ASSERT_TRUE(paths.contains(name)) << name;
        EXPECT_TRUE(platform::Resources::Exists(paths.at(name))) << paths.at(name);
    }
    EXPECT_TRUE(datatest::Errors(log).empty());
    platform::Resources::SetRoot({});
}

TEST_F(PanelStacks, PathTableRowsAreReadInOrderAndARepeatKeepsTheFirst) {
    struct TableCase {
        const char* text;
        std::map<std::string, std::string, std::less<>> expected;
        std::size_t errors;
    };
    const std::vector<TableCase> cases = {
        {R"([{"panelType":"A","path":"x"},{"panelType":"B","path":"y"}])", {{"A", "x"}, {"B", "y"}}, 0},
        {R"([{"panelType":"A","path":"x"},{"panelType":"A","path":"y"}])", {{"A", "x"}}, 1},
        {R"([{"panelType":"A","path":3},{"panelType":"B","path":"y"}])", {{"B", "y"}}, 1},
        {R"({"panelType":"A","path":"x"})", {}, 1},
        {R"([{"panelType":"A")", {}, 1},
        {R"([])", {}, 0},
    };
    for (const TableCase& c : cases) {
        shelltest::WriteFile(folder / "UIPanelPath.json", c.text);
        platform::Resources::ClearCache();
        LogCapture log;
        Manager().ParseUIPanelPath();
        EXPECT_EQ(Manager().panelPathDict(), c.expected) << c.text;
        EXPECT_EQ(datatest::Errors(log).size(), c.errors) << c.text;
    }
}

TEST_F(PanelStacks, FirstPushMakesThePanelUnderItsLayerNodeKeepingTheTemplatesLayout) {
    Manager().PushPanel(UIPanelLayer::Middle_0, "A", 7);
    RecordingPanel* a = Recording("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->transform().parent(), &LayerNode(UIPanelLayer::Middle_0));
    EXPECT_EQ(a->transform().localPosition(), (platform::Vector3{10, 20, 0}));
    EXPECT_EQ(a->UIPanelLayer(), UIPanelLayer::Middle_0);
    EXPECT_EQ(a->lastArgument, 7);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.OnEnter"}));
    EXPECT_EQ(Manager().PanelNames(UIPanelLayer::Middle_0), (std::vector<std::string>{"A"}));
    EXPECT_EQ(Manager().TopPanel(UIPanelLayer::Middle_0), a);
}

TEST_F(PanelStacks, PushPausesTheOneBelowOnThatLayerOnlyAndPopResumesIt) {
    Manager().PushPanel(UIPanelLayer::Middle_2, "A");
    Manager().PushPanel(UIPanelLayer::Middle_0, "B");
    // Another layer: A hears nothing.
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.OnEnter", "B.OnEnter"}));
    Manager().PopPanel(UIPanelLayer::Middle_0);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"B.OnExit"}));

    // The same layer: pause below, enter on top; pops resume, then exit, then nothing.
    Manager().PushPanel(UIPanelLayer::Middle_2, "B");
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.OnPause", "B.OnEnter"}));
    EXPECT_EQ(Manager().PanelNames(UIPanelLayer::Middle_2), (std::vector<std::string>{"A", "B"}));
    Manager().PopPanel(UIPanelLayer::Middle_2);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"B.OnExit", "A.OnResume"}));
    Manager().PopPanel(UIPanelLayer::Middle_2);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.OnExit"}));
    EXPECT_TRUE(Manager().PanelNames(UIPanelLayer::Middle_2).empty());
    LogCapture log;
    Manager().PopPanel(UIPanelLayer::Middle_2);
    Manager().PopPanel(UIPanelLayer::Later);  // never pushed
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PanelStacks, TheSamePanelPushedTwiceIsPausedThenEnteredAndNeedsTwoPops) {
    Manager().PushPanel(UIPanelLayer::Front, "A", 1);
    Manager().PushPanel(UIPanelLayer::Front, "A", 2);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.OnEnter", "A.OnPause", "A.OnEnter"}));
    EXPECT_EQ(Recording("A")->lastArgument, 2);
    EXPECT_EQ(Manager().PanelNames(UIPanelLayer::Front), (std::vector<std::string>{"A", "A"}));
    Manager().PopPanel(UIPanelLayer::Front);
    Manager().PopPanel(UIPanelLayer::Front);
    EXPECT_EQ(TakeJournal(), (std::vector<std::string>{"A.OnExit", "A.OnResume", "A.OnExit"}));
    EXPECT_TRUE(Manager().PanelNames(UIPanelLayer::Front).empty());
}

TEST_F(PanelStacks, APoppedPanelIsReusedWithItsStateAndStaysUnderItsFirstLayer) {
    Manager().PushPanel(UIPanelLayer::Middle_1, "A");
    RecordingPanel* first = Recording("A");
    first->lastArgument = 42;
    Manager().PopPanel(UIPanelLayer::Middle_1);
    const std::size_t objects = world->world().objectCount();
    Manager().PushPanel(UIPanelLayer::Later, "A");
    EXPECT_EQ(world->world().objectCount(), objects);
    EXPECT_EQ(Recording("A"), first);
    EXPECT_EQ(first->transform().parent(), &LayerNode(UIPanelLayer::Middle_1));
    EXPECT_EQ(first->UIPanelLayer(), UIPanelLayer::Middle_1);
    EXPECT_EQ(Manager().PanelNames(UIPanelLayer::Later), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(Manager().PanelNames(UIPanelLayer::Middle_1).empty());
}

TEST_F(PanelStacks, AnUnknownOrUnmakeablePanelLogsAndChangesNothing) {
    Manager().PushPanel(UIPanelLayer::Middle_0, "A");
    TakeJournal();
    struct RefusedCase {
        const char* panel;
        const char* logged;
    };
    for (RefusedCase c : {RefusedCase{"Nobody", "panelDict 中没有此 id Nobody"}, RefusedCase{"Missing", "UI/Missing"},
                          RefusedCase{"Plain", "没有 BasePanel"}}) {
        const std::size_t objects = world->world().objectCount();
        LogCapture log;
        Manager().PushPanel(UIPanelLayer::Middle_0, c.panel);
        world->Step();  // a refused instance goes at the end of the frame
        const auto errors = datatest::Errors(log);
        ASSERT_EQ(errors.size(), 1u) << c.panel;
        EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        EXPECT_TRUE(TakeJournal().empty()) << c.panel;  // the top was not paused
        EXPECT_EQ(Manager().PanelNames(UIPanelLayer::Middle_0), (std::vector<std::string>{"A"}));
        EXPECT_EQ(world->world().objectCount(), objects) << c.panel;
    }
    LogCapture log;
    EXPECT_EQ(Manager().GetPanel("Plain"), nullptr);  // nothing was cached for it
    EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{"[MyLog]panelDict 中没有此 id Plain"}));
}

TEST_F(PanelStacks, GetPanelByNameOnlyAnswersMadePanels) {
    LogCapture log;
    EXPECT_EQ(Manager().GetPanel("A"), nullptr);
    ASSERT_EQ(datatest::Errors(log).size(), 1u);
    EXPECT_NE(datatest::Errors(log)[0].find("panelDict 中没有此 id A"), std::string::npos);
    BasePanel* made = Manager().GetPanel(UIPanelLayer::Later, "A");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Manager().GetPanel("A"), made);
    EXPECT_EQ(Manager().GetPanel(UIPanelLayer::Front, "A"), made);
    EXPECT_TRUE(Manager().PanelNames(UIPanelLayer::Later).empty());  // made, not pushed
    EXPECT_EQ(datatest::Errors(log).size(), 1u);
}

TEST_F(PanelStacks, ALayerOutsideTheEnumerationIsRefused) {
    LogCapture log;
    Manager().PushPanel(static_cast<UIPanelLayer>(7), "A");
    Manager().PopPanel(static_cast<UIPanelLayer>(-1));
    EXPECT_EQ(datatest::Errors(log).size(), 2u);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(world->world().objectCount(), 6u);  // the canvas and its layer nodes only
}

TEST_F(PanelStacks, ShowPopsInOverAFifthOfASecondThenRunsItsAction) {
    BasePanel* panel = Manager().GetPanel(UIPanelLayer::Front, "Animated");
    ASSERT_NE(panel, nullptr);
    panel->gameObject().SetActive(false);
    int done = 0;
    panel->ShowPanelAnimation([&done] { ++done; });
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->transform().localScale(), platform::Vector3::Zero());
    world->StepFrames(6);
    EXPECT_GT(panel->transform().localScale().x, 0.5f);
    EXPECT_EQ(done, 0);
    world->StepFrames(6);
    EXPECT_EQ(panel->transform().localScale(), platform::Vector3::One());
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(panel->isShowing());
}

TEST_F(PanelStacks, HidePopsOutInATenthOfASecondThenHidesTheObject) {
    BasePanel* panel = Manager().GetPanel(UIPanelLayer::Front, "Animated");
    int done = 0;
    panel->HidePanelAnimation([&done, panel] { done += panel->gameObject().activeSelf() ? 100 : 1; });
    world->StepFrames(5);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(done, 0);
    world->StepFrames(2);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->transform().localScale(), platform::Vector3::Zero());
    EXPECT_EQ(done, 1);  // hidden before the callback runs
}

TEST_F(PanelStacks, PopInOfAnyNodeTakesItsOwnDuration) {
    BasePanel* panel = Manager().GetPanel(UIPanelLayer::Front, "Animated");
    platform::GameObject& node = world->world().CreateGameObject("node", &panel->transform());
    node.SetActive(false);
    bool done = false;
    panel->PanelShowAnim(node.transform(), [&done] { done = true; }, 0.5f);
    EXPECT_TRUE(node.activeSelf());
    world->StepFrames(29);
    EXPECT_FALSE(done);
    world->StepFrames(2);
    EXPECT_TRUE(done);
    EXPECT_EQ(node.transform().localScale(), platform::Vector3::One());
    EXPECT_FALSE(panel->isShowing());  // another node's pop-in is not the panel's
}

// Popping a panel and pushing it again within its pop-out: the later pop-in wins and the panel stays shown.
TEST_F(PanelStacks, APopOutCutShortByAPopInDoesNotHideThePanel) {
    Manager().PushPanel(UIPanelLayer::Front, "Animated");
    world->StepFrames(15);
    BasePanel* panel = Manager().GetPanel("Animated");
    Manager().PopPanel(UIPanelLayer::Front);
    world->StepFrames(2);
    Manager().PushPanel(UIPanelLayer::Front, "Animated");
    world->StepFrames(30);
    EXPECT_TRUE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->transform().localScale(), platform::Vector3::One());
    EXPECT_TRUE(panel->isShowing());
}

TEST_F(PanelStacks, PauseHidesAndResumeShowsAgain) {
    Manager().PushPanel(UIPanelLayer::Front, "Animated");
    Manager().PushPanel(UIPanelLayer::Front, "A");
    world->StepFrames(20);
    BasePanel* animated = Manager().GetPanel("Animated");
    EXPECT_FALSE(animated->gameObject().activeSelf());
    Manager().PopPanel(UIPanelLayer::Front);
    world->StepFrames(20);
    EXPECT_TRUE(animated->gameObject().activeSelf());
    EXPECT_EQ(animated->transform().localScale(), platform::Vector3::One());
}

}  // namespace uipanelmanagertest
