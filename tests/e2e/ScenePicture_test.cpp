// The 3D bar as a person sees it in a screenshot: a wooden floor across the middle, the player standing on it,
// the player's shadow darker than the lit floor beside it; and in a bar with something put between the camera and
// what a player must see: the player behind a pillar still shows as its light silhouette, and a price label behind
// a guest-sized figure is hidden by it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Math.h"

namespace {

using platform::Quaternion;
using platform::Vector3;

constexpr int kPictureWidth = 270, kPictureHeight = 480;

std::string ScenePictureResDir() {
    if (const char* env = std::getenv("NIGHTCAP_RES_DIR"); env != nullptr && *env != '\0') return env;
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "res").string();
}

// Where the bar's scene puts the camera and the player at the start.
struct ScenePictureStart {
    Vector3 cameraPosition;
    Quaternion cameraRotation;
    float fieldOfView = 60;
    Vector3 player;
    Vector3 stationZone;
    float stationRadius = 0;
};

Vector3 ScenePictureVec(const nlohmann::json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

ScenePictureStart ScenePictureRead() {
    const auto scene = nlohmann::json::parse(shelltest::ReadFile(ScenePictureResDir() + "/Scenes/Bar.json"));
    ScenePictureStart start;
    for (const auto& object : scene["objects"]) {
        if (object["name"] == "Main Camera") {
            start.cameraPosition = ScenePictureVec(object["position"]);
            start.cameraRotation = Quaternion::Euler(ScenePictureVec(object["rotation"]));
            for (const auto& c : object["components"])
                if (c["type"] == "Camera") start.fieldOfView = c["fieldOfView"].get<float>();
        }
        if (object["name"] == "Bar") {
            for (const auto& child : object["children"]) {
                if (child["name"] == "Player") start.player = ScenePictureVec(child["position"]);
                if (child["name"] != "Wines") continue;
                // The first station, open once the tutorial is over: its pick-up point and radius.
                const auto& wine = child["children"][0];
                for (const auto& c : wine["components"])
                    if (c["type"] == "Wine") start.stationRadius = c["scangeRadius"].get<float>();
                for (const auto& part : wine["children"])
                    if (part["name"] == "ScangeCenter")
                        start.stationZone = ScenePictureVec(wine["position"]) + ScenePictureVec(part["position"]);
            }
        }
    }
    return start;
}

// A world point in pixels from the lower left, as the camera projects it.
Vector3 ScenePictureProject(const ScenePictureStart& start, Vector3 world) {
    const Vector3 view = start.cameraRotation.Inverse() * (world - start.cameraPosition);
    const float halfHeight = std::tan(start.fieldOfView * 0.5f * platform::math::kDeg2Rad) * view.z;
    const float halfWidth = halfHeight * kPictureWidth / kPictureHeight;
    return {(0.5f + 0.5f * view.x / halfWidth) * kPictureWidth, (0.5f + 0.5f * view.y / halfHeight) * kPictureHeight,
            view.z};
}

// Warm wood: red over green over blue, clearly brown, neither black nor white.
bool ScenePictureIsWood(const e2e::Rgb& c) {
    return c.r > c.g && c.g > c.b && c.r - c.b > 45 && c.r > 90 && c.r < 252;
}

class ScenePicture : public ::testing::Test {
protected:
    // More of the command line: the quality level of a level's run (none: the automatic one).
    virtual std::vector<std::string> ExtraArguments() const { return {}; }

    void SetUp() override {
        // The open bar without the tutorial, so nothing covers the room or moves the camera.
        const std::string data = folder / "data";
        std::filesystem::create_directories(data);
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString(
            "Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                     R"("UpgradePlayer":2,"UpgradeWorker":2})"));
        store.reset();
        const std::string shot = folder / "bar.png";
        // A known game: no guest of its first half second stands where the checks look.
        std::vector<std::string> args{"--frames", "30", "--seed", "1", "--size", "270x480", "--screenshot", shot,
                                      "--data-dir", data};
        const std::vector<std::string> extra = ExtraArguments();
        args.insert(args.end(), extra.begin(), extra.end());
        const auto run = e2e::RunNightcap(args, {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}, {"LP_NUM_THREADS", "2"}});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        picture = e2e::Picture::Load(shot);
        ASSERT_FALSE(picture.empty());
        ASSERT_EQ(picture.width(), kPictureWidth);
        start = ScenePictureRead();
    }
    // The share of wood-coloured pixels of a rectangle (lower-left convention).
    double WoodShare(int x0, int y0, int w, int h, int skipX0 = 0, int skipY0 = 0, int skipX1 = 0, int skipY1 = 0) const {
        long wood = 0, n = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                if (x >= skipX0 && x < skipX1 && y >= skipY0 && y < skipY1) continue;
                ++n;
                if (ScenePictureIsWood(picture.At(x, picture.height() - 1 - y))) ++wood;
            }
        }
        return n > 0 ? double(wood) / double(n) : 0;
    }

    // The player's shadow falls to its side away from the light, darker than the floor across from it.
    void CheckThePlayersShadow() const;

    shelltest::TempFolder folder;
    e2e::Picture picture;
    ScenePictureStart start;
};

