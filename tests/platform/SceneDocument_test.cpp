// The scene files' compact reader against the general JSON parser: the same values where it reads a text, and a
// refusal (so the loader falls back) wherever the general parser refuses or reads the text its own way.
#include "platform/scene/SceneDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

// Strictly the same tree: kinds (an integer is not a float, unsigned is not signed), values, member order.
testing::AssertionResult SameTree(const Json& a, const Json& b, const std::string& at = "$") {
    if (a.type() != b.type()) {
        return testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name() << " ("
                                           << a.dump() << " vs " << b.dump() << ")";
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return testing::AssertionFailure() << at << ": member counts differ";
        auto ib = b.begin();
        for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) return testing::AssertionFailure() << at << ": key " << ia.key() << " vs " << ib.key();
            if (auto r = SameTree(*ia, *ib, at + "." + ia.key()); !r) return r;
        }
        return testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return testing::AssertionFailure() << at << ": element counts differ";
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (auto r = SameTree(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
        }
        return testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        // Bit for bit: the loader narrows these to float, and a last-digit difference would change the game.
        const double x = a.get<double>();
        const double y = b.get<double>();
        if (std::memcmp(&x, &y, sizeof(x)) != 0) return testing::AssertionFailure() << at << ": " << x << " vs " << y;
        return testing::AssertionSuccess();
    }
    if (a != b) return testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
    return testing::AssertionSuccess();
}

std::optional<Json> General(const std::string& text) {
    Json value = Json::parse(text, nullptr, false, true);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Whatever the reader takes, the general parser takes too, with the same tree; a refused text is left as it was.
testing::AssertionResult AgreesWithGeneral(const std::string& text) {
    std::string input = text;
    const std::unique_ptr<SceneDocument> doc = SceneDocument::Parse(input);
    const std::optional<Json> general = General(text);
    if (doc == nullptr) {
        if (input != text) return testing::AssertionFailure() << "a refused text came back changed";
        return testing::AssertionSuccess();
    }
    if (!general) return testing::AssertionFailure() << "taken, but the general parser refuses it";
    return SameTree(doc->root().ToJson(), *general);
}

TEST(SceneDocument, ReadsTheSameTreeAsTheGeneralParser) {
    const std::vector<std::string> texts = {
        R"({"objects": []})",
        R"([])",
        R"({})",
        R"("just a string")",
        "0", "-0", "1", "-1", "42", "3.0", "-2.5", "1e3", "1E-3", "2.5e+2", "0.1", "0.30000000000000004",
        "18446744073709551615",           // the largest unsigned
        "18446744073709551616",           // one more: a double
        "-9223372036854775808",           // the smallest signed
        "-9223372036854775809",           // one less: a double
        "123456789012345678901234567890", // far beyond: a double
        "1.7976931348623157e308", "4.9406564584124654e-324", "2.2250738585072014e-308",
        "true", "false", "null",
        " \t\r\n{ \"a\" : [ 1 , 2 ] } \n",
        R"({"a":{"b":{"c":[[],[{}],[null,true,false]]}}})",
        R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u4e2d\ud83d\ude00", "\u0000inside"])",
        "[\"caf\xC3\xA9\", \"\xE4\xB8\xAD\xE6\x96\x87\", \"\xF0\x9F\x8D\xB7\", \"\x7F\"]",
        "// a comment first\n{\"a\": 1 /* inside */, /* before a key */ \"b\": [1, // after\n 2]}",
        "{\"a\": 1}\r// a comment to the end, after a lone carriage return",
        "/**/[/***/1/* * / */]/*end*/",
        R"({"position":[0.0,-0.05,0.0],"color":"#4A2A1A","size":[0.775,0.1,1.975],"castShadows":false})",
        R"({"name":"A","name2":"A","Name":"B"})",  // alike but different keys
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string input = text;
        const std::unique_ptr<SceneDocument> doc = SceneDocument::Parse(input);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(input.empty()) << "the document takes the text over";
        const std::optional<Json> general = General(text);
        ASSERT_TRUE(general.has_value());
        EXPECT_TRUE(SameTree(doc->root().ToJson(), *general));
    }
}

TEST(SceneDocument, RefusesWhatTheGeneralParserRefuses) {
    const std::vector<std::string> texts = {
        "", " ", "{", "}", "[", "[1,]", "[,1]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "{'a':1}", "{\"a\":}",
        "01", "-", "+1", "1.", ".5", "1e", "1e+", "--1", "0x10", "1.5.5", "NaN", "Infinity", "1e400", "-1e400",
        "tru", "truex", "nul", "True", "[true false]", "{} {}", "[] x", "\"open", "\"bad \\x escape\"",
        "\"\\u12\"", "\"\\uZZZZ\"", "\"\\ud800\"", "\"\\ud800\\u0041\"", "\"\\udc00\"", "\"tab\tinside\"",
        "\"line\ninside\"", "/ [1]", "/* unclosed [1]", "[1] /* unclosed", "[1] /",
        "\"\xC0\xAF\"",          // overlong
        "\"\xED\xA0\x80\"",      // an encoded surrogate
        "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
        "\"\xE4\xB8\"",          // cut short
        "\"\x80\"",              // a lone continuation byte
        "\xFF[]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(General(text).has_value()) << "the case itself is wrong";
        std::string input = text;
        EXPECT_EQ(SceneDocument::Parse(input), nullptr);
        EXPECT_EQ(input, text);
    }
}

// The general parser reads these its own way (the last of two members, an underflow as zero, a NUL as the end,
// a byte-order mark skipped); the reader leaves them to it rather than guess.
TEST(SceneDocument, LeavesTextsTheGeneralParserReadsItsOwnWay) {
    std::string deep;
    for (std::size_t i = 0; i <= SceneDocument::kMaxDepth; ++i) deep += '[';
    for (std::size_t i = 0; i <= SceneDocument::kMaxDepth; ++i) deep += ']';
    std::string manyKeys = "{";
    for (int i = 0; i < 40; ++i) manyKeys += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    manyKeys += "\"k7\":0}";
    const std::vector<std::string> texts = {
        R"({"a": 1, "b": 2, "a": 3})",
        manyKeys,
        "1e-400",
        std::string("[1]\0 trailing", 13),
        "\xEF\xBB\xBF[1]",
        deep,
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        ASSERT_TRUE(General(text).has_value()) << "the case itself is wrong";
        std::string input = text;
        EXPECT_EQ(SceneDocument::Parse(input), nullptr);
        EXPECT_EQ(input, text);
    }
}

TEST(SceneDocument, KindsSizesAndLookups) {
    std::string text = R"({"n": null, "b": true, "i": -3, "u": 7, "f": 0.5, "s": "a\"b", "a": [1, "x"], "o": {}})";
    const std::unique_ptr<SceneDocument> doc = SceneDocument::Parse(text);
    ASSERT_NE(doc, nullptr);
    const SceneValue& root = doc->root();
    ASSERT_TRUE(root.is_object());
    EXPECT_EQ(root.size(), 8u);
    struct Case {
        const char* key;
        SceneValue::Kind kind;
        std::size_t size;
    };
    const Case cases[] = {
        {"n", SceneValue::Kind::Null, 0},     {"b", SceneValue::Kind::Boolean, 1}, {"i", SceneValue::Kind::Integer, 1},
        {"u", SceneValue::Kind::Unsigned, 1}, {"f", SceneValue::Kind::Float, 1},   {"s", SceneValue::Kind::String, 1},
        {"a", SceneValue::Kind::Array, 2},    {"o", SceneValue::Kind::Object, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.key);
        const SceneValue* value = root.Find(tc.key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->kind(), tc.kind);
        EXPECT_EQ(value->size(), tc.size);
    }
    EXPECT_EQ(root.Find("missing"), nullptr);
    EXPECT_EQ(root.Find("a")->Find("n"), nullptr) << "an array has no members";
    EXPECT_TRUE(root.Find("b")->boolean());
    EXPECT_EQ(root.Find("i")->integer(), -3);
    EXPECT_EQ(root.Find("i")->number(), -3.0);
    EXPECT_EQ(root.Find("u")->unsignedInteger(), 7u);
    EXPECT_EQ(root.Find("u")->number(), 7.0);
    EXPECT_EQ(root.Find("f")->number(), 0.5);
    EXPECT_EQ(root.Find("s")->string(), "a\"b");
    const SceneValue& array = *root.Find("a");
    EXPECT_EQ(array[1].string(), "x");
    std::size_t seen = 0;
    for (const SceneValue& element : array) seen += element.size();
    EXPECT_EQ(seen, 2u);
    std::string keys;
    for (const auto& [key, value] : root.items()) keys += key;
    EXPECT_EQ(keys, "nbiufsao");
}

