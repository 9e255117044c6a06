// The tutorial's hint and edge pointer as a newcomer meets them in the real game: the banner says what the step
// under way asks, in the player's language, and is gone once the tutorial is done; a target the camera does not
// show gets a pointer at the screen's edge, which goes when the target comes into view. Read from the report, the
// --dump-ui output and the picture (headless, drawn offscreen); colours with tolerances.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "guide/GuideDefine.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"
#include "ui/GuideHint.h"

namespace guidehintrun {

constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr const char* kHint = "Middle_2/MainPanel/Guide/Hint";
constexpr const char* kHintText = "Middle_2/MainPanel/Guide/Hint/text";
constexpr const char* kPointer = "Middle_2/MainPanel/Guide/Pointer1";
constexpr const char* kGoldCard = "Middle_2/MainPanel/GoldInfo";
using shelltest::kGuideDone;
// The first upgrade to buy: the step's arrow stands over the upgrade switch, in view from where the player starts.
constexpr const char* kGuideAtUpgrade =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":2,"GotWine":2,"UpgradePlayer":1,"UpgradeWorker":0})";
// A fresh game: DrinkWine is under way until about 6.6 s, then CheckOut, whose camera move shows the checkout
// until about 9 s; from the player's place the checkout lies beyond the screen's lower right.
constexpr double kDrinkWineAt = 3.0;
constexpr double kCheckOutShownAt = 7.5;
constexpr double kCheckOutAwayAt = 20.0;

const e2e::Rgb kCream{255, 246, 227};
const e2e::Rgb kArrowGold{255, 213, 79};

using Rect = e2e::ScreenBox;

struct Shot {
    e2e::RunResult result;
    e2e::Picture picture;
    platform::Json dump;
    platform::Json report;

    const platform::Json* Element(const std::string& path) const { return e2e::DumpedElement(dump, path); }
    std::optional<Rect> RectOf(const std::string& path) const { return e2e::DumpedRect(dump, path); }
    std::string TextOf(const std::string& path) const {
        const platform::Json* element = Element(path);
        return element != nullptr && (*element)["text"].is_string() ? (*element)["text"].get<std::string>() : "";
    }
    // Every shown element of the tutorial's HUD below its frame.
    std::vector<std::string> GuidePaths() const {
        std::vector<std::string> paths;
        if (!dump.contains("elements")) return paths;
        for (const platform::Json& element : dump["elements"]) {
            const std::string path = element["path"].get<std::string>();
            if (path.starts_with("Middle_2/MainPanel/Guide/")) paths.push_back(path);
        }
        return paths;
    }
    std::set<std::string> StepsUnderway() const {
        std::set<std::string> steps;
        for (const auto& [step, state] : report["guide"].items())
            if (state == 1) steps.insert(step);
        return steps;
    }
};

// The words of the language table, by id: what the banner must say.
std::map<int, std::pair<std::string, std::string>> LanguageTable() {
    std::map<int, std::pair<std::string, std::string>> table;
    const auto parsed = platform::json::Parse(shelltest::ReadFile(shelltest::ResDir() + "/Res/Data/Language.json"));
    EXPECT_TRUE(parsed && parsed->is_array());
    if (!parsed) return table;
    for (const platform::Json& row : *parsed)
        table[row["templateId"].get<int>()] = {row["English"].get<std::string>(), row["Chinese"].get<std::string>()};
    return table;
}

std::string HintWords(std::string_view step, bool english = true) {
    static const auto table = LanguageTable();
    const auto it = table.find(GuideHintLanguageId(step));
    EXPECT_NE(it, table.end()) << step;
    if (it == table.end()) return "<no row>";
    return english ? it->second.first : it->second.second;
}

class GuideHintRun : public ::testing::Test {
protected:
    void SetUp() override { runData = folder / "run"; }

    void Fresh() {
        std::filesystem::remove_all(runData);
        std::filesystem::create_directories(runData);
    }
    // A stored game at that guide record, with the first table's six seats open and the gold given.
    void Prepare(const char* guide, int gold) { shelltest::StoreBarAtGuide(runData, guide, gold); }

