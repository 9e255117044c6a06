// WAV reading, audio clips, AudioSource playback on the frame clock, the audio backend, and the shipped sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/AssetPathInfo.h"
#include "framework/LogCapture.h"
#include "framework/ResourceManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/ParticleSystem.h"
#include "platform/scene/Resources.h"
#include "platform/audio/Wav.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using test::ShippedRoot;

using platform::AudioClip;
using platform::AudioSource;
namespace wav = platform::wav;

// ---- WAV bytes ----

struct WavSpec {
    // The defaults describe a valid file, so each case below changes only the fields it is about.
    std::string riff = "RIFF";
    std::string wave = "WAVE";
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    // Added to the correct block align; anything but 0 makes the header contradict its own
    // channels and bits.
    int blockAlignDelta = 0;
    // Below 16 the chunk is filled with zeros and none of the format fields are written; above 16
    // zeros follow the fields.
    std::uint32_t fmtSize = 16;
    bool withFmt = true;
    bool withData = true;
    bool extraChunkFirst = false;  // an odd-sized "LIST" chunk before the format, padded to even
    // Eight bytes divide evenly for every good layout: 4 frames in mono 16 bit, 2 in stereo 16
    // bit, 8 in mono 8 bit.
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(8, 0);
    std::uint32_t dataSizeDelta = 0;  // claims more data than there is
    std::size_t truncateTo = 0;       // 0: whole file
};

// Writes the low byte first by shifting, so the bytes are the same whatever the byte order of the
// machine running the test.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Writes only the characters, with no length and no terminator, so a tag has to be four characters
// long to keep the chunks aligned.
void PutTag(std::vector<std::uint8_t>& b, const std::string& tag) {
    for (char c : tag) b.push_back(static_cast<std::uint8_t>(c));
}

// Builds the part after the RIFF size first, because that size has to be known before it is
// written. The WAVE tag is in the body and so counts towards it. The cut comes last, which leaves
// the sizes in the header claiming the whole file, as in a broken download.
std::vector<std::uint8_t> Build(const WavSpec& s) {
    std::vector<std::uint8_t> body;
    PutTag(body, s.wave);
    if (s.extraChunkFirst) {
        PutTag(body, "LIST");
        // The size leaves out the pad byte. A reader that forgets to skip it looks for the next
        // chunk one byte too early and never finds the format.
        Put32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});  // 3 bytes and the pad byte
    }
    if (s.withFmt) {
        PutTag(body, "fmt ");
        Put32(body, s.fmtSize);
        if (s.fmtSize >= 16) {
            Put16(body, s.format);
            Put16(body, s.channels);
            Put32(body, s.rate);
            // Bytes per second: 22050 * 1 * 16 / 8 = 44100 with the defaults.
            Put32(body, s.rate * s.channels * s.bits / 8);
            // Bytes per frame: 1 * 16 / 8 = 2 with the defaults, and 3 in the case that sets the
            // delta to 1.
            Put16(body, static_cast<std::uint16_t>(s.channels * s.bits / 8 + s.blockAlignDelta));
            Put16(body, s.bits);
            // The extra bytes of the 18 and 40 byte chunks are all zero, so those good cases must
            // be decodable from the first 16 bytes alone.
            for (std::uint32_t i = 16; i < s.fmtSize; ++i) body.push_back(0);
        } else {
            for (std::uint32_t i = 0; i < s.fmtSize; ++i) body.push_back(0);
        }
    }
    if (s.withData) {
        PutTag(body, "data");
        // The delta goes into the written size only; no bytes are added for it.
        Put32(body, static_cast<std::uint32_t>(s.data.size()) + s.dataSizeDelta);
        body.insert(body.end(), s.data.begin(), s.data.end());
    }
    std::vector<std::uint8_t> out;
    PutTag(out, s.riff);
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (s.truncateTo > 0 && s.truncateTo < out.size()) out.resize(s.truncateTo);
    return out;
}

struct GoodCase {
    const char* name;
    WavSpec spec;
    int channels;
    int bits;
    std::size_t frames;
};

class WavGood : public ::testing::TestWithParam<GoodCase> {};

// The frame count is the data size over the bytes in a frame. For stereo 16 bit that is 8 / (2 *
// 2) = 2.
TEST_P(WavGood, Decodes) {
    const GoodCase& c = GetParam();
    std::string error;
    auto pcm = wav::Decode(Build(c.spec), &error);
    ASSERT_TRUE(pcm.has_value()) << error;
    EXPECT_EQ(pcm->channels, c.channels);
    EXPECT_EQ(pcm->bitsPerSample, c.bits);
    EXPECT_EQ(pcm->sampleRate, static_cast<int>(c.spec.rate));
    EXPECT_EQ(pcm->frames(), c.frames);
}

