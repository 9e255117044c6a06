// The interface's frame as quads: per-graphic facts cached until the hierarchy changes, clips as scissors, texts
// from the glyph pages, the tutorial's veil with its hole, world canvases and 3D labels through the main camera.
#include "platform/render/UIDrawList.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/scene/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/core/EngineContext.h"
#include "platform/ui/Font.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteAtlas.h"
#include "platform/ui/Text.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UIState.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/scene/World.h"

namespace platform {

struct UIDrawList::Item {
    Graphic* graphic = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Canvas* root = nullptr;  // the root canvas above, whose local units a veil's hole is given in
    bool screenSpace = true;
    int groupsBegin = 0, groupsEnd = 0;
    int masksBegin = 0, masksEnd = 0;
    std::string sprite;  // the sprite `atlas` was found for
    int atlas = -1;
    std::string fontPath;  // the font path `font` was found for
    const Font* font = nullptr;
};

struct UIDrawList::Frame {
    int width = 0, height = 0;
    float sx = 1, sy = 1;  // framebuffer pixels per screen pixel
    const Camera* camera = nullptr;
};

namespace {

std::uint8_t UIDrawByte(float v) {
    const float c = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

void UIDrawSetColor(UIDrawVertex& v, Color c, float alpha) {
    v.r = UIDrawByte(c.r);
    v.g = UIDrawByte(c.g);
    v.b = UIDrawByte(c.b);
    v.a = UIDrawByte(c.a * alpha);
}

Color UIDrawLerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The colour at fractions (fx, fy) of a quad from its corners (lower left, upper left, upper right, lower right).
Color UIDrawBilinear(const UIVertex* q, float fx, float fy) {
    fx = math::Clamp01(fx);
    fy = math::Clamp01(fy);
    if (q[0].color == q[1].color && q[0].color == q[2].color && q[0].color == q[3].color) return q[0].color;
    return UIDrawLerp(UIDrawLerp(q[0].color, q[3].color, fx), UIDrawLerp(q[1].color, q[2].color, fx), fy);
}

enum class UIVeil { None, Circle, Rect };

UIVeil UIVeilOf(const Material& material) {
    if (material.empty()) return UIVeil::None;
    if (material.shader.find("RectGuidance") != std::string::npos || material.HasProperty("_SliderX")) return UIVeil::Rect;
    if (material.shader.find("CircleGuidance") != std::string::npos || material.HasProperty("_Slider")) {
        return UIVeil::Circle;
    }
    return UIVeil::None;
}

// A local point of a graphic to framebuffer pixels (and, in the world, its distance ahead of the camera); false
// behind the camera.
bool UIDrawToFramebuffer(const Matrix3x4& m, Vector2 local, bool screenSpace, const Camera* camera, float sx, float sy,
                         Vector2& out, float* ahead = nullptr) {
    const Vector3 world = m.MultiplyPoint({local.x, local.y, 0});
    if (screenSpace) {
        out = {world.x * sx, world.y * sy};
        return true;
    }
    if (camera == nullptr) return false;
    const Vector3 screen = camera->WorldToScreenPoint(world);
    if (screen.z <= camera->nearClipPlane) return false;
    out = {screen.x * sx, screen.y * sy};
    if (ahead != nullptr) *ahead = screen.z;
    return true;
}

// How much nearer than itself a world graphic is tested against the scene: a share of its height in the world.
float UIDrawCanvasDepthBias(const Graphic& g, const Matrix3x4& m) {
    const RectTransform* rect = g.rectTransform();
    if (rect == nullptr) return 0;
    return UIDrawList::kCanvasDepthShare * std::fabs(rect->rect().height()) * m.c1.Magnitude();
}

// The quad lies wholly outside the rectangle.
bool UIDrawOutside(const UIDrawVertex (&q)[4], float x0, float y0, float x1, float y1) {
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, q[i].x);
        maxX = std::max(maxX, q[i].x);
        minY = std::min(minY, q[i].y);
        maxY = std::max(maxY, q[i].y);
    }
    return maxX < x0 || minX > x1 || maxY < y0 || minY > y1;
}

// Moves an upright glyph quad by (dx, dy); the first glyph of a text sets them to bring it onto whole pixels, so a
// glyph drawn at its own size meets the pixel grid texel for texel while the spacing of the line stays.
void UIDrawSnap(UIDrawVertex (&q)[4], bool& set, float& dx, float& dy) {
    if (std::fabs(q[0].x - q[1].x) > 1e-3f || std::fabs(q[0].y - q[3].y) > 1e-3f) return;
    if (!set) {
        dx = std::round(q[0].x) - q[0].x;
        dy = std::round(q[0].y) - q[0].y;
        set = true;
    }
    for (UIDrawVertex& v : q) {
        v.x += dx;
        v.y += dy;
    }
}

// Decodes UTF-8 (malformed bytes read as U+FFFD) into `out`, which keeps its storage.
void UIDrawDecode(const std::string& s, std::vector<char32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? b0 : extra == 1 ? (b0 & 0x1Fu) : extra == 2 ? (b0 & 0x0Fu) : (b0 & 0x07u);
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            ok = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3Fu);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

}  // namespace

