// The player walking the shipped bar by the joystick: slanting into walls, tables, chairs and the corners of
// carved obstacles, it slides along them at the share of its speed that runs along them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "input/JoyStick.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"
#include "service/Player.h"
#include "shell/GameManager.h"
#include "shell/ShellTestSupport.h"

namespace bar_walking_test {

using platform::Vector3;

constexpr const char* kBarWalkingGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

class BarWalkingTest : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        shelltest::StoreGuideRecord(dataDir, kBarWalkingGuideDone);
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        // Main starts the game and builds the bar; the open table pops in and then carves once it stood still.
        world->StepFrames(90);
        ASSERT_EQ(GameManager::instance().gameState, GameState::Play);
        player = BarManager::instance().bar()->player;
        ASSERT_NE(player, nullptr);
    }

    // Holds the joystick so that the player walks along `walk` (on the floor) for `frames` frames from `from`;
    // the positions after each frame.
    std::vector<Vector3> Walk(Vector3 from, Vector3 walk, int frames) {
        player->transform().SetPosition(from);
        JoyStickInPutManager::MouseButtonDownEvent.Fire();
        // The drag points away from where the player goes.
        JoyStickInPutManager::MouseButtonEvent.Fire(JoyStickInfo{walk.Normalized() * -1.0f, 1});
        std::vector<Vector3> trail;
        for (int i = 0; i < frames; ++i) {
            world->Step();
            trail.push_back(player->transform().position());
        }
        JoyStickInPutManager::MouseButtonUpEvent.Fire();
        return trail;
    }

    Player* player = nullptr;
};

struct BarWalkingCase {
    const char* name;
    Vector3 from;      // a little off the face
    float degrees;     // between the walk and the face
    Vector3 along;     // the face's direction, the way the walk slants along it
    Vector3 into;      // the face's inward normal
};

// Slanting into a wall, a table, the checkout desk, round a table's corner and across a chair, the player keeps
// going along what it meets at its speed times the share of its walk that runs along it (a chair does not stop
// it at all), and stays on the navmesh.
TEST_F(BarWalkingTest, SlidesAlongWhatItMeetsAtItsShareOfSpeed) {
    platform::NavigationSystem& nav = platform::NavigationSystem::Of(world->world());
    const float speed = player->moveSpeed();
    const Vector3 table{-0.4f, 0, 1.9f};  // table 1, open from the start; its edge is 0.8 off its middle
    const BarWalkingCase cases[] = {
        {"right wall", {11.3f, 0, -1}, 30, {0, 0, 1}, {1, 0, 0}},
        {"right wall, shallow", {11.3f, 0, -1}, 80, {0, 0, 1}, {1, 0, 0}},
        {"back wall", {6, 0, -9.2f}, 45, {1, 0, 0}, {0, 0, -1}},
        {"table's south face", table + Vector3{-0.6f, 0, -0.95f}, 20, {1, 0, 0}, {0, 0, 1}},
        {"table's south face, shallow", table + Vector3{-0.6f, 0, -0.95f}, 80, {1, 0, 0}, {0, 0, 1}},
        // Almost head on into the south face a hand's width from its west end: round the corner and on north.
        {"round the table's corner", table + Vector3{-0.65f, 0, -1.0f}, 10, {0, 0, 1}, {-1, 0, 0}},
        {"checkout desk's east face", {4.2f, 0, 8.6f}, 84, {0, 0, -1}, {-1, 0, 0}},
        {"checkout desk's east face, less steep", {4.2f, 0, 8.6f}, 75, {0, 0, -1}, {-1, 0, 0}},
        // The chair south of the table, crossed along the table's face: chairs are not obstacles.
        {"across a chair", table + Vector3{-1.2f, 0, -1.0f}, 0, {1, 0, 0}, {0, 0, 1}},
    };
    for (const BarWalkingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float a = c.degrees * 3.14159265f / 180;
        const Vector3 walk = c.along * std::cos(a) + c.into * std::sin(a);
        const std::vector<Vector3> trail = Walk(c.from, walk, 40);
        // Timed from the tenth frame on, when it has reached the face.
        const float perSecond = Vector3::Dot(trail.back() - trail[9], c.along) * 60 / 30;
        EXPECT_GE(perSecond, speed * std::cos(a) - 0.15f);
        Vector3 last = c.from;
        for (const Vector3& p : trail) {
            platform::NavMeshHit hit;
            EXPECT_TRUE(nav.SamplePosition(p, 0.1f, hit)) << "off the navmesh at " << p.x << ", " << p.z;
            EXPECT_LE(std::hypot(p.x - last.x, p.z - last.z), speed / 60 + 1e-3f) << "faster than it walks";
            last = p;
        }
    }
}

// Pushing straight into a wall the player stands still, without a quiver.
TEST_F(BarWalkingTest, StraightIntoAWallStandsStill) {
    const std::vector<Vector3> trail = Walk({10.5f, 0, 0.5f}, {1, 0, 0}, 60);
    for (std::size_t i = 20; i < trail.size(); ++i) {
        EXPECT_NEAR(trail[i].x, trail[19].x, 1e-3f);
        EXPECT_NEAR(trail[i].z, trail[19].z, 1e-3f);
    }
    EXPECT_GT(trail.back().x, 11.3f) << "at the wall";
}

}  // namespace bar_walking_test