// Takes a lambda that edits a default spec and returns the result, so a table row shows just what
// sets it apart from a valid file.
WavSpec With(auto change) {
    WavSpec s;
    change(s);
    return s;
}

// An empty data chunk is a valid file with 0 frames, not an error. The lambda at the end turns the
// name into part of the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Headers, WavGood,
    ::testing::Values(
        GoodCase{"Mono16", WavSpec{}, 1, 16, 4},
        GoodCase{"Stereo16", With([](WavSpec& s) { s.channels = 2; }), 2, 16, 2},
        GoodCase{"Mono8", With([](WavSpec& s) { s.bits = 8; }), 1, 8, 8},
        GoodCase{"Stereo8", With([](WavSpec& s) { s.bits = 8; s.channels = 2; }), 2, 8, 4},
        GoodCase{"OtherChunkFirst", With([](WavSpec& s) { s.extraChunkFirst = true; }), 1, 16, 4},
        GoodCase{"LongFormatChunk", With([](WavSpec& s) { s.fmtSize = 18; }), 1, 16, 4},
        GoodCase{"Extensible", With([](WavSpec& s) { s.format = 0xFFFE; s.fmtSize = 40; }), 1, 16, 4},
        GoodCase{"NoSamples", With([](WavSpec& s) { s.data.clear(); }), 1, 16, 0},
        GoodCase{"Rate44100", With([](WavSpec& s) { s.rate = 44100; }), 1, 16, 4}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    WavSpec spec;
    const char* reason;  // part of the error text
};

class WavBad : public ::testing::TestWithParam<BadCase> {};

