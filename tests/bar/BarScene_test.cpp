// The shipped bar scene and guest templates: ids, switches, staff, the camera, and every place on the navmesh
// that guests and workers must reach, whatever has been unlocked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "bar/Guest.h"
#include "data/PlayerDataManager.h"
#include "framework/LogCapture.h"
#include "platform/scene/Animator.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Text.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/scene/World.h"
#include "service/Cashier.h"
#include "service/DanceSystem.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PlotSystem.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Waiter.h"
#include "service/Wine.h"
#include "service/WineSystem.h"
#include "shell/GameManager.h"
#include "shell/ShellComponents.h"
#include "shell/ShellTestSupport.h"
#include "support/Paths.h"
#include "support/TestWorld.h"

namespace bar_scene_test {

using platform::GameObject;
using platform::Transform;
using platform::Vector3;

// The highest `result` of an upgrade table: how many staff objects the scene must hold.
int BarSceneHighestCount(const std::string& table) {
    auto rows = platform::Resources::LoadJson("Res/Data/" + table);
    if (!rows || !rows->is_array()) return -1;
    double highest = 0;
    for (const auto& row : *rows) highest = std::max(highest, row.value("result", 0.0));
    return static_cast<int>(highest);
}

float BarSceneFlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// One part's objects in the Bar arrays, with its stored kind.
struct BarScenePart {
    const char* name;
    UnlockType type;
    std::vector<UnlockModel*> models;
    int allCount;
    int unlockedAtStart;  // ids 1..n are unlocked in a fresh game
};

class BarSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Exactly the types the game registers, so a name the game would not know fails the load.
        RegisterGameComponents(world().registry());
        const platform::LoadResult loaded = world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded.ok) << loaded.error;
        GameObject* root = world().Find("Bar");
        ASSERT_NE(root, nullptr);
        bar = root->GetComponent<Bar>();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(bar->player, nullptr);
        for (Component* c : world().components())
            if (auto* s = dynamic_cast<UnlockSwitch*>(c)) switches.push_back(s);
    }

    using Component = platform::Component;

    platform::World& world() { return test.world(); }
    platform::NavigationSystem& nav() { return platform::NavigationSystem::Of(world()); }

    std::vector<BarScenePart> Parts() const {
        auto models = [](const auto& list) { return std::vector<UnlockModel*>(list.begin(), list.end()); };
        return {
            {"wine seats", UnlockType::WineSeat, models(bar->wineSeats), 51, 4},
            {"wines", UnlockType::Wine, models(bar->wines), 3, 1},
            {"dance seats", UnlockType::DanceSeat, models(bar->danceSeats), 50, 0},
            {"plots", UnlockType::Plot, models(bar->plots), 5, 1},
        };
    }

    // Switches naming each item.
    std::map<UnlockModel*, std::vector<UnlockSwitch*>> Sellers() const {
        std::map<UnlockModel*, std::vector<UnlockSwitch*>> sellers;
        for (UnlockSwitch* s : switches)
            for (const UnlockTypeAndModel& entry : s->ulockTypeAndModels) sellers[entry.unlockModel].push_back(s);
        return sellers;
    }

    // What a fresh game shows: the starting items with their companions.
    void ShowStartingItems() {
        for (const BarScenePart& part : Parts())
            for (int i = 0; i < part.unlockedAtStart; ++i) Show(part.models[static_cast<std::size_t>(i)]);
    }
    void ShowEverything() {
        for (const BarScenePart& part : Parts())
            for (UnlockModel* model : part.models) Show(model);
    }
    void Show(UnlockModel* model) {
        model->gameObject().SetActive(true);
        if (auto* seat = dynamic_cast<SeatBase*>(model); seat != nullptr && seat->matchingObj != nullptr)
            seat->matchingObj->SetActive(true);
    }
    void RemoveSwitches() {
        for (UnlockSwitch* s : switches) {
            if (s->obstacleObj != nullptr) GameObject::Destroy(s->obstacleObj);
            GameObject::Destroy(&s->gameObject());
        }
        switches.clear();
    }
    // Lets the navigation build and carve every shown obstacle; returns how many carve.
    int Settle() {
        test.StepFrames(3);
        int shown = 0;
        for (Component* c : world().components())
            if (auto* o = dynamic_cast<platform::NavMeshObstacle*>(c); o != nullptr && o->isActiveAndEnabled()) ++shown;
        EXPECT_EQ(nav().carvedObstacleCount(), shown) << "every shown obstacle carves";
        return shown;
    }

    // A complete path whose end comes within `within` of the target.
    ::testing::AssertionResult Reaches(Vector3 from, Vector3 to, float within) {
        platform::NavMeshPath path;
        nav().CalculatePath(from, to, path);
        if (path.status != platform::NavMeshPathStatus::PathComplete || path.corners.empty())
            return ::testing::AssertionFailure() << "no complete path, status " << static_cast<int>(path.status);
        const Vector3 end = path.corners.back();
        const float gap = Vector3::Distance(end, to);
        if (gap > within) return ::testing::AssertionFailure() << "the path ends " << gap << " away";
        return ::testing::AssertionSuccess();
    }

    // Everything guests and workers walk to, from the guests' spawn point.
    void ExpectEveryPlaceReachable(const std::string& state) {
        SCOPED_TRACE(state);
        const Vector3 born = bar->guestBornPoint->position();
        EXPECT_TRUE(Reaches(born, bar->checkPoint->position(), 0.5f)) << "check point";
        for (WineSeat* seat : bar->wineSeats)
            EXPECT_TRUE(Reaches(born, seat->transform().position(), 0.5f)) << "wine seat " << seat->TemplateId;
        for (DanceSeat* seat : bar->danceSeats)
            EXPECT_TRUE(Reaches(born, seat->transform().position(), 0.2f)) << "dance seat " << seat->TemplateId;
        for (Wine* wine : bar->wines)
            EXPECT_TRUE(Reaches(born, wine->scangeCenter->position(), 0.2f)) << "station " << wine->TemplateId;
        for (Waiter* waiter : bar->waiters)
            EXPECT_TRUE(Reaches(born, waiter->transform().position(), 0.2f)) << waiter->gameObject().name();
        EXPECT_TRUE(Reaches(born, bar->player->transform().position(), 0.2f)) << "player";
        // The player has to be able to walk onto every pad still there.
        for (UnlockSwitch* s : switches)
            EXPECT_TRUE(PlayerGetsOnto(s->transform().position(), s->scangeRadius)) << s->gameObject().name();
        EXPECT_TRUE(PlayerGetsOnto(bar->upgradeSwitch->transform().position(), bar->upgradeSwitch->scangeRadius))
            << "upgrade switch";
    }

    // Walks the player's path to a pad and asks the pad's own question there: is the player within reach?
    ::testing::AssertionResult PlayerGetsOnto(Vector3 pad, float scangeRadius) {
        Transform& player = bar->player->transform();
        const Vector3 start = player.position();
        platform::NavMeshPath path;
        nav().CalculatePath(start, pad, path);
        if (path.status != platform::NavMeshPathStatus::PathComplete || path.corners.empty())
            return ::testing::AssertionFailure() << "no complete path";
        player.SetPosition(path.corners.back());
        const auto& hits = platform::Physics::OverlapSphere(pad, scangeRadius, platform::LayerMask::GetMask({"Player"}));
        const bool found = !hits.empty();
        player.SetPosition(start);
        if (!found)
            return ::testing::AssertionFailure()
                   << "out of reach at " << BarSceneFlatDistance(path.corners.back(), pad) << " from the pad";
        return ::testing::AssertionSuccess();
    }

    LogCapture log;  // from before the load
    test::ShippedRoot shipped;
    test::TestWorld test;
    Bar* bar = nullptr;
    std::vector<UnlockSwitch*> switches;
};

