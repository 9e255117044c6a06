// What the interface draws in one frame, as textured quads in framebuffer pixels, batched for a renderer: the
// graphics of world-space canvases seen through the main camera, the 3D text labels, then the overlay canvases
// in drawing order (sorting, then hierarchy). The world's quads carry their depth as the scene's camera sees it, so
// people and walls in front of them hide them. No GL here; the backend uploads and draws the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GlyphAtlas.h"
#include "platform/core/Math.h"

namespace platform {

class Camera;
class Canvas;
class CanvasGroup;
class Font;
class Graphic;
class Image;
class RectMask;
class Text;
class TextLabel;
class UISystem;
class World;
struct UIVertex;

// How a quad's fragments are coloured.
enum class UIDrawMode : std::uint8_t {
    Solid = 0,       // the vertex colour
    Image = 1,       // the image texture times the vertex colour
    Text = 2,        // the glyph page's coverage as alpha of the vertex colour
    VeilCircle = 3,  // the vertex colour, clear inside a round hole
    VeilRect = 4,    // the vertex colour, clear inside a rectangular hole
};

struct UIDrawVertex {
    float x = 0, y = 0;  // framebuffer pixels from the lower left
    float u = 0, v = 0;  // texture fractions, v counted from the image's top row
    // World quads: the depth (0 near .. 1 far, as the scene's depth buffer holds it) tested against the scene.
    float depth = 0;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;  // straight (not premultiplied) colour
    // Veils: the hole's centre (x, y) and half extents (radius twice for a circle), framebuffer pixels.
    float hole[4] = {0, 0, 0, 0};
    UIDrawMode mode = UIDrawMode::Solid;
    std::uint8_t pad[3] = {0, 0, 0};
};

// A scissor rectangle in framebuffer pixels from the lower left.
struct UIScissor {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const UIScissor&) const = default;
};

// Consecutive quads (four vertices each, in the order lower left, upper left, upper right, lower right) drawn with
// one image texture, one glyph page and one clip.
struct UIDrawBatch {
    int firstQuad = 0;
    int quadCount = 0;
    int imageTexture = -1;  // index into atlases(); -1 when no quad samples one
    int glyphPage = -1;     // index into glyphs().pages(); -1 when no quad samples one
    bool clipped = false;
    UIScissor scissor{};
    bool inScene = false;  // world canvases and labels: hidden where the scene lies in front of them
};

// A sprite atlas's picture, by the atlas name sprites are given with ("ui" of "ui/panel").
struct UIAtlasTexture {
    std::string name;
    std::filesystem::path imageFile;  // empty when the atlas could not be read
};

class UIDrawList {
public:
    UIDrawList();
    ~UIDrawList();
    UIDrawList(const UIDrawList&) = delete;
    UIDrawList& operator=(const UIDrawList&) = delete;

    // The frame of the world's interface into a framebuffer of width x height pixels; the screen the game lays
    // out on (platform::Screen) is stretched over it.
    void Build(World& world, int width, int height);

    const std::vector<UIDrawVertex>& vertices() const { return vertices_; }
    const std::vector<UIDrawBatch>& batches() const { return batches_; }
    int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
    // Atlases met so far, in the order first met; an index stays for the life of the list.
    const std::vector<UIAtlasTexture>& atlases() const { return atlases_; }
    GlyphAtlas& glyphs() { return glyphs_; }
    const GlyphAtlas& glyphs() const { return glyphs_; }

    // A 3D label's line height in framebuffer pixels, whatever its distance: readable far off, not huge up close.
    static constexpr float kLabelMinPixels = 11;
    static constexpr float kLabelMaxPixels = 64;
    // A label is tested for hiding as a card this many of its lines nearer the camera than its anchor, so the
    // floor or the coin under it never cuts into its letters while a person in front still hides it.
    static constexpr float kLabelDepthLines = 0.75f;
    // A world canvas's graphic is tested this share of its height nearer (a guest's icon over its own head).
    static constexpr float kCanvasDepthShare = 0.5f;
    // The depth buffer's value (0..1) for a point `viewDepth` ahead of the camera, as the scene's projection makes it.
    static float SceneDepth(const Camera& camera, float viewDepth);

private:
    struct Item;
    struct Frame;
    void RefreshItems(World& world);
    void RefreshSceneObjects(World& world);
    int AtlasFor(const std::string& sprite);
    void EmitItem(Item& item, const Frame& frame);
    void EmitText(Item& item, const Frame& frame, const std::vector<UIVertex>& mesh, float alpha, int clip);
    void EmitLabels(const Frame& frame);
    // Appends one quad, extending the last batch when it can.
    void Quad(const UIDrawVertex (&corners)[4], int imageTexture, int glyphPage, int clip);
    // The scissor of the item's masks this frame: -1 unclipped, else an index into clips_; false when nothing
    // of it can show.
    bool ClipFor(const Item& item, const Frame& frame, int& clip);

    std::vector<UIDrawVertex> vertices_;
    std::vector<UIDrawBatch> batches_;
    std::vector<UIAtlasTexture> atlases_;
    GlyphAtlas glyphs_;

    std::vector<Item> items_;
    std::vector<CanvasGroup*> groups_;
    std::vector<RectMask*> masks_;
    std::vector<UIScissor> clips_;  // this frame's clips, by index
    bool emittingScene_ = false;    // the quads now emitted belong to the world
    std::uint64_t itemsHierarchy_ = ~std::uint64_t{0};
    std::weak_ptr<UISystem> drawnSystem_;  // of the game last drawn
    bool drawnAny_ = false;
    std::uint64_t sceneHierarchy_ = ~std::uint64_t{0};
    std::vector<Camera*> cameras_;
    std::vector<TextLabel*> labels_;
    std::vector<char32_t> labelChars_;
    struct LabelSeen {
        const TextLabel* label = nullptr;
        Vector2 centre{};  // framebuffer pixels
        float depth = 0;       // ahead of the camera, world units
        float sceneDepth = 0;  // what it is tested at against the scene
        float linePixels = 0;
    };
    std::vector<LabelSeen> labelsSeen_;
    std::vector<std::size_t> labelsShown_;
};

}  // namespace platform
