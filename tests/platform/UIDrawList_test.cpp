// The interface's frame as quads: nine slices of a bordered sprite, clips turned into scissor batches (and what lies
// outside them left out), batching of a small canvas, texts from the glyph pages with their colours, the veil's
// hole, canvas groups, the screen stretched over the framebuffer, world canvases and 3D labels through the camera,
// and the depth the world's quads are tested at against the scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scene/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Text.h"
#include "platform/render/SceneDrawList.h"
#include "platform/render/TextLabel.h"
#include "platform/render/UIDrawList.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "support/Paths.h"
#include "UITestSupport.h"

namespace uidrawlisttest {

using platform::UIDrawBatch;
using platform::UIDrawList;
using platform::UIDrawMode;
using platform::UIDrawVertex;
using platform::Vector2;

// Quad q's lower-left and upper-right corners.
std::pair<Vector2, Vector2> Corners(const UIDrawList& list, int q) {
    const UIDrawVertex& lo = list.vertices()[static_cast<std::size_t>(q) * 4];
    const UIDrawVertex& hi = list.vertices()[static_cast<std::size_t>(q) * 4 + 2];
    return {{lo.x, lo.y}, {hi.x, hi.y}};
}

int AtlasIndex(const UIDrawList& list, const std::string& name) {
    for (std::size_t i = 0; i < list.atlases().size(); ++i) {
        if (list.atlases()[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

class UIDrawListTest : public testing::Test {
protected:
    // The reference screen drawn into a framebuffer of half its size.
    void Build(int width = 540, int height = 960) { list.Build(ui.world(), width, height); }

    test::ShippedRoot root;
    uitest::UIScene ui;
    UIDrawList list;
};

TEST_F(UIDrawListTest, ABorderedSpriteIsNineQuadsWithFixedCornersAndItsAtlasUvs) {
    platform::Image& panel = ui.ImageBox("Panel", {100, 200}, {600, 400});
    panel.sprite = "ui/panel";
    panel.type = platform::Image::Type::Sliced;
    Build();
    ASSERT_EQ(list.quadCount(), 9);
    const int atlas = AtlasIndex(list, "ui");
    ASSERT_GE(atlas, 0);
    EXPECT_EQ(list.atlases()[static_cast<std::size_t>(atlas)].imageFile, test::ShippedResDir() / "SpriteAtlas" / "ui.png");
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].imageTexture, atlas);
    for (const UIDrawVertex& v : list.vertices()) EXPECT_EQ(v.mode, UIDrawMode::Image);

    const auto index = platform::SpriteAtlas::Load("SpriteAtlas/ui");
    ASSERT_NE(index, nullptr);
    const platform::AtlasEntry* entry = index->Find("panel");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->sliced());
    // Half-size framebuffer: the corner keeps its border in reference units, halved.
    const auto [lo, hi] = Corners(list, 0);
    EXPECT_NEAR(lo.x, 50, 1e-3f);
    EXPECT_NEAR(lo.y, 100, 1e-3f);
    EXPECT_NEAR(hi.x - lo.x, entry->border[0] * 0.5f, 1e-3f);
    EXPECT_NEAR(hi.y - lo.y, entry->border[1] * 0.5f, 1e-3f);
    // The whole spans the rectangle; the middle stretches.
    EXPECT_NEAR(Corners(list, 8).second.x, 350, 1e-3f);
    EXPECT_NEAR(Corners(list, 8).second.y, 300, 1e-3f);
    EXPECT_GT(Corners(list, 4).second.x - Corners(list, 4).first.x, 200);
    // Texture places from the index: the first corner starts at the sprite's left edge and bottom row.
    const UIDrawVertex& first = list.vertices()[0];
    EXPECT_NEAR(first.u, static_cast<float>(entry->x) / index->width(), 1e-5f);
    EXPECT_NEAR(first.v, static_cast<float>(entry->y + entry->h) / index->height(), 1e-5f);
    const UIDrawVertex& cornerTop = list.vertices()[2];
    EXPECT_NEAR(cornerTop.u, static_cast<float>(entry->x + entry->border[0]) / index->width(), 1e-5f);
}

TEST_F(UIDrawListTest, AMaskClipsItsChildrenIntoAScissorBatchAndLeavesOutWhatLiesOutside) {
    ui.ImageBox("Before", {0, 0}, {100, 100});
    platform::Image& viewport = ui.ImageBox("Viewport", {200, 400}, {400, 300});
    viewport.gameObject().AddComponent<platform::RectMask>();
    ui.ImageBox("Inside", {10, 10}, {100, 100}, &viewport.gameObject());
    ui.ImageBox("Across", {350, 10}, {100, 100}, &viewport.gameObject());
    ui.ImageBox("Outside", {10, 500}, {100, 100}, &viewport.gameObject());
    ui.ImageBox("After", {900, 0}, {100, 100});
    Build();
    ASSERT_EQ(list.batches().size(), 3u);
    const UIDrawBatch& before = list.batches()[0];
    const UIDrawBatch& clipped = list.batches()[1];
    const UIDrawBatch& after = list.batches()[2];
    EXPECT_FALSE(before.clipped);
    EXPECT_FALSE(after.clipped);
    EXPECT_EQ(before.quadCount, 1);
    EXPECT_EQ(after.quadCount, 1);
    ASSERT_TRUE(clipped.clipped);
    EXPECT_EQ(clipped.scissor, (platform::UIScissor{100, 200, 200, 150}));
    EXPECT_EQ(clipped.quadCount, 3) << "the viewport, the child inside and the one across; not the one outside";
}

TEST_F(UIDrawListTest, ASmallCanvasOfOneAtlasTextsAndPlainColourIsOneBatchUntilAnotherAtlasComes) {
    ui.ImageBox("Card", {0, 0}, {600, 300}).sprite = "ui/panel";
    platform::RectTransform& label = ui.Box("Label", {20, 20}, {500, 80});
    auto& text = label.gameObject().AddComponent<platform::Text>();
    text.text = "Gold 120";
    text.fontSize = 40;
    ui.ImageBox("Coin", {520, 20}, {60, 60}).sprite = "ui/coin";
    ui.ImageBox("Plain", {0, 400}, {100, 10});
    Build();
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_GE(list.batches()[0].imageTexture, 0);
    EXPECT_EQ(list.batches()[0].glyphPage, 0);

    ui.ImageBox("Knob", {0, 600}, {100, 100}).sprite = "JoyStick/circle";
    ui.ImageBox("Again", {0, 800}, {100, 100}).sprite = "ui/coin";
    Build();
    EXPECT_EQ(list.batches().size(), 3u) << "ui, JoyStick, ui again";
}

TEST_F(UIDrawListTest, TextGlyphsComeFromThePagesInTheirTagColoursInsideTheirRectangle) {
    platform::RectTransform& rect = ui.Box("Label", {100, 100}, {800, 100});
    auto& text = rect.gameObject().AddComponent<platform::Text>();
    text.text = "Ab <color=#FF0000>cd</color> 中";
    text.fontSize = 60;
    text.color = {0, 0, 1, 1};
    Build(1080, 1920);
    ASSERT_EQ(list.quadCount(), 5) << "one quad a visible character; none for the spaces";
    const std::vector<UIDrawVertex>& v = list.vertices();
    for (const UIDrawVertex& vertex : v) {
        EXPECT_EQ(vertex.mode, UIDrawMode::Text);
        EXPECT_GE(vertex.x, 100 - 4);
        EXPECT_LE(vertex.x, 900 + 4);
        EXPECT_GE(vertex.y, 100 - 4);
        EXPECT_LE(vertex.y, 200 + 4);
    }
    EXPECT_EQ(v[0].b, 255);
    EXPECT_EQ(v[0].r, 0);
    EXPECT_EQ(v[2 * 4].r, 255) << "the tag's colour";
    EXPECT_EQ(v[2 * 4].b, 0);
    // Left to right, and the CJK character drawn too.
    for (int q = 1; q < 5; ++q) EXPECT_GT(Corners(list, q).first.x, Corners(list, q - 1).first.x);
    const auto [lo, hi] = Corners(list, 4);
    EXPECT_GT(hi.x - lo.x, 30);
    EXPECT_GT(list.glyphs().drawnGlyphs(), 0u);
    // The same frame again draws no new glyphs.
    const auto drawn = list.glyphs().drawnGlyphs();
    Build(1080, 1920);
    EXPECT_EQ(list.glyphs().drawnGlyphs(), drawn);
    EXPECT_EQ(list.quadCount(), 5);
}

// Paints the upper corners of every quad.
class PaintTops final : public platform::MeshModifier {
public:
    void ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic&) override {
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            if (i % 4 == 1 || i % 4 == 2) vertices[i].color = {1, 0, 0, 1};
        }
    }
};

