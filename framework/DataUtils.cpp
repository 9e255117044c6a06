// Number and date reading, splitting and joining, and the gold amount texts.
#include "framework/DataUtils.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "platform/core/Log.h"

namespace {

constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kWhiteSpace);
    return text.substr(first, last - first + 1);
}

// The outcome of reading one number: the value, or why there is none.
template <class T>
struct Read {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

template <class T>
Read<T> ReadNumber(std::string_view text) {
    std::string_view digits = Trim(text);
    if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
    Read<T> read;
    const char* end = digits.data() + digits.size();
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<T>) {
        result = std::from_chars(digits.data(), end, read.value, std::chars_format::general);
    } else {
        result = std::from_chars(digits.data(), end, read.value);
    }
    if (result.ec == std::errc::result_out_of_range && result.ptr == end) {
        read.error = "number out of range: \"" + std::string(text) + "\"";
    } else if (digits.empty() || result.ec != std::errc() || result.ptr != end) {
        read.error = "invalid number: \"" + std::string(text) + "\"";
    }
    if (!read.ok()) read.value = T{};
    return read;
}

template <class T>
T ReadOrReport(std::string_view text) {
    Read<T> read = ReadNumber<T>(text);
    if (!read.ok()) platform::Log::Error("转化失败:" + read.error);
    return read.value;
}

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Reads every piece; the first failure is reported with `context` in front of its reason.
template <class T, class Context>
std::optional<std::vector<T>> SplitNumbers(std::string_view text, char separator, Context context) {
    std::vector<T> values;
    if (text.empty()) return values;
    const std::vector<std::string_view> pieces = SplitAt(text, separator);
    values.reserve(pieces.size());
    for (std::string_view piece : pieces) {
        Read<T> read = ReadNumber<T>(piece);
        if (!read.ok()) {
            platform::Log::Error(context() + read.error);
            return std::nullopt;
        }
        values.push_back(read.value);
    }
    return values;
}

std::string DataContext(std::string_view str, char regex) {
    return "拆分字符串异常,data:" + std::string(str) + ",regex:" + std::string(1, regex);
}

template <class Row, class SplitRow>
std::optional<std::vector<Row>> SplitRows(std::string_view data, char regexA, SplitRow splitRow) {
    std::vector<Row> rows;
    if (data.empty()) return rows;
    for (std::string_view part : SplitAt(data, regexA)) {
        std::optional<Row> row = splitRow(part);
        if (!row) return std::nullopt;
        rows.push_back(std::move(*row));
    }
    return rows;
}

// Values in [0, 1000) print as they are; larger ones in thousands, millions, billions, with the value cut
// to two decimals. Every step is single precision, so 8190 gives 8.18 and 999999999 already counts as a billion.
std::string Fixed(float value, int decimals) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

float CutToHundredths(float scaled) {
    const float hundredths = std::floor(scaled * 100.0f);
    return hundredths / 100.0f;
}

// Reads 1 to `maxDigits` digits at `pos`.
bool ReadField(std::string_view text, std::size_t& pos, std::size_t maxDigits, int& out) {
    std::size_t n = 0;
    int value = 0;
    while (pos + n < text.size() && n < maxDigits && text[pos + n] >= '0' && text[pos + n] <= '9') {
        value = value * 10 + (text[pos + n] - '0');
        ++n;
    }
    if (n == 0) return false;
    pos += n;
    out = value;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

std::optional<LocalTime> ParseDate(std::string_view raw) {
    const std::string_view text = Trim(raw);
    std::size_t pos = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!ReadField(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadField(text, pos, 2, mo) ||
        !Expect(text, pos, '-') || !ReadField(text, pos, 2, d)) {
        return std::nullopt;
    }
    if (pos < text.size()) {
        if (text[pos] != 'T' && text[pos] != ' ') return std::nullopt;
        ++pos;
        if (!ReadField(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadField(text, pos, 2, mi)) return std::nullopt;
        if (pos < text.size() && (!Expect(text, pos, ':') || !ReadField(text, pos, 2, s))) return std::nullopt;
        if (pos != text.size()) return std::nullopt;
    }
    try {
        return LocalTime::Make(y, mo, d, h, mi, s);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

LocalTime ReadDateOrReport(std::string_view dateStr) {
    if (dateStr.empty()) return LocalTime{};
    if (std::optional<LocalTime> time = ParseDate(dateStr)) return *time;
    platform::Log::Error("时间转化失败:invalid date: \"" + std::string(dateStr) + "\"");
    return LocalTime{};
}

template <class T>
std::string JoinRows(const std::vector<std::vector<T>>& rows, std::string_view regexA, std::string_view regexB) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += regexB;
        text += DataUtils::toString(rows[i], regexA);
    }
    return text;
}

}  // namespace

std::string DataUtils::ConvertAmount(std::int32_t count) {
    const float c = static_cast<float>(count);
    if (count < 1000) return Fixed(CutToHundredths(c), 1);  // gold is never negative; such counts print plainly
    if (count <= 999999) return Fixed(CutToHundredths(c / 1000.0f), 2) + "K";
    if (c < 1000000000.0f) return Fixed(CutToHundredths(c / 1000000.0f), 2) + "M";
    return Fixed(CutToHundredths(c / 1000000000.0f), 2) + "B";
}

std::int32_t DataUtils::toInt(std::string_view str) { return ReadOrReport<std::int32_t>(str); }
std::int16_t DataUtils::toShort(std::string_view str) { return ReadOrReport<std::int16_t>(str); }
std::int64_t DataUtils::toLong(std::string_view str) { return ReadOrReport<std::int64_t>(str); }
float DataUtils::toFloat(std::string_view str) { return ReadOrReport<float>(str); }

bool DataUtils::toBoolean(std::string_view str) {
    if (str.empty()) return false;
    if (str == "true" || str == "True" || str == "TRUE") return true;
    return toInt(str) > 0;
}

double DataUtils::toDouble(float f) {
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, f, std::chars_format::general, 7);
    double d = 0;
    std::from_chars(buffer, written.ptr, d, std::chars_format::general);
    return d;
}