// The reason is checked as well, since a file refused for some other fault would otherwise pass
// unnoticed.
TEST_P(WavBad, IsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(wav::Decode(Build(GetParam().spec), &error).has_value());
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Where a change would cause a second fault, the data is resized to avoid it: 9 bytes are three
// whole 24-bit frames, and 12 are two frames of three channels. The header takes 12 + 8 + 16 + 8 =
// 44 bytes, so a cut at 48 keeps 4 of the 8 data bytes. A DataPastEnd file claims 108 bytes and
// has 8.
INSTANTIATE_TEST_SUITE_P(Headers, WavBad,
    ::testing::Values(
        BadCase{"NotRiff", With([](WavSpec& s) { s.riff = "RIFX"; }), "not a RIFF/WAVE"},
        BadCase{"NotWave", With([](WavSpec& s) { s.wave = "AVI "; }), "not a RIFF/WAVE"},
        BadCase{"TooShort", With([](WavSpec& s) { s.truncateTo = 10; }), "too short"},
        BadCase{"FloatSamples", With([](WavSpec& s) { s.format = 3; s.bits = 32; }), "not PCM"},
        BadCase{"Compressed", With([](WavSpec& s) { s.format = 2; }), "not PCM"},
        BadCase{"Bits24", With([](WavSpec& s) { s.bits = 24; s.data.resize(9); }), "8 or 16 bits"},
        BadCase{"ThreeChannels", With([](WavSpec& s) { s.channels = 3; s.data.resize(12); }), "mono or stereo"},
        BadCase{"NoChannels", With([](WavSpec& s) { s.channels = 0; }), "mono or stereo"},
        BadCase{"ZeroRate", With([](WavSpec& s) { s.rate = 0; }), "sample rate"},
        BadCase{"BlockAlignWrong", With([](WavSpec& s) { s.blockAlignDelta = 1; }), "block align"},
        BadCase{"FormatChunkShort", With([](WavSpec& s) { s.fmtSize = 14; }), "format chunk too short"},
        BadCase{"NoFormat", With([](WavSpec& s) { s.withFmt = false; }), "no format chunk"},
        BadCase{"NoData", With([](WavSpec& s) { s.withData = false; }), "no data chunk"},
        BadCase{"DataPastEnd", With([](WavSpec& s) { s.dataSizeDelta = 100; }), "past the end"},
        BadCase{"CutInTheData", With([](WavSpec& s) { s.truncateTo = 48; }), "past the end"},
        BadCase{"HalfAFrame", With([](WavSpec& s) { s.data.resize(7); }), "whole number of frames"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Wav, EightBitSamplesAreCentredAndWidened) {
    WavSpec spec;
    spec.bits = 8;
    spec.data = {0, 128, 255};
    auto pcm = wav::Decode(Build(spec));
    ASSERT_TRUE(pcm.has_value());
    // Eight-bit samples are unsigned around 128 and are scaled by 256: (0 - 128) * 256 = -32768,
    // 128 gives 0, and (255 - 128) * 256 = 32512. The top value therefore stays short of 32767.
    EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(Wav, SixteenBitSamplesAreLittleEndianSigned) {
    WavSpec spec;
    // Four samples, low byte first: 0x0001, 0xFFFF, 0x8000 and 0x7FFF. The middle two come out
    // negative only if the sign bit is kept.
    spec.data = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F};
    auto pcm = wav::Decode(Build(spec));
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->samples, (std::vector<std::int16_t>{1, -1, -32768, 32767}));
}

TEST(Wav, EncodedFileReadsBackTheSameSamples) {
    const std::vector<std::int16_t> samples{0, 1000, -1000, 32767, -32768, 7};
    const auto bytes = wav::Encode16(samples, 8000, 2);
    // A 44-byte header and two bytes per sample: 44 + 12 = 56.
    EXPECT_EQ(bytes.size(), 44u + samples.size() * 2);
    auto pcm = wav::Decode(bytes);
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->sampleRate, 8000);
    EXPECT_EQ(pcm->channels, 2);
    // Six interleaved samples in two channels make three frames.
    EXPECT_EQ(pcm->frames(), 3u);
    EXPECT_EQ(pcm->samples, samples);
}

// ---- Clips ----

std::shared_ptr<const AudioClip> MakeClip(int frames, int rate = 8000, int channels = 1, std::string name = "tone") {
    // The samples are all zero, as these tests depend only on how many there are. The count is
    // frames * channels because the channels are interleaved.
    return std::make_shared<const AudioClip>(std::move(name), rate, channels,
                                             std::vector<std::int16_t>(static_cast<std::size_t>(frames * channels)));
}

TEST(AudioClip, LengthIsFramesOverRate) {
    auto mono = MakeClip(1000, 8000, 1);
    EXPECT_EQ(mono->samples(), 1000);
    EXPECT_FLOAT_EQ(mono->length(), 0.125f);
    auto stereo = MakeClip(4000, 8000, 2);
    // samples() counts per channel: the stereo clip holds 8000 values but reports 4000, and 4000 /
    // 8000 gives 0.5 s.
    EXPECT_EQ(stereo->samples(), 4000);
    EXPECT_FLOAT_EQ(stereo->length(), 0.5f);
}

class AudioFiles : public ::testing::Test {
protected:
    // The folder must exist already; a test that writes into a subfolder creates it first. The
    // stream closes at the end of the statement, so the returned path can be read at once.
    std::filesystem::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto file = dir / name;
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    test::TempFolder folder{"audio"};
    std::filesystem::path dir = folder.path();
};

TEST_F(AudioFiles, GoodFileLoadsWithItsName) {
    const auto file = Write("ding.wav", wav::Encode16(std::vector<std::int16_t>(2205), 22050, 1));
    auto clip = AudioClip::LoadWav(file, "ding");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "ding");
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
}

TEST_F(AudioFiles, BadOrMissingFileGivesNullAndAnErrorNamingIt) {
    // Just the first tag of a file, too short to hold a header.
    const auto bad = Write("bad.wav", {'R', 'I', 'F', 'F'});
    for (const auto& file : {bad, dir / "missing.wav"}) {
        // A fresh capture for each file, so the single expected line belongs to that file alone.
        LogCapture log;
        EXPECT_EQ(AudioClip::LoadWav(file, "x"), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, platform::LogLevel::Error);
        EXPECT_NE(log.lines[0].text.find(file.string()), std::string::npos) << log.lines[0].text;
    }
}