TEST_F(ScenePicture, TheWoodenFloorFillsTheMiddleAndThePlayerStandsOnIt) {
    const Vector3 feet = ScenePictureProject(start, start.player);
    const Vector3 chest = ScenePictureProject(start, start.player + Vector3{0, 0.8f, 0});
    ASSERT_GT(feet.z, 0) << "the player is in front of the camera";
    ASSERT_GT(chest.y, feet.y);
    const int px = static_cast<int>(chest.x), py = static_cast<int>(chest.y);
    // The middle third of the picture, less the player, is floor.
    const int bandY = kPictureHeight / 3, bandH = kPictureHeight / 3;
    EXPECT_GT(WoodShare(0, bandY, kPictureWidth, bandH, px - 20, static_cast<int>(feet.y) - 10, px + 20,
                        static_cast<int>(chest.y) + 40),
              0.6);
    // Where the player stands, the picture is not floor: a body is drawn there, unlike the floor beside it.
    const e2e::Rgb floorBeside = picture.Mean(px + 30, py - 7, 6, 14);
    EXPECT_TRUE(ScenePictureIsWood(floorBeside));
    EXPECT_LT(picture.ShareNear(px - 3, py - 7, 6, 14, floorBeside, 30), 0.3) << "at " << px << ", " << py;
    EXPECT_GT(picture.Mean(px - 3, py - 7, 6, 14).Distance(floorBeside), 40);
}

TEST_F(ScenePicture, ThePlayersShadowIsDarkerThanTheLitFloorAcrossFromIt) { CheckThePlayersShadow(); }

// At each quality level the player's shadow falls the same way (a shadow map's, or the low level's blob).
class ScenePictureAtLevel : public ScenePicture, public ::testing::WithParamInterface<const char*> {
protected:
    std::vector<std::string> ExtraArguments() const override { return {"--quality", GetParam()}; }
};

TEST_P(ScenePictureAtLevel, ThePlayersShadowIsDarkerThanTheLitFloorAcrossFromIt) { CheckThePlayersShadow(); }

INSTANTIATE_TEST_SUITE_P(Levels, ScenePictureAtLevel, ::testing::Values("low", "medium", "high"));

void ScenePicture::CheckThePlayersShadow() const {
    // The key light comes from high over the right wall (+x), so a character's shadow falls towards the left
    // wall, to the picture's right beside its body: the floor there is in shade, the floor across in light.
    const Vector3 shadowSide = ScenePictureProject(start, start.player + Vector3{-0.5f, 0, 0.14f});
    const Vector3 litSide = ScenePictureProject(start, start.player + Vector3{0.34f, 0, -0.4f});
    const e2e::Rgb shade = picture.Mean(shadowSide.x - 3, shadowSide.y - 3, 6, 6);
    const e2e::Rgb lit = picture.Mean(litSide.x - 3, litSide.y - 3, 6, 6);
    EXPECT_TRUE(ScenePictureIsWood(lit)) << "the lit side is floor: " << lit.r << " " << lit.g << " " << lit.b;
    EXPECT_LT(shade.Luma(), lit.Luma() * 0.8) << "shade " << shade.Luma() << " lit " << lit.Luma();
    EXPECT_GT(shade.Luma(), 15) << "a shadow is soft, not black";
}

