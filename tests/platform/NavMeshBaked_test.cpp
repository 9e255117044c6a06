// The navmesh shipped beside a scene: taken when it is the scene's, giving the very navmesh a build gives, carved
// tiles included; a stale, missing or damaged one is built anew, and the data folder's cache comes first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/FileSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Resources.h"
#include "platform/scene/World.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using platform::NavigationSystem;
using platform::NavMeshHit;
using platform::NavMeshPath;
using platform::Vector3;
using BakedSource = platform::NavigationSystem::Source;

constexpr const char* kBakedScene = "Scenes/Test.navmesh";

// What a navmesh answers, for comparing two of them: the corners of routes across the room both ways, where points
// snap to and where straight walks stop.
struct BakedAnswers {
    std::vector<std::vector<Vector3>> routes;
    std::vector<Vector3> snapped;
    std::vector<Vector3> stops;
    bool operator==(const BakedAnswers&) const = default;
};

// A floor of several tiles, a wall, and carving obstacles (boxes, one turned, and a capsule) spread over the tiles.
class BakedRoom {
public:
    struct Layout {
        float wallX = 0;
        Vector3 firstObstacle{-4, 0.5f, 3};
    };

    explicit BakedRoom(const Layout& layout) {
        Floor(-10, 10, -8, 8);
        Wall({layout.wallX, 1, 0}, {0.4f, 2, 10});
        first = &Obstacle(layout.firstObstacle, {1.2f, 1, 0.8f}, 0);
        Obstacle({5, 0.5f, -3}, {2, 1, 0.6f}, 30);
        Obstacle({-6, 0.5f, -5}, {0.8f, 1, 0.8f}, 0).shape = platform::NavMeshObstacleShape::Capsule;
        Obstacle({7, 0.5f, 5}, {1, 1, 1}, 0);
    }
    NavigationSystem& nav() { return NavigationSystem::Of(test.world()); }
    platform::NavMeshObstacle* first = nullptr;
    void Step(int frames) { test.StepFrames(frames); }

    BakedAnswers Answers() {
        BakedAnswers a;
        for (float z = -7; z <= 7; z += 2.5f) {
            for (float x : {-9.0f, 9.0f}) {
                NavMeshPath path;
                nav().CalculatePath({x, 0, z}, {-x, 0, -z * 0.5f}, path);
                a.routes.push_back(path.corners);
            }
            for (float x = -9; x <= 9; x += 3) {
                NavMeshHit hit;
                nav().SamplePosition({x, 0.5f, z}, 1.5f, hit);
                a.snapped.push_back(hit.position);
                nav().Raycast({x, 0, z}, {x + 4, 0, z + 1}, hit);
                a.stops.push_back(hit.position);
            }
        }
        return a;
    }

private:
    void Floor(float minX, float maxX, float minZ, float maxZ) {
        platform::GameObject& g = test.world().CreateGameObject("Floor");
        g.transform().SetPosition({(minX + maxX) / 2, -0.05f, (minZ + maxZ) / 2});
        g.AddComponent<platform::NavWalkable>().size = {maxX - minX, 0.1f, maxZ - minZ};
    }
    void Wall(Vector3 center, Vector3 size) {
        platform::GameObject& g = test.world().CreateGameObject("Wall");
        g.transform().SetPosition(center);
        g.AddComponent<platform::NavStatic>().size = size;
    }
    platform::NavMeshObstacle& Obstacle(Vector3 at, Vector3 size, float yawDegrees) {
        platform::GameObject& g = test.world().CreateGameObject("Obstacle");
        g.transform().SetPosition(at);
        g.transform().SetRotation(platform::Quaternion::Euler(0, yawDegrees, 0));
        auto& obstacle = g.AddComponent<platform::NavMeshObstacle>();
        obstacle.size = size;
        obstacle.radius = size.x / 2;
        obstacle.height = size.y;
        return obstacle;
    }

    test::TestWorld test;
};

class NavMeshBakedTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "res" / "Scenes");
        platform::Resources::SetRoot(dir_ / "res");
        baked_ = (dir_ / "res" / kBakedScene).string();
        cache_ = (dir_ / "navmesh.cache").string();
        listener_ = platform::Log::AddListener([this](const std::string& text, const std::string&, platform::LogLevel level) {
            if (level >= platform::LogLevel::Warning) warnings_.push_back(text);
        });
    }
    void TearDown() override {
        platform::Log::RemoveListener(listener_);
        platform::Resources::SetRoot({});
    }

    // A room built from scratch; its answers before carving and after the first frame carved, and the file the
    // generator would ship for it.
    struct Reference {
        BakedAnswers uncarved, carved;
        std::string file;
    };
    Reference BuildFromScratch(const BakedRoom::Layout& layout = {}) {
        Reference r;
        auto room = std::make_unique<BakedRoom>(layout);
        room->nav().keepCarvedTiles = true;
        EXPECT_TRUE(room->nav().Build());
        EXPECT_EQ(room->nav().builtFrom(), BakedSource::Built);
        r.uncarved = room->Answers();
        room->Step(1);
        EXPECT_EQ(room->nav().carvedObstacleCount(), 4);
        r.carved = room->Answers();
        r.file = room->nav().BakedFile();
        return r;
    }
    // A room as the game starts one: the data folder's cache, else the shipped file.
    std::unique_ptr<BakedRoom> Start(const BakedRoom::Layout& layout = {}, bool withCache = false) {
        auto room = std::make_unique<BakedRoom>(layout);
        room->nav().bakedResource = kBakedScene;
        if (withCache) room->nav().cacheFile = cache_;
        EXPECT_TRUE(room->nav().Build());
        return room;
    }
    void Ship(const std::string& bytes) {
        std::ofstream out(baked_, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string Read(const std::string& file) { return platform::fs::ReadFile(file).value_or(""); }

    test::TempFolder folder_{"navbaked"};
    std::filesystem::path dir_ = folder_.path();
    std::string baked_;
    std::string cache_;
    platform::Log::ListenerId listener_ = 0;
    std::vector<std::string> warnings_;
};

TEST_F(NavMeshBakedTest, TheShippedFileGivesTheBuiltNavmeshAndItsCarvedTiles) {
    const Reference built = BuildFromScratch();
    ASSERT_GT(built.file.size(), 1000u);
    ASSERT_GT(built.uncarved.routes.size(), 4u);
    ASSERT_NE(built.uncarved, built.carved) << "the obstacles change the routes";
    Ship(built.file);

    auto room = Start();
    EXPECT_EQ(room->nav().builtFrom(), BakedSource::Baked);
    EXPECT_FALSE(room->nav().builtFromCache());
    EXPECT_TRUE(room->nav().BakedFile().empty()) << "nothing built, nothing kept";
    EXPECT_EQ(room->Answers(), built.uncarved);
    room->Step(1);
    EXPECT_EQ(room->nav().carvedObstacleCount(), 4);
    EXPECT_GT(room->nav().carvedTilesTaken(), 0) << "the first carving takes the shipped tiles";
    EXPECT_EQ(room->Answers(), built.carved);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(NavMeshBakedTest, ALaterOrDifferentCarvingBuildsWhatItDoesNotFind) {
    Ship(BuildFromScratch().file);
    // One obstacle a little aside, in the tiles it stood in: those are built, the others taken, as the build has it.
    const BakedRoom::Layout moved{.firstObstacle = {-3.4f, 0.5f, 3.6f}};
    const Reference expected = BuildFromScratch(moved);
    auto room = Start(moved);
    ASSERT_EQ(room->nav().builtFrom(), BakedSource::Baked) << "obstacles are not part of the key";
    room->Step(1);
    EXPECT_EQ(room->Answers(), expected.carved);
    const int taken = room->nav().carvedTilesTaken();
    EXPECT_GT(taken, 0);

    // Lifting an obstacle later carves with a set of obstacles the file does not hold.
    NavMeshHit hit;
    EXPECT_FALSE(room->nav().SamplePosition({-3.4f, 0, 3.6f}, 0.05f, hit)) << "carved where it stands now";
    room->first->carving = false;
    room->Step(1);
    EXPECT_EQ(room->nav().carvedObstacleCount(), 3);
    EXPECT_TRUE(room->nav().SamplePosition({-3.4f, 0, 3.6f}, 0.05f, hit)) << "its hole is gone";
    EXPECT_EQ(room->nav().carvedTilesTaken(), taken) << "no tile carved that way was shipped";
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(NavMeshBakedTest, AStaleOrMissingFileIsBuiltQuietlyAndTheCacheWrittenAsWithout) {
    const Reference built = BuildFromScratch();
    {
        auto room = Start({}, true);
        EXPECT_EQ(room->nav().builtFrom(), BakedSource::Built) << "nothing shipped";
        EXPECT_TRUE(std::filesystem::exists(cache_));
    }
    std::filesystem::remove(cache_);
    Ship(built.file);
    const BakedRoom::Layout changed{.wallX = 1};
    const Reference changedBuilt = BuildFromScratch(changed);
    auto room = Start(changed, true);
    EXPECT_EQ(room->nav().builtFrom(), BakedSource::Built) << "the scene changed since the file was made";
    EXPECT_EQ(room->Answers(), changedBuilt.uncarved);
    EXPECT_TRUE(std::filesystem::exists(cache_)) << "a build writes the data folder's cache as ever";
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(NavMeshBakedTest, ADamagedFileIsAWarningNamingItThenABuild) {
    const Reference built = BuildFromScratch();
    const std::string good = built.file;
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x21);
    std::string hugeSize = good;
    for (int i = 20; i < 24; ++i) hugeSize[static_cast<std::size_t>(i)] = '\xff';  // the first layer's size
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() - 100)},
        {"a flipped byte", flipped},
        {"a size past the end", hugeSize},
        {"not a navmesh", std::string(300, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings_.clear();
        Ship(c.bytes);
        auto room = Start();
        EXPECT_EQ(room->nav().builtFrom(), BakedSource::Built);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find("shipped navmesh"), std::string::npos) << warnings_[0];
        EXPECT_NE(warnings_[0].find("damaged"), std::string::npos) << warnings_[0];
        EXPECT_NE(warnings_[0].find(kBakedScene), std::string::npos) << warnings_[0];
        EXPECT_EQ(room->Answers(), built.uncarved);
        room->Step(1);
        EXPECT_EQ(room->nav().carvedTilesTaken(), 0);
        EXPECT_EQ(room->Answers(), built.carved);
    }
}

TEST_F(NavMeshBakedTest, TheDataFoldersCacheComesFirstAndAStaleOneYieldsQuietly) {
    const Reference built = BuildFromScratch();
    Ship(built.file);
    {
        // A sound cache is taken over the shipped file.
        auto first = std::make_unique<BakedRoom>(BakedRoom::Layout{});
        first->nav().cacheFile = cache_;
        ASSERT_TRUE(first->nav().Build());
        first.reset();
        auto room = Start({}, true);
        EXPECT_EQ(room->nav().builtFrom(), BakedSource::Cache);
        EXPECT_EQ(room->Answers(), built.uncarved);
        room->Step(1);
        EXPECT_EQ(room->Answers(), built.carved);
    }
    {
        // A cache of another scene yields to the shipped file and is left as it is.
        auto other = std::make_unique<BakedRoom>(BakedRoom::Layout{.wallX = -2});
        other->nav().cacheFile = cache_;
        ASSERT_TRUE(other->nav().Build());
        other.reset();
        const std::string stale = Read(cache_);
        auto room = Start({}, true);
        EXPECT_EQ(room->nav().builtFrom(), BakedSource::Baked);
        EXPECT_EQ(Read(cache_), stale);
        EXPECT_TRUE(warnings_.empty());
    }
    {
        // A damaged cache is its warning; the shipped file still serves.
        std::ofstream(cache_, std::ios::binary | std::ios::trunc) << "garbage";
        auto room = Start({}, true);
        EXPECT_EQ(room->nav().builtFrom(), BakedSource::Baked);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find("navmesh cache"), std::string::npos) << warnings_[0];
    }
}

TEST_F(NavMeshBakedTest, TheFileIsTheSameBytesEveryTime) {
    const std::string first = BuildFromScratch().file;
    EXPECT_EQ(BuildFromScratch().file, first);
    Ship(first);
    // Made from a start that took the file, nothing is kept: only a build from scratch makes the file.
    auto room = Start();
    ASSERT_EQ(room->nav().builtFrom(), BakedSource::Baked);
    room->nav().keepCarvedTiles = true;
    room->nav().bakedResource.clear();
    ASSERT_TRUE(room->nav().Build());
    room->Step(1);
    EXPECT_EQ(room->nav().BakedFile(), first);
}

}  // namespace
