// EffectSystem: pools per id, placement, following, the recycle timer on the virtual clock, missing effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/Core.h"
#include "framework/EffectSystem.h"
#include "framework/LogCapture.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/Resources.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using test::ShippedRoot;

using Framework::EffectObject;
using Framework::EffectSystem;
using platform::Quaternion;
using platform::Vector3;

constexpr std::int32_t kSpark = 1;    // a template with a particle system
constexpr std::int32_t kMarker = 2;   // a template without one
constexpr std::int32_t kGone = 3;     // a row whose template file is missing
constexpr std::int32_t kNoRow = 4;

// Ticks the effect system in the Update phase, as the game's main component does.
class EffectTicker final : public platform::Component {
public:
    void Update() override { EffectSystem::instance().OnUpdate(); }
};

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4);
    EXPECT_NEAR(actual.y, expected.y, 1e-4);
    EXPECT_NEAR(actual.z, expected.z, 1e-4);
}

void ExpectSameRotation(Quaternion a, Quaternion b) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-4);
}

class EffectSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "Effects");
        Write("EffectPath.json",
              R"([{"Id":1,"path":"Effects/Spark"},{"Id":2,"path":"Effects/Marker"},{"Id":3,"path":"Effects/Gone"}])");
        Write("Effects/Spark.json",
              R"({"name":"Spark","position":[5,5,5],"components":[{"type":"ParticleSystem","loop":true}],)"
              R"("children":[{"name":"Glow"}]})");
        Write("Effects/Marker.json", R"({"name":"Marker"})");
        platform::Resources::SetRoot(root);

        world.world().registry().Register<platform::ParticleSystem>("ParticleSystem");
        Framework::Core::instance();
        auto& main = world.world().CreateGameObject("Main");
        auto& parent = world.world().CreateGameObject("EffectParent", &main.transform());
        parent.transform().SetPosition({100, 0, 0});  // effects keep their world placement under it
        main.AddComponent<EffectTicker>();
        auto& targetObject = world.world().CreateGameObject("Guest");
        target = &targetObject.transform();
        target->SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 90, 0));
        EffectSystem::instance().OnInit();
    }
    void TearDown() override { platform::Resources::SetRoot({}); }

    void Write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
    static EffectSystem& effects() { return EffectSystem::instance(); }

    test::TempFolder folder{"effects"};
    std::filesystem::path root = folder.path();
    test::TestWorld world;
    platform::Transform* target = nullptr;
};

TEST_F(EffectSystemTest, InitFindsTheParentAndReadsThePathTable) {
    ASSERT_NE(effects().effectParent(), nullptr);
    EXPECT_EQ(effects().effectParent()->gameObject().name(), "EffectParent");
    EXPECT_EQ(effects().effectPathDict().size(), 3u);
    EXPECT_EQ(effects().effectPathDict().at(kMarker), "Effects/Marker");
}

TEST_F(EffectSystemTest, CreatedEffectIsShownAtTheTargetPlusOffsetUnderTheParent) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 0, false, false, {0, 1, 0}, false);
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->name(), "Spark");
    EXPECT_EQ(spark->transform()->parent(), effects().effectParent());
    EXPECT_TRUE(spark->sceneObject()->activeSelf());
    ASSERT_NE(spark->particleSystem(), nullptr);
    EXPECT_TRUE(spark->particleSystem()->isPlaying());
    ExpectNear(spark->transform()->position(), {1, 3, 3});
    EXPECT_EQ(spark->effectInfo.id, kSpark);
    EXPECT_EQ(spark->effectInfo.followTarget.get(), target);
    EXPECT_EQ(effects().effectObjects(), std::vector<EffectObject*>{spark});
    spark->SetName("Renamed");
    EXPECT_EQ(spark->sceneObject()->name(), "Renamed");
}

