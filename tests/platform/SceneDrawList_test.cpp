// The scene's draw list: renderers from scene files, instances grouped by mesh, the registry following the world,
// the camera's projection, the shadow map's coverage, characters posed by their animators' states, and the marked
// characters' pieces listed again for their silhouettes.
#include "platform/render/SceneDrawList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/EngineComponents.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace {

using platform::MeshPrimitive;
using platform::SceneDrawList;
using platform::SceneInstance;
using platform::Vector3;

constexpr int kDrawWidth = 540, kDrawHeight = 960;

class SceneDrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Screen::SetSize(kDrawWidth, kDrawHeight);
        platform::RegisterEngineComponents(test.world().registry());
        test.world().registry().Register<platform::Camera>("Camera");
    }
    bool Load(const std::string& objects) {
        const auto scene = nlohmann::ordered_json::parse("{\"objects\": [" + objects + "]}");
        return test.world().LoadSceneJson(scene, "draw list scene").ok;
    }
    void Build() { list.Build(test.world(), kDrawWidth, kDrawHeight); }
    // The instance whose translation is nearest to `at`.
    const SceneInstance* Near(Vector3 at) const {
        const SceneInstance* best = nullptr;
        float bestDistance = 1e9f;
        for (const SceneInstance& i : list.instances()) {
            const float d = Vector3::Distance({i.t[0], i.t[1], i.t[2]}, at);
            if (d < bestDistance) bestDistance = d, best = &i;
        }
        return best;
    }
    int CountOf(MeshPrimitive primitive) const {
        int n = 0;
        for (const auto& b : list.batches())
            if (list.meshes().key(b.mesh).primitive == primitive) n += b.count;
        return n;
    }

    test::TestWorld test;
    SceneDrawList list;
};

const char* const kDrawCamera =
    R"({"name": "Main Camera", "position": [0, 6, -8], "rotation": [35, 0, 0],
        "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 100}]})";

TEST_F(SceneDrawListTest, SceneFieldsReachTheRenderer) {
    ASSERT_TRUE(Load(R"({"name": "Head", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "shading": "Smooth",
        "size": [0.5, 0.4, 0.5], "center": [0, 1.2, 0], "rotation": [0, 90, 0], "color": "#FF8000", "bevel": 0.1,
        "castShadows": false, "receiveShadows": false, "emission": 0.5, "part": "Head"}]})"));
    const auto* r = test.world().Find("Head")->GetComponent<platform::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->primitive, MeshPrimitive::Sphere);
    EXPECT_EQ(r->shading, platform::MeshShading::Smooth);
    EXPECT_EQ(r->size, (Vector3{0.5f, 0.4f, 0.5f}));
    EXPECT_EQ(r->center, (Vector3{0, 1.2f, 0}));
    EXPECT_NEAR(r->rotation.EulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(r->color.g, 128.0f / 255.0f);
    EXPECT_FALSE(r->castShadows);
    EXPECT_FALSE(r->receiveShadows);
    EXPECT_FLOAT_EQ(r->emission, 0.5f);
    EXPECT_EQ(r->part, platform::MeshPart::Head);
}

TEST_F(SceneDrawListTest, AnUnknownShapeNameFailsTheLoad) {
    for (const char* field : {R"("mesh": "Teapot")", R"("shading": "Glossy")", R"("part": "Tail")"}) {
        const std::string object =
            std::string(R"({"name": "Bad", "components": [{"type": "MeshRenderer", )") + field + "}]}";
        EXPECT_FALSE(Load(object)) << field;
    }
}