// Also no animator controller or reference that fails to resolve.
TEST_F(BarSceneTest, LoadsWithoutWarnings) {
    for (const LogLine& line : log.lines) EXPECT_EQ(line.level, platform::LogLevel::Info) << line.text;
}

TEST_F(BarSceneTest, EveryBarReferenceIsSet) {
    for (const BarScenePart& part : Parts()) {
        SCOPED_TRACE(part.name);
        EXPECT_FALSE(part.models.empty());
        for (UnlockModel* model : part.models) EXPECT_NE(model, nullptr);
    }
    EXPECT_NE(bar->upgradeSwitch, nullptr);
    EXPECT_NE(bar->guestBornPoint, nullptr);
    EXPECT_NE(bar->checkPoint, nullptr);
    EXPECT_NE(dynamic_cast<InfiniteGoldBox*>(bar->checkOutGoldBox), nullptr);
    EXPECT_NE(bar->leftDoor, nullptr);
    EXPECT_NE(bar->rightDoor, nullptr);
    for (Waiter* w : bar->waiters) EXPECT_NE(w, nullptr);
    for (Cashier* c : bar->cashiers) EXPECT_NE(c, nullptr);
}

TEST_F(BarSceneTest, IdsFollowTheArraysWithinEachPart) {
    for (const BarScenePart& part : Parts()) {
        SCOPED_TRACE(part.name);
        EXPECT_EQ(static_cast<int>(part.models.size()), part.allCount);
        std::set<UnlockModel*> distinct(part.models.begin(), part.models.end());
        EXPECT_EQ(distinct.size(), part.models.size()) << "an object listed twice";
        for (std::size_t i = 0; i < part.models.size(); ++i) {
            EXPECT_EQ(part.models[i]->TemplateId, static_cast<int>(i) + 1);
            EXPECT_LE(part.models[i]->TemplateId, part.allCount);
        }
    }
}