TEST_F(EffectSystemTest, EffectWithoutParticleSystemStillShowsAndHides) {
    EffectObject* marker = effects().CreateEffects(kMarker, target);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->particleSystem(), nullptr);
    EXPECT_TRUE(marker->sceneObject()->activeSelf());
    effects().RemoveEffect(marker);
    EXPECT_FALSE(marker->sceneObject()->activeSelf());
}

TEST_F(EffectSystemTest, TwoInUseAreTwoObjectsAndARemovedOneIsReusedWithoutLoading) {
    const std::size_t objects = world.world().objectCount();
    EffectObject* first = effects().CreateEffects(kSpark, target);
    EffectObject* second = effects().CreateEffects(kSpark, target);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first->sceneObject(), second->sceneObject());
    EXPECT_EQ(world.world().objectCount(), objects + 4);  // two copies of a two-object template

    effects().RemoveEffect(first);
    EXPECT_FALSE(first->sceneObject()->activeSelf());
    EXPECT_FALSE(first->particleSystem()->isPlaying());
    EXPECT_EQ(effects().effectObjects(), std::vector<EffectObject*>{second});
    EXPECT_EQ(effects().FindEffectPool(kSpark)->idleCount(), 1u);

    // The template is kept: with its file and the resource cache gone, the next one is still had, and no copy is made.
    std::filesystem::remove(root / "Effects" / "Spark.json");
    platform::Resources::ClearCache();
    LogCapture log;
    EffectObject* third = effects().CreateEffects(kSpark, target);
    EXPECT_EQ(third, first);
    EXPECT_TRUE(third->sceneObject()->activeSelf());
    EXPECT_EQ(world.world().objectCount(), objects + 4);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(effects().effectObjects(), (std::vector<EffectObject*>{second, first}));
}

TEST_F(EffectSystemTest, FollowingEffectKeepsTargetPlusOffsetEveryFrame) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 0, false, true, {0, 0.5f, 0}, false);
    ASSERT_NE(spark, nullptr);
    for (int frame = 1; frame <= 5; ++frame) {
        target->SetPosition({static_cast<float>(frame), 0, -2.0f * frame});
        world.Step();
        ExpectNear(spark->transform()->position(), {static_cast<float>(frame), 0.5f, -2.0f * frame});
    }
}

TEST_F(EffectSystemTest, EffectThatDoesNotFollowStaysWhereItWasPut) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 0, false, false, {0, 0.5f, 0}, false);
    target->SetPosition({9, 9, 9});
    world.StepFrames(3);
    ExpectNear(spark->transform()->position(), {1, 2.5f, 3});
}

TEST_F(EffectSystemTest, DestroyedTargetStopsTheFollowing) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 0, false, true, {}, false);
    platform::GameObject::Destroy(target->gameObject());
    world.StepFrames(3);
    EXPECT_EQ(spark->effectInfo.followTarget.get(), nullptr);
    ExpectNear(spark->transform()->position(), {1, 2, 3});
}

struct LookCase {
    const char* name;
    bool isLook;
    bool expectTargetRotation;
};

class EffectLook : public EffectSystemTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(EffectLook, RotationIsTheTargetsOrNone) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 0, GetParam().isLook, false, {}, false);
    ASSERT_NE(spark, nullptr);
    const Quaternion expected = GetParam().expectTargetRotation ? target->rotation() : Quaternion::Identity();
    ExpectSameRotation(spark->transform()->rotation(), expected);
}

INSTANTIATE_TEST_SUITE_P(Look, EffectLook,
                         ::testing::Values(LookCase{"Looks", true, true}, LookCase{"DoesNotLook", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectSystemTest, RecycledEffectGoesBackAtTheFrameOfTheTimersTick) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 2, false, false, {}, true);
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->hasRecycleTimer());
    // The virtual clock ticks in the first frame whose summed time reaches 2 s; Core runs the call that frame.
    int tickFrame = 0;
    for (double elapsed = 0; elapsed < 2000.0;) {
        elapsed += static_cast<double>(test::TestWorld::kFrame) * 1000.0;
        ++tickFrame;
    }
    world.StepFrames(tickFrame - 1);
    EXPECT_EQ(effects().effectObjects(), std::vector<EffectObject*>{spark});
    EXPECT_TRUE(spark->sceneObject()->activeSelf());
    world.Step();
    EXPECT_TRUE(effects().effectObjects().empty());
    EXPECT_FALSE(spark->sceneObject()->activeSelf());
    EXPECT_EQ(effects().FindEffectPool(kSpark)->idleCount(), 1u);
    EXPECT_FALSE(spark->hasRecycleTimer());
}

