// The real game started on bad save inputs: a pipe, a device link, an empty or oversized file, no permission, a
// folder for the store, a bad save file name. Each gives its exit status and log line, keeps what it set aside,
// and loses none of the progress saved before.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "shell/ShellTestSupport.h"

namespace saveinputs_test {

namespace stdfs = std::filesystem;
using e2e::RunNightcap;

struct BadInput {
    const char* name;
    // Spoils the data folder of a player with a save; may write a configuration and add its options.
    std::function<void(const std::string& data, const std::string& scratch, std::vector<std::string>& args)> spoil;
    int exitCode;
    const char* logged;    // in an error line (the report's errorLogs, or stderr when the run does not start)
    const char* keptBase;  // a kept copy "<keptBase>-<stamp>" in the data folder; "" for none
    bool goldKept;         // the saved gold loads again
    bool rootIgnoresIt = false;
    bool namesTheSaveFile = true;  // a refused start names the save file (not so a refused configuration)
};

std::string Config(const std::string& scratch, const std::string& saveName) {
    std::string text = R"({"isClearData":false,"saveDataWay":0,"isEncrypt":false,"key":"QuillMop","saveDataFileName":")";
    text += saveName;
    text += R"("})";
    const std::string path = scratch + "/config.json";
    shelltest::WriteFile(path, text);
    return path;
}

std::vector<BadInput> Cases() {
    auto replaceSave = [](const std::function<void(const std::string&)>& make) {
        return [make](const std::string& data, const std::string&, std::vector<std::string>&) {
            stdfs::remove(data + "/PlayerData.txt");
            make(data + "/PlayerData.txt");
        };
    };
    return {
        {"Fifo", replaceSave([](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }), 0, "is a FIFO",
         "PlayerData.txt.corrupt", true},
        {"DevZeroLink", replaceSave([](const std::string& p) { stdfs::create_symlink("/dev/zero", p); }), 0,
         "is a character device", "PlayerData.txt.corrupt", true},
        {"ZeroBytes", replaceSave([](const std::string& p) { shelltest::WriteFile(p, ""); }), 0, "PlayerData.txt",
         "", true},
        {"Oversized", replaceSave([](const std::string& p) { shelltest::WriteFile(p, std::string(5u << 20, '{')); }),
         0, "is too large", "PlayerData.txt.corrupt", true},
        {"NoPermission",
         [](const std::string& data, const std::string&, std::vector<std::string>&) {
             ::chmod((data + "/PlayerData.txt").c_str(), 0);
         },
         2, "the save cannot be opened", "", true, true},
        {"StoreIsAFolder",
         [](const std::string& data, const std::string&, std::vector<std::string>&) {
             stdfs::remove(data + "/prefs.db");
             stdfs::create_directories(data + "/prefs.db/inside");
         },
         0, "a folder", "prefs.db.corrupt", true},
        {"SaveNamedAsTheStore",
         [](const std::string&, const std::string& scratch, std::vector<std::string>& args) {
             args.insert(args.end(), {"--config", Config(scratch, "prefs.db")});
         },
         2, "saveDataFileName", "", true, false, false},
        {"SaveNamedOutsideTheFolder",
         [](const std::string&, const std::string& scratch, std::vector<std::string>& args) {
             args.insert(args.end(), {"--config", Config(scratch, "../elsewhere")});
         },
         2, "saveDataFileName", "", true, false, false},
    };
}

// The names in `folder` that are copies "<base>-<stamp>[-N]".
std::vector<std::string> Kept(const std::string& folder, const std::string& base) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(base + "-", 0) == 0) names.push_back(name);
    }
    return names;
}