TEST_F(BarSceneTest, StaffCoverTheUpgradeTables) {
    const int waiters = BarSceneHighestCount("WaiterCount");
    const int cashiers = BarSceneHighestCount("CashierCount");
    ASSERT_GT(waiters, 0);
    ASSERT_GT(cashiers, 0);
    EXPECT_GE(static_cast<int>(bar->waiters.size()), std::max(waiters, 6));
    EXPECT_GE(static_cast<int>(bar->cashiers.size()), std::max(cashiers, 2));
}

TEST_F(BarSceneTest, UnlockablesAndStaffWaitHiddenAndLocked) {
    for (const BarScenePart& part : Parts()) {
        for (UnlockModel* model : part.models) {
            EXPECT_FALSE(model->gameObject().activeSelf()) << model->gameObject().name();
            EXPECT_TRUE(model->isLocked) << model->gameObject().name();
            if (auto* seat = dynamic_cast<SeatBase*>(model); seat != nullptr && seat->matchingObj != nullptr) {
                EXPECT_FALSE(seat->matchingObj->activeSelf()) << seat->matchingObj->name();
            }
        }
    }
    for (Waiter* w : bar->waiters) {
        EXPECT_FALSE(w->gameObject().activeSelf());
        EXPECT_TRUE(w->isLocked);
    }
    for (Cashier* c : bar->cashiers) {
        EXPECT_FALSE(c->gameObject().activeSelf());
        EXPECT_TRUE(c->isLocked);
    }
    EXPECT_FALSE(bar->upgradeSwitch->gameObject().activeSelf());
    EXPECT_TRUE(bar->player->gameObject().activeSelf());
}

TEST_F(BarSceneTest, EveryLockedItemIsSoldByExactlyOneSwitch) {
    const auto sellers = Sellers();
    for (const BarScenePart& part : Parts()) {
        SCOPED_TRACE(part.name);
        for (UnlockModel* model : part.models) {
            const auto found = sellers.find(model);
            const std::size_t count = found == sellers.end() ? 0 : found->second.size();
            if (model->TemplateId <= part.unlockedAtStart) {
                EXPECT_EQ(count, 0u) << "open from the start: " << model->gameObject().name();
                EXPECT_EQ(model->matchingUnlockSwitch.get(), nullptr) << model->gameObject().name();
                continue;
            }
            ASSERT_EQ(count, 1u) << model->gameObject().name();
            EXPECT_EQ(model->matchingUnlockSwitch.get(), found->second.front()) << model->gameObject().name();
        }
    }
    // Each entry is typed by the part of its item.
    std::map<UnlockModel*, UnlockType> kinds;
    for (const BarScenePart& part : Parts())
        for (UnlockModel* model : part.models) kinds[model] = part.type;
    for (UnlockSwitch* s : switches) {
        EXPECT_FALSE(s->ulockTypeAndModels.empty()) << s->gameObject().name();
        for (const UnlockTypeAndModel& entry : s->ulockTypeAndModels) {
            ASSERT_TRUE(kinds.count(entry.unlockModel)) << s->gameObject().name() << " sells an unlisted object";
            EXPECT_EQ(entry.unlockType, kinds[entry.unlockModel]) << s->gameObject().name();
        }
    }
}

