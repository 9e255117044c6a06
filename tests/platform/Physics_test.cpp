// Sphere-overlap queries over sphere and box colliders: layers, radius edges, activity, transforms and order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace {

using platform::BoxCollider;
using platform::Collider;
using platform::GameObject;
using platform::LayerMask;
using platform::Physics;
using platform::SphereCollider;
using platform::Vector3;

class PhysicsTest : public ::testing::Test {
protected:
    SphereCollider& Sphere(const std::string& name, const std::string& layer, Vector3 at, float radius) {
        GameObject& g = test.world().CreateGameObject(name);
        g.SetLayer(layer);
        g.transform().SetPosition(at);
        auto& c = g.AddComponent<SphereCollider>();
        c.radius = radius;
        return c;
    }
    BoxCollider& Box(const std::string& name, const std::string& layer, Vector3 at, Vector3 size) {
        GameObject& g = test.world().CreateGameObject(name);
        g.SetLayer(layer);
        g.transform().SetPosition(at);
        auto& c = g.AddComponent<BoxCollider>();
        c.size = size;
        return c;
    }
    static std::vector<std::string> Names(const std::vector<Collider*>& found) {
        std::vector<std::string> names;
        for (const Collider* c : found) names.push_back(c->gameObject().name());
        return names;
    }
    std::vector<std::string> Query(Vector3 center, float radius, std::uint32_t mask) {
        return Names(Physics::OverlapSphere(center, radius, mask));
    }

    test::TestWorld test;
};

TEST(LayerMaskTest, NamesGetStableBits) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    const int guest = LayerMask::NameToLayer("Guest");
    EXPECT_GT(guest, 0);
    EXPECT_EQ(LayerMask::NameToLayer("Guest"), guest);
    const int gold = LayerMask::NameToLayer("Gold");
    EXPECT_NE(gold, guest);
    EXPECT_EQ(LayerMask::GetMask({"Guest", "Gold"}), (1u << guest) | (1u << gold));
    EXPECT_EQ(LayerMask::GetMask({}), 0u);
}

TEST_F(PhysicsTest, LayersRadiusEdgesAndShapes) {
    Sphere("guestNear", "Guest", {1, 0, 0}, 0.5f);    // surface at 0.5 from the origin
    Sphere("guestFar", "Guest", {3, 0, 0}, 0.5f);     // surface at 2.5
    Box("goldBox", "Gold", {0, 0, 2}, {1, 1, 1});     // face at z = 1.5
    Sphere("player", "Player", {0, 0, -1}, 0.25f);    // surface at 0.75
    Box("wall", "Default", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    const std::uint32_t guest = LayerMask::GetMask({"Guest"});
    const std::uint32_t guestGold = LayerMask::GetMask({"Guest", "Gold"});
    const std::uint32_t player = LayerMask::GetMask({"Player"});
    struct Case {
        Vector3 center;
        float radius;
        std::uint32_t mask;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.49f, guest, {}},
        {{0, 0, 0}, 0.5f, guest, {"guestNear"}},  // touching counts
        {{0, 0, 0}, 2.49f, guest, {"guestNear"}},
        {{0, 0, 0}, 2.5f, guest, {"guestNear", "guestFar"}},
        {{0, 0, 0}, 1.49f, guestGold, {"guestNear"}},
        {{0, 0, 0}, 1.5f, guestGold, {"guestNear", "goldBox"}},
        {{0, 0, 0}, 0.75f, player, {"player"}},
        {{0, 0, 0}, 0.74f, player, {}},
        {{0, 0, 0}, 10.0f, LayerMask::GetMask({"Waiter"}), {}},
        {{0, 0, 0}, 0.1f, LayerMask::kEverything, {"wall"}},
        // A box corner: the nearest point is the corner (0.5, 0.5, 1.5) at sqrt(0.5) from (1, 1, 1.5).
        {{1, 1, 1.5f}, 0.70f, guestGold, {}},
        {{1, 1, 1.5f}, 0.71f, guestGold, {"goldBox"}},
        {{0, 0, 2}, 0.01f, guestGold, {"goldBox"}},  // the query's centre inside the box
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Query(c.center, c.radius, c.mask), c.expected)
            << "radius " << c.radius << " at " << c.center.x << ", " << c.center.y << ", " << c.center.z;
    }
}

