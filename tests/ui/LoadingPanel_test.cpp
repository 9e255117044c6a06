// The loading bar: shown and hidden at once, its bar driven by "LOADING".
#include "ui/LoadingPanel.h"

#include <gtest/gtest.h>

#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "ui/PanelTestSupport.h"

namespace loadingpaneltest {

class LoadingPanelTest : public paneltest::PanelGameTest {
protected:
    LoadingPanel& Panel() {
        auto* panel = dynamic_cast<LoadingPanel*>(Panels().GetPanel(UIPanelType::LoadingPanel));
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
};

TEST_F(LoadingPanelTest, EnterResetsTheBarAndShowsAtOnceExitHidesAtOnce) {
    StartGame(false);
    Push(UIPanelLayer::Later, UIPanelType::LoadingPanel);
    LoadingPanel& panel = Panel();
    ASSERT_NE(panel.slider_Slider, nullptr);
    ASSERT_NE(panel.image_LodingPanel, nullptr);
    ASSERT_NE(panel.image_bgImage, nullptr);
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_EQ(panel.transform().localScale(), platform::Vector3::One());
    EXPECT_FLOAT_EQ(panel.slider_Slider->value(), 0);

    struct ProgressCase {
        float sent;
        float shown;
    };
    for (ProgressCase c : {ProgressCase{0.25f, 0.25f}, ProgressCase{1.0f, 1.0f}, ProgressCase{1.5f, 1.0f},
                           ProgressCase{-1.0f, 0.0f}}) {
        Messenger::Broadcast<float>(EventDefine::LOADING, c.sent);
        EXPECT_FLOAT_EQ(panel.slider_Slider->value(), c.shown) << c.sent;
    }
    Panels().PopPanel(UIPanelLayer::Later);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    // Pushed again: the bar starts over.
    Messenger::Broadcast<float>(EventDefine::LOADING, 0.5f);
    Push(UIPanelLayer::Later, UIPanelType::LoadingPanel);
    EXPECT_FLOAT_EQ(panel.slider_Slider->value(), 0);
}

// Shown at once right after a pop-out began (a pause, then a resume within a frame): it stays shown.
TEST_F(LoadingPanelTest, ShowingAtOnceOutrunsARunningPopOut) {
    StartGame(false);
    Push(UIPanelLayer::Later, UIPanelType::LoadingPanel);
    Panel().OnPause();
    world->Step();
    Panels().PopPanel(UIPanelLayer::Later);
    Push(UIPanelLayer::Later, UIPanelType::LoadingPanel);
    Settle();
    EXPECT_TRUE(Panel().gameObject().activeSelf());
    EXPECT_EQ(Panel().transform().localScale(), platform::Vector3::One());
}

}  // namespace loadingpaneltest
