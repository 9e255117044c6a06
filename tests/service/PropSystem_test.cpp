// The prop pools: bottles per wine with their scale and pool order, the unknown wine id, gold pieces and seat boxes
// from their templates, and the guide's arrow with its bob and spin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/LogCapture.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"
#include "service/GoldBox.h"
#include "service/PropSystem.h"
#include "service/PropsTestSupport.h"

namespace {

using platform::GameObject;
using platform::Vector3;
using propstest::ExpectNearVector;

// A prop system on its own: the pools need only the world and the shipped templates.
class PropSystemTest : public partstest::PartsTest {
protected:
    void SetUp() override {
        platform::ComponentRegistry& registry = world_.world().registry();
        platform::RegisterEngineComponents(registry);
        registry.Register<GoldBase>("GoldBase");
        registry.Register<LimitedGoldBox>("LimitedGoldBox");
        registry.Register<ArrowBase>("ArrowBase");
    }

    test::ShippedRoot res_;
    PropSystem props_;
};

TEST_F(PropSystemTest, PathsAndPoolsOfAFreshSystem) {
    EXPECT_EQ(props_.winePath, "Res/Prefab/Wine/wine");
    EXPECT_EQ(props_.goldPath, "Res/Prefab/Gold/gold");
    EXPECT_EQ(props_.limitedGoldBoxPath, "Res/Prefab/Gold/LimitedGoldBox");
    EXPECT_EQ(props_.arrowPath, "Res/Prefab/Arrow/arrow");
    ASSERT_EQ(props_.winePool.size(), 3u);
    for (const auto& [id, pool] : props_.winePool) {
        EXPECT_GE(id, 1);
        EXPECT_LE(id, 3);
        EXPECT_TRUE(pool.empty());
    }
    EXPECT_TRUE(props_.goldPool.empty());
    EXPECT_TRUE(props_.arrowPool.empty());
}

TEST_F(PropSystemTest, EveryWineComesFromItsOwnTemplate) {
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        GameObject* wine = props_.GetWine(id);
        ASSERT_NE(wine, nullptr);
        EXPECT_EQ(wine->name(), "wine" + std::to_string(id));
        EXPECT_TRUE(wine->activeSelf());
        ExpectNearVector(wine->transform().localScale(), {1.5f, 1.5f, 1.5f});
    }
}

TEST_F(PropSystemTest, RecycledBottlesComeBackInTheOrderTheyWereReturned) {
    GameObject* first = props_.GetWine(2);
    GameObject* second = props_.GetWine(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    // A bottle comes back from a tray, scaled by its holder.
    GameObject& tray = world_.world().CreateGameObject("Tray");
    second->transform().SetParent(&tray.transform(), false);
    second->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    props_.RecycleWine(2, second);
    props_.RecycleWine(2, first);
    EXPECT_EQ(props_.winePool[2], (std::vector<GameObject*>{second, first}));
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(second->transform().parent(), nullptr);
    EXPECT_EQ(tray.transform().childCount(), 0);

    // Another wine's pool is not touched.
    GameObject* other = props_.GetWine(1);
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);

    const std::size_t objects = world_.world().objectCount();
    EXPECT_EQ(props_.GetWine(2), second);
    EXPECT_EQ(props_.GetWine(2), first);
    EXPECT_EQ(world_.world().objectCount(), objects);
    for (GameObject* wine : {first, second}) {
        EXPECT_TRUE(wine->activeSelf());
        ExpectNearVector(wine->transform().localScale(), {1.5f, 1.5f, 1.5f});
    }
    EXPECT_TRUE(props_.winePool[2].empty());
}

