// The pause menu and the settings end to end: the real game, headless, worked by scripted keys and taps, read back
// through its report, its UI dump, what it stored and the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace pausemenurun {

using shelltest::kGuideDone;
constexpr const char* kMenu = "Front/PauseMenuPanel/content/";
constexpr const char* kSettings = "Front/SettingsPanel/content/";

struct MenuRun {
    e2e::RunResult result;
    platform::Json report;
    platform::Json dump;

    const platform::Json* Element(const std::string& path) const { return e2e::DumpedElement(dump, path); }
    std::string TextAt(const std::string& path) const {
        const platform::Json* element = Element(path);
        return element != nullptr && (*element)["text"].is_string() ? (*element)["text"].get<std::string>() : "<none>";
    }
    std::vector<std::string> Front() const {
        std::vector<std::string> names;
        for (const platform::Json& name : report["panels"]["Front"]) names.push_back(name.get<std::string>());
        return names;
    }
    std::string StateHash() const { return report.value("stateHash", std::string()); }
    // The control the keyboard's frame is on: the element holding the FocusFrame.
    std::string Focused() const {
        const std::string frame = "/FocusFrame";
        if (!dump.contains("elements")) return {};
        for (const platform::Json& element : dump["elements"]) {
            const std::string path = element["path"].get<std::string>();
            if (path.size() > frame.size() && path.ends_with(frame)) return path.substr(0, path.size() - frame.size());
        }
        return {};
    }
};

class PauseMenuRun : public ::testing::Test {
protected:
    void SetUp() override { data = folder / "data"; }

    // The open bar, so guests come and go while the menu is not open.
    void PrepareOpenBar() { shelltest::StoreGuideRecord(data, kGuideDone); }

    MenuRun Run(const std::string& script, double seconds, std::vector<std::string> extra = {}) {
        const std::string scriptFile = folder / "script.txt";
        const std::string report = folder / "report.json";
        const std::string dump = folder / "ui.json";
        std::filesystem::remove(report);
        std::filesystem::remove(dump);
        shelltest::WriteFile(scriptFile, script);
        std::vector<std::string> args{"--headless", "--seconds", std::to_string(seconds), "--seed", "1", "--data-dir",
                                      data, "--script", scriptFile, "--report", report, "--dump-ui", dump};
        args.insert(args.end(), extra.begin(), extra.end());
        MenuRun run;
        run.result = e2e::RunNightcap(args);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        run.report = platform::json::Parse(shelltest::ReadFile(report)).value_or(platform::Json());
        run.dump = platform::json::Parse(shelltest::ReadFile(dump)).value_or(platform::Json());
        EXPECT_TRUE(run.report.is_object()) << run.result.err;
        return run;
    }

    std::string Stored(const std::string& key) {
        auto store = platform::KeyValueStore::Open(data);
        return store != nullptr ? store->GetString(key, "<none>") : "<no store>";
    }

    shelltest::TempFolder folder;
    std::string data;
};

TEST_F(PauseMenuRun, EscapeHoldsTheBarStillUntilResume) {
    // The same game stopped at different moments with the menu open since 2 s: nothing simulated moved.
    std::vector<std::string> held;
    for (double seconds : {2.5, 4.0, 6.0}) {
        std::filesystem::remove_all(data);
        PrepareOpenBar();
        const MenuRun run = Run("2 key Escape\n", seconds);
        EXPECT_EQ(run.Front(), (std::vector<std::string>{"PauseMenuPanel"})) << seconds;
        EXPECT_NE(run.Element(std::string(kMenu) + "ResumeBtn"), nullptr) << seconds;
        EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
        held.push_back(run.StateHash());
    }
    ASSERT_FALSE(held[0].empty());
    EXPECT_EQ(held[0], held[1]);
    EXPECT_EQ(held[0], held[2]);
    // Without the menu the bar does move in that time, so the equal hashes mean it stood still.
    std::filesystem::remove_all(data);
    PrepareOpenBar();
    const std::string moving = Run("", 6.0).StateHash();
    EXPECT_NE(moving, held[0]);
    // Resume lets it go on; the menu is gone.
    std::filesystem::remove_all(data);
    PrepareOpenBar();
    const MenuRun resumed = Run(std::string("2 key Escape\n2.5 tap ") + kMenu + "ResumeBtn\n", 6.0);
    EXPECT_TRUE(resumed.Front().empty());
    EXPECT_EQ(resumed.Element(std::string(kMenu) + "ResumeBtn"), nullptr);
    EXPECT_NE(resumed.StateHash(), held[0]);
}

