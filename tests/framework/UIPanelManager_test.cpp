// Tests of the first panel manager: a panel without a template is refused with the manager's error line.
#include "framework/UIPanelManager.h"

#include <gtest/gtest.h>

#include <string>

#include "data/DataTestSupport.h"
#include "framework/LogCapture.h"
#include "support/TestWorld.h"

namespace uipanelmanagertest {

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

}  // namespace uipanelmanagertest
