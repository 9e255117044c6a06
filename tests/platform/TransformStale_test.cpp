// World placements stay right whichever of translation, rotation and scale changed and whoever reads first.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace {

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

// Compares each axis within 1e-4, since rotated placements pass through rounded trigonometry; what
// names the step in a failure. The tests change a parent in different ways and then read its
// descendants, so a placement not refreshed after a change shows up as a wrong value here.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

class TransformStaleTest : public ::testing::Test {
protected:
    // A null parent makes a root. The object belongs to the test world, so the reference is good
    // only while that lives.
    Transform& Make(const std::string& name, Transform* parent) {
        Transform& t = test.world().CreateGameObject(name).transform();
        if (parent != nullptr) t.SetParent(parent, false);
        return t;
    }
    test::TestWorld test;
};

TEST_F(TransformStaleTest, MovesAfterTurnsAndTurnsAfterMovesReachTheGrandchild) {
    Transform& root = Make("root", nullptr);
    Transform& child = Make("child", &root);
    Transform& leaf = Make("leaf", &child);
    child.SetLocalPosition({1, 0, 0});
    leaf.SetLocalPosition({0, 0, 2});
    ExpectNear(leaf.position(), {1, 0, 2}, "at rest");

    // Each step, then the leaf's world position and forward read in the two orders.
    struct Step {
        const char* what;
        void (*apply)(Transform& root, Transform& child);
        Vector3 leaf;
        Vector3 leafForward;
    };
    // The steps build on each other, so their order matters. Turning the root by 90 degrees about
    // y takes the leaf's offset (1, 0, 2) to (2, 0, -1), which added to the root's (10, 0, 0)
    // gives (12, 0, -1). Later, an offset of 3 along the turned axis doubles to 6 under the scale
    // of 2.
    const Step steps[] = {
        {"root moved", [](Transform& r, Transform&) { r.SetPosition({10, 0, 0}); }, {11, 0, 2}, {0, 0, 1}},
        {"root turned", [](Transform& r, Transform&) { r.SetEulerAngles({0, 90, 0}); }, {12, 0, -1}, {1, 0, 0}},
        {"root moved again", [](Transform& r, Transform&) { r.SetPosition({0, 5, 0}); }, {2, 5, -1}, {1, 0, 0}},
        {"child moved", [](Transform&, Transform& c) { c.SetLocalPosition({0, 0, 1}); }, {3, 5, 0}, {1, 0, 0}},
        {"root scaled", [](Transform& r, Transform&) { r.SetLocalScale({2, 2, 2}); }, {6, 5, 0}, {1, 0, 0}},
        {"root moved and child moved", [](Transform& r, Transform& c) {
             r.SetPosition({0, 0, 0});
             c.SetLocalPosition({0, 0, 0});
         }, {4, 0, 0}, {1, 0, 0}},
    };
    for (const Step& step : steps) {
        step.apply(root, child);
        ExpectNear(leaf.position(), step.leaf, step.what);
        ExpectNear(leaf.forward(), step.leafForward, step.what);
        // Reading the parent first must not leave the leaf behind.
        step.apply(root, child);
        (void)child.position();
        ExpectNear(leaf.position(), step.leaf, step.what);
    }
}

TEST_F(TransformStaleTest, ARootReadsBackWhatWasWrittenAtOnce) {
    Transform& root = Make("root", nullptr);
    Transform& child = Make("child", &root);
    child.SetLocalPosition({0, 1, 0});
    root.SetLocalScale({1, 3, 1});
    const Quaternion turn = Quaternion::Euler({0, 30, 0});
    root.SetRotation(turn);
    // Exact equality, against the normalised form of what was set.
    EXPECT_EQ(root.rotation(), turn.Normalized());
    root.SetPosition({4, 5, 6});
    EXPECT_EQ(root.position(), (Vector3{4, 5, 6}));
    EXPECT_EQ(root.localToWorldMatrix().t, (Vector3{4, 5, 6}));
    EXPECT_EQ(root.lossyScale(), (Vector3{1, 3, 1}));
    // The child's height is 5 + 1 * 3 = 8; a turn about y does not move a point on that axis.
    ExpectNear(child.position(), {4, 8, 6}, "child follows the root's translation and scale");
    // The full recompute and the translation-only update agree to the bit.
    const Vector3 viaMove = child.position();
    root.SetEulerAngles({0, 30, 0});
    EXPECT_EQ(child.position(), viaMove);
}

TEST_F(TransformStaleTest, PositionsReadAfterTurnsMatchFullReadsToTheBitThroughLaterChanges) {
    // Two same chains, changed alike: one is read by its position only (as a LookAt does before it turns the
    // object), the other in full each time. Every reading, and the last full one, must agree to the bit.
    struct Chain {
        Transform* root;
        Transform* child;
        Transform* leaf;
    };
    auto make = [this](const std::string& name) {
        Chain c{&Make(name + "root", nullptr), nullptr, nullptr};
        c.child = &Make(name + "child", c.root);
        c.leaf = &Make(name + "leaf", c.child);
        c.child->SetLocalPosition({0.3f, 0.1f, 1.7f});
        c.leaf->SetLocalPosition({0.05f, 1.9f, -0.2f});
        return c;
    };
    Chain partial = make("p");
    Chain full = make("f");
    struct Step {
        const char* what;
        void (*apply)(const Chain& c);
    };
    const Step steps[] = {
        {"leaf turned", [](const Chain& c) { c.leaf->SetRotation(Quaternion::Euler({10, 33, 0})); }},
        {"root moved", [](const Chain& c) { c.root->SetPosition({1.25f, 0, -3.5f}); }},
        {"leaf turned again", [](const Chain& c) { c.leaf->SetRotation(Quaternion::Euler({0, -71, 5})); }},
        {"child moved", [](const Chain& c) { c.child->SetLocalPosition({-0.7f, 0.2f, 0.9f}); }},
        {"root turned", [](const Chain& c) { c.root->SetEulerAngles({0, 47, 0}); }},
        {"leaf moved", [](const Chain& c) { c.leaf->SetLocalPosition({0.4f, 2.1f, 0.3f}); }},
        {"child scaled", [](const Chain& c) { c.child->SetLocalScale({1.5f, 0.5f, 2}); }},
        {"root moved and leaf turned", [](const Chain& c) {
             c.root->SetPosition({-2, 0.5f, 8});
             c.leaf->SetRotation(Quaternion::Euler({0, 12, 0}));
         }},
    };
    for (const Step& step : steps) {
        step.apply(partial);
        step.apply(full);
        const Vector3 read = partial.leaf->position();
        EXPECT_EQ(read, full.leaf->localToWorldMatrix().t) << step.what;
        EXPECT_EQ(partial.child->position(), full.child->localToWorldMatrix().t) << step.what;
    }
    const auto& a = partial.leaf->localToWorldMatrix();
    const auto& b = full.leaf->localToWorldMatrix();
    EXPECT_EQ(a.c0, b.c0);
    EXPECT_EQ(a.c1, b.c1);
    EXPECT_EQ(a.c2, b.c2);
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(partial.leaf->rotation(), full.leaf->rotation());
    EXPECT_EQ(partial.leaf->lossyScale(), full.leaf->lossyScale());
}

}  // namespace
