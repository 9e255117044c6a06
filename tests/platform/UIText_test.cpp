// Text layout with real glyph metrics: measurement, wrapping, rich-text colour tags, CJK glyphs, alignment and
// truncation, the fallback when the font is missing, and per-vertex colours reaching mesh modifiers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"
#include "UITestSupport.h"
#include "support/TempFolder.h"

namespace uitexttest {

using platform::Color;
using platform::Text;
using platform::TextAnchor;

class UITextTest : public testing::Test {
protected:
    Text& MakeText(const std::string& s, float width = 2000, float height = 1000, int size = 40) {
        platform::RectTransform& rect = ui.Box("Text" + std::to_string(count_++), {0, 0}, {width, height});
        Text& text = rect.gameObject().AddComponent<Text>();
        text.text = s;
        text.fontSize = size;
        return text;
    }
    float Width(const std::string& s) { return MakeText(s).preferredWidth(); }

    uitest::UIScene ui;
    int count_ = 0;
};

TEST_F(UITextTest, TheShippedFontGivesRealProportionalMetrics) {
    const platform::Font& font = platform::Font::Get();
    ASSERT_FALSE(font.isFallback()) << "fonts-wqy-microhei is installed by dev.sh";
    EXPECT_LT(Width("iiii"), Width("WWWW"));
    EXPECT_GT(font.LineHeight(40), 40 * 0.9f);
    EXPECT_GT(font.Ascender(40), 0);
    EXPECT_LT(font.Descender(40), 0);
}

TEST_F(UITextTest, ALongerStringIsWider) {
    struct WidthCase {
        const char* shorter;
        const char* longer;
    };
    for (WidthCase c : {WidthCase{"Hello", "Hello world"}, WidthCase{"1", "100"}, WidthCase{"金币", "金币不足"},
                        WidthCase{"", "a"}}) {
        EXPECT_LT(Width(c.shorter), Width(c.longer)) << c.shorter << " / " << c.longer;
    }
    EXPECT_FLOAT_EQ(Width(""), 0);
}

TEST_F(UITextTest, CjkGlyphsHaveTheirOwnShapesAndAdvances) {
    const platform::Font& font = platform::Font::Get();
    const platform::GlyphMetrics one = font.Glyph(U'一', 100);
    const platform::GlyphMetrics middle = font.Glyph(U'中', 100);
    EXPECT_TRUE(one.present);
    EXPECT_TRUE(middle.present);
    EXPECT_GT(one.advance, 80);
    EXPECT_LT(one.size.y, one.size.x * 0.3f) << "one horizontal stroke";
    EXPECT_GT(middle.size.y, 60) << "a tall character";
    Text& text = MakeText("中文", 2000, 1000, 100);
    EXPECT_NEAR(text.preferredWidth(), middle.advance + font.Glyph(U'文', 100).advance, 1e-3f);
    ASSERT_EQ(text.glyphs().size(), 2u);
    EXPECT_NEAR(text.glyphs()[0].size.y, middle.size.y, 1e-3f);
    // Lines break between CJK characters, with no spaces needed.
    Text& narrow = MakeText("一二三四五六七八九十", 350, 1000, 100);
    EXPECT_GE(narrow.lineCount(), 3);
}

TEST_F(UITextTest, WrappingMakesTextTallerAndLineBreaksStartLines) {
    const std::string words = "the quick brown fox jumps over the lazy dog";
    Text& wide = MakeText(words);
    Text& narrow = MakeText(words, 300);
    EXPECT_EQ(wide.lineCount(), 1);
    EXPECT_GT(narrow.lineCount(), 2);
    EXPECT_GT(narrow.preferredHeight(), wide.preferredHeight() * 2);
    EXPECT_FLOAT_EQ(narrow.preferredWidth(), wide.preferredWidth()) << "the preferred width is unwrapped";
    for (const platform::TextGlyph& g : narrow.glyphs()) {
        EXPECT_LE(g.min.x + g.size.x, 300 + 1e-3f) << "inside the width";
    }
    narrow.horizontalOverflow = platform::HorizontalWrapMode::Overflow;
    EXPECT_EQ(narrow.lineCount(), 1);
    EXPECT_EQ(MakeText("one\ntwo\n\nfour").lineCount(), 4);
}

TEST_F(UITextTest, RichTextTagsColourTheGlyphsAndAreNotMeasured) {
    EXPECT_FLOAT_EQ(Width("<color=#FF0000>abc</color>def"), Width("abcdef"));
    Text& nested = MakeText("a<color=#FF0000>b<color=#00FF0080>c</color>d</color>e");
    nested.color = {0, 0, 1, 1};
    EXPECT_EQ(nested.plainText(), "abcde");
    const std::vector<platform::TextGlyph>& g = nested.glyphs();
    ASSERT_EQ(g.size(), 5u);
    const Color red{1, 0, 0, 1};
    const Color blue{0, 0, 1, 1};
    EXPECT_EQ(g[0].color, blue);
    EXPECT_EQ(g[1].color, red);
    EXPECT_NEAR(g[2].color.g, 1, 1e-6f);
    EXPECT_NEAR(g[2].color.a, 128.0f / 255, 1e-6f);
    EXPECT_EQ(g[3].color, red);
    EXPECT_EQ(g[4].color, blue);
    EXPECT_EQ(g[1].sourceIndex, 16) << "the byte offset in the source text";

    // Anything else in angle brackets is text; without rich text the tags are text too.
    EXPECT_GT(Width("<b>x</b>"), Width("x"));
    Text& plain = MakeText("<color=#FF0000>x</color>");
    plain.richText = false;
    EXPECT_EQ(plain.glyphs().size(), std::string("<color=#FF0000>x</color>").size());
}

TEST_F(UITextTest, AlignmentPlacesTheBlockInsideTheRectangle) {
    Text& text = MakeText("centre me", 600, 400);
    const float left = text.glyphs()[0].min.x;
    const float topY = text.glyphs()[0].min.y;
    const float lineWidth = text.preferredWidth();
    const float blockHeight = text.preferredHeight();
    struct AlignCase {
        TextAnchor anchor;
        float dx, dy;
    };
    for (AlignCase c : {AlignCase{TextAnchor::UpperCenter, (600 - lineWidth) / 2, 0},
                        AlignCase{TextAnchor::UpperRight, 600 - lineWidth, 0},
                        AlignCase{TextAnchor::MiddleLeft, 0, -(400 - blockHeight) / 2},
                        AlignCase{TextAnchor::LowerCenter, (600 - lineWidth) / 2, -(400 - blockHeight)}}) {
        text.alignment = c.anchor;
        EXPECT_NEAR(text.glyphs()[0].min.x - left, c.dx, 1e-3f) << static_cast<int>(c.anchor);
        EXPECT_NEAR(text.glyphs()[0].min.y - topY, c.dy, 1e-3f) << static_cast<int>(c.anchor);
    }
}

TEST_F(UITextTest, LinesThatDoNotFitAreTruncatedUnlessTheTextOverflows) {
    const float oneLine = MakeText("one").preferredHeight();
    Text& text = MakeText("one\ntwo\nthree\nfour", 600, oneLine + 1);
    EXPECT_EQ(text.lineCount(), 1);
    EXPECT_EQ(text.glyphs().size(), 3u);
    EXPECT_GT(text.preferredHeight(), 3 * oneLine) << "the preferred height counts every line";
    text.verticalOverflow = platform::VerticalWrapMode::Overflow;
    EXPECT_EQ(text.lineCount(), 4);
}

TEST_F(UITextTest, AMissingFontWarnsOnceAndLaysOutWithFixedAdvances) {
    int warnings = 0;
    const auto listener = platform::Log::AddListener([&warnings](const std::string& line, const std::string&,
                                                                 platform::LogLevel level) {
        if (level == platform::LogLevel::Warning && line.find("Font") != std::string::npos) ++warnings;
    });
    platform::Font::SetDefaultPath("/nonexistent/font.ttf");
    Text& a = MakeText("ab", 2000, 1000, 40);
    Text& b = MakeText("中", 2000, 1000, 40);
    EXPECT_FLOAT_EQ(a.preferredWidth(), 40);
    EXPECT_FLOAT_EQ(b.preferredWidth(), 40);
    EXPECT_GT(a.preferredHeight(), 0);
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(platform::Font::Get().isFallback());
    platform::Log::RemoveListener(listener);
}

// A font named that is a FIFO (or a device) is refused at once through the checked open, never waited on; the
// texts are laid out with fixed advances as for a missing one.
TEST_F(UITextTest, AFontThatIsAFifoIsRefusedAtOnce) {
    test::TempFolder folder{"font-fifo"};
    const std::string fifo = (folder.path() / "font.ttf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        auto pending = std::async(std::launch::async, [path] {
            const platform::Font& font = platform::Font::Get(path);
            return font.isFallback();
        });
        if (pending.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            pending.wait();
            if (writer >= 0) ::close(writer);
            FAIL() << "blocked on " << path;
        }
        EXPECT_TRUE(pending.get()) << path;
    }
}