float UIDrawList::SceneDepth(const Camera& camera, float viewDepth) {
    const float n = camera.nearClipPlane, f = camera.farClipPlane;
    if (!(f > n)) return 0;
    float ndc = 0;
    if (camera.orthographic) {
        ndc = 2 * (viewDepth - n) / (f - n) - 1;
    } else {
        const float d = std::max(viewDepth, n);
        ndc = (f + n) / (f - n) - 2 * f * n / ((f - n) * d);
    }
    return std::clamp(ndc * 0.5f + 0.5f, 0.0f, 1.0f);
}

UIDrawList::UIDrawList() {
    vertices_.reserve(4096);
    batches_.reserve(64);
    clips_.reserve(16);
    labelChars_.reserve(64);
}

UIDrawList::~UIDrawList() = default;

namespace {

// The atlas's picture; its sprites (with their slicing borders) join the game's sprite table so images lay out
// their slices and texture places, since the game registers only the atlases it loads itself.
std::filesystem::path UIDrawRegisterAtlas(const std::string& name) {
    std::string path = "SpriteAtlas/";
    path += name;
    const auto atlas = SpriteAtlas::Load(path);
    if (atlas == nullptr) return {};
    const float w = static_cast<float>(atlas->width());
    const float h = static_cast<float>(atlas->height());
    for (const AtlasEntry& e : atlas->sprites()) {
        std::string full = name;
        full += '/';
        full += e.name;
        if (Sprites::Find(full) != nullptr) continue;
        SpriteInfo info;
        info.size = {static_cast<float>(e.w), static_cast<float>(e.h)};
        info.border = {static_cast<float>(e.border[0]), static_cast<float>(e.border[1]),
                       static_cast<float>(e.border[2]), static_cast<float>(e.border[3])};
        info.uv = {e.x / w, 1 - (e.y + e.h) / h, (e.x + e.w) / w, 1 - e.y / h};
        Sprites::Register(std::move(full), info);
    }
    return atlas->imageFile();
}

}  // namespace

int UIDrawList::AtlasFor(const std::string& sprite) {
    const std::size_t slash = sprite.find('/');
    if (slash == std::string::npos || slash == 0) return -1;
    const std::string_view name(sprite.data(), slash);
    for (std::size_t i = 0; i < atlases_.size(); ++i) {
        if (atlases_[i].name == name) return atlases_[i].imageFile.empty() ? -1 : static_cast<int>(i);
    }
    UIAtlasTexture texture;
    texture.name = std::string(name);
    texture.imageFile = UIDrawRegisterAtlas(texture.name);
    atlases_.push_back(std::move(texture));
    return atlases_.back().imageFile.empty() ? -1 : static_cast<int>(atlases_.size()) - 1;
}

