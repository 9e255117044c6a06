// Timestamps and local calendar times: conversions, display texts and the checks of timers and periodic rewards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A calendar date and time in the device's time zone. Valid years are 1 to 9999.
struct LocalTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const LocalTime&) const = default;

    // Throws std::out_of_range when the fields form no valid date and time.
    static LocalTime Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                          int millisecond = 0);
    // Sunday 0 to Saturday 6.
    int DayOfWeek() const;
    // Calendar arithmetic on the fields, as on a wall clock (no time zone involved).
    LocalTime AddMilliseconds(std::int64_t ms) const;
    LocalTime AddDays(std::int64_t days) const { return AddMilliseconds(days * 86400000); }
};

class TimeUtils {
public:
    static constexpr const char* defaultFormat = "yyyy-MM-dd HH:mm:ss";
    // Timers that add up frame times reach a whole duration one float rounding short: 60 steps of 1/60 s give
    // 0.99999994. This much slack lets a 1 s timer fire on the 60th frame, not the 61st.
    static constexpr float frameTimerSlack = 1e-4f;
    static constexpr const char* dayFormat = "yyyy-MM-dd";
    static constexpr double secondRate = 0.001;
    static constexpr std::int64_t millisecondRate = 1000;
    static constexpr std::int32_t oneSecondTime = 1;
    static constexpr std::int64_t oneSecondTimeL = oneSecondTime * millisecondRate;
    static constexpr std::int32_t oneMinuteTime = 60;
    static constexpr std::int64_t oneMinuteTimeL = oneMinuteTime * millisecondRate;
    static constexpr std::int32_t oneHourTime = 3600;
    static constexpr std::int64_t oneHourTimeL = oneHourTime * millisecondRate;
    static constexpr std::int32_t oneDayTime = 86400;
    static constexpr std::int64_t oneDayTimeL = oneDayTime * millisecondRate;

    // ---- Timestamps (milliseconds or seconds since 1970-01-01 00:00 UTC) and conversions.
    // Two ways of relating a local time to a timestamp appear below, as the operations need them:
    // "converted" uses the zone's rules at that date; "offset" subtracts the epoch as seen in local time,
    // that is the zone's offset of 1970-01-01.

    static std::int64_t GetCurrTimestampMs();
    // Converted.
    static std::int64_t GetTimestampMs(int year, int month, int day, int hour, int min, int sec);
    static std::int32_t GetTimestampS(int year, int month, int day, int hour, int min, int sec);
    // Offset.
    static std::int64_t GetTimestampMs(const LocalTime& time);
    static std::int32_t GetTimestampS(const LocalTime& time);
    // Offset: the epoch in local time plus `timeStamp` milliseconds.
    static LocalTime GetUnixDateTime(std::int64_t timeStamp);
    // Milliseconds times 0.001, fraction dropped (values beyond 32 bits saturate).
    static std::int32_t ToTime(std::int64_t timeL);

    static LocalTime GetTodayDateTime(int hour, int min, int sec);
    static LocalTime GetNextDayTime(int next);
    static std::int32_t GetTodayTimestamp(int hour, int min, int sec);
    static std::int32_t GetNextDayTimestamp(int next);
    static std::int32_t GetNextDayTimestamp(std::int64_t todaystamp, int next);
    // Converted, at 00:00:00 of the date.
    static std::int64_t GetDayStartTimestampMs(const LocalTime& dateTime);
    static std::int32_t GetDayStartTimestampS(const LocalTime& dateTime);
    static std::int64_t GetDayTime(const LocalTime& source, int hour, int min, int second);
    // The start of `timeL`'s local day; the time-of-day arguments are accepted and not applied.
    static std::int64_t GetDayTime(std::int64_t timeL, int hour, int minute, int second);
    static std::int64_t GetDayTime(std::int64_t timeL, int hour);
    static std::int64_t GetDayTime(std::int64_t timeL);
    static std::int64_t GetTodayTime();
    static std::int32_t GetTodayTimeBySecond();
    // `day` is a weekday, Sunday 0 to Saturday 6, of the week of `timeL`.
    static std::int64_t GetWeekTime(std::int64_t timeL, int day, int hour, int minute, int second);
    // `day` is a day of the month of `timeL`; days beyond the month's end run into the next month.
    static std::int64_t GetMonthTime(std::int64_t timeL, int day, int hour, int minute, int second);
    static LocalTime GetHourDate(std::int64_t timeL);
    static LocalTime GetMinuteDate(std::int64_t timeL);
    static std::int64_t GetNextHourTime();
    static std::int64_t GetNextHourDelay();
    static std::int64_t GetNextMinTime();
    static std::int64_t GetNextMinDelay();

    // ---- Text. Patterns: yyyy, MM, dd, HH (24-hour), mm, ss, zero-padded; other characters are copied.

    static std::string ToString(std::int64_t timeMs, std::string_view format);
    static std::string ToString(std::int32_t timeS, std::string_view format);
    static std::string ToString(std::int32_t timeS);
    static std::string toString(std::int64_t timeMs);
    static std::string ToString(const LocalTime& date, std::string_view format);
    static std::string toString(const LocalTime& date);
    // The local date as yyyyMMdd, e.g. 20240131.
    static std::int32_t toTimeInt(std::int64_t timeMs);
    static std::int32_t toTimeInt(std::int32_t timeS);
    // "1天1小时1分钟1秒": the parts above zero; the seconds also when nothing else was written.
    static std::string ToShowString(std::int32_t second, std::string_view dstr, std::string_view hstr,
                                    std::string_view mstr, std::string_view sstr);
    static std::string ToShowString(std::int32_t second);
    // "mm:ss" of a span in seconds; hours are dropped.
    static std::string TransitionTime(std::int32_t _sec);

    // ---- Checks.

    static bool CheckWaiteTime(std::int64_t nowTime, std::int64_t prevTime, std::int64_t waiteTime);
    static std::int64_t GetIntervalTime(std::int64_t prevTime);
    // Same unit by integer division toward zero; days are UTC days.
    static bool IsSameSecond(std::int64_t nowTime, std::int64_t prevTime);
    static bool IsSameMinute(std::int64_t nowTime, std::int64_t prevTime);
    static bool IsSameHour(std::int64_t nowTime, std::int64_t prevTime);
    static bool IsSameDay(std::int64_t nowTime, std::int64_t prevTime);
    // The same millisecond.
    static bool IsSameDay(const LocalTime& source, const LocalTime& target);
    static bool CheckActionTime(std::int64_t prevTime, std::int64_t nowTime, std::int64_t actionTime);
    // The interval boundaries [a, b] passed between prevTime and nowTime, counted from startTime, or
    // nullopt when none was passed; resetCount != 0 stops counting after that many intervals.
    static std::optional<std::pair<std::int32_t, std::int32_t>> CheckLoopTime(std::int64_t prevTime,
                                                                              std::int64_t nowTime,
                                                                              std::int64_t startTime,
                                                                              std::int64_t intervalTime,
                                                                              std::int32_t resetCount);
    static bool CheckLoopTime(std::int64_t prevTime, std::int64_t nowTime, std::int64_t intervalTime);
};
