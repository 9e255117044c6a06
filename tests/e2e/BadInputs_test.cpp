// The real nightcap on damaged inputs: a copy of the resources with one file broken, or a broken --config or
// --script. Each case checks the exit status, the line that names the file and what is wrong, and that the
// player's saved progress is still there afterwards, byte for byte where the run must not start.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;

// Every file under a folder with its bytes, to compare a data folder before and after a run.
std::map<std::string, std::string> Snapshot(const stdfs::path& folder) {
    std::map<std::string, std::string> files;
    // Errors go into ec instead of being thrown, so a folder that doesn't exist gives an empty
    // map.
    std::error_code ec;
    if (!stdfs::is_directory(folder, ec)) return files;
    for (const auto& entry : stdfs::recursive_directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec)) {
            // Keys are paths relative to the folder and the map sorts them, so two snapshots
            // compare equal whatever order the file system lists the files in.
            files[stdfs::relative(entry.path(), folder).string()] = shelltest::ReadFile(entry.path().string());
        }
    }
    return files;
}

// Gives -1 when the save cannot be parsed or has no gold in it, so a lost save shows up as a plain
// mismatch with the expected amount.
int SavedGold(const std::string& saveFile) {
    const auto record = platform::json::Parse(shelltest::ReadFile(saveFile));
    if (!record || !record->contains("currencyDic")) return -1;
    return (*record)["currencyDic"].value("Gold", -1);
}

// What a case breaks, given the folder of the test: the copy of the resources and a scratch folder for files.
struct BadInputSetup {
    std::string res;
    std::string scratch;
    // A reference to the very vector the test passes to the game, so options a case appends here
    // reach the command line.
    std::vector<std::string>& args;
};

struct BadInputCase {
    const char* name;
    // Runs after the fixture has copied the resources and before the data folder is recorded.
    std::function<void(BadInputSetup&)> damage;
    // 2 where the run must refuse to start, 0 where it must play on and log the problem.
    int exitCode;
    // What the error line says: on stderr when the run cannot start, in the report's error logs otherwise. "%RES%"
    // stands for the copy of the resources, "%TMP%" for the scratch folder.
    std::vector<const char*> says;
};

void WriteBadInput(const std::string& path, const std::string& text) { shelltest::WriteFile(path, text); }