TEST_F(EffectSystemTest, ReusedEffectIsNotRecycledByAnEarlierUsesTimer) {
    EffectObject* spark = effects().CreateEffects(kSpark, target, 2, false, false, {}, true);
    world.StepFrames(60);
    effects().RemoveEffect(spark);
    EXPECT_FALSE(spark->hasRecycleTimer());
    EffectObject* again = effects().CreateEffects(kSpark, target);
    ASSERT_EQ(again, spark);
    world.StepFrames(120);
    EXPECT_EQ(effects().effectObjects(), std::vector<EffectObject*>{again});
    EXPECT_TRUE(again->sceneObject()->activeSelf());
}

TEST_F(EffectSystemTest, RemovingAnEffectNotInUseChangesNothing) {
    EffectObject* spark = effects().CreateEffects(kSpark, target);
    effects().RemoveEffect(spark);
    effects().RemoveEffect(spark);
    effects().RemoveEffect(nullptr);
    EXPECT_EQ(effects().FindEffectPool(kSpark)->idleCount(), 1u);
    EXPECT_EQ(effects().FindEffectPool(kSpark)->enabledCount(), 0u);
    EXPECT_TRUE(effects().effectObjects().empty());
}

struct MissingCase {
    const char* name;
    std::int32_t id;
};

class EffectMissing : public EffectSystemTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(EffectMissing, LogsTheErrorReturnsNullAndRetriesNextTime) {
    const std::int32_t id = GetParam().id;
    for (int attempt = 0; attempt < 2; ++attempt) {
        LogCapture log;
        EXPECT_EQ(effects().CreateEffects(id, target), nullptr);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back(), (LogLine{platform::LogLevel::Error, "从资源中读取特效资源失败"}));
        EXPECT_TRUE(effects().effectObjects().empty());
        EXPECT_FALSE(effects().HasTemplate(id));
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, EffectMissing,
                         ::testing::Values(MissingCase{"TemplateMissing", kGone}, MissingCase{"NoRow", kNoRow}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EffectSystemTest, MissingTemplateLoadsOnceItAppears) {
    EXPECT_EQ(effects().CreateEffects(kGone, target), nullptr);
    Write("Effects/Gone.json", R"({"name":"Back"})");
    EffectObject* back = effects().CreateEffects(kGone, target);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name(), "Back");
}

TEST_F(EffectSystemTest, GetEffectHandsOutAHiddenObjectWithItsInfo) {
    EffectInfo info(kMarker);
    info.isFollow = true;
    info.followDis = {1, 1, 1};
    EffectObject* marker = effects().GetEffect(info);
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->sceneObject()->activeSelf());  // shown only by Play
    EXPECT_TRUE(marker->effectInfo.isFollow);
    EXPECT_EQ(marker->effectInfo.followDis, (Vector3{1, 1, 1}));
    marker->Play();
    EXPECT_TRUE(marker->sceneObject()->activeSelf());
}

TEST(EffectSystemShipped, InitWithoutMainWarnsAndReadsAnEmptyTable) {
    test::TestWorld world;
    const ShippedRoot shipped;
    LogCapture log;
    EffectSystem::instance().OnInit();
    EXPECT_EQ(EffectSystem::instance().effectParent(), nullptr);
    EXPECT_TRUE(EffectSystem::instance().effectPathDict().empty());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Warning);
    EffectSystem::instance().OnUpdate();  // an empty list ticks quietly
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