void UIDrawList::RefreshItems(World& world) {
    const std::vector<UISystem::DrawItem>& order = UISystem::Of(world).drawOrder();
    bool stale = world.hierarchyVersion() != itemsHierarchy_ || order.size() != items_.size();
    for (std::size_t i = 0; !stale && i < order.size(); ++i) {
        stale = order[i].graphic != items_[i].graphic || order[i].screenSpace != items_[i].screenSpace;
    }
    if (!stale) return;
    itemsHierarchy_ = world.hierarchyVersion();
    groups_.clear();
    masks_.clear();
    items_.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Item& item = items_[i];
        Graphic* g = order[i].graphic;
        item.graphic = g;
        item.image = dynamic_cast<Image*>(g);
        item.text = dynamic_cast<Text*>(g);
        item.screenSpace = order[i].screenSpace;
        Canvas* canvas = g->canvas();
        item.root = canvas != nullptr ? &canvas->rootCanvas() : nullptr;
        item.groupsBegin = static_cast<int>(groups_.size());
        item.masksBegin = static_cast<int>(masks_.size());
        for (const Transform* t = &g->transform(); t != nullptr; t = t->parent()) {
            const GameObject& object = t->gameObject();
            for (std::size_t c = 1; c < object.componentCount(); ++c) {
                Component& component = object.componentAt(c);
                if (auto* group = dynamic_cast<CanvasGroup*>(&component)) groups_.push_back(group);
                if (auto* mask = dynamic_cast<RectMask*>(&component)) masks_.push_back(mask);
            }
        }
        item.groupsEnd = static_cast<int>(groups_.size());
        item.masksEnd = static_cast<int>(masks_.size());
    }
}

void UIDrawList::RefreshSceneObjects(World& world) {
    if (world.hierarchyVersion() == sceneHierarchy_) return;
    sceneHierarchy_ = world.hierarchyVersion();
    cameras_.clear();
    labels_.clear();
    for (Component* c : world.components()) {
        const std::type_info& type = typeid(*c);
        if (type == typeid(TextLabel)) {
            labels_.push_back(static_cast<TextLabel*>(c));
        } else if (type == typeid(Camera)) {
            cameras_.push_back(static_cast<Camera*>(c));
        }
    }
}

bool UIDrawList::ClipFor(const Item& item, const Frame& frame, int& clip) {
    clip = -1;
    Rect r{};
    bool any = false;
    for (int i = item.masksBegin; i < item.masksEnd; ++i) {
        const RectMask& mask = *masks_[static_cast<std::size_t>(i)];
        if (!mask.isActiveAndEnabled() || mask.destroyed()) continue;
        const auto* rect = mask.gameObject().GetComponent<RectTransform>();
        if (rect == nullptr) continue;
        r = any ? r.Intersect(rect->screenRect()) : rect->screenRect();
        any = true;
    }
    if (!any) return true;
    UIScissor s;
    s.x = std::clamp(static_cast<int>(std::floor(r.min.x * frame.sx)), 0, frame.width);
    s.y = std::clamp(static_cast<int>(std::floor(r.min.y * frame.sy)), 0, frame.height);
    s.width = std::clamp(static_cast<int>(std::ceil(r.max.x * frame.sx)), 0, frame.width) - s.x;
    s.height = std::clamp(static_cast<int>(std::ceil(r.max.y * frame.sy)), 0, frame.height) - s.y;
    if (s.width <= 0 || s.height <= 0) return false;
    // Neighbours under the same masks share one scissor, and so one batch.
    if (clips_.empty() || !(clips_.back() == s)) clips_.push_back(s);
    clip = static_cast<int>(clips_.size()) - 1;
    return true;
}

void UIDrawList::Quad(const UIDrawVertex (&q)[4], int imageTexture, int glyphPage, int clip) {
    const bool clipped = clip >= 0;
    const UIScissor scissor = clipped ? clips_[static_cast<std::size_t>(clip)] : UIScissor{};
    if (clipped && UIDrawOutside(q, static_cast<float>(scissor.x), static_cast<float>(scissor.y),
                                 static_cast<float>(scissor.x + scissor.width),
                                 static_cast<float>(scissor.y + scissor.height))) {
        return;
    }
    UIDrawBatch* last = batches_.empty() ? nullptr : &batches_.back();
    const bool fits = last != nullptr && last->inScene == emittingScene_ && last->clipped == clipped &&
                      (!clipped || last->scissor == scissor) &&
                      (imageTexture < 0 || last->imageTexture < 0 || last->imageTexture == imageTexture) &&
                      (glyphPage < 0 || last->glyphPage < 0 || last->glyphPage == glyphPage);
    if (!fits) {
        UIDrawBatch batch;
        batch.firstQuad = quadCount();
        batch.clipped = clipped;
        batch.scissor = scissor;
        batch.inScene = emittingScene_;
        batches_.push_back(batch);
        last = &batches_.back();
    }
    if (imageTexture >= 0) last->imageTexture = imageTexture;
    if (glyphPage >= 0) last->glyphPage = glyphPage;
    ++last->quadCount;
    vertices_.insert(vertices_.end(), std::begin(q), std::end(q));
}

