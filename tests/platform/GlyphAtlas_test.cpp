// Glyphs for drawing: the rounded Latin face with the CJK face behind it, bitmaps from FreeType, the size steps,
// packing into pages (a second page when one is full), and the rows a renderer has to upload.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/GlyphAtlas.h"
#include "support/TestWorld.h"

namespace glyphatlastest {

using platform::Font;
using platform::GlyphAtlas;
using platform::GlyphAtlasEntry;

class GlyphAtlasTest : public testing::Test {
protected:
    test::TestWorld w;  // a game's context: fonts live in it
};

TEST_F(GlyphAtlasTest, LatinComesFromTheRoundedFaceAndChineseFromTheCjkFace) {
    const Font& font = Font::Get();
    ASSERT_FALSE(font.isFallback());
    EXPECT_NE(font.facePath().find("Quicksand"), std::string::npos) << "fonts-quicksand is installed by dev.sh";
    const Font& cjk = Font::Get(Font::kCjkPath);
    // The Latin letters differ between the faces; the ideograph is the CJK face's in both.
    EXPECT_NE(font.Glyph(U'a', 100).advance, cjk.Glyph(U'a', 100).advance);
    EXPECT_TRUE(font.Glyph(U'中', 100).present);
    EXPECT_FLOAT_EQ(font.Glyph(U'中', 100).advance, cjk.Glyph(U'中', 100).advance);
    EXPECT_FLOAT_EQ(font.Glyph(U'中', 100).size.y, cjk.Glyph(U'中', 100).size.y);
}

TEST_F(GlyphAtlasTest, ABitmapCoversItsInkBoxAndASpaceHasNone) {
    const Font& font = Font::Get();
    for (char32_t c : {U'A', U'g', U'中', U'8'}) {
        platform::GlyphRaster raster;
        ASSERT_TRUE(font.Rasterize(c, 40, raster)) << static_cast<int>(c);
        const platform::GlyphMetrics m = font.Glyph(c, 40);
        EXPECT_NEAR(raster.width, m.size.x, 2.5) << static_cast<int>(c);
        EXPECT_NEAR(raster.height, m.size.y, 2.5) << static_cast<int>(c);
        int ink = 0;
        for (int y = 0; y < raster.height; ++y) {
            for (int x = 0; x < raster.width; ++x) ink += raster.pixels[y * raster.pitch + x] > 128 ? 1 : 0;
        }
        EXPECT_GT(ink, raster.width * raster.height / 10) << static_cast<int>(c);
    }
    platform::GlyphRaster space;
    EXPECT_FALSE(font.Rasterize(U' ', 40, space));
}

TEST_F(GlyphAtlasTest, SizesGoInWholePixelsThenSteps) {
    struct SizeCase {
        float pixels;
        int bucket;
    };
    for (SizeCase c : {SizeCase{1.0f, 0}, SizeCase{9.4f, 9}, SizeCase{9.6f, 10}, SizeCase{24.0f, 24}, SizeCase{1000.0f, 160}}) {
        EXPECT_EQ(GlyphAtlas::BucketPixels(c.pixels), c.bucket) << c.pixels;
    }
    // Above 24 a step is within 8 % of the size asked for, and a scaling text meets only a few of them.
    std::set<int> seen;
    for (float p = 25; p < 100; p += 0.25f) {
        const int b = GlyphAtlas::BucketPixels(p);
        EXPECT_NEAR(b, p, p * 0.05f) << p;
        seen.insert(b);
    }
    EXPECT_LT(seen.size(), 25u);
}

TEST_F(GlyphAtlasTest, AGlyphIsDrawnOnceAndMarksTheRowsToUpload) {
    GlyphAtlas atlas;
    const Font& font = Font::Get();
    const GlyphAtlasEntry first = atlas.Find(font, U'W', 30);
    ASSERT_EQ(first.page, 0);
    EXPECT_EQ(atlas.drawnGlyphs(), 1u);
    EXPECT_LT(first.u0, first.u1);
    EXPECT_LT(first.v0, first.v1);
    ASSERT_EQ(atlas.pages().size(), 1u);
    const GlyphAtlas::Page& page = atlas.pages()[0];
    EXPECT_LT(page.dirtyBegin, page.dirtyEnd);
    // Ink in the page where the entry says.
    const int x = static_cast<int>((first.u0 + first.u1) * 0.5f * GlyphAtlas::kPageSize);
    int ink = 0;
    for (int y = static_cast<int>(first.v0 * GlyphAtlas::kPageSize); y < static_cast<int>(first.v1 * GlyphAtlas::kPageSize); ++y) {
        ink += page.pixels[static_cast<std::size_t>(y) * GlyphAtlas::kPageSize + x] > 0 ? 1 : 0;
    }
    EXPECT_GT(ink, 0);
    atlas.MarkUploaded(0);
    EXPECT_EQ(atlas.pages()[0].dirtyBegin, atlas.pages()[0].dirtyEnd);

    const GlyphAtlasEntry again = atlas.Find(font, U'W', 30);
    EXPECT_EQ(atlas.drawnGlyphs(), 1u);
    EXPECT_EQ(again.u0, first.u0);
    EXPECT_EQ(atlas.pages()[0].dirtyBegin, atlas.pages()[0].dirtyEnd) << "nothing new to upload";
    atlas.Find(font, U'W', 31);
    EXPECT_EQ(atlas.drawnGlyphs(), 2u) << "another size is another glyph";
    EXPECT_EQ(atlas.Find(font, U' ', 30).page, -1);

    // Starting over (another game's fonts) forgets the pages and tells the renderer so.
    const auto generation = atlas.generation();
    atlas.Clear();
    EXPECT_NE(atlas.generation(), generation);
    EXPECT_TRUE(atlas.pages().empty());
    EXPECT_EQ(atlas.Find(font, U'W', 30).page, 0);
    EXPECT_EQ(atlas.drawnGlyphs(), 3u) << "drawn again";
}

TEST_F(GlyphAtlasTest, AFullPageIsFollowedByASecond) {
    GlyphAtlas atlas;
    const Font& font = Font::Get();
    int lastPage = 0;
    for (char32_t c = U'一'; c < U'一' + 80 && lastPage == 0; ++c) lastPage = atlas.Find(font, c, GlyphAtlas::kMaxPixels).page;
    EXPECT_EQ(lastPage, 1);
    EXPECT_EQ(atlas.pages().size(), 2u);
    // Glyphs on the first page keep their places.
    EXPECT_EQ(atlas.Find(font, U'一', GlyphAtlas::kMaxPixels).page, 0);
}

// A page holds the rows its shelves reach and no more: the rows below take memory only once glyphs come there, and
// what was drawn above stays where it was.
TEST_F(GlyphAtlasTest, APageGrowsByItsShelves) {
    GlyphAtlas atlas;
    const Font& font = Font::Get();
    const GlyphAtlasEntry first = atlas.Find(font, U'W', 30);
    ASSERT_EQ(first.page, 0);
    const std::size_t row = GlyphAtlas::kPageSize;
    const std::size_t oneShelf = atlas.pages()[0].pixels.size();
    EXPECT_EQ(oneShelf % row, 0u);
    EXPECT_GE(oneShelf, static_cast<std::size_t>(first.v1 * GlyphAtlas::kPageSize) * row);
    EXPECT_LT(oneShelf, row * 64) << "one shelf of 30-pixel glyphs, not the whole page";
    // The first glyph's bitmap, as the page holds it.
    const auto bitmap = [&first](const GlyphAtlas::Page& page) {
        std::vector<std::uint8_t> texels;
        const int k = GlyphAtlas::kPageSize;
        for (int y = static_cast<int>(first.v0 * k); y < static_cast<int>(first.v1 * k); ++y)
            for (int x = static_cast<int>(first.u0 * k); x < static_cast<int>(first.u1 * k); ++x)
                texels.push_back(page.pixels[static_cast<std::size_t>(y) * GlyphAtlas::kPageSize + x]);
        return texels;
    };
    const std::vector<std::uint8_t> drawn = bitmap(atlas.pages()[0]);
    // Enough glyphs for several shelves: the page grows, the first glyph's bitmap kept.
    for (char32_t c = U'A'; c <= U'Z'; ++c) atlas.Find(font, c, 60);
    for (char32_t c = U'a'; c <= U'z'; ++c) atlas.Find(font, c, 60);
    ASSERT_EQ(atlas.pages().size(), 1u);
    const GlyphAtlas::Page& page = atlas.pages()[0];
    EXPECT_GT(page.pixels.size(), oneShelf);
    EXPECT_LE(page.pixels.size(), row * GlyphAtlas::kPageSize);
    EXPECT_EQ(bitmap(page), drawn);
    EXPECT_LE(static_cast<std::size_t>(page.dirtyEnd) * row, page.pixels.size()) << "the rows to upload are there";
}

}  // namespace glyphatlastest
