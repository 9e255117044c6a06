// Where the tutorial's edge pointer stands for a target's screen point: on the rim of its area along the line from
// the middle of the view, turned toward the target; nowhere for a target in view.
#include "ui/EdgePointer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace edgepointertest {

using platform::Rect;
using platform::Vector2;
using platform::Vector3;

// A 1000 x 2000 view (centre 500, 1000) and the pointer kept 50 inside it, 100 below its top.
constexpr Rect kView{{0, 0}, {1000, 2000}};
constexpr Rect kArea{{50, 50}, {950, 1900}};

struct EdgeCase {
    const char* what;
    Vector3 target;
    bool shown;
    Vector2 position;
    float angle;
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& c) { return out << c.what; }

class EdgePointerPlacing : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgePointerPlacing, StandsOnTheRimTurnedTowardTheTarget) {
    const EdgeCase& c = GetParam();
    const EdgePointerPlacement placed = PlaceEdgePointer(c.target, kView, kArea);
    ASSERT_EQ(placed.shown, c.shown);
    if (!c.shown) return;
    EXPECT_NEAR(placed.position.x, c.position.x, 0.01f);
    EXPECT_NEAR(placed.position.y, c.position.y, 0.01f);
    EXPECT_NEAR(placed.angle, c.angle, 0.01f);
    EXPECT_TRUE(kArea.Contains(placed.position));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, EdgePointerPlacing,
    testing::Values(EdgeCase{"in the middle of the view", {500, 1000, 10}, false, {}, 0},
                    EdgeCase{"in a corner of the view", {10, 10, 5}, false, {}, 0},
                    EdgeCase{"on the view's rim", {1000, 1000, 1}, false, {}, 0},
                    EdgeCase{"just right of the view", {1000.5f, 1000, 1}, true, {950, 1000}, 0},
                    EdgeCase{"far to the right", {3000, 1000, 10}, true, {950, 1000}, 0},
                    EdgeCase{"to the left", {-500, 1000, 10}, true, {50, 1000}, 180},
                    EdgeCase{"above, under the banner", {500, 5000, 10}, true, {500, 1900}, 90},
                    EdgeCase{"below", {500, -3000, 10}, true, {500, 50}, -90},
                    // The line (1000, -1000) leaves the area at its right side first.
                    EdgeCase{"down to the right", {1500, 0, 10}, true, {950, 550}, -45},
                    // The line (-500, 3000) leaves at the top first, at x = 500 - 500 * 0.3.
                    EdgeCase{"steeply up to the left", {0, 4000, 10}, true, {350, 1900}, 99.46232f},
                    // Behind the camera the projection is mirrored through the centre: (600, 1000) means left.
                    EdgeCase{"behind, mirrored into the view", {600, 1000, -5}, true, {50, 1000}, 180},
                    EdgeCase{"right behind", {500, 1000, -1}, true, {500, 50}, -90},
                    EdgeCase{"behind, mirrored below", {500, -800, -3}, true, {500, 1900}, 90}));

TEST(EdgePointerPlacing, AnAreaSmallerThanTheViewsMiddleStillHoldsThePointer) {
    const Rect area{{600, 1200}, {700, 1300}};
    const EdgePointerPlacement placed = PlaceEdgePointer({-4000, 1000, 10}, kView, area);
    ASSERT_TRUE(placed.shown);
    EXPECT_TRUE(area.Contains(placed.position)) << placed.position.x << ", " << placed.position.y;
    EXPECT_NEAR(placed.angle, 180, 0.01f);
}

TEST(EdgePointerMoving, RedrawsForAChangeOfShowingOrAPixelOrADegree) {
    const EdgePointerPlacement hidden;
    const EdgePointerPlacement right{true, {950, 1000}, 0};
    EXPECT_FALSE(EdgePointerMoved(hidden, hidden));
    EXPECT_TRUE(EdgePointerMoved(hidden, right));
    EXPECT_TRUE(EdgePointerMoved(right, hidden));
    EXPECT_FALSE(EdgePointerMoved(right, right));
    EXPECT_FALSE(EdgePointerMoved(right, {true, {950.3f, 1000.2f}, 0.3f}));
    EXPECT_TRUE(EdgePointerMoved(right, {true, {951, 1000}, 0}));
    EXPECT_TRUE(EdgePointerMoved(right, {true, {950, 1000}, 1}));
    // Across the half turn: 179.8 and -179.9 degrees point almost the same way.
    EXPECT_FALSE(EdgePointerMoved({true, {50, 1000}, 179.8f}, {true, {50, 1000}, -179.9f}));
    EXPECT_TRUE(EdgePointerMoved({true, {50, 1000}, 178.0f}, {true, {50, 1000}, -179.9f}));
}

}  // namespace edgepointertest