TEST_F(BarSceneTest, SwitchesCarryPriceLabelAndObstacle) {
    ASSERT_FALSE(switches.empty());
    for (UnlockSwitch* s : switches) {
        SCOPED_TRACE(s->gameObject().name());
        EXPECT_GT(s->unlockGold, 0);
        EXPECT_GT(s->scangeRadius, 0.5f);
        EXPECT_LE(s->scangeRadius, 1.0f);
        auto* label = s->gameObject().GetComponentInChildren<platform::TextLabel>(true);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text, std::to_string(s->unlockGold));
        ASSERT_NE(s->obstacleObj, nullptr);
        EXPECT_NE(s->obstacleObj, &s->gameObject());
        EXPECT_NE(s->obstacleObj->GetComponent<platform::NavMeshObstacle>(), nullptr);
        EXPECT_TRUE(s->obstacleObj->activeSelf());
        // Not below the pad, whose scale the switch changes.
        EXPECT_NE(s->obstacleObj->transform().parent(), &s->transform());
    }
}

// A table carves the floor when it appears: its switch's obstacle has kept everybody off that ground till then.
TEST_F(BarSceneTest, ATablesSwitchCoversTheGroundTheTableTakes) {
    int tables = 0;
    for (WineSeat* seat : bar->wineSeats) {
        if (seat->matchingObj == nullptr) continue;
        auto* table = seat->matchingObj->GetComponentInChildren<platform::NavMeshObstacle>(true);
        ASSERT_NE(table, nullptr) << seat->matchingObj->name() << " carves nothing";
        UnlockSwitch* s = seat->matchingUnlockSwitch.get();
        if (s == nullptr) continue;  // open from the start
        ++tables;
        auto* pad = s->obstacleObj->GetComponent<platform::NavMeshObstacle>();
        auto footprint = [](const platform::NavMeshObstacle& o, float sign) {
            const Vector3 half = Vector3::Scale(o.size, o.transform().lossyScale()) * 0.5f;
            return o.transform().TransformPoint(o.center) + Vector3{half.x, 0, half.z} * sign;
        };
        const Vector3 tableLow = footprint(*table, -1), tableHigh = footprint(*table, 1);
        const Vector3 padLow = footprint(*pad, -1), padHigh = footprint(*pad, 1);
        EXPECT_LE(padLow.x, tableLow.x + 1e-3f) << s->gameObject().name();
        EXPECT_LE(padLow.z, tableLow.z + 1e-3f) << s->gameObject().name();
        EXPECT_GE(padHigh.x, tableHigh.x - 1e-3f) << s->gameObject().name();
        EXPECT_GE(padHigh.z, tableHigh.z - 1e-3f) << s->gameObject().name();
    }
    EXPECT_GT(tables, 0);
}

TEST_F(BarSceneTest, TutorialSeatsHaveTheirOwnCheapSwitches) {
    for (int id : {5, 40}) {
        SCOPED_TRACE(id);
        UnlockSwitch* s = bar->wineSeats[static_cast<std::size_t>(id - 1)]->matchingUnlockSwitch.get();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->ulockTypeAndModels.size(), 1u);
        EXPECT_EQ(s->ulockTypeAndModels.front().unlockModel->TemplateId, id);
        EXPECT_LE(s->unlockGold, 40);
    }
}

TEST_F(BarSceneTest, PricesRiseAlongEachPart) {
    // Per item, in id order of the first item each switch sells; the tutorial's seats are the exception.
    for (const BarScenePart& part : Parts()) {
        SCOPED_TRACE(part.name);
        double last = 0;
        std::set<UnlockSwitch*> seen;
        for (UnlockModel* model : part.models) {
            UnlockSwitch* s = model->matchingUnlockSwitch.get();
            if (s == nullptr || seen.count(s) || (s->ulockTypeAndModels.size() == 1 && part.type == UnlockType::WineSeat))
                continue;
            seen.insert(s);
            const double perItem = static_cast<double>(s->unlockGold) / static_cast<double>(s->ulockTypeAndModels.size());
            EXPECT_GE(perItem, last) << s->gameObject().name();
            last = perItem;
        }
    }
}

TEST_F(BarSceneTest, CashiersReachTheCheckoutBox) {
    const std::uint32_t gold = platform::LayerMask::GetMask({"Gold"});
    for (Cashier* c : bar->cashiers) {
        const auto& hits = platform::Physics::OverlapSphere(c->transform().position(), c->scangeRadius, gold);
        const bool reaches = std::any_of(hits.begin(), hits.end(), [this](platform::Collider* hit) {
            return &hit->gameObject() == &bar->checkOutGoldBox->gameObject();
        });
        EXPECT_TRUE(reaches) << c->gameObject().name();
    }
}

