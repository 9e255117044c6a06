// Glyphs drawn by FreeType into coverage pages (one byte a pixel) on first use, for a renderer to upload and draw
// texts from. Sizes are taken in steps so a text that scales (a panel popping in) reuses a handful of sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class Font;

// Where a glyph lies in its page and how its bitmap sits on the glyph's ink box.
struct GlyphAtlasEntry {
    int page = -1;  // -1: nothing to draw (a space, or a font that cannot draw)
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // page fractions, v from the top row
    // The bitmap's corners from the ink box's lower-left corner, in pixels at the drawn size.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPixels = 160;  // larger texts scale this size up

    struct Page {
        // The rows drawn into so far, kPageSize bytes each, top row first: a page grows shelf by shelf, so the
        // rows below its last shelf take no memory (nor need uploading) until glyphs come there.
        std::vector<std::uint8_t> pixels;
        // Rows written since the renderer last took them: [dirtyBegin, dirtyEnd), empty when equal.
        int dirtyBegin = 0;
        int dirtyEnd = 0;
    };

    GlyphAtlas();

    // The size a glyph of `pixels` per em is drawn at: whole pixels up to 24, then steps of about 8 %; 0 for a
    // glyph too small to see.
    static int BucketPixels(float pixels);

    // The glyph at a bucketed size, drawn into a page the first time it is asked for.
    const GlyphAtlasEntry& Find(const Font& font, char32_t codepoint, int pixels);

    const std::vector<Page>& pages() const { return pages_; }
    // The renderer has uploaded the page's dirty rows.
    void MarkUploaded(std::size_t page);
    // Glyphs drawn since the start (what a frame with nothing new adds nothing to).
    std::uint64_t drawnGlyphs() const { return drawn_; }
    // Forgets every glyph and page (the fonts they came from are gone).
    void Clear();
    // Changes with every Clear, so a renderer knows its page textures are stale.
    std::uint64_t generation() const { return generation_; }

private:
    struct Key {
        const Font* font;
        char32_t codepoint;
        int pixels;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            const auto f = reinterpret_cast<std::uintptr_t>(k.font);
            return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.codepoint) << 20) ^
                                              static_cast<std::uint64_t>(k.pixels) ^ (f * 0x9E3779B97F4A7C15ull));
        }
    };
    GlyphAtlasEntry Draw(const Font& font, char32_t codepoint, int pixels);
    // A free place of w x h pixels (padding included) in the last page, or a new page.
    bool Place(int w, int h, int& page, int& x, int& y);

    std::unordered_map<Key, GlyphAtlasEntry, KeyHash> entries_;
    std::vector<Page> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::uint64_t drawn_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace platform