TEST_F(PauseMenuRun, TheHudButtonOpensItAndEscapeClosesIt) {
    PrepareOpenBar();
    const MenuRun open = Run("1 tap Middle_2/MainPanel/MenuBtn\n", 2.0);
    EXPECT_EQ(open.Front(), (std::vector<std::string>{"PauseMenuPanel"}));
    // The button keeps clear of the gold.
    const platform::Json* button = open.Element("Middle_2/MainPanel/MenuBtn");
    const platform::Json* gold = open.Element("Middle_2/MainPanel/GoldInfo");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(gold, nullptr);
    EXPECT_GE((*button)["rect"][0].get<double>(), (*gold)["rect"][0].get<double>() + (*gold)["rect"][2].get<double>());
    const MenuRun closed = Run("1 tap Middle_2/MainPanel/MenuBtn\n1.5 key Escape\n", 2.0);
    EXPECT_TRUE(closed.Front().empty());
}

TEST_F(PauseMenuRun, TabAndArrowsMoveTheFocusEnterPressesEscapeGoesBack) {
    PrepareOpenBar();
    struct FocusCase {
        const char* script;
        const char* focused;
        std::vector<std::string> front;
    };
    const std::vector<FocusCase> cases = {
        {"1 key Escape\n", "ResumeBtn", {"PauseMenuPanel"}},
        {"1 key Escape\n1.1 key Tab\n", "SettingsBtn", {"PauseMenuPanel"}},
        {"1 key Escape\n1.1 key Down\n1.2 key Down\n", "QuitBtn", {"PauseMenuPanel"}},
        {"1 key Escape\n1.1 key Up\n", "QuitBtn", {"PauseMenuPanel"}},  // wraps round
        {"1 key Escape\n1.1 key Tab\n1.2 key Enter\n", "SoundEffects/Toggle", {"PauseMenuPanel", "SettingsPanel"}},
        {"1 key Escape\n1.1 key Tab\n1.2 key Enter\n1.5 key Escape\n", "SettingsBtn", {"PauseMenuPanel"}},
    };
    for (const FocusCase& c : cases) {
        const MenuRun run = Run(c.script, 2.0);
        EXPECT_EQ(run.Front(), c.front) << c.script;
        const std::string prefix = c.front.size() > 1 ? kSettings : kMenu;
        EXPECT_EQ(run.Focused(), prefix + c.focused) << c.script;
    }
    // Enter on the volume does nothing, the arrows step it; Enter on a switch flips it.
    const MenuRun keyed = Run("1 key Escape\n1.1 key Tab\n1.2 key Enter\n1.5 key Enter\n1.6 key Down\n1.7 key Down\n"
                              "1.8 key Left\n1.9 key Left\n2.0 key Enter\n",
                              2.5);
    EXPECT_EQ(keyed.TextAt(std::string(kSettings) + "Volume/value"), "80%");
    EXPECT_EQ(keyed.TextAt(std::string(kSettings) + "SoundEffects/Toggle/label"), "Off");
    EXPECT_EQ(Stored("window.volume"), "0.8");
    EXPECT_EQ(Stored("settings.soundEffects"), "0");
}