TEST_F(AudioFiles, ResourceManagerLoadsClipsByResourcePath) {
    std::filesystem::create_directories(dir / "Sounds");
    Write("Sounds/pop.wav", wav::Encode16(std::vector<std::int16_t>(800), 8000, 1));
    Write("Sounds/broken.wav", {'n', 'o', 'p', 'e'});
    // Points resource paths at the test's folder. It is static state, so it is set back below,
    // before TearDown deletes the folder.
    platform::Resources::SetRoot(dir);
    {
        auto clip = Framework::ResourceManager::LoadAudioClip("Sounds/pop");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name(), "pop");
        EXPECT_FLOAT_EQ(clip->length(), 0.1f);
        // Asked before the capture starts, so the two lines counted below come from "none" and
        // "broken" alone.
        EXPECT_EQ(Framework::ResourceManager::LoadAudioClip(""), nullptr);
        LogCapture log;
        EXPECT_EQ(Framework::ResourceManager::LoadAudioClip("Sounds/none"), nullptr);
        EXPECT_EQ(Framework::ResourceManager::LoadAudioClip("Sounds/broken"), nullptr);
        ASSERT_EQ(log.lines.size(), 2u);
        // A missing resource is a warning and an unreadable one an error, although
        // AudioClip::LoadWav given a missing file directly logs an error.
        EXPECT_EQ(log.lines[0].level, platform::LogLevel::Warning);
        EXPECT_EQ(log.lines[1].level, platform::LogLevel::Error);
    }
    platform::Resources::SetRoot({});
}

// ---- Sources on the frame clock ----

// Records what the sources tell the backend.
class RecordingBackend final : public platform::AudioBackend {
public:
    // Keeps a reference to the test's vector, while the backend itself is handed over to
    // platform::Audio. The test has to replace the backend before the vector goes out of scope.
    explicit RecordingBackend(std::vector<std::string>& events) : events_(events) {}
    std::string_view name() const override { return "recording"; }
    void Started(const AudioSource&, double time) override { events_.push_back("start@" + std::to_string(time)); }
    void Paused(const AudioSource&) override { events_.push_back("pause"); }
    void Resumed(const AudioSource&) override { events_.push_back("resume"); }
    void Stopped(const AudioSource&) override { events_.push_back("stop"); }
    void VolumeChanged(const AudioSource& s) override { events_.push_back("volume " + std::to_string(s.volume())); }

private:
    std::vector<std::string>& events_;
};

class AudioSourceTest : public ::testing::Test {
protected:
    AudioSource& NewSource(std::shared_ptr<const AudioClip> clip) {
        auto& source = world.world().CreateGameObject("Speaker").AddComponent<AudioSource>();
        source.SetClip(std::move(clip));
        return source;
    }
    // Frames until the clock has played `seconds` at the test's frame rate.
    static int FramesFor(double seconds) {
        // Rounds up to whole frames: 0.125 s is 7.5 frames, so 8. The small subtraction keeps a
        // quotient that rounding put just above a whole number from costing an extra frame.
        return static_cast<int>(std::ceil(seconds / static_cast<double>(test::TestWorld::kFrame) - 1e-9));
    }

    test::TestWorld world;
};

TEST_F(AudioSourceTest, StartsQuietAndDoesNotPlayOnAwake) {
    auto& source = NewSource(MakeClip(1000));
    EXPECT_FALSE(source.playOnAwake());
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_FLOAT_EQ(source.volume(), 1.0f);
    EXPECT_FALSE(source.loop());
}

TEST_F(AudioSourceTest, OneShotPlaysForItsClipLengthThenStops) {
    auto& source = NewSource(MakeClip(1000));  // 0.125 s: 7.5 frames
    source.Play();
    const int frames = FramesFor(0.125);
    // After 7 frames the clock is at about 0.117 s, still inside the clip. The eighth passes 0.125
    // s, and the source stops and goes back to time 0.
    world.StepFrames(frames - 1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), (frames - 1) * test::TestWorld::kFrame, 1e-5);
    world.Step();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.state(), AudioSource::State::Stopped);
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, ClipOfWholeFramesEndsOnItsLastFrame) {
    // One sixtieth is not exact in binary, so the summed steps may miss 0.1 by a hair. The end
    // must still be found on the sixth frame and not on a seventh.
    auto& source = NewSource(MakeClip(22050 / 10, 22050));  // 0.1 s: exactly 6 frames
    source.Play();
    world.StepFrames(5);
    EXPECT_TRUE(source.isPlaying());
    world.Step();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
    auto& source = NewSource(MakeClip(800));  // 0.1 s
    source.SetLoop(true);
    source.Play();
    world.StepFrames(9);  // 0.15 s
    EXPECT_TRUE(source.isPlaying());
    // 0.15 s played, less one full pass of 0.1 s. The remainder is kept; jumping to 0 at the wrap
    // would lose it.
    EXPECT_NEAR(source.time(), 0.05, 1e-4);
}

