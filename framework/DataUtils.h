// Text to numbers, dates and arrays and back, and the abbreviated amounts shown for gold.
#pragma once

#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/TimeUtils.h"

class DataUtils {
public:
    // "5.0", "1.23K", "123.45M", "2.14B": cut (not rounded) to the shown decimals, in single precision.
    static std::string ConvertAmount(std::int32_t count);

    // Whole-text reads (surrounding white space allowed, a leading '+' too). On failure they report
    // "转化失败:" and the reason at error level and give 0.
    static std::int32_t toInt(std::string_view str);
    static std::int16_t toShort(std::string_view str);
    static std::int64_t toLong(std::string_view str);
    static float toFloat(std::string_view str);
    // "true", "True", "TRUE" are true; other texts are numbers, true when above 0.
    static bool toBoolean(std::string_view str);
    // Through text with 7 significant digits, so 0.1f becomes the double 0.1.
    static double toDouble(float f);
    // Through text with 15 significant digits.
    static float toFloat(double d);

    // Read "yyyy-MM-ddTHH:mm", with optional ":ss" (a space may stand for the 'T'; a plain date is
    // midnight). Empty text or a failure (reported with "时间转化失败:") gives the zero date 0001-01-01 00:00.
    static LocalTime toHtmlDate(std::string_view dateStr);
    static LocalTime toHtmlDate0(std::string_view dateStr);

    // Splitting at a one-character separator; each piece is trimmed before it is read. Empty text gives
    // an empty array; a piece that cannot be read is reported and gives nullopt.
    static std::optional<std::vector<std::int32_t>> splitToInt(std::string_view str, char regex);
    static std::optional<std::vector<float>> splitToFloat(std::string_view str, char regex);
    static std::optional<std::vector<std::int64_t>> splitToLong(std::string_view str, char regex);
    static std::optional<std::vector<double>> splitToDouble(std::string_view str, char regex);
    static std::optional<std::vector<std::int64_t>> splitToLong(std::string_view str);  // at ','
    // Rows split at regexA, each row split at regexB; one bad row makes the whole result nullopt.
    static std::optional<std::vector<std::vector<std::int32_t>>> splitToInt2(std::string_view data, char regexA,
                                                                             char regexB);
    static std::optional<std::vector<std::vector<float>>> splitToFloat2(std::string_view data, char regexA,
                                                                        char regexB);
    static std::optional<std::vector<std::vector<std::int64_t>>> splitToLong2(std::string_view data, char regexA,
                                                                              char regexB);
    static std::optional<std::vector<std::vector<std::vector<std::int32_t>>>> splitToInt3(std::string_view data,
                                                                                          char regexA, char regexB,
                                                                                          char regexC);

    // The elements' texts joined by `regex`; an absent element (null text, empty optional) adds nothing.
    template <class Range>
    static std::string toString(const Range& array, std::string_view regex) {
        std::string text;
        bool first = true;
        for (const auto& element : array) {
            if (!first) text += regex;
            first = false;
            AppendText(text, element);
        }
        return text;
    }
    // An absent array gives an empty text.
    template <class T>
    static std::string toString(const std::optional<std::vector<T>>& array, std::string_view regex) {
        return array ? toString(*array, regex) : std::string();
    }
    // Rows joined by regexB, each row's elements joined by regexA.
    static std::string toString(const std::vector<std::vector<std::int32_t>>& aryData, std::string_view regexA,
                                std::string_view regexB);
    static std::string toString(const std::vector<std::vector<std::int64_t>>& aryData, std::string_view regexA,
                                std::string_view regexB);

    // The first elements of `array` that fit in `size`, the rest 0.
    template <class T>
        requires std::same_as<T, std::int32_t> || std::same_as<T, std::int64_t>
    static std::vector<T> resetArray(const std::vector<T>& array, std::size_t size) {
        if (array.size() == size) return array;
        std::vector<T> resized(size, T{0});
        for (std::size_t i = 0; i < size && i < array.size(); ++i) resized[i] = array[i];
        return resized;
    }
    static std::vector<std::int32_t> copyToNew(const std::vector<std::int32_t>& aryData, std::int32_t data);
    // Whether a value above 0 occurs more than once; 0 and below are ignored.
    static bool isRepeated(const std::vector<std::int32_t>& aryData);

private:
    static void AppendText(std::string& out, const std::string& v) { out += v; }
    static void AppendText(std::string& out, std::string_view v) { out += v; }
    static void AppendText(std::string& out, const char* v) {
        if (v) out += v;
    }
    static void AppendText(std::string& out, bool v) { out += v ? "true" : "false"; }
    static void AppendText(std::string& out, char v) { out += v; }
    template <class T>
        requires(std::is_arithmetic_v<T> && !std::same_as<T, bool> && !std::same_as<T, char>)
    static void AppendText(std::string& out, T v) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        out.append(buffer, result.ptr);
    }
    template <class T>
    static void AppendText(std::string& out, const std::optional<T>& v) {
        if (v) AppendText(out, *v);
    }
};