TEST_F(UIDrawListTest, PerVertexColoursOfTextEffectsReachTheGlyphCorners) {
    platform::RectTransform& rect = ui.Box("Label", {100, 100}, {800, 200});
    auto& text = rect.gameObject().AddComponent<platform::Text>();
    text.text = "HI";
    text.fontSize = 100;
    text.color = {0, 0, 0, 1};
    rect.gameObject().AddComponent<PaintTops>();
    Build(1080, 1920);
    ASSERT_EQ(list.quadCount(), 2);
    for (int q = 0; q < 2; ++q) {
        const UIDrawVertex* quad = &list.vertices()[static_cast<std::size_t>(q) * 4];
        EXPECT_LT(quad[0].r, 60) << "lower corners keep the text colour";
        EXPECT_GT(quad[1].r, 200) << "upper corners take the effect's";
        EXPECT_GT(quad[2].r, 200);
    }
}

TEST_F(UIDrawListTest, TheVeilCarriesItsHoleInFramebufferPixels) {
    struct VeilCase {
        const char* shader;
        UIDrawMode mode;
        float hole[4];
    };
    for (const VeilCase& c : {VeilCase{"UI/CircleGuidance", UIDrawMode::VeilCircle, {200, 400, 50, 50}},
                              VeilCase{"UI/RectGuidance", UIDrawMode::VeilRect, {200, 400, 60, 30}}}) {
        uitest::UIScene scene;
        UIDrawList veilList;
        platform::Image& veil = scene.ImageBox("Veil", {0, 0}, {1080, 1920});
        veil.sprite = "ui/white";
        veil.material.shader = c.shader;
        veil.material.SetColor("_Color", {0, 0, 0, 0.5f});
        veil.material.SetVector("_Center", {400, 800, 0, 0});
        veil.material.SetFloat("_Slider", 100);
        if (c.mode == UIDrawMode::VeilRect) {
            veil.material.SetFloat("_SliderX", 120);
            veil.material.SetFloat("_SliderY", 60);
        }
        veilList.Build(scene.world(), 540, 960);
        ASSERT_EQ(veilList.quadCount(), 1) << c.shader;
        for (const UIDrawVertex& v : veilList.vertices()) {
            EXPECT_EQ(v.mode, c.mode) << c.shader;
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.hole[i], c.hole[i], 1e-3f) << c.shader << " " << i;
            EXPECT_EQ(v.a, 128) << "the veil's colour";
            EXPECT_EQ(v.r, 0);
        }
        EXPECT_EQ(veilList.batches()[0].imageTexture, -1) << "the veil samples no picture";
    }
}

