// The overlap index keeps up with colliders that move (themselves or through a parent), come, go and change layers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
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

TEST_F(PhysicsIndexTest, CollidersIndexedWhileTogetherAreEachFoundAloneOnceTheySpreadOut) {
    // Indexed while they all stand at the door, as guests coming in do; then they walk to places of their own over a
    // floor far wider than where the index was laid out, in small steps, as walkers do.
    std::vector<GameObject*> balls;
    for (int i = 0; i < 60; ++i) balls.push_back(&Ball("g" + std::to_string(i), {0, 0, 0}, 0.3f));
    EXPECT_EQ(Near({0, 0, 0}).size(), balls.size());
    auto place = [](int i) { return Vector3{static_cast<float>(i % 8) * 3, 0, static_cast<float>(i / 8) * 3}; };
    for (int step = 1; step <= 10; ++step) {
        for (int i = 0; i < static_cast<int>(balls.size()); ++i) balls[i]->transform().SetPosition(place(i) * (step / 10.0f));
        Near({0, 0, 0});  // the index keeps up between the steps
    }
    for (int i = 0; i < static_cast<int>(balls.size()); ++i) {
        EXPECT_EQ(Near(place(i), 0.5f), std::vector<std::string>{"g" + std::to_string(i)}) << "ball " << i;
    }
    EXPECT_EQ(Near({10.5f, 0, 10.5f}, 3.0f).size(), 4u) << "the four around the point";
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

namespace {

// What a query must find: every active collider of the layer that reaches into the sphere, in creation order.
std::vector<const Collider*> PhysicsIndexBruteForce(Vector3 at, float radius, std::uint32_t mask) {
    std::vector<const Collider*> found;
    for (const Collider* c : Physics::AllColliders()) {
        if (c->isActiveAndEnabled() && (c->layerBit() & mask) != 0 && c->IntersectsSphere(at, radius)) found.push_back(c);
    }
    return found;
}

}  // namespace

TEST_F(PhysicsIndexTest, WalkersInSmallStepsAreFoundLikeABruteForceSearchFinds) {
    // Walkers step a few centimetres a frame (inside the room the index keeps around them, and out of it), now and
    // then turn, jump or are joined by a newcomer; every query matches the brute-force answer.
    std::vector<GameObject*> walkers;
    for (int i = 0; i < 24; ++i) {
        walkers.push_back(&Ball("w" + std::to_string(i), {static_cast<float>(i % 6) * 3, 0, static_cast<float>(i / 6) * 3},
                                0.3f + 0.05f * static_cast<float>(i % 3)));
    }
    const std::uint32_t mask = LayerMask::GetMask({"Gold"});
    for (int frame = 0; frame < 400; ++frame) {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            platform::Transform& t = walkers[i]->transform();
            const float a = 0.013f * static_cast<float>(frame) + static_cast<float>(i);
            t.SetPosition(t.position() + Vector3{0.07f * std::cos(a), 0, 0.07f * std::sin(a)});
        }
        if (frame % 97 == 13) walkers[static_cast<std::size_t>(frame) % walkers.size()]->transform().SetEulerAngles({0, 30, 0});
        if (frame % 131 == 50) walkers[3]->transform().SetPosition({-20, 0, 40});
        if (frame == 200) walkers.push_back(&Ball("late", {5, 0, 5}, 0.4f));
        for (int probe = 0; probe < 6; ++probe) {
            const Vector3 at = walkers[static_cast<std::size_t>(frame + probe * 5) % walkers.size()]->transform().position() +
                               Vector3{0.3f * static_cast<float>(probe % 3), 0, -0.2f * static_cast<float>(probe % 2)};
            const float radius = 0.2f + 0.4f * static_cast<float>(probe % 4);
            const auto& hits = Physics::OverlapSphere(at, radius, mask);
            const std::vector<const Collider*> got(hits.begin(), hits.end());
            ASSERT_EQ(got, PhysicsIndexBruteForce(at, radius, mask)) << "frame " << frame << " probe " << probe;
        }
    }
}
