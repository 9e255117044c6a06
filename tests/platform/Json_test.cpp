// Tests of the stored JSON conventions: float printing, compact dumps, safe parsing, lenient readers, map keys.
#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using platform::Json;
namespace json = platform::json;

namespace {

enum class Coin : std::int32_t { Free = 0, Gold = 1, Diamond = 2 };

constexpr std::array<std::pair<Coin, const char*>, 3> kCoinNames{{
    {Coin::Free, "Free"},
    {Coin::Gold, "Gold"},
    {Coin::Diamond, "Diamond"},
}};

}  // namespace

namespace fixture {

// A record with its own reader, found by argument-dependent lookup.
struct Seat {
    int id = 0;
    bool open = false;
    bool operator==(const Seat&) const = default;
};

bool FromJson(const platform::Json& value, Seat& out) {
    if (!value.is_object()) return false;
    Seat seat;
    if (!json::Read(value, "id", seat.id)) return false;
    json::Read(value, "open", seat.open);
    out = seat;
    return true;
}

}  // namespace fixture

// ---- Floats

struct FloatCase {
    float value;
    const char* printed;
};

class JsonFloatTest : public testing::TestWithParam<FloatCase> {};

TEST_P(JsonFloatTest, PrintsShortestFormAndReadsBackExactly) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(json::Dump(Json(c.value)), c.printed);

    const auto parsed = json::Parse(c.printed);
    ASSERT_TRUE(parsed.has_value());
    float back = -123.0f;
    ASSERT_TRUE(json::FromJson(*parsed, back));
    EXPECT_EQ(back, c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonFloatTest,
                         testing::Values(FloatCase{0.1f, "0.1"}, FloatCase{1.0f, "1.0"},
                                         FloatCase{1.0f / 3.0f, "0.33333334"}, FloatCase{-2.5f, "-2.5"},
                                         FloatCase{0.0f, "0.0"}, FloatCase{123456.7f, "123456.7"},
                                         FloatCase{999999.0f, "999999.0"},
                                         // from 1e6 up, and below 1e-4, the exponent form is used
                                         FloatCase{1e6f, "1e+06"}, FloatCase{2.5e7f, "2.5e+07"},
                                         FloatCase{0.0001f, "0.0001"}, FloatCase{1e-5f, "1e-05"}));

TEST(JsonDumpTest, NotANumberPrintsAsNull) {
    EXPECT_EQ(json::Dump(Json(std::numeric_limits<float>::quiet_NaN())), "null");
    EXPECT_EQ(json::Dump(Json(std::numeric_limits<float>::infinity())), "null");
}

// ---- Dump

TEST(JsonDumpTest, IsCompactAndKeepsMemberOrder) {
    Json record = Json::object();
    record["zeta"] = 1;
    record["alpha"] = Json::array({1, 2});
    record["mid"] = true;
    record["nested"] = Json::object();
    record["nested"]["b"] = "x y";
    record["nested"]["a"] = nullptr;
    EXPECT_EQ(json::Dump(record), R"({"zeta":1,"alpha":[1,2],"mid":true,"nested":{"b":"x y","a":null}})");
}

TEST(JsonDumpTest, EnumerationsAreWrittenAsIntegers) {
    Json record = Json::object();
    record["coin"] = Coin::Diamond;
    EXPECT_EQ(json::Dump(record), R"({"coin":2})");
}

TEST(JsonDumpTest, WritesUtf8RawAndEscapesOnlyWhatJsonNeeds) {
    EXPECT_EQ(json::Dump(Json("金币 \"q\"\n")), "\"金币 \\\"q\\\"\\n\"");
}

TEST(JsonDumpTest, InvalidUtf8IsReplacedInsteadOfThrowing) {
    std::string dumped;
    EXPECT_NO_THROW(dumped = json::Dump(Json(std::string("a\xff") + "b")));
    EXPECT_EQ(dumped, "\"a\xEF\xBF\xBD" "b\"");
}

// ---- Parse

TEST(JsonParseTest, ReadsAWholeDocument) {
    std::string error = "untouched";
    const auto value = json::Parse(R"({"b":[1,2.5,"x"],"a":{"c":false}})", &error);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(error, "untouched");
    // member order of the text is kept
    EXPECT_EQ(value->begin().key(), "b");
    EXPECT_EQ((*value)["b"][1].get<float>(), 2.5f);
    EXPECT_EQ(json::Dump(*value), R"({"b":[1,2.5,"x"],"a":{"c":false}})");
}

class JsonParseErrorTest : public testing::TestWithParam<const char*> {};

