// Draws the interface's art (wine icons, dialog backgrounds, buttons, bars, the joystick) and packs it into atlases:
// res/SpriteAtlas/NAME.png with NAME.json beside it, the index the game's sprite lookups read.
//
// Every shape is a signed distance in pixels (negative inside); a pixel's coverage is 0.5 - distance at its centre,
// clamped, which gives one pixel of antialiasing at any scale we draw. Colours compose premultiplied in doubles
// and round to 8 bits once, at the end, so the same program writes the same bytes every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

// ---- geometry: y grows downwards, as in the image

struct Vec {
    double x = 0;
    double y = 0;
};

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
Vec Polar(Vec centre, double radius, double degrees) {
    return {centre.x + radius * std::cos(Radians(degrees)), centre.y + radius * std::sin(Radians(degrees))};
}

using Sdf = std::function<double(Vec)>;

Sdf Circle(Vec c, double r) {
    return [=](Vec p) { return Length(p - c) - r; };
}

// The rectangle from (x0, y0) to (x1, y1) with corners of radius r.
Sdf Box(double x0, double y0, double x1, double y1, double r) {
    const Vec c{(x0 + x1) / 2, (y0 + y1) / 2};
    const Vec half{(x1 - x0) / 2, (y1 - y0) / 2};
    return [=](Vec p) {
        const Vec q{std::abs(p.x - c.x) - half.x + r, std::abs(p.y - c.y) - half.y + r};
        const Vec outside{std::max(q.x, 0.0), std::max(q.y, 0.0)};
        return Length(outside) + std::min(std::max(q.x, q.y), 0.0) - r;
    };
}

Sdf Capsule(Vec a, Vec b, double r) {
    return [=](Vec p) {
        const Vec pa = p - a;
        const Vec ba = b - a;
        const double h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0, 1.0);
        return Length(pa - ba * h) - r;
    };
}

// A stroke along the circle (c, r) from angle a0 to a1 (degrees, clockwise on screen from the right), round caps.
Sdf Arc(Vec c, double r, double a0, double a1, double halfWidth) {
    const Vec e0 = Polar(c, r, a0);
    const Vec e1 = Polar(c, r, a1);
    return [=](Vec p) {
        const Vec d = p - c;
        const double angle = std::atan2(d.y, d.x) * 180.0 / std::numbers::pi;
        const double along = std::fmod(angle - a0 + 720.0, 360.0);
        if (along <= a1 - a0) return std::abs(Length(d) - r) - halfWidth;
        return std::min(Length(p - e0), Length(p - e1)) - halfWidth;
    };
}

Sdf Polygon(std::vector<Vec> v) {
    return [v = std::move(v)](Vec p) {
        double d = Dot(p - v[0], p - v[0]);
        double sign = 1;
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const Vec e = v[j] - v[i];
            const Vec w = p - v[i];
            const Vec b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0, 1.0);
            d = std::min(d, Dot(b, b));
            const bool c1 = p.y >= v[i].y;
            const bool c2 = p.y < v[j].y;
            const bool c3 = e.x * w.y > e.y * w.x;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
}

// Everything above (y < edge) or below a horizontal line.
Sdf Above(double edge) {
    return [=](Vec p) { return p.y - edge; };
}
Sdf Below(double edge) {
    return [=](Vec p) { return edge - p.y; };
}

// The side of the line through `point` that `normal` points to.
Sdf Side(Vec point, Vec normal) {
    const Vec n = normal * (1 / Length(normal));
    return [=](Vec p) { return -Dot(p - point, n); };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](Vec p) { return std::min(a(p), b(p)); };
}
Sdf Intersect(Sdf a, Sdf b) {
    return [=](Vec p) { return std::max(a(p), b(p)); };
}
Sdf Subtract(Sdf a, Sdf b) {
    return [=](Vec p) { return std::max(a(p), -b(p)); };
}
// A union with the seam rounded over about k pixels (shoulders of a bottle).
Sdf Blend(Sdf a, Sdf b, double k) {
    return [=](Vec p) {
        const double da = a(p);
        const double db = b(p);
        const double h = std::clamp(0.5 + 0.5 * (db - da) / k, 0.0, 1.0);
        return db + (da - db) * h - k * h * (1 - h);
    };
}
Sdf Grow(Sdf a, double by) {
    return [=](Vec p) { return a(p) - by; };
}
// The band of half-width w along a shape's edge.
Sdf Edge(Sdf a, double w) {
    return [=](Vec p) { return std::abs(a(p)) - w; };
}
Sdf Moved(Sdf a, Vec by) {
    return [=](Vec p) { return a(p - by); };
}
Sdf Rotated(Sdf a, Vec centre, double degrees) {
    const double c = std::cos(Radians(-degrees));
    const double s = std::sin(Radians(-degrees));
    return [=](Vec p) {
        const Vec d = p - centre;
        return a({centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c});
    };
}
// Squashed vertically about y = cy (soft shadows under round things); distances stay close enough for blur.
Sdf Squashed(Sdf a, double cy, double factor) {
    return [=](Vec p) { return a({p.x, cy + (p.y - cy) / factor}) * factor; };
}

