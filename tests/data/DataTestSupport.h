// Test helpers for the data folder: a throwaway persistent data folder, a clean world, log capture, openssl runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/LogCapture.h"
#include "platform/io/Application.h"
#include "platform/io/FileSystem.h"
#include "platform/io/KeptCopies.h"
#include "platform/io/KeyValueStore.h"
#include "platform/core/Log.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace datatest {

// The stored form of a fresh player record.
inline constexpr const char* kFreshRecord =
    R"({"gameState":0,"isSound_BGM":true,"isSound_Effect":true,"isSound":true,"isVibrate":true,"defaultLanguage":0,"currencyDic":{"Gold":0,"Diamond":0}})";

// A fresh persistent data folder for one test; the previous one comes back afterwards.
class TempDataDir {
public:
    TempDataDir() : previous_(platform::Application::persistentDataPath()) {
        platform::Application::SetPersistentDataPath(path_);
        platform::KeyValueStore::ResetShared();
    }
    ~TempDataDir() {
        platform::KeyValueStore::ResetShared();
        platform::Application::SetPersistentDataPath(previous_);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string previous_;
    test::TempFolder folder_{"data"};
    std::string path_ = folder_.string();
};

// Error-level lines of a capture.
inline std::vector<std::string> Errors(const LogCapture& capture) {
    std::vector<std::string> errors;
    for (const auto& line : capture.lines)
        if (line.level == platform::LogLevel::Error) errors.push_back(line.text);
    return errors;
}

inline bool AnyLineContains(const LogCapture& capture, std::string_view needle,
                            std::optional<platform::LogLevel> level = std::nullopt) {
    return std::any_of(capture.lines.begin(), capture.lines.end(), [&](const LogLine& line) {
        return (!level || line.level == *level) && line.text.find(needle) != std::string::npos;
    });
}

// Turns the echo of provoked errors off for the test's life.
class QuietLog {
public:
    QuietLog() { platform::Log::SetEcho(false); }
    ~QuietLog() { platform::Log::SetEcho(true); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

inline bool HaveOpenssl() { return std::system("openssl version > /dev/null 2>&1") == 0; }

// Runs a shell command and returns its standard output; nullopt when it fails.
inline std::optional<std::string> RunCommand(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    if (status != 0) return std::nullopt;
    return out;
}

// The kept copies of `base` (e.g. "PlayerData.txt.corrupt") in a folder: names oldest first, and their bytes.
inline std::vector<std::string> KeptFileNames(const std::string& folder, const std::string& base) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return platform::kept::CopiesOldestFirst(base, names);
}
inline std::vector<std::string> KeptFiles(const std::string& folder, const std::string& base) {
    std::vector<std::string> texts;
    for (const auto& name : KeptFileNames(folder, base))
        texts.push_back(platform::fs::ReadFile(folder + "/" + name).value_or("<unreadable>"));
    return texts;
}

// The same for the store's entries "<base>-<stamp>[-N]".
inline std::vector<std::string> KeptEntries(platform::KeyValueStore& store, const std::string& base) {
    std::vector<std::string> texts;
    for (const auto& key : platform::kept::CopiesOldestFirst(base, store.KeysWithPrefix(base + "-")))
        texts.push_back(store.GetString(key));
    return texts;
}

}  // namespace datatest
