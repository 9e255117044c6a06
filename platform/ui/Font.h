// Fonts for UI text: glyph metrics from the font file through FreeType, loaded once per game.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace platform {

// Metrics of one glyph at a font size (the em in pixels); y up from the baseline.
struct GlyphMetrics {
    float advance = 0;     // pen movement to the next glyph
    Vector2 bearing{};     // from the pen on the baseline to the ink box's lower-left corner
    Vector2 size{};        // ink box
    bool present = false;  // the font has a glyph for it (false: the font's missing-glyph box)
};

// One glyph drawn into coverage pixels (0 transparent .. 255 ink) by Font::Rasterize. The pixels belong to the
// font and stay valid until its next call.
struct GlyphRaster {
    int width = 0;
    int height = 0;
    int pitch = 0;             // bytes from one row to the next, top row first
    const unsigned char* pixels = nullptr;
    int left = 0;              // from the pen to the bitmap's left edge, pixels
    int top = 0;               // from the baseline up to the bitmap's top row, pixels
};

// A font file; metrics come unhinted in font units and scale exactly with the size. A font that cannot be read
// (one warning) is a fallback with fixed advances, half an em for narrow characters and one em for wide ones
// (CJK), so headless runs still lay text out. Characters a readable face lacks come from the CJK face, glyph by
// glyph, so a Latin face shows Chinese too.
class Font {
public:
    // A rounded Latin face; when it is not installed the CJK face stands in for it (one info line).
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    static constexpr const char* kCjkPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

    // The font at that path ("" is the default font), loaded on first use in this game.
    static Font& Get(std::string_view path = {});
    // Sets the path "" stands for; it starts as kDefaultPath.
    static void SetDefaultPath(std::string path);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }
    bool isFallback() const { return impl_ == nullptr; }

    GlyphMetrics Glyph(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    float Ascender(float size) const;   // above the baseline, positive
    float Descender(float size) const;  // below the baseline, negative
    // Baseline to baseline for line spacing 1.
    float LineHeight(float size) const;
    // Draws the glyph at `pixels` per em, hinted lightly (heights only) so that it keeps the widths the layout uses.
    // False for the fallback font, an empty glyph (a space) or a FreeType failure.
    bool Rasterize(char32_t codepoint, int pixels, GlyphRaster& out) const;
    // The file the faces were read from (the stand-in's when the asked face was missing).
    const std::string& facePath() const;

    struct Impl;
    // Made by the game's font table only.
    Font(std::string path, std::unique_ptr<Impl> impl);

private:
    std::string path_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