// ---- colour: straight alpha in 0..1

struct Rgba {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

Rgba Hex(std::uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}
Rgba Mix(Rgba a, Rgba b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Rgba WithAlpha(Rgba c, double alpha) { return {c.r, c.g, c.b, alpha}; }
Rgba Darker(Rgba c, double t) { return Mix(c, Hex(0x2A1408, c.a), t); }  // towards a warm black, not grey
Rgba Lighter(Rgba c, double t) { return Mix(c, Hex(0xFFFFFF, c.a), t); }

using Paint = std::function<Rgba(Vec)>;

Paint Solid(Rgba c) {
    return [=](Vec) { return c; };
}
Paint Vertical(double y0, Rgba top, double y1, Rgba bottom) {
    return [=](Vec p) { return Mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0)); };
}
Paint Radial(Vec c, double r, Rgba inner, Rgba outer) {
    return [=](Vec p) { return Mix(inner, outer, std::clamp(Length(p - c) / r, 0.0, 1.0)); };
}

double Smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// ---- a picture being drawn: premultiplied colour per pixel

class Canvas {
public:
    Canvas(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width) * height, Rgba{0, 0, 0, 0}) {}

    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(const Sdf& shape, const Paint& paint, double opacity = 1) {
        Cover([&](Vec p) { return std::clamp(0.5 - shape(p), 0.0, 1.0); }, paint, opacity);
    }
    void Fill(const Sdf& shape, Rgba colour, double opacity = 1) { Fill(shape, Solid(colour), opacity); }

    // A blurred copy of the shape: drop shadows, glows, soft gloss.
    void Soft(const Sdf& shape, double blur, Rgba colour) {
        Cover([&](Vec p) { return 1 - Smoothstep(-blur, blur, shape(p)); }, Solid(colour), 1);
    }

    // Straight-alpha RGBA bytes, rows from the top.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out(pixels_.size() * 4);
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            const Rgba& c = pixels_[i];
            const auto byte = [](double v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            const std::uint8_t alpha = byte(c.a);
            out[i * 4 + 3] = alpha;
            if (alpha == 0) continue;  // colour filled in from the neighbours later
            out[i * 4 + 0] = byte(c.r / c.a);
            out[i * 4 + 1] = byte(c.g / c.a);
            out[i * 4 + 2] = byte(c.b / c.a);
        }
        return out;
    }

private:
    template <typename Coverage>
    void Cover(const Coverage& coverage, const Paint& paint, double opacity) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Vec p{x + 0.5, y + 0.5};
                const double cover = coverage(p) * opacity;
                if (cover <= 0) continue;
                const Rgba c = paint(p);
                const double a = c.a * cover;
                Rgba& d = pixels_[std::size_t(y) * width_ + x];
                d.r = c.r * a + d.r * (1 - a);
                d.g = c.g * a + d.g * (1 - a);
                d.b = c.b * a + d.b * (1 - a);
                d.a = a + d.a * (1 - a);
            }
        }
    }

    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// ---- the palette: one warm family for every atlas

const Rgba kInk = Hex(0x3B2216);  // outlines
const Rgba kCream = Hex(0xFFF7E8);
const Rgba kCreamShade = Hex(0xF3E2C4);
const Rgba kWoodLight = Hex(0xC98A4B);
const Rgba kWoodDark = Hex(0x9A5A2A);
const Rgba kWoodEdge = Hex(0x5E321A);
const Rgba kGold = Hex(0xFFD54F);
const Rgba kGoldDeep = Hex(0xF2A922);
const Rgba kGoldRim = Hex(0xC77C12);
const Rgba kShadow = Hex(0x2A1408, 0.35);
const Rgba kWhite = Hex(0xFFFFFF);

// Vertical grain for wood, following the frame: stripes by distance from its outer edge stay aligned when the frame
// is nine-sliced and stretched.
Paint WoodAlong(const Sdf& outer, double y0, double y1, Rgba light, Rgba dark) {
    return [=](Vec p) {
        const Rgba base = Mix(light, dark, std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0));
        const double depth = -outer(p);
        const double grain = 0.5 + 0.5 * std::sin(depth * 1.9) * std::sin(depth * 0.7 + 1.3);
        return Darker(base, 0.10 * grain);
    };
}

// ---- sprites

struct Sprite {
    std::string name;
    Canvas canvas;
    std::array<int, 4> border{0, 0, 0, 0};  // left, bottom, right, top (nine-slice)
    std::array<double, 2> pivot{0.5, 0.5};  // fractions of the size from the lower left
};

// A raised, rounded button face: a darker base a few pixels below the face, a soft shadow, a gloss at the top.
struct ButtonLook {
    Rgba top;
    Rgba bottom;
    Rgba base;
    double depth = 6;  // how far the base shows below the face
};

