// The shipped guests' wine bubble: a world-space image that shows the wine icon atlas's sprites by wine id and
// takes no pointer hits.
#include <gtest/gtest.h>

#include <string>

#include "bar/Guest.h"
#include "framework/SpritesManager.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/Image.h"
#include "shell/ShellComponents.h"
#include "support/Paths.h"
#include "support/TestWorld.h"

namespace guestwineicontest {

class GuestWineIconTest : public ::testing::TestWithParam<int> {
protected:
    test::ShippedRoot shipped;
    test::TestWorld test;
};

TEST_P(GuestWineIconTest, TheBubbleIsAWorldSpaceImageOfTheWineIconAtlas) {
    RegisterGameComponents(test.world().registry());
    platform::Log::SetEcho(false);
    const auto source = platform::Resources::LoadTemplate("Res/Prefab/Guest/guest" + std::to_string(GetParam()));
    ASSERT_NE(source, nullptr);
    platform::GameObject* guest = test.world().Instantiate(*source);
    ASSERT_NE(guest, nullptr);
    guest->transform().SetPosition({3, 0, 2});
    platform::Transform* icon = guest->transform().Find("Canvas/wineImg");
    ASSERT_NE(icon, nullptr);
    auto* image = icon->gameObject().GetComponent<platform::Image>();
    ASSERT_NE(image, nullptr);

    const platform::Canvas* canvas = image->canvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->renderMode, platform::CanvasRenderMode::WorldSpace);
    const auto* rect = icon->gameObject().GetComponent<platform::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->size(), (platform::Vector2{0.6f, 0.6f}));
    EXPECT_FALSE(image->raycastTarget);

    for (int wine = 1; wine <= 6; ++wine) {
        SpritesManager::GetWineIcon(image, wine);
        EXPECT_EQ(image->sprite, "wineicon/" + std::to_string(wine));
        EXPECT_EQ(image->spriteInfo().size, (platform::Vector2{128, 128})) << wine;
    }
    // Never under a finger, wherever the world puts it.
    const platform::Vector3 at = icon->position();
    EXPECT_EQ(platform::RaycastTopmost({at.x, at.y}), nullptr);
    platform::Log::SetEcho(true);
}

INSTANTIATE_TEST_SUITE_P(EveryGuestType, GuestWineIconTest, ::testing::Values(1, 2, 3, 4));

}  // namespace guestwineicontest
