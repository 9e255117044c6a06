// The interface as a person sees it in the picture the game writes: the HUD's gold figure where the dump puts it,
// the upgrade panel drawn when it is open, and the tutorial's veil darkening all but the hole around the row it
// points at. Colours are compared with tolerances, never pixel for pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bar/Bar.h"
#include "bar/BarManager.h"
#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Transform.h"
#include "service/Player.h"
#include "service/UnlockSwitch.h"
#include "shell/ShellTestSupport.h"

namespace uipicturerun {

using platform::Vector3;

constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr const char* kGuideDone =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";
// Everything before the first upgrade done and that one under way: on the switch, the panel points at the
// capacity row.
constexpr const char* kGuideAtUpgrade =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":1,"UpgradeWorker":0})";
constexpr const char* kGoldValue = "Middle_2/MainPanel/GoldInfo/value";
constexpr const char* kCapacityRow = "Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerCapacity";

using Rect = e2e::ScreenBox;

// A picture and the dump of the same frame.
struct Shot {
    e2e::RunResult result;
    e2e::Picture picture;
    platform::Json dump;
    platform::Json report;

    std::optional<Rect> RectOf(const std::string& path) const { return e2e::DumpedRect(dump, path); }
    double DarkShare(const Rect& r, double luma) const { return picture.DarkShare(r, luma); }
};

class UIPictureRun : public shelltest::ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        runData = folder / "run";
    }

    void Prepare(const char* guide, int gold) { shelltest::StoreBarAtGuide(runData, guide, gold); }

    Shot Run(const std::vector<std::string>& timing, const std::string& script = {}) {
        const std::string shot = folder / "shot.png";
        const std::string dump = folder / "ui.json";
        const std::string report = folder / "report.json";
        std::filesystem::remove(shot);
        std::vector<std::string> args = timing;
        // A known game: the pictures' guests and gold come where the checks expect them.
        for (const char* a : {"--size", "270x480", "--language", "en", "--seed", "1"}) args.emplace_back(a);
        for (const std::string& a : {std::string("--screenshot"), shot, std::string("--dump-ui"), dump,
                                     std::string("--report"), report, std::string("--data-dir"), runData}) {
            args.push_back(a);
        }
        if (!script.empty()) {
            const std::string scriptFile = folder / "script.txt";
            shelltest::WriteFile(scriptFile, script);
            args.emplace_back("--script");
            args.push_back(scriptFile);
        }
        Shot s;
        // The same picture a window would show, drawn offscreen.
        s.result = e2e::RunNightcap(args, e2e::NoDisplayPictureEnv());
        EXPECT_EQ(s.result.exitCode, 0) << s.result.err;
        s.picture = e2e::Picture::Load(shot);
        s.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        s.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        EXPECT_EQ(s.picture.width(), kWidth);
        EXPECT_EQ(s.picture.height(), kHeight);
        return s;
    }

    // A walk from the player's place onto the upgrade switch, then standing there for `stand` seconds; worked out
    // on the same scene in this process.
    std::string WalkOntoTheSwitch(const char* guide, double stand, double& seconds) {
        shelltest::StoreGuideRecord(dataDir, guide);
        Bar* bar = LoadShippedBar();
        if (bar == nullptr) return {};
        platform::NavigationSystem& nav = platform::NavigationSystem::Of(world->world());
        platform::NavMeshHit hit;
        EXPECT_TRUE(nav.SamplePosition(bar->upgradeSwitch->transform().position(), 3.0f, hit));
        platform::NavMeshPath path;
        nav.CalculatePath(bar->player->transform().position(), hit.position, path);
        e2e::WalkScript script(bar->player->moveSpeed());
        // The tutorial's step first takes the camera to the switch; the walk starts once it is back.
        script.StandUntil(3.0);
        script.WalkTo(path.corners);
        script.StandFor(stand);
        seconds = script.time();
        world.reset();
        return script.text();
    }

    std::string runData;
};

// The gold figure is drawn inside its rectangle: dark strokes on the light card, where the card beside it
// (below the figure's line, right of its digits) is plain.
TEST_F(UIPictureRun, TheHudGoldFigureIsDrawnWhereTheDumpPutsIt) {
    Prepare(kGuideDone, 12345);
    const Shot shot = Run({"--frames", "30"});
    ASSERT_FALSE(shot.picture.empty()) << shot.result.err;
    const auto value = shot.RectOf(kGoldValue);
    const auto card = shot.RectOf("Middle_2/MainPanel/GoldInfo");
    ASSERT_TRUE(value && card) << shot.dump.dump();
    // The digits take the left part of the rectangle; their strokes are dark, the card light.
    const Rect digits{value->x, value->y + value->h * 0.2, value->w * 0.6, value->h * 0.6};
    EXPECT_GT(shot.DarkShare(digits, 110), 0.06) << "no strokes of the figure";
    EXPECT_GT(shot.picture.Spread(digits.x, digits.y, digits.w, digits.h), 12);
    const Rect plain{card->x + card->w * 0.86, card->y + card->h * 0.3, card->w * 0.08, card->h * 0.4};
    EXPECT_LT(shot.DarkShare(plain, 110), 0.02) << "the card itself is light";
    EXPECT_LT(shot.picture.Spread(plain.x, plain.y, plain.w, plain.h), 8);
    EXPECT_GT(shot.picture.Mean(plain.x, plain.y, plain.w, plain.h).Luma(), 150);
    // A figure of more digits covers more of its line than one of a single digit.
    Prepare(kGuideDone, 0);
    const Shot zero = Run({"--frames", "30"});
    const Rect line{value->x, value->y + value->h * 0.25, value->w, value->h * 0.6};
    EXPECT_GT(shot.DarkShare(line, 110), zero.DarkShare(line, 110) * 1.3)
        << shot.result.err << zero.result.err;
}