const ButtonLook kGreen{Hex(0x86D876), Hex(0x56B04F), Hex(0x3A8A3D)};
const ButtonLook kGoldButton{Hex(0xFFE070), Hex(0xF5B731), Hex(0xC98117)};
const ButtonLook kPurple{Hex(0xA97BF0), Hex(0x7F4FD8), Hex(0x5A33A6)};
const ButtonLook kOrange{Hex(0xF7A65A), Hex(0xE57F33), Hex(0xB85E1F), 4};
const ButtonLook kRed{Hex(0xF0705F), Hex(0xD94A3D), Hex(0xA2322A)};

// Draws the face inside the box (x0, y0)-(x1, y1) with the base below it; returns the face.
Sdf DrawRaised(Canvas& c, double x0, double y0, double x1, double y1, double radius, const ButtonLook& look) {
    const Sdf face = Box(x0, y0, x1, y1, radius);
    const Sdf base = Moved(face, {0, look.depth});
    c.Soft(Moved(base, {0, 2.5}), 3.5, kShadow);
    c.Fill(base, look.base);
    c.Fill(face, Vertical(y0, look.top, y1, look.bottom));
    // The gloss fades out softly, so stretching the middle of a nine-slice never shows a hard line.
    const double glossEdge = y0 + (y1 - y0) * 0.42;
    c.Soft(Intersect(Grow(face, -4), Above(glossEdge)), 2.0, Hex(0xFFFFFF, 0.22));
    c.Fill(Edge(Grow(face, -1.5), 1.0), Vertical(y0, Hex(0xFFFFFF, 0.4), y0 + radius, Hex(0xFFFFFF, 0)));
    return face;
}

Sprite Button(std::string name, const ButtonLook& look) {
    Sprite s{std::move(name), Canvas(240, 100)};
    DrawRaised(s.canvas, 6, 4, 234, 86, 26, look);
    s.border = {34, 42, 34, 32};
    return s;
}

// The coin: a gold disc with a rim, a groove and an embossed "G" stroke.
void DrawCoin(Canvas& c, Vec centre, double r, bool shadow) {
    if (shadow) c.Soft(Circle(centre + Vec{0, r * 0.08}, r), r * 0.08, kShadow);
    c.Fill(Circle(centre, r), Vertical(centre.y - r, Hex(0xE8A21C), centre.y + r, kGoldRim));
    c.Fill(Circle(centre + Vec{0, -r * 0.05}, r * 0.86),
           Radial(centre + Vec{-r * 0.3, -r * 0.4}, r * 1.3, Hex(0xFFEB8A), kGoldDeep));
    c.Fill(Edge(Circle(centre + Vec{0, -r * 0.05}, r * 0.68), r * 0.035), WithAlpha(kGoldRim, 0.55));
    const Vec g = centre + Vec{0, -r * 0.05};
    const double gr = r * 0.38;
    const double w = r * 0.085;
    const Sdf glyph = Union(Arc(g, gr, 5, 305, w), Capsule(g + Vec{gr * 0.15, 0}, g + Vec{gr, 0}, w));
    c.Fill(Moved(glyph, {0, r * 0.06}), WithAlpha(kGoldRim, 0.9));
    c.Fill(glyph, Hex(0xFFF4C8));
    // A small shine at the upper left.
    c.Soft(Arc(centre + Vec{0, -r * 0.05}, r * 0.77, 200, 235, r * 0.045), r * 0.04, Hex(0xFFFFFF, 0.85));
}

Sprite Coin() {
    Sprite s{"coin", Canvas(64, 64)};
    DrawCoin(s.canvas, {32, 31}, 28, true);
    return s;
}

Sprite GoldButton() {
    Sprite s = Button("button_gold", kGoldButton);
    DrawCoin(s.canvas, {52, 44}, 26, false);
    s.border = {96, 42, 34, 32};
    return s;
}

// Purple, with a small screen showing a play mark: watch an advert for a reward.
Sprite AdButton() {
    Sprite s = Button("button_ad", kPurple);
    Canvas& c = s.canvas;
    const Sdf screen = Box(28, 26, 78, 62, 8);
    c.Fill(Moved(screen, {0, 2}), WithAlpha(kPurple.base, 0.8));
    c.Fill(screen, Vertical(26, kWhite, 62, Hex(0xEDE4FF)));
    c.Fill(Grow(Polygon({{47, 35}, {47, 53}, {61, 44}}), 2), kPurple.bottom);
    s.border = {96, 42, 34, 32};
    return s;
}

