// The real game against a store that goes wrong: locked, read-only or missing at start, deleted, cut or locked
// while it plays, a damaged committed copy, a second copy of the game on the same folder. Each case checks the exit
// status, the line that says what happened, the copy kept aside, and that the next start has the last whole save.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/RunNightcap.h"
#include "platform/core/Json.h"
#include "platform/io/FolderLock.h"
#include "shell/ShellTestSupport.h"

namespace storefaults_test {

namespace stdfs = std::filesystem;
using e2e::RunNightcap;
using e2e::RunResult;

// A run of the game in the background, stopped and resumed at will.
class BackgroundRun {
public:
    BackgroundRun(const shelltest::TempFolder& scratch, const std::string& name, const std::vector<std::string>& args)
        : outPath_(scratch / (name + ".out")), errPath_(scratch / (name + ".err")) {
        const std::string binary = e2e::NightcapBinary();
        std::vector<std::string> argvText{binary};
        argvText.insert(argvText.end(), args.begin(), args.end());
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& a : argvText) argv.push_back(a.data());
            argv.push_back(nullptr);
            const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execv(binary.c_str(), argv.data());
            ::_exit(127);
        }
        EXPECT_GT(pid_, 0) << "fork failed";
    }
    ~BackgroundRun() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    void Stop() { ::kill(pid_, SIGSTOP); }
    void Resume() { ::kill(pid_, SIGCONT); }
    bool Running() {
        if (waited_) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        Finished(status);
        return false;
    }
    RunResult Wait() {
        if (!waited_) {
            int status = 0;
            if (::waitpid(pid_, &status, 0) == pid_) Finished(status);
        }
        RunResult result;
        result.exitCode = exitCode_;
        result.out = shelltest::ReadFile(outPath_);
        result.err = shelltest::ReadFile(errPath_);
        return result;
    }

private:
    void Finished(int status) {
        waited_ = true;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string outPath_, errPath_;
    pid_t pid_ = -1;
    bool waited_ = false;
    int exitCode_ = -1;
};

// Another program's connection to the store, holding its exclusive lock while it lives.
class StoreLock {
public:
    explicit StoreLock(const std::string& file) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        db_.reset(raw);
        held_ = sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool held() const { return held_; }
    // An entry as committed (read through the lock's own connection).
    std::string Get(const std::string& key) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db_.get(), "SELECT value FROM kv WHERE key = ?1", -1, &raw, nullptr);
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, &sqlite3_finalize);
        sqlite3_bind_text(raw, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        std::string value;
        if (sqlite3_step(raw) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        return value;
    }

private:
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db_{nullptr, &sqlite3_close};
    bool held_ = false;
};

void Sql(const std::string& file, const std::string& statement) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(raw, statement.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
}

// What a start found: gold and the unlocked parts.
struct Progress {
    int gold = -1;
    std::string unlocked;
    bool operator==(const Progress&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Progress& p) { return out << p.gold << " " << p.unlocked; }

std::optional<Progress> ProgressOf(const std::string& reportFile) {
    const auto report = platform::json::Parse(shelltest::ReadFile(reportFile));
    if (!report.has_value() || !report->contains("gold")) return std::nullopt;
    return Progress{(*report)["gold"].get<int>(), platform::json::Dump((*report)["unlocked"])};
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::directory_iterator(folder))
        files[entry.path().filename().string()] = shelltest::ReadFile(entry.path().string());
    return files;
}

int KeptFiles(const std::string& folder, const std::string& base) {
    int count = 0;
    for (const auto& entry : stdfs::directory_iterator(folder))
        count += entry.path().filename().string().rfind(base + "-", 0) == 0 ? 1 : 0;
    return count;
}

int KeptEntries(const std::string& store, const std::string& base) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(store.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT count(*) FROM kv WHERE key LIKE '" + base + "-%'";
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr);
    int count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

// The game's data folder during one case.
struct Scene {
    const shelltest::TempFolder& scratch;
    std::string data;
    std::string store;
    Progress saved;  // the save the case begins with
};

// What the case does to the game, and the save the next start must find.
using Fault = std::function<Progress(Scene& scene, RunResult& run)>;

enum class Where { Stderr, ErrorLogs };

struct StoreFault {
    const char* name;
    Fault fault;
    int exitCode;
    Where where;
    const char* line;
    const char* keptFile;   // base of a kept copy in the data folder, "" for none
    const char* keptEntry;  // base of a kept entry in the store, "" for none
    bool readOnlyFile = false;
};

