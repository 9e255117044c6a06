// UI hit testing: the topmost raycast target in drawing order (hierarchy, then canvas sorting), what does not take
// hits (flags, activity, masks, canvas groups, world-space canvases), IsPointerOverUI and the UI dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDump.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/UISystem.h"
#include "UITestSupport.h"

namespace uiraycasttest {

using platform::Graphic;
using platform::Vector2;

std::string HitName(Vector2 p) {
    const Graphic* g = platform::RaycastTopmost(p);
    return g != nullptr ? g->gameObject().name() : "";
}

TEST(UIRaycastTest, TheLastDrawnOfOverlappingElementsTakesThePress) {
    uitest::UIScene ui;
    platform::Image& back = ui.ImageBox("Back", {0, 0}, {400, 400});
    ui.ImageBox("Front", {100, 100}, {400, 400});
    ui.ImageBox("Child", {50, 50}, {50, 50}, &back.gameObject());
    struct HitCase {
        Vector2 point;
        const char* hit;
    };
    for (const HitCase& c : {HitCase{{20, 20}, "Back"}, HitCase{{60, 60}, "Child"},  // a child draws after its parent
                             HitCase{{200, 200}, "Front"},  // a later sibling draws after an earlier one's subtree
                             HitCase{{450, 450}, "Front"}, HitCase{{600, 600}, ""}}) {
        EXPECT_EQ(HitName(c.point), c.hit) << c.point.x << "," << c.point.y;
    }
    std::vector<Graphic*> all;
    platform::RaycastAll({150, 150}, all);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->gameObject().name(), "Front");
    EXPECT_EQ(all[1]->gameObject().name(), "Back");
}

TEST(UIRaycastTest, ANestedCanvasWithItsOwnSortingOrderDrawsAboveLaterElements) {
    uitest::UIScene ui;
    platform::Image& popup = ui.ImageBox("Popup", {0, 0}, {300, 300});
    ui.ImageBox("Later", {0, 0}, {300, 300});
    EXPECT_EQ(HitName({10, 10}), "Later");
    platform::Canvas& nested = popup.gameObject().AddComponent<platform::Canvas>();
    nested.sortingOrder = 5;
    EXPECT_EQ(HitName({10, 10}), "Later") << "without overrideSorting the nested canvas sorts with its parent";
    nested.overrideSorting = true;
    EXPECT_EQ(HitName({10, 10}), "Popup");
    EXPECT_EQ(nested.renderOrder(), 5);
    nested.sortingOrder = -1;
    EXPECT_EQ(HitName({10, 10}), "Later");
}

TEST(UIRaycastTest, RootCanvasesDrawBySortingOrder) {
    uitest::UIScene ui;
    ui.ImageBox("OnFirst", {0, 0}, {100, 100});
    platform::GameObject& second = ui.world().CreateGameObject("SecondCanvas");
    platform::Canvas& canvas = second.AddComponent<platform::Canvas>();
    ui.ImageBox("OnSecond", {0, 0}, {100, 100}, &second);
    EXPECT_EQ(HitName({50, 50}), "OnSecond");
    canvas.sortingOrder = -3;
    EXPECT_EQ(HitName({50, 50}), "OnFirst");
    ui.canvas->sortingOrder = -4;
    EXPECT_EQ(HitName({50, 50}), "OnSecond");
}

TEST(UIRaycastTest, OnlyActiveEnabledRaycastTargetsOnScreenCanvasesTakeHits) {
    uitest::UIScene ui;
    ui.ImageBox("Below", {0, 0}, {200, 200});
    platform::Image& top = ui.ImageBox("Top", {0, 0}, {200, 200});
    platform::Text& label = top.gameObject().AddComponent<platform::Text>();
    label.raycastTarget = false;
    struct FlagCase {
        const char* what;
        std::function<void()> change;
        const char* hit;
    };
    const FlagCase cases[] = {
        {"on top", [] {}, "Top"},
        {"not a raycast target", [&] { top.raycastTarget = false; }, "Below"},
        {"a text that is one", [&] { label.raycastTarget = true; }, "Top"},
        {"inactive", [&] { top.gameObject().SetActive(false); }, "Below"},
        {"active, image and text disabled", [&] { top.gameObject().SetActive(true); top.SetEnabled(false); label.SetEnabled(false); }, "Below"},
        {"enabled again", [&] { top.SetEnabled(true); top.raycastTarget = true; }, "Top"},
    };
    for (const FlagCase& c : cases) {
        c.change();
        EXPECT_EQ(HitName({100, 100}), c.hit) << c.what;
    }
}