Sprite CloseButton() {
    Sprite s{"button_close", Canvas(100, 100)};
    Canvas& c = s.canvas;
    const ButtonLook& look = kRed;
    const Vec centre{50, 46};
    const double r = 40;
    const Sdf face = Circle(centre, r);
    const Sdf base = Moved(face, {0, look.depth});
    c.Soft(Moved(base, {0, 2.5}), 3.5, kShadow);
    c.Fill(base, look.base);
    c.Fill(face, Vertical(centre.y - r, look.top, centre.y + r, look.bottom));
    c.Soft(Intersect(Grow(face, -5), Above(centre.y - r * 0.15)), 2.0, Hex(0xFFFFFF, 0.2));
    const double arm = 15;
    const Sdf cross = Union(Capsule(centre + Vec{-arm, -arm}, centre + Vec{arm, arm}, 6.5),
                            Capsule(centre + Vec{arm, -arm}, centre + Vec{-arm, arm}, 6.5));
    c.Fill(Moved(cross, {0, 3}), WithAlpha(look.base, 0.9));
    c.Fill(cross, kWhite);
    return s;
}

Sprite TabOn() {
    Sprite s{"tab_on", Canvas(220, 88)};
    DrawRaised(s.canvas, 4, 4, 216, 78, 22, kOrange);
    s.border = {30, 34, 30, 28};
    return s;
}

// The tab not chosen: flat and sunk a little into the panel.
Sprite TabOff() {
    Sprite s{"tab_off", Canvas(220, 88)};
    Canvas& c = s.canvas;
    const Sdf face = Box(4, 8, 216, 82, 22);
    c.Fill(face, Hex(0xE9DCC5));
    c.Fill(Subtract(face, Moved(face, {0, 3})), Hex(0xC9B697, 0.9));  // the shade of the upper lip
    c.Fill(Edge(face, 0.75), Hex(0xD2C0A2));
    s.border = {30, 30, 30, 30};
    return s;
}

Sprite BarBackground() {
    Sprite s{"bar_bg", Canvas(64, 32)};
    Canvas& c = s.canvas;
    const Sdf track = Box(1, 2, 63, 30, 14);
    c.Fill(track, Hex(0xE6D9C3));
    c.Fill(Intersect(track, Subtract(track, Moved(track, {0, 3}))), Hex(0xB9A382, 0.55));
    c.Fill(Edge(track, 0.6), Hex(0xCDB998));
    s.border = {16, 15, 16, 15};
    return s;
}

Sprite BarFill() {
    Sprite s{"bar_fill", Canvas(64, 32)};
    Canvas& c = s.canvas;
    const Sdf fill = Box(1, 2, 63, 30, 14);
    c.Fill(fill, Vertical(2, Hex(0x8EDC7C), 30, Hex(0x4FA84E)));
    c.Fill(Intersect(fill, Subtract(fill, Moved(fill, {0, -3}))), Hex(0x3A8A3D, 0.6));
    c.Soft(Capsule({13, 10}, {51, 10}, 1.5), 1.5, Hex(0xFFFFFF, 0.45));
    s.border = {16, 15, 16, 15};
    return s;
}

// A wooden frame around a panel: (x0, y0)-(x1, y1) outside, `wood` thick, the inside painted by `inside`.
struct FrameLook {
    Rgba woodLight;
    Rgba woodDark;
    Rgba edge;
    Rgba insideTop;
    Rgba insideBottom;
    Rgba trim;
};

void DrawFrame(Canvas& c, double x0, double y0, double x1, double y1, double radius, double wood,
               const FrameLook& look) {
    const Sdf outer = Box(x0, y0, x1, y1, radius);
    c.Soft(Moved(outer, {0, 2.5}), 2.5, kShadow);
    c.Fill(Grow(outer, 0), look.edge);
    const Sdf woodFace = Grow(outer, -1.5);
    c.Fill(woodFace, WoodAlong(woodFace, y0, y1, look.woodLight, look.woodDark));
    // Light catches the frame's upper edge.
    c.Fill(Edge(Grow(outer, -3), 0.8), Vertical(y0, Hex(0xFFFFFF, 0.35), y0 + radius, Hex(0xFFFFFF, 0)));
    const double ir = std::max(4.0, radius - wood);
    const Sdf inner = Box(x0 + wood, y0 + wood, x1 - wood, y1 - wood, ir);
    c.Fill(Grow(inner, 1.5), look.edge);
    c.Fill(inner, Vertical(y0 + wood, look.insideTop, y1 - wood, look.insideBottom));
    c.Fill(Intersect(inner, Subtract(inner, Moved(inner, {0, 3}))), Darker(look.insideTop, 0.18), 0.5);
    c.Fill(Edge(Grow(inner, -5), 0.7), look.trim);
}

const FrameLook kLightFrame{kWoodLight, kWoodDark, kWoodEdge, kCream, kCreamShade, Hex(0xE2C79A, 0.8)};
const FrameLook kDarkFrame{Hex(0x7A4A2A),       Hex(0x4E2C17),       Hex(0x2E180C),
                           Hex(0x4A2E1E, 0.95), Hex(0x3A2216, 0.95), Hex(0xC9A060, 0.7)};