std::vector<std::string> Quick(const Scene& s, const std::string& report) {
    return {"--headless", "--frames", "3", "--data-dir", s.data, "--report", s.scratch / report};
}
// Long enough to be stopped in the middle; every save of a run against a locked store waits for the lock, so that
// one plays a shorter while.
std::vector<std::string> Long(const Scene& s, const std::string& report, const char* seconds = "1200") {
    return {"--headless", "--autoplay", "--seconds", seconds, "--data-dir", s.data, "--report", s.scratch / report};
}

// Waits until the background run has saved (its save file changed), then stops it.
bool StopAfterASave(BackgroundRun& run, const Scene& s) {
    const std::string before = shelltest::ReadFile(s.data + "/PlayerData.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline && run.Running()) {
        if (shelltest::ReadFile(s.data + "/PlayerData.txt") != before) {
            run.Stop();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The store spoiled while the game plays on; the game makes it anew, and the end of the run is what is kept.
Fault LostMidRun(std::function<void(const std::string& store)> lose) {
    return [lose](Scene& s, RunResult& result) {
        BackgroundRun run(s.scratch, "mid", Long(s, "second.json"));
        if (!StopAfterASave(run, s)) {
            ADD_FAILURE() << "the run did not save in time";
            return Progress{};
        }
        lose(s.store);
        run.Resume();
        result = run.Wait();
        return ProgressOf(s.scratch / "second.json").value_or(Progress{});
    };
}

std::vector<StoreFault> Cases() {
    return {
        {"LockedAtStart",
         [](Scene& s, RunResult& result) {
             StoreLock lock(s.store);
             EXPECT_TRUE(lock.held());
             const auto before = std::chrono::steady_clock::now();
             result = RunNightcap(Quick(s, "second.json"));
             EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::seconds(1)) << "waits for the lock";
             return s.saved;
         },
         2, Where::Stderr, "is locked by another program", "", ""},
        {"ReadOnlyAtStart",
         [](Scene& s, RunResult& result) {
             ::chmod(s.store.c_str(), 0444);
             result = RunNightcap(Quick(s, "second.json"));
             ::chmod(s.store.c_str(), 0644);
             return s.saved;
         },
         2, Where::Stderr, "is read-only", "", "", true},
        {"MissingAtStart",
         [](Scene& s, RunResult& result) {
             stdfs::remove(s.store);
             result = RunNightcap(Quick(s, "second.json"));
             // The gold of the file; the parts went with the store.
             return Progress{s.saved.gold, ProgressOf(s.scratch / "second.json").value_or(Progress{}).unlocked};
         },
         0, Where::ErrorLogs, "has no save committed beside it", "PlayerData.txt.corrupt", ""},
        {"DamagedCommittedCopy",
         [](Scene& s, RunResult& result) {
             Sql(s.store, "UPDATE kv SET value = substr(value, 1, 20) WHERE key = 'PlayerData.saved'");
             result = RunNightcap(Quick(s, "second.json"));
             return s.saved;
         },
         0, Where::ErrorLogs, "Stored entry PlayerData.saved is not a record", "", "PlayerData.saved.corrupt"},
        {"DeletedMidRun", LostMidRun([](const std::string& store) { stdfs::remove(store); }), 0, Where::ErrorLogs,
         "was deleted while the game ran", "", ""},
        {"TruncatedMidRun", LostMidRun([](const std::string& store) { stdfs::resize_file(store, 0); }), 0,
         Where::ErrorLogs, "was cut short", "prefs.db.corrupt", ""},
        {"LockedMidRun",
         [](Scene& s, RunResult& result) {
             BackgroundRun run(s.scratch, "mid", Long(s, "second.json", "400"));
             if (!StopAfterASave(run, s)) {
                 ADD_FAILURE() << "the run did not save in time";
                 return Progress{};
             }
             // Stopped inside a save, the game holds the store's write lock: let it finish that save first.
             std::unique_ptr<StoreLock> lock;
             for (int attempt = 0; attempt < 1000 && !(lock && lock->held()); ++attempt) {
                 lock = std::make_unique<StoreLock>(s.store);
                 if (lock->held()) break;
                 run.Resume();
                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                 run.Stop();
             }
             EXPECT_TRUE(lock && lock->held());
             const auto committed = platform::json::Parse(lock->Get("PlayerData.saved"));
             run.Resume();
             result = run.Wait();
             lock.reset();
             if (!committed.has_value()) {
                 ADD_FAILURE() << "no committed save";
                 return Progress{};
             }
             // The last save that went through; the parts of the next start are not known from here.
             return Progress{(*committed)["currencyDic"]["Gold"].get<int>(), "?"};
         },
         1, Where::Stderr, "the save at quit did not go through", "", ""},
        {"SecondInstance",
         [](Scene& s, RunResult& result) {
             BackgroundRun first(s.scratch, "first", Long(s, "first.json"));
             // Once the first copy holds the folder, it is stopped, and the second must leave everything as it is.
             bool held = false;
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             while (!held && first.Running() && std::chrono::steady_clock::now() < deadline) {
                 bool elsewhere = false;
                 { held = !platform::FolderLock::Take(s.data, nullptr, &elsewhere) && elsewhere; }
                 if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(2));
             }
             EXPECT_TRUE(held) << "the first copy never held the folder";
             std::this_thread::sleep_for(std::chrono::milliseconds(300));
             first.Stop();
             const auto before = Snapshot(s.data);
             result = RunNightcap(Quick(s, "second.json"));
             EXPECT_EQ(Snapshot(s.data), before) << "the second copy touched the folder";
             first.Resume();
             const RunResult firstRun = first.Wait();
             EXPECT_EQ(firstRun.exitCode, 0) << firstRun.err;
             return ProgressOf(s.scratch / "first.json").value_or(Progress{});
         },
         2, Where::Stderr, "is in use by another running copy of the game", "", ""},
    };
}

class StoreFaults : public testing::TestWithParam<StoreFault> {};

TEST_P(StoreFaults, ExitLineKeptCopyAndTheLastWholeSave) {
    const StoreFault& c = GetParam();
    if (c.readOnlyFile && ::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file all the same";
    shelltest::TempFolder scratch;
    Scene s{scratch, scratch / "data", scratch / "data/prefs.db", {}};
    // A player well into the game, the guide done and a save made.
    const auto first = RunNightcap({"--headless", "--autoplay", "--seconds", "120", "--data-dir", s.data, "--report",
                                    scratch / "base.json"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    s.saved = ProgressOf(scratch / "base.json").value_or(Progress{});
    ASSERT_GT(s.saved.gold, 0);
    const std::string savedFile = shelltest::ReadFile(s.data + "/PlayerData.txt");
    const std::string savedStore = shelltest::ReadFile(s.store);

    RunResult run;
    const Progress expected = c.fault(s, run);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;

    if (c.exitCode == 2) {
        // Refused at once: one line, nothing touched, no report.
        EXPECT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_FALSE(stdfs::exists(scratch / "second.json"));
    }
    if (c.where == Where::Stderr) {
        std::size_t ours = 0;
        for (const std::string& line : run.errLines()) {
            if (line.rfind("nightcap: ", 0) != 0) continue;
            ++ours;
            EXPECT_NE(line.find(c.line), std::string::npos) << line;
        }
        EXPECT_EQ(ours, 1u) << run.err;
    } else {
        const auto report = platform::json::Parse(shelltest::ReadFile(scratch / "second.json"));
        ASSERT_TRUE(report.has_value()) << run.err;
        bool logged = false;
        for (const auto& line : (*report)["errorLogs"])
            logged = logged || line.get<std::string>().find(c.line) != std::string::npos;
        EXPECT_TRUE(logged) << platform::json::Dump((*report)["errorLogs"]);
    }
    if (c.exitCode == 2 && std::string(c.name) != "SecondInstance") {
        EXPECT_EQ(shelltest::ReadFile(s.data + "/PlayerData.txt"), savedFile);
        EXPECT_EQ(shelltest::ReadFile(s.store), savedStore);
    }
    EXPECT_EQ(KeptFiles(s.data, c.keptFile), *c.keptFile ? 1 : 0) << c.keptFile;
    if (*c.keptEntry) {
        EXPECT_EQ(KeptEntries(s.store, c.keptEntry), 1) << c.keptEntry;
    }

    // The next start finds the last whole save.
    const auto next = RunNightcap(Quick(s, "next.json"));
    ASSERT_EQ(next.exitCode, 0) << next.err;
    const auto found = ProgressOf(scratch / "next.json");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->gold, expected.gold);
    if (expected.unlocked != "?") {
        EXPECT_EQ(found->unlocked, expected.unlocked);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFaults, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace storefaults_test