void UIDrawList::Build(World& world, int width, int height) {
    vertices_.clear();
    batches_.clear();
    clips_.clear();
    if (width <= 0 || height <= 0) return;
    EngineContext::Scope scope(world.context());
    UISystem& system = UISystem::Of(world);
    // Another game (its UI system is not the one last drawn, which may be gone): its fonts and sprite table are its
    // own, and so are its objects. Textures keep their places.
    const std::shared_ptr<UISystem> current = world.context().ui().system.lock();
    if (current != drawnSystem_.lock()) {
        if (drawnAny_) {
            glyphs_.Clear();
            for (const UIAtlasTexture& atlas : atlases_) {
                if (!atlas.imageFile.empty()) UIDrawRegisterAtlas(atlas.name);
            }
        }
        items_.clear();
        itemsHierarchy_ = sceneHierarchy_ = ~std::uint64_t{0};
        drawnSystem_ = current;
        drawnAny_ = true;
    }
    system.UpdateLayout();
    RefreshSceneObjects(world);
    RefreshItems(world);

    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.sx = static_cast<float>(width) / static_cast<float>(std::max(1, Screen::width()));
    frame.sy = static_cast<float>(height) / static_cast<float>(std::max(1, Screen::height()));
    for (const Camera* camera : cameras_) {
        if (!camera->isActiveAndEnabled() || camera->destroyed()) continue;
        if (frame.camera == nullptr || camera->depth < frame.camera->depth) frame.camera = camera;
    }

    // The scene's own interface first (icons over heads, labels), then the overlay over everything.
    if (frame.camera != nullptr) {
        emittingScene_ = true;
        for (Item& item : items_) {
            if (!item.screenSpace) EmitItem(item, frame);
        }
        EmitLabels(frame);
        emittingScene_ = false;
    }
    for (Item& item : items_) {
        if (item.screenSpace) EmitItem(item, frame);
    }
}