TEST_F(PropSystemTest, WineIdWithoutAPoolIsRefused) {
    GameObject* bottle = props_.GetWine(1);
    ASSERT_NE(bottle, nullptr);
    GameObject& tray = world_.world().CreateGameObject("Tray");
    bottle->transform().SetParent(&tray.transform(), false);

    for (int id : {4, 0, -1}) {
        SCOPED_TRACE(id);
        LogCapture log;
        EXPECT_EQ(props_.GetWine(id), nullptr);
        props_.RecycleWine(id, bottle);
        const std::string line = "[MyLog]winePool 没有此Id " + std::to_string(id) + " 的酒";
        EXPECT_EQ(datatest::Errors(log), (std::vector<std::string>{line, line}));
    }
    // The refused bottle is left as it was.
    EXPECT_TRUE(bottle->activeSelf());
    EXPECT_EQ(bottle->transform().parent(), &tray.transform());
    EXPECT_EQ(props_.winePool.size(), 3u);
    EXPECT_TRUE(props_.winePool[1].empty());
}

TEST_F(PropSystemTest, GoldPiecesArePooledAndRevaluedOnEachHandOut) {
    GoldBase* piece = props_.GetGold(10);
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->gameObject().activeSelf());
    EXPECT_EQ(piece->value, 10);

    props_.RecycleGold(piece);
    EXPECT_FALSE(piece->gameObject().activeSelf());
    EXPECT_EQ(props_.goldPool, (std::vector<GoldBase*>{piece}));

    EXPECT_EQ(props_.GetGold(30), piece);
    EXPECT_EQ(piece->value, 30);
    EXPECT_TRUE(piece->gameObject().activeSelf());
    EXPECT_TRUE(props_.goldPool.empty());
    // With the pool empty again a new piece is made.
    GoldBase* another = props_.GetGold(10);
    EXPECT_NE(another, piece);
}

TEST_F(PropSystemTest, SeatBoxesAreNewEachTimeAndFoundOnTheGoldLayer) {
    GoldBox* a = props_.GetLimitedGoldBox();
    GoldBox* b = props_.GetLimitedGoldBox();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(dynamic_cast<LimitedGoldBox*>(a), nullptr);
    a->transform().SetPosition({10, 0, 0});
    b->transform().SetPosition({-10, 0, 0});
    const auto& found = platform::Physics::OverlapSphere({10, 0.2f, 0}, 0.3f, platform::LayerMask::GetMask({"Gold"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().GetComponent<GoldBox>(), a);
}

TEST_F(PropSystemTest, ArrowSinksHalfAUnitEverySecondAndSpins) {
    const Vector3 p{1, 2, 3};
    ArrowBase* arrow = props_.GetArrow(p);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->gameObject().activeSelf());
    ExpectNearVector(arrow->transform().position(), p);

    world_.StepFrames(30);
    ExpectNearVector(arrow->transform().position(), p - Vector3{0, 0.25f, 0}, 1e-3f);
    EXPECT_NEAR(arrow->transform().eulerAngles().y, 50.0f, 0.1f);
    // The second loop starts again from the arrow's height.
    world_.StepFrames(36);
    ExpectNearVector(arrow->transform().position(), p - Vector3{0, 0.05f, 0}, 1e-3f);
    EXPECT_NEAR(arrow->transform().eulerAngles().y, 110.0f, 0.1f);
}

TEST_F(PropSystemTest, RecycledArrowStopsAndIsReusedAtItsNewPlace) {
    ArrowBase* arrow = props_.GetArrow({0, 1, 0});
    world_.StepFrames(12);
    const Vector3 left = arrow->transform().position();
    props_.RecycleArrow(arrow);
    EXPECT_FALSE(arrow->gameObject().activeSelf());
    EXPECT_FALSE(arrow->tweener.IsPlaying());
    EXPECT_EQ(props_.arrowPool, (std::vector<ArrowBase*>{arrow}));
    world_.StepFrames(12);
    ExpectNearVector(arrow->transform().position(), left);

    const Vector3 q{5, 3, -2};
    EXPECT_EQ(props_.GetArrow(q), arrow);
    EXPECT_TRUE(props_.arrowPool.empty());
    EXPECT_TRUE(arrow->gameObject().activeSelf());
    ExpectNearVector(arrow->transform().position(), q);
    world_.StepFrames(30);
    ExpectNearVector(arrow->transform().position(), q - Vector3{0, 0.25f, 0}, 1e-3f);
}

}  // namespace
