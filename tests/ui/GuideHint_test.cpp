// The tutorial on the HUD: which step the hint speaks of, its words in both languages, the banner shown only while
// a step is under way, and the edge pointers standing where their placement says for the targets out of view.
#include "ui/GuideHint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bar/BarManager.h"
#include "data/LocalizationManager.h"
#include "guide/GuideStage.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "ui/PanelTestSupport.h"

namespace guidehinttest {

using States = GuideManager::GuideStates;

// The states in record order, all Ready.
States Fresh() {
    States states;
    for (const char* step : GuideDefine::kStepOrder) states.emplace_back(step, GuideState::Ready);
    return states;
}

void Set(States& states, std::string_view step, GuideState state) {
    for (auto& [key, value] : states)
        if (key == step) value = state;
}

// ---- which step

TEST(GuideHintStep, NoStepUnderWayMeansNoHint) {
    GuideHintStep chooser;
    States states = Fresh();
    EXPECT_FALSE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), "");
    for (auto& entry : states) entry.second = GuideState::Finish;
    EXPECT_FALSE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), "");
}

TEST(GuideHintStep, FollowsTheTutorialThroughItsSteps) {
    GuideHintStep chooser;
    States states = Fresh();
    chooser.Observe(states);
    Set(states, GuideDefine::DrinkWine, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::DrinkWine);
    EXPECT_FALSE(chooser.Observe(states)) << "nothing changed";

    Set(states, GuideDefine::DrinkWine, GuideState::Finish);
    Set(states, GuideDefine::CheckOut, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::CheckOut);

    Set(states, GuideDefine::CheckOut, GuideState::Finish);
    Set(states, GuideDefine::OrderWine, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::OrderWine);
    // Both orders are in: serving is what the player does now, though OrderWine is still under way.
    Set(states, GuideDefine::SendWine, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::SendWine);
    Set(states, GuideDefine::OrderWine, GuideState::Finish);
    EXPECT_FALSE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::SendWine);
    Set(states, GuideDefine::SendWine, GuideState::Finish);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), "");
}

TEST(GuideHintStep, AStepThatEndsHandsTheHintBackToTheOneStillUnderWay) {
    GuideHintStep chooser;
    States states = Fresh();
    chooser.Observe(states);
    Set(states, GuideDefine::GotWine, GuideState::Underway);
    chooser.Observe(states);
    Set(states, GuideDefine::UpgradePlayer, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::UpgradePlayer);
    // Gold fell under the price: the upgrade step is Ready again, the wine station's is left.
    Set(states, GuideDefine::UpgradePlayer, GuideState::Ready);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::GotWine);
    Set(states, GuideDefine::UpgradePlayer, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::UpgradePlayer);
}

TEST(GuideHintStep, StepsFoundUnderWayAtTheStartRankByRecordOrder) {
    // A restart shows the markers of the first Underway step only; the hint speaks of that one.
    GuideHintStep chooser;
    States states = Fresh();
    for (const char* done : {GuideDefine::DrinkWine, GuideDefine::OrderWine, GuideDefine::SendWine,
                             GuideDefine::CheckOut, GuideDefine::UnlockChair})
        Set(states, done, GuideState::Finish);
    Set(states, GuideDefine::UpgradePlayer, GuideState::Underway);
    Set(states, GuideDefine::GotWine, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::GotWine);
    // A step going under way later wins over both.
    Set(states, GuideDefine::UpgradeWorker, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::UpgradeWorker);
}

TEST(GuideHintStep, ARecordInAnotherOrderIsReadByName) {
    GuideHintStep chooser;
    States states;
    for (const char* step : {GuideDefine::UpgradeWorker, GuideDefine::CheckOut, GuideDefine::DrinkWine})
        states.emplace_back(step, GuideState::Ready);
    chooser.Observe(states);
    Set(states, GuideDefine::CheckOut, GuideState::Underway);
    EXPECT_TRUE(chooser.Observe(states));
    EXPECT_EQ(chooser.step(), GuideDefine::CheckOut);
    states.emplace_back("NoSuchStep", GuideState::Underway);
    chooser.Observe(states);
    EXPECT_EQ(chooser.step(), GuideDefine::CheckOut) << "an unknown key has no hint";
}

// ---- the game

constexpr const char* kGuideAtUnlockChair =
    R"({"DrinkWine":2,"OrderWine":2,"SendWine":2,"CheckOut":2,"UnlockChair":1,"GotWine":0,"UpgradePlayer":0,"UpgradeWorker":0})";
// The first guests gone, the checkout not yet begun (the test starts it) and the steps after it done but the two
// of the next guests' orders.
constexpr const char* kGuideBeforeCheckOut =
    R"({"DrinkWine":2,"OrderWine":0,"SendWine":0,"CheckOut":0,"UnlockChair":2,"GotWine":2,"UpgradePlayer":2,"UpgradeWorker":2})";