    Shot Run(double seconds, const std::vector<std::string>& extra = {}, const std::string& script = {},
             const char* language = "en") {
        const std::string shot = folder / "shot.png";
        const std::string dump = folder / "ui.json";
        const std::string report = folder / "report.json";
        std::filesystem::remove(shot);
        // A known game: the step's times and the camera's moves come where the checks expect them.
        std::vector<std::string> args{"--seed",     "1",      "--seconds",   std::to_string(seconds),
                                      "--size",     "270x480", "--language", language,
                                      "--screenshot", shot,   "--dump-ui",   dump,
                                      "--report",   report,   "--data-dir",  runData};
        args.insert(args.end(), extra.begin(), extra.end());
        if (!script.empty()) {
            const std::string scriptFile = folder / "script.txt";
            shelltest::WriteFile(scriptFile, script);
            args.emplace_back("--script");
            args.push_back(scriptFile);
        }
        Shot s;
        s.result = e2e::RunNightcap(args, e2e::NoDisplayPictureEnv());
        EXPECT_EQ(s.result.exitCode, 0) << s.result.err;
        s.picture = e2e::Picture::Load(shot);
        s.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        s.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        EXPECT_EQ(s.picture.width(), kWidth);
        EXPECT_EQ(s.picture.height(), kHeight);
        EXPECT_TRUE(s.report["errorLogs"].empty()) << s.report["errorLogs"].dump();
        return s;
    }

