// Every committed corpus file through its fuzz target, in the normal test build: the inputs that once found a
// fault stay fixed, and every target keeps working on its seeds. A crash or a broken invariant aborts the test.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTargets.h"
#include "shell/ShellTestSupport.h"

namespace {

namespace stdfs = std::filesystem;

// Replays the stored corpus through the fuzz targets as ordinary tests, one per target name. Each
// test finds its target by name, runs the sorted files of the folder with that name and then an
// empty input. The corpus root comes from a non-empty environment variable, else from the folder
// beside this source. A separate test checks the reverse, that each folder belongs to a target.
stdfs::path CorpusRoot() {
    if (const char* env = std::getenv("NIGHTCAP_FUZZ_CORPUS"); env != nullptr && *env != '\0') return env;
    return stdfs::path(__FILE__).parent_path() / "corpus";
}

std::vector<stdfs::path> CorpusFiles(const std::string& target) {
    std::vector<stdfs::path> files;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception, and the
    // caller's check for files then fails.
    for (const auto& entry : stdfs::directory_iterator(CorpusRoot() / target, ec)) {
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const fuzz::Target& target : fuzz::Targets()) names.emplace_back(target.name);
    return names;
}

class FuzzCorpus : public testing::TestWithParam<std::string> {};

TEST_P(FuzzCorpus, EveryFileRunsThroughItsTarget) {
    const fuzz::Target* target = nullptr;
    for (const fuzz::Target& candidate : fuzz::Targets()) {
        if (GetParam() == candidate.name) target = &candidate;
    }
    ASSERT_NE(target, nullptr);
    const auto files = CorpusFiles(target->name);
    ASSERT_FALSE(files.empty()) << "no corpus under " << (CorpusRoot() / target->name);
    for (const stdfs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = shelltest::ReadFile(file.string());
        EXPECT_EQ(target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    }
    // The empty input is every target's first.
    EXPECT_EQ(target->run(nullptr, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, testing::ValuesIn(TargetNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(FuzzCorpusFolders, EachBelongsToATarget) {
    const auto names = TargetNames();
    const std::set<std::string> known(names.begin(), names.end());
    // Fails if two targets share a name, since the set would drop one.
    EXPECT_EQ(known.size(), names.size());
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(CorpusRoot(), ec)) {
        EXPECT_TRUE(known.contains(entry.path().filename().string())) << "a corpus without a target: " << entry.path();
    }
    // If the root cannot be opened the loop runs zero times, so only this check notices.
    EXPECT_FALSE(ec) << ec.message();
}

}  // namespace
