// The pause menu and the settings as a player sees them, drawn offscreen: the card stands out over the bar, its
// words are drawn (in both languages) and the keyboard's frame is on the first control.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/Picture.h"
#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace pausemenupicture {

constexpr int kWidth = 270;
constexpr int kHeight = 480;

struct MenuShot {
    e2e::Picture picture;
    platform::Json dump;

    // The element's rectangle, from the lower left, in the picture's pixels.
    std::vector<double> Rect(const std::string& path) const {
        for (const platform::Json& element : dump["elements"])
            if (element["path"] == path) return element["rect"].get<std::vector<double>>();
        return {};
    }
};

MenuShot Shoot(const shelltest::TempFolder& folder, const std::string& script, const char* language) {
    const std::string shot = folder / (std::string(language) + ".png");
    const std::string dump = folder / "ui.json";
    const std::string scriptFile = folder / "script.txt";
    shelltest::WriteFile(scriptFile, script);
    const std::string data = folder / (std::string("data-") + language);
    const e2e::RunResult result = e2e::RunNightcap(
        {"--seconds", "2.5", "--seed", "1", "--size", "270x480", "--language", language, "--data-dir", data,
         "--script", scriptFile, "--screenshot", shot, "--dump-ui", dump},
        {{"SDL_VIDEODRIVER", "offscreen"}, {"LP_NUM_THREADS", "2"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    MenuShot s{e2e::Picture::Load(shot), platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json())};
    EXPECT_EQ(s.picture.width(), kWidth);
    EXPECT_EQ(s.picture.height(), kHeight);
    return s;
}

TEST(PauseMenuPicture, TheMenuAndTheSettingsShowTheirWordsInBothLanguages) {
    shelltest::TempFolder folder;
    const e2e::Rgb cream{255, 246, 227};
    struct PictureCase {
        const char* script;
        const char* card;
        std::vector<const char*> labels;
        const char* focused;
    };
    const std::vector<PictureCase> cases = {
        {"1 key Escape\n", "Front/PauseMenuPanel/content",
         {"Front/PauseMenuPanel/content/title", "Front/PauseMenuPanel/content/SettingsBtn/label",
          "Front/PauseMenuPanel/content/QuitBtn/label"},
         "Front/PauseMenuPanel/content/ResumeBtn/FocusFrame/top"},
        {"1 key Escape\n1.2 key Tab\n1.4 key Enter\n", "Front/SettingsPanel/content",
         {"Front/SettingsPanel/content/title", "Front/SettingsPanel/content/Music/name",
          "Front/SettingsPanel/content/Fullscreen/name", "Front/SettingsPanel/content/StartOverBtn/label"},
         "Front/SettingsPanel/content/SoundEffects/Toggle/FocusFrame/top"},
    };
    for (const PictureCase& c : cases) {
        for (const char* language : {"en", "zh"}) {
            const MenuShot shot = Shoot(folder, c.script, language);
            if (shot.picture.empty()) continue;
            const std::vector<double> card = shot.Rect(c.card);
            ASSERT_EQ(card.size(), 4u) << c.card << " " << language;
            // The card's margin (inside the frame, beside the words) is its cream, not the bar behind it.
            EXPECT_GT(shot.picture.ShareNear(card[0] + card[2] * 0.45, card[1] + 12, card[2] * 0.1, 6, cream, 40), 0.8)
                << c.card << " " << language;
            for (const char* label : c.labels) {
                const std::vector<double> r = shot.Rect(label);
                ASSERT_EQ(r.size(), 4u) << label << " " << language;
                // Words are drawn: ink on the ground makes the rectangle far from flat.
                EXPECT_GT(shot.picture.Spread(r[0], r[1], r[2], r[3]), 12.0) << label << " " << language;
            }
            const std::vector<double> frame = shot.Rect(c.focused);
            ASSERT_EQ(frame.size(), 4u) << c.focused << " " << language;
            const e2e::Rgb gold = shot.picture.Mean(frame[0] + frame[2] * 0.3, frame[1], frame[2] * 0.4, frame[3]);
            EXPECT_GT(gold.r, 200) << language;
            EXPECT_GT(gold.g, 150) << language;
            EXPECT_LT(gold.b, 120) << language;
        }
    }
}

}  // namespace pausemenupicture
