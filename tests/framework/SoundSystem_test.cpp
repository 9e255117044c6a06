// SoundSystem: pools per id, the sound switch holding the music paused, one-shots back in their pool on time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "framework/LogCapture.h"
#include "framework/SoundSystem.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/audio/Wav.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using test::ShippedRoot;

using Framework::SoundObject;
using Framework::SoundSystem;

constexpr const char* kLoadFailed = "从资源中读取特效资源失败";
constexpr int kRate = 8000;
constexpr int kShortFrames = 1000;  // 0.125 s: ends in the 8th frame at 60 fps

// Ticks the sound system in the Update phase, as the game's main component does.
class SoundTicker final : public platform::Component {
public:
    void Update() override { SoundSystem::instance().OnUpdate(); }
};

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root / "Sounds");
        WriteText("SoundPath.json",
                  R"([{"Id":101,"path":"Sounds/music"},{"Id":102,"path":"Sounds/gold"},)"
                  R"({"Id":105,"path":"Sounds/click"},{"Id":103,"path":"Sounds/later"}])");
        WriteClip("music", kRate);  // 1 s
        WriteClip("gold", kShortFrames);
        WriteClip("click", kShortFrames);
        platform::Resources::SetRoot(root);

        auto& main = world.world().CreateGameObject("Main");
        world.world().CreateGameObject("SoundParent", &main.transform());
        main.AddComponent<SoundTicker>();
        SoundSystem::instance().OnInit();
    }
    void TearDown() override { platform::Resources::SetRoot({}); }

    void WriteText(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
    void WriteClip(const std::string& name, int frames) {
        const auto bytes = platform::wav::Encode16(std::vector<std::int16_t>(static_cast<std::size_t>(frames)), kRate, 1);
        std::ofstream(root / "Sounds" / (name + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static SoundSystem& sounds() { return SoundSystem::instance(); }
    static void SetSound(bool on) { PlayerDataManager::instance().SetSoundToggle(on); }
    static bool Playing(const SoundObject* s) { return s->audioSource()->isPlaying(); }
    static int FramesToEnd(int clipFrames) {
        return static_cast<int>(std::ceil(static_cast<double>(clipFrames) / kRate / test::TestWorld::kFrame));
    }
    static std::vector<LogLine> Errors(const LogCapture& log) {
        std::vector<LogLine> errors;
        std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(errors),
                     [](const LogLine& l) { return l.level == platform::LogLevel::Error; });
        return errors;
    }

    test::TempFolder folder{"sounds"};
    std::filesystem::path root = folder.path();
    test::TestWorld world;
};

TEST_F(SoundSystemTest, InitFindsTheParentAndReadsThePathTable) {
    ASSERT_NE(sounds().soundParent(), nullptr);
    EXPECT_EQ(sounds().soundParent()->gameObject().name(), "SoundParent");
    EXPECT_EQ(sounds().soundPathDict().size(), 4u);
    EXPECT_EQ(sounds().soundPathDict().at(105), "Sounds/click");
}

TEST_F(SoundSystemTest, ASoundIsAnObjectUnderTheParentNamedForItsClip) {
    SoundObject* click = sounds().Play(SoundDefine::ON_CLICK);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->gameObject().name(), "click");
    EXPECT_EQ(click->transform().parent(), sounds().soundParent());
    EXPECT_TRUE(Playing(click));
    EXPECT_FALSE(click->audioSource()->loop());
    EXPECT_FLOAT_EQ(click->GetVolume(), 1.0f);
    EXPECT_EQ(click->soundInfo.id, SoundDefine::ON_CLICK);
    EXPECT_EQ(sounds().soundObjects(), std::vector<SoundObject*>{click});
}

TEST_F(SoundSystemTest, SoundOffDropsOneShotsWithoutMakingAnything) {
    SetSound(false);
    const std::size_t objects = world.world().objectCount();
    LogCapture log;
    EXPECT_EQ(sounds().Play(SoundDefine::GOT_GOLD), nullptr);
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::GOT_GOLD), nullptr);
    EXPECT_FALSE(sounds().HasClip(SoundDefine::GOT_GOLD));
    EXPECT_EQ(world.world().objectCount(), objects);
    EXPECT_TRUE(sounds().soundObjects().empty());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SoundSystemTest, SoundOffMakesTheMusicHeldPaused) {
    SetSound(false);
    SoundObject* music = sounds().Play(SoundDefine::BGM, 1, true);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPause);
    EXPECT_FALSE(Playing(music));
    EXPECT_TRUE(music->audioSource()->loop());
    world.StepFrames(120);  // held paused: it does not count as ended
    EXPECT_EQ(sounds().soundObjects(), std::vector<SoundObject*>{music});
    EXPECT_EQ(music->audioSource()->time(), 0.0f);
}

