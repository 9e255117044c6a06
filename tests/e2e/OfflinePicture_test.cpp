// The Welcome back dialog as a person sees it, drawn offscreen in both languages: a light card over the bar with
// its title and lines of text in dark strokes, and the OK button, where the dump puts them; the two languages
// write different words in the same places. Colours are compared with tolerances, never pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace {

constexpr int kOfflinePictureWidth = 270;
constexpr int kOfflinePictureHeight = 480;

using OfflineBox = e2e::ScreenBox;

struct OfflineShot {
    e2e::RunResult result;
    e2e::Picture picture;
    platform::Json dump;

    std::optional<OfflineBox> RectOf(const std::string& path) const { return e2e::DumpedRect(dump, path); }
    double DarkShare(const OfflineBox& r, double luma) const { return picture.DarkShare(r, luma); }
};

class OfflinePicture : public testing::Test {
protected:
    // A fresh bar back from eight hours away, the dialog up, drawn in `language`.
    OfflineShot Shoot(const std::string& language) {
        const std::string data = folder / ("data-" + language);
        const std::string shot = folder / ("shot-" + language + ".png");
        const std::string dump = folder / ("ui-" + language + ".json");
        OfflineShot s;
        s.result = e2e::RunNightcap({"--away", "28800", "--frames", "20", "--size", "270x480", "--seed", "1",
                                     "--language", language, "--data-dir", data, "--screenshot", shot, "--dump-ui",
                                     dump},
                                    e2e::NoDisplayPictureEnv());
        EXPECT_EQ(s.result.exitCode, 0) << s.result.err;
        s.picture = e2e::Picture::Load(shot);
        s.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        EXPECT_EQ(s.picture.width(), kOfflinePictureWidth);
        EXPECT_EQ(s.picture.height(), kOfflinePictureHeight);
        return s;
    }

    shelltest::TempFolder folder;
};

constexpr const char* kPictureCard = "Front/CommonTipsPanel/content";
constexpr const char* kPictureTitle = "Front/CommonTipsPanel/content/TitleText";
constexpr const char* kPictureBody = "Front/CommonTipsPanel/content/TipsText";
constexpr const char* kPictureOk = "Front/CommonTipsPanel/content/Btns/SureBtn";

TEST_F(OfflinePicture, TheDialogIsDrawnWithItsTextsInBothLanguages) {
    const OfflineShot en = Shoot("en");
    const OfflineShot zh = Shoot("zh");
    for (const OfflineShot* shot : {&en, &zh}) {
        ASSERT_FALSE(shot->picture.empty()) << shot->result.err;
        const auto card = shot->RectOf(kPictureCard);
        const auto title = shot->RectOf(kPictureTitle);
        const auto body = shot->RectOf(kPictureBody);
        const auto ok = shot->RectOf(kPictureOk);
        ASSERT_TRUE(card && title && body && ok) << shot->dump.dump();
        // The card is light where no text is: its margin beside the body.
        const OfflineBox margin{card->x + 4, body->y + body->h * 0.3, 10, body->h * 0.4};
        EXPECT_GT(shot->picture.Mean(margin.x, margin.y, margin.w, margin.h).Luma(), 170);
        // The title and every line of the body have dark strokes.
        EXPECT_GT(shot->DarkShare(*title, 110), 0.03);
        const int lines = 5;
        for (int line = 0; line < lines; ++line) {
            const OfflineBox strip{body->x, body->y + body->h * line / lines, body->w, body->h / lines};
            EXPECT_GT(shot->DarkShare(strip, 110), 0.01) << "line " << line << " from the bottom";
        }
        // The OK button is green.
        const e2e::Rgb button = shot->picture.Mean(ok->x + ok->w * 0.1, ok->y + ok->h * 0.15, ok->w * 0.15, ok->h * 0.2);
        EXPECT_GT(button.g, button.r + 30);
        EXPECT_GT(button.g, button.b + 30);
    }
    // Other words in the same place: many of the title's pixels differ between the languages.
    const auto title = en.RectOf(kPictureTitle);
    ASSERT_TRUE(title);
    int differ = 0, all = 0;
    for (int y = static_cast<int>(title->y); y < static_cast<int>(title->y + title->h); ++y) {
        for (int x = static_cast<int>(title->x); x < static_cast<int>(title->x + title->w); ++x) {
            const int row = kOfflinePictureHeight - 1 - y;
            if (x < 0 || row < 0 || x >= kOfflinePictureWidth || row >= kOfflinePictureHeight) continue;
            ++all;
            differ += en.picture.At(x, row).Distance(zh.picture.At(x, row)) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(static_cast<double>(differ) / std::max(all, 1), 0.02);
    // The card around the words is the same in both.
    const auto card = en.RectOf(kPictureCard);
    ASSERT_TRUE(card);
    EXPECT_LT(en.picture.Mean(card->x + 4, card->y + 4, 8, 8).Distance(zh.picture.Mean(card->x + 4, card->y + 4, 8, 8)),
              12);
}

}  // namespace