// The same open bar, drawn from a copy of the resources whose scene has objects added (or the player's see-through
// mark taken away): one picture per scene.
class ScenePictureInFront : public ::testing::Test {
protected:
    void SetUp() override {
        data = folder / "data";
        std::filesystem::create_directories(data);
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString(
            "Guide", R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,)"
                     R"("UpgradePlayer":2,"UpgradeWorker":2})"));
        store.reset();
        start = ScenePictureRead();
        scene = nlohmann::json::parse(shelltest::ReadFile(ScenePictureResDir() + "/Scenes/Bar.json"));
    }

    // A box standing on the floor at (x, z), as a scene object of the copy.
    static nlohmann::json Block(const std::string& name, Vector3 foot, Vector3 size, const std::string& mesh,
                                const std::string& colour) {
        return {{"name", name},
                {"position", {foot.x, 0, foot.z}},
                {"components",
                 {{{"type", "MeshRenderer"}, {"mesh", mesh}, {"size", {size.x, size.y, size.z}},
                   {"center", {0, size.y / 2, 0}}, {"color", colour}, {"shading", "Smooth"}}}}};
    }

    // The picture of the first half second of the scene `bar` (the shipped one edited).
    e2e::Picture Shoot(const nlohmann::json& bar, const std::string& name) {
        const std::filesystem::path res = folder / ("res-" + name);
        std::filesystem::copy(ScenePictureResDir(), res, std::filesystem::copy_options::recursive);
        shelltest::WriteFile((res / "Scenes" / "Bar.json").string(), bar.dump(1));
        const std::filesystem::path runData = folder / ("data-" + name);
        std::filesystem::copy(data, runData, std::filesystem::copy_options::recursive);
        const std::string shot = folder / (name + ".png");
        const auto run = e2e::RunNightcap({"--frames", "30", "--seed", "1", "--size", "270x480", "--screenshot", shot,
                                           "--data-dir", runData.string(), "--res", res.string()},
                                          {{"SDL_VIDEODRIVER", "offscreen"}, {"DISPLAY", ""}, {"LP_NUM_THREADS", "2"}});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        e2e::Picture picture = e2e::Picture::Load(shot);
        EXPECT_EQ(picture.width(), kPictureWidth);
        return picture;
    }

    // The world point a fraction `t` of the way from `from` to the camera.
    Vector3 TowardsCamera(Vector3 from, float t) const { return from + (start.cameraPosition - from) * t; }

    shelltest::TempFolder folder;
    std::string data;
    ScenePictureStart start;
    nlohmann::json scene;
};

// A dark pillar between the camera and the player: where the player stands, the picture shows the player's light
// silhouette over the pillar; without the player's mark the same place is plain pillar.
TEST_F(ScenePictureInFront, ThePlayerBehindAPillarStillShowsAsItsSilhouette) {
    const Vector3 chest = start.player + Vector3{0, 0.8f, 0};
    const Vector3 between = TowardsCamera(chest, 0.4f);
    const nlohmann::json pillar = Block("Pillar", between, {1.2f, 4.5f, 0.5f}, "Box", "#233350");
    nlohmann::json marked = scene;
    marked["objects"].push_back(pillar);
    nlohmann::json unmarked = marked;
    bool found = false;
    for (auto& child : unmarked["objects"][0]["children"]) {
        if (child["name"] != "Player") continue;
        auto& components = child["components"];
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (components[i]["type"] == "Silhouette") {
                components.erase(i);
                found = true;
                break;
            }
        }
    }
    ASSERT_TRUE(found) << "the shipped player is marked to show through";
    const e2e::Picture seen = Shoot(marked, "marked");
    const e2e::Picture hidden = Shoot(unmarked, "unmarked");
    ASSERT_FALSE(seen.empty() || hidden.empty());

    const Vector3 at = ScenePictureProject(start, chest);
    // The pillar's face below the player's feet on the screen: pillar in both pictures.
    const Vector3 pillarOnly = ScenePictureProject(start, Vector3{between.x, 0.9f, between.z});
    const e2e::Rgb pillarColour = hidden.Mean(pillarOnly.x - 2, pillarOnly.y - 2, 4, 4);
    const e2e::Rgb unmarkedChest = hidden.Mean(at.x - 2, at.y - 2, 4, 4);
    EXPECT_LT(unmarkedChest.Distance(pillarColour), 30) << "the pillar hides the player";
    EXPECT_LT(pillarColour.Luma(), 80) << "the pillar is dark";
    const e2e::Rgb silhouette = seen.Mean(at.x - 2, at.y - 2, 4, 4);
    EXPECT_GT(silhouette.Distance(pillarColour), 80)
        << "silhouette " << silhouette.r << " " << silhouette.g << " " << silhouette.b;
    EXPECT_GT(silhouette.Luma(), pillarColour.Luma() + 60) << "light, in the player's warm yellow";
    EXPECT_GT(silhouette.r, silhouette.b + 40);
}