    shelltest::TempFolder folder;
    std::string runData;
};

// ---- the banner, from the dump

TEST_F(GuideHintRun, AFreshGameSaysWhatTheStepUnderWayAsks) {
    Fresh();
    const Shot drinking = Run(kDrinkWineAt);
    ASSERT_EQ(drinking.StepsUnderway(), std::set<std::string>{GuideDefine::DrinkWine}) << drinking.report.dump();
    EXPECT_EQ(drinking.TextOf(kHintText), HintWords(GuideDefine::DrinkWine));
    EXPECT_EQ(drinking.TextOf(kHintText), "Wait for the guests to drink and pay");

    Fresh();
    const Shot checkout = Run(kCheckOutAwayAt);
    ASSERT_EQ(checkout.StepsUnderway(), std::set<std::string>{GuideDefine::CheckOut}) << checkout.report.dump();
    EXPECT_EQ(checkout.TextOf(kHintText), "Collect the gold at the checkout");

    // The same in Chinese.
    Fresh();
    const Shot chinese = Run(kDrinkWineAt, {}, {}, "zh");
    EXPECT_EQ(chinese.TextOf(kHintText), HintWords(GuideDefine::DrinkWine, false));
    EXPECT_NE(chinese.TextOf(kHintText), drinking.TextOf(kHintText));
}

TEST_F(GuideHintRun, TheBannerSitsUnderTheGoldAcrossTheTopAndTakesNoPress) {
    Fresh();
    const Shot shot = Run(kDrinkWineAt);
    const auto banner = shot.RectOf(kHint);
    const auto gold = shot.RectOf(kGoldCard);
    ASSERT_TRUE(banner && gold) << shot.dump.dump();
    EXPECT_LE(banner->y + banner->h, gold->y + 0.5) << "below the gold card";
    EXPECT_GT(banner->y, kHeight * 0.75) << "in the top quarter, away from the play area";
    EXPECT_GE(banner->x, 0);
    EXPECT_LE(banner->x + banner->w, kWidth);
    EXPECT_GT(banner->w, kWidth * 0.8) << "wide enough to read";
    for (const char* path : {kHint, kHintText}) {
        const platform::Json* element = shot.Element(path);
        ASSERT_NE(element, nullptr) << path;
        EXPECT_EQ((*element)["input"], false) << path << ": the joystick keeps the screen";
    }
    EXPECT_EQ((*shot.Element(kHint))["sprite"], "ui/hint_bg");
}

TEST_F(GuideHintRun, NoHintNorPointerOnceTheTutorialIsDone) {
    Prepare(kGuideDone, 1000);
    const Shot shot = Run(5.0);
    EXPECT_TRUE(shot.StepsUnderway().empty());
    EXPECT_TRUE(shot.RectOf(kGoldCard)) << shot.dump.dump();
    EXPECT_EQ(shot.GuidePaths(), std::vector<std::string>{}) << shot.dump.dump();
}

// The bot plays from a fresh folder: at every stop the banner speaks of a step under way, and there is none when
// no step is; at the end of the tutorial it is gone.
TEST_F(GuideHintRun, WhileTheBotPlaysTheBannerAlwaysSpeaksOfAStepUnderWay) {
    std::map<std::string, std::string> wordsOf;
    for (const char* step : GuideDefine::kStepOrder) wordsOf[HintWords(step)] = step;
    std::set<std::string> spoken;
    for (double seconds : {4.0, 8.0, 12.0, 16.0, 21.0, 25.0, 30.0, 40.0, 50.0, 62.0, 80.0, 100.0, 180.0}) {
        Fresh();
        const Shot shot = Run(seconds, {"--autoplay"});
        const std::set<std::string> underway = shot.StepsUnderway();
        const std::string words = shot.TextOf(kHintText);
        if (underway.empty()) {
            EXPECT_FALSE(shot.RectOf(kHint)) << seconds << " s: " << words;
            continue;
        }
        ASSERT_TRUE(wordsOf.contains(words)) << seconds << " s: \"" << words << "\"";
        EXPECT_TRUE(underway.contains(wordsOf[words]))
            << seconds << " s: the hint of " << wordsOf[words] << " with " << shot.report["guide"].dump();
        spoken.insert(wordsOf[words]);
    }
    // The stops fall in several steps.
    EXPECT_GE(spoken.size(), 4u);
    Fresh();
    const Shot done = Run(180.0, {"--autoplay"});
    EXPECT_EQ(done.report["guide"][GuideDefine::UpgradeWorker], 2) << done.report.dump();
    EXPECT_EQ(done.GuidePaths(), std::vector<std::string>{}) << done.dump.dump();
}

// ---- the edge pointer, from the dump

TEST_F(GuideHintRun, TheCheckoutOutOfViewGetsAPointerAtTheEdgeThatGoesWhenTheCameraShowsIt) {
    Fresh();
    const Shot away = Run(kCheckOutAwayAt);
    ASSERT_EQ(away.StepsUnderway(), std::set<std::string>{GuideDefine::CheckOut});
    const auto pointer = away.RectOf(kPointer);
    ASSERT_TRUE(pointer) << away.dump.dump();
    EXPECT_EQ((*away.Element(kPointer))["sprite"], "ui/edge_arrow");
    EXPECT_EQ((*away.Element(kPointer))["input"], false);
    // On the screen, at its lower right edge (toward the checkout).
    EXPECT_GE(pointer->x, 0);
    EXPECT_GE(pointer->y, 0);
    EXPECT_LE(pointer->x + pointer->w, kWidth);
    EXPECT_LE(pointer->y + pointer->h, kHeight);
    const double centreX = pointer->x + pointer->w / 2, centreY = pointer->y + pointer->h / 2;
    EXPECT_GT(centreX, kWidth * 0.5);
    EXPECT_LT(centreY, kHeight * 0.5);
    EXPECT_LT(kWidth - (pointer->x + pointer->w), pointer->w * 0.5) << "at the right edge";
    EXPECT_FALSE(away.RectOf("Middle_2/MainPanel/Guide/Pointer2")) << "one target, one pointer";

    // While the step's camera move shows the checkout, the pointer is gone.
    Fresh();
    const Shot shown = Run(kCheckOutShownAt);
    ASSERT_EQ(shown.StepsUnderway(), std::set<std::string>{GuideDefine::CheckOut});
    EXPECT_TRUE(shown.RectOf(kHint));
    EXPECT_FALSE(shown.RectOf(kPointer)) << shown.dump.dump();
}

// The upgrade switch is in view where the player starts; a drag walks the player away until it is not, and the
// pointer then shows the way back, at the bottom edge.
TEST_F(GuideHintRun, WalkingAwayFromTheTargetBringsThePointer) {
    Prepare(kGuideAtUpgrade, 1000);
    const Shot still = Run(6.0);
    ASSERT_EQ(still.StepsUnderway(), std::set<std::string>{GuideDefine::UpgradePlayer});
    EXPECT_EQ(still.TextOf(kHintText), HintWords(GuideDefine::UpgradePlayer));
    EXPECT_FALSE(still.RectOf(kPointer)) << "the switch is in view: " << still.dump.dump();

    // After the step's camera move: the finger drags up the screen for three seconds.
    const std::string walk = "4.0 down 0.5 0.5\n4.05 move 0.5 0.6\n7.0 up\n";
    Prepare(kGuideAtUpgrade, 1000);
    const Shot walked = Run(7.5, {}, walk);
    ASSERT_EQ(walked.StepsUnderway(), std::set<std::string>{GuideDefine::UpgradePlayer});
    const auto pointer = walked.RectOf(kPointer);
    ASSERT_TRUE(pointer) << walked.dump.dump();
    EXPECT_GE(pointer->y, 0);
    EXPECT_LT(pointer->y, pointer->h * 0.5) << "at the bottom edge";
    EXPECT_GE(pointer->x, 0);
    EXPECT_LE(pointer->x + pointer->w, kWidth);
}

// ---- in the picture

// The banner is drawn while a step is under way: a dark band with cream words across its middle. Without a step
// under way the same place shows the bar's back wall, with no cream words.
TEST_F(GuideHintRun, TheBannerIsDrawnWhileAStepIsUnderWayAndGoneAfter) {
    Fresh();
    const Shot hinted = Run(kDrinkWineAt);
    ASSERT_FALSE(hinted.picture.empty()) << hinted.result.err;
    const auto banner = hinted.RectOf(kHint);
    const auto words = hinted.RectOf(kHintText);
    ASSERT_TRUE(banner && words) << hinted.dump.dump();
    Prepare(kGuideDone, 0);
    const Shot plain = Run(kDrinkWineAt);
    ASSERT_FALSE(plain.picture.empty()) << plain.result.err;
    ASSERT_FALSE(plain.RectOf(kHint));

    const double creamHinted = hinted.picture.ShareNear(words->x, words->y, words->w, words->h, kCream, 60);
    const double creamPlain = plain.picture.ShareNear(words->x, words->y, words->w, words->h, kCream, 60);
    EXPECT_GT(creamHinted, 0.02) << "no words drawn";
    EXPECT_LT(creamPlain, creamHinted * 0.3) << creamPlain << " against " << creamHinted;
    EXPECT_GT(hinted.picture.Spread(words->x, words->y, words->w, words->h), 20);
    // The band itself, beside the words: dark.
    const Rect band{banner->x + banner->w * 0.02, banner->y + banner->h * 0.3, banner->w * 0.025, banner->h * 0.4};
    EXPECT_LT(hinted.picture.Mean(band.x, band.y, band.w, band.h).Luma(), 75);
    const e2e::Rgb was = plain.picture.Mean(banner->x, banner->y, banner->w, banner->h);
    const e2e::Rgb now = hinted.picture.Mean(banner->x, banner->y, banner->w, banner->h);
    EXPECT_GT(now.Distance(was), 12) << "the banner is not drawn";
}

// The pointer toward the checkout is drawn where the dump puts it: gold on the wooden floor, where a game without
// a step under way shows only the floor.
TEST_F(GuideHintRun, AnOffScreenTargetsPointerIsDrawn) {
    Fresh();
    const Shot away = Run(kCheckOutAwayAt);
    ASSERT_FALSE(away.picture.empty()) << away.result.err;
    const auto pointer = away.RectOf(kPointer);
    ASSERT_TRUE(pointer) << away.dump.dump();
    const Rect middle{pointer->x + pointer->w * 0.3, pointer->y + pointer->h * 0.3, pointer->w * 0.4, pointer->h * 0.4};
    Prepare(kGuideDone, 0);
    const Shot plain = Run(kCheckOutAwayAt);
    ASSERT_FALSE(plain.picture.empty()) << plain.result.err;
    const double goldAway = away.picture.ShareNear(middle.x, middle.y, middle.w, middle.h, kArrowGold, 50);
    const double goldPlain = plain.picture.ShareNear(middle.x, middle.y, middle.w, middle.h, kArrowGold, 50);
    EXPECT_GT(goldAway, 0.3) << "no arrow drawn";
    EXPECT_LT(goldPlain, 0.05);
}

}  // namespace guidehintrun
