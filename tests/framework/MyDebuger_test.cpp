// MyDebuger: the exact lines and levels of every log form, the switch, colour texts and the file copy.
#include "framework/MyDebuger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "LogCapture.h"
#include "platform/io/Application.h"
#include "support/TempFolder.h"

namespace {

using platform::Color;
using platform::LogLevel;

enum class Named { Alpha = 0, Beta = 3 };
const char* EnumName(Named n) { return n == Named::Alpha ? "Alpha" : n == Named::Beta ? "Beta" : ""; }
enum class Unnamed { One = 1 };

class MyDebugerTest : public ::testing::Test {
protected:
    void TearDown() override { MyDebuger::Shutdown(); }
};

struct LineCase {
    const char* what;
    std::function<void()> call;
    LogLine expected;
};

std::vector<LineCase> LineCases() {
    return {
        {"Log", [] { MyDebuger::Log("x"); }, {LogLevel::Info, "<color=#ffffff>[MyLog]x</color>"}},
        {"Log braces unfilled", [] { MyDebuger::Log("{0}", Color::White()); },
         {LogLevel::Info, "<color=#ffffff>[MyLog]{0}</color>"}},
        {"Log red", [] { MyDebuger::Log("hot", Color(1, 0, 0, 1)); }, {LogLevel::Info, "<color=#FF0000>[MyLog]hot</color>"}},
        {"LogWarning", [] { MyDebuger::LogWarning("w"); }, {LogLevel::Warning, "[MyLog]w"}},
        {"LogError empty", [] { MyDebuger::LogError(""); }, {LogLevel::Error, "[MyLog]"}},
        {"LogError", [] { MyDebuger::LogError("金币盒子已满"); }, {LogLevel::Error, "[MyLog]金币盒子已满"}},
        {"LogFormat list", [] { MyDebuger::LogFormat("a {0} b {1}", {5, "c"}); }, {LogLevel::Info, "[MyLog]a 5 b c"}},
        {"LogFormat variadic", [] { MyDebuger::LogFormat("送酒成功 {0}", 12); }, {LogLevel::Info, "[MyLog]送酒成功 12"}},
        {"LogFormat repeated and reordered", [] { MyDebuger::LogFormat("{1}{0}{1}", std::string("x"), -7); },
         {LogLevel::Info, "[MyLog]-7x-7"}},
        {"LogFormat no args", [] { MyDebuger::LogFormat("plain"); }, {LogLevel::Info, "[MyLog]plain"}},
        {"LogErrorFormat", [] { MyDebuger::LogErrorFormat("没有此guestId {0} 的酒订单", 3); },
         {LogLevel::Error, "[MyLog]没有此guestId 3 的酒订单"}},
        {"LogErrorFormat two texts", [] { MyDebuger::LogErrorFormat("atlas{0}, sprite:{1}", {"Icons", "wine_1"}); },
         {LogLevel::Error, "[MyLog]atlasIcons, sprite:wine_1"}},
    };
}

TEST_F(MyDebugerTest, EachOperationSendsExactlyItsLine) {
    for (const LineCase& c : LineCases()) {
        LogCapture log;
        c.call();
        EXPECT_EQ(log.lines, std::vector<LogLine>{c.expected}) << c.what;
    }
}

TEST_F(MyDebugerTest, SwitchedOffNothingIsSent) {
    ASSERT_TRUE(MyDebuger::UseLog());
    MyDebuger::SetUseDebuger(false);
    EXPECT_FALSE(MyDebuger::UseLog());
    for (const LineCase& c : LineCases()) {
        LogCapture log;
        c.call();
        EXPECT_TRUE(log.lines.empty()) << c.what;
    }
    MyDebuger::Shutdown();
    EXPECT_TRUE(MyDebuger::UseLog());
}

TEST(MyDebugerFormatTest, ArgumentTexts) {
    struct Case {
        const char* format;
        std::vector<LogArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"{0}|{1}|{2}", {std::int64_t{-9000000000}, std::uint64_t{18446744073709551615u}, short{-3}},
         "-9000000000|18446744073709551615|-3"},
        {"{0} {1} {2}", {0.1f, 1.0f, 0.25}, "0.1 1 0.25"},
        {"{0} {1}", {Named::Beta, Named::Alpha}, "Beta Alpha"},
        {"{0}", {Unnamed::One}, "1"},
        {"{0} {1}", {true, 'c'}, "true c"},
        {"{0}{5}{x}{}{", {"a"}, "a{5}{x}{}{"},
        {"{{0}} {0}}", {"a"}, "{0} a}"},
        {"{00}", {"z"}, "z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyDebuger::Format(c.format, c.args), c.expected) << c.format;
    }
}

TEST(MyDebugerColorTest, HexColor) {
    struct Case {
        Color color;
        const char* expected;
    };
    const Case cases[] = {
        {Color(1, 1, 1, 1), "#ffffff"},
        {Color(1, 0, 0, 1), "#FF0000"},
        {Color(0.5f, 0.25f, 0, 1), "#7F3F00"},
        {Color(1, 1, 1, 0.5f), "#FFFFFF"},
        {Color(0, 0, 0, 0), "#000000"},
        {Color(0.1f, 0.2f, 0.3f, 1), "#19334C"},
        {Color(0.999f, 0.004f, 0.0039f, 1), "#FE0100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MyDebuger::ToHexColor(c.color), c.expected) << c.color.r << "," << c.color.g << "," << c.color.b;
    }
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class LoggerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedPath = platform::Application::persistentDataPath();
        platform::Application::SetPersistentDataPath(folder.string());
    }
    void TearDown() override {
        MyDebuger::Shutdown();
        platform::Application::SetPersistentDataPath(m_SavedPath);
    }

    test::TempFolder scratch{"logger"};
    std::filesystem::path folder = scratch.path();

private:
    std::string m_SavedPath;
};

TEST_F(LoggerFileTest, CopiesEveryPlatformLineWithItsStackTrace) {
    EXPECT_EQ(MyDebuger::fullPath(), std::nullopt);
    MyDebuger::InitLogger();
    const std::filesystem::path file = folder / "output.txt";
    EXPECT_EQ(MyDebuger::fullPath(), folder.string() + "/output.txt");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(ReadAll(file), "");

    platform::Log::Warning("plain platform line");
    MyDebuger::LogError("e");
    MyDebuger::logCallBack("direct", "at somewhere", LogLevel::Info);
    EXPECT_EQ(ReadAll(file), "plain platform line\n\n[MyLog]e\n\ndirect\nat somewhere\n");
}

TEST_F(LoggerFileTest, SecondStartEmptiesTheFile) {
    MyDebuger::InitLogger();
    platform::Log::Info("first run");
    const std::filesystem::path file = folder / "output.txt";
    ASSERT_EQ(ReadAll(file), "first run\n\n");

    MyDebuger::InitLogger();
    EXPECT_EQ(ReadAll(file), "");
    platform::Log::Info("second run");
    EXPECT_EQ(ReadAll(file), "second run\n\n");  // one subscription: the line is copied once
}

TEST_F(LoggerFileTest, DeletedFileSilentlyStopsTheCopy) {
    MyDebuger::InitLogger();
    const std::filesystem::path file = folder / "output.txt";
    std::filesystem::remove(file);
    platform::Log::Info("lost");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(LoggerFileTest, MissingFolderIsReportedWithoutPrefixWhateverTheSwitch) {
    const std::filesystem::path missing = folder / "absent";
    platform::Application::SetPersistentDataPath(missing.string());
    MyDebuger::SetUseDebuger(false);
    LogCapture log;
    MyDebuger::InitLogger();
    EXPECT_EQ(log.lines, (std::vector<LogLine>{{LogLevel::Error, "directory is not exist"}}));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(MyDebuger::fullPath(), missing.string() + "/output.txt");

    platform::Log::Info("not copied");
    EXPECT_FALSE(std::filesystem::exists(missing / "output.txt"));
}

TEST_F(LoggerFileTest, ShutdownStopsTheCopy) {
    MyDebuger::InitLogger();
    MyDebuger::Shutdown();
    EXPECT_EQ(MyDebuger::fullPath(), std::nullopt);
    platform::Log::Info("after shutdown");
    EXPECT_EQ(ReadAll(folder / "output.txt"), "");
}

}  // namespace