const std::vector<BadInputCase>& BadInputCases() {
    static const std::vector<BadInputCase> cases = {
        {"LanguageNotJson", [](BadInputSetup& s) { WriteBadInput(s.res + "/Res/Data/Language.json", R"([{"templateId":)"); }, 2,
         {"%RES%/Res/Data/Language.json: not valid JSON"}},
        {"LanguageEmpty", [](BadInputSetup& s) { WriteBadInput(s.res + "/Res/Data/Language.json", ""); }, 2,
         {"%RES%/Res/Data/Language.json: not valid JSON"}},
        {"LanguageNotArray", [](BadInputSetup& s) { WriteBadInput(s.res + "/Res/Data/Language.json", R"({"templateId":1})"); },
         2, {"%RES%/Res/Data/Language.json: not a JSON array of rows"}},
        {"LanguageMissing", [](BadInputSetup& s) { stdfs::remove(s.res + "/Res/Data/Language.json"); }, 2,
         {"Res/Data/Language: the language table is missing under %RES%"}},
        {"LanguageIsAFifo",
         [](BadInputSetup& s) {
             stdfs::remove(s.res + "/Res/Data/Language.json");
             ::mkfifo((s.res + "/Res/Data/Language.json").c_str(), 0600);
         },
         2, {"%RES%/Res/Data/Language.json' is a FIFO, not a regular file"}},
        {"LanguageRowIdAsText",
         [](BadInputSetup& s) {
             const std::string file = s.res + "/Res/Data/Language.json";
             std::string text = shelltest::ReadFile(file);
             const std::string row = R"({"templateId":900001,)";
             text.replace(text.find(row), row.size(), R"({"templateId":"900001",)");
             WriteBadInput(file, text);
         },
         0, {R"(%RES%/Res/Data/Language.json: row 0: "templateId" must be a whole number, not "900001")"}},
        {"PriceAsText",
         [](BadInputSetup& s) {
             const std::string file = s.res + "/Res/Data/PlayerCapacity.json";
             std::string text = shelltest::ReadFile(file);
             const std::string price = R"("upgradeGold":20,)";
             text.replace(text.find(price), price.size(), R"("upgradeGold":"20",)");
             WriteBadInput(file, text);
         },
         2, {R"(%RES%/Res/Data/PlayerCapacity.json: row 0: "upgradeGold" must be a whole number of at least -1, not "20")"}},
        {"TableEmpty", [](BadInputSetup& s) { WriteBadInput(s.res + "/Res/Data/WaiterCount.json", "[]"); }, 2,
         {"%RES%/Res/Data/WaiterCount.json: no rows"}},
        {"TableTruncated",
         [](BadInputSetup& s) {
             const std::string file = s.res + "/Res/Data/WaiterMoveSpeed.json";
             const std::string text = shelltest::ReadFile(file);
             WriteBadInput(file, text.substr(0, text.size() / 2));
         },
         2, {"%RES%/Res/Data/WaiterMoveSpeed.json: not valid JSON"}},
        {"TableMissing", [](BadInputSetup& s) { stdfs::remove(s.res + "/Res/Data/CashierCount.json"); }, 2,
         {"Res/Data/CashierCount: the upgrade table is missing under %RES%"}},
        {"TableTooLarge",
         [](BadInputSetup& s) {
             WriteBadInput(s.res + "/Res/Data/PlayerMoveSpeed.json", "[" + std::string(5 * 1024 * 1024, ' ') + "]");
         },
         2, {"%RES%/Res/Data/PlayerMoveSpeed.json' is too large"}},
        {"ShippedConfigurationMistyped",
         [](BadInputSetup& s) { WriteBadInput(s.res + "/GameConfiguration.json", R"({"saveDataWay":"0","isEncrypt":false})"); },
         2, {"the configuration %RES%/GameConfiguration.json: \"saveDataWay\" must be 0"}},
        {"ConfigMistyped",
         [](BadInputSetup& s) {
             WriteBadInput(s.scratch + "/config.json", R"({"isEncrypt":"no","saveDataFileName":"PlayerData.txt"})");
             s.args.insert(s.args.end(), {"--config", s.scratch + "/config.json"});
         },
         2, {"--config '%TMP%/config.json' is not a configuration: \"isEncrypt\" must be true or false, not \"no\""}},
        {"ConfigUnknownMember",
         [](BadInputSetup& s) {
             WriteBadInput(s.scratch + "/config.json", R"({"saveDataFilename":"Other.txt"})");
             s.args.insert(s.args.end(), {"--config", s.scratch + "/config.json"});
         },
         2, {"unknown member \"saveDataFilename\""}},
        {"ConfigNotJson",
         [](BadInputSetup& s) {
             WriteBadInput(s.scratch + "/config.json", "{\"isEncrypt\":");
             s.args.insert(s.args.end(), {"--config", s.scratch + "/config.json"});
         },
         2, {"--config '%TMP%/config.json' is not a configuration: not valid JSON"}},
        {"ConfigIsAFifo",
         [](BadInputSetup& s) {
             ::mkfifo((s.scratch + "/config.json").c_str(), 0600);
             s.args.insert(s.args.end(), {"--config", s.scratch + "/config.json"});
         },
         2, {"--config '%TMP%/config.json' cannot be read: '%TMP%/config.json' is a FIFO, not a regular file"}},
        {"ConfigIsADevice",
         [](BadInputSetup& s) { s.args.insert(s.args.end(), {"--config", "/dev/zero"}); }, 2,
         {"'/dev/zero' is a character device, not a regular file"}},
        {"ScriptIsAFifo",
         [](BadInputSetup& s) {
             ::mkfifo((s.scratch + "/script.txt").c_str(), 0600);
             s.args.insert(s.args.end(), {"--script", s.scratch + "/script.txt"});
         },
         2, {"--script '%TMP%/script.txt' cannot be read: '%TMP%/script.txt' is a FIFO"}},
        {"ScriptTooLarge",
         [](BadInputSetup& s) {
             WriteBadInput(s.scratch + "/script.txt", std::string(5 * 1024 * 1024, '#'));
             s.args.insert(s.args.end(), {"--script", s.scratch + "/script.txt"});
         },
         2, {"'%TMP%/script.txt' is too large"}},
        // A bar scene that stands there but is no file is damaged, not missing: no game without its bar.
        {"SceneFifo",
         [](BadInputSetup& s) {
             stdfs::remove(s.res + "/Scenes/Bar.json");
             ::mkfifo((s.res + "/Scenes/Bar.json").c_str(), 0600);
         },
         2, {"cannot load the scene: '%RES%/Scenes/Bar.json' is a FIFO, not a regular file"}},
        {"SceneDevice",
         [](BadInputSetup& s) {
             stdfs::remove(s.res + "/Scenes/Bar.json");
             stdfs::create_symlink("/dev/zero", s.res + "/Scenes/Bar.json");
         },
         2, {"cannot load the scene: '%RES%/Scenes/Bar.json' is a character device, not a regular file"}},
        {"SceneFolder",
         [](BadInputSetup& s) {
             stdfs::remove(s.res + "/Scenes/Bar.json");
             stdfs::create_directories(s.res + "/Scenes/Bar.json");
         },
         2, {"cannot load the scene: '%RES%/Scenes/Bar.json' is a folder, not a regular file"}},
        {"SceneDamaged", [](BadInputSetup& s) { WriteBadInput(s.res + "/Scenes/Bar.json", R"({"objects":[{"name":)"); }, 2,
         {"cannot load the scene", "%RES%/Scenes/Bar.json: not valid JSON"}},
    };
    return cases;
}

