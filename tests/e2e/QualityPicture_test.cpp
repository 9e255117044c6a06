// The quality levels end to end: each level's picture of the open bar is still the game (the wooden floor across the
// middle, the gold card in its corner, the colours where the full picture has them), the log names the level and
// why, and the level comes from --quality over the stored window.quality over the renderer, --quality never stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace qualitypicture {

constexpr int kWidth = 270, kHeight = 480;

bool IsWood(const e2e::Rgb& c) { return c.r > c.g && c.g > c.b && c.r - c.b > 45 && c.r > 90 && c.r < 252; }

struct LevelShot {
    e2e::RunResult result;
    e2e::Picture picture;
};

class QualityPicture : public ::testing::Test {
protected:
    // A run of the open bar drawn offscreen at the end, on a copy of the prepared data; --verbose for the log.
    LevelShot Shoot(const std::string& name, std::vector<std::string> extra, std::vector<std::string> frames = {"--frames", "30"},
                    const std::vector<std::pair<std::string, std::string>>& env = e2e::NoDisplayPictureEnv()) {
        const std::string shot = folder / (name + ".png");
        std::vector<std::string> args = frames;
        for (const std::string& a : {std::string("--seed"), std::string("1"), std::string("--size"),
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight), std::string("--language"),
                                     std::string("en"), std::string("--verbose"), std::string("--screenshot"), shot,
                                     std::string("--data-dir"), data}) {
            args.push_back(a);
        }
        args.insert(args.end(), extra.begin(), extra.end());
        LevelShot s;
        s.result = e2e::RunNightcap(args, env);
        EXPECT_EQ(s.result.exitCode, 0) << s.result.err;
        s.picture = e2e::Picture::Load(shot);
        return s;
    }

    void PrepareOpenBar(std::optional<std::string> storedQuality = std::nullopt) {
        std::filesystem::remove_all(data);
        shelltest::StoreGuideRecord(data, shelltest::kGuideDone);
        if (!storedQuality) return;
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString("window.quality", *storedQuality));
    }

    std::string Stored(const std::string& key) {
        auto store = platform::KeyValueStore::Open(data);
        return store != nullptr ? store->GetString(key, "<none>") : "<no store>";
    }

    // The log lines that name a quality level.
    static std::vector<std::string> QualityLines(const e2e::RunResult& run) {
        std::vector<std::string> lines;
        for (const std::string& line : run.errLines())
            if (line.find("Quality: ") != std::string::npos) lines.push_back(line.substr(line.find("Quality: ")));
        return lines;
    }

    shelltest::TempFolder folder;
    std::string data = folder / "data";
};

TEST_F(QualityPicture, EveryLevelDrawsTheSameBarWhereTheFullPictureHasIt) {
    PrepareOpenBar();
    const LevelShot high = Shoot("high", {"--quality", "high"});
    ASSERT_EQ(high.picture.width(), kWidth) << high.result.err;
    for (const char* level : {"low", "medium", "high"}) {
        PrepareOpenBar();
        const LevelShot shot = Shoot(level, {"--quality", level});
        ASSERT_EQ(shot.picture.width(), kWidth) << level << shot.result.err;
        ASSERT_EQ(shot.picture.height(), kHeight) << level;
        EXPECT_EQ(QualityLines(shot.result), std::vector<std::string>{std::string("Quality: ") + level + " (--quality " +
                                                                       level + ")"})
            << shot.result.err;
        const e2e::Picture& p = shot.picture;
        // Not blank, not one colour.
        EXPECT_GT(p.Spread(0, 0, kWidth, kHeight), 20) << level;
        // The wooden floor fills most of the middle third.
        int wood = 0, all = 0;
        for (int y = kHeight / 3; y < 2 * kHeight / 3; ++y) {
            for (int x = 0; x < kWidth; ++x, ++all) wood += IsWood(p.At(x, kHeight - 1 - y)) ? 1 : 0;
        }
        EXPECT_GT(static_cast<double>(wood) / all, 0.5) << level;
        // The gold card in the upper left corner is light, over the dark back wall.
        EXPECT_GT(p.Mean(20, kHeight - 40, 60, 16).Luma(), 150) << level;
        // Cell by cell, the colours lie where the full picture has them.
        constexpr int kColumns = 6, kRows = 10;
        int near = 0;
        double sum = 0;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const double w = double(kWidth) / kColumns, h = double(kHeight) / kRows;
                const double d = p.Mean(column * w, row * h, w, h).Distance(high.picture.Mean(column * w, row * h, w, h));
                sum += d;
                near += d < 40 ? 1 : 0;
            }
        }
        EXPECT_GE(near, kColumns * kRows * 9 / 10) << level;
        EXPECT_LT(sum / (kColumns * kRows), 18) << level;
    }
}

struct SourceCase {
    const char* name;
    std::optional<std::string> stored;
    std::vector<std::string> args;
    const char* line;
};

TEST_F(QualityPicture, TheCommandLineWinsOverTheStoredChoiceWhichWinsOverTheRenderer) {
    const std::vector<SourceCase> cases = {
        {"fresh", std::nullopt, {}, "Quality: low (software renderer llvmpipe)"},
        {"auto stored", "auto", {}, "Quality: low (software renderer llvmpipe)"},
        {"stored", "medium", {}, "Quality: medium (chosen in the settings)"},
        {"unknown stored", "ultra", {}, "Quality: low (software renderer llvmpipe)"},
        {"given", std::nullopt, {"--quality", "high"}, "Quality: high (--quality high)"},
        {"given over stored", "medium", {"--quality", "high"}, "Quality: high (--quality high)"},
        {"auto given over stored", "high", {"--quality", "auto"}, "Quality: low (--quality auto: software renderer llvmpipe)"},
    };
    for (const SourceCase& c : cases) {
        PrepareOpenBar(c.stored);
        const LevelShot shot = Shoot("source", c.args, {"--frames", "1"});
        EXPECT_EQ(QualityLines(shot.result), std::vector<std::string>{c.line}) << c.name << "\n" << shot.result.err;
        // --quality is for its run only: what was stored stays.
        EXPECT_EQ(Stored("window.quality"), c.stored.value_or("<none>")) << c.name;
    }
}

// In a window (the offscreen driver named, so the window's own loop draws), the same choice is made and logged once.
TEST_F(QualityPicture, AWindowDecidesTheSameWayAndSaysSoOnce) {
    const std::vector<std::pair<std::string, std::string>> window = {{"SDL_VIDEODRIVER", "offscreen"},
                                                                     {"DISPLAY", ""},
                                                                     {"LP_NUM_THREADS", "2"},
                                                                     {"ASAN_OPTIONS", "detect_leaks=0"}};
    PrepareOpenBar("high");
    const LevelShot stored = Shoot("window-stored", {}, {"--frames", "20"}, window);
    EXPECT_EQ(QualityLines(stored.result), std::vector<std::string>{"Quality: high (chosen in the settings)"})
        << stored.result.err;
    EXPECT_EQ(stored.picture.width(), kWidth);
    PrepareOpenBar("high");
    const LevelShot given = Shoot("window-given", {"--quality", "low"}, {"--frames", "20"}, window);
    EXPECT_EQ(QualityLines(given.result), std::vector<std::string>{"Quality: low (--quality low)"}) << given.result.err;
    // The window stores its settings when it closes: the stored choice, not the run's.
    EXPECT_EQ(Stored("window.quality"), "high");
}

}  // namespace qualitypicture