TEST_F(AudioSourceTest, PausedSourceKeepsItsPlaceAndGoesOnFromIt) {
    auto& source = NewSource(MakeClip(8000));  // 1 s
    source.Play();
    world.StepFrames(6);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    const float at = source.time();
    // Two seconds, longer than the whole clip, so a source whose clock still ran while paused
    // would have ended by now.
    world.StepFrames(120);
    EXPECT_EQ(source.time(), at);
    EXPECT_EQ(source.state(), AudioSource::State::Paused);
    source.UnPause();
    EXPECT_TRUE(source.isPlaying());
    world.StepFrames(6);
    // Six frames before the pause and six after it make 0.2 s; the paused frames add nothing.
    EXPECT_NEAR(source.time(), 0.2, 1e-4);
}

TEST_F(AudioSourceTest, PlayResumesAPausedSourceAndRestartsAPlayingOne) {
    auto& source = NewSource(MakeClip(8000));
    source.Play();
    world.StepFrames(6);
    source.Pause();
    // From Paused, Play acts like UnPause and keeps the 0.1 s already played. Called again while
    // playing, it starts over from 0.
    source.Play();
    EXPECT_NEAR(source.time(), 0.1, 1e-4);
    source.Play();
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceTest, PauseAndUnPauseOnlyActInTheirState) {
    auto& source = NewSource(MakeClip(8000));
    source.Pause();
    EXPECT_EQ(source.state(), AudioSource::State::Stopped);
    source.UnPause();
    EXPECT_EQ(source.state(), AudioSource::State::Stopped);
    source.Play();
    source.UnPause();
    EXPECT_EQ(source.state(), AudioSource::State::Playing);
}

TEST_F(AudioSourceTest, StopGoesBackToTheStart) {
    auto& source = NewSource(MakeClip(8000));
    source.Play();
    world.StepFrames(10);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    // One more frame shows that a stopped source no longer advances.
    world.Step();
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourceIsSilent) {
    auto& source = NewSource(MakeClip(8000));
    source.Play();
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    {
        LogCapture log;
        // Play on a disabled source is refused with one warning, so a caller learns why there is
        // no sound.
        source.Play();
        EXPECT_FALSE(source.isPlaying());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].level, platform::LogLevel::Warning);
    }
    source.SetEnabled(true);
    // Play is called again because the earlier one was refused while the source was disabled.
    source.Play();
    source.gameObject().SetActive(false);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, NoClipPlaysNothing) {
    auto& source = NewSource(nullptr);
    source.Play();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabled) {
    auto& object = world.world().CreateGameObject("Jukebox");
    // Inactive while it is being set up, so the clip and the flag are in place when activation
    // enables the source and starts it.
    object.SetActive(false);
    auto& source = object.AddComponent<AudioSource>();
    source.SetClip(MakeClip(8000));
    source.SetPlayOnAwake(true);
    EXPECT_FALSE(source.isPlaying());
    object.SetActive(true);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndTimeAreClamped) {
    auto& source = NewSource(MakeClip(8000));
    source.SetVolume(1.5f);
    EXPECT_EQ(source.volume(), 1.0f);
    source.SetVolume(-0.5f);
    EXPECT_EQ(source.volume(), 0.0f);
    source.SetTime(3.0f);
    // The clip is 8000 / 8000 = 1 s long, so 3 s is cut to its end.
    EXPECT_EQ(source.time(), 1.0f);
    source.SetTime(-1.0f);
    EXPECT_EQ(source.time(), 0.0f);
    source.SetTime(0.25f);
    source.Play();
    // A position set while stopped is where Play begins; it does not rewind to 0.
    EXPECT_EQ(source.time(), 0.25f);
}

TEST_F(AudioSourceTest, ClockIgnoresTimeScale) {
    auto& source = NewSource(MakeClip(8000));
    source.Play();
    // Game time stands still at scale 0, but the sound must go on: six frames still make 0.1 s.
    platform::Time::SetTimeScale(0);
    world.StepFrames(6);
    EXPECT_NEAR(source.time(), 0.1, 1e-4);
}

TEST_F(AudioSourceTest, SystemCountsLiveAndPlayingSources) {
    // Taken first, so the checks look at the change and do not depend on sources that already
    // exist.
    const std::size_t before = platform::Audio::sourceCount();
    auto& a = NewSource(MakeClip(8000));
    NewSource(MakeClip(8000));
    EXPECT_EQ(platform::Audio::sourceCount(), before + 2);
    a.Play();
    EXPECT_EQ(platform::Audio::playingCount(), 1u);
    platform::GameObject::Destroy(a.gameObject());
    // Destroy is followed by a step before the counts are read, so the object is gone by then. A
    // destroyed source must leave the playing count as well.
    world.Step();
    EXPECT_EQ(platform::Audio::sourceCount(), before + 1);
    EXPECT_EQ(platform::Audio::playingCount(), 0u);
}

