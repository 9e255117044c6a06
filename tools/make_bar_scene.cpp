// Generates the bar's content: the scene Scenes/Bar.json, the four guest templates and the animator controllers.
//
// Layout (x to the right, z towards the entrance, y up; one unit is about a metre): a 24 x 20 room with the door
// in the front wall, a walkable apron outside it where guests appear, the checkout desk beside the door, the
// wine counter along the back wall, the dance floor in the back right, a grid of tables on the left and in the
// middle, the staff's spots behind the counter's right end and behind the desk.
//
// Price model. Income is bounded by the guests: at most one arrives per second, a drinking guest pays
// 10 x wine id + 10 tip, a dancer 10, and a seat turns over about every half minute. So early on the bar makes
// one or two gold a second and at its busiest some twenty. Prices grow geometrically along the order in which
// items are expected to be bought, so that each purchase pays for itself within minutes at first and within a
// quarter of an hour near the end: about 36,000 gold for every unlock, which beside the upgrade tables
// (about 207,000) opens the whole bar in a few hours of play. The two tutorial seats cost 40, the gold the
// tutorial's guests leave.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Math.h"

#include "JsonFile.h"

namespace {

using Json = tooljson::Json;
using platform::Quaternion;
using platform::Vector3;

// ---- JSON helpers ----

double SceneRound(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

Json SceneVec(Vector3 v) { return Json::array({SceneRound(v.x), SceneRound(v.y), SceneRound(v.z)}); }

// One object of a scene or template file.
class SceneNode {
public:
    explicit SceneNode(std::string name) { json_["name"] = std::move(name); }

    SceneNode& At(Vector3 p) {
        json_["position"] = SceneVec(p);
        return *this;
    }
    SceneNode& Turn(float yawDegrees) { return Rotate({0, yawDegrees, 0}); }
    SceneNode& Rotate(Vector3 euler) {
        if (euler.x != 0 || euler.y != 0 || euler.z != 0) json_["rotation"] = SceneVec(euler);
        return *this;
    }
    SceneNode& Scale(Vector3 s) {
        json_["scale"] = SceneVec(s);
        return *this;
    }
    SceneNode& Inactive() {
        json_["active"] = false;
        return *this;
    }
    SceneNode& Layer(const std::string& layer) {
        json_["layer"] = layer;
        return *this;
    }
    SceneNode& With(Json component) {
        json_["components"].push_back(std::move(component));
        return *this;
    }
    SceneNode& Add(SceneNode child) {
        json_["children"].push_back(std::move(child.json_));
        return *this;
    }
    Json Build() { return std::move(json_); }  // once, at the end

private:
    Json json_ = Json::object();
};

Json SceneComponent(const std::string& type) { return Json{{"type", type}}; }

Json SceneWalkable(Vector3 size) {
    Json c = SceneComponent("NavWalkable");
    c["size"] = SceneVec(size);
    return c;
}

Json SceneStatic(Vector3 size) {
    Json c = SceneComponent("NavStatic");
    c["size"] = SceneVec(size);
    return c;
}

// A box that carves the navmesh while shown, standing on the floor.
Json SceneObstacle(Vector3 size) {
    Json c = SceneComponent("NavMeshObstacle");
    c["shape"] = 1;
    c["center"] = SceneVec({0, size.y / 2, 0});
    c["size"] = SceneVec(size);
    c["carving"] = true;
    c["carveOnlyStationary"] = true;
    return c;
}

// Characters' bodies: a sphere around the hips, so overlap queries from floor points reach them.
Json SceneBodyCollider() {
    Json c = SceneComponent("SphereCollider");
    c["center"] = SceneVec({0, 0.5f, 0});
    c["radius"] = 0.5;
    return c;
}

Json SceneAnimator(const std::string& controller) {
    Json c = SceneComponent("Animator");
    c["controller"] = controller;
    return c;
}

Json SceneAgent(float speed, bool enabled) {
    Json c = SceneComponent("NavMeshAgent");
    if (!enabled) c["enabled"] = false;
    c["speed"] = SceneRound(speed);
    c["acceleration"] = 12;
    c["angularSpeed"] = 720;
    c["stoppingDistance"] = 0.05;
    c["radius"] = 0.3;
    c["height"] = 1.8;
    return c;
}

std::string ScenePath(const std::string& group, const std::string& name) { return "Bar/" + group + "/" + name; }

// ---- layout ----

constexpr float kBarHalfWidth = 12;  // x from -12 to 12
constexpr float kBarHalfDepth = 10;  // z from -10 to 10
constexpr float kBarWallThickness = 0.4f;
constexpr float kBarWallHeight = 3;
constexpr float kBarDoorLeft = 5.5f;  // the door gap in the front wall, 3 wide
constexpr float kBarDoorRight = 8.5f;
const Vector3 kBarGuestBornPoint{7, 0, 12.5f};
const Vector3 kBarCheckPoint{2.5f, 0, 7.1f};
const Vector3 kBarDeskCenter{2.5f, 0, 8.4f};
const Vector3 kBarDeskSize{2.4f, 1, 0.8f};
const Vector3 kBarCounterCenter{-2, 0, -8.3f};
const Vector3 kBarCounterSize{9.4f, 1.1f, 0.8f};
const float kBarStationX[3] = {1, -2, -5};  // wine 1, 2, 3 along the counter
constexpr float kBarStationReach = 1.5f;      // from the counter's middle line to the pick-up point
const Vector3 kBarPlayerStart{2, 0, 0.5f};
const Vector3 kBarCameraOffset{4.6f, 6.7f, 7.1f};
const Vector3 kBarUpgradeSwitch{3.2f, 0, 4};

// Tables stand on a grid of slots; chairs are a metre from the table's middle, facing it.
constexpr float kBarChairDistance = 1.0f;
const Vector3 kBarTableSize{1, 0.8f, 1};
constexpr float kBarPadObstacle = 0.5f;  // elsewhere a switch pad's obstacle is small: walkers pass close by
float BarSlotX(int column) { return -10 + 3.2f * static_cast<float>(column); }
float BarSlotZ(int row) { return -4.5f + 3.2f * static_cast<float>(row); }

enum class ChairSide { South, East, North, West };

struct BarTable {
    int column, row;
    std::vector<ChairSide> chairs;  // one per seat, in id order
    bool ownSwitchPerSeat = false;  // the tutorial's single seats
};

// In id order: table 1 holds seats 1-4, and so on. The tutorial's seats 5 and 40 sit at single tables on both
// sides of table 1, so that one camera view shows them both.
std::vector<BarTable> BarTables() {
    using enum ChairSide;
    const std::vector<ChairSide> four{South, East, North, West};
    return {
        {3, 2, four},              // seats 1-4, open from the start
        {3, 1, {East}, true},      // seat 5
        {2, 2, four},              // 6-9
        {2, 1, four},              // 10-13
        {2, 3, four},              // 14-17
        {3, 0, four},              // 18-21
        {2, 0, four},              // 22-25
        {1, 2, four},              // 26-29
        {1, 1, four},              // 30-33
        {1, 3, four},              // 34-37
        {2, 4, {South, North}},    // 38-39
        {3, 3, {East}, true},      // seat 40
        {1, 0, four},              // 41-44
        {0, 2, four},              // 45-48
        {0, 1, {South, East, North}},  // 49-51
    };
}

Vector3 BarChairOffset(ChairSide side) {
    switch (side) {
        case ChairSide::South: return {0, 0, -kBarChairDistance};
        case ChairSide::East: return {kBarChairDistance, 0, 0};
        case ChairSide::North: return {0, 0, kBarChairDistance};
        case ChairSide::West: return {-kBarChairDistance, 0, 0};
    }
    return {};
}

// The yaw that turns an object at `from` to face `to` on the floor.
float BarYawTowards(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    return static_cast<float>(std::atan2(d.x, d.z) * 180.0 / 3.14159265358979323846);
}

// Dance floor: 10 columns x 5 rows, 0.75 apart; a block of 10 spots is two columns.
constexpr int kBarDanceColumns = 10;
constexpr int kBarDanceRows = 5;
constexpr int kBarDanceBlocks = 5;
constexpr float kBarDanceSpacing = 0.75f;
const Vector3 kBarDanceOrigin{4.4f, 0, -6};
constexpr float kBarDancePadZ = -1.8f;  // the blocks' switches wait in a row in front of the floor

Vector3 BarDanceSpot(int column, int row) {
    return kBarDanceOrigin + Vector3{kBarDanceSpacing * static_cast<float>(column), 0,
                                     kBarDanceSpacing * static_cast<float>(row)};
}
float BarDanceBlockX(int block) {
    return kBarDanceOrigin.x + kBarDanceSpacing * (2.0f * static_cast<float>(block) + 0.5f);
}

struct BarPlot {
    Vector3 position;
    std::vector<std::pair<std::string, Vector3>> decor;  // named pieces and their scales
};

std::vector<BarPlot> BarPlots() {
    return {
        {{10.3f, 0, 8.3f}, {{"Planter", {0.8f, 0.5f, 0.8f}}, {"Palm", {0.3f, 2.2f, 0.3f}}}},
        {{BarSlotX(1), 0, BarSlotZ(4)}, {{"Sofa", {2, 0.6f, 0.8f}}, {"Lamp", {0.2f, 1.8f, 0.2f}}}},
        {{BarSlotX(0), 0, BarSlotZ(3)}, {{"Aquarium", {1.6f, 1.2f, 0.6f}}}},
        {{BarSlotX(0), 0, BarSlotZ(0)}, {{"Jukebox", {0.9f, 1.6f, 0.6f}}, {"Speaker", {0.5f, 1.2f, 0.5f}}}},
        {{10.3f, 0, 3}, {{"Statue", {0.6f, 2.4f, 0.6f}}, {"Plinth", {1, 0.4f, 1}}}},
    };
}

constexpr int kBarWaiterCount = 6;  // the highest waiter count of the upgrade table
constexpr int kBarCashierCount = 2;

// ---- prices ----

int BarRoundPrice(double price) { return static_cast<int>(std::lround(price / 10.0)) * 10; }
// Per seat of the t-th table bought after the tutorial's seats.
int BarSeatPrice(int tableRank) { return BarRoundPrice(60.0 * std::pow(1.3, tableRank)); }
int BarDanceBlockPrice(int block) { return 300 << block; }
const int kBarWinePrice[3] = {0, 400, 2000};
const int kBarPlotPrice[5] = {0, 200, 600, 1800, 5400};
constexpr int kBarTutorialSeatPrice = 40;

// UnlockType values.
constexpr int kBarUnlockPlot = 0;
constexpr int kBarUnlockWine = 1;
constexpr int kBarUnlockWineSeat = 2;
constexpr int kBarUnlockDanceSeat = 3;

// ---- the scene ----

class BarSceneBuilder {
public:
    Json Build() {
        SceneNode bar("Bar");
        bar.Add(Structure());
        bar.Add(Doors());
        bar.Add(SceneNode("GuestBornPoint").At(kBarGuestBornPoint).Turn(180));
        bar.Add(SceneNode("CheckPoint").At(kBarCheckPoint));
        bar.Add(Checkout());
        bar.Add(Wines());
        bar.Add(Tables());
        bar.Add(WineSeats());
        bar.Add(DanceFloor());
        bar.Add(DanceSeats());
        bar.Add(Plots());
        bar.Add(Switches());
        bar.Add(UpgradeSwitch());
        bar.Add(Waiters());
        bar.Add(Cashiers());
        bar.Add(Player());
        bar.With(BarComponent());

        Json scene;
        scene["objects"] = Json::array({bar.Build(), MainCamera()});
        return scene;
    }

private:
    // One unlock switch: its pad, the obstacle beside it and the items it sells.
    struct Switch {
        std::string name;
        Vector3 position;
        int price;
        std::vector<std::pair<int, std::string>> items;  // UnlockType, path
        // A pad where a table will stand blocks the table's whole footprint, so that nobody stands inside it when
        // it appears and carves the floor.
        Vector3 obstacle{kBarPadObstacle, 0.5f, kBarPadObstacle};
    };

    SceneNode Structure() {
        SceneNode node("Structure");
        const float depth = 2 * kBarHalfDepth, width = 2 * kBarHalfWidth;
        node.Add(SceneNode("Floor").At({0, -0.05f, 0}).With(SceneWalkable({width, 0.1f, depth})));
        const float doorMiddle = (kBarDoorLeft + kBarDoorRight) / 2;
        node.Add(SceneNode("Apron").At({doorMiddle, -0.05f, kBarHalfDepth + 1.5f}).With(SceneWalkable({6, 0.1f, 4})));
        const float t = kBarWallThickness, h = kBarWallHeight, outer = kBarHalfWidth + t / 2;
        auto wall = [&](const std::string& name, float x0, float x1, float z0, float z1) {
            node.Add(SceneNode(name)
                         .At({(x0 + x1) / 2, h / 2, (z0 + z1) / 2})
                         .With(SceneStatic({x1 - x0, h, z1 - z0})));
        };
        wall("BackWall", -outer, outer, -kBarHalfDepth - t / 2, -kBarHalfDepth + t / 2);
        wall("LeftWall", -kBarHalfWidth - t / 2, -kBarHalfWidth + t / 2, -kBarHalfDepth, kBarHalfDepth);
        wall("RightWall", kBarHalfWidth - t / 2, kBarHalfWidth + t / 2, -kBarHalfDepth, kBarHalfDepth);
        wall("FrontWallLeft", -outer, kBarDoorLeft, kBarHalfDepth - t / 2, kBarHalfDepth + t / 2);
        wall("FrontWallRight", kBarDoorRight, outer, kBarHalfDepth - t / 2, kBarHalfDepth + t / 2);
        node.Add(SceneNode("Counter")
                     .At(kBarCounterCenter + Vector3{0, kBarCounterSize.y / 2, 0})
                     .With(SceneStatic(kBarCounterSize)));
        node.Add(SceneNode("CheckoutDesk")
                     .At(kBarDeskCenter + Vector3{0, kBarDeskSize.y / 2, 0})
                     .With(SceneStatic(kBarDeskSize)));
        return node;
    }

    // Hinged at the door's sides; each leaf swings outwards when opened.
    SceneNode Doors() {
        const float leaf = (kBarDoorRight - kBarDoorLeft) / 2;
        SceneNode node("Doors");
        node.Add(SceneNode("LeftDoor")
                     .At({kBarDoorLeft, 0, kBarHalfDepth})
                     .Add(SceneNode("Leaf").At({leaf / 2, 1.1f, 0}).Scale({leaf, 2.2f, 0.1f})));
        node.Add(SceneNode("RightDoor")
                     .At({kBarDoorRight, 0, kBarHalfDepth})
                     .Add(SceneNode("Leaf").At({-leaf / 2, 1.1f, 0}).Scale({leaf, 2.2f, 0.1f})));
        return node;
    }

    SceneNode Checkout() {
        SceneNode node("Checkout");
        Json collider = SceneComponent("BoxCollider");
        collider["center"] = SceneVec({0, 0.15f, 0});
        collider["size"] = SceneVec({0.9f, 0.3f, 0.9f});
        node.Add(SceneNode("CheckOutGoldBox")
                     .At(kBarDeskCenter + Vector3{0, kBarDeskSize.y, 0})
                     .Layer("Gold")
                     .With(SceneComponent("InfiniteGoldBox"))
                     .With(collider));
        return node;
    }

    SceneNode Wines() {
        SceneNode node("Wines");
        for (int i = 0; i < 3; ++i) {
            const int id = i + 1;
            const Vector3 at{kBarStationX[i], 0, kBarCounterCenter.z};
            std::string name = "Wine" + std::to_string(id);
            std::string switchName;
            if (kBarWinePrice[i] > 0) {
                // Beside the station's pick-up point, towards the next station, clear of both.
                switchName = "UnlockWine" + std::to_string(id);
                const Vector3 pad = at + Vector3{-1.5f, 0, kBarStationReach};
                switches_.push_back({switchName, pad, kBarWinePrice[i], {{kBarUnlockWine, ScenePath("Wines", name)}}});
            }
            Json wine = ModelComponent("Wine", id, switchName);
            wine["wineModel"] = ScenePath("Wines", name) + "/WineModel";
            wine["scangeCenter"] = ScenePath("Wines", name) + "/ScangeCenter";
            wine["scangeRadius"] = 1.0;
            node.Add(SceneNode(name)
                         .At(at)
                         .Inactive()
                         .With(wine)
                         .Add(SceneNode("WineModel").At({0, kBarCounterSize.y, 0}))
                         .Add(SceneNode("ScangeCenter").At({0, 0, kBarStationReach})));
            wines_.push_back(ScenePath("Wines", name));
        }
        return node;
    }

    SceneNode Tables() {
        SceneNode node("Tables");
        int tableNumber = 0;
        for (const BarTable& table : BarTables()) {
            ++tableNumber;
            const Vector3 middle{BarSlotX(table.column), 0, BarSlotZ(table.row)};
            const std::string name = "Table" + std::to_string(tableNumber);
            node.Add(SceneNode(name)
                         .At(middle)
                         .Inactive()
                         .Add(SceneNode("Top").At({0, 0.75f, 0}).Scale({kBarTableSize.x, 0.05f, kBarTableSize.z}))
                         .Add(SceneNode("Obstacle").With(SceneObstacle(kBarTableSize))));
            tablePaths_.push_back(ScenePath("Tables", name));
        }
        return node;
    }

    SceneNode WineSeats() {
        SceneNode node("WineSeats");
        int id = 0;
        int tableRank = 0;  // tables for sale after the tutorial's seats
        int tableNumber = 0;
        for (const BarTable& table : BarTables()) {
            ++tableNumber;
            const Vector3 middle{BarSlotX(table.column), 0, BarSlotZ(table.row)};
            const int firstId = id + 1;
            const bool open = firstId <= 4;
            std::string tableSwitch;
            if (!open && !table.ownSwitchPerSeat) {
                const int lastId = firstId + static_cast<int>(table.chairs.size()) - 1;
                tableSwitch = "UnlockWineSeats" + std::to_string(firstId) + "_" + std::to_string(lastId);
                switches_.push_back({tableSwitch, middle,
                                     BarSeatPrice(tableRank) * static_cast<int>(table.chairs.size()), {},
                                     kBarTableSize});
                ++tableRank;
            }
            for (std::size_t c = 0; c < table.chairs.size(); ++c) {
                ++id;
                const Vector3 at = middle + BarChairOffset(table.chairs[c]);
                const std::string name = "WineSeat" + std::to_string(id);
                const std::string path = ScenePath("WineSeats", name);
                std::string switchName;
                if (table.ownSwitchPerSeat) {
                    switchName = "UnlockWineSeat" + std::to_string(id);
                    switches_.push_back(
                        {switchName, middle, kBarTutorialSeatPrice, {{kBarUnlockWineSeat, path}}, kBarTableSize});
                } else if (!open) {
                    switchName = tableSwitch;
                    FindSwitch(tableSwitch).items.push_back({kBarUnlockWineSeat, path});
                }
                Json seat = ModelComponent("WineSeat", id, switchName);
                // The first seat of a table brings the table in with it.
                seat["matchingObj"] = c == 0 ? Json(tablePaths_[static_cast<std::size_t>(tableNumber - 1)]) : Json();
                node.Add(SceneNode(name).At(at).Turn(BarYawTowards(at, middle)).Inactive().With(seat));
                wineSeats_.push_back(path);
            }
        }
        return node;
    }

    SceneNode DanceFloor() {
        SceneNode node("DanceFloor");
        for (int b = 0; b < kBarDanceBlocks; ++b) {
            const std::string name = "DanceTiles" + std::to_string(b + 1);
            const float middleZ = kBarDanceOrigin.z + kBarDanceSpacing * (kBarDanceRows - 1) / 2.0f;
            node.Add(SceneNode(name)
                         .At({BarDanceBlockX(b), 0, middleZ})
                         .Scale({2 * kBarDanceSpacing, 0.02f, kBarDanceRows * kBarDanceSpacing})
                         .Inactive());
            danceTiles_.push_back(ScenePath("DanceFloor", name));
        }
        return node;
    }

    SceneNode DanceSeats() {
        SceneNode node("DanceSeats");
        int id = 0;
        for (int b = 0; b < kBarDanceBlocks; ++b) {
            const int firstId = id + 1;
            const std::string switchName =
                "UnlockDanceSeats" + std::to_string(firstId) + "_" + std::to_string(firstId + 9);
            switches_.push_back({switchName, {BarDanceBlockX(b), 0, kBarDancePadZ}, BarDanceBlockPrice(b), {}});
            for (int column = 2 * b; column < 2 * b + 2; ++column) {
                for (int row = 0; row < kBarDanceRows; ++row) {
                    ++id;
                    const std::string name = "DanceSeat" + std::to_string(id);
                    const std::string path = ScenePath("DanceSeats", name);
                    FindSwitch(switchName).items.push_back({kBarUnlockDanceSeat, path});
                    Json seat = ModelComponent("DanceSeat", id, switchName);
                    seat["matchingObj"] = id == firstId ? Json(danceTiles_[static_cast<std::size_t>(b)]) : Json();
                    // The seat's gold box goes just above its first child, beside the dancer's feet.
                    node.Add(SceneNode(name)
                                 .At(BarDanceSpot(column, row))
                                 .Inactive()
                                 .With(seat)
                                 .Add(SceneNode("GoldSpot").At({0.3f, 0, 0.3f})));
                    danceSeats_.push_back(path);
                }
            }
        }
        return node;
    }

    SceneNode Plots() {
        SceneNode node("Plots");
        int id = 0;
        for (const BarPlot& plot : BarPlots()) {
            ++id;
            const std::string name = "Plot" + std::to_string(id);
            std::string switchName;
            if (kBarPlotPrice[id - 1] > 0) {
                // The plot has no obstacle of its own; its switch waits where it will stand.
                switchName = "UnlockPlot" + std::to_string(id);
                switches_.push_back({switchName, plot.position, kBarPlotPrice[id - 1],
                                     {{kBarUnlockPlot, ScenePath("Plots", name)}}});
            }
            // Facing the room, so that the camera looks at the plot from the room's side when it appears.
            SceneNode p(name);
            p.At(plot.position).Turn(BarYawTowards(plot.position, {0, 0, 0})).Inactive().With(
                ModelComponent("Plot", id, switchName));
            for (const auto& [piece, scale] : plot.decor) p.Add(SceneNode(piece).At({0, scale.y / 2, 0}).Scale(scale));
            node.Add(std::move(p));
            plots_.push_back(ScenePath("Plots", name));
        }
        return node;
    }

    SceneNode Switches() {
        SceneNode node("Switches");
        for (const Switch& s : switches_) {
            const std::string obstacleName = s.name + "Obstacle";
            Json c = SceneComponent("UnlockSwitch");
            Json types = Json::array(), models = Json::array();
            for (const auto& [type, path] : s.items) {
                types.push_back(type);
                models.push_back(path);
            }
            c["ulockTypes"] = types;
            c["ulockModels"] = models;
            c["obstacleObj"] = ScenePath("Switches", obstacleName);
            c["unlockGold"] = s.price;
            c["scangeRadius"] = 0.8;
            Json label = SceneComponent("TextLabel");
            label["text"] = std::to_string(s.price);
            label["size"] = 0.4;
            // The pad is flat (its height scale is 1/20): the label undoes that.
            node.Add(SceneNode(s.name).At(s.position).Scale({1, 0.05f, 1}).With(c).Add(
                SceneNode("Price").At({0, 2, 0}).Scale({1, 20, 1}).With(label)));
            node.Add(SceneNode(obstacleName)
                         .At(s.position)
                         .With(SceneObstacle(s.obstacle)));
        }
        return node;
    }

    SceneNode UpgradeSwitch() {
        Json c = SceneComponent("UpgradeSwitch");
        c["scangeRadius"] = 0.7;
        return SceneNode("UpgradeSwitch").At(kBarUpgradeSwitch).Inactive().With(c).Add(
            SceneNode("Pad").Scale({1.2f, 0.05f, 1.2f}));
    }

    // The tray's first four children are the bottom layer's bottle spots; the progress bar hangs overhead.
    static void AddWorkerParts(SceneNode& node) {
        SceneNode tray("Tray");
        tray.At({0, 1.0f, 0.45f}).Inactive();
        const Vector3 spots[4] = {{-0.12f, 0.05f, -0.12f}, {0.12f, 0.05f, -0.12f}, {-0.12f, 0.05f, 0.12f},
                                  {0.12f, 0.05f, 0.12f}};
        for (int i = 0; i < 4; ++i) tray.Add(SceneNode("Spot" + std::to_string(i + 1)).At(spots[i]));
        node.Add(std::move(tray));
        Json slider = SceneComponent("Slider");
        slider["minValue"] = 0;
        slider["maxValue"] = 1;
        slider["value"] = 0;
        Json text = SceneComponent("Text");
        text["text"] = "";
        node.Add(SceneNode("Canvas").At({0, 2.3f, 0}).Add(
            SceneNode("progress").Inactive().With(slider).Add(SceneNode("progressValue").With(text))));
    }

    Json WorkerComponent(const std::string& type, const std::string& path) {
        Json c = SceneComponent(type);
        c["scangeRadius"] = 1.0;
        c["trayObj"] = path + "/Tray";
        return c;
    }

    SceneNode Waiters() {
        SceneNode node("Waiters");
        for (int i = 0; i < kBarWaiterCount; ++i) {
            const std::string name = "Waiter" + std::to_string(i + 1);
            const std::string path = ScenePath("Waiters", name);
            SceneNode w(name);
            w.At({4.0f + 0.9f * static_cast<float>(i), 0, -9})
                .Layer("Waiter")
                .Inactive()
                .With(WorkerComponent("Waiter", path))
                .With(SceneAgent(3, true))
                .With(SceneBodyCollider())
                .With(SceneAnimator("Res/Anim/Worker"));
            AddWorkerParts(w);
            node.Add(std::move(w));
            waiters_.push_back(path);
        }
        return node;
    }

    SceneNode Cashiers() {
        SceneNode node("Cashiers");
        for (int i = 0; i < kBarCashierCount; ++i) {
            const std::string name = "Cashier" + std::to_string(i + 1);
            Json c = SceneComponent("Cashier");
            c["scangeRadius"] = 2.0;
            // Behind the desk, facing it, each within reach of the checkout's box.
            node.Add(SceneNode(name)
                         .At({kBarDeskCenter.x + (i == 0 ? -0.7f : 0.7f), 0, 9.3f})
                         .Turn(180)
                         .Inactive()
                         .With(c)
                         .With(SceneAnimator("Res/Anim/Worker")));
            cashiers_.push_back(ScenePath("Cashiers", name));
        }
        return node;
    }

    SceneNode Player() {
        SceneNode p("Player");
        // The player walks by the joystick: the agent only carries the speed.
        p.At(kBarPlayerStart)
            .Layer("Player")
            .With(WorkerComponent("Player", "Bar/Player"))
            .With(SceneAgent(5, false))
            .With(SceneBodyCollider())
            .With(SceneAnimator("Res/Anim/Worker"));
        AddWorkerParts(p);
        return p;
    }

    Json BarComponent() {
        Json c = SceneComponent("Bar");
        c["player"] = "Bar/Player";
        c["waiters"] = waiters_;
        c["cashiers"] = cashiers_;
        c["plots"] = plots_;
        c["wines"] = wines_;
        c["wineSeats"] = wineSeats_;
        c["danceSeats"] = danceSeats_;
        c["upgradeSwitch"] = "Bar/UpgradeSwitch";
        c["guestBornPoint"] = "Bar/GuestBornPoint";
        c["checkPoint"] = "Bar/CheckPoint";
        c["checkOutGoldBox"] = "Bar/Checkout/CheckOutGoldBox";
        c["leftDoor"] = "Bar/Doors/LeftDoor";
        c["rightDoor"] = "Bar/Doors/RightDoor";
        return c;
    }

    // Looks down at the player from the follow offset; the camera's follow takes over from here.
    static Json MainCamera() {
        const Vector3 at = kBarPlayerStart + kBarCameraOffset;
        const Vector3 euler = Quaternion::LookRotation(Vector3{} - kBarCameraOffset).EulerAngles();
        Json camera = SceneComponent("Camera");
        camera["fieldOfView"] = 60;
        camera["nearClipPlane"] = 0.3;
        camera["farClipPlane"] = 200;
        return SceneNode("Main Camera").At(at).Rotate(euler).With(camera).Build();
    }

    static Json ModelComponent(const std::string& type, int id, const std::string& switchName) {
        Json c = SceneComponent(type);
        c["TemplateId"] = id;
        c["matchingUnlockSwitch"] = switchName.empty() ? Json() : Json(ScenePath("Switches", switchName));
        return c;
    }

    Switch& FindSwitch(const std::string& name) {
        for (Switch& s : switches_)
            if (s.name == name) return s;
        std::fprintf(stderr, "make_bar_scene: no switch %s\n", name.c_str());
        std::exit(1);
    }

    std::vector<Switch> switches_;
    std::vector<std::string> tablePaths_, danceTiles_;
    std::vector<std::string> waiters_, cashiers_, plots_, wines_, wineSeats_, danceSeats_;
};

// ---- guests and animators ----

Json BarController(const std::vector<std::string>& triggers, const std::string& blend,
                   const std::vector<std::string>& states) {
    Json c;
    c["parameters"] = Json::array();
    for (const std::string& t : triggers) c["parameters"].push_back({{"name", t}, {"type", "Trigger"}});
    c["parameters"].push_back({{"name", blend}, {"type", "Float"}, {"default", 0}});
    c["states"] = states;
    c["entry"] = states.front();
    c["transitions"] = Json::array();
    // Every state is entered from any other by its trigger, "Is" + the state's name.
    for (const std::string& s : states) {
        c["transitions"].push_back(
            {{"from", "Any"}, {"to", s}, {"conditions", Json::array({{{"parameter", "Is" + s}}})}});
    }
    return c;
}

// The four guests differ in pace and build.
struct BarGuestLook {
    float speed;
    float height;
};
const BarGuestLook kBarGuests[4] = {{2.0f, 1.0f}, {1.8f, 0.95f}, {2.2f, 1.05f}, {1.9f, 1.0f}};

Json BarGuestTemplate(int type) {
    const BarGuestLook& look = kBarGuests[type - 1];
    Json guest = SceneComponent("Guest");
    guest["winePoint"] = "WinePoint";
    // The wine bubble is drawn in the room above the head: a world-space canvas, an icon 0.6 units square that
    // takes no pointer hits.
    Json canvas = SceneComponent("Canvas");
    canvas["renderMode"] = 1;
    Json iconRect = SceneComponent("RectTransform");
    iconRect["sizeDelta"] = Json::array({0.6, 0.6});
    iconRect["pivot"] = Json::array({0.5, 0.5});
    Json image = SceneComponent("Image");
    image["sprite"] = "";
    image["raycastTarget"] = false;
    SceneNode root("Guest" + std::to_string(type));
    root.Layer("Guest")
        .With(guest)
        .With(SceneAgent(look.speed, true))
        .With(SceneAnimator("Res/Anim/Guest"))
        .With(SceneBodyCollider())
        .Add(SceneNode("Body").At({0, 0.9f * look.height, 0}).Scale({0.5f, 1.8f * look.height, 0.4f}))
        .Add(SceneNode("WinePoint").At({0.25f, 1.1f * look.height, 0.3f}))
        .Add(SceneNode("Canvas").At({0, 2.3f * look.height, 0}).With(canvas).Add(
            SceneNode("wineImg").With(iconRect).With(image)));
    return root.Build();
}

// A value is written on one line when it holds no object with objects or lists of objects inside: components,
// vectors and reference lists stay on their line, object trees are indented.
bool BarIsFlat(const Json& value) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            if (member.is_object() || (member.is_array() && !member.empty() && member.front().is_object())) return false;
        return true;
    }
    if (value.is_array()) {
        for (const Json& element : value)
            if (element.is_object() || element.is_array()) return element.is_array() && BarIsFlat(element);
        return true;
    }
    return true;
}