TEST_P(JsonParseErrorTest, ReturnsNothingAndAReason) {
    std::string error;
    std::optional<Json> value;
    EXPECT_NO_THROW(value = json::Parse(GetParam(), &error));
    EXPECT_FALSE(value.has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(json::Parse(GetParam()).has_value());  // the reason is optional
}

INSTANTIATE_TEST_SUITE_P(Table, JsonParseErrorTest,
                         testing::Values("", "   ", "{", R"({"a":1,})", "[1] x", "nul", "1e40", "{'a':1}",
                                         "// note\n{}", "\"unterminated"));

// ---- Lenient readers

TEST(JsonReadTest, ReadsEachKindOfMember) {
    const Json record = *json::Parse(
        R"({"count":7,"ratio":0.25,"whole":3,"on":true,"name":"bar","coin":2,"ids":[3,1,2],"big":3000000000})");
    int count = 0;
    float ratio = 0.0f, whole = 0.0f;
    bool on = false;
    std::string name;
    Coin coin = Coin::Free;
    std::vector<int> ids;
    std::int64_t big = 0;
    EXPECT_TRUE(json::Read(record, "count", count));
    EXPECT_TRUE(json::Read(record, "ratio", ratio));
    EXPECT_TRUE(json::Read(record, "whole", whole));  // an integer is a valid float
    EXPECT_TRUE(json::Read(record, "on", on));
    EXPECT_TRUE(json::Read(record, "name", name));
    EXPECT_TRUE(json::Read(record, "coin", coin));
    EXPECT_TRUE(json::Read(record, "ids", ids));
    EXPECT_TRUE(json::Read(record, "big", big));
    EXPECT_EQ(count, 7);
    EXPECT_EQ(ratio, 0.25f);
    EXPECT_EQ(whole, 3.0f);
    EXPECT_TRUE(on);
    EXPECT_EQ(name, "bar");
    EXPECT_EQ(coin, Coin::Diamond);
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(big, 3000000000);
}

// Each case: a member text that must be refused for the target type, leaving the old value.
struct RefusedCase {
    const char* member;
    const char* target;
};

class JsonReadRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(JsonReadRefusedTest, LeavesTheOldValue) {
    const RefusedCase& c = GetParam();
    const auto record = json::Parse(std::string(R"({"v":)") + c.member + "}");
    ASSERT_TRUE(record.has_value()) << c.member;
    const std::string target = c.target;
    if (target == "int") {
        int out = 42;
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_EQ(out, 42);
    } else if (target == "unsigned") {
        unsigned out = 42;
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_EQ(out, 42u);
    } else if (target == "float") {
        float out = 4.5f;
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_EQ(out, 4.5f);
    } else if (target == "bool") {
        bool out = true;
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_TRUE(out);
    } else if (target == "string") {
        std::string out = "keep";
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_EQ(out, "keep");
    } else if (target == "enum") {
        Coin out = Coin::Gold;
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_EQ(out, Coin::Gold);
    } else if (target == "vector") {
        std::vector<int> out{9};
        EXPECT_FALSE(json::Read(*record, "v", out));
        EXPECT_EQ(out, std::vector<int>{9});
    } else {
        FAIL() << "unknown target " << target;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, JsonReadRefusedTest,
                         testing::Values(RefusedCase{"1.5", "int"}, RefusedCase{"\"3\"", "int"},
                                         RefusedCase{"true", "int"}, RefusedCase{"3000000000", "int"},
                                         RefusedCase{"-3000000000", "int"}, RefusedCase{"null", "int"},
                                         RefusedCase{"-1", "unsigned"}, RefusedCase{"\"0.5\"", "float"},
                                         RefusedCase{"[1]", "float"}, RefusedCase{"1", "bool"},
                                         RefusedCase{"\"true\"", "bool"}, RefusedCase{"5", "string"},
                                         RefusedCase{"{}", "string"}, RefusedCase{"\"Gold\"", "enum"},
                                         RefusedCase{"1.0", "enum"}, RefusedCase{"[1,\"2\",3]", "vector"},
                                         RefusedCase{"{\"0\":1}", "vector"}));

TEST(JsonReadTest, MissingMemberOrNonObjectLeavesTheOldValue) {
    int out = 5;
    EXPECT_FALSE(json::Read(*json::Parse(R"({"other":1})"), "v", out));
    EXPECT_FALSE(json::Read(*json::Parse(R"([1,2])"), "v", out));
    EXPECT_FALSE(json::Read(Json(), "v", out));
    EXPECT_EQ(out, 5);
}

TEST(JsonReadTest, RecordsWithTheirOwnReaderWorkInVectors) {
    const Json record = *json::Parse(R"({"seats":[{"id":1,"open":true},{"id":2}]})");
    std::vector<fixture::Seat> seats;
    ASSERT_TRUE(json::Read(record, "seats", seats));
    EXPECT_EQ(seats, (std::vector<fixture::Seat>{{1, true}, {2, false}}));

    // one broken element refuses the whole list
    const Json broken = *json::Parse(R"({"seats":[{"id":1},{"open":true}]})");
    EXPECT_FALSE(json::Read(broken, "seats", seats));
    EXPECT_EQ(seats.size(), 2u);
}

// ---- Map keys

struct IntegerKeyCase {
    const char* key;
    std::optional<std::int64_t> number;
};

class JsonIntegerKeyTest : public testing::TestWithParam<IntegerKeyCase> {};

TEST_P(JsonIntegerKeyTest, ParsesOnlyWholeDecimalNumbers) {
    EXPECT_EQ(json::ParseIntegerKey(GetParam().key), GetParam().number) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(Table, JsonIntegerKeyTest,
                         testing::Values(IntegerKeyCase{"0", 0}, IntegerKeyCase{"12", 12}, IntegerKeyCase{"-3", -3},
                                         IntegerKeyCase{"", std::nullopt}, IntegerKeyCase{"+2", std::nullopt},
                                         IntegerKeyCase{" 3", std::nullopt}, IntegerKeyCase{"3 ", std::nullopt},
                                         IntegerKeyCase{"1.5", std::nullopt}, IntegerKeyCase{"x1", std::nullopt},
                                         IntegerKeyCase{"99999999999999999999", std::nullopt}));

TEST(JsonMapTest, IntegerKeysAreDecimalStrings) {
    const std::map<int, bool> parts{{10, false}, {1, true}, {-2, true}};
    EXPECT_EQ(json::Dump(json::IntKeyMap(parts)), R"({"-2":true,"1":true,"10":false})");

    // the order of the given range is kept
    const std::vector<std::pair<int, int>> ordered{{3, 30}, {1, 10}};
    EXPECT_EQ(json::Dump(json::IntKeyMap(ordered)), R"({"3":30,"1":10})");
}

TEST(JsonMapTest, IntegerKeyMapReadsBackMergingAndSkippingBadEntries) {
    std::map<int, int> levels{{1, 5}, {7, 70}};
    const Json text = *json::Parse(R"({"1":2,"x":9,"2":"three","3":4,"1.5":6,"4000000000":1})");
    ASSERT_TRUE(json::ReadIntKeyMap(text, levels));
    EXPECT_EQ(levels, (std::map<int, int>{{1, 2}, {3, 4}, {7, 70}}));

    EXPECT_FALSE(json::ReadIntKeyMap(*json::Parse("[1,2]"), levels));
    EXPECT_EQ(levels.size(), 3u);
}

TEST(JsonMapTest, EnumerationKeysAreMemberNames) {
    const std::map<Coin, int> wallet{{Coin::Gold, 120}, {Coin::Diamond, 3}};
    EXPECT_EQ(json::Dump(json::EnumKeyMap(wallet, kCoinNames)), R"({"Gold":120,"Diamond":3})");

    // a value without a name is written in decimal and read back as such
    const std::map<Coin, int> odd{{static_cast<Coin>(9), 1}};
    const Json written = json::EnumKeyMap(odd, kCoinNames);
    EXPECT_EQ(json::Dump(written), R"({"9":1})");
    std::map<Coin, int> back;
    ASSERT_TRUE(json::ReadEnumKeyMap(written, back, kCoinNames));
    EXPECT_EQ(back, odd);
}

TEST(JsonMapTest, EnumerationKeyMapSkipsUnknownNamesAndKeepsMissingEntries) {
    std::map<Coin, int> wallet{{Coin::Gold, 0}, {Coin::Diamond, 0}};
    const Json text = *json::Parse(R"({"Gold":50,"Ruby":8,"gold":7,"Diamond":"x"})");
    ASSERT_TRUE(json::ReadEnumKeyMap(text, wallet, kCoinNames));
    EXPECT_EQ(wallet, (std::map<Coin, int>{{Coin::Gold, 50}, {Coin::Diamond, 0}}));
}

TEST(JsonMapTest, EnumNamesLookUpBothWays) {
    EXPECT_STREQ(json::EnumName(Coin::Diamond, kCoinNames), "Diamond");
    EXPECT_EQ(json::EnumName(static_cast<Coin>(5), kCoinNames), nullptr);
    EXPECT_EQ(json::EnumFromName<Coin>("Gold", kCoinNames), Coin::Gold);
    EXPECT_EQ(json::EnumFromName<Coin>("GOLD", kCoinNames), std::nullopt);
}

TEST(JsonMapTest, ReadOfAMapMemberThroughFind) {
    const Json record = *json::Parse(R"({"gold":1,"wallet":{"Gold":5}})");
    std::map<Coin, int> wallet;
    const Json* member = json::Find(record, "wallet");
    ASSERT_NE(member, nullptr);
    ASSERT_TRUE(json::ReadEnumKeyMap(*member, wallet, kCoinNames));
    EXPECT_EQ(wallet, (std::map<Coin, int>{{Coin::Gold, 5}}));
    EXPECT_EQ(json::Find(record, "missing"), nullptr);
}
