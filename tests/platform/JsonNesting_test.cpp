// Nesting limits of the loaders: a JSON text nested deeper than the limit is refused before it is parsed (copies,
// prints and comparisons of such a value would overflow the stack), and a scene's objects nest at most 64 levels.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace {

std::string NestedArrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonNesting, ParseTakesTheLimitAndRefusesOneMore) {
    using platform::json::kMaxNesting;
    EXPECT_TRUE(platform::json::Parse(NestedArrays(kMaxNesting)).has_value());
    std::string error;
    EXPECT_FALSE(platform::json::Parse(NestedArrays(kMaxNesting + 1), &error).has_value());
    EXPECT_EQ(error, "arrays and objects nested deeper than 256 levels");
    // The way a save would be damaged: deep inside a member, far past the limit.
    const std::string deep = R"({"currencyDic":{"Gold":)" + NestedArrays(100000) + "}}";
    EXPECT_FALSE(platform::json::Parse(deep, &error).has_value());
}

TEST(JsonNesting, BracketsInsideStringsDoNotCount) {
    const std::string text = R"({"a":")" + std::string(1000, '[') + R"(\"{{{","b":[1]})";
    const auto parsed = platform::json::Parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["b"][0], 1);
}

TEST(JsonNesting, DumpShortKeepsMessagesShort) {
    using platform::Json;
    using platform::json::DumpShort;
    EXPECT_EQ(DumpShort(Json("20")), R"("20")");
    EXPECT_EQ(DumpShort(Json(nullptr)), "null");
    EXPECT_EQ(DumpShort(Json(12)), "12");
    EXPECT_EQ(DumpShort(Json::array({1, 2})), "an array");
    EXPECT_EQ(DumpShort(Json::object()), "an empty object");
    EXPECT_EQ(DumpShort(Json(std::string(100, 'x')), 5), R"("xxxxx...")");
}

TEST(SceneNesting, ObjectsDeeperThanTheLimitFailTheLoadAndLeaveNothing) {
    test::TestWorld game;
    platform::World& world = game.world();
    platform::Log::SetEcho(false);
    // depth children below the root object.
    auto scene = [](int depth) {
        std::string text = R"({"objects":[)";
        for (int i = 0; i < depth; ++i) text += R"({"name":"n","children":[)";
        text += R"({"name":"leaf"})";
        for (int i = 0; i < depth; ++i) text += "]}";
        text += "]}";
        return nlohmann::ordered_json::parse(text);
    };
    EXPECT_TRUE(world.LoadSceneJson(scene(64), "deep").ok);
    const std::size_t built = world.objectCount();
    EXPECT_EQ(built, 65u);
    const platform::LoadResult refused = world.LoadSceneJson(scene(65), "deeper");
    platform::Log::SetEcho(true);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("objects nested deeper than 64 levels"), std::string::npos) << refused.error;
    EXPECT_EQ(world.objectCount(), built) << "the refused scene left nothing";
}

}  // namespace
