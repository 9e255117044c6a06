// Scroll lists over frames: normalized positions (1 at the top) and their clamping, pulling past an end with each
// movement type, inertia after a flick, and short content resting at the top.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/ScrollRect.h"
#include "UITestSupport.h"

namespace uiscrolltest {

using platform::ScrollRect;
using platform::Vector2;

// A 400 x 400 viewport at the origin with content of the given height hanging from its top.
class UIScrollTest : public testing::Test {
protected:
    ScrollRect& MakeList(float contentHeight) {
        platform::Image& view = ui.ImageBox("View", {0, 0}, {400, 400});
        content = &ui.Box("Content", {0, 0}, {400, contentHeight}, &view.gameObject());
        content->pivot = {0, 1};
        content->SetAnchors({0, 1}, {0, 1});
        content->SetAnchoredPosition({0, 0});
        ScrollRect& list = view.gameObject().AddComponent<ScrollRect>();
        list.content = content;
        ui.Step();
        return list;
    }
    float Y() const { return content->anchoredPosition().y; }

    uitest::UIScene ui;
    platform::RectTransform* content = nullptr;
};

TEST_F(UIScrollTest, NormalizedPositionsAreOneAtTheTopAndClamped) {
    ScrollRect& list = MakeList(1000);
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 1);
    struct PositionCase {
        float set, normalized, contentY;
    };
    for (PositionCase c : {PositionCase{0, 0, 600}, PositionCase{0.5f, 0.5f, 300}, PositionCase{1, 1, 0},
                           PositionCase{2, 1, 0}, PositionCase{-1, 0, 600}}) {
        list.SetVerticalNormalizedPosition(c.set);
        EXPECT_NEAR(list.verticalNormalizedPosition(), c.normalized, 1e-5f) << c.set;
        EXPECT_NEAR(Y(), c.contentY, 1e-3f) << c.set;
    }
    list.SetNormalizedPosition({0.3f, 0.25f});
    EXPECT_NEAR(Y(), 450, 1e-3f);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, 0) << "not scrollable sideways";
}

TEST_F(UIScrollTest, PullingPastTheTopDependsOnTheMovementType) {
    struct PullCase {
        ScrollRect::MovementType type;
        const char* what;
    };
    for (PullCase c : {PullCase{ScrollRect::MovementType::Clamped, "clamped"},
                       PullCase{ScrollRect::MovementType::Elastic, "elastic"},
                       PullCase{ScrollRect::MovementType::Unrestricted, "unrestricted"}}) {
        ScrollRect& list = MakeList(1000);
        list.movementType = c.type;
        list.inertia = false;
        ui.Press({200, 300});
        ui.Move({200, 100});  // 200 down at the top
        const float pulled = Y();
        const float overshoot = list.overshoot().y;
        ui.Release();
        if (c.type == ScrollRect::MovementType::Clamped) {
            EXPECT_FLOAT_EQ(pulled, 0) << c.what;
        } else if (c.type == ScrollRect::MovementType::Elastic) {
            EXPECT_LT(pulled, -20) << c.what << ": it gives";
            EXPECT_GT(pulled, -200) << c.what << ": but less than the finger moved";
            EXPECT_NEAR(overshoot, pulled, 1e-3f) << "below where it belongs by as much";
        } else {
            EXPECT_FLOAT_EQ(pulled, -200) << c.what;
        }
        // Over the next second an elastic end springs back, steadily; the others stay.
        float previous = std::fabs(Y());
        for (int frame = 0; frame < 60; ++frame) {
            ui.Step();
            const float now = std::fabs(Y());
            if (c.type == ScrollRect::MovementType::Elastic) {
                EXPECT_LE(now, previous + 1e-4f) << c.what << " frame " << frame;
            }
            previous = now;
        }
        const float settled = c.type == ScrollRect::MovementType::Unrestricted ? -200.0f : 0.0f;
        EXPECT_NEAR(Y(), settled, 0.5f) << c.what;
        EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 1) << c.what;
        platform::GameObject::Destroy(list.gameObject());
        ui.Step();
    }
}

TEST_F(UIScrollTest, AFlickKeepsMovingAndSlowsDown) {
    ScrollRect& list = MakeList(3000);
    ui.Press({200, 50});
    for (int i = 1; i <= 5; ++i) ui.Move({200, 50.0f + 40 * i});
    EXPECT_NEAR(Y(), 200, 1e-3f);
    EXPECT_GT(list.velocity().y, 1000) << "about 40 px a frame at 60 frames a second";
    ui.Release();
    const float released = Y();
    EXPECT_GT(released, 200) << "the release frame already moves on";
    std::vector<float> steps;
    float last = released;
    for (int frame = 0; frame < 30; ++frame) {
        ui.Step();
        steps.push_back(Y() - last);
        last = Y();
    }
    EXPECT_GT(steps.front(), 0) << "it goes on after the release";
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-3f) << "frame " << i;
    ui.Frames(600);
    EXPECT_FLOAT_EQ(list.velocity().y, 0) << "it comes to rest";
    EXPECT_GE(list.verticalNormalizedPosition(), 0);
    EXPECT_LT(list.verticalNormalizedPosition(), 1);
}

TEST_F(UIScrollTest, WithoutInertiaTheListStopsWithTheFinger) {
    ScrollRect& list = MakeList(3000);
    list.inertia = false;
    ui.Press({200, 50});
    for (int i = 1; i <= 5; ++i) ui.Move({200, 50.0f + 40 * i});
    ui.Release();
    const float released = Y();
    ui.Frames(30);
    EXPECT_FLOAT_EQ(Y(), released);
}

TEST_F(UIScrollTest, AFlickPastTheEndComesBackInside) {
    ScrollRect& list = MakeList(600);
    ui.Press({200, 50});
    for (int i = 1; i <= 5; ++i) ui.Move({200, 50.0f + 60 * i});
    ui.Release();
    ui.Frames(300);
    EXPECT_NEAR(list.verticalNormalizedPosition(), 0, 1e-3f) << "at the bottom end";
    EXPECT_NEAR(Y(), 200, 0.5f);
    EXPECT_NEAR(list.overshoot().y, 0, 0.5f);
}

TEST_F(UIScrollTest, ShortContentRestsAtTheTopAndReportsMoves) {
    ScrollRect& list = MakeList(300);
    std::vector<float> reported;
    list.onValueChanged.AddListener([&reported](Vector2 p) { reported.push_back(p.y); });
    EXPECT_FLOAT_EQ(list.verticalNormalizedPosition(), 1);
    list.SetVerticalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(Y(), 0);
    ui.Press({200, 300});
    ui.Move({200, 350});
    EXPECT_GT(Y(), 0) << "elastic: it can be pulled";
    ui.Release();
    ui.Frames(120);
    EXPECT_NEAR(Y(), 0, 0.5f);
    EXPECT_TRUE(reported.empty()) << "the normalized position of short content stays 1";

    content->sizeDelta.y = 1000;
    ui.Step();
    list.SetVerticalNormalizedPosition(0.5f);
    ui.Step();
    ASSERT_FALSE(reported.empty());
    EXPECT_NEAR(reported.back(), 0.5f, 1e-4f);
}

}  // namespace uiscrolltest
