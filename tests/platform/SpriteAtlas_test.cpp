// Sprite atlases: the shipped indexes and images agree, the names the game asks for exist, bad indexes are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/LogCapture.h"
#include "platform/core/Log.h"
#include "platform/ui/SpriteAtlas.h"
#include "support/Paths.h"
#include "support/TempFolder.h"

namespace platform {
namespace {

// The tests fall into two groups. The first loads the atlases listed here from the shipped
// resources and compares each index with its PNG, with itself and with the names the game asks
// for; the second writes small indexes into a temporary folder and checks the parsed values or the
// logged error. Both go through SpriteAtlas::Load, which takes a path without ".json" and gives
// null when it refuses an index. The loops see only what is listed here, so an atlas missing from
// this array gets none of the general checks.
const char* const kShippedAtlases[] = {"SpriteAtlas/wineicon", "SpriteAtlas/commontipsbg", "SpriteAtlas/ui",
                                       "SpriteAtlas/JoyStick"};

// Width and height from a PNG's header (signature, then the IHDR chunk), without decoding it.
std::pair<int, int> AtlasPngSize(const std::filesystem::path& file) {
    // Binary mode matters because the signature holds "\r\n", which a text-mode read may translate
    // on some platforms.
    std::ifstream in(file, std::ios::binary);
    // 24 bytes reach just past the size: 8 of signature, 4 of chunk length, 4 of chunk type, 4 of
    // width and 4 of height.
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A missing file and one shorter than 24 bytes both set the fail bit, so they end here. {0, 0}
    // cannot equal the size of a loaded atlas, since an index with a zero width is refused.
    if (!in) return {0, 0};
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(std::begin(signature), std::end(signature), head.begin())) return {0, 0};
    // Bytes 8 to 11 are the chunk's length and are skipped; the type follows at 12.
    if (std::string(head.begin() + 12, head.begin() + 16) != "IHDR") return {0, 0};
    // PNG numbers are big-endian. Each byte is widened to 32 unsigned bits before the shift,
    // because a byte of 0x80 or more shifted by 24 would not fit a signed int. Bytes 00 00 02 00
    // give 512.
    const auto be32 = [&](int at) {
        return static_cast<int>((std::uint32_t(head[at]) << 24) | (std::uint32_t(head[at + 1]) << 16) |
                                (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]));
    };
    return {be32(16), be32(20)};
}

// Keeps only the Error lines, so a test that counts errors is not upset by lines of other levels.
// The lines are copied, in the order they were logged.
std::vector<LogLine> AtlasErrors(const LogCapture& log) {
    std::vector<LogLine> errors;
    for (const LogLine& line : log.lines)
        if (line.level == LogLevel::Error) errors.push_back(line);
    return errors;
}

class ShippedAtlasTest : public ::testing::Test {
protected:
    // No test reads this member; its lifetime is what counts. gtest builds a new fixture for each
    // test, so it is constructed before the body runs and destroyed after it.
    test::ShippedRoot root;
};