class GuideHintGame : public paneltest::PanelGameTest {
protected:
    GuideHint* Hint() {
        platform::Transform* canvas = UIProbe::Canvas();
        platform::Transform* node = canvas != nullptr ? canvas->Find("Middle_2/MainPanel/Guide") : nullptr;
        GuideHint* hint = node != nullptr ? node->gameObject().GetComponent<GuideHint>() : nullptr;
        EXPECT_NE(hint, nullptr);
        return hint;
    }
    std::string HintText() {
        platform::Transform* node = UIProbe::Canvas()->Find("Middle_2/MainPanel/Guide/Hint/text");
        platform::Text* text = node != nullptr ? node->gameObject().GetComponent<platform::Text>() : nullptr;
        return text != nullptr ? text->text : "<none>";
    }
    bool HintShown() { return Shown("Middle_2/MainPanel/Guide/Hint"); }
    bool PointerShown(std::size_t i) {
        return Shown(std::string("Middle_2/MainPanel/Guide/") + GuideHint::kPointerPaths[i]);
    }
    platform::RectTransform* PointerRect(std::size_t i) {
        platform::Transform* node = UIProbe::Canvas()->Find(std::string("Middle_2/MainPanel/Guide/") +
                                                           GuideHint::kPointerPaths[i]);
        return node != nullptr ? node->gameObject().GetComponent<platform::RectTransform>() : nullptr;
    }
    static std::string Words(int id, LanguageType language) {
        LocalizationManager::CutLanguageType(language);
        return LocalizationManager::GetLanguageData(id);
    }
};

TEST_F(GuideHintGame, EveryStepHasItsOwnHintInBothLanguages) {
    StartGame(false);
    std::set<int> ids;
    std::set<std::string> english, chinese;
    for (const char* step : GuideDefine::kStepOrder) {
        const int id = GuideHintLanguageId(step);
        EXPECT_NE(id, 0) << step;
        ids.insert(id);
        const std::string en = Words(id, LanguageType::English);
        const std::string zh = Words(id, LanguageType::Chinese);
        EXPECT_NE(en, LocalizationManager::kMissingText) << step;
        EXPECT_NE(zh, LocalizationManager::kMissingText) << step;
        EXPECT_NE(en, zh) << step;
        english.insert(en);
        chinese.insert(zh);
    }
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(english.size(), 8u) << "two steps say the same";
    EXPECT_EQ(chinese.size(), 8u);
    EXPECT_EQ(GuideHintLanguageId("NoSuchStep"), 0);
    EXPECT_EQ(Words(GuideHintLanguageId(GuideDefine::CheckOut), LanguageType::English),
              "Collect the gold at the checkout");
    EXPECT_EQ(Words(GuideHintLanguageId(GuideDefine::UnlockChair), LanguageType::English),
              "Stand on a price plate to unlock a seat");
}

TEST_F(GuideHintGame, NoBannerNorPointerOnceTheTutorialIsDone) {
    StartGame(true);
    world->StepFrames(60);
    ASSERT_NE(Hint(), nullptr);
    EXPECT_EQ(Hint()->shownStep(), "");
    EXPECT_TRUE(Shown("Middle_2/MainPanel/Guide"));
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(PointerShown(0));
    EXPECT_FALSE(PointerShown(1));
}

TEST_F(GuideHintGame, TheBannerSaysTheStepUnderWayAndGoesWhenItEnds) {
    StartGame(true, kGuideAtUnlockChair);
    world->StepFrames(2);
    ASSERT_NE(Hint(), nullptr);
    EXPECT_EQ(Hint()->shownStep(), GuideDefine::UnlockChair);
    EXPECT_TRUE(HintShown());
    const int id = GuideHintLanguageId(GuideDefine::UnlockChair);
    const std::string english = Words(id, LanguageType::English);
    EXPECT_EQ(HintText(), english);
    // The language switched: the banner follows at once.
    const std::string chinese = Words(id, LanguageType::Chinese);
    EXPECT_EQ(HintText(), chinese);
    LocalizationManager::CutLanguageType(LanguageType::English);
    EXPECT_EQ(HintText(), english);

    GuideManager::instance().SetGuideState(GuideDefine::UnlockChair, GuideState::Finish);
    world->Step();
    EXPECT_EQ(Hint()->shownStep(), "");
    EXPECT_FALSE(HintShown());
    EXPECT_FALSE(PointerShown(0));
    EXPECT_FALSE(PointerShown(1));
}