bool BarOneLine(const Json& value) {
    if (!BarIsFlat(value) || (value.is_array() && !value.empty() && value.front().is_object())) return false;
    // A long list of references reads better one per line.
    return !value.is_array() || value.dump().size() <= 160;
}

bool BarWrite(const std::filesystem::path& file, const Json& json) {
    return tooljson::WriteFile("make_bar_scene", file, json, BarOneLine);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bar_scene <res folder>\n");
        return 2;
    }
    const std::filesystem::path res = argv[1];
    bool ok = BarWrite(res / "Scenes" / "Bar.json", BarSceneBuilder().Build());
    for (int type = 1; type <= 4; ++type)
        ok = BarWrite(res / "Res" / "Prefab" / "Guest" / ("guest" + std::to_string(type) + ".json"),
                      BarGuestTemplate(type)) && ok;
    ok = BarWrite(res / "Res" / "Anim" / "Guest.json",
                  BarController({"IsIdle", "IsWalk", "IsSit", "IsDrink", "IsDance"}, "DanceBlend",
                                {"Idle", "Walk", "Sit", "Drink", "Dance"})) && ok;
    ok = BarWrite(res / "Res" / "Anim" / "Worker.json",
                  BarController({"IsIdle", "IsWalk", "IsDance"}, "BehaviorBlend", {"Idle", "Walk", "Dance"})) && ok;
    return ok ? 0 : 1;
}
