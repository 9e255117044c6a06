// The SDL2_mixer backend on SDL's dummy driver: what the sources play shows up in the mixed output (through the
// mix tap), pause / stop / volume / mute act on it, the music loops, the sound switch keeps it silent, and a
// machine without a device opens no mixer at all: one warning, and the game keeps its headless backend.
#include "platform/backend/sdl/MixerAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "data/PlayerDataManager.h"
#include "framework/LogCapture.h"
#include "framework/SoundSystem.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/audio/Wav.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace mixertest {

using platform::AudioClip;
using platform::AudioSource;
using platform::sdl::MixerAudioBackend;

constexpr int kToneRate = 22050;
constexpr std::int16_t kToneLevel = 10000;
constexpr std::size_t kBufferSamples = MixerAudioBackend::kBufferFrames * MixerAudioBackend::kChannels;

// A square tone (no zero samples) of the given length, mono.
std::vector<std::int16_t> MixerToneSamples(double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kToneRate));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 25) % 2 == 0 ? kToneLevel : -kToneLevel;
    return samples;
}

std::shared_ptr<const AudioClip> MixerTone(double seconds, std::string name = "tone") {
    return std::make_shared<const AudioClip>(std::move(name), kToneRate, 1, MixerToneSamples(seconds));
}

int MixerPeak(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Everything the mixer hands to the tap, kept for the test's thread.
class MixRecorder {
public:
    void Take(std::span<const std::int16_t> buffer) {
        {
            std::lock_guard lock(mutex_);
            samples_.insert(samples_.end(), buffer.begin(), buffer.end());
        }
        grown_.notify_all();
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }
    // Waits until `count` samples were taken in all; false after a generous time (a stalled mixer).
    bool WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return grown_.wait_for(lock, std::chrono::seconds(30), [&] { return samples_.size() >= count; });
    }
    // The next `count` samples mixed from now on, skipping the buffer that may be mixing while we ask.
    std::vector<std::int16_t> Next(std::size_t count) {
        const std::size_t from = size() + kBufferSamples;
        if (!WaitFor(from + count)) return {};
        return Slice(from, from + count);
    }
    std::vector<std::int16_t> Slice(std::size_t from, std::size_t to) {
        std::lock_guard lock(mutex_);
        to = std::min(to, samples_.size());
        if (from >= to) return {};
        return {samples_.begin() + static_cast<std::ptrdiff_t>(from), samples_.begin() + static_cast<std::ptrdiff_t>(to)};
    }

private:
    std::mutex mutex_;
    std::condition_variable grown_;
    std::vector<std::int16_t> samples_;
};

// Indices of the first and one past the last non-zero sample, from `from` on; {npos, npos} if all silent.
std::pair<std::size_t, std::size_t> MixerSoundingSpan(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
    std::size_t first = std::string::npos;
    std::size_t last = std::string::npos;
    for (std::size_t i = from; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        if (first == std::string::npos) first = i;
        last = i + 1;
    }
    return {first, last};
}

class MixerAudioTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Install(MixerAudioBackend::Open());
    }
    void TearDown() override {
        platform::Audio::SetBackend(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void Install(std::unique_ptr<MixerAudioBackend> opened) {
        ASSERT_NE(opened, nullptr);
        mixer = opened.get();
        mixer->SetMixTap([this](std::span<const std::int16_t> buffer) { recorder.Take(buffer); });
        platform::Audio::SetBackend(std::move(opened));
    }

    AudioSource& MakeSource(std::shared_ptr<const AudioClip> clip, bool loop = false, float volume = 1) {
        AudioSource& source = world.world().CreateGameObject("Source").AddComponent<AudioSource>();
        source.SetClip(std::move(clip));
        source.SetLoop(loop);
        source.SetVolume(volume);
        return source;
    }

    // Samples of `seconds` of device output.
    std::size_t SamplesOf(double seconds) const {
        return static_cast<std::size_t>(seconds * mixer->frequency()) * static_cast<std::size_t>(mixer->channels());
    }

    // Plays, then keeps what was mixed from the moment of the play until `seconds` after it returned. *played: how many of those
    // samples had been taken when the play returned; every buffer mixed after the play comes after them (the
    // mixer works under a lock the play takes).
    std::vector<std::int16_t> PlayAndRecord(AudioSource& source, double seconds, std::size_t* played = nullptr) {
        const std::size_t from = recorder.size();
        source.Play();
        const std::size_t before = recorder.size() - from;
        if (played != nullptr) *played = before;
        const std::size_t to = from + before + SamplesOf(seconds);
        if (!recorder.WaitFor(to)) return {};
        return recorder.Slice(from, to);
    }

    MixRecorder recorder;
    test::TestWorld world;
    MixerAudioBackend* mixer = nullptr;
};

TEST_F(MixerAudioTest, OpensTheDummyDeviceAndMixesSilenceWhileNothingPlays) {
    EXPECT_EQ(mixer->driver(), "dummy");
    EXPECT_EQ(mixer->frequency(), MixerAudioBackend::kFrequency);
    EXPECT_EQ(platform::Audio::backend().name(), "sdl_mixer");
    // Nothing plays: the mixer runs and hands silence to the tap.
    const std::vector<std::int16_t> quiet = recorder.Next(4 * kBufferSamples);
    ASSERT_EQ(quiet.size(), 4 * kBufferSamples);
    EXPECT_EQ(MixerPeak(quiet), 0);
}

TEST_F(MixerAudioTest, APlayedClipSoundsRightAfterThePlayForItsLength) {
    AudioSource& source = MakeSource(MixerTone(0.25));
    std::size_t played = 0;
    const std::vector<std::int16_t> mixed = PlayAndRecord(source, 0.75, &played);
    ASSERT_FALSE(mixed.empty()) << "the mixer stalled";
    const auto [first, last] = MixerSoundingSpan(mixed);
    ASSERT_NE(first, std::string::npos) << "nothing was heard";
    // It starts with the first buffer mixed after the play and lasts the clip's length at the device's rate.
    EXPECT_LE(first, played + kBufferSamples);
    const double seconds = static_cast<double>(last - first) / mixer->channels() / mixer->frequency();
    EXPECT_NEAR(seconds, 0.25, 0.01);
    EXPECT_GT(MixerPeak(mixed), kToneLevel * 9 / 10);
    EXPECT_EQ(mixer->activeChannels(), 1u);
    // The clock ends it; the channel is free again.
    platform::Audio::Advance(0.3);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(mixer->activeChannels(), 0u);
}

TEST_F(MixerAudioTest, EachClipIsConvertedOnceHoweverOftenItPlays) {
    auto clip = MixerTone(0.05);
    AudioSource& a = MakeSource(clip);
    AudioSource& b = MakeSource(clip);
    a.Play();
    b.Play();
    a.Play();  // again from the start
    EXPECT_EQ(mixer->cachedClips(), 1u);
    EXPECT_EQ(mixer->activeChannels(), 2u);
    AudioSource& c = MakeSource(MixerTone(0.05, "other"));
    c.Play();
    EXPECT_EQ(mixer->cachedClips(), 2u);
    EXPECT_EQ(mixer->activeChannels(), 3u);
}

TEST_F(MixerAudioTest, AClipTheMixerCannotTakeIsReportedOnceAndStaysSilent) {
    LogCapture log;
    AudioSource& source = MakeSource(std::make_shared<const AudioClip>("broken", 0, 1, MixerToneSamples(0.1)));
    source.Play();
    source.Stop();
    source.Play();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
    EXPECT_EQ(log.lines[0].text.rfind("audio clip broken: the mixer cannot take it (", 0), 0u) << log.lines[0].text;
    EXPECT_EQ(mixer->activeChannels(), 0u);
    EXPECT_EQ(MixerPeak(recorder.Next(4 * kBufferSamples)), 0);
}

TEST_F(MixerAudioTest, ManySourcesAtOnceEachGetAChannel) {
    std::vector<AudioSource*> sources;
    for (int i = 0; i < MixerAudioBackend::kFirstMixChannels * 2 + 3; ++i) {
        sources.push_back(&MakeSource(MixerTone(0.5), true, 0.01f));
        sources.back()->Play();
    }
    EXPECT_EQ(mixer->activeChannels(), sources.size());
    for (AudioSource* source : sources) source->Stop();
    EXPECT_EQ(mixer->activeChannels(), 0u);
}

TEST_F(MixerAudioTest, TheLoopingMusicKeepsPlayingPastItsEnd) {
    AudioSource& music = MakeSource(MixerTone(0.1), true);
    const std::vector<std::int16_t> mixed = PlayAndRecord(music, 1.0);
    ASSERT_FALSE(mixed.empty()) << "the mixer stalled";
    const auto [first, last] = MixerSoundingSpan(mixed);
    ASSERT_NE(first, std::string::npos);
    // Ten lengths of the clip later it still sounds, in every buffer after it began.
    EXPECT_EQ(last, mixed.size());
    for (std::size_t at = first; at + kBufferSamples <= mixed.size(); at += kBufferSamples) {
        const std::vector<std::int16_t> buffer(mixed.begin() + static_cast<std::ptrdiff_t>(at),
                                               mixed.begin() + static_cast<std::ptrdiff_t>(at + kBufferSamples));
        ASSERT_GT(MixerPeak(buffer), 0) << "a gap at sample " << at;
    }
    // The clock wraps it too.
    platform::Audio::Advance(0.35);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_GT(MixerPeak(recorder.Next(4 * kBufferSamples)), 0);
}

TEST_F(MixerAudioTest, PauseSilencesUnPauseGoesOnStopEnds) {
    AudioSource& music = MakeSource(MixerTone(0.2), true);
    ASSERT_GT(MixerPeak(PlayAndRecord(music, 0.2)), 0);

    struct Step {
        const char* what;
        void (AudioSource::*act)();
        bool heard;
        std::size_t channels;
    };
    for (Step step : {Step{"pause", &AudioSource::Pause, false, 1}, Step{"unpause", &AudioSource::UnPause, true, 1},
                      Step{"pause again", &AudioSource::Pause, false, 1}, Step{"play", &AudioSource::Play, true, 1},
                      Step{"stop", &AudioSource::Stop, false, 0}}) {
        (music.*step.act)();
        const std::vector<std::int16_t> after = recorder.Next(4 * kBufferSamples);
        ASSERT_EQ(after.size(), 4 * kBufferSamples) << step.what << ": the mixer stalled";
        EXPECT_EQ(MixerPeak(after) > 0, step.heard) << step.what;
        EXPECT_EQ(mixer->activeChannels(), step.channels) << step.what;
    }
}

TEST_F(MixerAudioTest, DisablingOrDestroyingTheSourceStopsItsSound) {
    for (bool destroy : {false, true}) {
        AudioSource& source = MakeSource(MixerTone(0.2), true);
        ASSERT_GT(MixerPeak(PlayAndRecord(source, 0.1)), 0);
        if (destroy) {
            platform::GameObject::Destroy(source.gameObject());
            world.Step();
        } else {
            source.SetEnabled(false);
        }
        EXPECT_EQ(mixer->activeChannels(), 0u) << destroy;
        EXPECT_EQ(MixerPeak(recorder.Next(4 * kBufferSamples)), 0) << destroy;
    }
}

TEST_F(MixerAudioTest, SourceVolumeMasterVolumeAndMuteScaleTheMix) {
    AudioSource& music = MakeSource(MixerTone(0.2), true);
    ASSERT_GT(MixerPeak(PlayAndRecord(music, 0.2)), 0);
    const int full = MixerPeak(recorder.Next(4 * kBufferSamples));
    ASSERT_GT(full, kToneLevel * 9 / 10);

    struct Level {
        const char* what;
        float source;
        float master;
        bool muted;
        double share;  // of the full level
    };
    for (Level level : {Level{"source half", 0.5f, 1, false, 0.5}, Level{"master half", 1, 0.5f, false, 0.5},
                        Level{"both half", 0.5f, 0.5f, false, 0.25}, Level{"muted", 1, 1, true, 0},
                        Level{"muted at half", 0.5f, 0.5f, true, 0}, Level{"unmuted", 1, 1, false, 1},
                        Level{"source off", 0, 1, false, 0}, Level{"master off", 1, 0, false, 0}}) {
        music.SetVolume(level.source);
        mixer->SetMasterVolume(level.master);
        mixer->SetMuted(level.muted);
        const int peak = MixerPeak(recorder.Next(4 * kBufferSamples));
        EXPECT_NEAR(static_cast<double>(peak) / full, level.share, 0.03) << level.what;
        // Muting never stops anything: the music goes on underneath.
        EXPECT_TRUE(music.isPlaying()) << level.what;
    }
    EXPECT_FLOAT_EQ(mixer->masterVolume(), 0.0f);
    mixer->SetMasterVolume(7);
    EXPECT_FLOAT_EQ(mixer->masterVolume(), 1.0f);
}

TEST_F(MixerAudioTest, AStartPartWayInPlaysTheRest) {
    AudioSource& source = MakeSource(MixerTone(0.4));
    source.Play();
    source.SetTime(0.3f);  // restarts at 0.3 s: 0.1 s is left
    const std::size_t from = recorder.size();
    ASSERT_TRUE(recorder.WaitFor(from + SamplesOf(0.6)));
    const std::vector<std::int16_t> mixed = recorder.Slice(from, from + SamplesOf(0.6));
    const auto [first, last] = MixerSoundingSpan(mixed);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LE(first, kBufferSamples);
    const double seconds = static_cast<double>(last - first) / mixer->channels() / mixer->frequency();
    EXPECT_NEAR(seconds, 0.1, 0.01);
    EXPECT_EQ(mixer->activeChannels(), 1u);
    // A loop started part way still wraps to the whole clip.
    source.SetLoop(true);
    source.SetTime(0.3f);
    const std::vector<std::int16_t> looped = recorder.Next(SamplesOf(0.5));
    ASSERT_EQ(looped.size(), SamplesOf(0.5));
    EXPECT_GT(MixerPeak(std::vector<std::int16_t>(looped.end() - static_cast<std::ptrdiff_t>(kBufferSamples), looped.end())), 0);
}

// The game's sound system over the mixer: the sound switch reaches the sources, so the device stays silent.
class MixerSoundSwitchTest : public MixerAudioTest {
protected:
    void SetUp() override {
        MixerAudioTest::SetUp();
        std::filesystem::create_directories(root / "Sounds");
        std::ofstream(root / "SoundPath.json") << R"([{"Id":101,"path":"Sounds/music"},{"Id":102,"path":"Sounds/gold"}])";
        WriteTone("music", 0.2);
        WriteTone("gold", 0.2);
        platform::Resources::SetRoot(root);
        Framework::SoundSystem::instance().OnInit(nullptr);
    }
    void TearDown() override {
        Framework::SoundSystem::instance().Clear();
        MixerAudioTest::TearDown();
        platform::Resources::SetRoot({});
    }
    void WriteTone(const std::string& name, double seconds) {
        const auto bytes = platform::wav::Encode16(MixerToneSamples(seconds), kToneRate, 1);
        std::ofstream(root / "Sounds" / (name + ".wav"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void SetSound(bool on) { PlayerDataManager::instance().SetSoundToggle(on); }

    test::TempFolder folder{"mixer-switch"};
    std::filesystem::path root = folder.path();
};

TEST_F(MixerSoundSwitchTest, SwitchOffKeepsMusicAndEffectsSilentUntilItIsOn) {
    auto& sounds = Framework::SoundSystem::instance();
    SetSound(false);
    ASSERT_FALSE(Framework::IsSoundOn());
    Framework::SoundObject* music = sounds.Play(SoundDefine::BGM, 1, true);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(sounds.Play(SoundDefine::GOT_GOLD), nullptr);
    world.StepFrames(3);
    EXPECT_EQ(MixerPeak(recorder.Next(6 * kBufferSamples)), 0);
    EXPECT_EQ(mixer->activeChannels(), 0u);

    SetSound(true);
    EXPECT_GT(MixerPeak(recorder.Next(4 * kBufferSamples)), 0);
    ASSERT_NE(sounds.Play(SoundDefine::GOT_GOLD), nullptr);
    EXPECT_EQ(mixer->activeChannels(), 2u);

    // Off again: the music holds, the effect stops, and the device is quiet.
    SetSound(false);
    EXPECT_EQ(mixer->activeChannels(), 1u);  // the paused music keeps its place
    EXPECT_EQ(MixerPeak(recorder.Next(6 * kBufferSamples)), 0);
    EXPECT_TRUE(music->isPause);
}

// One environment variable set (or unset, for null) for a scope, then put back.
class MixerEnvironment {
public:
    MixerEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~MixerEnvironment() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    MixerEnvironment(const MixerEnvironment&) = delete;
    MixerEnvironment& operator=(const MixerEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// No device: no mixer opens (not even SDL's dummy driver as a stand-in), one warning says so, and the game plays on
// silently on its headless backend.
class MixerFallbackTest : public testing::Test {
protected:
    void TearDown() override {
        platform::Audio::SetBackend(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    test::TestWorld world;
    test::TempFolder noServer{"mixer-no-server"};  // a runtime folder without a sound server's socket
};

TEST_F(MixerFallbackTest, WithoutADeviceNoMixerOpensAndOneWarningSaysSo) {
    struct NoDevice {
        const char* name;
        const char* driver;  // SDL_AUDIODRIVER; null: unset (and no sound card or server on a test machine)
        const char* why;
    };
    const MixerEnvironment noPulse("PULSE_SERVER", nullptr);
    const MixerEnvironment runtime("XDG_RUNTIME_DIR", noServer.path().c_str());
    for (const NoDevice c : {NoDevice{"a driver that cannot open", "no_such_driver", "no_such_driver"},
                             NoDevice{"no driver named", nullptr, "no sound card or sound server found"}}) {
        if (c.driver == nullptr && std::filesystem::exists("/dev/snd")) continue;  // a sound card to find here
        const MixerEnvironment driver("SDL_AUDIODRIVER", c.driver);
        LogCapture log;
        std::string warning;
        EXPECT_EQ(platform::sdl::OpenDesktopAudio(&warning), nullptr) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(log.lines[0].level, platform::LogLevel::Warning) << c.name;
        EXPECT_EQ(log.lines[0].text, warning) << c.name;
        EXPECT_EQ(warning.rfind("no audio device (", 0), 0u) << c.name << ": " << warning;
        EXPECT_NE(warning.find(c.why), std::string::npos) << c.name << ": " << warning;
        EXPECT_NE(warning.find("): playing silently"), std::string::npos) << c.name << ": " << warning;
        // Nothing of SDL's sound is left running.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << c.name;

        // The game's sources play on the headless backend's clock as ever.
        EXPECT_EQ(platform::Audio::backend().name(), "headless") << c.name;
        AudioSource& source = world.world().CreateGameObject("Source").AddComponent<AudioSource>();
        source.SetClip(MixerTone(0.2));
        source.Play();
        EXPECT_TRUE(source.isPlaying()) << c.name;
        platform::Audio::Advance(0.3);
        EXPECT_FALSE(source.isPlaying()) << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.name;
    }

    // A device found later is opened: nothing of the failed open sticks.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture log;
    std::unique_ptr<MixerAudioBackend> normal = MixerAudioBackend::Open();
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->driver(), "dummy");
    EXPECT_TRUE(log.lines.empty());
}

}  // namespace mixertest
