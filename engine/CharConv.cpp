#include "engine/CharConv.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine::portable {
namespace {

// A finite positive value as decimal digits (no trailing zeros) times a power of ten:
// value = 0.d1d2d3... * 10^(exponent + 1), i.e. d1.d2d3... * 10^exponent.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

bool readsBackAs(const char* text, double value) {
    return std::strtod(text, nullptr) == value;
}

Decimal fromMantissa(uint64_t mantissa, int power) {
    // value = mantissa * 10^power
    Decimal decimal;
    decimal.digits = std::to_string(mantissa);
    decimal.exponent = power + int(decimal.digits.size()) - 1;
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
    return decimal;
}

// The fewest digits that read back as `value`; among those, the nearest to it. The correctly
// rounded n-digit number is the nearest; when it misses, the neighbour on the wider side of the
// rounding interval (next to a power of two) may still hit.
Decimal shortestDigits(double value) {
    char text[40];
    for (int count = 1; count <= 17; ++count) {
        std::snprintf(text, sizeof text, "%.*e", count - 1, value);
        char* exponentMark = std::strchr(text, 'e');
        const int exponent = std::atoi(exponentMark + 1);
        std::string digits(text, exponentMark);
        if (digits.size() > 1) digits.erase(1, 1);  // the decimal point
        const uint64_t mantissa = std::stoull(digits);
        const int power = exponent - (count - 1);
        // Seventeen significant digits always read back.
        if (count == 17 || readsBackAs(text, value)) return fromMantissa(mantissa, power);
        for (uint64_t neighbour : {mantissa + 1, mantissa - 1}) {
            if (neighbour == 0) continue;
            std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(neighbour),
                          power);
            if (readsBackAs(text, value)) return fromMantissa(neighbour, power);
        }
    }
    return {};  // not reached: the loop's last pass returns
}

std::string scientific(const Decimal& d) {
    std::string out(1, d.digits[0]);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                  std::abs(d.exponent));
    return out + exponent;
}

// A whole number is written with all its exact digits, not the shortest ones padded with zeros.
std::string fixed(const Decimal& d, double value) {
    const int count = int(d.digits.size());
    if (d.exponent < 0) return "0." + std::string(size_t(-d.exponent - 1), '0') + d.digits;
    if (count <= d.exponent + 1) {
        char whole[320];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        return whole;
    }
    return d.digits.substr(0, size_t(d.exponent + 1)) + "." +
           d.digits.substr(size_t(d.exponent + 1));
}

std::to_chars_result copyOut(char* first, char* last, const std::string& text) {
    if (last - first < std::ptrdiff_t(text.size())) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

bool startsWithWord(const char* at, const char* last, const char* word) {
    const size_t length = std::strlen(word);
    if (size_t(last - at) < length) return false;
    for (size_t i = 0; i < length; ++i)
        if ((at[i] | 0x20) != word[i]) return false;
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNameCharacter(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The end of the number text at `first` (first itself when there is none), and whether it is
// an infinity or a NaN, which the C library reads as well.
const char* numberEnd(const char* first, const char* last) {
    const char* at = first;
    if (at < last && *at == '-') ++at;
    if (startsWithWord(at, last, "infinity")) return at + 8;
    if (startsWithWord(at, last, "inf")) return at + 3;
    if (startsWithWord(at, last, "nan")) {
        at += 3;
        const char* payload = at;
        if (payload < last && *payload == '(') {
            ++payload;
            while (payload < last && isNameCharacter(*payload)) ++payload;
            if (payload < last && *payload == ')') return payload + 1;
        }
        return at;
    }
    const char* digitsStart = at;
    while (at < last && isDigit(*at)) ++at;
    bool anyDigit = at > digitsStart;
    if (at < last && *at == '.') {
        const char* fraction = ++at;
        while (at < last && isDigit(*at)) ++at;
        anyDigit = anyDigit || at > fraction;
    }
    if (!anyDigit) return first;
    if (at < last && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent < last && (*exponent == '+' || *exponent == '-')) ++exponent;
        const char* exponentDigits = exponent;
        while (exponent < last && isDigit(*exponent)) ++exponent;
        if (exponent > exponentDigits) at = exponent;
    }
    return at;
}

template <typename Real, typename Parse>
std::from_chars_result parseWith(const char* first, const char* last, Real& value, Parse parse) {
    const char* end = numberEnd(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    const std::string text(first, end);
    errno = 0;
    const Real parsed = parse(text.c_str());
    // The C library also flags results that are merely subnormal; only a result pushed to zero
    // or infinity is out of range.
    if (errno == ERANGE && (parsed == 0 || std::isinf(parsed)))
        return {end, std::errc::result_out_of_range};
    value = parsed;
    return {end, std::errc()};
}

}  // namespace

std::to_chars_result toChars(char* first, char* last, double value) {
    const bool negative = std::signbit(value);
    std::string text = negative ? "-" : "";
    if (std::isnan(value)) {
        text += "nan";
    } else if (std::isinf(value)) {
        text += "inf";
    } else if (value == 0) {
        text += "0";
    } else {
        const Decimal decimal = shortestDigits(std::fabs(value));
        const std::string asFixed = fixed(decimal, std::fabs(value));
        const std::string asScientific = scientific(decimal);
        text += asScientific.size() < asFixed.size() ? asScientific : asFixed;
    }
    return copyOut(first, last, text);
}

std::from_chars_result fromChars(const char* first, const char* last, double& value) {
    return parseWith(first, last, value,
                     [](const char* text) { return std::strtod(text, nullptr); });
}

std::from_chars_result fromChars(const char* first, const char* last, float& value) {
    return parseWith(first, last, value,
                     [](const char* text) { return std::strtof(text, nullptr); });
}

}  // namespace engine::portable