Sprite Panel() {
    Sprite s{"panel", Canvas(128, 128)};
    DrawFrame(s.canvas, 2, 2, 126, 124, 26, 12, kLightFrame);
    s.border = {32, 32, 32, 32};
    return s;
}

Sprite TipsBackground(std::string name, const FrameLook& look) {
    Sprite s{std::move(name), Canvas(160, 160)};
    DrawFrame(s.canvas, 4, 3, 156, 154, 34, 14, look);
    s.border = {48, 48, 48, 48};
    return s;
}

// A pointing hand for the tutorial: index finger up and a little to the left, a white glove with a dark outline.
// The pivot sits on the fingertip, so placing the sprite on a target points at it.
Sprite Hand() {
    Sprite s{"hand", Canvas(128, 128)};
    Canvas& c = s.canvas;
    const Vec turn{64, 80};
    const double tilt = -18;
    const auto at = [&](const Sdf& shape) { return Rotated(shape, turn, tilt); };
    const Sdf palmLocal = Box(38, 56, 94, 108, 18);
    const std::array<Sdf, 3> curledLocal{Capsule({60, 62}, {87, 62}, 8.5), Capsule({60, 78}, {88, 78}, 8.5),
                                         Capsule({60, 93}, {86, 93}, 8)};
    const Sdf thumbLocal = Capsule({34, 72}, {58, 96}, 10);
    const Sdf index = at(Capsule({50, 18}, {50, 70}, 11));
    const Sdf palm = at(palmLocal);
    const std::array<Sdf, 3> curled{at(curledLocal[0]), at(curledLocal[1]), at(curledLocal[2])};
    const Sdf thumb = at(thumbLocal);
    const Sdf cuff = at(Box(42, 104, 92, 122, 7));
    const Sdf glove = Union(Union(Union(palm, index), Union(curled[0], curled[1])), Union(curled[2], thumb));
    const Sdf all = Union(glove, cuff);

    c.Soft(Moved(Grow(all, 4), {3, 5}), 3, Hex(0x2A1408, 0.3));
    c.Fill(Grow(all, 4.5), kInk);
    c.Fill(cuff, Vertical(104, kOrange.top, 122, kOrange.base));
    c.Fill(Intersect(Edge(Grow(cuff, -4), 0.9), Above(116)), Hex(0xFFFFFF, 0.35));
    c.Fill(glove, Radial({48, 40}, 90, kWhite, Hex(0xE6DDD0)));
    // Creases: short lines between the curled fingers, and the thumb's upper edge where it crosses the palm.
    Sdf creases = Intersect(Intersect(Edge(thumbLocal, 1.1), Side({46, 84}, {1, -1})), Grow(palmLocal, -3));
    const double rows[] = {62, 78, 93};
    for (std::size_t i = 1; i < curledLocal.size(); ++i) {
        creases =
            Union(creases, Intersect(Intersect(Edge(curledLocal[i], 1.1), Above(rows[i])), Side({70, 0}, {1, 0})));
    }
    c.Fill(Intersect(at(creases), Grow(glove, -2)), WithAlpha(kInk, 0.6));
    c.Soft(at(Capsule({45, 26}, {45, 50}, 2.2)), 1.5, Hex(0xFFFFFF, 0.9));

    // Fingertip in image pixels, then as a pivot from the lower left.
    const double a = Radians(tilt);
    const Vec tip0 = Vec{50, 7} - turn;
    const Vec tip{turn.x + tip0.x * std::cos(a) - tip0.y * std::sin(a),
                  turn.y + tip0.x * std::sin(a) + tip0.y * std::cos(a)};
    s.pivot = {std::round(tip.x / c.width() * 1000) / 1000, std::round((1 - tip.y / c.height()) * 1000) / 1000};
    return s;
}

// The joystick's base: a faint disc in a white ring, sized for a third of the reference width.
Canvas JoystickBase() {
    Canvas c(360, 360);
    const Vec centre{180, 180};
    c.Fill(Circle(centre, 172), Hex(0xFFFFFF, 0.2));
    c.Fill(Moved(Edge(Circle(centre, 168), 3.5), {0, 2}), Hex(0x2A1408, 0.18));
    c.Fill(Edge(Circle(centre, 168), 3.5), Hex(0xFFFFFF, 0.9));
    c.Fill(Edge(Circle(centre, 120), 1.2), Hex(0xFFFFFF, 0.35));
    return c;
}

// The knob: a white cap in an orange ring. Its sprite is two thirds of the base's, the cap fills most of it.
Canvas JoystickKnob() {
    Canvas c(240, 240);
    const Vec centre{120, 116};
    const double r = 84;
    c.Soft(Circle(centre + Vec{0, 6}, r), 8, Hex(0x2A1408, 0.3));
    c.Fill(Circle(centre, r), Vertical(centre.y - r, kOrange.top, centre.y + r, kOrange.base));
    c.Fill(Circle(centre, r - 12), Vertical(centre.y - r, kWhite, centre.y + r, Hex(0xF1E7DA)));
    c.Fill(Subtract(Circle(centre, r - 12), Moved(Circle(centre, r - 12), {0, -4})), Hex(0xD9C8B4, 0.7));
    c.Soft(Arc(centre, r - 24, 200, 250, 4), 2, Hex(0xFFFFFF, 0.9));
    return c;
}

