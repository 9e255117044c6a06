// Runs the built nightcap binary with arguments and extra environment, capturing exit code, stdout and stderr.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shell/ShellTestSupport.h"

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Lines of stderr (a trailing line break does not make an empty line).
    std::vector<std::string> errLines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < err.size()) {
            std::size_t end = err.find('\n', start);
            if (end == std::string::npos) end = err.size();
            lines.push_back(err.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
};

// $NIGHTCAP_BIN, else the nightcap beside the test binary's folder.
inline std::string NightcapBinary() {
    if (const char* bin = std::getenv("NIGHTCAP_BIN"); bin != nullptr && *bin != '\0') return bin;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "nightcap").string();
}

inline RunResult RunNightcap(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env = {}) {
    shelltest::TempFolder capture;
    const std::string outPath = capture / "stdout", errPath = capture / "stderr";
    const std::string binary = NightcapBinary();
    std::vector<std::string> argvText{binary};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    EXPECT_GT(pid, 0) << "fork failed";
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = shelltest::ReadFile(outPath);
    result.err = shelltest::ReadFile(errPath);
    EXPECT_NE(result.exitCode, 127) << "could not run " << binary;
    return result;
}

}  // namespace e2e
