// DataUtils: gold amount texts, number and date reading with their reports, splitting, joining and arrays.
#include "framework/DataUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <list>

#include "LogCapture.h"

namespace {

using platform::LogLevel;
using Ints = std::vector<std::int32_t>;
using Longs = std::vector<std::int64_t>;

TEST(ConvertAmountTest, AbbreviatesAndCutsInSinglePrecision) {
    struct Case {
        std::int32_t count;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0.0"},          {5, "5.0"},           {999, "999.0"},          {1000, "1.00K"},
        {1234, "1.23K"},     {1999, "1.99K"},      {8190, "8.18K"},         {999999, "999.99K"},
        {1000000, "1.00M"},  {123456789, "123.45M"}, {999999999, "1.00B"}, {2147483647, "2.14B"},
    };
    for (const Case& c : cases) EXPECT_EQ(DataUtils::ConvertAmount(c.count), c.expected) << c.count;
}

TEST(ReadNumberTest, WholeTextReads) {
    LogCapture log;
    EXPECT_EQ(DataUtils::toInt(" 42 "), 42);
    EXPECT_EQ(DataUtils::toInt("+7"), 7);
    EXPECT_EQ(DataUtils::toInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(DataUtils::toShort("-32768"), -32768);
    EXPECT_EQ(DataUtils::toLong("9000000000"), 9000000000);
    EXPECT_FLOAT_EQ(DataUtils::toFloat("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(DataUtils::toFloat("-2e3"), -2000.0f);
    EXPECT_TRUE(log.lines.empty());
}

TEST(ReadNumberTest, FailuresReportAndGiveZero) {
    struct Case {
        std::function<double()> read;
        const char* report;
    };
    const Case cases[] = {
        {[] { return DataUtils::toInt("abc"); }, "转化失败:invalid number: \"abc\""},
        {[] { return DataUtils::toInt("12x"); }, "转化失败:invalid number: \"12x\""},
        {[] { return DataUtils::toInt(""); }, "转化失败:invalid number: \"\""},
        {[] { return DataUtils::toInt("1.5"); }, "转化失败:invalid number: \"1.5\""},
        {[] { return DataUtils::toInt("2147483648"); }, "转化失败:number out of range: \"2147483648\""},
        {[] { return DataUtils::toShort("40000"); }, "转化失败:number out of range: \"40000\""},
        {[] { return static_cast<double>(DataUtils::toLong("1 2")); }, "转化失败:invalid number: \"1 2\""},
        {[] { return DataUtils::toFloat("1,5"); }, "转化失败:invalid number: \"1,5\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.read(), 0.0) << c.report;
        EXPECT_EQ(log.lines, (std::vector<LogLine>{{LogLevel::Error, c.report}}));
    }
}

TEST(ReadNumberTest, Booleans) {
    struct Case {
        const char* text;
        bool expected;
        bool reports;
    };
    const Case cases[] = {
        {"", false, false},     {"true", true, false}, {"True", true, false}, {"TRUE", true, false},
        {"2", true, false},     {"1", true, false},    {"0", false, false},   {"-3", false, false},
        {"tRuE", false, true},  {"false", false, true}, {"yes", false, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(DataUtils::toBoolean(c.text), c.expected) << c.text;
        EXPECT_EQ(log.lines.size(), c.reports ? 1u : 0u) << c.text;
    }
}

TEST(ReadNumberTest, FloatDoubleRoundTrips) {
    EXPECT_EQ(DataUtils::toDouble(0.1f), 0.1);
    EXPECT_EQ(DataUtils::toDouble(1.0f / 3.0f), 0.3333333);
    EXPECT_EQ(DataUtils::toDouble(123456789.0f), 123456800.0);
    EXPECT_EQ(DataUtils::toFloat(0.1), 0.1f);
    EXPECT_EQ(DataUtils::toFloat(1.0 / 3.0), 0.333333333333333f);
    EXPECT_EQ(DataUtils::toFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(DataUtils::toFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(DataUtils::toFloat(1e-300), 0.0f);
}

TEST(ReadDateTest, DatesAndTheirFailures) {
    LogCapture log;
    EXPECT_EQ(DataUtils::toHtmlDate("2024-01-31T10:20"), LocalTime::Make(2024, 1, 31, 10, 20));
    EXPECT_EQ(DataUtils::toHtmlDate0("2024-01-31T10:20:30"), LocalTime::Make(2024, 1, 31, 10, 20, 30));
    EXPECT_EQ(DataUtils::toHtmlDate(" 2024-1-5 08:09 "), LocalTime::Make(2024, 1, 5, 8, 9));
    EXPECT_EQ(DataUtils::toHtmlDate("2024-02-29"), LocalTime::Make(2024, 2, 29));
    EXPECT_EQ(DataUtils::toHtmlDate(""), LocalTime{});
    EXPECT_TRUE(log.lines.empty());

    for (const char* bad : {"2023-02-29T00:00", "2024-01-31T24:00", "31.01.2024", "2024-01-31T10", "2024-01-31T10:20x"}) {
        LogCapture failures;
        EXPECT_EQ(DataUtils::toHtmlDate0(bad), (LocalTime{1, 1, 1, 0, 0, 0, 0})) << bad;
        EXPECT_EQ(failures.lines, (std::vector<LogLine>{
                                      {LogLevel::Error, std::string("时间转化失败:invalid date: \"") + bad + "\""}}));
    }
}

TEST(SplitTest, OneLevel) {
    LogCapture log;
    EXPECT_EQ(DataUtils::splitToInt("1, 2 ,3", ','), (Ints{1, 2, 3}));
    EXPECT_EQ(DataUtils::splitToInt("", ','), Ints{});
    EXPECT_EQ(DataUtils::splitToInt("-4", ','), Ints{-4});
    EXPECT_EQ(DataUtils::splitToLong("1|9000000000", '|'), (Longs{1, 9000000000}));
    EXPECT_EQ(DataUtils::splitToLong("5,6"), (Longs{5, 6}));
    EXPECT_EQ(DataUtils::splitToFloat("0.5;1", ';'), (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(DataUtils::splitToDouble("0.1 ,2", ','), (std::vector<double>{0.1, 2.0}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(SplitTest, FailuresReportOnceAndGiveNothing) {
    struct Case {
        std::function<bool()> failed;  // true when the result is nullopt
        std::string report;
    };
    const Case cases[] = {
        {[] { return !DataUtils::splitToInt("1,,3", ','); },
         "拆分字符串异常,str=\"1,,3\", regex=,invalid number: \"\""},
        {[] { return !DataUtils::splitToInt("1,2,", ','); },
         "拆分字符串异常,str=\"1,2,\", regex=,invalid number: \"\""},
        {[] { return !DataUtils::splitToInt("1;2", ','); },
         "拆分字符串异常,str=\"1;2\", regex=,invalid number: \"1;2\""},
        {[] { return !DataUtils::splitToFloat("1|x", '|'); }, "拆分字符串异常,data:1|x,regex:|invalid number: \"x\""},
        {[] { return !DataUtils::splitToLong("1|99999999999999999999", '|'); },
         "拆分字符串异常,data:1|99999999999999999999,regex:|number out of range: \"99999999999999999999\""},
        {[] { return !DataUtils::splitToDouble("a", ','); }, "拆分字符串异常,data:a,regex:,invalid number: \"a\""},
        {[] { return !DataUtils::splitToLong("1, b"); }, "拆分字符串异常,str:1, binvalid number: \" b\""},
        {[] { return !DataUtils::splitToInt2("1,2;3,x", ';', ','); },
         "拆分字符串异常,str=\"3,x\", regex=,invalid number: \"x\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(c.failed()) << c.report;
        EXPECT_EQ(log.lines, (std::vector<LogLine>{{LogLevel::Error, c.report}}));
    }
}

TEST(SplitTest, Rows) {
    EXPECT_EQ(DataUtils::splitToLong2("1,2;3,4", ';', ','), (std::vector<Longs>{{1, 2}, {3, 4}}));
    EXPECT_EQ(DataUtils::splitToInt2("1,2;;3", ';', ','), (std::vector<Ints>{{1, 2}, {}, {3}}));
    EXPECT_EQ(DataUtils::splitToInt2("", ';', ','), std::vector<Ints>{});
    EXPECT_EQ(DataUtils::splitToFloat2("0.5|1.5", '|', ' '), (std::vector<std::vector<float>>{{0.5f}, {1.5f}}));
    EXPECT_EQ(DataUtils::splitToInt3("1,2;3#4", '#', ';', ','),
              (std::vector<std::vector<Ints>>{{{1, 2}, {3}}, {{4}}}));
    EXPECT_EQ(DataUtils::splitToInt3("1#x", '#', ';', ','), std::nullopt);
}

TEST(JoinTest, ElementsAndRows) {
    EXPECT_EQ(DataUtils::toString(Ints{1, 2, 3}, "|"), "1|2|3");
    EXPECT_EQ(DataUtils::toString(Longs{9000000000, -1}, ","), "9000000000,-1");
    EXPECT_EQ(DataUtils::toString(Ints{}, ","), "");
    EXPECT_EQ(DataUtils::toString(std::optional<Ints>{}, ","), "");
    EXPECT_EQ(DataUtils::toString(std::optional<Ints>{Ints{4, 5}}, ", "), "4, 5");
    EXPECT_EQ(DataUtils::toString(std::list<std::string>{"a", "b"}, "-"), "a-b");
    EXPECT_EQ(DataUtils::toString(std::vector<const char*>{"a", nullptr, "c"}, "|"), "a||c");
    EXPECT_EQ(DataUtils::toString(std::vector<std::optional<int>>{1, std::nullopt}, ","), "1,");
    EXPECT_EQ(DataUtils::toString(std::vector<float>{0.1f, 2.0f}, ";"), "0.1;2");
    EXPECT_EQ(DataUtils::toString(std::vector<Ints>{{1, 2}, {3}}, ",", ";"), "1,2;3");
    EXPECT_EQ(DataUtils::toString(std::vector<Longs>{{1}, {}, {2, 3}}, ",", "|"), "1||2,3");
}

TEST(ArrayTest, ResetCopyAndRepeats) {
    EXPECT_EQ(DataUtils::resetArray(Ints{1, 2, 3}, 5), (Ints{1, 2, 3, 0, 0}));
    EXPECT_EQ(DataUtils::resetArray(Ints{1, 2, 3}, 2), (Ints{1, 2}));
    EXPECT_EQ(DataUtils::resetArray(Ints{1, 2, 3}, 3), (Ints{1, 2, 3}));
    EXPECT_EQ(DataUtils::resetArray(Longs{}, 2), (Longs{0, 0}));
    EXPECT_EQ(DataUtils::copyToNew(Ints{1, 2}, 9), (Ints{1, 2, 9}));
    EXPECT_EQ(DataUtils::copyToNew(Ints{}, 9), (Ints{9}));

    struct Case {
        Ints values;
        bool expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, false}, {{2, 1, 2}, true}, {{}, false}, {{-1, -1, 3}, false}, {{5, 4, 3, 5}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(DataUtils::isRepeated(c.values), c.expected) << DataUtils::toString(c.values, ",");
}

}  // namespace