void UIDrawList::EmitItem(Item& item, const Frame& frame) {
    Graphic& g = *item.graphic;
    if (g.destroyed() || !g.isActiveAndEnabled()) return;
    float alpha = 1;
    for (int i = item.groupsBegin; i < item.groupsEnd; ++i) {
        const CanvasGroup& group = *groups_[static_cast<std::size_t>(i)];
        if (!group.enabled()) continue;
        alpha *= group.alpha;
        if (group.ignoreParentGroups) break;
    }
    if (alpha <= 0.002f) return;

    int clip = -1;
    if (item.masksBegin != item.masksEnd && !ClipFor(item, frame, clip)) return;

    // A sprite's atlas is read before the mesh is asked for: reading it may register the sprite's slices.
    if (item.image != nullptr && item.sprite != item.image->sprite) {
        item.sprite = item.image->sprite;
        item.atlas = item.sprite.empty() ? -1 : AtlasFor(item.sprite);
    }
    const std::vector<UIVertex>& mesh = g.mesh();
    if (mesh.size() < 4) return;
    if (item.text != nullptr) {
        EmitText(item, frame, mesh, alpha, clip);
        return;
    }

    const Matrix3x4& m = g.transform().localToWorldMatrix();
    UIDrawMode mode = UIDrawMode::Solid;
    int texture = -1;
    float hole[4] = {0, 0, 0, 0};
    Color veilColor = Color::White();
    UIVeil veil = UIVeil::None;
    if (item.image != nullptr) {
        veil = UIVeilOf(item.image->material);
        if (veil != UIVeil::None) {
            const Material& material = item.image->material;
            veilColor = material.GetColor("_Color", Color{0, 0, 0, 0.9f});
            const Vector4 center = material.GetVector("_Center");
            const Matrix3x4 canvas = item.root != nullptr ? item.root->transform().localToWorldMatrix() : Matrix3x4{};
            const Vector3 at = canvas.MultiplyPoint({center.x, center.y, 0});
            const float kx = Vector2{canvas.c0.x * frame.sx, canvas.c0.y * frame.sy}.Magnitude();
            const float ky = Vector2{canvas.c1.x * frame.sx, canvas.c1.y * frame.sy}.Magnitude();
            hole[0] = at.x * frame.sx;
            hole[1] = at.y * frame.sy;
            if (veil == UIVeil::Circle) {
                const float r = std::max(0.0f, material.GetFloat("_Slider"));
                hole[2] = r * kx;
                hole[3] = r * ky;
                mode = UIDrawMode::VeilCircle;
            } else {
                hole[2] = std::max(0.0f, material.GetFloat("_SliderX")) * kx;
                hole[3] = std::max(0.0f, material.GetFloat("_SliderY")) * ky;
                mode = UIDrawMode::VeilRect;
            }
        } else if (item.atlas >= 0) {
            texture = item.atlas;
            mode = UIDrawMode::Image;
        }
    }

    // A world canvas seen from behind (an icon turned to face the camera with LookAt shows its back) is drawn
    // as from the front, mirrored about its middle, so pictures never read backwards.
    bool mirror = false;
    float mirrorAbout = 0;
    float depthBias = 0;
    if (!item.screenSpace) {
        depthBias = UIDrawCanvasDepthBias(g, m);
        Vector2 o, x, y;
        if (!UIDrawToFramebuffer(m, {0, 0}, false, frame.camera, frame.sx, frame.sy, o) ||
            !UIDrawToFramebuffer(m, {1, 0}, false, frame.camera, frame.sx, frame.sy, x) ||
            !UIDrawToFramebuffer(m, {0, 1}, false, frame.camera, frame.sx, frame.sy, y)) {
            return;
        }
        mirror = (x.x - o.x) * (y.y - o.y) - (x.y - o.y) * (y.x - o.x) < 0;
        const RectTransform* rect = g.rectTransform();
        mirrorAbout = rect != nullptr ? rect->rect().center().x : 0;
    }

    const float fw = static_cast<float>(frame.width), fh = static_cast<float>(frame.height);
    const std::size_t quads = mesh.size() / 4;
    for (std::size_t q = 0; q < quads; ++q) {
        UIDrawVertex out[4];
        bool seen = true;
        for (int k = 0; k < 4 && seen; ++k) {
            const UIVertex& v = mesh[q * 4 + static_cast<std::size_t>(k)];
            Vector2 p;
            const Vector2 local = mirror ? Vector2{2 * mirrorAbout - v.position.x, v.position.y} : v.position;
            float ahead = 0;
            seen = UIDrawToFramebuffer(m, local, item.screenSpace, frame.camera, frame.sx, frame.sy, p, &ahead);
            UIDrawVertex& o = out[k];
            o.x = p.x;
            o.y = p.y;
            if (!item.screenSpace) o.depth = SceneDepth(*frame.camera, ahead - depthBias);
            o.u = v.uv.x;
            o.v = 1 - v.uv.y;
            o.mode = mode;
            if (veil != UIVeil::None) {
                const Color c{v.color.r * veilColor.r, v.color.g * veilColor.g, v.color.b * veilColor.b,
                              v.color.a * veilColor.a};
                UIDrawSetColor(o, c, alpha);
                std::copy(std::begin(hole), std::end(hole), std::begin(o.hole));
            } else {
                UIDrawSetColor(o, v.color, alpha);
            }
        }
        if (!seen || UIDrawOutside(out, 0, 0, fw, fh)) continue;
        Quad(out, mode == UIDrawMode::Image ? texture : -1, -1, clip);
    }
}