TEST_F(UIDrawListTest, CanvasGroupsFadeTheirGraphicsAndAClearGroupDrawsNothing) {
    platform::Image& card = ui.ImageBox("Card", {0, 0}, {400, 400});
    auto& group = card.gameObject().AddComponent<platform::CanvasGroup>();
    group.alpha = 0.5f;
    ui.ImageBox("Inner", {10, 10}, {100, 100}, &card.gameObject()).color = {1, 1, 1, 0.5f};
    Build();
    ASSERT_EQ(list.quadCount(), 2);
    EXPECT_EQ(list.vertices()[0].a, 128);
    EXPECT_EQ(list.vertices()[4].a, 64);
    group.alpha = 0;
    Build();
    EXPECT_EQ(list.quadCount(), 0);
}

TEST_F(UIDrawListTest, TheScreenIsStretchedOverTheFramebufferAndOffScreenQuadsAreLeftOut) {
    platform::Screen::SetSize(540, 960);
    ui.Step();  // the scaler follows the screen
    ui.ImageBox("Box", {540, 960}, {1080, 1920});  // the upper-right quarter of the screen
    ui.ImageBox("Away", {5000, 0}, {100, 100});
    Build(270, 480);
    ASSERT_EQ(list.quadCount(), 1);
    const auto [lo, hi] = Corners(list, 0);
    EXPECT_NEAR(lo.x, 135, 1e-3f);
    EXPECT_NEAR(lo.y, 240, 1e-3f);
    EXPECT_NEAR(hi.x, 405, 1e-3f);
    EXPECT_NEAR(hi.y, 720, 1e-3f);
}