TEST_F(ShippedAtlasTest, EveryShippedAtlasLoadsWithoutLogs) {
    // Opened before the first load so that one check after the loop covers every atlas. A line of
    // any level fails it, not just an error.
    LogCapture log;
    for (const char* path : kShippedAtlases) {
        SCOPED_TRACE(path);
        const auto atlas = SpriteAtlas::Load(path);
        // ASSERT rather than EXPECT, because the next line dereferences the pointer. It leaves the
        // whole test, so the atlases after a failing one are not tried.
        ASSERT_NE(atlas, nullptr);
        EXPECT_FALSE(atlas->sprites().empty());
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ShippedAtlasTest, IndexSizeIsThePngsSizeAndTheImageSitsBesideTheIndex) {
    for (const char* path : kShippedAtlases) {
        SCOPED_TRACE(path);
        const auto atlas = SpriteAtlas::Load(path);
        ASSERT_NE(atlas, nullptr);
        // The last part of the path, so "SpriteAtlas/ui" gives "ui".
        const std::string name = std::filesystem::path(path).filename().string();
        // imagePath() is relative to the resource root, like the path given to Load; imageFile()
        // is the place on disk.
        EXPECT_EQ(atlas->imagePath(), std::string(path) + ".png");
        EXPECT_EQ(atlas->imageFile(), test::ShippedResDir() / "SpriteAtlas" / (name + ".png"));
        // Stops here if the image is absent, so that the failure reads as a missing file and not
        // as a size of {0, 0}.
        ASSERT_TRUE(std::filesystem::is_regular_file(atlas->imageFile()));
        EXPECT_EQ(AtlasPngSize(atlas->imageFile()), std::make_pair(atlas->width(), atlas->height()));
    }
}

TEST_F(ShippedAtlasTest, SpritesLieInsideTheImageWithUniqueNamesAndFittingBorders) {
    for (const char* path : kShippedAtlases) {
        SCOPED_TRACE(path);
        const auto atlas = SpriteAtlas::Load(path);
        ASSERT_NE(atlas, nullptr);
        std::set<std::string> names;
        for (const AtlasEntry& s : atlas->sprites()) {
            SCOPED_TRACE(s.name);
            // insert() reports false in second when the name is already in the set, which is how a
            // duplicate shows.
            EXPECT_TRUE(names.insert(s.name).second) << "name used twice";
            EXPECT_GE(s.x, 0);
            EXPECT_GE(s.y, 0);
            EXPECT_GT(s.w, 0);
            EXPECT_GT(s.h, 0);
            // x + w is the first column past the sprite, so equality is allowed: x 32 and w 32
            // just fill an image 64 wide.
            EXPECT_LE(s.x + s.w, atlas->width());
            EXPECT_LE(s.y + s.h, atlas->height());
            for (int edge : s.border) EXPECT_GE(edge, 0);
            // Entries 0 and 2 of the border are taken from the width, 1 and 3 from the height.
            // Equality passes here, though it leaves no middle part.
            EXPECT_LE(s.border[0] + s.border[2], s.w);
            EXPECT_LE(s.border[1] + s.border[3], s.h);
            // Compares addresses, not contents: Find must return the entry inside sprites()
            // itself. A copy, or another entry with the same name, would fail.
            EXPECT_EQ(atlas->Find(s.name), &s);
        }
    }
}

TEST_F(ShippedAtlasTest, NoTwoSpritesOverlap) {
    for (const char* path : kShippedAtlases) {
        SCOPED_TRACE(path);
        const auto atlas = SpriteAtlas::Load(path);
        ASSERT_NE(atlas, nullptr);
        const auto& sprites = atlas->sprites();
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            // Starting at i + 1 visits each pair once and never sets a sprite against itself.
            for (std::size_t j = i + 1; j < sprites.size(); ++j) {
                const AtlasEntry& a = sprites[i];
                const AtlasEntry& b = sprites[j];
                // Two rectangles are apart if, on either axis, one ends at or before the start of
                // the other. With <=, neighbours may touch: x 0 with w 32 beside x 32 is fine,
                // while x 31 would overlap by one column unless the rows are apart.
                const bool disjoint = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
                EXPECT_TRUE(disjoint) << a.name << " overlaps " << b.name;
            }
        }
    }
}