TEST_F(BarSceneTest, PlayerAtTheCheckPointReachesTheCheckoutBox) {
    const std::uint32_t gold = platform::LayerMask::GetMask({"Gold"});
    const auto& hits =
        platform::Physics::OverlapSphere(bar->checkPoint->position(), 2 * bar->player->scangeRadius, gold);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(&hits.front()->gameObject(), &bar->checkOutGoldBox->gameObject());
}

TEST_F(BarSceneTest, WorkersCarryTrayProgressBarBodyAndAnimator) {
    struct Row {
        Worker* worker;
        const char* layer;
    };
    std::vector<Row> rows{{bar->player, "Player"}};
    for (Waiter* w : bar->waiters) rows.push_back({w, "Waiter"});
    for (const Row& row : rows) {
        GameObject& g = row.worker->gameObject();
        SCOPED_TRACE(g.name());
        EXPECT_EQ(g.layer(), row.layer);
        EXPECT_NE(g.GetComponent<platform::SphereCollider>(), nullptr);
        ASSERT_NE(row.worker->trayObj, nullptr);
        EXPECT_GE(row.worker->trayObj->transform().childCount(), 4);
        EXPECT_FALSE(row.worker->trayObj->activeSelf()) << "the tray shows with the first bottle";
        Transform* progress = g.transform().Find("Canvas/progress");
        ASSERT_NE(progress, nullptr);
        EXPECT_NE(progress->gameObject().GetComponent<platform::Slider>(), nullptr);
        Transform* value = g.transform().Find("Canvas/progress/progressValue");
        ASSERT_NE(value, nullptr);
        EXPECT_NE(value->gameObject().GetComponent<platform::Text>(), nullptr);
        auto* agent = g.GetComponent<platform::NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->enabled(), row.worker != bar->player) << "the player walks by the joystick";
        auto* animator = g.GetComponent<platform::Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_TRUE(animator->HasParameter(platform::Animator::StringToHash("BehaviorBlend")));
        for (const char* state : {"Walk", "Dance", "Idle"}) {
            animator->SetTrigger(std::string("Is") + state);
            animator->Evaluate(0);
            EXPECT_TRUE(animator->IsInState(state)) << state;
        }
    }
}

TEST_F(BarSceneTest, StationsHaveModelAndPickUpPoint) {
    for (Wine* wine : bar->wines) {
        SCOPED_TRACE(wine->TemplateId);
        ASSERT_NE(wine->wineModel, nullptr);
        ASSERT_NE(wine->scangeCenter, nullptr);
        EXPECT_EQ(wine->scangeCenter->parent(), &wine->transform());
        EXPECT_NEAR(wine->scangeRadius, 1.0f, 0.3f);
    }
    // No worker stands in two pick-up areas at once.
    for (std::size_t i = 0; i < bar->wines.size(); ++i)
        for (std::size_t j = i + 1; j < bar->wines.size(); ++j)
            EXPECT_GT(Vector3::Distance(bar->wines[i]->scangeCenter->position(), bar->wines[j]->scangeCenter->position()),
                      bar->wines[i]->scangeRadius + bar->wines[j]->scangeRadius + 0.5f);
}

// Where things happen is drawn to its reach: each station's ring lies at its pick-up radius round the pick-up
// point, each switch's pad is as wide as the switch reaches. The drawings are only drawn: nothing of them is
// queried, collides or carves.
TEST_F(BarSceneTest, StationRingsAndSwitchPadsAreDrawnToTheirReach) {
    auto onlyDrawn = [](GameObject& g) {
        return g.GetComponentInChildren<platform::Collider>(true) == nullptr &&
               g.GetComponentInChildren<platform::NavMeshObstacle>(true) == nullptr &&
               g.GetComponentInChildren<platform::NavStatic>(true) == nullptr;
    };
    for (Wine* wine : bar->wines) {
        SCOPED_TRACE(wine->TemplateId);
        Transform* zone = wine->scangeCenter->Find("Zone");
        ASSERT_NE(zone, nullptr);
        EXPECT_TRUE(onlyDrawn(zone->gameObject()));
        const auto dashes = zone->gameObject().GetComponentsInChildren<platform::MeshRenderer>(true);
        ASSERT_GE(dashes.size(), 12u);
        for (platform::MeshRenderer* dash : dashes) {
            const Vector3 at = dash->transform().TransformPoint(dash->center);
            EXPECT_NEAR(BarSceneFlatDistance(at, wine->scangeCenter->position()), wine->scangeRadius, 0.01f);
            EXPECT_LT(at.y, 0.05f) << "on the floor";
        }
    }
    auto padRadius = [](const Transform& pad) {
        auto* look = pad.gameObject().GetComponent<platform::MeshRenderer>();
        return look == nullptr ? 0.0f : look->size.x * pad.lossyScale().x / 2;
    };
    for (UnlockSwitch* s : switches) {
        SCOPED_TRACE(s->gameObject().name());
        EXPECT_NEAR(padRadius(s->transform()), s->scangeRadius, 1e-3f);
    }
    Transform* pad = bar->upgradeSwitch->transform().Find("Pad");
    ASSERT_NE(pad, nullptr);
    EXPECT_NEAR(padRadius(*pad), bar->upgradeSwitch->scangeRadius, 1e-3f);
    EXPECT_TRUE(onlyDrawn(pad->gameObject()));
}