// The keyboard's frame sits round whichever control it is on: controls of other pivots and anchors (the volume's
// slider, the language's choices, the quality's value, Start over) once drew it off to one side.
TEST_F(PauseMenuRun, TheFocusFrameSurroundsEachControlItReaches) {
    PrepareOpenBar();
    const std::vector<const char*> controls = {"SoundEffects/Toggle", "Music/Toggle", "Volume/Slider",
                                               "Language/Choices", "MuteOnFocusLoss/Toggle", "Fullscreen/Toggle",
                                               "Quality/value", "StartOverBtn"};
    for (std::size_t tabs = 0; tabs < controls.size(); ++tabs) {
        std::string script = "1 key Escape\n1.1 key Tab\n1.2 key Enter\n";
        for (std::size_t i = 0; i < tabs; ++i) script += std::to_string(1.5 + 0.1 * static_cast<double>(i)) + " key Tab\n";
        const MenuRun run = Run(script, 3.0);
        const std::string control = std::string(kSettings) + controls[tabs];
        ASSERT_EQ(run.Focused(), control) << script;
        const platform::Json* frame = run.Element(control + "/FocusFrame");
        const platform::Json* target = run.Element(control);
        ASSERT_TRUE(frame != nullptr && target != nullptr) << control;
        const auto centre = [](const platform::Json& rect, int axis) {
            return rect[axis].get<double>() + rect[axis + 2].get<double>() / 2;
        };
        for (int axis : {0, 1}) {
            EXPECT_NEAR(centre((*frame)["rect"], axis), centre((*target)["rect"], axis), 1.0) << control;
            EXPECT_GT((*frame)["rect"][axis + 2].get<double>(), (*target)["rect"][axis + 2].get<double>()) << control;
        }
    }
}

TEST_F(PauseMenuRun, SettingsAreStoredAndReadAtTheNextStart) {
    PrepareOpenBar();
    const std::string open = std::string("1 key Escape\n1.3 tap ") + kMenu + "SettingsBtn\n";
    const MenuRun changed = Run(open + "1.8 tap " + kSettings + "SoundEffects/Toggle\n" + "2.0 tap " + kSettings +
                                    "Music/Toggle\n" + "2.2 tap " + kSettings + "Volume/Minus\n" + "2.4 tap " +
                                    kSettings + "Volume/Minus\n" + "2.6 tap " + kSettings + "Volume/Minus\n" +
                                    "2.8 tap " + kSettings + "MuteOnFocusLoss/Toggle\n" + "3.0 tap " + kSettings +
                                    "Fullscreen/Toggle\n",
                                3.5, {"--language", "en"});
    EXPECT_TRUE(changed.report["errorLogs"].empty()) << changed.report["errorLogs"].dump();
    struct StoredCase {
        const char* key;
        const char* value;
    };
    for (StoredCase c : {StoredCase{"settings.soundEffects", "0"}, StoredCase{"settings.music", "0"},
                         StoredCase{"window.volume", "0.7"}, StoredCase{"window.muteOnFocusLoss", "0"},
                         StoredCase{"window.fullscreen", "1"}}) {
        EXPECT_EQ(Stored(c.key), c.value) << c.key;
    }
    // The next start shows what was stored, and its record carries the sound switches.
    const MenuRun next = Run(open, 2.5, {"--language", "en"});
    for (const char* row : {"SoundEffects", "Music", "MuteOnFocusLoss"})
        EXPECT_EQ(next.TextAt(std::string(kSettings) + row + "/Toggle/label"), "Off") << row;
    EXPECT_EQ(next.TextAt(std::string(kSettings) + "Fullscreen/Toggle/label"), "On");
    EXPECT_EQ(next.TextAt(std::string(kSettings) + "Volume/value"), "70%");
    const auto record = platform::json::Parse(shelltest::ReadFile(data + "/PlayerData.txt"));
    ASSERT_TRUE(record && record->is_object());
    EXPECT_EQ((*record)["isSound_Effect"], false);
    EXPECT_EQ((*record)["isSound_BGM"], false);
    EXPECT_EQ((*record)["isSound"], false);
}