void UIDrawList::EmitText(Item& item, const Frame& frame, const std::vector<UIVertex>& mesh, float alpha, int clip) {
    const Text& text = *item.text;
    if (item.font == nullptr || item.fontPath != text.font) {
        item.fontPath = text.font;
        item.font = &Font::Get(text.font);
    }
    const Font& font = *item.font;
    const Matrix3x4& m = text.transform().localToWorldMatrix();
    // Framebuffer pixels per local unit upwards, which sets the size the glyphs are drawn at.
    float perUnit = 0;
    if (item.screenSpace) {
        perUnit = Vector2{m.c1.x * frame.sx, m.c1.y * frame.sy}.Magnitude();
    } else {
        Vector2 a, b;
        if (!UIDrawToFramebuffer(m, {0, 0}, false, frame.camera, frame.sx, frame.sy, a) ||
            !UIDrawToFramebuffer(m, {0, 1}, false, frame.camera, frame.sx, frame.sy, b)) {
            return;
        }
        perUnit = Vector2::Distance(a, b);
    }
    const float fontSize = static_cast<float>(std::max(text.fontSize, 0));
    const int pixels = GlyphAtlas::BucketPixels(fontSize * perUnit);
    if (pixels <= 0) return;
    const float k = fontSize / static_cast<float>(pixels);  // local units per glyph-page pixel

    const float depthBias = item.screenSpace ? 0 : UIDrawCanvasDepthBias(text, m);
    const std::vector<TextGlyph>& glyphs = text.glyphs();
    const std::size_t quads = mesh.size() / 4;
    const float fw = static_cast<float>(frame.width), fh = static_cast<float>(frame.height);
    bool snapped = false;
    float snapX = 0, snapY = 0;
    for (const TextGlyph& glyph : glyphs) {
        const auto at = static_cast<std::size_t>(glyph.quad);
        if (at >= quads) break;
        if (glyph.size.x <= 0 || glyph.size.y <= 0) continue;
        const GlyphAtlasEntry& e = glyphs_.Find(font, glyph.codepoint, pixels);
        if (e.page < 0) continue;
        const UIVertex* q = &mesh[at * 4];
        // The bitmap sits on the ink box, which effects may have moved or recoloured.
        const Vector2 base = q[0].position;
        const Vector2 right = q[3].position - q[0].position;
        const Vector2 up = q[1].position - q[0].position;
        const float fx[2] = {e.x0 * k / glyph.size.x, e.x1 * k / glyph.size.x};
        const float fy[2] = {e.y0 * k / glyph.size.y, e.y1 * k / glyph.size.y};
        static constexpr int kCornerX[4] = {0, 0, 1, 1};
        static constexpr int kCornerY[4] = {0, 1, 1, 0};
        const float us[2] = {e.u0, e.u1};
        const float vs[2] = {e.v1, e.v0};  // the bitmap's bottom row lies lower in the page
        UIDrawVertex out[4];
        bool seen = true;
        for (int c = 0; c < 4 && seen; ++c) {
            const float ax = fx[kCornerX[c]], ay = fy[kCornerY[c]];
            const Vector2 local = base + right * ax + up * ay;
            Vector2 p;
            float ahead = 0;
            seen = UIDrawToFramebuffer(m, local, item.screenSpace, frame.camera, frame.sx, frame.sy, p, &ahead);
            UIDrawVertex& o = out[c];
            o.x = p.x;
            o.y = p.y;
            if (!item.screenSpace) o.depth = SceneDepth(*frame.camera, ahead - depthBias);
            o.u = us[kCornerX[c]];
            o.v = vs[kCornerY[c]];
            o.mode = UIDrawMode::Text;
            UIDrawSetColor(o, UIDrawBilinear(q, ax, ay), alpha);
        }
        if (!seen || UIDrawOutside(out, 0, 0, fw, fh)) continue;
        if (item.screenSpace) UIDrawSnap(out, snapped, snapX, snapY);
        Quad(out, -1, e.page, clip);
    }
}

