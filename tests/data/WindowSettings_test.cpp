// The window's remembered settings: read back as written, written in one transaction of the store, so a write cut
// by a failure or a crash at any of its steps leaves the old settings whole for the next start.
#include "data/WindowSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/DataTestSupport.h"
#include "platform/io/FaultInjection.h"
#include "platform/io/KeyValueStore.h"

namespace windowsettings_test {

using platform::fault::Plan;

enum class Cut { Fail, Kill };

bool SameSettings(const WindowSettings& a, const WindowSettings& b) {
    return a.width == b.width && a.height == b.height && a.fullscreen == b.fullscreen && a.volume == b.volume &&
           a.muteOnFocusLoss == b.muteOnFocusLoss && a.quality == b.quality;
}

std::string Describe(const WindowSettings& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + (s.fullscreen ? " fullscreen" : " windowed") +
           " volume " + std::to_string(s.volume) + (s.muteOnFocusLoss ? " mute" : " no mute") + " quality " +
           (s.quality ? platform::QualityChoiceName(*s.quality) : "unset");
}

constexpr WindowSettings kOld{
    .width = 600, .height = 800, .fullscreen = false, .volume = 0.5f, .muteOnFocusLoss = true, .quality = platform::QualityChoice::Medium};
constexpr WindowSettings kNew{.width = 720,
                              .height = 1280,
                              .fullscreen = true,
                              .volume = 0.2f,
                              .muteOnFocusLoss = false,
                              .quality = platform::QualityChoice::Low};

class WindowSettingsTest : public testing::Test {
protected:
    ~WindowSettingsTest() override {
        if (platform::EngineContext::CurrentOrNull() != nullptr) platform::fault::Install(nullptr);
        world_.reset();
    }
    // A new world, as the next start of the game.
    void Start() {
        world_.reset();
        world_ = std::make_unique<test::TestWorld>();
    }

    datatest::TempDataDir dir_;
    datatest::QuietLog quiet_;
    std::unique_ptr<test::TestWorld> world_;
};

TEST_F(WindowSettingsTest, WhatIsSavedIsLoadedAtTheNextStart) {
    Start();
    EXPECT_TRUE(SameSettings(WindowSettings::Load(), WindowSettings{})) << "a fresh folder has the defaults";
    for (const WindowSettings& saved : {kOld, kNew}) {
        ASSERT_TRUE(saved.Save());
        Start();
        const WindowSettings loaded = WindowSettings::Load();
        EXPECT_TRUE(SameSettings(loaded, saved)) << Describe(loaded) << " instead of " << Describe(saved);
    }
}

TEST_F(WindowSettingsTest, ASaveIsOneTransaction) {
    Start();
    auto counter = std::make_shared<Plan>();
    platform::fault::Install(counter);
    ASSERT_TRUE(kOld.Save());
    int writes = 0, commits = 0;
    for (const std::string& step : counter->trace()) {
        writes += step.rfind(platform::fault::OpName(platform::fault::Op::StoreWrite), 0) == 0;
        commits += step.rfind(platform::fault::OpName(platform::fault::Op::Commit), 0) == 0;
    }
    EXPECT_EQ(writes, 6);
    EXPECT_EQ(commits, 1) << "one commit for all the keys";
    EXPECT_EQ(counter->steps(), 7);
}

TEST_F(WindowSettingsTest, AWriteCutAtAnyStepLeavesTheOldSettingsWhole) {
    Start();
    ASSERT_TRUE(kOld.Save());
    auto counter = std::make_shared<Plan>();
    platform::fault::Install(counter);
    ASSERT_TRUE(kNew.Save());
    platform::fault::Install(nullptr);
    const std::int64_t steps = counter->steps();
    ASSERT_GE(steps, 7);

    for (const Cut cut : {Cut::Fail, Cut::Kill}) {
        for (std::int64_t n = 1; n <= steps; ++n) {
            SCOPED_TRACE((cut == Cut::Fail ? "fail at step " : "kill at step ") + std::to_string(n) + " (" +
                         counter->trace()[static_cast<std::size_t>(n - 1)] + ")");
            Start();
            ASSERT_TRUE(kOld.Save());
            auto plan = std::make_shared<Plan>();
            (cut == Cut::Fail ? plan->FailAt(n) : plan->KillAt(n));
            platform::fault::Install(plan);
            LogCapture log;
            EXPECT_FALSE(kNew.Save());
            EXPECT_FALSE(datatest::Errors(log).empty()) << "a refused write says so";

            Start();
            const WindowSettings loaded = WindowSettings::Load();
            EXPECT_TRUE(SameSettings(loaded, kOld)) << Describe(loaded);
            // And the next close stores the new ones whole.
            ASSERT_TRUE(kNew.Save());
            Start();
            EXPECT_TRUE(SameSettings(WindowSettings::Load(), kNew)) << Describe(WindowSettings::Load());
        }
    }
}

}  // namespace windowsettings_test