// A player standing anywhere along the side of a table where a guest sits, from corner to corner, or behind the
// guest's chair, has that guest within its serving reach.
TEST_F(BarSceneTest, APlayerAlongAGuestsSideOfTheTableReachesIt) {
    ShowStartingItems();
    Settle();
    auto source = platform::Resources::LoadTemplate("Res/Prefab/Guest/guest1");
    ASSERT_NE(source, nullptr);
    const std::uint32_t guests = platform::LayerMask::GetMask({"Guest"});
    Transform& player = bar->player->transform();
    const Vector3 table = bar->wineSeats[0]->matchingObj->transform().position();
    for (int id = 1; id <= 4; ++id) {
        WineSeat* seat = bar->wineSeats[static_cast<std::size_t>(id - 1)];
        SCOPED_TRACE(::testing::Message() << "seat " << id);
        const Vector3 at = seat->transform().position();
        GameObject* g = world().Instantiate(*source, at, seat->transform().rotation());
        ASSERT_NE(g, nullptr);
        const Vector3 out = Vector3{at.x - table.x, 0, at.z - table.z}.Normalized();
        const Vector3 side{-out.z, 0, out.x};
        std::vector<Vector3> spots;
        // Just off the table's edge (its half width and the walkers' radius), from corner to corner.
        for (float u = -0.8f; u <= 0.801f; u += 0.2f) spots.push_back(table + out * 0.85f + side * u);
        spots.push_back(at + out * 0.6f);  // behind the chair
        for (const Vector3& spot : spots) {
            platform::NavMeshHit hit;
            ASSERT_TRUE(nav().SamplePosition(spot, 0.2f, hit)) << "the player can stand at " << spot.x << ", " << spot.z;
            player.SetPosition(hit.position);
            const auto& hits = platform::Physics::OverlapSphere(hit.position, bar->player->scangeRadius, guests);
            const bool reaches = std::any_of(hits.begin(), hits.end(),
                                             [g](platform::Collider* c) { return &c->gameObject() == g; });
            EXPECT_TRUE(reaches) << "from " << hit.position.x << ", " << hit.position.z;
        }
        GameObject::Destroy(g);
        test.Step();
    }
}

TEST_F(BarSceneTest, CameraLooksDownAtThePlayerFromTheFollowOffset) {
    GameObject* cameraObject = world().Find("Main Camera");
    ASSERT_NE(cameraObject, nullptr);
    ASSERT_NE(cameraObject->GetComponent<platform::Camera>(), nullptr);
    const Vector3 player = bar->player->transform().position();
    const Vector3 offset = cameraObject->transform().position() - player;
    EXPECT_NEAR(offset.x, 4.6f, 1e-3f);
    EXPECT_NEAR(offset.y, 6.7f, 1e-3f);
    EXPECT_NEAR(offset.z, 7.1f, 1e-3f);
    const Vector3 toPlayer = (player - cameraObject->transform().position()).Normalized();
    EXPECT_GT(Vector3::Dot(cameraObject->transform().forward(), toPlayer), 0.999f);
}

TEST_F(BarSceneTest, EverythingIsReachableInAFreshBar) {
    ShowStartingItems();
    EXPECT_GT(Settle(), static_cast<int>(switches.size()));
    ExpectEveryPlaceReachable("fresh bar, every switch in place");
}