// A glowing gold ring that circles what the tutorial asks the player to touch.
Sprite Ring() {
    Sprite s{"ring", Canvas(128, 128)};
    Canvas& c = s.canvas;
    const Sdf circle = Circle({64, 64}, 50);
    c.Soft(Edge(circle, 5), 7, Hex(0xFFC93C, 0.55));
    c.Fill(Edge(circle, 4.5), Hex(0xFFD75E));
    c.Fill(Edge(Grow(circle, -1), 1.3), Hex(0xFFF6D0));
    return s;
}

// The banner behind the tutorial's hint: a dark, half see-through pill with a thin gold rim, so the bar shows
// through and cream words read on it.
Sprite HintBackground() {
    Sprite s{"hint_bg", Canvas(128, 104)};
    Canvas& c = s.canvas;
    const Sdf pill = Box(5, 5, 123, 97, 44);
    c.Soft(Moved(pill, {0, 3}), 3, Hex(0x2A1408, 0.25));
    c.Fill(pill, Hex(0x3B2216, 0.8));
    c.Fill(Edge(Grow(pill, -2), 1.2), Hex(0xFFD54F, 0.6));
    s.border = {48, 48, 48, 48};
    return s;
}

// The pointer at the screen's edge toward a tutorial target out of view: a bold gold arrow pointing right, which
// the game turns toward the target.
Sprite EdgeArrow() {
    Sprite s{"edge_arrow", Canvas(128, 128)};
    Canvas& c = s.canvas;
    const Sdf arrow = Grow(Polygon({{110, 64}, {66, 22}, {66, 47}, {20, 47}, {20, 81}, {66, 81}, {66, 106}}), 3);
    c.Soft(Grow(arrow, 6), 4, Hex(0x2A1408, 0.35));
    c.Fill(Grow(arrow, 5), kInk);
    c.Fill(arrow, Vertical(22, kGold, 106, kGoldDeep));
    c.Soft(Intersect(Grow(arrow, -6), Above(58)), 2.0, Hex(0xFFFFFF, 0.35));
    return s;
}

Sprite White() {
    Sprite s{"white", Canvas(8, 8)};
    s.canvas.Fill([](Vec) { return -1.0; }, kWhite);
    return s;
}

// ---- wine icons

struct WineLook {
    Rgba wine;
    Rgba bottle;
    Rgba label;
};

const WineLook kWines[] = {
    {Hex(0xB3203A), Hex(0x6E1426), kCream},  // 1 red
    {Hex(0xF4C84A), Hex(0xC99A2A), kCream},  // 2 white, golden
    {Hex(0xF58AA3), Hex(0xD9607F), kCream},  // 3 rosé
    {Hex(0x4A86DB), Hex(0x275499), kCream},  // 4 blue
    {Hex(0x74C043), Hex(0x3F8A2A), kCream},  // 5 green
    {Hex(0x9B5AD8), Hex(0x5E2E9A), kCream},  // 6 purple
};