TEST_F(SceneDrawListTest, InstancesOfOneMeshShareABatchAndPlaceTheirMeshInTheWorld) {
    ASSERT_TRUE(Load(std::string(kDrawCamera) + R"(,
        {"name": "Seat1", "position": [1, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"name": "Seat2", "position": [2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"name": "Rug", "position": [0, 0, 3], "components": [{"type": "MeshRenderer", "mesh": "Box", "castShadows": false}]},
        {"name": "Coin1", "position": [0, 0, 1], "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]},
        {"name": "Coin2", "position": [0, 0, 2], "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]},
        {"name": "Table", "position": [5, 0, 5], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "MeshRenderer", "mesh": "Box", "size": [1, 0.5, 3], "center": [0, 1, 1], "color": [0.5, 0.25, 0]}]})"));
    Build();
    ASSERT_EQ(list.instances().size(), 6u);
    ASSERT_EQ(list.batches().size(), 3u) << "boxes casting shadows, boxes that do not, cylinders";
    int covered = 0;
    for (const auto& b : list.batches()) {
        EXPECT_EQ(b.first, covered) << "batches follow each other";
        covered += b.count;
        const MeshPrimitive p = list.meshes().key(b.mesh).primitive;
        if (p == MeshPrimitive::Cylinder) {
            EXPECT_EQ(b.count, 2);
        } else {
            EXPECT_EQ(b.count, b.castShadows ? 3 : 1);
        }
    }
    EXPECT_EQ(covered, 6);
    // The table: turned a quarter about y and doubled, its mesh offset by the centre in its own space.
    const SceneInstance* table = Near({7, 2, 5});
    ASSERT_NE(table, nullptr);
    EXPECT_NEAR(table->t[0], 7, 1e-4);
    EXPECT_NEAR(table->t[1], 2, 1e-4);
    EXPECT_NEAR(table->t[2], 5, 1e-4);
    const Vector3 c2{table->c2[0], table->c2[1], table->c2[2]};
    EXPECT_NEAR(c2.x, 6, 1e-4) << "the mesh's depth (3, doubled) now runs along x";
    EXPECT_NEAR(table->color[1], 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(table->extra[0], 1) << "receives shadows by default";
}

// The player's pieces (and only those of the marked object) come again after the scene's, by mesh, placed as the
// pieces themselves and coloured with the silhouette's tint; a hidden piece has no silhouette.
TEST_F(SceneDrawListTest, TheMarkedCharactersPiecesAreListedAgainForItsSilhouette) {
    ASSERT_TRUE(Load(std::string(kDrawCamera) + R"(,
        {"name": "Hero", "position": [1, 0, 2], "components": [{"type": "Silhouette", "color": "#20C0FF80"}],
         "children": [
           {"name": "Torso", "components": [{"type": "MeshRenderer", "mesh": "Capsule", "center": [0, 0.5, 0]}]},
           {"name": "Head", "position": [0, 1.2, 0], "components": [{"type": "MeshRenderer", "mesh": "Sphere"}],
            "children": [{"name": "Hat", "components": [{"type": "MeshRenderer", "mesh": "Sphere", "center": [0, 0.3, 0]}]}]},
           {"name": "Tray", "active": false, "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]}]},
        {"name": "Guest", "position": [-1, 0, 2], "children": [
           {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "Capsule"}]}]},
        {"name": "Wall", "position": [0, 1, 0], "components": [{"type": "MeshRenderer", "mesh": "Box"}]})"));
    Build();
    ASSERT_EQ(list.instances().size(), 5u + 3u) << "five shown pieces, then the hero's three again";
    std::size_t sceneCount = 0;
    for (const auto& b : list.batches()) sceneCount += static_cast<std::size_t>(b.count);
    ASSERT_EQ(sceneCount, 5u);
    ASSERT_EQ(list.silhouetteBatches().size(), 2u) << "the capsule, and the two spheres together";
    int next = static_cast<int>(sceneCount);
    for (const auto& b : list.silhouetteBatches()) {
        EXPECT_EQ(b.first, next) << "after the scene's instances, one batch after the other";
        next += b.count;
        const MeshPrimitive p = list.meshes().key(b.mesh).primitive;
        EXPECT_EQ(b.count, p == MeshPrimitive::Sphere ? 2 : 1);
        EXPECT_TRUE(p == MeshPrimitive::Sphere || p == MeshPrimitive::Capsule);
        for (int i = b.first; i < b.first + b.count; ++i) {
            const SceneInstance& copy = list.instances()[static_cast<std::size_t>(i)];
            EXPECT_NEAR(copy.color[0], 0x20 / 255.0f, 1e-4);
            EXPECT_NEAR(copy.color[2], 1.0f, 1e-4);
            EXPECT_NEAR(copy.color[3], 0x80 / 255.0f, 1e-4);
            // The very placement of the piece it copies.
            const SceneInstance* piece = nullptr;
            for (std::size_t k = 0; k < sceneCount; ++k) {
                const SceneInstance& candidate = list.instances()[k];
                if (candidate.t[0] == copy.t[0] && candidate.t[1] == copy.t[1] && candidate.t[2] == copy.t[2]) {
                    piece = &candidate;
                }
            }
            ASSERT_NE(piece, nullptr) << "a silhouette without its piece";
            for (int k = 0; k < 3; ++k) EXPECT_EQ(piece->c1[k], copy.c1[k]);
            EXPECT_NEAR(copy.t[0], 1, 1e-4) << "only the hero's pieces";
        }
    }
    EXPECT_EQ(next, 8);

    // The tray shown: it joins; the hero hidden: nothing is left to show through.
    test.world().Find("Hero")->transform().Find("Tray")->gameObject().SetActive(true);
    Build();
    EXPECT_EQ(list.silhouetteBatches().size(), 3u);
    test.world().Find("Hero")->SetActive(false);
    Build();
    EXPECT_TRUE(list.silhouetteBatches().empty());
    EXPECT_EQ(list.instances().size(), 2u);
}

TEST_F(SceneDrawListTest, TheRegistryFollowsActivityAdditionsAndDestruction) {
    ASSERT_TRUE(Load(std::string(kDrawCamera) + R"(,
        {"name": "Shown", "components": [{"type": "MeshRenderer"}]},
        {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer"}]},
        {"name": "Parent", "active": false, "children": [{"name": "Child", "components": [{"type": "MeshRenderer"}]}]},
        {"name": "Off", "components": [{"type": "MeshRenderer", "enabled": false}]})"));
    Build();
    EXPECT_EQ(list.instances().size(), 1u) << "only the active, enabled renderer is drawn";
    test.world().FindByPath("Parent", true)->SetActive(true);
    Build();
    EXPECT_EQ(list.instances().size(), 2u);
    platform::GameObject& added = test.world().CreateGameObject("Added");
    added.AddComponent<platform::MeshRenderer>().primitive = MeshPrimitive::Cone;
    Build();
    EXPECT_EQ(list.instances().size(), 3u);
    EXPECT_EQ(CountOf(MeshPrimitive::Cone), 1);
    platform::GameObject::Destroy(added);
    test.Step();
    Build();
    EXPECT_EQ(list.instances().size(), 2u);
    EXPECT_EQ(CountOf(MeshPrimitive::Cone), 0);
    // A renderer whose shape changes is drawn with the new mesh.
    test.world().Find("Shown")->GetComponent<platform::MeshRenderer>()->primitive = MeshPrimitive::Sphere;
    Build();
    EXPECT_EQ(CountOf(MeshPrimitive::Sphere), 1);
}

TEST_F(SceneDrawListTest, SteadyFramesReuseTheBuffers) {
    std::string objects = kDrawCamera;
    for (int i = 0; i < 50; ++i) {
        objects += R"(, {"name": "Bottle)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i % 10) +
                   R"(, 0, )" + std::to_string(i / 10) + R"(], "components": [{"type": "MeshRenderer", "mesh": ")" +
                   (i % 2 == 0 ? "Cylinder" : "Sphere") + R"("}]})";
    }
    ASSERT_TRUE(Load(objects));
    Build();
    const SceneInstance* data = list.instances().data();
    const std::size_t capacity = list.instances().capacity();
    for (int frame = 0; frame < 30; ++frame) {
        test.Step();
        Build();
        ASSERT_EQ(list.instances().size(), 50u);
    }
    EXPECT_EQ(list.instances().data(), data);
    EXPECT_EQ(list.instances().capacity(), capacity);
}

TEST_F(SceneDrawListTest, TheProjectionAgreesWithTheCamerasScreenPoints) {
    ASSERT_TRUE(Load(kDrawCamera));
    Build();
    ASSERT_TRUE(list.view().hasCamera);
    const auto* camera = test.world().Find("Main Camera")->GetComponent<platform::Camera>();
    for (const Vector3 p : {Vector3{0, 0, 0}, Vector3{2, 0, 3}, Vector3{-3, 1, 6}, Vector3{1, 2, -2}}) {
        float clip[4];
        list.view().viewProjection.Transform(p, clip);
        ASSERT_GT(clip[3], 0) << "in front of the camera";
        const Vector3 screen = camera->WorldToScreenPoint(p);
        EXPECT_NEAR((clip[0] / clip[3] * 0.5f + 0.5f) * kDrawWidth, screen.x, 0.05f);
        EXPECT_NEAR((clip[1] / clip[3] * 0.5f + 0.5f) * kDrawHeight, screen.y, 0.05f);
        EXPECT_GT(clip[2] / clip[3], -1);
        EXPECT_LT(clip[2] / clip[3], 1);
    }
}

TEST_F(SceneDrawListTest, TheShadowMapCoversTheFloorInView) {
    ASSERT_TRUE(Load(std::string(kDrawCamera) + R"(,
        {"name": "FarCorner", "position": [-12, 0, -10], "components": [{"type": "MeshRenderer"}]},
        {"name": "NearCorner", "position": [12, 3, 12], "components": [{"type": "MeshRenderer"}]})"));
    Build();
    const auto& light = list.view().lightViewProjection;
    for (const Vector3 p : {Vector3{0, 0, 0}, Vector3{2, 0, 2}, Vector3{-2, 1.5f, 4}}) {
        float clip[4];
        light.Transform(p, clip);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(clip[k], -1) << "axis " << k;
            EXPECT_LT(clip[k], 1) << "axis " << k;
        }
    }
    // A point further along the light's way lies deeper in the map.
    float a[4], b[4];
    light.Transform({0, 1, 0}, a);
    light.Transform(Vector3{0, 1, 0} + list.view().lightDirection * 0.5f, b);
    EXPECT_GT(b[2], a[2]);
}

// A character: feet at the root (with the animator), a body, a head on it and a hand holding something.
class SceneDrawListPoseTest : public SceneDrawListTest {
protected:
    void SetUp() override {
        SceneDrawListTest::SetUp();
        ASSERT_TRUE(Load(std::string(kDrawCamera) + R"(,
          {"name": "Guest", "position": [3, 0, 0], "children": [
            {"name": "Torso", "components": [{"type": "MeshRenderer", "mesh": "Capsule", "size": [0.5, 1, 0.5],
              "center": [0, 0.5, 0], "part": "Body", "color": [0.1, 0, 0]}]},
            {"name": "Head", "position": [0, 1.25, 0], "components": [{"type": "MeshRenderer", "mesh": "Sphere",
              "size": [0.4, 0.4, 0.4], "part": "Head", "color": [0.2, 0, 0]}]},
            {"name": "Hand", "position": [0.25, 1, 0.3], "components": [{"type": "MeshRenderer", "mesh": "Sphere",
              "size": [0.1, 0.1, 0.1], "part": "Held", "color": [0.3, 0, 0]}],
             "children": [{"name": "Bottle", "components": [{"type": "MeshRenderer", "mesh": "Cylinder",
              "size": [0.1, 0.3, 0.1], "center": [0, 0.15, 0], "color": [0.4, 0, 0]}]}]}]},
          {"name": "Chair", "position": [-3, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Cone", "color": [0.5, 0, 0]}]})"));
        platform::AnimatorController controller;
        std::string error;
        ASSERT_TRUE(controller.FromJson(nlohmann::ordered_json::parse(R"({
            "parameters": [{"name": "IsIdle", "type": "Trigger"}, {"name": "IsWalk", "type": "Trigger"},
                           {"name": "IsSit", "type": "Trigger"}, {"name": "IsDrink", "type": "Trigger"},
                           {"name": "IsDance", "type": "Trigger"}, {"name": "DanceBlend", "type": "Float"}],
            "states": ["Idle", "Walk", "Sit", "Drink", "Dance"],
            "transitions": [{"from": "Any", "to": "Idle", "conditions": [{"parameter": "IsIdle"}]},
                            {"from": "Any", "to": "Walk", "conditions": [{"parameter": "IsWalk"}]},
                            {"from": "Any", "to": "Sit", "conditions": [{"parameter": "IsSit"}]},
                            {"from": "Any", "to": "Drink", "conditions": [{"parameter": "IsDrink"}]},
                            {"from": "Any", "to": "Dance", "conditions": [{"parameter": "IsDance"}]}]})"),
                                        error))
            << error;
        animator = &test.world().Find("Guest")->AddComponent<platform::Animator>();
        animator->SetController(controller);
    }
    // Enters a state and lets `seconds` of it pass.
    void Enter(const char* trigger, float seconds) {
        animator->SetTrigger(trigger);
        test.StepFrames(static_cast<int>(seconds * 60) + 1);
        Build();
    }
    struct Piece {
        Vector3 at;
        float height;  // length of the mesh's y column
    };
    // Each piece has a red of its own.
    Piece Of(float red) const {
        for (const SceneInstance& i : list.instances()) {
            if (std::fabs(i.color[0] - red) > 1e-4f) continue;
            const Vector3 c1{i.c1[0], i.c1[1], i.c1[2]};
            return {{i.t[0], i.t[1], i.t[2]}, c1.Magnitude()};
        }
        ADD_FAILURE() << "no piece coloured " << red;
        return {};
    }
    std::vector<float> Matrices() const {
        std::vector<float> all;
        for (const SceneInstance& i : list.instances()) {
            for (const float* column : {i.c0, i.c1, i.c2, i.t}) all.insert(all.end(), column, column + 3);
        }
        return all;
    }

    platform::Animator* animator = nullptr;
    static constexpr float body = 0.1f, head = 0.2f, hand = 0.3f, bottle = 0.4f, chair = 0.5f;
};

TEST_F(SceneDrawListPoseTest, StandingStillLeavesEveryPieceWhereTheSceneHasIt) {
    Enter("IsIdle", 0.0f);
    EXPECT_NEAR(Of(head).at.y, 1.25f, 0.03f);
    EXPECT_NEAR(Of(body).height, 1.0f, 0.03f);
    EXPECT_NEAR(Of(hand).at.z, 0.3f, 1e-3f);
    EXPECT_NEAR(Of(chair).at.x, -3, 1e-6) << "things without an animator do not move";
}

TEST_F(SceneDrawListPoseTest, SittingLowersTheBodyOntoTheSeatAndKeepsTheHeadOnTop) {
    Enter("IsSit", 0.5f);
    const Piece torso = Of(body), top = Of(head);
    EXPECT_LT(torso.height, 0.8f) << "the body folds";
    EXPECT_GT(torso.at.y - torso.height / 2, 0.3f) << "its bottom rests at seat height";
    EXPECT_NEAR(top.at.y, torso.at.y + torso.height / 2 + 0.25f, 0.1f) << "the head sits on the body";
}

TEST_F(SceneDrawListPoseTest, WalkingBobsOverTime) {
    float low = 1e9f, high = -1e9f;
    animator->SetTrigger("IsWalk");
    for (int frame = 0; frame < 40; ++frame) {
        test.Step();
        Build();
        const float y = Of(head).at.y;
        low = std::min(low, y), high = std::max(high, y);
    }
    EXPECT_GT(high - low, 0.03f);
    EXPECT_LT(high - low, 0.3f);
}

TEST_F(SceneDrawListPoseTest, DrinkingLiftsTheHandAndWhatItHolds) {
    Enter("IsSit", 0.2f);
    const Piece sittingHand = Of(hand), sittingBottle = Of(bottle);
    Enter("IsDrink", 1.2f);  // the bottle is up at the mouth
    const Piece drinkingHand = Of(hand), drinkingBottle = Of(bottle);
    EXPECT_GT(drinkingHand.at.y, sittingHand.at.y + 0.15f);
    EXPECT_GT(drinkingBottle.at.y, sittingBottle.at.y + 0.1f) << "a held thing follows the hand";
    EXPECT_LT(drinkingHand.at.z, sittingHand.at.z) << "towards the face";
}

TEST_F(SceneDrawListPoseTest, TheFourDancesMoveDifferently) {
    std::vector<std::vector<float>> dances;
    for (int dance = 0; dance < 4; ++dance) {
        animator->SetFloat("DanceBlend", static_cast<float>(dance));
        Enter("IsIdle", 0.1f);
        Enter("IsDance", 0.7f);
        const std::vector<float> matrices = Matrices();
        for (std::size_t other = 0; other < dances.size(); ++other) {
            float difference = 0;
            for (std::size_t k = 0; k < matrices.size(); ++k) difference += std::fabs(matrices[k] - dances[other][k]);
            EXPECT_GT(difference, 0.05f) << "dance " << dance << " against dance " << other;
        }
        dances.push_back(matrices);
    }
}

}  // namespace

namespace {

// Blob shadows, when asked for: one flat patch per shown character (not per piece, not under furniture), on the
// floor under its feet, pushed and stretched the way the key light throws the shade, and following it.
TEST_F(SceneDrawListPoseTest, BlobShadowsLieUnderEachShownCharacterTheLightsWayOnlyWhenAsked) {
    Enter("IsIdle", 0.0f);
    EXPECT_TRUE(list.blobBatches().empty()) << "none unless asked for";
    const std::size_t piecesOnly = list.instances().size();
    list.SetBlobShadows(true);
    Build();
    ASSERT_EQ(list.blobBatches().size(), 1u);
    const platform::SceneBatch& blobs = list.blobBatches()[0];
    EXPECT_EQ(blobs.count, 1) << "the guest's, none for the chair";
    EXPECT_EQ(blobs.first, static_cast<int>(piecesOnly)) << "after every other instance";
    EXPECT_FALSE(blobs.castShadows);
    EXPECT_EQ(list.meshes().key(blobs.mesh).primitive, MeshPrimitive::Plane);
    ASSERT_EQ(list.instances().size(), piecesOnly + 1);

    const auto blobAt = [this] {
        const SceneInstance& b = list.instances()[static_cast<std::size_t>(list.blobBatches()[0].first)];
        return b;
    };
    const Vector3 lightOverFloor = Vector3{list.view().lightDirection.x, 0, list.view().lightDirection.z}.Normalized();
    {
        const SceneInstance& b = blobAt();
        EXPECT_NEAR(b.t[1], 0, 0.05) << "on the floor";
        const Vector3 offset{b.t[0] - 3, 0, b.t[2] - 0};
        EXPECT_GT(Vector3::Dot(offset, lightOverFloor), 0.2f) << "pushed the light's way from the feet";
        EXPECT_LT(Vector3::Cross(offset, lightOverFloor).Magnitude(), 1e-3f) << "straight along it";
        const Vector3 along{b.c0[0], b.c0[1], b.c0[2]}, across{b.c2[0], b.c2[1], b.c2[2]};
        EXPECT_GT(along.Magnitude(), across.Magnitude() * 1.3f) << "longer the light's way than across";
        EXPECT_NEAR(Vector3::Dot(along.Normalized(), lightOverFloor), 1, 1e-4);
        EXPECT_NEAR(b.color[3], 0.5f, 0.2f) << "a shade, not black";
    }
    // It follows the character; hidden, the character leaves none.
    test.world().Find("Guest")->transform().SetPosition({-1, 0, 4});
    Build();
    ASSERT_EQ(list.blobBatches().size(), 1u);
    EXPECT_NEAR(blobAt().t[2] - 4, lightOverFloor.z * (blobAt().t[0] + 1) / lightOverFloor.x, 1e-3);
    EXPECT_LT(std::hypot(blobAt().t[0] + 1, blobAt().t[2] - 4), 1.0f);
    test.world().Find("Guest")->SetActive(false);
    Build();
    EXPECT_TRUE(list.blobBatches().empty());
    // Asked no more: none again.
    test.world().FindByPath("Guest", true)->SetActive(true);
    list.SetBlobShadows(false);
    Build();
    EXPECT_TRUE(list.blobBatches().empty());
    EXPECT_EQ(list.instances().size(), piecesOnly);
}

}  // namespace