TEST_F(UIDrawListTest, LabelsAndWorldCanvasesAreSeenThroughTheCameraAndHiddenBehindIt) {
    platform::GameObject& eye = ui.world().CreateGameObject("Eye");
    eye.transform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<platform::Camera>();
    camera.fieldOfView = 60;
    platform::GameObject& front = ui.world().CreateGameObject("Front");
    auto& label = front.AddComponent<platform::TextLabel>();
    label.text = "400";
    label.size = 1;
    label.color = {1, 0.8f, 0, 1};
    Build();
    // Three glyphs and their shadows, around the middle of the framebuffer.
    ASSERT_EQ(list.quadCount(), 6);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const UIDrawVertex& v : list.vertices()) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR((minX + maxX) * 0.5f, 270, 6);
    EXPECT_NEAR((minY + maxY) * 0.5f, 480, 8);
    EXPECT_GT(maxY - minY, 20) << "a line of a world unit at ten units is tall";
    // The label's own colour is drawn last, over its shadow.
    EXPECT_EQ(list.vertices()[5 * 4].r, 255);
    EXPECT_EQ(list.vertices()[0].r, 0);

    // Farther away it is smaller; behind the camera it is gone.
    front.transform().SetPosition({0, 0, 30});
    Build();
    float farHeight = 0;
    for (const UIDrawVertex& v : list.vertices()) farHeight = std::max(farHeight, v.y);
    EXPECT_LT(farHeight - 480, (maxY - minY) * 0.5f);
    front.transform().SetPosition({0, 0, -20});
    Build();
    EXPECT_EQ(list.quadCount(), 0);

    // A world canvas's image, in front of the camera, lands around its projected place.
    platform::GameObject& holder = ui.world().CreateGameObject("Holder");
    holder.transform().SetPosition({0, 0, 0});
    holder.AddComponent<platform::Canvas>().renderMode = platform::CanvasRenderMode::WorldSpace;
    platform::GameObject& icon = ui.world().CreateGameObject("Icon", &holder.transform());
    auto& iconRect = icon.AddComponent<platform::RectTransform>();
    iconRect.sizeDelta = {2, 2};
    iconRect.pivot = {0.5f, 0.5f};
    icon.AddComponent<platform::Image>();
    Build();
    ASSERT_EQ(list.quadCount(), 1);
    const auto [lo, hi] = Corners(list, 0);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 270, 1);
    EXPECT_NEAR((lo.y + hi.y) * 0.5f, 480, 1);
    EXPECT_GT(hi.y - lo.y, 50);
}