float DataUtils::toFloat(double d) {
    if (!std::isfinite(d)) return static_cast<float>(d);
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15);
    float f = 0;
    auto read = std::from_chars(buffer, written.ptr, f, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond the float range: infinity for large texts, zero for tiny ones.
        const float magnitude = std::fabs(d) > 1.0 ? std::numeric_limits<float>::infinity() : 0.0f;
        return std::copysign(magnitude, static_cast<float>(d < 0 ? -1 : 1));
    }
    return f;
}

LocalTime DataUtils::toHtmlDate(std::string_view dateStr) { return ReadDateOrReport(dateStr); }
LocalTime DataUtils::toHtmlDate0(std::string_view dateStr) { return ReadDateOrReport(dateStr); }

std::optional<std::vector<std::int32_t>> DataUtils::splitToInt(std::string_view str, char regex) {
    return SplitNumbers<std::int32_t>(str, regex, [&] {
        return "拆分字符串异常,str=\"" + std::string(str) + "\", regex=" + std::string(1, regex);
    });
}

std::optional<std::vector<float>> DataUtils::splitToFloat(std::string_view str, char regex) {
    return SplitNumbers<float>(str, regex, [&] { return DataContext(str, regex); });
}

std::optional<std::vector<std::int64_t>> DataUtils::splitToLong(std::string_view str, char regex) {
    return SplitNumbers<std::int64_t>(str, regex, [&] { return DataContext(str, regex); });
}

std::optional<std::vector<double>> DataUtils::splitToDouble(std::string_view str, char regex) {
    return SplitNumbers<double>(str, regex, [&] { return DataContext(str, regex); });
}

std::optional<std::vector<std::int64_t>> DataUtils::splitToLong(std::string_view str) {
    return SplitNumbers<std::int64_t>(str, ',', [&] { return "拆分字符串异常,str:" + std::string(str); });
}

std::optional<std::vector<std::vector<std::int32_t>>> DataUtils::splitToInt2(std::string_view data, char regexA,
                                                                             char regexB) {
    return SplitRows<std::vector<std::int32_t>>(data, regexA, [&](std::string_view row) { return splitToInt(row, regexB); });
}

std::optional<std::vector<std::vector<float>>> DataUtils::splitToFloat2(std::string_view data, char regexA,
                                                                        char regexB) {
    return SplitRows<std::vector<float>>(data, regexA, [&](std::string_view row) { return splitToFloat(row, regexB); });
}

std::optional<std::vector<std::vector<std::int64_t>>> DataUtils::splitToLong2(std::string_view data, char regexA,
                                                                              char regexB) {
    return SplitRows<std::vector<std::int64_t>>(data, regexA, [&](std::string_view row) { return splitToLong(row, regexB); });
}

std::optional<std::vector<std::vector<std::vector<std::int32_t>>>> DataUtils::splitToInt3(std::string_view data,
                                                                                          char regexA, char regexB,
                                                                                          char regexC) {
    return SplitRows<std::vector<std::vector<std::int32_t>>>(
        data, regexA, [&](std::string_view part) { return splitToInt2(part, regexB, regexC); });
}

std::string DataUtils::toString(const std::vector<std::vector<std::int32_t>>& aryData, std::string_view regexA,
                                std::string_view regexB) {
    return JoinRows(aryData, regexA, regexB);
}

std::string DataUtils::toString(const std::vector<std::vector<std::int64_t>>& aryData, std::string_view regexA,
                                std::string_view regexB) {
    return JoinRows(aryData, regexA, regexB);
}

std::vector<std::int32_t> DataUtils::copyToNew(const std::vector<std::int32_t>& aryData, std::int32_t data) {
    std::vector<std::int32_t> copy(aryData);
    copy.push_back(data);
    return copy;
}

bool DataUtils::isRepeated(const std::vector<std::int32_t>& aryData) {
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t value : aryData) {
        if (value > 0 && !seen.insert(value).second) return true;
    }
    return false;
}