TEST_F(BarSceneTest, EverythingIsReachableInAFullBar) {
    ShowEverything();
    RemoveSwitches();
    Settle();
    ExpectEveryPlaceReachable("everything unlocked");
}

TEST_F(BarSceneTest, EverythingIsReachableWithEveryObstacleAtOnce) {
    // More than any real state blocks: every table and every switch pad together.
    ShowEverything();
    Settle();
    ExpectEveryPlaceReachable("every table and every pad");
}

// A guest really walks the long ways: in through the door to the farthest seat, to the check point, out again.
TEST_F(BarSceneTest, AGuestWalksToTheFarthestSeatsAndOut) {
    ShowEverything();
    Settle();
    auto source = platform::Resources::LoadTemplate("Res/Prefab/Guest/guest1");
    ASSERT_NE(source, nullptr);
    const Vector3 born = bar->guestBornPoint->position();
    GameObject* g = world().Instantiate(*source, born, platform::Quaternion::Identity());
    ASSERT_NE(g, nullptr);
    auto* agent = g->GetComponent<platform::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    // Walks there within a generous number of simulated seconds; the gap left at the end.
    auto walk = [&](Vector3 target) {
        agent->SetDestination(target);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            test.Step();
            if (Vector3::Distance(g->transform().position(), target) <= 0.2f) break;
        }
        return Vector3::Distance(g->transform().position(), target);
    };
    const Vector3 farSeat = bar->wineSeats.back()->transform().position();
    EXPECT_LE(walk(farSeat), 0.5f) << "farthest wine seat";
    EXPECT_LE(walk(bar->danceSeats.back()->transform().position()), 0.2f) << "farthest dance seat";
    EXPECT_LE(walk(bar->checkPoint->position()), 0.5f) << "check point";
    EXPECT_LE(walk(born), 0.5f) << "out at the spawn point";
}

// ---- the scene in play ----

constexpr const char* kBarSceneGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

class BarScenePlayTest : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        shelltest::StoreGuideRecord(dataDir, kBarSceneGuideDone);
        LoadMainScene();
        const auto loaded = world->world().LoadScene("Scenes/Bar");
        ASSERT_TRUE(loaded) << loaded.error;
        world->Step();  // Main starts the game and builds the bar
        ASSERT_EQ(GameManager::instance().gameState, GameState::Play);
        ASSERT_NE(BarManager::instance().bar(), nullptr);
    }

    std::vector<UnlockSwitch*> Switches() {
        std::vector<UnlockSwitch*> found;
        for (platform::Component* c : world->world().components())
            if (auto* s = dynamic_cast<UnlockSwitch*>(c); s != nullptr && !s->destroyed()) found.push_back(s);
        return found;
    }
};