// An icon turned to the camera with LookAt shows its back; it is drawn as from the front, its left edge on the left.
TEST_F(UIDrawListTest, AWorldCanvasSeenFromBehindIsNotDrawnBackwards) {
    platform::GameObject& eye = ui.world().CreateGameObject("Eye");
    eye.transform().SetPosition({0, 0, -10});
    eye.AddComponent<platform::Camera>();
    platform::GameObject& holder = ui.world().CreateGameObject("Holder");
    holder.AddComponent<platform::Canvas>().renderMode = platform::CanvasRenderMode::WorldSpace;
    platform::GameObject& icon = ui.world().CreateGameObject("Icon", &holder.transform());
    auto& rect = icon.AddComponent<platform::RectTransform>();
    rect.sizeDelta = {2, 1};
    rect.pivot = {0.5f, 0.5f};
    icon.AddComponent<platform::Image>().sprite = "wineicon/1";
    for (float turn : {0.0f, 180.0f}) {
        holder.transform().SetRotation(platform::Quaternion::Euler({0, turn, 0}));
        Build();
        ASSERT_EQ(list.quadCount(), 1) << turn;
        const UIDrawVertex* leftmost = &list.vertices()[0];
        const UIDrawVertex* rightmost = &list.vertices()[0];
        for (const UIDrawVertex& v : list.vertices()) {
            if (v.x < leftmost->x) leftmost = &v;
            if (v.x > rightmost->x) rightmost = &v;
        }
        EXPECT_LT(leftmost->u, rightmost->u) << "turned " << turn;
        EXPECT_NEAR(rightmost->x - leftmost->x, 2 * (rightmost->x - 270) , 1) << "still centred, turned " << turn;
    }
}

TEST_F(UIDrawListTest, APileOfLabelsSayingTheSameShowsOneAndOthersStay) {
    platform::GameObject& eye = ui.world().CreateGameObject("Eye");
    eye.transform().SetPosition({0, 0, -10});
    eye.AddComponent<platform::Camera>();
    auto label = [&](const char* name, const char* text, platform::Vector3 at) {
        platform::GameObject& g = ui.world().CreateGameObject(name);
        g.transform().SetPosition(at);
        auto& l = g.AddComponent<platform::TextLabel>();
        l.text = text;
        l.size = 0.3f;
        return &l;
    };
    for (int i = 0; i < 4; ++i) label("Coin", "10", {0, 0.05f * static_cast<float>(i), 0});
    Build();
    EXPECT_EQ(list.quadCount(), 4) << "one \"10\" of the pile, with its shadow";
    float top = 0;
    for (const UIDrawVertex& v : list.vertices()) top = std::max(top, v.y);

    label("Other", "20", {0, 0.1f, 0});
    label("Aside", "10", {3, 0, 0});
    Build();
    EXPECT_EQ(list.quadCount(), 12) << "a different figure and a pile elsewhere still show";
    float newTop = 0;
    for (const UIDrawVertex& v : list.vertices()) newTop = std::max(newTop, v.y);
    EXPECT_NEAR(newTop, top, 2) << "the uppermost coin's label is the one kept";
}

// The depth a world quad is tested at is the scene's own: the scene's projection puts a point there.
TEST_F(UIDrawListTest, TheSceneDepthOfAPointIsWhereTheScenesProjectionPutsIt) {
    platform::GameObject& eye = ui.world().CreateGameObject("Eye");
    eye.transform().SetPosition({0, 4, -10});
    eye.transform().LookAt({0, 0, 0});
    auto& camera = eye.AddComponent<platform::Camera>();
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 200;
    platform::SceneDrawList scene;
    scene.Build(ui.world(), 540, 960);
    ASSERT_TRUE(scene.view().hasCamera);
    for (const platform::Vector3 p : {platform::Vector3{0, 0, 0}, platform::Vector3{2, 1, 5}, platform::Vector3{-1, 0, -8},
                                      platform::Vector3{0, 0, 60}}) {
        float clip[4];
        scene.view().viewProjection.Transform(p, clip);
        const float ahead = camera.WorldToScreenPoint(p).z;
        EXPECT_NEAR(UIDrawList::SceneDepth(camera, ahead), clip[2] / clip[3] * 0.5f + 0.5f, 2e-6f) << ahead;
    }
    EXPECT_LT(UIDrawList::SceneDepth(camera, 5), UIDrawList::SceneDepth(camera, 6)) << "farther is deeper";
}