// The graphics row: "<" and ">" step the level along Auto, Low, Medium, High and stop at either end, pressing the
// choice itself goes on to the next one round the four, the arrows step it under the keyboard's frame and Enter
// presses it; every pick is stored as window.quality and shown in the game's language.
TEST_F(PauseMenuRun, TheQualityRowStepsItsChoiceAndStoresIt) {
    const std::string open = std::string("1 key Escape\n1.3 tap ") + kMenu + "SettingsBtn\n";
    const std::string row = std::string(kSettings) + "Quality/";
    const auto taps = [&row](std::initializer_list<const char*> controls) {
        std::string script;
        double at = 1.8;
        for (const char* control : controls) {
            script += std::to_string(at) + " tap " + row + control + "\n";
            at += 0.2;
        }
        return script;
    };
    std::string keys = "1 key Escape\n1.1 key Tab\n1.2 key Enter\n";
    for (int i = 0; i < 6; ++i) keys += std::to_string(1.3 + 0.05 * i) + " key Down\n";
    struct RowCase {
        std::string script;
        std::vector<std::string> extra;
        const char* shown;
        const char* stored;
    };
    const std::vector<RowCase> cases = {
        {open, {}, "Auto", "<none>"},
        {open + taps({"Higher"}), {}, "Low", "low"},
        {open + taps({"Higher", "Higher", "Higher", "Higher", "Higher"}), {}, "High", "high"},
        {open + taps({"Higher", "Higher", "Lower"}), {}, "Low", "low"},
        {open + taps({"Lower"}), {}, "Auto", "<none>"},
        {open + taps({"value", "value"}), {}, "Medium", "medium"},
        {open + taps({"value", "value", "value", "value"}), {}, "Auto", "auto"},
        {keys + "1.8 key Right\n1.9 key Right\n", {}, "Medium", "medium"},
        {keys + "1.8 key Right\n1.9 key Right\n2.0 key Left\n", {}, "Low", "low"},
        {keys + "1.8 key Enter\n", {}, "Low", "low"},
        {open + taps({"Higher"}), {"--language", "zh"}, "低", "low"},
        {open, {"--language", "zh"}, "自动", "<none>"},
        // The command line's level is shown and not stored; a pick from there is the player's own.
        {open, {"--quality", "medium"}, "Medium", "<none>"},
        {open + taps({"Higher"}), {"--quality", "medium"}, "High", "high"},
        {open + taps({"Higher"}), {"--quality", "high"}, "High", "high"},
    };
    for (const RowCase& c : cases) {
        std::filesystem::remove_all(data);
        PrepareOpenBar();
        std::vector<std::string> extra = c.extra;
        if (extra.empty() || extra[0] != "--language") extra.insert(extra.end(), {"--language", "en"});
        const MenuRun run = Run(c.script, 2.8, extra);
        EXPECT_TRUE(run.report["errorLogs"].empty()) << run.report["errorLogs"].dump();
        EXPECT_EQ(run.TextAt(row + "value/label"), c.shown) << c.script;
        EXPECT_EQ(Stored("window.quality"), c.stored) << c.script;
    }
    // Under the keyboard's frame: the row's choice, after the fullscreen switch.
    std::filesystem::remove_all(data);
    PrepareOpenBar();
    EXPECT_EQ(Run(keys, 2.0).Focused(), row + "value");
    // The next start shows the stored pick.
    const MenuRun next = Run(open, 2.5, {"--language", "en"});
    EXPECT_EQ(next.TextAt(row + "value/label"), "Auto");
    ASSERT_TRUE(platform::KeyValueStore::Open(data)->SetString("window.quality", "medium"));
    EXPECT_EQ(Run(open, 2.5, {"--language", "en"}).TextAt(row + "value/label"), "Medium");
}

