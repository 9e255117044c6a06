// The real nightcap on stored values and settings that cannot be taken as they are: each is refused at start (one
// line, exit 2, nothing written) or loaded as the nearest sound value with an error line, and where something is
// thrown away a copy of the damaged text is kept.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/KeyValueStore.h"
#include "shell/ShellTestSupport.h"

namespace storedvalues {

namespace stdfs = std::filesystem;

using shelltest::kGuideDone;

std::string Record(int gold) {
    return R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,)"
           R"("defaultLanguage":0,"currencyDic":{"Gold":)" +
           std::to_string(gold) + R"(,"Diamond":0}})";
}

// The shipped configuration with one member changed.
std::string Config(const std::string& member, const std::string& value) {
    auto config = platform::json::Parse(shelltest::ReadFile(shelltest::ResDir() + "/GameConfiguration.json"));
    EXPECT_TRUE(config.has_value());
    (*config)[member] = *platform::json::Parse(value);
    return platform::json::Dump(*config);
}

struct ValueSetup {
    std::string data;
    std::string config;  // --config file
    platform::KeyValueStore& store;
};

struct ValueCase {
    const char* name;
    std::function<void(ValueSetup&)> prepare;
    const char* configMember;  // the --config member changed, or null for the shipped file
    const char* configValue;
    int exitCode;
    const char* says;    // in stderr (exit 2) or in the report's error logs
    int gold;            // the gold the run plays with (exit 0)
    const char* kept;    // the prefix of a kept copy (a store key or a file in the data folder), or null
};

const std::vector<ValueCase>& Cases() {
    static const std::vector<ValueCase> cases = {
        {"TxtSaveWithKeyValueStoreWay",
         [](ValueSetup& s) { shelltest::WriteFile(s.data + "/PlayerData.txt", Record(590)); }, "saveDataWay", "1", 0,
         "(saveDataWay was Txt) is loaded", 590, nullptr},
        {"StoredSaveWithTxtWay", [](ValueSetup& s) { ASSERT_TRUE(s.store.SetString("PlayerData", Record(590))); }, nullptr,
         nullptr, 0, "(saveDataWay was KeyValueStore): it is loaded", 590, nullptr},
        {"SaveNamedAsTheNavmeshCache", [](ValueSetup&) {}, "saveDataFileName", R"("navmesh.cache")", 2,
         "names the navmesh cache's own file", 0, nullptr},
        {"SaveNamedAsTheStore", [](ValueSetup&) {}, "saveDataFileName", R"("prefs.db")", 2,
         "names the key-value store's own file", 0, nullptr},
        {"SaveNamedAsALock", [](ValueSetup&) {}, "saveDataFileName", R"("nightcap.lock")", 2, "is a lock file's name", 0,
         nullptr},
        {"SaveNamedAsATemporary", [](ValueSetup&) {}, "saveDataFileName", R"(".PlayerData.txt.tmp-a1b2c3")", 2,
         "is a temporary file's name", 0, nullptr},
        {"SaveNameLongerThanNameMax", [](ValueSetup&) {}, "saveDataFileName",
         nullptr /* filled below */, 2, "bytes long, more than the 227", 0, nullptr},
        {"UpgradeLevelPastTheTable",
         [](ValueSetup& s) {
             ASSERT_TRUE(s.store.SetString(
                 "PLAYER",
                 R"({"PlayerCapacity":{"upgradeType":0,"level":999,"upgradeProgress":1.0,"upgradeData":{"level":999,"result":4.0,"upgradeGold":350,"isMax":false}}})"));
         },
         nullptr, nullptr, 0, "PlayerCapacity level 999 outside the table's 0..", 1000, "PLAYER.corrupt-"},
        {"SaveGenerationAtTheTop",
         [](ValueSetup& s) { ASSERT_TRUE(s.store.SetString("SaveGeneration", "9223372036854775807")); }, nullptr, nullptr,
         0, nullptr, 1000, nullptr},
        {"EmptyStoredRecord", [](ValueSetup& s) { ASSERT_TRUE(s.store.SetString("PlayerData", "")); }, "saveDataWay", "1",
         0, "Stored entry PlayerData in ", 0, nullptr},
        {"GoldTwice",
         [](ValueSetup& s) {
             // As a save of a game that wrote it so would leave it: the file and its committed copy.
             const std::string twice = R"({"gameState":0,"currencyDic":{"Gold":5,"Gold":590,"Diamond":0}})";
             shelltest::WriteFile(s.data + "/PlayerData.txt", twice);
             ASSERT_TRUE(s.store.SetString("PlayerData.saved", twice));
         },
         nullptr, nullptr, 0, "member currencyDic.Gold appears more than once; the last one is loaded", 590,
         "PlayerData.txt.corrupt-"},
        {"UnknownPlotId",
         [](ValueSetup& s) {
             ASSERT_TRUE(s.store.SetString(
                 "PLOT",
                 R"({"1":{"id":1,"isUnlock":true},"2":{"id":2,"isUnlock":false},"3":{"id":3,"isUnlock":false},"4":{"id":4,"isUnlock":false},"5":{"id":5,"isUnlock":false},"99":{"id":99,"isUnlock":true}})"));
         },
         nullptr, nullptr, 0, "unknown id 99 (the part has ids 1..5), dropped", 1000, "PLOT.corrupt-"},
    };
    return cases;
}

class StoredValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StoredValues, AreRefusedOrMendedToTheNearestSoundValueAndSaid) {
    const ValueCase& c = GetParam();
    shelltest::TempFolder folder;
    const std::string data = folder / "data";
    shelltest::StoreGuideRecord(data, kGuideDone);
    shelltest::StorePlayerRecord(data, Record(1000));
    std::vector<std::string> args{"--headless", "--frames", "60", "--data-dir", data, "--report",
                                  folder / "report.json"};
    {
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        ValueSetup setup{data, folder / "config.json", *store};
        // The other ways of saving start from no save file, and so from no copy committed with one.
        if ((c.configMember != nullptr && std::string(c.configMember) == "saveDataWay") ||
            std::string(c.name) == "StoredSaveWithTxtWay") {
            stdfs::remove(data + "/PlayerData.txt");
            ASSERT_TRUE(store->DeleteKey("PlayerData.saved"));
        }
        c.prepare(setup);
    }
    if (c.configMember != nullptr) {
        const std::string value = c.configValue != nullptr ? c.configValue : "\"" + std::string(250, 'n') + "\"";
        shelltest::WriteFile(folder / "config.json", Config(c.configMember, value));
        args.insert(args.end(), {"--config", folder / "config.json"});
    }

    const e2e::RunResult run = e2e::RunNightcap(args, {}, 120);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.exitCode == 2) {
        const auto lines = run.errLines();
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_FALSE(stdfs::exists(folder / "report.json"));
        return;
    }
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
    ASSERT_TRUE(report.has_value()) << run.err;
    const platform::Json& errors = (*report)["errorLogs"];
    if (c.says != nullptr) {
        ASSERT_EQ(errors.size(), 1u) << errors.dump();
        EXPECT_NE(errors[0].get<std::string>().find(c.says), std::string::npos) << errors.dump();
    } else {
        EXPECT_TRUE(errors.empty()) << errors.dump();
    }
    EXPECT_EQ((*report)["gold"].get<int>() - (*report)["goldCollected"].get<int>(), c.gold) << report->dump();
    if (c.kept != nullptr) {
        bool found = false;
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        found = !store->KeysWithPrefix(c.kept).empty();
        for (const auto& entry : stdfs::directory_iterator(data))
            if (entry.path().filename().string().rfind(c.kept, 0) == 0) found = true;
        EXPECT_TRUE(found) << "no kept copy " << c.kept;
    }
    if (std::string(c.name) == "UpgradeLevelPastTheTable") {
        EXPECT_EQ((*report)["upgrades"]["PlayerCapacity"], 12) << (*report)["upgrades"].dump();
    }
    if (std::string(c.name) == "SaveGenerationAtTheTop") {
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetString("SaveGeneration"), "9223372036854775807");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredValues, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Left-overs of runs killed while they wrote the navmesh cache are removed at the next start; other files stay.
TEST(StoredLeftovers, TemporariesOfTheNavmeshCacheAreRemovedAtStart) {
    shelltest::TempFolder folder;
    const std::string data = folder / "data";
    shelltest::StoreGuideRecord(data, kGuideDone);
    shelltest::WriteFile(data + "/PlayerData.txt", Record(1000));
    shelltest::WriteFile(data + "/.navmesh.cache.tmp-Ab12Cd", std::string(1000, 'x'));
    shelltest::WriteFile(data + "/.navmesh.cache.tmp-zz99yy", std::string(1000, 'x'));
    shelltest::WriteFile(data + "/notes.navmesh.cache.tmp-Ab12Cd", "mine");
    const e2e::RunResult run =
        e2e::RunNightcap({"--headless", "--frames", "30", "--data-dir", data, "--verbose"}, {}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(stdfs::exists(data + "/.navmesh.cache.tmp-Ab12Cd"));
    EXPECT_FALSE(stdfs::exists(data + "/.navmesh.cache.tmp-zz99yy"));
    EXPECT_TRUE(stdfs::exists(data + "/notes.navmesh.cache.tmp-Ab12Cd"));
    EXPECT_NE(run.err.find("left by an interrupted navmesh cache write"), std::string::npos) << run.err;
}

// A save file that is no file at all, beside a committed copy: said for what it is, and the copy is used.
TEST(StoredLeftovers, ASaveThatIsAFolderOrAFifoIsNamedForWhatItIs) {
    for (const bool fifo : {false, true}) {
        shelltest::TempFolder folder;
        const std::string data = folder / "data";
        shelltest::StoreGuideRecord(data, kGuideDone);
        {
            auto store = platform::KeyValueStore::Open(data);
            ASSERT_NE(store, nullptr);
            ASSERT_TRUE(store->SetString("PlayerData.saved", Record(590)));
        }
        if (fifo) {
            ASSERT_EQ(::mkfifo((data + "/PlayerData.txt").c_str(), 0600), 0);
        } else {
            stdfs::create_directories(data + "/PlayerData.txt");
        }
        const e2e::RunResult run = e2e::RunNightcap(
            {"--headless", "--frames", "30", "--data-dir", data, "--report", folder / "report.json"}, {}, 120);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
        ASSERT_TRUE(report.has_value());
        const std::string said = (*report)["errorLogs"].dump();
        EXPECT_EQ(said.find("is missing"), std::string::npos) << said;
        EXPECT_NE(said.find(fifo ? "is a FIFO" : "is a folder"), std::string::npos) << said;
        EXPECT_EQ((*report)["gold"].get<int>() - (*report)["goldCollected"].get<int>(), 590);
    }
}

// A damaged save file beside the committed copy it differs from: the copy is used and the damaged bytes are kept.
TEST(StoredLeftovers, ADamagedSaveFileReplacedByTheCommittedCopyIsKept) {
    shelltest::TempFolder folder;
    const std::string data = folder / "data";
    shelltest::StoreGuideRecord(data, kGuideDone);
    {
        auto store = platform::KeyValueStore::Open(data);
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->SetString("PlayerData.saved", Record(590)));
    }
    shelltest::WriteFile(data + "/PlayerData.txt", "{\"gameState\":0,\"curren");
    const e2e::RunResult run = e2e::RunNightcap(
        {"--headless", "--frames", "30", "--data-dir", data, "--report", folder / "report.json"}, {}, 120);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = platform::json::Parse(shelltest::ReadFile(folder / "report.json"));
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ((*report)["gold"].get<int>() - (*report)["goldCollected"].get<int>(), 590);
    bool kept = false;
    for (const auto& entry : stdfs::directory_iterator(data)) {
        if (entry.path().filename().string().rfind("PlayerData.txt.corrupt-", 0) == 0) {
            kept = true;
            EXPECT_EQ(shelltest::ReadFile(entry.path().string()), "{\"gameState\":0,\"curren");
        }
    }
    EXPECT_TRUE(kept) << (*report)["errorLogs"].dump();
}

}  // namespace storedvalues