// Texts mutated at random from scene-like seeds, always the same ones: the reader never takes what the general
// parser refuses and never reads a value differently.
TEST(SceneDocument, AgreesWithTheGeneralParserOnDamagedTexts) {
    const std::vector<std::string> seeds = {
        R"({"objects":[{"name":"Seat1","active":false,"position":[1.5,-0.25,3e-2],"components":[)"
        R"({"type":"MeshRenderer","mesh":"Box","color":"#A7663A","size":[0.775,0.1,1.975]},)"
        R"({"type":"Waiter","seats":["Bar/Seats/Seat1",null],"level":3,"tips":[1,2,-3]}],"children":[]}]})",
        "// header\n{\"a\": \"\\u00e9\\n\", /* note */ \"b\": [true, false, null, 18446744073709551615]}",
        "[0, -0, 1.0, 12345678901234567890123, \"caf\xC3\xA9\", {\"k\": {}}]",
    };
    const std::string alphabet = "{}[]\",:-+.0123456789eE/*\\ntfu \n\t\x01\xC3\xA9\xFF";
    std::mt19937 random(20240601);
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    text.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 2:
                    text.erase(at, 1 + random() % 3);
                    break;
                default:
                    text.resize(at);
                    break;
            }
        }
        SCOPED_TRACE(text);
        ASSERT_TRUE(AgreesWithGeneral(text));
        std::string input = text;
        if (SceneDocument::Parse(input) != nullptr) ++taken;
    }
    EXPECT_GT(taken, 100) << "some damaged texts are still JSON, and the reader takes them";
}

std::filesystem::path ResRoot() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res";
}

TEST(SceneDocument, ReadsEveryShippedJsonFileAsTheGeneralParserDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ResRoot())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        std::string input = text;
        const std::unique_ptr<SceneDocument> doc = SceneDocument::Parse(input);
        ASSERT_NE(doc, nullptr) << "a shipped file goes the fast way";
        const std::optional<Json> general = General(text);
        ASSERT_TRUE(general.has_value());
        EXPECT_TRUE(SameTree(doc->root().ToJson(), *general));
        ++files;
    }
    EXPECT_GT(files, 2);
}

}  // namespace
}  // namespace platform