TEST_F(ShippedAtlasTest, WineIconsCoverTheWinesAtOneSize) {
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/wineicon");
    ASSERT_NE(atlas, nullptr);
    // The reference size. Every icon must be square and as wide as this one, which makes the
    // heights equal too.
    const AtlasEntry* first = atlas->Find("1");
    ASSERT_NE(first, nullptr);
    for (const char* id : {"1", "2", "3"}) {
        const AtlasEntry* icon = atlas->Find(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_EQ(icon->w, icon->h) << id;
        EXPECT_EQ(icon->w, first->w) << id;
        EXPECT_FALSE(icon->sliced()) << id;
    }
}

TEST_F(ShippedAtlasTest, TipsBackgroundsAreNineSlicedForBothStyles) {
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/commontipsbg");
    ASSERT_NE(atlas, nullptr);
    for (const char* style : {"0", "1"}) {
        const AtlasEntry* bg = atlas->Find(style);
        ASSERT_NE(bg, nullptr) << style;
        // All four edges must be positive, which is stricter than the general border check, where
        // zero passes.
        for (int edge : bg->border) EXPECT_GT(edge, 0) << style;
        // Something is left in the middle to stretch.
        EXPECT_LT(bg->border[0] + bg->border[2], bg->w) << style;
        EXPECT_LT(bg->border[1] + bg->border[3], bg->h) << style;
    }
}

TEST_F(ShippedAtlasTest, InterfaceAtlasHasTheSpritesTheScreensUse) {
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/ui");
    ASSERT_NE(atlas, nullptr);
    // EXPECT lets the loop go on, so one run lists every missing name and not just the first.
    for (const char* name : {"panel", "button_green", "button_close", "button_gold", "button_ad", "tab_on", "tab_off",
                             "bar_bg", "bar_fill", "coin", "hand", "joystick_bg", "joystick_knob", "ring", "white"}) {
        EXPECT_NE(atlas->Find(name), nullptr) << name;
    }
    const AtlasEntry* panel = atlas->Find("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->w, 128);
    EXPECT_EQ(panel->h, 128);
    // The extra parentheses keep the commas between the braces from being read as macro arguments.
    // Edges of 32 on both sides leave 128 - 64 = 64 pixels in the middle.
    EXPECT_EQ(panel->border, (std::array<int, 4>{32, 32, 32, 32}));
    // "panel" is not in this list because its exact border has been checked above.
    for (const char* stretched :
         {"button_green", "button_gold", "button_ad", "tab_on", "tab_off", "bar_bg", "bar_fill"}) {
        const AtlasEntry* s = atlas->Find(stretched);
        ASSERT_NE(s, nullptr) << stretched;
        EXPECT_TRUE(s->sliced()) << stretched;
    }
    // The tutorial's hand points with its fingertip, up and to the left of its middle.
    const AtlasEntry* hand = atlas->Find("hand");
    ASSERT_NE(hand, nullptr);
    // The pivot is a fraction of the sprite counted from the bottom left, while rectangles count
    // from the top left. Left of the middle is therefore x below 0.5, and above the middle is y
    // over 0.5.
    EXPECT_LT(hand->pivot.x, 0.5f);
    EXPECT_GT(hand->pivot.y, 0.5f);
}

TEST_F(ShippedAtlasTest, JoystickAtlasHasTheMainScenesSprites) {
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/JoyStick");
    ASSERT_NE(atlas, nullptr);
    // This atlas has its own names for the two parts; the "ui" atlas calls its pair "joystick_bg"
    // and "joystick_knob".
    const AtlasEntry* base = atlas->Find("bg");
    const AtlasEntry* knob = atlas->Find("circle");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(knob, nullptr);
    EXPECT_GT(base->w, knob->w);
}

// Every "<atlas>/<sprite>" an image of the main scene shows is in a shipped atlas.
TEST_F(ShippedAtlasTest, MainSceneSpritesResolve) {
    std::ifstream in(test::ShippedResDir() / "Scenes" / "Main.json");
    ASSERT_TRUE(in);
    // The arguments after the stream are no callback, exceptions on, and comments allowed. A
    // malformed scene thus throws and fails the test instead of giving a discarded value.
    const nlohmann::ordered_json scene = nlohmann::ordered_json::parse(in, nullptr, true, true);
    std::vector<std::string> names;
    // An explicit stack replaces recursion, so deep nesting costs no call depth. It holds pointers
    // into scene, which stay valid because scene is const and outlives the loop. Names come out in
    // stack order, not in document order.
    std::vector<const nlohmann::ordered_json*> pending{&scene};
    while (!pending.empty()) {
        const nlohmann::ordered_json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) {
            // Comparing a "type" that is not a string with "Image" is simply false, so odd nodes
            // are passed over without throwing. An image with no sprite, or an empty one, is
            // skipped as well.
            if (const auto type = node->find("type"); type != node->end() && *type == "Image") {
                if (const auto sprite = node->find("sprite");
                    sprite != node->end() && sprite->is_string() && !sprite->get_ref<const std::string&>().empty()) {
                    names.push_back(sprite->get<std::string>());
                }
            }
        }
        // True for objects and arrays; iterating over an object yields its values. The children of
        // an image are pushed too, so images nested in images are found.
        if (node->is_structured())
            for (const auto& child : *node) pending.push_back(&child);
    }
    // Without this, a scene whose keys had changed would yield no names and the loop below would
    // pass having checked nothing.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Splits at the last slash: "JoyStick/bg" becomes atlas "SpriteAtlas/JoyStick" and sprite
        // "bg". A name without a slash names no atlas and fails the next line.
        const std::size_t slash = name.rfind('/');
        ASSERT_NE(slash, std::string::npos);
        const auto atlas = SpriteAtlas::Load("SpriteAtlas/" + name.substr(0, slash));
        ASSERT_NE(atlas, nullptr);
        EXPECT_NE(atlas->Find(name.substr(slash + 1)), nullptr);
    }
}