TEST_F(SoundSystemTest, SwitchResumesTheMusicAndStopsOneShots) {
    SetSound(false);
    SoundObject* music = sounds().Play(SoundDefine::BGM, 1, true);
    SetSound(true);
    EXPECT_FALSE(music->isPause);
    EXPECT_TRUE(Playing(music));
    world.StepFrames(12);
    SoundObject* click = sounds().Play(SoundDefine::ON_CLICK);
    SoundObject* gold = sounds().Play(SoundDefine::GOT_GOLD);
    ASSERT_NE(click, nullptr);
    ASSERT_NE(gold, nullptr);

    SetSound(false);
    EXPECT_TRUE(music->isPause);
    EXPECT_FALSE(Playing(music));
    EXPECT_FALSE(Playing(click));
    EXPECT_FALSE(Playing(gold));
    EXPECT_FALSE(click->gameObject().activeSelf());
    EXPECT_EQ(sounds().soundObjects(), std::vector<SoundObject*>{music});
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::ON_CLICK)->idleCount(), 1u);
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::GOT_GOLD)->idleCount(), 1u);

    const float pausedAt = music->audioSource()->time();
    EXPECT_NEAR(pausedAt, 0.2, 1e-4);
    world.StepFrames(30);
    SetSound(true);
    EXPECT_TRUE(Playing(music));
    EXPECT_EQ(music->audioSource()->time(), pausedAt);  // goes on where it was held
}

TEST_F(SoundSystemTest, SwitchingOnTwiceDoesNotRestartTheMusic) {
    SoundObject* music = sounds().Play(SoundDefine::BGM, 1, true);
    world.StepFrames(12);
    SetSound(true);
    EXPECT_TRUE(Playing(music));
    EXPECT_NEAR(music->audioSource()->time(), 0.2, 1e-4);
}

TEST_F(SoundSystemTest, QuickRepeatsUseTwoObjectsThenOneIsReusedWithoutLoading) {
    const std::size_t objects = world.world().objectCount();
    SoundObject* first = sounds().Play(SoundDefine::ON_CLICK);
    world.Step();
    SoundObject* second = sounds().Play(SoundDefine::ON_CLICK);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(Playing(first));
    EXPECT_EQ(world.world().objectCount(), objects + 2);

    world.StepFrames(FramesToEnd(kShortFrames) + 1);
    EXPECT_TRUE(sounds().soundObjects().empty());
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::ON_CLICK)->idleCount(), 2u);

    // The clip is kept: with its file gone, the next click still plays, on an idle object.
    std::filesystem::remove(root / "Sounds" / "click.wav");
    LogCapture log;
    SoundObject* third = sounds().Play(SoundDefine::ON_CLICK);
    EXPECT_EQ(third, first);  // the one idle longest
    EXPECT_TRUE(Playing(third));
    EXPECT_TRUE(third->gameObject().activeSelf());
    EXPECT_EQ(third->audioSource()->time(), 0.0f);
    EXPECT_EQ(world.world().objectCount(), objects + 2);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SoundSystemTest, OneShotIsBackInItsPoolInTheFirstFrameAfterItEnded) {
    SoundObject* gold = sounds().Play(SoundDefine::GOT_GOLD);
    ASSERT_NE(gold, nullptr);
    const int endFrame = FramesToEnd(kShortFrames);
    ASSERT_EQ(endFrame, 8);
    world.StepFrames(endFrame - 1);
    EXPECT_TRUE(Playing(gold));
    world.Step();  // the clip ends in this frame's audio phase
    EXPECT_FALSE(Playing(gold));
    EXPECT_EQ(sounds().soundObjects().size(), 1u);
    world.Step();
    EXPECT_TRUE(sounds().soundObjects().empty());
    const auto* pool = sounds().FindSoundPool(SoundDefine::GOT_GOLD);
    EXPECT_EQ(pool->enabledCount(), 0u);
    EXPECT_EQ(pool->idleCount(), 1u);
    EXPECT_FALSE(gold->gameObject().activeSelf());
    EXPECT_FALSE(gold->audioSource()->enabled());
}

TEST_F(SoundSystemTest, LoopingSoundNeverEndsByItself) {
    SoundObject* music = sounds().Play(SoundDefine::BGM, 0.5f, true);
    world.StepFrames(300);  // five times the clip
    EXPECT_TRUE(Playing(music));
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.5f);
    EXPECT_EQ(sounds().soundObjects(), std::vector<SoundObject*>{music});
}

struct MissingCase {
    const char* name;
    std::int32_t id;
};

class SoundMissing : public SoundSystemTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(SoundMissing, LogsTheErrorReturnsNullAndRetriesNextTime) {
    const std::int32_t id = GetParam().id;
    {
        LogCapture log;
        EXPECT_EQ(sounds().Play(id), nullptr);
        EXPECT_EQ(Errors(log), (std::vector<LogLine>{{platform::LogLevel::Error, kLoadFailed}}));
        EXPECT_TRUE(sounds().soundObjects().empty());
        EXPECT_EQ(sounds().FindSoundPool(id)->enabledCount(), 0u);
    }
    {
        LogCapture log;
        EXPECT_EQ(sounds().Play(id), nullptr);
        EXPECT_EQ(Errors(log).size(), 1u);  // tried again
    }
}