TEST_F(PauseMenuRun, TheChosenLanguageWinsOverTheDeviceLanguageAtTheNextStart) {
    // A fresh folder: the choice is stored before the game ever saved.
    const std::string open = std::string("1 key Escape\n1.3 tap ") + kMenu + "SettingsBtn\n";
    const MenuRun chosen = Run(open + "1.8 tap " + kSettings + "Language/Choices/Chinese\n", 2.5, {"--language", "en"});
    EXPECT_EQ(chosen.TextAt(std::string(kSettings) + "title"), "设置");  // at once
    EXPECT_EQ(Stored("settings.language"), "zh");
    const MenuRun next = Run("1 key Escape\n", 1.5, {"--language", "en"});
    EXPECT_EQ(next.TextAt(std::string(kMenu) + "title"), "暂停");
    EXPECT_EQ(next.TextAt("Middle_2/MainPanel/GoldInfo/label"), "金币");
    // Without a choice the device language decides.
    std::filesystem::remove_all(data);
    EXPECT_EQ(Run("1 key Escape\n", 1.5, {"--language", "en"}).TextAt(std::string(kMenu) + "title"), "Paused");
}

TEST_F(PauseMenuRun, StartOverKeepsACopyOfTheSaveAndBeginsTheTutorial) {
    PrepareOpenBar();
    // A game that saved: the open bar with its gold.
    (void)Run("", 20.0);
    ASSERT_TRUE(std::filesystem::exists(data + "/PlayerData.txt"));
    const std::string oldGuide = Stored("Guide");
    ASSERT_EQ(oldGuide, kGuideDone);
    const std::string ask = std::string("1 key Escape\n1.3 tap ") + kMenu + "SettingsBtn\n1.8 tap " + kSettings +
                            "StartOverBtn\n";
    // Cancel keeps everything.
    const MenuRun kept = Run(ask + "2.3 tap Front/CommonTipsPanel/content/Btns/CancelBtn\n", 3.0);
    EXPECT_EQ(kept.Front(), (std::vector<std::string>{"PauseMenuPanel", "SettingsPanel"}));
    EXPECT_EQ(Stored("Guide"), kGuideDone);
    // Confirmed: a fresh record with the tutorial, the old save kept aside.
    const MenuRun fresh = Run(ask + "2.3 tap Front/CommonTipsPanel/content/Btns/SureBtn\n", 4.0);
    EXPECT_TRUE(fresh.report["errorLogs"].empty()) << fresh.report["errorLogs"].dump();
    EXPECT_TRUE(fresh.Front().empty());
    EXPECT_EQ(fresh.report["gold"], 0);
    EXPECT_EQ(fresh.report["guide"]["DrinkWine"], 1);  // the first step is under way
    EXPECT_EQ(fresh.report["guide"]["UpgradeWorker"], 0);
    int keptFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        keptFiles += entry.path().filename().string().starts_with("PlayerData.txt.kept-") ? 1 : 0;
    EXPECT_EQ(keptFiles, 1);
    auto store = platform::KeyValueStore::Open(data);
    ASSERT_NE(store, nullptr);
    const auto guides = store->KeysWithPrefix("Guide.kept-");
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(store->GetString(guides[0]), kGuideDone);
    EXPECT_NE(store->GetString("Guide", ""), kGuideDone);
}

TEST_F(PauseMenuRun, QuitSavesAndEndsTheRunWithStatusZero) {
    PrepareOpenBar();
    const MenuRun quit = Run(std::string("3 key Escape\n3.5 tap ") + kMenu + "QuitBtn\n", 60.0);
    EXPECT_LT(quit.report["simSeconds"].get<double>(), 4.0);
    EXPECT_TRUE(std::filesystem::exists(data + "/PlayerData.txt"));
    EXPECT_NE(Stored("SaveGeneration"), "<none>");
}

}  // namespace pausemenurun