TEST_F(ShippedAtlasTest, FindIsExact) {
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/ui");
    ASSERT_NE(atlas, nullptr);
    // "coin" does exist in this atlas, so the first two lookups differ from a real name only by
    // case and by a trailing space.
    EXPECT_EQ(atlas->Find("Coin"), nullptr);
    EXPECT_EQ(atlas->Find("coin "), nullptr);
    EXPECT_EQ(atlas->Find(""), nullptr);
    EXPECT_EQ(atlas->Find("no_such_sprite"), nullptr);
}

// ---- indexes written by the test

class AtlasIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "SpriteAtlas");
        Resources::SetRoot(dir_);
    }
    void TearDown() override { Resources::SetRoot({}); }

    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a Load on the next line sees the whole text. Writing to the same name again replaces the
        // old content.
        std::ofstream(dir_ / "SpriteAtlas" / (name + ".json"), std::ios::binary) << text;
    }

    test::TempFolder folder_{"atlas"};
    std::filesystem::path dir_ = folder_.path();
};

// Sprite "a" gives every field; "b" leaves out border and pivot to show their defaults. "b" also
// ends exactly at the image's edges: 32 + 32 = 64 and 16 + 16 = 32. No test.png is written, so
// loading an index does not depend on its image being there.
const char* const kAtlasGoodIndex = R"({
  "image": "test.png", "width": 64, "height": 32, "origin": "top-left", "pivotOrigin": "bottom-left",
  "sprites": [
    {"name": "a", "x": 0, "y": 0, "w": 32, "h": 32, "border": [4, 5, 6, 7], "pivot": [0.25, 0.75]},
    {"name": "b", "x": 32, "y": 16, "w": 32, "h": 16}
  ]
})";

TEST_F(AtlasIndexTest, ReadsRectanglesBordersAndPivotsWithDefaults) {
    Write("test", kAtlasGoodIndex);
    LogCapture log;
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/test");
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(atlas->width(), 64);
    EXPECT_EQ(atlas->height(), 32);
    EXPECT_EQ(atlas->imagePath(), "SpriteAtlas/test.png");
    EXPECT_EQ(atlas->imageFile(), dir_ / "SpriteAtlas" / "test.png");
    ASSERT_EQ(atlas->sprites().size(), 2u);
    // The sprites keep the order of the index.
    EXPECT_EQ(atlas->sprites()[0].name, "a");
    EXPECT_EQ(atlas->sprites()[1].name, "b");

    const AtlasEntry* a = atlas->Find("a");
    ASSERT_NE(a, nullptr);
    // Four different values, so that two swapped edges would be noticed.
    EXPECT_EQ(a->border, (std::array<int, 4>{4, 5, 6, 7}));
    EXPECT_FLOAT_EQ(a->pivot.x, 0.25f);
    EXPECT_FLOAT_EQ(a->pivot.y, 0.75f);
    EXPECT_TRUE(a->sliced());

    const AtlasEntry* b = atlas->Find("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 32);
    EXPECT_EQ(b->y, 16);
    EXPECT_EQ(b->w, 32);
    EXPECT_EQ(b->h, 16);
    // A missing border means four zeros, hence not sliced, and a missing pivot means the middle.
    EXPECT_EQ(b->border, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(b->pivot.x, 0.5f);
    EXPECT_FLOAT_EQ(b->pivot.y, 0.5f);
    EXPECT_FALSE(b->sliced());
}

TEST_F(AtlasIndexTest, ConventionsMayBeLeftOut) {
    // "origin" and "pivotOrigin" are absent here, which is accepted without a log line. Stating a
    // different convention is refused, as the table of broken indexes shows.
    Write(
        "plain",
        R"({"image": "plain.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 0, "y": 0, "w": 8, "h": 8}]})");
    LogCapture log;
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/plain");
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_NE(atlas->Find("s"), nullptr);
}

TEST_F(AtlasIndexTest, AnEmptyAtlasIsStillAnAtlas) {
    // An empty "sprites" array is valid, whereas leaving the key out is an error.
    Write("empty", R"({"image": "empty.png", "width": 8, "height": 8, "sprites": []})");
    const auto atlas = SpriteAtlas::Load("SpriteAtlas/empty");
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->sprites().empty());
    EXPECT_EQ(atlas->Find("s"), nullptr);
}

TEST_F(AtlasIndexTest, MissingIndexIsOneErrorNamingItAndNull) {
    LogCapture log;
    EXPECT_EQ(SpriteAtlas::Load("SpriteAtlas/nothing"), nullptr);
    const auto errors = AtlasErrors(log);
    // Must stop the test on a mismatch, since errors[0] does not exist when nothing was logged.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("SpriteAtlas/nothing"), std::string::npos) << errors[0].text;
}