// Through the checkout step's camera move and back: every frame, each pointer is where the placement of its
// target's screen point puts it, hidden for a target well inside the screen and shown for one outside it.
TEST_F(GuideHintGame, PointersStandWhereTheirTargetsAreOutOfViewAndGoWhenTheyComeIntoView) {
    StartGame(true, kGuideBeforeCheckOut);
    world->Step();
    GuideManager::instance().SetGuideState(GuideDefine::CheckOut, GuideState::Underway);
    GuideHint* hint = Hint();
    ASSERT_NE(hint, nullptr);
    platform::Camera* camera = BarManager::instance().mainCamera();
    GuideStage* stage = GuideManager::instance().stage();
    ASSERT_TRUE(camera != nullptr && stage != nullptr);
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    const platform::Rect screen{{0, 0}, {w, h}};
    const platform::Rect wellInside{{w * 0.1f, h * 0.1f}, {w * 0.9f, h * 0.9f}};

    int framesShown = 0, framesHidden = 0;
    for (int frame = 0; frame < 600; ++frame) {
        world->Step();
        ASSERT_EQ(hint->shownStep(), GuideDefine::CheckOut);
        std::array<platform::Vector3, 2> targets{};
        ASSERT_EQ(stage->TargetsOf(GuideDefine::CheckOut, std::span<platform::Vector3>(targets)), 1u);
        const platform::Vector3 seen = camera->WorldToScreenPoint(targets[0]);
        const bool inView = seen.z > 0 && wellInside.Contains({seen.x, seen.y});
        const bool outOfView = seen.z <= 0 || !screen.Contains({seen.x, seen.y});
        const EdgePointerPlacement& placed = hint->pointer(0);
        ASSERT_EQ(PointerShown(0), placed.shown) << "frame " << frame;
        EXPECT_FALSE(PointerShown(1)) << "one target, one pointer";
        if (inView) {
            EXPECT_FALSE(placed.shown) << "frame " << frame;
        }
        if (outOfView) {
            EXPECT_TRUE(placed.shown) << "frame " << frame;
        }
        if (!placed.shown) {
            ++framesHidden;
            continue;
        }
        ++framesShown;
        // On the screen, on the line from its middle toward the target, drawn there and turned that way.
        EXPECT_TRUE(screen.Contains(placed.position));
        platform::Vector2 way{seen.x - w / 2, seen.y - h / 2};
        if (seen.z <= 0) way = -way;
        const float wayAngle = std::atan2(way.y, way.x) * platform::math::kRad2Deg;
        EXPECT_NEAR(placed.angle, wayAngle, 0.01f) << "frame " << frame;
        const platform::Vector2 centre = PointerRect(0)->screenRect().center();
        EXPECT_NEAR(centre.x, placed.position.x, 1.0f) << "frame " << frame;
        EXPECT_NEAR(centre.y, placed.position.y, 1.0f) << "frame " << frame;
        float turn = std::fmod(PointerRect(0)->transform().localEulerAngles().z - placed.angle + 720.0f, 360.0f);
        if (turn > 180) turn = 360 - turn;
        EXPECT_LT(turn, 0.6f) << "frame " << frame;
    }
    // The camera's move shows the checkout, and the walk back leaves it out of view.
    EXPECT_GT(framesHidden, 30);
    EXPECT_GT(framesShown, 30);
    EXPECT_TRUE(hint->pointer(0).shown);

    // Collected: the next step has no target, so no pointer.
    GuideManager::instance().SetGuideState(GuideDefine::CheckOut, GuideState::Finish);
    world->Step();
    EXPECT_EQ(hint->shownStep(), GuideDefine::OrderWine);
    EXPECT_FALSE(PointerShown(0));
    EXPECT_EQ(HintText(), Words(GuideHintLanguageId(GuideDefine::OrderWine), LanguageType::English));
}

}  // namespace guidehinttest

namespace guidehinttest {

// Every hint fits the banner on one line, in both languages: nothing is cut off on the smallest screen either,
// since the banner scales with the screen.
TEST_F(GuideHintGame, EveryHintFitsTheBannerOnOneLine) {
    StartGame(false);
    platform::Transform* node = UIProbe::Canvas()->Find("Middle_2/MainPanel/Guide/Hint/text");
    ASSERT_NE(node, nullptr);
    auto* text = node->gameObject().GetComponent<platform::Text>();
    auto* rect = node->gameObject().GetComponent<platform::RectTransform>();
    ASSERT_TRUE(text != nullptr && rect != nullptr);
    const float room = rect->rect().width();
    ASSERT_GT(room, 0);
    for (LanguageType language : {LanguageType::English, LanguageType::Chinese}) {
        for (const char* step : GuideDefine::kStepOrder) {
            text->text = Words(GuideHintLanguageId(step), language);
            EXPECT_LE(text->preferredWidth(), room) << step << " (" << EnumName(language) << "): " << text->text;
            EXPECT_LE(text->preferredHeight(), rect->rect().height()) << step << ": " << text->text;
        }
    }
}

}  // namespace guidehinttest
