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
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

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

// ---- looks: one mesh renderer per object ----

// A mesh renderer with the settings most pieces change; the others are set on the result.
Json SceneMesh(const std::string& mesh, Vector3 size, const std::string& color, Vector3 center = {}) {
    Json c = SceneComponent("MeshRenderer");
    c["mesh"] = mesh;
    c["size"] = SceneVec(size);
    if (center.x != 0 || center.y != 0 || center.z != 0) c["center"] = SceneVec(center);
    c["color"] = color;
    return c;
}
Json SceneSmooth(Json c) {
    c["shading"] = "Smooth";
    return c;
}
Json SceneBevel(Json c, float bevel) {
    c["bevel"] = SceneRound(bevel);
    return c;
}
Json SceneGlow(Json c, float emission) {
    c["emission"] = SceneRound(emission);
    return c;
}
Json SceneNoShadow(Json c) {
    c["castShadows"] = false;
    return c;
}
Json SceneTurned(Json c, Vector3 euler) {
    c["rotation"] = SceneVec(euler);
    return c;
}
Json ScenePart(Json c, const std::string& part) {
    c["part"] = part;
    return c;
}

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

// The player shows through whatever stands between it and the camera, as a light shape in its own warm yellow.
Json SceneSilhouette() {
    Json c = SceneComponent("Silhouette");
    c["color"] = "#FFE27ACC";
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
constexpr float kBarStationRadius = 1.0f;     // the pick-up area round that point
const char* const kBarWineColours[3] = {"#B3263A", "#E0A33A", "#7B3DB5"};
constexpr float kBarSwitchRadius = 0.8f;        // how close the player must come to an unlock switch
constexpr float kBarUpgradeSwitchRadius = 0.7f;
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
        bar.Add(Decor());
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
        node.Add(Floor(SceneNode("Floor").At({0, -0.05f, 0}).With(SceneWalkable({width, 0.1f, depth}))));
        const float doorMiddle = (kBarDoorLeft + kBarDoorRight) / 2;
        node.Add(SceneNode("Apron")
                     .At({doorMiddle, -0.05f, kBarHalfDepth + 1.5f})
                     .With(SceneWalkable({6, 0.1f, 4}))
                     .With(SceneNoShadow(SceneMesh("Box", {6, 0.1f, 4}, "#6B4A35"))));
        const float t = kBarWallThickness, h = kBarWallHeight, outer = kBarHalfWidth + t / 2;
        // The walls towards the camera stay low, so they frame the room without hiding it.
        auto wall = [&](const std::string& name, float x0, float x1, float z0, float z1, bool low) {
            const Vector3 size{x1 - x0, h, z1 - z0};
            SceneNode w(name);
            w.At({(x0 + x1) / 2, h / 2, (z0 + z1) / 2}).With(SceneStatic(size));
            if (low) {
                w.With(SceneBevel(SceneMesh("Box", {size.x, 0.7f, size.z}, "#7A4329", {0, 0.35f - h / 2, 0}), 0.02f));
            } else {
                // Drawn taller than they stand for the walkers, so the camera never looks over them into the dark.
                const float shown = 7;
                w.With(SceneMesh("Box", {size.x, shown, size.z}, "#EAD3AE", {0, (shown - h) / 2, 0}));
                // A wooden wainscot along the bottom and a rail on top of it.
                w.Add(SceneNode("Wainscot").With(
                    SceneMesh("Box", {size.x + 0.04f, 1.1f, size.z + 0.04f}, "#8A4B2C", {0, 0.55f - h / 2, 0})));
                w.Add(SceneNode("Rail").With(SceneBevel(
                    SceneMesh("Box", {size.x + 0.1f, 0.08f, size.z + 0.1f}, "#5E3220", {0, 1.12f - h / 2, 0}), 0.1f)));
            }
            node.Add(std::move(w));
        };
        wall("BackWall", -outer, outer, -kBarHalfDepth - t / 2, -kBarHalfDepth + t / 2, false);
        wall("LeftWall", -kBarHalfWidth - t / 2, -kBarHalfWidth + t / 2, -kBarHalfDepth, kBarHalfDepth, false);
        wall("RightWall", kBarHalfWidth - t / 2, kBarHalfWidth + t / 2, -kBarHalfDepth, kBarHalfDepth, true);
        wall("FrontWallLeft", -outer, kBarDoorLeft, kBarHalfDepth - t / 2, kBarHalfDepth + t / 2, true);
        wall("FrontWallRight", kBarDoorRight, outer, kBarHalfDepth - t / 2, kBarHalfDepth + t / 2, true);
        SceneNode counter("Counter");
        counter.At(kBarCounterCenter + Vector3{0, kBarCounterSize.y / 2, 0})
            .With(SceneStatic(kBarCounterSize))
            .With(SceneBevel(SceneMesh("Box", kBarCounterSize - Vector3{0.1f, 0, 0.1f}, "#6A321E"), 0.04f));
        counter.Add(SceneNode("CounterTop").With(SceneBevel(
            SceneMesh("Box", {kBarCounterSize.x + 0.2f, 0.08f, kBarCounterSize.z + 0.2f}, "#A65A32",
                      {0, kBarCounterSize.y / 2, 0}),
            0.08f)));
        // A brass foot rail: a cylinder laid along the counter.
        counter.Add(SceneNode("FootRail").With(SceneTurned(
            SceneMesh("Cylinder", {0.06f, kBarCounterSize.x, 0.06f}, "#D9A441",
                      {0, 0.2f - kBarCounterSize.y / 2, kBarCounterSize.z / 2 + 0.12f}),
            {0, 0, 90})));
        counter.Add(SceneNode("Panels").With(SceneMesh("Box", {kBarCounterSize.x - 0.3f, 0.7f, 0.02f}, "#7E3E24",
                                                       {0, -0.05f, kBarCounterSize.z / 2})));
        node.Add(std::move(counter));
        node.Add(SceneNode("CheckoutDesk")
                     .At(kBarDeskCenter + Vector3{0, kBarDeskSize.y / 2, 0})
                     .With(SceneStatic(kBarDeskSize))
                     .With(SceneBevel(SceneMesh("Box", kBarDeskSize, "#6A321E"), 0.05f))
                     .Add(SceneNode("DeskTop").With(SceneBevel(
                         SceneMesh("Box", {kBarDeskSize.x + 0.15f, 0.07f, kBarDeskSize.z + 0.15f}, "#B4683A",
                                   {0, kBarDeskSize.y / 2, 0}),
                         0.08f))));
        // The street around the room, drawn only: where the camera follows the player to the door it sees the
        // ground outside instead of the void.
        node.Add(SceneNode("Street")
                     .At({0, -0.16f, 0})
                     .With(SceneNoShadow(SceneMesh("Box", {90, 0.1f, 90}, "#3B2D26"))));
        return node;
    }

    // Planks along z in a few warm tones with staggered joints, over a dark base that shows in the gaps.
    static SceneNode Floor(SceneNode floor) {
        const float width = 2 * kBarHalfWidth, depth = 2 * kBarHalfDepth;
        floor.With(SceneNoShadow(SceneMesh("Box", {width, 0.1f, depth}, "#4A2A1A", {0, -0.02f, 0})));
        const char* tones[5] = {"#B9773F", "#A7663A", "#C4844A", "#9C5C33", "#B06E3C"};
        const float plank = 0.8f, gap = 0.025f;
        const int strips = static_cast<int>(width / plank);
        int n = 0;
        for (int i = 0; i < strips; ++i) {
            const float x = -kBarHalfWidth + plank * (static_cast<float>(i) + 0.5f);
            // Joints move along the strips, so no two neighbours break at the same place.
            float z = -kBarHalfDepth;
            const float first = 2.0f + static_cast<float>((i * 7) % 5);
            float length = first;
            while (z < kBarHalfDepth - 0.01f) {
                const float end = std::min(z + length, kBarHalfDepth);
                const Vector3 size{plank - gap, 0.1f, end - z - gap};
                ++n;
                floor.Add(SceneNode("Plank" + std::to_string(n))
                              .At({x, 0, (z + end) / 2})
                              .With(SceneNoShadow(SceneMesh("Box", size, tones[(i * 3 + n) % 5]))));
                z = end;
                length = 6.5f;
            }
        }
        return floor;
    }

    // Hinged at the door's sides; each leaf swings outwards when opened.
    SceneNode Doors() {
        const float leaf = (kBarDoorRight - kBarDoorLeft) / 2;
        SceneNode node("Doors");
        node.Add(SceneNode("LeftDoor")
                     .At({kBarDoorLeft, 0, kBarHalfDepth})
                     .Add(SceneNode("Leaf").At({leaf / 2, 1.1f, 0}).Scale({leaf, 2.2f, 0.1f}).With(DoorLook())));
        node.Add(SceneNode("RightDoor")
                     .At({kBarDoorRight, 0, kBarHalfDepth})
                     .Add(SceneNode("Leaf").At({-leaf / 2, 1.1f, 0}).Scale({leaf, 2.2f, 0.1f}).With(DoorLook())));
        return node;
    }

    // The leaf is scaled to its size: the mesh fills it.
    static Json DoorLook() { return SceneBevel(SceneMesh("Box", {1, 1, 1}, "#5C2F1C"), 0.04f); }

    SceneNode Checkout() {
        SceneNode node("Checkout");
        Json collider = SceneComponent("BoxCollider");
        collider["center"] = SceneVec({0, 0.15f, 0});
        collider["size"] = SceneVec({0.9f, 0.3f, 0.9f});
        node.Add(SceneNode("CheckOutGoldBox")
                     .At(kBarDeskCenter + Vector3{0, kBarDeskSize.y, 0})
                     .Layer("Gold")
                     .With(SceneComponent("InfiniteGoldBox"))
                     .With(collider)
                     .With(SceneBevel(SceneMesh("Box", {0.9f, 0.06f, 0.9f}, "#8B5A2B", {0, 0.03f, 0}), 0.1f)));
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
            wine["scangeRadius"] = kBarStationRadius;
            node.Add(SceneNode(name)
                         .At(at)
                         .Inactive()
                         .With(wine)
                         .Add(WineStationLook(SceneNode("WineModel").At({0, kBarCounterSize.y, 0}), i))
                         .Add(SceneNode("ScangeCenter")
                                  .At({0, 0, kBarStationReach})
                                  .Add(FloorRing(kBarStationRadius, kBarWineColours[i]))));
            wines_.push_back(ScenePath("Wines", name));
        }
        return node;
    }

    // Where a station hands out its wine: a dashed ring on the floor in the wine's colour, of the pick-up radius, so
    // that a worker whose body touches it is served. Drawn only: no collider, no obstacle.
    static SceneNode FloorRing(float radius, const std::string& colour) {
        SceneNode ring("Zone");
        constexpr int kDashes = 20;
        const float dash = 2 * 3.14159265f * radius / kDashes * 0.6f;
        for (int k = 0; k < kDashes; ++k) {
            const float a = 2 * 3.14159265f * static_cast<float>(k) / kDashes;
            // Along the circle: the dash's long side faces the tangent.
            ring.Add(SceneNode("Dash" + std::to_string(k + 1))
                         .At({radius * std::sin(a), 0, radius * std::cos(a)})
                         .Turn(a * 180 / 3.14159265f + 90)
                         .With(SceneNoShadow(SceneGlow(SceneMesh("Box", {0.12f, 0.02f, dash}, colour, {0, 0.01f, 0}), 0.5f))));
        }
        return ring;
    }

    // A keg of the station's wine with its bottles beside it; the whole model pulses while the station works.
    static SceneNode WineStationLook(SceneNode model, int wine) {
        const char* const* colours = kBarWineColours;
        model.Add(SceneNode("Keg").With(SceneMesh("Cylinder", {0.5f, 0.55f, 0.5f}, "#8A4B2C", {0, 0.28f, -0.1f})));
        model.Add(SceneNode("KegBand").With(
            SceneMesh("Cylinder", {0.52f, 0.06f, 0.52f}, colours[wine], {0, 0.42f, -0.1f})));
        for (int b = 0; b < 3; ++b) {
            const float x = -0.45f + 0.15f * static_cast<float>(b) + (b == 1 ? 0.9f : 0.0f);
            model.Add(SceneNode("Bottle" + std::to_string(b + 1))
                          .At({x, 0, 0.15f})
                          .With(SceneSmooth(SceneMesh("Cylinder", {0.11f, 0.26f, 0.11f}, colours[wine], {0, 0.13f, 0})))
                          .Add(SceneNode("Neck").With(
                              SceneMesh("Cylinder", {0.045f, 0.11f, 0.045f}, "#2B1A14", {0, 0.31f, 0}))));
        }
        return model;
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
                         .Add(SceneNode("Top")
                                  .At({0, 0.75f, 0})
                                  .Scale({kBarTableSize.x, 0.05f, kBarTableSize.z})
                                  .With(SceneMesh("Cylinder", {1.2f, 1, 1.2f}, "#D89A55")))
                         .Add(SceneNode("Obstacle").With(SceneObstacle(kBarTableSize)))
                         .Add(SceneNode("Leg").With(SceneMesh("Cylinder", {0.14f, 0.74f, 0.14f}, "#4A2618", {0, 0.37f, 0})))
                         .Add(SceneNode("Foot").With(SceneMesh("Cylinder", {0.6f, 0.05f, 0.6f}, "#4A2618", {0, 0.025f, 0})))
                         .Add(SceneNode("Candle").With(SceneGlow(
                             SceneSmooth(SceneMesh("Cylinder", {0.08f, 0.12f, 0.08f}, "#FFF1D0", {0, 0.84f, 0})), 0.7f))));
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
                node.Add(ChairLook(SceneNode(name).At(at).Turn(BarYawTowards(at, middle)).Inactive().With(seat), id));
                wineSeats_.push_back(path);
            }
        }
        return node;
    }

    // Facing the table (+z): seat, back away from it, four legs. Warm colours in turn, as a painted set.
    static SceneNode ChairLook(SceneNode chair, int id) {
        const char* colours[3] = {"#E8B33A", "#E0703A", "#C9473A"};
        const char* colour = colours[id % 3];
        chair.Add(SceneNode("ChairSeat").With(SceneBevel(SceneMesh("Box", {0.5f, 0.07f, 0.48f}, colour, {0, 0.42f, 0}), 0.08f)));
        chair.Add(SceneNode("ChairBack").With(
            SceneBevel(SceneMesh("Box", {0.5f, 0.5f, 0.07f}, colour, {0, 0.72f, -0.22f}), 0.08f)));
        const float legX[4] = {-0.2f, 0.2f, -0.2f, 0.2f}, legZ[4] = {-0.2f, -0.2f, 0.2f, 0.2f};
        for (int k = 0; k < 4; ++k) {
            chair.Add(SceneNode("ChairLeg" + std::to_string(k + 1))
                          .With(SceneMesh("Box", {0.06f, 0.4f, 0.06f}, "#5A2E1C", {legX[k], 0.2f, legZ[k]})));
        }
        return chair;
    }

    SceneNode DanceFloor() {
        SceneNode node("DanceFloor");
        for (int b = 0; b < kBarDanceBlocks; ++b) {
            const std::string name = "DanceTiles" + std::to_string(b + 1);
            const float middleZ = kBarDanceOrigin.z + kBarDanceSpacing * (kBarDanceRows - 1) / 2.0f;
            node.Add(SceneNode(name)
                         .At({BarDanceBlockX(b), 0, middleZ})
                         .Inactive()
                         .With(SceneNoShadow(SceneMesh("Box", {2 * kBarDanceSpacing, 0.02f, kBarDanceRows * kBarDanceSpacing},
                                                       "#2E1C33", {0, 0.01f, 0})))
                         .Add(DanceTilesLook(b)));
            danceTiles_.push_back(ScenePath("DanceFloor", name));
        }
        return node;
    }

    // Lit tiles, one under each dancer's spot. The block is not scaled: its pop-in grows it to scale one.
    static SceneNode DanceTilesLook(int block) {
        const char* colours[3] = {"#E0567A", "#F2C14E", "#3FB8AF"};
        SceneNode tiles("Tiles");
        const float size = kBarDanceSpacing - 0.06f;
        for (int c = 0; c < 2; ++c) {
            for (int r = 0; r < kBarDanceRows; ++r) {
                const Vector3 at{(static_cast<float>(c) - 0.5f) * kBarDanceSpacing, 0,
                                 (static_cast<float>(r) - (kBarDanceRows - 1) / 2.0f) * kBarDanceSpacing};
                tiles.Add(SceneNode("Tile" + std::to_string(c * kBarDanceRows + r + 1))
                              .At(at)
                              .With(SceneNoShadow(SceneGlow(
                                  SceneMesh("Box", {size, 0.03f, size}, colours[(block + c + r) % 3], {0, 0.015f, 0}),
                                  0.35f))));
            }
        }
        return tiles;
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
            for (const auto& [piece, scale] : plot.decor)
                p.Add(SceneNode(piece).At({0, scale.y / 2, 0}).Scale(scale).With(PlotPieceLook(piece)));
            node.Add(std::move(p));
            plots_.push_back(ScenePath("Plots", name));
        }
        return node;
    }

    // Each decor piece is scaled to its size: its mesh fills it.
    static Json PlotPieceLook(const std::string& piece) {
        const Vector3 one{1, 1, 1};
        if (piece == "Planter") return SceneMesh("Cylinder", one, "#B5553A");
        if (piece == "Palm") return SceneMesh("Cone", one, "#4E9A4A");
        if (piece == "Sofa") return SceneBevel(SceneMesh("Box", one, "#8E3B5E"), 0.12f);
        if (piece == "Lamp") return SceneGlow(SceneSmooth(SceneMesh("Cylinder", one, "#F6E3B4")), 0.5f);
        if (piece == "Aquarium") return SceneGlow(SceneBevel(SceneMesh("Box", one, "#3FA7C9"), 0.04f), 0.35f);
        if (piece == "Jukebox") return SceneGlow(SceneBevel(SceneMesh("Box", one, "#C8402F"), 0.12f), 0.2f);
        if (piece == "Speaker") return SceneBevel(SceneMesh("Box", one, "#2C2326"), 0.06f);
        if (piece == "Statue") return SceneSmooth(SceneMesh("Capsule", one, "#D8CFC0"));
        return SceneBevel(SceneMesh("Box", one, "#A89C8C"), 0.06f);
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
            c["scangeRadius"] = kBarSwitchRadius;
            Json label = SceneComponent("TextLabel");
            label["text"] = std::to_string(s.price);
            label["size"] = 0.4;
            // The pad is flat (its height scale is 1/20): the label undoes that.
            node.Add(SceneNode(s.name)
                         .At(s.position)
                         .Scale({1, 0.05f, 1})
                         .With(c)
                         .With(PadLook("#E8A33D", kBarSwitchRadius))
                         .Add(SceneNode("Price").At({0, 2, 0}).Scale({1, 20, 1}).With(label))
                         .Add(PadFace("#FFF3D6", kBarSwitchRadius)));
            node.Add(SceneNode(obstacleName)
                         .At(s.position)
                         .With(SceneObstacle(s.obstacle)));
        }
        return node;
    }

    // A pad is a disc in a node flattened to a twentieth: a glowing rim, a lighter face a little above it. The rim is
    // the switch's reach, so the pad shows where to stand: a player whose body touches it is on the switch.
    static Json PadLook(const std::string& colour, float radius) {
        return SceneNoShadow(SceneGlow(SceneMesh("Cylinder", {2 * radius, 1, 2 * radius}, colour, {0, 0.5f, 0}), 0.3f));
    }
    static SceneNode PadFace(const std::string& colour, float radius) {
        const float face = 2 * radius * 0.78f;
        return SceneNode("Face").With(
            SceneNoShadow(SceneGlow(SceneMesh("Cylinder", {face, 1, face}, colour, {0, 0.6f, 0}), 0.25f)));
    }

    SceneNode UpgradeSwitch() {
        Json c = SceneComponent("UpgradeSwitch");
        c["scangeRadius"] = kBarUpgradeSwitchRadius;
        return SceneNode("UpgradeSwitch").At(kBarUpgradeSwitch).Inactive().With(c).Add(
            SceneNode("Pad")
                .Scale({1, 0.05f, 1})
                .With(PadLook("#3C7DD9", kBarUpgradeSwitchRadius))
                .Add(PadFace("#DCE8F7", kBarUpgradeSwitchRadius)));
    }

    // The tray's first four children are the bottom layer's bottle spots; the progress bar hangs overhead.
    static void AddWorkerParts(SceneNode& node) {
        SceneNode tray("Tray");
        tray.At({0, 1.0f, 0.45f}).Inactive().With(
            ScenePart(SceneSmooth(SceneMesh("Cylinder", {0.62f, 0.03f, 0.62f}, "#E2E2DC", {0, 0.015f, 0})), "Held"));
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

    // A capsule body and a round head, with hair and an apron where the kind of character has them.
    struct CharacterLook {
        std::string body;
        std::string skin;
        std::string hair;        // "" for none
        std::string apron;       // "" for none
        float height = 1;
    };
    static void AddCharacterLook(SceneNode& node, const CharacterLook& look) {
        const float h = look.height;
        node.Add(SceneNode("Torso").With(ScenePart(
            SceneSmooth(SceneMesh("Capsule", {0.56f, 1.0f * h, 0.5f}, look.body, {0, 0.52f * h, 0})), "Body")));
        if (!look.apron.empty()) {
            node.Add(SceneNode("Apron").With(ScenePart(
                SceneBevel(SceneMesh("Box", {0.4f, 0.5f * h, 0.06f}, look.apron, {0, 0.45f * h, 0.24f}), 0.1f), "Body")));
        }
        SceneNode head("Head");
        head.At({0, 1.24f * h, 0}).With(ScenePart(SceneSmooth(SceneMesh("Sphere", {0.46f, 0.46f, 0.46f}, look.skin)), "Head"));
        if (!look.hair.empty()) {
            head.Add(SceneNode("Hair").With(
                SceneSmooth(SceneMesh("Sphere", {0.49f, 0.3f, 0.49f}, look.hair, {0, 0.11f, -0.03f}))));
        }
        node.Add(std::move(head));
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
            AddCharacterLook(w, {"#2F4E8C", "#F1C9A5", "#3B2A20", "#F4F1EA"});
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
            SceneNode cashier(name);
            cashier.At({kBarDeskCenter.x + (i == 0 ? -0.7f : 0.7f), 0, 9.3f})
                .Turn(180)
                .Inactive()
                .With(c)
                .With(SceneAnimator("Res/Anim/Worker"));
            AddCharacterLook(cashier, {"#3C9D5D", "#E8B896", "#5A3A22", ""});
            node.Add(std::move(cashier));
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
            .With(SceneAnimator("Res/Anim/Worker"))
            .With(SceneSilhouette());
        AddWorkerParts(p);
        AddCharacterLook(p, {"#F5CD4A", "#F3CDA8", "#6B3A1E", "#FFF6E6"});
        return p;
    }

    // What only dresses the room: shelves of bottles behind the counter, a rug, lamps and plants in the corners.
    static SceneNode Decor() {
        SceneNode node("Decor");
        const float wallZ = -kBarHalfDepth + kBarWallThickness / 2;
        const float x0 = kBarCounterCenter.x - kBarCounterSize.x / 2, x1 = kBarCounterCenter.x + kBarCounterSize.x / 2;
        node.Add(SceneNode("ShelfBack").With(
            SceneMesh("Box", {x1 - x0 + 0.4f, 1.6f, 0.05f}, "#4E2616", {(x0 + x1) / 2, 1.95f, wallZ + 0.03f})));
        const char* bottleColours[6] = {"#B3263A", "#E0A33A", "#7B3DB5", "#2E8B57", "#D9682B", "#3FA7C9"};
        int bottle = 0;
        for (int shelf = 0; shelf < 2; ++shelf) {
            const float y = 1.45f + 0.65f * static_cast<float>(shelf);
            node.Add(SceneNode("Shelf" + std::to_string(shelf + 1))
                         .With(SceneBevel(SceneMesh("Box", {x1 - x0 + 0.2f, 0.06f, 0.34f}, "#8A4B2C",
                                                    {(x0 + x1) / 2, y, wallZ + 0.2f}),
                                          0.05f)));
            const int count = 18;
            for (int b = 0; b < count; ++b) {
                const float x = x0 + 0.25f + (x1 - x0 - 0.5f) * static_cast<float>(b) / (count - 1);
                const char* colour = bottleColours[(b * 5 + shelf * 3) % 6];
                node.Add(SceneNode("ShelfBottle" + std::to_string(++bottle))
                             .At({x, y + 0.03f, wallZ + 0.2f})
                             .With(SceneSmooth(SceneMesh("Cylinder", {0.12f, 0.3f, 0.12f}, colour, {0, 0.15f, 0})))
                             .Add(SceneNode("Neck").With(
                                 SceneMesh("Cylinder", {0.05f, 0.12f, 0.05f}, colour, {0, 0.36f, 0}))));
            }
        }
        // The rug of the open middle, with a golden border.
        node.Add(SceneNode("Rug")
                     .At({7.2f, 0, 3.6f})
                     .With(SceneNoShadow(SceneMesh("Box", {5.2f, 0.012f, 4.8f}, "#D9A441", {0, 0.006f, 0})))
                     .Add(SceneNode("RugField").With(
                         SceneNoShadow(SceneMesh("Box", {4.8f, 0.014f, 4.4f}, "#B8392E", {0, 0.008f, 0})))));
        const Vector3 lamps[2] = {{-11.2f, 0, -9.2f}, {11.2f, 0, -9.2f}};
        for (int i = 0; i < 2; ++i) {
            node.Add(SceneNode("Lamp" + std::to_string(i + 1))
                         .At(lamps[i])
                         .With(SceneMesh("Cylinder", {0.4f, 0.05f, 0.4f}, "#2B2220", {0, 0.025f, 0}))
                         .Add(SceneNode("Pole").With(SceneMesh("Cylinder", {0.05f, 2.1f, 0.05f}, "#2B2220", {0, 1.05f, 0})))
                         .Add(SceneNode("Shade").With(SceneGlow(
                             SceneMesh("Cone", {0.7f, 0.45f, 0.7f}, "#FFF4DE", {0, 2.25f, 0}), 0.75f))));
        }
        const Vector3 plants[3] = {{-11.1f, 0, 9.1f}, {11.1f, 0, 9.1f}, {-11.1f, 0, -2.9f}};
        for (int i = 0; i < 3; ++i) {
            SceneNode plant("Plant" + std::to_string(i + 1));
            plant.At(plants[i])
                .With(SceneMesh("Cylinder", {0.6f, 0.55f, 0.6f}, "#B5553A", {0, 0.275f, 0}))
                .Add(SceneNode("Leaves1").With(SceneMesh("Sphere", {0.95f, 0.8f, 0.95f}, "#4E9A4A", {0, 0.95f, 0})))
                .Add(SceneNode("Leaves2").With(
                    SceneMesh("Sphere", {0.65f, 0.6f, 0.65f}, "#5FB257", {0.18f, 1.35f, 0.1f})));
            node.Add(std::move(plant));
        }
        return node;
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

// Guests of a type share a coat colour; the four types differ at a glance.
void AddGuestLook(SceneNode& root, int type, float h) {
    const char* coats[4] = {"#3E9FB0", "#9A4FC4", "#E0604F", "#6BAA4A"};
    const char* skins[4] = {"#F1C9A5", "#E0AC84", "#C68A62", "#F5D3B3"};
    const char* hair[4] = {"#3B2A20", "", "#7A4A22", "#1F1A18"};
    const std::size_t i = static_cast<std::size_t>(type - 1);
    root.Add(SceneNode("Torso").With(ScenePart(
        SceneSmooth(SceneMesh("Capsule", {0.56f, 1.0f * h, 0.5f}, coats[i], {0, 0.52f * h, 0})), "Body")));
    SceneNode head("Head");
    head.At({0, 1.24f * h, 0}).With(ScenePart(SceneSmooth(SceneMesh("Sphere", {0.46f, 0.46f, 0.46f}, skins[i])), "Head"));
    if (hair[i][0] != 0) {
        head.Add(SceneNode("Hair").With(SceneSmooth(SceneMesh("Sphere", {0.49f, 0.3f, 0.49f}, hair[i], {0, 0.11f, -0.03f}))));
    }
    root.Add(std::move(head));
}

// The hand is the wine point: the bottle a guest is given sits in it and lifts with it to drink.
Json GuestHandLook(int type) {
    const char* skins[4] = {"#F1C9A5", "#E0AC84", "#C68A62", "#F5D3B3"};
    return ScenePart(SceneSmooth(SceneMesh("Sphere", {0.13f, 0.13f, 0.13f}, skins[type - 1])), "Held");
}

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
        .Add(SceneNode("WinePoint").At({0.25f, 1.1f * look.height, 0.3f}).With(GuestHandLook(type)))
        .Add(SceneNode("Canvas").At({0, 2.3f * look.height, 0}).With(canvas).Add(
            SceneNode("wineImg").With(iconRect).With(image)));
    AddGuestLook(root, type, look.height);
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