TEST_F(AtlasIndexTest, UnparsableIndexIsOneErrorNamingItAndNull) {
    // Cut off after a comma, as a half-written file would be.
    Write("broken", R"({"image": "broken.png", "width": 4,)");
    LogCapture log;
    EXPECT_EQ(SpriteAtlas::Load("SpriteAtlas/broken"), nullptr);
    const auto errors = AtlasErrors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("SpriteAtlas/broken"), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find("not valid JSON"), std::string::npos) << errors[0].text;
}

TEST_F(AtlasIndexTest, PathOutsideTheRootIsRefused) {
    LogCapture log;
    // The ".." climbs above the root. At least one error is asked for here, not exactly one as in
    // the neighbouring tests.
    EXPECT_EQ(SpriteAtlas::Load("../SpriteAtlas/test"), nullptr);
    EXPECT_FALSE(AtlasErrors(log).empty());
}

// Each index is wrong in one way; each is refused whole with one error that says what is wrong.
TEST_F(AtlasIndexTest, BrokenIndexesAreRefusedWithTheReason) {
    // Each pair is an index and a piece of text its error must contain. Width and height share one
    // message, so the height of 8.5 is reported under "width". The limits are passed by little: x
    // 6 + w 4 = 10 and y 5 + h 4 = 9 in an image of 8, and borders 3 + 2 = 5 on a side of 4.
    const std::pair<const char*, const char*> cases[] = {
        {R"([1, 2])", "not an object"},
        {R"({"width": 8, "height": 8, "sprites": []})", "\"image\""},
        {R"({"image": "../x.png", "width": 8, "height": 8, "sprites": []})", "\"image\""},
        {R"({"image": "sub/x.png", "width": 8, "height": 8, "sprites": []})", "\"image\""},
        {R"({"image": "x.png", "width": 0, "height": 8, "sprites": []})", "\"width\""},
        {R"({"image": "x.png", "width": 8, "height": 8.5, "sprites": []})", "\"width\""},
        {R"({"image": "x.png", "width": 8, "height": 8, "origin": "bottom-left", "sprites": []})", "origin"},
        {R"({"image": "x.png", "width": 8, "height": 8, "pivotOrigin": "top-left", "sprites": []})", "pivotOrigin"},
        {R"({"image": "x.png", "width": 8, "height": 8})", "\"sprites\""},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [7]})", "not an object"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"x": 0, "y": 0, "w": 4, "h": 4}]})", "no name"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4}]})",
         "whole numbers"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": "4"}]})",
         "whole numbers"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 0, "y": 0, "w": 0, "h": 4}]})",
         "no area"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 6, "y": 0, "w": 4, "h": 4}]})",
         "outside"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 0, "y": -1, "w": 4, "h": 4}]})",
         "outside"},
        {R"({"image": "x.png", "width": 8, "height": 8, "sprites": [{"name": "s", "x": 0, "y": 5, "w": 4, "h": 4}]})",
         "outside"},
        {R"({"image": "x.png", "width": 8, "height": 8,
             "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": 4, "border": [1, 1, 1]}]})",
         "border"},
        {R"({"image": "x.png", "width": 8, "height": 8,
             "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": 4, "border": [3, 0, 2, 0]}]})",
         "wider than the sprite"},
        {R"({"image": "x.png", "width": 8, "height": 8,
             "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": 4, "border": [0, 3, 0, 2]}]})",
         "wider than the sprite"},
        {R"({"image": "x.png", "width": 8, "height": 8,
             "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": 4, "border": [-1, 0, 0, 0]}]})",
         "border"},
        {R"({"image": "x.png", "width": 8, "height": 8,
             "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": 4, "pivot": [0.5]}]})",
         "pivot"},
        {R"({"image": "x.png", "width": 8, "height": 8,
             "sprites": [{"name": "s", "x": 0, "y": 0, "w": 4, "h": 4}, {"name": "s", "x": 4, "y": 4, "w": 4, "h": 4}]})",
         "used twice"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        Write("bad", text);
        // A new capture for each case, so the count of one below belongs to this index alone.
        LogCapture log;
        EXPECT_EQ(SpriteAtlas::Load("SpriteAtlas/bad"), nullptr);
        const auto errors = AtlasErrors(log);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("SpriteAtlas/bad"), std::string::npos) << errors[0].text;
        EXPECT_NE(errors[0].text.find(reason), std::string::npos) << errors[0].text;
    }
}

}  // namespace
}  // namespace platform