// Labels and world canvases are drawn in batches tested against the scene, each label at one depth a little nearer
// than its anchor (so what it sits on never cuts into it), an icon at its own place pulled nearer by half its
// height; the overlay is drawn over everything, untested.
TEST_F(UIDrawListTest, WorldQuadsAreTestedAgainstTheSceneAtTheirDepthAndTheOverlayIsNot) {
    platform::GameObject& eye = ui.world().CreateGameObject("Eye");
    eye.transform().SetPosition({0, 0, -10});
    auto& camera = eye.AddComponent<platform::Camera>();
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 100;
    auto label = [&](const char* name, platform::Vector3 at) {
        platform::GameObject& g = ui.world().CreateGameObject(name);
        g.transform().SetPosition(at);
        auto& l = g.AddComponent<platform::TextLabel>();
        l.text = "25";
        l.size = 0.3f;
        return &l;
    };
    label("Near", {-2, 0, 0});
    label("Far", {2, 0, 6});
    platform::GameObject& holder = ui.world().CreateGameObject("Holder");
    holder.transform().SetPosition({0, 2, 0});
    holder.AddComponent<platform::Canvas>().renderMode = platform::CanvasRenderMode::WorldSpace;
    platform::GameObject& icon = ui.world().CreateGameObject("Icon", &holder.transform());
    auto& iconRect = icon.AddComponent<platform::RectTransform>();
    iconRect.sizeDelta = {1, 2};
    iconRect.pivot = {0.5f, 0.5f};
    icon.AddComponent<platform::Image>();
    ui.ImageBox("Overlay", {0, 0}, {200, 200});
    Build();

    ASSERT_EQ(list.quadCount(), 1 + 4 + 4 + 1) << "the icon, two labels of two glyphs and shadows, the overlay";
    ASSERT_GE(list.batches().size(), 2u);
    EXPECT_TRUE(list.batches().front().inScene);
    EXPECT_FALSE(list.batches().back().inScene);
    int inScene = 0;
    for (const UIDrawBatch& b : list.batches()) {
        if (!b.inScene) continue;
        inScene += b.quadCount;
        EXPECT_EQ(b.firstQuad + b.quadCount, inScene) << "the world's batches come first";
    }
    EXPECT_EQ(inScene, 9);
    const auto& v = list.vertices();
    // The icon: every corner ten ahead, tested a unit nearer (half its height).
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v[static_cast<std::size_t>(k)].depth, UIDrawList::SceneDepth(camera, 9), 1e-6f);
    // The labels, far one first: one depth each, less than a line of theirs nearer than the anchor.
    const float farDepth = v[4 * 1].depth, nearDepth = v[4 * 5].depth;
    for (int q = 1; q < 5; ++q) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[static_cast<std::size_t>(q * 4 + k)].depth, farDepth);
    }
    for (int q = 5; q < 9; ++q) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(v[static_cast<std::size_t>(q * 4 + k)].depth, nearDepth);
    }
    EXPECT_LT(nearDepth, UIDrawList::SceneDepth(camera, 10));
    EXPECT_GT(nearDepth, UIDrawList::SceneDepth(camera, 10 - 0.3f));
    EXPECT_LT(farDepth, UIDrawList::SceneDepth(camera, 16));
    EXPECT_GT(farDepth, UIDrawList::SceneDepth(camera, 16 - 0.3f));
    EXPECT_EQ(v[4 * 9].depth, 0) << "the overlay carries no depth";
}

// One list drawing one game and then another (a renderer outlives a game): the second game's sprite table learns
// the atlas again, so its bordered image is still sliced.
TEST(UIDrawListGames, ASecondGameGetsItsSlicesAndGlyphsAgain) {
    test::ShippedRoot root;
    UIDrawList list;
    for (int game = 0; game < 2; ++game) {
        uitest::UIScene scene;
        platform::Image& panel = scene.ImageBox("Panel", {100, 200}, {600, 400});
        panel.sprite = "ui/panel";
        panel.type = platform::Image::Type::Sliced;
        platform::RectTransform& rect = scene.Box("Label", {100, 700}, {600, 100});
        auto& text = rect.gameObject().AddComponent<platform::Text>();
        text.text = "Hi";
        text.fontSize = 50;
        list.Build(scene.world(), 540, 960);
        EXPECT_EQ(list.quadCount(), 9 + 2) << "game " << game;
        EXPECT_EQ(list.atlases().size(), 1u);
    }
}

}  // namespace uidrawlisttest