std::string Expand(std::string text, const std::string& res, const std::string& scratch) {
    // Both tokens are handled in turn, and a text may hold either of them several times, as the
    // FIFO message for --config does.
    for (const auto& [token, value] : {std::pair<std::string, std::string>{"%RES%", res}, {"%TMP%", scratch}}) {
        // The search goes on behind the inserted value. With "/t/s" for "%TMP%", "%TMP%/a" becomes
        // "/t/s/a" and the next search starts at index 4, so a value that contained the token
        // itself could not cause an endless loop.
        for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    return text;
}

class BadInputs : public testing::TestWithParam<BadInputCase> {
protected:
    void SetUp() override {
        res = folder / "res";
        scratch = folder / "scratch";
        dataDir = folder / "data";
        stdfs::copy(shelltest::ResDir(), res, stdfs::copy_options::recursive);
        stdfs::create_directories(scratch);
        // A player some way into the game: past the tutorial's first steps, so quitting saves, with gold earned.
        shelltest::StoreGuideRecord(dataDir, shelltest::kGuideAfterSendWine);
        shelltest::StorePlayerRecord(dataDir,
                                     R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,)"
                                     R"("isVibrate":true,"defaultLanguage":0,"currencyDic":{"Gold":1234,"Diamond":5}})");
    }

    shelltest::TempFolder folder;
    std::string res, scratch, dataDir;
};

TEST_P(BadInputs, SayWhatIsWrongAndLoseNothing) {
    const BadInputCase& c = GetParam();
    std::vector<std::string> args{"--headless", "--frames", "60", "--data-dir", dataDir, "--res", res,
                                  "--language", "en", "--report", folder / "report.json"};
    BadInputSetup setup{res, scratch, args};
    c.damage(setup);
    const auto before = Snapshot(dataDir);
    ASSERT_FALSE(before.empty());

    // A FIFO or a device must end the run at once, never block it.
    const e2e::RunResult run = e2e::RunNightcap(args, {}, 120);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;

    std::string said;
    if (c.exitCode == 2) {
        // One line of the run (after the scene loader's own error line, for a scene), and nothing written: no
        // report, the data folder exactly as it was.
        const auto lines = run.errLines();
        ASSERT_FALSE(lines.empty());
        said = lines.back();
        EXPECT_EQ(said.rfind("nightcap: ", 0), 0u) << run.err;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].rfind("[error] ", 0), 0u) << run.err;
        EXPECT_LE(lines.size(), std::string(c.name) == "SceneDamaged" ? 2u : 1u) << run.err;
        EXPECT_FALSE(stdfs::exists(folder / "report.json"));
        EXPECT_EQ(Snapshot(dataDir), before);
    } else {
        // The game played on; the problem is an error line of the log, and the progress is kept.
        const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
        ASSERT_TRUE(report.has_value()) << run.err;
        for (const auto& line : (*report)["errorLogs"]) said += line.get<std::string>() + "\n";
        EXPECT_NE(run.err.find("[error] "), std::string::npos) << run.err;
        EXPECT_EQ((*report)["frames"], 60);
        EXPECT_EQ(SavedGold(dataDir + "/PlayerData.txt"), 1234);
    }
    for (const char* needle : c.says) {
        const std::string expected = Expand(needle, res, scratch);
        EXPECT_NE(said.find(expected), std::string::npos) << "expected: " << expected << "\ngot: " << said;
    }
}

// Each case becomes a test of its own, named after its first member, so one failing input doesn't
// hide the others.
INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, testing::ValuesIn(BadInputCases()),
                         [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

}  // namespace