// On the switch with the tutorial done, the panel opens and stays: its card is light and covers the middle of the
// screen, its rows show their names, and the darkened bar shows around it.
TEST_F(UIPictureRun, TheUpgradePanelIsDrawnWhenOpen) {
    double seconds = 0;
    const std::string script = WalkOntoTheSwitch(kGuideDone, 3.0, seconds);
    ASSERT_FALSE(script.empty());
    Prepare(kGuideDone, 1000);
    const Shot open = Run({"--seconds", std::to_string(seconds)}, script);
    ASSERT_FALSE(open.picture.empty()) << open.result.err;
    ASSERT_EQ(open.report["panels"]["Middle_0"], platform::Json::array({"UpgradePanel"})) << open.report.dump();
    const auto row = open.RectOf(kCapacityRow);
    const auto name = open.RectOf(std::string(kCapacityRow) + "/name");
    ASSERT_TRUE(row && name) << open.dump.dump();
    // The row's card is light and its name has dark strokes.
    EXPECT_GT(open.picture.Mean(row->x + row->w * 0.45, row->y + 2, row->w * 0.1, 3).Luma(), 150);
    EXPECT_GT(open.DarkShare(*name, 120), 0.04);
    EXPECT_GT(open.picture.Spread(name->x, name->y, name->w, name->h), 12);

    // Without the panel (a still game, nothing open), the same place is not that card.
    Prepare(kGuideDone, 1000);
    const Shot closed = Run({"--seconds", std::to_string(seconds)});
    ASSERT_TRUE(closed.report["panels"]["Middle_0"].empty()) << closed.report.dump();
    const e2e::Rgb was = closed.picture.Mean(row->x, row->y, row->w, row->h);
    const e2e::Rgb now = open.picture.Mean(row->x, row->y, row->w, row->h);
    EXPECT_GT(now.Distance(was), 60) << "the row is not drawn";
}

// With the first upgrade to make, the panel veils the screen and leaves a hole over the capacity row: the row
// looks as it does without the veil, the rest of the panel much darker.
TEST_F(UIPictureRun, TheVeilDarkensAllButTheHoleAroundTheGuidedRow) {
    double seconds = 0;
    const std::string script = WalkOntoTheSwitch(kGuideAtUpgrade, 3.5, seconds);
    ASSERT_FALSE(script.empty());
    Prepare(kGuideAtUpgrade, 1000);
    const Shot guided = Run({"--seconds", std::to_string(seconds)}, script);
    ASSERT_FALSE(guided.picture.empty()) << guided.result.err;
    ASSERT_TRUE(guided.RectOf("Front/circleGuidanceImg")) << "no veil in the dump: " << guided.report.dump();
    const auto row = guided.RectOf(kCapacityRow);
    const auto lowest = guided.RectOf("Middle_0/UpgradePanel/UpgradePlayer/Viewport/Content/PlayerMoveSpeed");
    ASSERT_TRUE(row && lowest) << guided.dump.dump();

    Prepare(kGuideDone, 1000);
    const Shot plain = Run({"--seconds", std::to_string(seconds)}, script);
    ASSERT_FALSE(plain.picture.empty()) << plain.result.err;
    ASSERT_FALSE(plain.RectOf("Front/circleGuidanceImg"));

    // Inside the hole: the middle of the row, as bright as without the veil.
    const Rect inside{row->x + row->w * 0.3, row->y + row->h * 0.3, row->w * 0.4, row->h * 0.4};
    const double insideGuided = guided.picture.Mean(inside.x, inside.y, inside.w, inside.h).Luma();
    const double insidePlain = plain.picture.Mean(inside.x, inside.y, inside.w, inside.h).Luma();
    EXPECT_GT(insidePlain, 120);
    EXPECT_NEAR(insideGuided, insidePlain, insidePlain * 0.2);
    // Outside: the lowest row, far from the hole, darkened to a fraction of what it was.
    const Rect outside{lowest->x + lowest->w * 0.3, lowest->y + lowest->h * 0.3, lowest->w * 0.4, lowest->h * 0.4};
    const double outsideGuided = guided.picture.Mean(outside.x, outside.y, outside.w, outside.h).Luma();
    const double outsidePlain = plain.picture.Mean(outside.x, outside.y, outside.w, outside.h).Luma();
    EXPECT_GT(outsidePlain, 120);
    EXPECT_LT(outsideGuided, outsidePlain * 0.35);
    // And the screen's corners too.
    EXPECT_LT(guided.picture.Mean(0, 0, 20, 20).Luma(), 30);
}

}  // namespace uipicturerun