TEST_F(PhysicsTest, InactiveAndDisabledCollidersAreLeftOut) {
    auto& a = Sphere("a", "Guest", {0, 0, 0}, 0.5f);
    auto& b = Sphere("b", "Guest", {0, 0, 0}, 0.5f);
    Sphere("c", "Guest", {0, 0, 0}, 0.5f);
    const std::uint32_t mask = LayerMask::GetMask({"Guest"});
    a.gameObject().SetActive(false);
    b.SetEnabled(false);
    EXPECT_EQ(Query({0, 0, 0}, 1, mask), (std::vector<std::string>{"c"}));
    a.gameObject().SetActive(true);
    b.SetEnabled(true);
    EXPECT_EQ(Query({0, 0, 0}, 1, mask), (std::vector<std::string>{"a", "b", "c"}));

    // Under an inactive parent a collider is not active in the hierarchy.
    GameObject& parent = test.world().CreateGameObject("parent");
    auto& child = Sphere("child", "Guest", {0, 0, 0}, 0.5f);
    child.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    EXPECT_EQ(Query({0, 0, 0}, 1, mask), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(PhysicsTest, OrderIsCreationOrderWhateverTheDistance) {
    Sphere("first", "Guest", {2, 0, 0}, 0.1f);
    Sphere("second", "Guest", {0.5f, 0, 0}, 0.1f);
    auto& third = Sphere("third", "Guest", {1, 0, 0}, 0.1f);
    Sphere("fourth", "Guest", {-1, 0, 0}, 0.1f);
    const std::uint32_t mask = LayerMask::GetMask({"Guest"});
    EXPECT_EQ(Query({0, 0, 0}, 3, mask), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    // Moving and changing layers keeps the order; destroyed colliders go at the end of the frame.
    third.transform().SetPosition({-2, 0, 0});
    GameObject::Destroy(GameObject::Find("second"));
    EXPECT_EQ(Query({0, 0, 0}, 3, mask), (std::vector<std::string>{"first", "second", "third", "fourth"}))
        << "a pending destroy still counts in its frame";
    test.Step();
    EXPECT_EQ(Query({0, 0, 0}, 3, mask), (std::vector<std::string>{"first", "third", "fourth"}));
    GameObject::Find("first")->SetLayer("Gold");
    EXPECT_EQ(Query({0, 0, 0}, 3, mask), (std::vector<std::string>{"third", "fourth"}));
    EXPECT_EQ(Query({0, 0, 0}, 3, LayerMask::GetMask({"Gold", "Guest"})),
              (std::vector<std::string>{"first", "third", "fourth"}));
}

TEST_F(PhysicsTest, WorldTransformAndScaleAreRespected) {
    GameObject& parent = test.world().CreateGameObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    auto& sphere = Sphere("sphere", "Guest", {0, 0, 0}, 0.5f);
    sphere.transform().SetParent(&parent.transform(), false);
    sphere.transform().SetLocalPosition({1, 0, 0});  // world (12, 0, 0), radius 1
    sphere.center = {0, 0.5f, 0};                    // world centre (12, 1, 0)
    const std::uint32_t guest = LayerMask::GetMask({"Guest"});
    EXPECT_TRUE(Query({12, 2, 0}, 0.01f, guest).size() == 1) << "scaled radius reaches y = 2";
    EXPECT_TRUE(Query({12, 2.1f, 0}, 0.05f, guest).empty());

    // A long box turned 90 degrees about y lies along z.
    auto& box = Box("beam", "Gold", {0, 0, 20}, {4, 0.2f, 0.2f});
    box.transform().SetEulerAngles({0, 90, 0});
    const std::uint32_t gold = LayerMask::GetMask({"Gold"});
    EXPECT_EQ(Query({0, 0, 21.9f}, 0.05f, gold).size(), 1u);
    EXPECT_TRUE(Query({1.9f, 0, 20}, 0.05f, gold).empty());
    box.transform().SetLocalScale({1, 1, 5});  // the thin side grows to 1 m
    EXPECT_EQ(Query({0.45f, 0, 20}, 0.01f, gold).size(), 1u);
}

TEST_F(PhysicsTest, TheResultBufferIsReused) {
    Sphere("a", "Guest", {0, 0, 0}, 0.5f);
    const std::vector<Collider*>& first = Physics::OverlapSphere({0, 0, 0}, 1, LayerMask::GetMask({"Guest"}));
    const std::vector<Collider*>& second = Physics::OverlapSphere({5, 0, 0}, 1, LayerMask::GetMask({"Guest"}));
    EXPECT_EQ(&first, &second);
    EXPECT_TRUE(second.empty());
}

}  // namespace