INSTANTIATE_TEST_SUITE_P(Ids, SoundMissing,
                         ::testing::Values(MissingCase{"FileMissing", SoundDefine::GOT_WINE},
                                           MissingCase{"NoRow", SoundDefine::UNLOCK},
                                           MissingCase{"Unknown", 999}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundSystemTest, MissingClipLoadsOnceItAppears) {
    EXPECT_EQ(sounds().Play(SoundDefine::GOT_WINE), nullptr);
    WriteClip("later", kShortFrames);
    SoundObject* wine = sounds().Play(SoundDefine::GOT_WINE);
    ASSERT_NE(wine, nullptr);
    EXPECT_TRUE(Playing(wine));
    EXPECT_TRUE(sounds().HasClip(SoundDefine::GOT_WINE));
}

TEST_F(SoundSystemTest, StopRaisesTheStopEventOnceAndForgetsItsSubscribers) {
    SoundObject* click = sounds().Play(SoundDefine::ON_CLICK);
    int raised = 0;
    click->onStopEvent.Add([&raised](SoundObject&) { ++raised; });
    EXPECT_EQ(click->onStopEvent.count(), 2u);  // the system's and ours
    click->Stop(false);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(click->onStopEvent.empty());
    EXPECT_TRUE(sounds().soundObjects().empty());
    click->Stop(false);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::ON_CLICK)->idleCount(), 1u);
}

TEST_F(SoundSystemTest, AHandlerAddedDuringARaiseWaitsForTheNextOneUnlessRaisedFromWithin) {
    SoundObject* click = sounds().Play(SoundDefine::ON_CLICK);
    int outer = 0;
    int later = 0;
    click->onStopEvent.Add([&](SoundObject& sender) {
        ++outer;
        sender.onStopEvent.Add([&later](SoundObject&) { ++later; });
    });
    click->Stop(false);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(later, 0);
    ASSERT_EQ(click->onStopEvent.count(), 1u);
    click->onStopEvent.Invoke(*click);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(click->onStopEvent.empty());

    // A raise from inside a handler runs what was added during the outer raise, each handler once.
    int nested = 0;
    click->onStopEvent.Add([&](SoundObject& sender) {
        ++outer;
        sender.onStopEvent.Add([&nested](SoundObject&) { ++nested; });
        sender.onStopEvent.Invoke(sender);
    });
    click->onStopEvent.Invoke(*click);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(click->onStopEvent.empty());

    // The event goes on working round after round.
    for (int round = 0; round < 3; ++round) {
        SoundObject* again = sounds().Play(SoundDefine::ON_CLICK);
        ASSERT_EQ(again, click) << "the pooled object comes back";
        again->onStopEvent.Add([&later](SoundObject&) { ++later; });
        again->Stop(false);
        EXPECT_TRUE(sounds().soundObjects().empty());
    }
    EXPECT_EQ(later, 4);
}

TEST_F(SoundSystemTest, SetSoundVolumeChangesOnlyTheFirstOfAnId) {
    SoundObject* a = sounds().Play(SoundDefine::ON_CLICK);
    SoundObject* b = sounds().Play(SoundDefine::ON_CLICK);
    sounds().SetSoundVolume(SoundDefine::ON_CLICK, 0.25f);
    EXPECT_FLOAT_EQ(a->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(b->GetVolume(), 1.0f);
}

TEST_F(SoundSystemTest, ReplayStartsOverFromTheBeginning) {
    SoundObject* music = sounds().Play(SoundDefine::BGM, 1, true);
    world.StepFrames(12);
    music->Pause();
    music->Replay();
    EXPECT_TRUE(Playing(music));
    EXPECT_EQ(music->audioSource()->time(), 0.0f);
}

TEST_F(SoundSystemTest, ClearStopsEverythingAndDestroysThePooledObjects) {
    const std::size_t objects = world.world().objectCount();
    sounds().Play(SoundDefine::BGM, 1, true);
    sounds().Play(SoundDefine::ON_CLICK);
    SoundObject* idle = sounds().Play(SoundDefine::GOT_GOLD);
    idle->Stop(false);
    sounds().Clear();
    EXPECT_TRUE(sounds().soundObjects().empty());
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::BGM), nullptr);
    EXPECT_EQ(sounds().FindSoundPool(SoundDefine::GOT_GOLD), nullptr);
    world.Step();
    EXPECT_EQ(world.world().objectCount(), objects);
    EXPECT_EQ(platform::Audio::playingCount(), 0u);

    SoundObject* again = sounds().Play(SoundDefine::ON_CLICK);  // a new pool, the kept clip
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Playing(again));
}

TEST(SoundSystemWithoutMain, InitWarnsAndPutsSoundsAtTheRoot) {
    test::TestWorld world;
    const ShippedRoot shipped;
    LogCapture log;
    SoundSystem::instance().OnInit();
    EXPECT_EQ(SoundSystem::instance().soundParent(), nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Warning);
    // The shipped table names the eight sounds.
    EXPECT_EQ(SoundSystem::instance().soundPathDict().size(), 8u);
    SoundObject* music = SoundSystem::instance().Play(SoundDefine::BGM, 1, true);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->transform().parent(), nullptr);
    EXPECT_EQ(music->gameObject().name(), "bgm");
}

}  // namespace