// Records the vertices it gets and paints the second character's upper corners.
class PaintSecondTop final : public platform::MeshModifier {
public:
    void ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic&) override {
        ++calls;
        seen = vertices;
        if (vertices.size() >= 8) {
            vertices[5].color = {0, 1, 0, 1};
            vertices[6].color = {0, 1, 0, 1};
        }
    }
    int calls = 0;
    std::vector<platform::UIVertex> seen;
};

// Runs after PaintSecondTop and records what it left.
class Recorder final : public platform::MeshModifier {
public:
    void ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic&) override { seen = vertices; }
    std::vector<platform::UIVertex> seen;
};

TEST_F(UITextTest, EveryCharacterHasAQuadWhoseVertexColoursModifiersSeeAndChange) {
    Text& text = MakeText("a <color=#FF0000>b</color>\nc");
    text.color = {1, 1, 1, 1};
    PaintSecondTop& paint = text.gameObject().AddComponent<PaintSecondTop>();
    Recorder& recorder = text.gameObject().AddComponent<Recorder>();
    const std::vector<platform::UIVertex>& mesh = text.mesh();
    // "a", the space, "b" and "c": four quads; the tag and the line break have none.
    ASSERT_EQ(mesh.size(), 4u * platform::kVerticesPerQuad);
    ASSERT_EQ(paint.seen.size(), mesh.size());
    for (int v = 8; v < 12; ++v) EXPECT_EQ(paint.seen[static_cast<std::size_t>(v)].color, (Color{1, 0, 0, 1})) << v;
    EXPECT_EQ(paint.seen[0].color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(paint.seen[4].position.x, paint.seen[6].position.x) << "a space has a quad of no area";
    EXPECT_EQ(recorder.seen[5].color, (Color{0, 1, 0, 1})) << "modifiers run in component order";
    EXPECT_EQ(mesh[6].color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(mesh[4].color, (Color{1, 1, 1, 1}));

    // The mesh is rebuilt only when something it shows changed.
    text.mesh();
    EXPECT_EQ(paint.calls, 1);
    const auto version = text.meshVersion();
    text.text = "a <color=#FF0000>b</color>\nc!";
    EXPECT_EQ(text.mesh().size(), 5u * platform::kVerticesPerQuad);
    EXPECT_EQ(paint.calls, 2);
    EXPECT_NE(text.meshVersion(), version);
    text.SetVerticesDirty();
    text.mesh();
    EXPECT_EQ(paint.calls, 3);
    paint.SetEnabled(false);
    text.mesh();
    EXPECT_EQ(paint.calls, 3);
    EXPECT_EQ(text.mesh()[6].color, (Color{1, 1, 1, 1})) << "without the modifier";
}

}  // namespace uitexttest