// Standing on each pad with its price in hand buys exactly what it lists, once; afterwards the whole bar is open
// and still walkable.
TEST_F(BarScenePlayTest, EverySwitchCanBeBoughtAndTheFullBarStaysWalkable) {
    LogCapture log;
    Bar& bar = *BarManager::instance().bar();
    PlayerDataManager& data = PlayerDataManager::instance();
    Transform& player = bar.player->transform();
    const Vector3 start = player.position();
    data.ChangeCurrency(CurrencyType::Gold, -data.GetCurrency(CurrencyType::Gold));

    std::vector<UnlockSwitch*> pads = Switches();
    ASSERT_FALSE(pads.empty());
    std::sort(pads.begin(), pads.end(), [](UnlockSwitch* a, UnlockSwitch* b) { return a->unlockGold < b->unlockGold; });
    for (UnlockSwitch* pad : pads) {
        const std::string name = pad->gameObject().name();
        SCOPED_TRACE(name);
        std::vector<UnlockModel*> items;
        for (const UnlockTypeAndModel& entry : pad->ulockTypeAndModels) items.push_back(entry.unlockModel);
        platform::Ref<UnlockSwitch> watch(pad);
        ASSERT_TRUE(data.ChangeCurrency(CurrencyType::Gold, pad->unlockGold));
        player.SetPosition(pad->transform().position());
        for (int frame = 0; frame < 60 * 4 && watch; ++frame) world->Step();
        EXPECT_FALSE(watch) << "the switch is still there";
        EXPECT_EQ(data.GetCurrency(CurrencyType::Gold), 0) << "paid exactly once";
        for (UnlockModel* item : items) {
            EXPECT_FALSE(item->isLocked) << item->gameObject().name();
            EXPECT_TRUE(item->gameObject().activeSelf()) << item->gameObject().name();
        }
        player.SetPosition(start);
        // Let a plot's camera move end before the next purchase.
        for (int frame = 0; frame < 60 * 10 && GameManager::instance().gameState != GameState::Play; ++frame)
            world->Step();
    }
    EXPECT_TRUE(Switches().empty());

    BarManager& manager = BarManager::instance();
    auto unlocked = [](const UnlockPart& part) {
        return std::count_if(part.allPart().begin(), part.allPart().end(), [](const auto& pi) { return pi->isUnlock; });
    };
    EXPECT_EQ(unlocked(manager.wineSystem()->seatPart()), 51);
    EXPECT_EQ(unlocked(manager.wineSystem()->winePart()), 3);
    EXPECT_EQ(unlocked(manager.danceSystem()->seatPart()), 50);
    EXPECT_EQ(unlocked(manager.plotSystem()->plotPart()), 5);

    // Appearing tables and seats settle and carve.
    world->StepFrames(120);
    platform::NavigationSystem& nav = platform::NavigationSystem::Of(world->world());
    const Vector3 born = bar.guestBornPoint->position();
    auto reaches = [&nav](Vector3 from, Vector3 to, float within) {
        platform::NavMeshPath path;
        nav.CalculatePath(from, to, path);
        return path.status == platform::NavMeshPathStatus::PathComplete && !path.corners.empty() &&
               Vector3::Distance(path.corners.back(), to) <= within;
    };
    EXPECT_GT(nav.carvedObstacleCount(), 0);
    for (WineSeat* seat : bar.wineSeats)
        EXPECT_TRUE(reaches(born, seat->transform().position(), 0.5f)) << "wine seat " << seat->TemplateId;
    for (DanceSeat* seat : bar.danceSeats)
        EXPECT_TRUE(reaches(born, seat->transform().position(), 0.2f)) << "dance seat " << seat->TemplateId;
    for (Wine* wine : bar.wines)
        EXPECT_TRUE(reaches(born, wine->scangeCenter->position(), 0.2f)) << "station " << wine->TemplateId;
    EXPECT_TRUE(reaches(born, bar.checkPoint->position(), 0.5f));
    for (const LogLine& line : log.lines) EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
}

// ---- guest templates ----

class BarGuestTemplateTest : public ::testing::TestWithParam<int> {
protected:
    test::ShippedRoot shipped;
    test::TestWorld test;
};

TEST_P(BarGuestTemplateTest, HasWhatAGuestNeeds) {
    LogCapture log;
    RegisterGameComponents(test.world().registry());
    const std::string path = "Res/Prefab/Guest/guest" + std::to_string(GetParam());
    auto source = platform::Resources::LoadTemplate(path);
    ASSERT_NE(source, nullptr) << path;
    GameObject* g = test.world().Instantiate(*source);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->layer(), "Guest");
    EXPECT_NE(g->GetComponent<platform::SphereCollider>(), nullptr);

    auto* guest = g->GetComponent<Guest>();
    ASSERT_NE(guest, nullptr);
    ASSERT_NE(guest->winePoint, nullptr);
    EXPECT_EQ(guest->winePoint, g->transform().Find("WinePoint"));

    Transform* icon = g->transform().Find("Canvas/wineImg");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->gameObject().GetComponent<platform::Image>(), nullptr);

    auto* agent = g->GetComponent<platform::NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_NEAR(agent->speed, 2.0f, 0.5f);
    EXPECT_NEAR(agent->radius, 0.3f, 0.05f);
    EXPECT_LT(agent->stoppingDistance, 0.2f) << "dancers must come within 0.2 of their spot";

    auto* animator = g->GetComponent<platform::Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_TRUE(animator->HasParameter(platform::Animator::StringToHash("DanceBlend")));
    EXPECT_TRUE(animator->IsInState("Idle"));
    for (const char* state : {"Walk", "Sit", "Drink", "Dance", "Idle"}) {
        animator->SetTrigger(std::string("Is") + state);
        animator->Evaluate(0);
        EXPECT_TRUE(animator->IsInState(state)) << state;
    }
    for (const LogLine& line : log.lines) EXPECT_EQ(line.level, platform::LogLevel::Info) << line.text;
}

INSTANTIATE_TEST_SUITE_P(AllTypes, BarGuestTemplateTest, ::testing::Values(1, 2, 3, 4));

}  // namespace bar_scene_test