// Permissions do not hold root back: as root, the run that must meet them goes through setpriv as an unprivileged
// user, the data folder opened up for it. Without setpriv the case is skipped.
class UnprivilegedRun {
public:
    UnprivilegedRun(const shelltest::TempFolder& scratch, const std::string& data) {
        if (::geteuid() != 0) return;
        if (::access("/usr/bin/setpriv", X_OK) != 0) {
            unavailable_ = true;
            return;
        }
        const std::string wrapper = scratch / "as-nobody";
        shelltest::WriteFile(wrapper, "#!/bin/sh\nexec /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                          e2e::NightcapBinary() + " \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
        ::chmod(scratch.path().c_str(), 0777);
        ::chmod(data.c_str(), 0777);
        if (const char* previous = std::getenv("NIGHTCAP_BIN")) previous_ = previous;
        ::setenv("NIGHTCAP_BIN", wrapper.c_str(), 1);
        active_ = true;
    }
    ~UnprivilegedRun() {
        if (!active_) return;
        if (previous_.empty()) {
            ::unsetenv("NIGHTCAP_BIN");
        } else {
            ::setenv("NIGHTCAP_BIN", previous_.c_str(), 1);
        }
    }
    UnprivilegedRun(const UnprivilegedRun&) = delete;
    UnprivilegedRun& operator=(const UnprivilegedRun&) = delete;

    bool unavailable() const { return unavailable_; }

private:
    bool active_ = false;
    bool unavailable_ = false;
    std::string previous_;
};

class SaveInputs : public testing::TestWithParam<BadInput> {};

TEST_P(SaveInputs, ExitLogKeptCopyAndNoLoss) {
    const BadInput& input = GetParam();
    shelltest::TempFolder scratch;
    const std::string data = scratch / "data";
    // A player well into the game: the tutorial's first steps done, gold earned and saved.
    // A known game, so that the bot is past SendWine in time.
    const auto first = RunNightcap({"--headless", "--autoplay", "--seconds", "40", "--seed", "1", "--data-dir", data,
                                    "--report", scratch / "first.json"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto firstReport = platform::json::Parse(shelltest::ReadFile(scratch / "first.json"));
    ASSERT_TRUE(firstReport.has_value());
    const int savedGold = (*firstReport)["gold"].get<int>();
    ASSERT_GT(savedGold, 0);
    ASSERT_EQ((*firstReport)["guide"]["SendWine"], 2);

    std::vector<std::string> args{"--headless", "--frames", "3", "--data-dir", data, "--report",
                                  scratch / "second.json"};
    const std::string savedFile = shelltest::ReadFile(data + "/PlayerData.txt");
    input.spoil(data, scratch.path().string(), args);
    const auto before = stdfs::exists(data + "/prefs.db") ? shelltest::ReadFile(data + "/prefs.db") : "";
    std::optional<UnprivilegedRun> unprivileged;
    if (input.rootIgnoresIt) {
        unprivileged.emplace(scratch, data);
        if (unprivileged->unavailable()) GTEST_SKIP() << "permissions do not hold back root, and there is no setpriv";
    }
    const auto run = RunNightcap(args);
    unprivileged.reset();
    ASSERT_EQ(run.exitCode, input.exitCode) << run.err;

    if (input.exitCode == 2) {
        // Refused at once: one line on stderr naming the file, nothing written, no report.
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find(input.logged), std::string::npos) << run.err;
        if (input.namesTheSaveFile) {
            EXPECT_NE(run.err.find(data + "/PlayerData.txt"), std::string::npos) << run.err;
        }
        EXPECT_FALSE(stdfs::exists(scratch / "second.json"));
        ::chmod((data + "/PlayerData.txt").c_str(), 0644);
        EXPECT_EQ(shelltest::ReadFile(data + "/PlayerData.txt"), savedFile);
        EXPECT_EQ(shelltest::ReadFile(data + "/prefs.db"), before);
        EXPECT_TRUE(Kept(data, "PlayerData.txt.corrupt").empty());
        return;
    }
    const auto report = platform::json::Parse(shelltest::ReadFile(scratch / "second.json"));
    ASSERT_TRUE(report.has_value()) << run.err;
    bool logged = false;
    for (const auto& line : (*report)["errorLogs"])
        logged = logged || line.get<std::string>().find(input.logged) != std::string::npos;
    EXPECT_TRUE(logged) << platform::json::Dump((*report)["errorLogs"]);
    if (*input.keptBase != '\0') {
        EXPECT_EQ(Kept(data, input.keptBase).size(), 1u) << input.keptBase;
    }
    if (input.goldKept) {
        EXPECT_EQ((*report)["gold"].get<int>(), savedGold);
    }
    // Whatever stood in the save's place, a regular save file is back after the quit's save, and nothing was
    // written outside the data folder.
    EXPECT_TRUE(stdfs::is_regular_file(data + "/PlayerData.txt"));
    EXPECT_FALSE(stdfs::exists(scratch / "elsewhere"));
    EXPECT_FALSE(stdfs::is_directory(data + "/prefs.db"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveInputs, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace saveinputs_test
