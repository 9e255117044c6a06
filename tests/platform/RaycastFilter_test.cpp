// Per-object hit filters: a graphic whose filter refuses a point takes no hit there, and what lies below it does.
#include "platform/ui/RaycastFilter.h"

#include <gtest/gtest.h>

#include "platform/ui/UIRaycast.h"
#include "platform/UITestSupport.h"

namespace raycastfiltertest {

// Refuses the left half of the screen.
class LeftHalfThrough final : public platform::Component, public platform::IRaycastFilter {
public:
    bool IsRaycastLocationValid(platform::Vector2 p) const override { return p.x >= 540; }
};

TEST(RaycastFilter, APointAFilterRefusesReachesTheGraphicBelow) {
    uitest::UIScene ui;
    platform::Image& below = ui.ImageBox("below", {0, 0}, {1080, 1920});
    platform::Image& cover = ui.ImageBox("cover", {0, 0}, {1080, 1920});
    auto& filter = cover.gameObject().AddComponent<LeftHalfThrough>();
    struct Case {
        platform::Vector2 point;
        const platform::Image* hit;
    };
    for (const Case& c : {Case{{100, 100}, &below}, Case{{539, 1900}, &below}, Case{{540, 100}, &cover},
                          Case{{1000, 1000}, &cover}}) {
        EXPECT_EQ(platform::RaycastTopmost(c.point), c.hit) << c.point.x << ", " << c.point.y;
    }
    std::vector<platform::Graphic*> hits;
    platform::RaycastAll({100, 100}, hits);
    EXPECT_EQ(hits, (std::vector<platform::Graphic*>{&below}));

    // A disabled filter refuses nothing.
    filter.SetEnabled(false);
    EXPECT_EQ(platform::RaycastTopmost({100, 100}), &cover);
    EXPECT_TRUE(platform::PassesRaycastFilters(cover.gameObject(), {100, 100}));
    filter.SetEnabled(true);
    EXPECT_FALSE(platform::PassesRaycastFilters(cover.gameObject(), {100, 100}));
    EXPECT_TRUE(platform::PassesRaycastFilters(below.gameObject(), {100, 100})) << "no filter";
}

}  // namespace raycastfiltertest
