// TimeUtils: interval checks, display texts, and conversions in fixed time zones.
#include "framework/TimeUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using Pair = std::pair<std::int32_t, std::int32_t>;

// Sets the process time zone for one test and puts the previous one back.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) m_Saved = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~TimeZone() {
        if (m_Saved) {
            setenv("TZ", m_Saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> m_Saved;
};

// 2024-01-31 12:00:00 UTC.
constexpr std::int64_t kJan31Noon = 1706702400000;
constexpr std::int64_t kHour = 3600000;
constexpr std::int64_t kDay = 86400000;

TEST(TimeUtilsTest, CheckLoopTimeCountsPassedBoundaries) {
    struct Case {
        std::int64_t prev, now, start, interval;
        std::int32_t resetCount;
        std::optional<Pair> expected;
    };
    const Case cases[] = {
        {0, 10, 0, 3, 0, Pair{0, 3}},
        {9, 10, 0, 3, 0, std::nullopt},     // no boundary between 9 and 10
        {0, 10, 0, 3, 2, Pair{0, 2}},       // stops after two intervals
        {0, 4, 5, 3, 0, std::nullopt},      // not started yet
        {4, 10, 2, 3, 0, Pair{0, 2}},
        {8, 11, 2, 3, 0, Pair{2, 3}},
        {7, 20, 0, 3, 2, std::nullopt},     // the counted intervals ended before prev
        {0, 10, 0, 3, -1, std::nullopt},    // a negative count ends before the start
        {0, 10, 0, 0, 0, Pair{0, 10}},      // intervals below 1 count as 1
        {-5, 3, 0, 1, 0, Pair{0, 3}},       // prev before the start counts from the start
        {0, 16777217, 0, 1, 0, Pair{0, 16777216}},  // single-precision quotient
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeUtils::CheckLoopTime(c.prev, c.now, c.start, c.interval, c.resetCount), c.expected)
            << c.prev << " " << c.now << " " << c.start << " " << c.interval << " " << c.resetCount;
    }
    EXPECT_TRUE(TimeUtils::CheckLoopTime(0, 10, 3));
    EXPECT_FALSE(TimeUtils::CheckLoopTime(9, 10, 3));
}

TEST(TimeUtilsTest, WaitAndActionChecks) {
    EXPECT_TRUE(TimeUtils::CheckWaiteTime(5000, 2000, 3000));
    EXPECT_FALSE(TimeUtils::CheckWaiteTime(5000, 2000, 3001));
    EXPECT_TRUE(TimeUtils::CheckActionTime(10, 20, 20));
    EXPECT_TRUE(TimeUtils::CheckActionTime(10, 20, 15));
    EXPECT_FALSE(TimeUtils::CheckActionTime(10, 20, 10));
    EXPECT_FALSE(TimeUtils::CheckActionTime(10, 20, 21));
}

TEST(TimeUtilsTest, SameUnitChecksUseIntegerDivisionTowardZero) {
    struct Case {
        bool (*check)(std::int64_t, std::int64_t);
        std::int64_t now, prev;
        bool expected;
    };
    const Case cases[] = {
        {&TimeUtils::IsSameHour, 3599999, 0, true},
        {&TimeUtils::IsSameHour, 3600000, 0, false},
        {&TimeUtils::IsSameSecond, 999, 0, true},
        {&TimeUtils::IsSameSecond, 1000, 999, false},
        {&TimeUtils::IsSameSecond, -999, 999, true},  // both divide to 0
        {&TimeUtils::IsSameMinute, 119999, 60000, true},
        {&TimeUtils::IsSameMinute, 120000, 60000, false},
        {&TimeUtils::IsSameDay, kDay - 1, 0, true},
        {&TimeUtils::IsSameDay, kDay, kDay - 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.now, c.prev), c.expected) << c.now << " " << c.prev;
}