void UIDrawList::EmitLabels(const Frame& frame) {
    const Camera& camera = *frame.camera;
    const Vector3 cameraUp = camera.transform().up();
    const Font& font = Font::Get();
    const float lineEm = std::max(0.01f, font.LineHeight(1));
    const float fw = static_cast<float>(frame.width), fh = static_cast<float>(frame.height);
    labelsSeen_.clear();
    for (const TextLabel* label : labels_) {
        if (label->destroyed() || !label->isActiveAndEnabled() || label->text.empty() || label->color.a <= 0) continue;
        const Vector3 position = label->transform().position();
        const Vector3 screen = camera.WorldToScreenPoint(position);
        if (screen.z <= camera.nearClipPlane) continue;  // behind the camera
        const float lineWorld = label->size * std::fabs(label->transform().lossyScale().y);
        const Vector3 top = camera.WorldToScreenPoint(position + cameraUp * lineWorld);
        LabelSeen seen;
        seen.label = label;
        seen.centre = {screen.x * frame.sx, screen.y * frame.sy};
        seen.depth = screen.z;
        const float rawPixels = Vector2::Distance(seen.centre, {top.x * frame.sx, top.y * frame.sy});
        seen.linePixels = std::clamp(rawPixels, kLabelMinPixels, kLabelMaxPixels);
        // The line as drawn, in world units at the label's distance.
        const float lineDrawn = rawPixels > 1e-4f ? lineWorld * seen.linePixels / rawPixels : lineWorld;
        seen.sceneDepth = SceneDepth(camera, screen.z - kLabelDepthLines * lineDrawn);
        if (seen.centre.x + seen.linePixels * 4 < 0 || seen.centre.x - seen.linePixels * 4 > fw ||
            seen.centre.y - seen.linePixels > fh || seen.centre.y + seen.linePixels < 0) {
            continue;
        }
        labelsSeen_.push_back(seen);
    }
    // Labels saying the same close together (the coins of one pile) read as one: the uppermost on the screen stays.
    std::sort(labelsSeen_.begin(), labelsSeen_.end(),
              [](const LabelSeen& a, const LabelSeen& b) { return a.centre.y > b.centre.y; });
    labelsShown_.clear();
    for (std::size_t i = 0; i < labelsSeen_.size(); ++i) {
        const LabelSeen& c = labelsSeen_[i];
        bool covered = false;
        for (std::size_t j = labelsShown_.size(); j-- > 0 && !covered;) {
            const LabelSeen& shown = labelsSeen_[labelsShown_[j]];
            if (shown.centre.y - c.centre.y > c.linePixels) break;
            covered = std::fabs(shown.centre.x - c.centre.x) < c.linePixels && shown.label->text == c.label->text;
        }
        if (!covered) labelsShown_.push_back(i);
    }
    // Far ones first, so nearer labels lie over them.
    std::sort(labelsShown_.begin(), labelsShown_.end(),
              [this](std::size_t a, std::size_t b) { return labelsSeen_[a].depth > labelsSeen_[b].depth; });
    for (std::size_t index : labelsShown_) {
        const LabelSeen& seen = labelsSeen_[index];
        const TextLabel* label = seen.label;
        const Vector2 centre = seen.centre;
        const float linePixels = seen.linePixels;
        const float em = linePixels / lineEm;
        const int pixels = GlyphAtlas::BucketPixels(em);
        if (pixels <= 0) continue;
        const float k = em / static_cast<float>(pixels);

        UIDrawDecode(label->text, labelChars_);
        float width = 0;
        for (char32_t c : labelChars_) width += font.Glyph(c, em).advance;
        const float ascender = font.Ascender(em), descender = font.Descender(em);
        if (centre.x + width * 0.5f < 0 || centre.x - width * 0.5f > fw || centre.y - linePixels > fh ||
            centre.y + linePixels < 0) {
            continue;
        }
        const float baseline = centre.y - (ascender + descender) * 0.5f;
        // A soft dark copy under the glyphs keeps light figures readable over a light floor.
        const float shadow = std::max(1.0f, em / 18.0f);
        for (int pass = 0; pass < 2; ++pass) {
            float pen = centre.x - width * 0.5f;
            bool snapped = false;
            float snapX = 0, snapY = 0;
            const Color colour = pass == 0 ? Color{0, 0, 0, 0.55f * label->color.a} : label->color;
            const Vector2 offset = pass == 0 ? Vector2{shadow, -shadow} : Vector2{0, 0};
            for (char32_t c : labelChars_) {
                const GlyphMetrics g = font.Glyph(c, em);
                if (g.size.x > 0 && g.size.y > 0) {
                    const GlyphAtlasEntry& e = glyphs_.Find(font, c, pixels);
                    if (e.page >= 0) {
                        const Vector2 ink{pen + g.bearing.x + offset.x, baseline + g.bearing.y + offset.y};
                        const float xs[2] = {ink.x + e.x0 * k, ink.x + e.x1 * k};
                        const float ys[2] = {ink.y + e.y0 * k, ink.y + e.y1 * k};
                        UIDrawVertex out[4];
                        static constexpr int kCornerX[4] = {0, 0, 1, 1};
                        static constexpr int kCornerY[4] = {0, 1, 1, 0};
                        for (int q = 0; q < 4; ++q) {
                            UIDrawVertex& o = out[q];
                            o.x = xs[kCornerX[q]];
                            o.y = ys[kCornerY[q]];
                            o.u = kCornerX[q] == 0 ? e.u0 : e.u1;
                            o.v = kCornerY[q] == 0 ? e.v1 : e.v0;
                            o.mode = UIDrawMode::Text;
                            o.depth = seen.sceneDepth;
                            UIDrawSetColor(o, colour, 1);
                        }
                        UIDrawSnap(out, snapped, snapX, snapY);
                        Quad(out, -1, e.page, -1);
                    }
                }
                pen += g.advance;
            }
        }
    }
}

}  // namespace platform