TEST_F(AudioSourceTest, BackendHearsEveryChange) {
    std::vector<std::string> events;
    platform::Audio::SetBackend(std::make_unique<RecordingBackend>(events));
    EXPECT_EQ(platform::Audio::backend().name(), "recording");
    auto& source = NewSource(MakeClip(800));  // 0.1 s
    source.Play();
    source.SetVolume(0.5f);
    source.Pause();
    source.UnPause();
    // The pause and the resume took no frames, so these six cover the whole 0.1 s and the clip
    // ends by itself, giving the first "stop".
    world.StepFrames(6);  // the clip ends on the clock
    source.Play();
    // Destroying a playing source must also reach the backend as a stop, or a real device would go
    // on sounding; that is the last event in the list.
    platform::GameObject::Destroy(source.gameObject());
    world.Step();
    // Passing null brings back the headless default. It also ends the use of the events vector
    // before this test returns.
    platform::Audio::SetBackend(nullptr);
    EXPECT_EQ(platform::Audio::backend().name(), "headless");
    EXPECT_EQ(events, (std::vector<std::string>{"start@0.000000", "volume 0.500000", "pause", "resume", "stop",
                                                "start@0.000000", "stop"}));
}

// ---- Particle systems ----

TEST(ParticleSystem, PlaysOnEnableLoopsUntilStoppedAndOneShotsEnd) {
    test::TestWorld world;
    auto& object = world.world().CreateGameObject("Sparks");
    auto& looping = object.AddComponent<platform::ParticleSystem>();
    EXPECT_TRUE(looping.isPlaying());  // plays on awake by default
    // Ten seconds of frames, to show that the default is a loop and not just a long effect.
    world.StepFrames(600);
    EXPECT_TRUE(looping.isPlaying());
    looping.Stop();
    EXPECT_FALSE(looping.isPlaying());

    auto& burst = world.world().CreateGameObject("Burst").AddComponent<platform::ParticleSystem>();
    burst.loop = false;
    burst.duration = 0.5f;
    burst.Play();
    // Half a second is 30 frames. The checks fall at 29 and 31, one to each side, so rounding on
    // frame 30 itself cannot decide the result.
    world.StepFrames(29);
    EXPECT_TRUE(burst.isPlaying());
    world.StepFrames(2);
    EXPECT_FALSE(burst.isPlaying());

    burst.Play();
    // Started again just before, so it is the deactivation that ends it and not its duration.
    burst.gameObject().SetActive(false);
    EXPECT_FALSE(burst.isPlaying());
}

// ---- The shipped sounds ----

TEST(ShippedSounds, EveryPathRowLoadsASmallMonoClip) {
    test::TestWorld world;
    // Kept for the whole test, because both the path table and the clips it names are loaded from
    // this root.
    const ShippedRoot shipped;
    auto text = Framework::ResourceManager::LoadText("SoundPath");
    ASSERT_TRUE(text.has_value());
    const auto paths = ParseAssetPathTable(*text, "SoundPath");
    for (int id = 101; id <= 106; ++id) {
        SCOPED_TRACE(id);
        // An ASSERT, since at() below throws for an id that is not in the table.
        ASSERT_TRUE(paths.contains(id));
        auto clip = Framework::ResourceManager::LoadAudioClip(paths.at(id));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
        // Sound 101 is the long one, at 8 to 12 s; the other five are short effects of 0.1 to 0.6
        // s.
        if (id == 101) {
            EXPECT_GE(clip->length(), 8.0f);
            EXPECT_LE(clip->length(), 12.0f);
        } else {
            // The small allowance lets a clip of exactly 0.1 s pass, whose length as a float may
            // not equal 0.1f.
            EXPECT_GE(clip->length(), 0.1f - 1e-6f);
            EXPECT_LE(clip->length(), 0.6f);
        }
        // Not silent, not clipped flat.
        int peak = 0;
        // Widened to int before abs, because 32768, the size of the lowest sample, does not fit in
        // 16 bits.
        for (std::int16_t s : clip->data()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);
        // A single sample at full scale, 32767 or -32768, is enough to fail, so a new sound needs
        // a little headroom.
        EXPECT_LT(peak, 32767);
    }
}

}  // namespace