TEST(UIRaycastTest, MasksAndCanvasGroupsDecideWhatChildrenTakeHits) {
    uitest::UIScene ui;
    ui.ImageBox("Under", {0, 0}, {600, 600});
    platform::Image& view = ui.ImageBox("Viewport", {100, 100}, {200, 200});
    view.raycastTarget = false;
    ui.ImageBox("Item", {0, 150}, {200, 200}, &view.gameObject());  // half of it sticks out above the viewport
    EXPECT_EQ(HitName({150, 350}), "Item") << "no mask yet";
    platform::RectMask& mask = view.gameObject().AddComponent<platform::RectMask>();
    EXPECT_EQ(HitName({150, 350}), "Under") << "outside the mask";
    EXPECT_EQ(HitName({150, 280}), "Item") << "inside the mask";
    uitest::ExpectRectNear(mask.clipRect(), {{100, 100}, {300, 300}}, "clip rectangle");

    platform::CanvasGroup& group = view.gameObject().AddComponent<platform::CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(HitName({150, 280}), "Under") << "a group that blocks no raycasts";
    group.blocksRaycasts = true;
    EXPECT_EQ(HitName({150, 280}), "Item");
}

TEST(UIRaycastTest, WorldSpaceCanvasesTakeNoPointerHits) {
    uitest::UIScene ui;
    ui.ImageBox("Overlay", {0, 0}, {100, 100});
    platform::GameObject& world = ui.world().CreateGameObject("WorldCanvas");
    world.AddComponent<platform::Canvas>().renderMode = platform::CanvasRenderMode::WorldSpace;
    ui.ImageBox("InWorld", {0, 0}, {100, 100}, &world);
    EXPECT_EQ(HitName({50, 50}), "Overlay");
}

TEST(UIRaycastTest, PointerOverUiCountsWhatTheCallerDoesNotIgnore) {
    uitest::UIScene ui;
    platform::Image& stick = ui.ImageBox("Stick", {0, 0}, {500, 500});
    ui.ImageBox("Knob", {0, 0}, {50, 50}, &stick.gameObject());
    ui.ImageBox("Shop", {400, 400}, {200, 200});
    EXPECT_TRUE(platform::IsPointerOverUI({20, 20}));
    EXPECT_FALSE(platform::IsPointerOverUI({20, 20}, &stick.gameObject())) << "the ignored subtree";
    EXPECT_TRUE(platform::IsPointerOverUI({450, 450}, &stick.gameObject())) << "another element on top";
    EXPECT_FALSE(platform::IsPointerOverUI({450, 450}, nullptr, [](const platform::Graphic& g) {
        return g.gameObject().name() != "Shop" && g.gameObject().name() != "Stick";
    }));
    EXPECT_FALSE(platform::IsPointerOverUI({900, 900}));
}

TEST(UIDumpTest, ListsShownElementsWithPathRectangleTextSpriteAndInput) {
    uitest::UIScene ui;
    platform::GameObject& root = ui.world().CreateGameObject("Root");
    ui.canvasObject->transform().SetParent(&root.transform(), false);
    platform::Image& panel = ui.ImageBox("Panel", {100, 100}, {300, 200});
    panel.sprite = "Ui/panel";
    platform::Image& buy = ui.ImageBox("Buy", {10, 10}, {100, 50}, &panel.gameObject());
    platform::Button& button = buy.gameObject().AddComponent<platform::Button>();
    platform::Text& price = ui.Box("Price", {0, 0}, {100, 50}, &buy.gameObject()).gameObject().AddComponent<platform::Text>();
    price.text = "120";
    price.raycastTarget = false;
    ui.ImageBox("Hidden", {0, 0}, {10, 10}, &panel.gameObject()).gameObject().SetActive(false);

    std::vector<platform::UIElementInfo> dump = platform::DumpUI(root);
    ASSERT_EQ(dump.size(), 4u);
    EXPECT_EQ(dump[0].path, "Canvas");
    EXPECT_EQ(dump[1].path, "Canvas/Panel");
    EXPECT_EQ(dump[1].sprite, "Ui/panel");
    EXPECT_FALSE(dump[1].hasText);
    EXPECT_TRUE(dump[1].takesInput);
    uitest::ExpectRectNear(dump[1].screenRect, {{100, 100}, {400, 300}}, "panel");
    EXPECT_EQ(dump[2].path, "Canvas/Panel/Buy");
    EXPECT_TRUE(dump[2].takesInput);
    uitest::ExpectRectNear(dump[2].screenRect, {{110, 110}, {210, 160}}, "buy");
    EXPECT_EQ(dump[3].path, "Canvas/Panel/Buy/Price");
    EXPECT_TRUE(dump[3].hasText);
    EXPECT_EQ(dump[3].text, "120");
    EXPECT_FALSE(dump[3].takesInput);

    button.interactable = false;
    dump = platform::DumpUI(root);
    EXPECT_FALSE(dump[2].takesInput) << "a button that is not interactable";
}

}  // namespace uiraycasttest