Sprite WineIcon(int id, const WineLook& look) {
    Sprite s{std::to_string(id), Canvas(128, 128)};
    Canvas& c = s.canvas;
    const double bx = 44;  // the bottle's axis
    const Sdf body = Box(bx - 21, 50, bx + 21, 118, 11);
    const Sdf neck = Box(bx - 8, 12, bx + 8, 56, 4);
    const Sdf bottle = Blend(body, neck, 14);
    const Sdf lip = Box(bx - 10, 8, bx + 10, 20, 4);

    const Vec bowlCentre{86, 74};
    const Sdf bowl = Intersect(Circle(bowlCentre, 22), Below(bowlCentre.y - 12));
    const Sdf stem = Capsule({86, 94}, {86, 112}, 2.8);
    const Sdf foot = Box(72, 111, 100, 118, 3.5);
    const Sdf glass = Union(Union(bowl, stem), foot);

    c.Soft(Squashed(Circle({64, 119}, 46), 119, 0.14), 3, Hex(0x2A1408, 0.3));
    c.Fill(Grow(Union(Union(bottle, lip), glass), 3.5), kInk);

    // The bottle, shaded as a cylinder: light from the left.
    const double x0 = bx - 21;
    const double x1 = bx + 21;
    c.Fill(bottle, [=](Vec p) {
        const double t = std::clamp((p.x - x0) / (x1 - x0), 0.0, 1.0);
        const double light = 1 - std::abs(t - 0.32) * 1.6;
        return light > 0 ? Lighter(look.bottle, 0.28 * light) : Darker(look.bottle, -0.35 * light);
    });
    c.Fill(lip, Vertical(8, Hex(0xE8C27A), 20, Hex(0xB8873F)));
    c.Fill(Edge(Box(bx - 10, 8, bx + 10, 20, 4), 0.6), WithAlpha(kInk, 0.6));
    // The label, with a band and a small grape mark in the wine's colour.
    const Sdf label = Intersect(Box(bx - 22, 68, bx + 22, 100, 3), Grow(body, -0.5));
    c.Fill(label, Vertical(68, look.label, 100, kCreamShade));
    c.Fill(Intersect(label, Box(bx - 30, 91, bx + 30, 95, 0)), look.wine);
    for (const Vec g : {Vec{bx - 4, 77}, Vec{bx + 4, 77}, Vec{bx, 84}}) c.Fill(Circle(g, 3.6), look.wine);
    c.Fill(Capsule({bx + 1, 72}, {bx + 4, 69}, 1), Hex(0x5E8A2E));
    c.Soft(Union(Capsule({bx - 13, 58}, {bx - 13, 66}, 2.4), Capsule({bx - 13, 104}, {bx - 13, 110}, 2.4)), 1.2,
           Hex(0xFFFFFF, 0.55));
    c.Soft(Capsule({bx - 3, 24}, {bx - 3, 42}, 1.6), 1.0, Hex(0xFFFFFF, 0.45));

    // The glass in front: clear glass, wine in its lower half, a glint.
    c.Fill(glass, Hex(0xF4F8FA, 0.9));
    const Sdf wine = Intersect(Grow(bowl, -3), Below(bowlCentre.y - 1));
    c.Fill(wine, Vertical(bowlCentre.y - 1, Lighter(look.wine, 0.1), bowlCentre.y + 22, Darker(look.wine, 0.25)));
    c.Fill(Intersect(Grow(bowl, -3), Intersect(Below(bowlCentre.y - 1), Above(bowlCentre.y + 2))),
           Lighter(look.wine, 0.35));
    c.Fill(Edge(glass, 1.4), kInk);
    c.Soft(Arc(bowlCentre, 15, 195, 240, 1.8), 1.0, Hex(0xFFFFFF, 0.95));
    return s;
}

// ---- atlases: shelf packing, colour bleeding, PNG and index

constexpr int kPadding = 2;

struct Placed {
    const Sprite* sprite;
    int x;
    int y;
};

// Atlas sides are whole blocks of this many texels rather than powers of two: the driver keeps a texture whole (and
// its mipmaps), so the empty rest of a power of two was memory for nothing. Even blocks keep the first mip levels
// exact halves.
constexpr int kAtlasBlock = 64;

int WholeBlocks(int v) { return (v + kAtlasBlock - 1) / kAtlasBlock * kAtlasBlock; }

// Tallest first, left to right in rows; returns the used height.
int Pack(const std::vector<Sprite>& sprites, int width, std::vector<Placed>& placed) {
    std::vector<const Sprite*> order;
    for (const Sprite& s : sprites) order.push_back(&s);
    std::stable_sort(order.begin(), order.end(),
                     [](const Sprite* a, const Sprite* b) { return a->canvas.height() > b->canvas.height(); });
    placed.clear();
    int x = kPadding;
    int y = kPadding;
    int shelf = 0;
    for (const Sprite* s : order) {
        if (x + s->canvas.width() + kPadding > width && x > kPadding) {
            y += shelf + kPadding;
            x = kPadding;
            shelf = 0;
        }
        placed.push_back({s, x, y});
        x += s->canvas.width() + kPadding;
        shelf = std::max(shelf, s->canvas.height());
    }
    return y + shelf + kPadding;
}

// Transparent pixels take the average colour of their coloured neighbours, a few rings out, so a filtered sample
// at an edge blends towards the sprite's own colour instead of black.
void BleedColour(std::vector<std::uint8_t>& rgba, int width, int height, int rings) {
    std::vector<std::uint8_t> known(std::size_t(width) * height);
    for (std::size_t i = 0; i < known.size(); ++i) known[i] = rgba[i * 4 + 3] != 0;
    for (int ring = 0; ring < rings; ++ring) {
        std::vector<std::uint8_t> next = known;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = std::size_t(y) * width + x;
                if (known[i]) continue;
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const std::size_t n = std::size_t(ny) * width + nx;
                        if (!known[n]) continue;
                        for (int k = 0; k < 3; ++k) sum[k] += rgba[n * 4 + k];
                        ++count;
                    }
                }
                if (count == 0) continue;
                for (int k = 0; k < 3; ++k) rgba[i * 4 + k] = static_cast<std::uint8_t>((sum[k] + count / 2) / count);
                next[i] = 1;
            }
        }
        known = std::move(next);
    }
}

void CollectBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "make_ui_art: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

