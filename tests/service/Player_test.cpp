// Tests of the player: the tray it builds, the joystick and progress subscriptions, walking along the navmesh, and
// serving guests by walking past.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/EventDefine.h"
#include "framework/Messenger.h"
#include "input/JoyStick.h"
#include "platform/navigation/NavMeshSurface.h"
#include "service/WorkersTestSupport.h"

namespace playertest {

using platform::GameObject;
using platform::Vector3;
using workerstest::WorkersTest;

class PlayerTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        player_ = &AddPlayer({0, 0, 0});
    }
    void Drag(Vector3 dir) {
        JoyStickInPutManager::MouseButtonDownEvent.Fire();
        JoyStickInPutManager::MouseButtonEvent.Fire(JoyStickInfo{dir, 1});
    }
    void Carry(std::int32_t id, int count) {
        for (int i = 0; i < count; ++i) player_->GotWine(id, props().GetWine(id));
    }

    Player* player_ = nullptr;
};

TEST_F(PlayerTest, InitTakesTheTableValuesAndBuildsElevenLayersOfSpots) {
    BuildBar();
    EXPECT_FALSE(player_->isLocked);
    EXPECT_EQ(player_->capacity(), 1);  // the first rows of the test tables
    EXPECT_FLOAT_EQ(player_->collectSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(player_->moveSpeed(), 2.0f);
    // The crowd must not steer the player.
    ASSERT_NE(player_->workerAgent(), nullptr);
    EXPECT_FALSE(player_->workerAgent()->isWalking());

    const std::vector<Vector3>& spots = player_->winesLocalPos;
    ASSERT_EQ(spots.size(), 44u);
    const platform::Transform& tray = player_->trayObj->transform();
    for (int layer = 0; layer < 11; ++layer) {
        for (int k = 0; k < 4; ++k) {
            const Vector3 expected = tray.GetChild(k)->localPosition() + Vector3{0, 0.25f * static_cast<float>(layer), 0};
            const Vector3 got = spots[static_cast<std::size_t>(layer * 4 + k)];
            EXPECT_NEAR(got.x, expected.x, 1e-6f);
            EXPECT_NEAR(got.y, expected.y, 1e-6f);
            EXPECT_NEAR(got.z, expected.z, 1e-6f);
        }
    }
}

TEST_F(PlayerTest, FollowsTheJoystickAndTheProgressEvent) {
    BuildBar();
    EXPECT_EQ(JoyStickInPutManager::MouseButtonDownEvent.Count(), 1u);
    EXPECT_EQ(JoyStickInPutManager::MouseButtonEvent.Count(), 1u);
    EXPECT_EQ(JoyStickInPutManager::MouseButtonUpEvent.Count(), 1u);
    EXPECT_EQ(Messenger::ListenerCount(EventDefine::Player_Progress), 1u);

    JoyStickInPutManager::MouseButtonDownEvent.Fire();
    EXPECT_EQ(player_->workerState(), WorkerState::Walk);
    EXPECT_FALSE(player_->joyStickInfo.has_value());
    JoyStickInPutManager::MouseButtonEvent.Fire(JoyStickInfo{{0, 0, 1}, 0.5f});
    ASSERT_TRUE(player_->joyStickInfo.has_value());
    EXPECT_EQ(player_->joyStickInfo->dir, Vector3(0, 0, 1));
    JoyStickInPutManager::MouseButtonUpEvent.Fire();
    EXPECT_EQ(player_->workerState(), WorkerState::Idle);

    Messenger::Broadcast<bool, float>(EventDefine::Player_Progress, true, 0.4f);
    EXPECT_TRUE(player_->progressBar()->gameObject().activeSelf());
    EXPECT_FALSE(player_->progressText()->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(player_->progressBar()->value(), 0.4f);
    Messenger::Broadcast<bool, float>(EventDefine::Player_Progress, false, 0.0f);
    EXPECT_FALSE(player_->progressBar()->gameObject().activeSelf());
}

TEST_F(PlayerTest, DestroyingThePlayerRemovesItsSubscriptions) {
    BuildBar();
    GameObject::Destroy(player_->gameObject());
    world_.Step();
    EXPECT_EQ(JoyStickInPutManager::MouseButtonDownEvent.Count(), 0u);
    EXPECT_EQ(JoyStickInPutManager::MouseButtonEvent.Count(), 0u);
    EXPECT_EQ(JoyStickInPutManager::MouseButtonUpEvent.Count(), 0u);
    EXPECT_EQ(Messenger::ListenerCount(EventDefine::Player_Progress), 0u);
    JoyStickInPutManager::MouseButtonDownEvent.Fire();  // nobody left to call
}

TEST_F(PlayerTest, WalksAwayFromTheDragAtItsSpeed) {
    BuildBar();
    Drag({0, 0, -1});  // dragging towards -z walks the player towards +z
    Frames(30);
    const Vector3 p = player_->transform().position();
    EXPECT_NEAR(p.x, 0.0f, 0.02f);
    EXPECT_NEAR(p.z, 1.0f, 0.05f);  // 2 units per second for half a second
    EXPECT_NEAR(player_->transform().forward().z, 1.0f, 1e-4f);
    // Still walking while the finger is held still.
    Frames(30);
    EXPECT_NEAR(player_->transform().position().z, 2.0f, 0.08f);
    JoyStickInPutManager::MouseButtonUpEvent.Fire();
    Frames(30);
    EXPECT_NEAR(player_->transform().position().z, 2.0f, 0.08f);
}

TEST_F(PlayerTest, SlidesAlongAWallInsteadOfPassingIt) {
    GameObject& wall = world().CreateGameObject("Wall");
    wall.transform().SetPosition({2, 1, 0});
    wall.AddComponent<platform::NavStatic>().size = {1, 2, 8};
    BuildBar();

    // Straight at the wall: stops before it.
    Drag({-1, 0, 0});
    Frames(120);
    EXPECT_LT(player_->transform().position().x, 1.5f);
    EXPECT_GT(player_->transform().position().x, 1.0f);

    // Slanting at it: the part along the wall carries on.
    const float zBefore = player_->transform().position().z;
    Drag(Vector3{-1, 0, -1}.Normalized());
    Frames(60);
    const Vector3 p = player_->transform().position();
    EXPECT_LT(p.x, 1.5f);
    EXPECT_GT(p.z - zBefore, 0.8f);
}

TEST_F(PlayerTest, AZeroDragKeepsThePlayerInPlaceButServing) {
    AddWineSeat({0, 0, 0.5f});
    BuildBar();
    player_->SetCapacity(3);
    workerstest::SeatedGuest& guest = AddSeatedGuest(7, 1, 1);
    BookOrder(guest);
    Carry(1, 1);

    LogCapture log;
    Drag({0, 0, 0});
    const Vector3 before = player_->transform().position();
    world_.Step();
    EXPECT_EQ(player_->workerState(), WorkerState::Walk);
    EXPECT_EQ(player_->transform().position(), before);
    EXPECT_TRUE(guest.isHasWine());
    EXPECT_TRUE(player_->wineObjInfos.empty());
    EXPECT_TRUE(wineSystem().IsWineOrderCompleted(7));
    EXPECT_EQ(partstest::CountContaining(log, "送酒成功 7", platform::LogLevel::Info), 1);
}

struct ServeCase {
    const char* name;
    GuideState sendWine;
    std::int32_t wanted;
    Vector3 guestOffset;  // from the player
    bool served;
};

class PlayerServeTest : public PlayerTest, public testing::WithParamInterface<ServeCase> {};

TEST_P(PlayerServeTest, ServesAGuestInReachThatWantsAWineOnTheTray) {
    const ServeCase& c = GetParam();
    GuideManager::instance().FromJsonText(std::string(R"({"SendWine":)") +
                                          std::to_string(static_cast<int>(c.sendWine)) + "}");
    AddWineSeat(c.guestOffset);
    BuildBar();
    player_->SetCapacity(3);
    workerstest::SeatedGuest& guest = AddSeatedGuest(3, 1, c.wanted);
    BookOrder(guest);
    Carry(1, 1);
    Carry(2, 1);

    world_.Step();
    EXPECT_EQ(guest.isHasWine(), c.served);
    EXPECT_EQ(wineSystem().IsWineOrderCompleted(3), c.served);
    EXPECT_EQ(player_->wineObjInfos.size(), c.served ? 1u : 2u);
    if (c.served) {
        EXPECT_EQ(player_->wineObjInfos[0].id, c.wanted == 1 ? 2 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Guests, PlayerServeTest,
    testing::Values(ServeCase{"InReach", GuideState::Finish, 2, {0.5f, 0, 0}, true},
                    ServeCase{"BottomBottle", GuideState::Underway, 1, {0, 0, 0.8f}, true},
                    ServeCase{"OutOfReach", GuideState::Finish, 1, {2.5f, 0, 0}, false},
                    ServeCase{"GuideNotThereYet", GuideState::Ready, 1, {0.5f, 0, 0}, false}),
    [](const testing::TestParamInfo<ServeCase>& info) { return info.param.name; });

TEST_F(PlayerTest, ServesSeveralGuestsInOneFrame) {
    AddWineSeat({0.5f, 0, 0});
    AddWineSeat({-0.5f, 0, 0});
    BuildBar();
    player_->SetCapacity(3);
    workerstest::SeatedGuest& first = AddSeatedGuest(1, 1, 1);
    workerstest::SeatedGuest& second = AddSeatedGuest(2, 2, 1);
    BookOrder(first);
    BookOrder(second);
    Carry(1, 3);
    world_.Step();
    EXPECT_TRUE(first.isHasWine());
    EXPECT_TRUE(second.isHasWine());
    EXPECT_EQ(TrayIds(*player_), (std::vector<std::int32_t>{1}));
}

TEST_F(PlayerTest, AGuestAlreadyServedIsPassedBy) {
    AddWineSeat({0.5f, 0, 0});
    BuildBar();
    player_->SetCapacity(3);
    workerstest::SeatedGuest& guest = AddSeatedGuest(1, 1, 1);
    BookOrder(guest);
    Carry(1, 2);
    world_.Step();
    ASSERT_TRUE(guest.isHasWine());
    Frames(5);
    EXPECT_EQ(TrayIds(*player_), (std::vector<std::int32_t>{1}));
}

}  // namespace playertest