TEST(TimeUtilsTest, DisplayTexts) {
    EXPECT_EQ(TimeUtils::ToShowString(90061), "1天1小时1分钟1秒");
    EXPECT_EQ(TimeUtils::ToShowString(3600), "1小时");
    EXPECT_EQ(TimeUtils::ToShowString(0), "0秒");
    EXPECT_EQ(TimeUtils::ToShowString(86400), "1天");
    EXPECT_EQ(TimeUtils::ToShowString(61), "1分钟1秒");
    EXPECT_EQ(TimeUtils::ToShowString(93784, "d", "h", "m", "s"), "1d2h3m4s");

    struct Case {
        std::int32_t seconds;
        const char* expected;
    };
    const Case cases[] = {{5, "00:05"}, {3725, "02:05"}, {0, "00:00"}, {59, "00:59"},
                          {60, "01:00"}, {754, "12:34"}, {3600, "00:00"}, {7199, "59:59"}};
    for (const Case& c : cases) EXPECT_EQ(TimeUtils::TransitionTime(c.seconds), c.expected) << c.seconds;
}

TEST(TimeUtilsTest, SecondTimestampDropsTheFraction) {
    EXPECT_EQ(TimeUtils::ToTime(1999), 1);
    EXPECT_EQ(TimeUtils::ToTime(-1999), -1);
    EXPECT_EQ(TimeUtils::ToTime(kJan31Noon), 1706702400);
    EXPECT_EQ(TimeUtils::ToTime(std::int64_t{1} << 42), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(TimeUtils::ToTime(-(std::int64_t{1} << 42)), std::numeric_limits<std::int32_t>::min());
}

TEST(LocalTimeTest, ValidationWeekdaysAndArithmetic) {
    EXPECT_NO_THROW(LocalTime::Make(2024, 2, 29));
    EXPECT_THROW(LocalTime::Make(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(2024, 13, 1), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(0, 1, 1), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(2024, 1, 1, 24), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(2024, 1, 1, 0, 60), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(2024, 1, 1, 0, 0, 60), std::out_of_range);

    EXPECT_EQ(LocalTime::Make(1970, 1, 1).DayOfWeek(), 4);
    EXPECT_EQ(LocalTime::Make(2024, 1, 28).DayOfWeek(), 0);
    EXPECT_EQ(LocalTime::Make(1969, 12, 31).DayOfWeek(), 3);

    EXPECT_EQ(LocalTime::Make(2024, 2, 28, 23).AddMilliseconds(kHour), LocalTime::Make(2024, 2, 29));
    EXPECT_EQ(LocalTime::Make(2024, 3, 1).AddDays(-1), LocalTime::Make(2024, 2, 29));
    EXPECT_THROW(LocalTime::Make(1, 1, 1).AddMilliseconds(-1), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(9999, 12, 31, 23, 59, 59, 999).AddMilliseconds(1), std::out_of_range);
    EXPECT_THROW(LocalTime::Make(2024, 1, 1).AddMilliseconds(std::numeric_limits<std::int64_t>::min()),
                 std::out_of_range);
}

class UtcTest : public ::testing::Test {
    TimeZone m_Zone{"UTC"};
};

TEST_F(UtcTest, TimestampsAndLocalTimesAgree) {
    EXPECT_EQ(TimeUtils::GetTimestampMs(2024, 1, 31, 12, 0, 0), kJan31Noon);
    EXPECT_EQ(TimeUtils::GetTimestampS(2024, 1, 31, 12, 0, 0), 1706702400);
    EXPECT_EQ(TimeUtils::GetTimestampMs(LocalTime::Make(2024, 1, 31, 12)), kJan31Noon);
    EXPECT_EQ(TimeUtils::GetTimestampMs(1970, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(TimeUtils::GetUnixDateTime(kJan31Noon + 34 * 60000 + 56789), LocalTime::Make(2024, 1, 31, 12, 34, 56, 789));
    EXPECT_EQ(TimeUtils::GetUnixDateTime(-1), LocalTime::Make(1969, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(TimeUtils::GetTimestampMs(1, 1, 1, 0, 0, 0), -62135596800000);
    EXPECT_EQ(TimeUtils::GetTimestampMs(LocalTime::Make(9999, 12, 31, 23, 59, 59, 999)), 253402300799999);
    EXPECT_EQ(TimeUtils::GetUnixDateTime(-62135596800000), LocalTime::Make(1, 1, 1));
    EXPECT_THROW(TimeUtils::GetUnixDateTime(-62135596800001), std::out_of_range);
    EXPECT_THROW(TimeUtils::GetTimestampMs(2023, 2, 29, 0, 0, 0), std::out_of_range);
    EXPECT_THROW(TimeUtils::GetUnixDateTime(std::numeric_limits<std::int64_t>::max()), std::out_of_range);
}

TEST_F(UtcTest, Texts) {
    EXPECT_EQ(TimeUtils::toString(kJan31Noon + 5000), "2024-01-31 12:00:05");
    EXPECT_EQ(TimeUtils::ToString(std::int32_t{1706702405}), "2024-01-31 12:00:05");
    EXPECT_EQ(TimeUtils::ToString(kJan31Noon, TimeUtils::dayFormat), "2024-01-31");
    EXPECT_EQ(TimeUtils::ToString(std::int32_t{0}, "dd/MM/yyyy HH.mm.ss!"), "01/01/1970 00.00.00!");
    EXPECT_EQ(TimeUtils::ToString(LocalTime::Make(7, 3, 4, 5, 6, 7), TimeUtils::defaultFormat), "0007-03-04 05:06:07");
    EXPECT_EQ(TimeUtils::toString(LocalTime::Make(2024, 12, 24, 18, 30)), "2024-12-24 18:30:00");
    EXPECT_EQ(TimeUtils::toTimeInt(kJan31Noon), 20240131);
    EXPECT_EQ(TimeUtils::toTimeInt(std::int32_t{1706702400}), 20240131);
}

TEST_F(UtcTest, DayWeekAndMonthTimes) {
    const std::int64_t dayStart = kJan31Noon - 12 * kHour;
    EXPECT_EQ(TimeUtils::GetDayTime(kJan31Noon), dayStart);
    EXPECT_EQ(TimeUtils::GetDayTime(kJan31Noon, 5), dayStart);          // the hour is not applied
    EXPECT_EQ(TimeUtils::GetDayTime(kJan31Noon, 5, 6, 7), dayStart);
    EXPECT_EQ(TimeUtils::GetDayTime(LocalTime::Make(2024, 1, 31), 1, 2, 3), dayStart + 3723000);
    EXPECT_EQ(TimeUtils::GetDayStartTimestampMs(LocalTime::Make(2024, 1, 31, 23, 59, 59)), dayStart);
    EXPECT_EQ(TimeUtils::GetDayStartTimestampS(LocalTime::Make(2024, 1, 31, 1)), 1706659200);
    EXPECT_EQ(TimeUtils::GetNextDayTimestamp(kJan31Noon, 1), 1706745600);
    EXPECT_EQ(TimeUtils::GetNextDayTimestamp(kJan31Noon, -31), 1706659200 - 31 * 86400);

    // 2024-01-31 is a Wednesday.
    EXPECT_EQ(TimeUtils::GetWeekTime(kJan31Noon, 0, 9, 0, 0), dayStart - 3 * kDay + 9 * kHour);
    EXPECT_EQ(TimeUtils::GetWeekTime(kJan31Noon, 6, 0, 0, 0), dayStart + 3 * kDay);
    EXPECT_EQ(TimeUtils::GetMonthTime(kJan31Noon, 1, 0, 0, 0), 1704067200000);
    EXPECT_EQ(TimeUtils::GetMonthTime(kJan31Noon, 32, 0, 0, 1), 1706745601000);  // runs into February
    EXPECT_THROW(TimeUtils::GetWeekTime(kJan31Noon, 0, 24, 0, 0), std::out_of_range);

    EXPECT_EQ(TimeUtils::GetHourDate(kJan31Noon + 34 * 60000 + 56789), LocalTime::Make(2024, 1, 31, 12));
    EXPECT_EQ(TimeUtils::GetMinuteDate(kJan31Noon + 34 * 60000 + 56789), LocalTime::Make(2024, 1, 31, 12, 34));
    EXPECT_TRUE(TimeUtils::IsSameDay(LocalTime::Make(2024, 1, 31, 1), LocalTime::Make(2024, 1, 31, 1)));
    EXPECT_FALSE(TimeUtils::IsSameDay(LocalTime::Make(2024, 1, 31, 1), LocalTime::Make(2024, 1, 31, 1, 0, 0, 1)));
}

TEST_F(UtcTest, TimesRelativeToNow) {
    using namespace std::chrono;
    const std::int64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::int64_t now = TimeUtils::GetCurrTimestampMs();
    const std::int64_t after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
    EXPECT_GE(TimeUtils::GetIntervalTime(now), 0);

    const std::int64_t today = TimeUtils::GetTodayTime();
    EXPECT_EQ(today % kDay, 0);
    EXPECT_LE(today, TimeUtils::GetCurrTimestampMs());
    EXPECT_EQ(TimeUtils::GetTodayTimeBySecond() % 86400, 0);

    // Around midnight the day may change between two calls: accept either day.
    auto oneOfTheDays = [](std::int64_t value, std::int64_t d1, std::int64_t d2, std::int64_t plus) {
        return value == d1 + plus || value == d2 + plus;
    };
    std::int64_t d1 = TimeUtils::GetTodayTime();
    const std::int64_t tomorrowOne = TimeUtils::GetTimestampMs(TimeUtils::GetTodayDateTime(25, 0, 0));
    const std::int64_t nextDay = std::int64_t{TimeUtils::GetNextDayTimestamp(1)} * 1000;
    const std::int64_t todayNine = std::int64_t{TimeUtils::GetTodayTimestamp(9, 30, 15)} * 1000;
    const LocalTime inTwoDays = TimeUtils::GetNextDayTime(2);
    std::int64_t d2 = TimeUtils::GetTodayTime();
    EXPECT_TRUE(oneOfTheDays(tomorrowOne, d1, d2, 25 * kHour));
    EXPECT_TRUE(oneOfTheDays(nextDay, d1, d2, kDay));
    EXPECT_TRUE(oneOfTheDays(todayNine, d1, d2, 9 * kHour + 30 * 60000 + 15000));
    EXPECT_TRUE(oneOfTheDays(TimeUtils::GetTimestampMs(inTwoDays), d1, d2, 2 * kDay));

    const std::int64_t nextHour = TimeUtils::GetNextHourTime();
    EXPECT_EQ(nextHour % kHour, 0);
    EXPECT_GT(nextHour, now);
    const std::int64_t hourDelay = TimeUtils::GetNextHourDelay();
    EXPECT_GT(hourDelay, 0);
    EXPECT_LE(hourDelay, kHour);
    EXPECT_EQ(TimeUtils::GetNextMinTime() % 60000, 0);
    const std::int64_t minDelay = TimeUtils::GetNextMinDelay();
    EXPECT_GT(minDelay, 0);
    EXPECT_LE(minDelay, 60000);
}

TEST(TimeZoneTest, LocalDateFollowsTheZone) {
    // 2024-01-30 16:30 UTC is already 2024-01-31 00:30 at UTC+8.
    const std::int64_t ts = 1706632200000;
    {
        TimeZone zone("UTC");
        EXPECT_EQ(TimeUtils::toTimeInt(ts), 20240130);
    }
    {
        TimeZone zone("CST-8");
        EXPECT_EQ(TimeUtils::toTimeInt(ts), 20240131);
        EXPECT_EQ(TimeUtils::toString(ts), "2024-01-31 00:30:00");
        EXPECT_EQ(TimeUtils::GetTimestampMs(2024, 1, 31, 0, 30, 0), ts);
        EXPECT_EQ(TimeUtils::GetTimestampMs(LocalTime::Make(2024, 1, 31, 0, 30)), ts);
        EXPECT_EQ(TimeUtils::GetDayTime(ts), ts - 30 * 60000);  // local midnight, 16:00 UTC the day before
        // Timestamp days are UTC days whatever the zone: 00:30 and 08:30 local on the 31st are two days.
        EXPECT_TRUE(TimeUtils::IsSameDay(ts, ts - 30 * 60000 - 1));
        EXPECT_FALSE(TimeUtils::IsSameDay(ts, ts + 8 * kHour));
    }
}

TEST(TimeZoneTest, ConvertedAndOffsetTimesDifferInSummerTime) {
    TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    // In July the zone is 4 hours behind UTC; on 1970-01-01 it was 5 hours behind.
    EXPECT_EQ(TimeUtils::GetTimestampMs(2024, 7, 1, 12, 0, 0), 1719849600000);            // 16:00 UTC
    EXPECT_EQ(TimeUtils::GetTimestampMs(LocalTime::Make(2024, 7, 1, 12)), 1719853200000);  // 17:00 UTC
    EXPECT_EQ(TimeUtils::GetUnixDateTime(1719853200000), LocalTime::Make(2024, 7, 1, 12));
    // In January both agree.
    EXPECT_EQ(TimeUtils::GetTimestampMs(2024, 1, 31, 7, 0, 0), kJan31Noon);
    EXPECT_EQ(TimeUtils::GetTimestampMs(LocalTime::Make(2024, 1, 31, 7)), kJan31Noon);
}

}  // namespace