// One sprite per line keeps the index readable and its diffs small.
std::string IndexText(const std::string& name, int width, int height, const std::vector<Placed>& placed) {
    std::vector<Placed> byName = placed;
    std::string text = "{\n";
    text += "  \"image\": \"";
    text += name;
    text += ".png\",\n";
    text += "  \"width\": " + std::to_string(width) + ",\n";
    text += "  \"height\": " + std::to_string(height) + ",\n";
    text += "  \"origin\": \"top-left\",\n";
    text += "  \"pivotOrigin\": \"bottom-left\",\n";
    text += "  \"sprites\": [\n";
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Sprite& s = *placed[i].sprite;
        nlohmann::ordered_json entry;
        entry["name"] = s.name;
        entry["x"] = placed[i].x;
        entry["y"] = placed[i].y;
        entry["w"] = s.canvas.width();
        entry["h"] = s.canvas.height();
        entry["border"] = s.border;
        entry["pivot"] = s.pivot;
        text += "    ";
        text += entry.dump();
        text += i + 1 < placed.size() ? ",\n" : "\n";
    }
    text += "  ]\n}\n";
    return text;
}

bool WriteAtlas(const std::filesystem::path& folder, const std::string& name, const std::vector<Sprite>& sprites) {
    // The size of least area in whole blocks of kAtlasBlock texels, the wider one on a tie.
    int width = 0;
    int height = 0;
    std::vector<Placed> placed;
    int widest = 0;
    for (const Sprite& s : sprites) widest = std::max(widest, s.canvas.width() + 2 * kPadding);
    for (int w = WholeBlocks(widest); w <= 4096; w += kAtlasBlock) {
        std::vector<Placed> trial;
        const int h = WholeBlocks(Pack(sprites, w, trial));
        const long area = long(w) * h;
        const long best = long(width) * height;
        if (width == 0 || area < best || (area == best && h < height)) {
            width = w;
            height = h;
            placed = std::move(trial);
        }
    }

    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 0);
    for (const Placed& p : placed) {
        const Canvas& c = p.sprite->canvas;
        const std::vector<std::uint8_t> bytes = c.Bytes();
        for (int y = 0; y < c.height(); ++y) {
            std::copy_n(bytes.begin() + std::ptrdiff_t(y) * c.width() * 4, c.width() * 4,
                        rgba.begin() + (std::ptrdiff_t(p.y + y) * width + p.x) * 4);
        }
    }
    BleedColour(rgba, width, height, 3);

    stbi_write_png_compression_level = 9;
    stbi_write_force_png_filter = -1;
    std::vector<std::uint8_t> png;
    if (stbi_write_png_to_func(CollectBytes, &png, width, height, 4, rgba.data(), width * 4) == 0) {
        std::fprintf(stderr, "make_ui_art: cannot encode %s.png\n", name.c_str());
        return false;
    }
    bool ok = WriteFile(folder / (name + ".png"), std::string(png.begin(), png.end()));
    ok &= WriteFile(folder / (name + ".json"), IndexText(name, width, height, placed));
    std::printf("%s: %dx%d, %zu sprites\n", (folder / name).string().c_str(), width, height, sprites.size());
    return ok;
}

std::vector<Sprite> WineIcons() {
    std::vector<Sprite> sprites;
    int id = 1;
    for (const WineLook& look : kWines) sprites.push_back(WineIcon(id++, look));
    return sprites;
}

std::vector<Sprite> TipsBackgrounds() {
    std::vector<Sprite> sprites;
    sprites.push_back(TipsBackground("0", kLightFrame));
    sprites.push_back(TipsBackground("1", kDarkFrame));
    return sprites;
}

std::vector<Sprite> Interface() {
    std::vector<Sprite> sprites;
    sprites.push_back(Panel());
    sprites.push_back(Button("button_green", kGreen));
    sprites.push_back(CloseButton());
    sprites.push_back(GoldButton());
    sprites.push_back(AdButton());
    sprites.push_back(TabOn());
    sprites.push_back(TabOff());
    sprites.push_back(BarBackground());
    sprites.push_back(BarFill());
    sprites.push_back(Coin());
    sprites.push_back(Hand());
    sprites.push_back({"joystick_bg", JoystickBase()});
    sprites.push_back({"joystick_knob", JoystickKnob()});
    sprites.push_back(Ring());
    sprites.push_back(White());
    sprites.push_back(HintBackground());
    sprites.push_back(EdgeArrow());
    return sprites;
}

std::vector<Sprite> Joystick() {
    std::vector<Sprite> sprites;
    sprites.push_back({"bg", JoystickBase()});
    sprites.push_back({"circle", JoystickKnob()});
    return sprites;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ui_art OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    ok &= WriteAtlas(folder, "wineicon", WineIcons());
    ok &= WriteAtlas(folder, "commontipsbg", TipsBackgrounds());
    ok &= WriteAtlas(folder, "ui", Interface());
    ok &= WriteAtlas(folder, "JoyStick", Joystick());
    return ok ? 0 : 1;
}
