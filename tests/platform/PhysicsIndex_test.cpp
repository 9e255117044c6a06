// The overlap index keeps up with colliders that move (themselves or through a parent), come, go and change layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "support/TestWorld.h"

namespace {

using platform::Collider;
using platform::GameObject;
using platform::LayerMask;
using platform::Physics;
using platform::SphereCollider;
using platform::Vector3;

class PhysicsIndexTest : public ::testing::Test {
protected:
    GameObject& Ball(const std::string& name, Vector3 at, float radius = 0.5f, const std::string& layer = "Gold") {
        GameObject& g = test.world().CreateGameObject(name);
        g.SetLayer(layer);
        g.transform().SetPosition(at);
        g.AddComponent<SphereCollider>().radius = radius;
        return g;
    }
    std::vector<std::string> Near(Vector3 at, float radius = 0.6f, const char* layer = "Gold") {
        std::vector<std::string> names;
        for (const Collider* c : Physics::OverlapSphere(at, radius, LayerMask::GetMask({layer})))
            names.push_back(c->gameObject().name());
        return names;
    }
    test::TestWorld test;
};

TEST_F(PhysicsIndexTest, MovedCollidersAreFoundWhereTheyAreNow) {
    // A row wide enough for many cells, so moves cross cells.
    for (int i = 0; i < 40; ++i) Ball("b" + std::to_string(i), {static_cast<float>(i) * 2, 0, 0});
    EXPECT_EQ(Near({10, 0, 0}), std::vector<std::string>{"b5"});
    GameObject& mover = *test.world().Find("b5");
    mover.transform().SetPosition({70, 0, 30});
    EXPECT_TRUE(Near({10, 0, 0}).empty());
    EXPECT_EQ(Near({70, 0, 30}), std::vector<std::string>{"b5"});
    // Far outside the area the index was laid out over.
    mover.transform().Translate({500, 0, -900}, false);
    EXPECT_EQ(Near({570, 0, -870}), std::vector<std::string>{"b5"});
    EXPECT_TRUE(Near({70, 0, 30}).empty());
    // Moved twice between queries: the last place counts.
    test.world().Find("b6")->transform().SetPosition({-50, 0, 0});
    test.world().Find("b6")->transform().SetPosition({-60, 0, 0});
    EXPECT_TRUE(Near({-50, 0, 0}).empty());
    EXPECT_EQ(Near({-60, 0, 0}), std::vector<std::string>{"b6"});
    // Moves around a newcomer (the index is rebuilt at the next query) and around a turn.
    test.world().Find("b7")->transform().SetPosition({0, 0, 50});
    Ball("new", {0, 0, 60});
    test.world().Find("b7")->transform().SetPosition({0, 0, 55});
    EXPECT_EQ(Near({0, 0, 55}), std::vector<std::string>{"b7"});
    test.world().Find("b7")->transform().SetEulerAngles({0, 45, 0});
    test.world().Find("b7")->transform().SetPosition({0, 0, 58});
    EXPECT_EQ(Near({0, 0, 58}), std::vector<std::string>{"b7"});
    EXPECT_EQ(Near({0, 0, 60}), std::vector<std::string>{"new"});
}

TEST_F(PhysicsIndexTest, AParentsMoveTurnOrScaleCarriesItsChildColliders) {
    for (int i = 0; i < 10; ++i) Ball("b" + std::to_string(i), {static_cast<float>(i) * 3, 0, 0});
    GameObject& holder = test.world().CreateGameObject("Holder");
    GameObject& child = Ball("Child", {0, 0, 0}, 0.25f);
    child.transform().SetParent(&holder.transform(), false);
    child.transform().SetLocalPosition({2, 0, 0});
    EXPECT_EQ(Near({2, 0, 0}, 0.1f), std::vector<std::string>{"Child"});

    holder.transform().SetPosition({0, 0, 20});
    EXPECT_EQ(Near({2, 0, 20}, 0.1f), std::vector<std::string>{"Child"});
    EXPECT_TRUE(Near({2, 0, 0}, 0.1f).empty());

    holder.transform().SetEulerAngles({0, 90, 0});  // local +x turns to world -z
    EXPECT_EQ(Near({0, 0, 18}, 0.1f), std::vector<std::string>{"Child"});
    EXPECT_TRUE(Near({2, 0, 20}, 0.1f).empty());

    holder.transform().SetLocalScale({4, 4, 4});  // the child sits 8 away, its radius 1
    EXPECT_EQ(Near({0, 0, 12.5f}, 0.1f), std::vector<std::string>{"Child"});
}

TEST_F(PhysicsIndexTest, OrderStaysCreationOrderAsCollidersComeGoAndChangeLayers) {
    std::vector<GameObject*> balls;
    for (int i = 0; i < 12; ++i) balls.push_back(&Ball("b" + std::to_string(i), {static_cast<float>(i % 3) * 0.1f, 0, 0}));
    EXPECT_EQ(Near({0, 0, 0}, 1).size(), 12u);
    // Moving the first ones last must not reorder the result.
    balls[0]->transform().SetPosition({0.05f, 0, 0});
    balls[1]->transform().SetPosition({0.15f, 0, 0});
    test.world().Destroy(*balls[4]);
    test.Step();
    balls[7]->SetLayer("Guest");
    Ball("late", {0, 0, 0});
    const std::vector<std::string> expected = {"b0", "b1", "b2", "b3", "b5", "b6", "b8", "b9", "b10", "b11", "late"};
    EXPECT_EQ(Near({0, 0, 0}, 1), expected);
    EXPECT_EQ(Near({0, 0, 0}, 1, "Guest"), std::vector<std::string>{"b7"});
}

TEST_F(PhysicsIndexTest, ShapeChangesAreSeenAfterASync) {
    GameObject& ball = Ball("ball", {0, 0, 0}, 0.5f);
    Ball("other", {30, 0, 0});
    EXPECT_TRUE(Near({3, 0, 0}, 0.1f).empty());
    ball.GetComponent<SphereCollider>()->radius = 3.0f;
    Physics::SyncColliders();
    EXPECT_EQ(Near({3, 0, 0}, 0.1f), std::vector<std::string>{"ball"});
    // Then moves carry the new shape along.
    ball.GetComponent<SphereCollider>()->center = {0, 0, 10};
    Physics::SyncColliders();
    ball.transform().SetPosition({0, 0, 1});
    EXPECT_EQ(Near({0, 0, 14}, 0.1f), std::vector<std::string>{"ball"});
    EXPECT_TRUE(Near({0, 0, 4}, 0.1f).empty());
}

}  // namespace