// A guest-sized figure standing just in front of a price plate: where its label was readable, only the figure shows.
TEST_F(ScenePictureInFront, APriceLabelBehindAGuestIsHidden) {
    // The switch whose price label the start's camera sees nearest the middle of the picture.
    Vector3 label{};
    float best = std::numeric_limits<float>::max();
    for (const auto& group : scene["objects"][0]["children"]) {
        if (group["name"] != "Switches") continue;
        for (const auto& pad : group["children"]) {
            if (!pad.contains("children")) continue;
            for (const auto& child : pad["children"]) {
                if (child["name"] != "Price") continue;
                const Vector3 foot = ScenePictureVec(pad["position"]);
                const Vector3 anchor = foot + Vector3{0, 0.1f, 0};
                const Vector3 p = ScenePictureProject(start, anchor);
                const float off = std::hypot(p.x - kPictureWidth / 2.0f, p.y - kPictureHeight / 2.0f);
                if (p.z > 0 && off < best) best = off, label = anchor;
            }
        }
    }
    ASSERT_LT(best, kPictureWidth * 0.4f) << "a price label near the middle at the start";
    const Vector3 in = TowardsCamera(label, 0.15f);
    nlohmann::json guarded = scene;
    guarded["objects"].push_back(Block("GuestStandIn", in, {0.8f, 1.8f, 0.6f}, "Capsule", "#2F6FB5"));
    const e2e::Picture open = Shoot(scene, "open");
    const e2e::Picture covered = Shoot(guarded, "covered");
    ASSERT_FALSE(open.empty() || covered.empty());

    const Vector3 at = ScenePictureProject(start, label);
    const double readable = open.Spread(at.x - 6, at.y - 4, 12, 8);
    const double hidden = covered.Spread(at.x - 6, at.y - 4, 12, 8);
    EXPECT_GT(readable, 30) << "the label is readable with nothing in front";
    EXPECT_LT(hidden, readable * 0.5) << "only the figure's soft shading shows where the label is";
    const e2e::Rgb figure = covered.Mean(at.x - 6, at.y - 4, 12, 8);
    EXPECT_GT(figure.b, figure.r + 40) << "the figure's blue: " << figure.r << " " << figure.g << " " << figure.b;
}

// The first wine station's pick-up area is drawn on the floor: a ring of the wine's red at the pick-up radius round
// the pick-up point, plain floor inside it.
TEST_F(ScenePicture, TheWineStationsPickUpRingLiesOnTheFloorAroundIt) {
    ASSERT_GT(start.stationRadius, 0);
    auto wineRed = [](const e2e::Rgb& c) { return c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b; };
    auto redNear = [&](Vector3 p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (wineRed(picture.At(static_cast<int>(p.x) + dx, picture.height() - 1 - static_cast<int>(p.y) - dy)))
                    return true;
        return false;
    };
    int onTheRing = 0, total = 0;
    for (int k = 0; k < 20; ++k) {
        const float a = 2 * 3.14159265f * static_cast<float>(k) / 20;
        const Vector3 p = ScenePictureProject(
            start, start.stationZone + Vector3{start.stationRadius * std::sin(a), 0.01f, start.stationRadius * std::cos(a)});
        if (p.z <= 0 || p.x < 2 || p.y < 2 || p.x > kPictureWidth - 3 || p.y > kPictureHeight - 3) continue;
        ++total;
        if (redNear(p)) ++onTheRing;
    }
    ASSERT_GE(total, 15) << "the ring is in the picture";
    EXPECT_GE(onTheRing, total * 3 / 4) << onTheRing << " of " << total << " points of the ring are drawn";
    // Half way in, the floor shows through.
    for (float r : {0.0f, 0.5f}) {
        const Vector3 inside = ScenePictureProject(start, start.stationZone + Vector3{r * start.stationRadius, 0, 0});
        EXPECT_FALSE(redNear(inside)) << "inside, " << r << " of the radius out";
    }
}

}  // namespace
