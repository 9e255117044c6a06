// Calendar arithmetic, time-zone conversion through the C library, and the time texts.
#include "framework/TimeUtils.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

constexpr bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

constexpr int DaysInMonth(int y, int m) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Milliseconds of a wall-clock time counted as if it were UTC; differences of these are calendar spans.
std::int64_t WallMs(const LocalTime& t) {
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * kMsPerDay +
           t.hour * 3600000LL + t.minute * 60000LL + t.second * 1000LL + t.millisecond;
}

const std::int64_t kMinWallMs = WallMs({1, 1, 1, 0, 0, 0, 0});
const std::int64_t kMaxWallMs = WallMs({9999, 12, 31, 23, 59, 59, 999});

LocalTime FromWallMs(std::int64_t ms) {
    if (ms < kMinWallMs || ms > kMaxWallMs) throw std::out_of_range("local time outside the years 1 to 9999");
    std::int64_t days = ms / kMsPerDay;
    std::int64_t rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    const Civil c = CivilFromDays(days);
    LocalTime t;
    t.year = static_cast<int>(c.year);
    t.month = static_cast<int>(c.month);
    t.day = static_cast<int>(c.day);
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

LocalTime FromTm(const std::tm& tm) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

LocalTime LocalFromSeconds(std::time_t seconds) {
    std::tm tm{};
    if (!localtime_r(&seconds, &tm)) throw std::out_of_range("time outside the local calendar");
    return FromTm(tm);
}

// The epoch as seen in local time, in wall milliseconds: the zone's offset on 1970-01-01.
std::int64_t EpochOffsetMs() { return WallMs(LocalFromSeconds(0)); }

LocalTime Today() {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const LocalTime t = LocalFromSeconds(now);
    return {t.year, t.month, t.day, 0, 0, 0, 0};
}

std::int32_t SaturateToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

void AppendPadded(std::string& out, int value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

LocalTime LocalTime::Make(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (year < 1 || year > 9999) throw std::out_of_range("year " + std::to_string(year) + " outside 1..9999");
    if (month < 1 || month > 12) throw std::out_of_range("month " + std::to_string(month) + " outside 1..12");
    if (day < 1 || day > DaysInMonth(year, month)) throw std::out_of_range("day " + std::to_string(day) + " not in the month");
    if (hour < 0 || hour > 23) throw std::out_of_range("hour " + std::to_string(hour) + " outside 0..23");
    if (minute < 0 || minute > 59) throw std::out_of_range("minute " + std::to_string(minute) + " outside 0..59");
    if (second < 0 || second > 59) throw std::out_of_range("second " + std::to_string(second) + " outside 0..59");
    if (millisecond < 0 || millisecond > 999) throw std::out_of_range("millisecond outside 0..999");
    return {year, month, day, hour, minute, second, millisecond};
}

int LocalTime::DayOfWeek() const {
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

LocalTime LocalTime::AddMilliseconds(std::int64_t ms) const {
    const LocalTime valid = Make(year, month, day, hour, minute, second, millisecond);
    const std::int64_t base = WallMs(valid);
    if (ms > kMaxWallMs - base || ms < kMinWallMs - base) throw std::out_of_range("local time outside the years 1 to 9999");
    return FromWallMs(base + ms);
}

std::int64_t TimeUtils::GetCurrTimestampMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t TimeUtils::GetTimestampMs(int year, int month, int day, int hour, int min, int sec) {
    const LocalTime t = LocalTime::Make(year, month, day, hour, min, sec);
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // let the zone's rules decide
    tm.tm_wday = -1;   // stays -1 only when mktime fails (-1 is also a valid result)
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1) && tm.tm_wday == -1) {
        throw std::out_of_range("local time cannot be converted");
    }
    return static_cast<std::int64_t>(seconds) * millisecondRate;
}

std::int32_t TimeUtils::GetTimestampS(int year, int month, int day, int hour, int min, int sec) {
    return ToTime(GetTimestampMs(year, month, day, hour, min, sec));
}

std::int64_t TimeUtils::GetTimestampMs(const LocalTime& time) {
    const LocalTime valid = LocalTime::Make(time.year, time.month, time.day, time.hour, time.minute, time.second,
                                            time.millisecond);
    return WallMs(valid) - EpochOffsetMs();
}

std::int32_t TimeUtils::GetTimestampS(const LocalTime& time) { return ToTime(GetTimestampMs(time)); }

LocalTime TimeUtils::GetUnixDateTime(std::int64_t timeStamp) {
    const std::int64_t offset = EpochOffsetMs();
    if (timeStamp > kMaxWallMs - offset || timeStamp < kMinWallMs - offset) {
        throw std::out_of_range("timestamp outside the years 1 to 9999");
    }
    return FromWallMs(timeStamp + offset);
}

std::int32_t TimeUtils::ToTime(std::int64_t timeL) {
    return SaturateToInt32(std::trunc(static_cast<double>(timeL) * secondRate));
}

LocalTime TimeUtils::GetTodayDateTime(int hour, int min, int sec) {
    return Today().AddMilliseconds(SaturatingAdd(SaturatingAdd(SaturatingMul(hour, oneHourTimeL),
                                                               SaturatingMul(min, oneMinuteTimeL)),
                                                 SaturatingMul(sec, oneSecondTimeL)));
}

LocalTime TimeUtils::GetNextDayTime(int next) { return Today().AddDays(next); }

std::int32_t TimeUtils::GetTodayTimestamp(int hour, int min, int sec) {
    return GetTimestampS(GetTodayDateTime(hour, min, sec));
}

std::int32_t TimeUtils::GetNextDayTimestamp(int next) { return GetTimestampS(GetNextDayTime(next)); }

std::int32_t TimeUtils::GetNextDayTimestamp(std::int64_t todaystamp, int next) {
    return GetDayStartTimestampS(GetUnixDateTime(todaystamp).AddDays(next));
}

std::int64_t TimeUtils::GetDayStartTimestampMs(const LocalTime& dateTime) {
    return GetTimestampMs(dateTime.year, dateTime.month, dateTime.day, 0, 0, 0);
}

std::int32_t TimeUtils::GetDayStartTimestampS(const LocalTime& dateTime) {
    return ToTime(GetDayStartTimestampMs(dateTime));
}

std::int64_t TimeUtils::GetDayTime(const LocalTime& source, int hour, int min, int second) {
    const std::int64_t span = SaturatingAdd(SaturatingAdd(SaturatingMul(hour, oneHourTimeL),
                                                          SaturatingMul(min, oneMinuteTimeL)),
                                            SaturatingMul(second, oneSecondTimeL));
    return GetTimestampMs(source.AddMilliseconds(span));
}

std::int64_t TimeUtils::GetDayTime(std::int64_t timeL, int, int, int) { return GetDayTime(timeL); }

std::int64_t TimeUtils::GetDayTime(std::int64_t timeL, int) { return GetDayTime(timeL); }

std::int64_t TimeUtils::GetDayTime(std::int64_t timeL) { return GetDayStartTimestampMs(GetUnixDateTime(timeL)); }

std::int64_t TimeUtils::GetTodayTime() { return GetDayTime(GetCurrTimestampMs()); }

std::int32_t TimeUtils::GetTodayTimeBySecond() { return ToTime(GetTodayTime()); }

std::int64_t TimeUtils::GetWeekTime(std::int64_t timeL, int day, int hour, int minute, int second) {
    const LocalTime d = GetUnixDateTime(timeL);
    const LocalTime at = LocalTime::Make(d.year, d.month, d.day, hour, minute, second);
    return GetTimestampMs(at.AddDays(static_cast<std::int64_t>(day) - d.DayOfWeek()));
}

std::int64_t TimeUtils::GetMonthTime(std::int64_t timeL, int day, int hour, int minute, int second) {
    const LocalTime d = GetUnixDateTime(timeL);
    const LocalTime at = LocalTime::Make(d.year, d.month, d.day, hour, minute, second);
    return GetTimestampMs(at.AddDays(static_cast<std::int64_t>(day) - d.day));
}

LocalTime TimeUtils::GetHourDate(std::int64_t timeL) {
    LocalTime d = GetUnixDateTime(timeL);
    d.minute = d.second = d.millisecond = 0;
    return d;
}

LocalTime TimeUtils::GetMinuteDate(std::int64_t timeL) {
    LocalTime d = GetUnixDateTime(timeL);
    d.second = d.millisecond = 0;
    return d;
}

std::int64_t TimeUtils::GetNextHourTime() { return GetTimestampMs(GetHourDate(GetCurrTimestampMs())) + oneHourTimeL; }

std::int64_t TimeUtils::GetNextHourDelay() {
    const std::int64_t now = GetCurrTimestampMs();
    return GetTimestampMs(GetHourDate(now)) + oneHourTimeL - now;
}

std::int64_t TimeUtils::GetNextMinTime() { return GetTimestampMs(GetMinuteDate(GetCurrTimestampMs())) + oneMinuteTimeL; }

std::int64_t TimeUtils::GetNextMinDelay() {
    const std::int64_t now = GetCurrTimestampMs();
    return GetTimestampMs(GetMinuteDate(now)) + oneMinuteTimeL - now;
}

std::string TimeUtils::ToString(std::int64_t timeMs, std::string_view format) {
    return ToString(GetUnixDateTime(timeMs), format);
}

std::string TimeUtils::ToString(std::int32_t timeS, std::string_view format) {
    return ToString(static_cast<std::int64_t>(timeS) * 1000, format);
}

std::string TimeUtils::ToString(std::int32_t timeS) { return ToString(timeS, defaultFormat); }

std::string TimeUtils::toString(std::int64_t timeMs) { return ToString(timeMs, defaultFormat); }

std::string TimeUtils::ToString(const LocalTime& date, std::string_view format) {
    struct Token {
        std::string_view pattern;
        int LocalTime::*field;
        int width;
    };
    static constexpr Token kTokens[] = {
        {"yyyy", &LocalTime::year, 4}, {"MM", &LocalTime::month, 2},  {"dd", &LocalTime::day, 2},
        {"HH", &LocalTime::hour, 2},   {"mm", &LocalTime::minute, 2}, {"ss", &LocalTime::second, 2},
    };
    std::string out;
    out.reserve(format.size() + 4);
    std::size_t i = 0;
    while (i < format.size()) {
        bool matched = false;
        for (const Token& token : kTokens) {
            if (format.substr(i, token.pattern.size()) == token.pattern) {
                AppendPadded(out, date.*token.field, token.width);
                i += token.pattern.size();
                matched = true;
                break;
            }
        }
        if (!matched) out += format[i++];
    }
    return out;
}

std::string TimeUtils::toString(const LocalTime& date) { return ToString(date, defaultFormat); }

std::int32_t TimeUtils::toTimeInt(std::int64_t timeMs) {
    const LocalTime d = GetUnixDateTime(timeMs);
    return d.year * 10000 + d.month * 100 + d.day;
}

std::int32_t TimeUtils::toTimeInt(std::int32_t timeS) { return toTimeInt(static_cast<std::int64_t>(timeS) * 1000); }

std::string TimeUtils::ToShowString(std::int32_t second, std::string_view dstr, std::string_view hstr,
                                    std::string_view mstr, std::string_view sstr) {
    const std::int32_t days = second / oneDayTime;
    if (days >= 1) second -= days * oneDayTime;
    const std::int32_t hours = second / oneHourTime;
    if (hours >= 1) second -= hours * oneHourTime;
    const std::int32_t minutes = second / oneMinuteTime;
    if (minutes >= 1) second -= minutes * oneMinuteTime;

    std::string text;
    auto part = [&text](std::int32_t value, std::string_view unit) {
        text += std::to_string(value);
        text += unit;
    };
    if (days > 0) part(days, dstr);
    if (hours > 0) part(hours, hstr);
    if (minutes > 0) part(minutes, mstr);
    if (second > 0 || (days <= 0 && hours <= 0 && minutes <= 0)) part(second, sstr);
    return text;
}

std::string TimeUtils::ToShowString(std::int32_t second) { return ToShowString(second, "天", "小时", "分钟", "秒"); }

std::string TimeUtils::TransitionTime(std::int32_t _sec) {
    auto two = [](std::int32_t v) {
        std::string s = std::to_string(v);
        return s.size() == 1 ? "0" + s : s;
    };
    return two(_sec / oneMinuteTime % 60) + ":" + two(_sec % oneMinuteTime);
}

bool TimeUtils::CheckWaiteTime(std::int64_t nowTime, std::int64_t prevTime, std::int64_t waiteTime) {
    return SaturatingSub(nowTime, prevTime) >= waiteTime;
}

std::int64_t TimeUtils::GetIntervalTime(std::int64_t prevTime) { return SaturatingSub(GetCurrTimestampMs(), prevTime); }

bool TimeUtils::IsSameSecond(std::int64_t nowTime, std::int64_t prevTime) {
    return nowTime / oneSecondTimeL == prevTime / oneSecondTimeL;
}

bool TimeUtils::IsSameMinute(std::int64_t nowTime, std::int64_t prevTime) {
    return nowTime / oneMinuteTimeL == prevTime / oneMinuteTimeL;
}

bool TimeUtils::IsSameHour(std::int64_t nowTime, std::int64_t prevTime) {
    return nowTime / oneHourTimeL == prevTime / oneHourTimeL;
}

bool TimeUtils::IsSameDay(std::int64_t nowTime, std::int64_t prevTime) {
    return nowTime / oneDayTimeL == prevTime / oneDayTimeL;
}

bool TimeUtils::IsSameDay(const LocalTime& source, const LocalTime& target) {
    return GetTimestampMs(source) == GetTimestampMs(target);
}

bool TimeUtils::CheckActionTime(std::int64_t prevTime, std::int64_t nowTime, std::int64_t actionTime) {
    return prevTime < actionTime && actionTime <= nowTime;
}

std::optional<std::pair<std::int32_t, std::int32_t>> TimeUtils::CheckLoopTime(std::int64_t prevTime,
                                                                              std::int64_t nowTime,
                                                                              std::int64_t startTime,
                                                                              std::int64_t intervalTime,
                                                                              std::int32_t resetCount) {
    if (nowTime < startTime) return std::nullopt;
    const std::int64_t from = prevTime > startTime ? prevTime : startTime;
    std::int64_t to = nowTime;
    if (resetCount != 0) {
        const std::int64_t end = SaturatingAdd(startTime, SaturatingMul(resetCount, intervalTime));
        if (end < from) return std::nullopt;
        to = nowTime < end ? nowTime : end;
    }
    const std::int64_t step = intervalTime > 1 ? intervalTime : 1;
    // The quotients go through single precision, as the counts always have: above 2^24 they lose digits.
    auto count = [&](std::int64_t t) {
        return SaturateToInt32(std::ceil(static_cast<double>(static_cast<float>(SaturatingSub(t, startTime) / step))));
    };
    const std::int32_t a = count(from);
    const std::int32_t b = count(to);
    if (static_cast<std::int64_t>(b) - a <= 0) return std::nullopt;
    return std::pair{a, b};
}

bool TimeUtils::CheckLoopTime(std::int64_t prevTime, std::int64_t nowTime, std::int64_t intervalTime) {
    return CheckLoopTime(prevTime, nowTime, 0, intervalTime, 0).has_value();
}
