// The browser build writes and reads numbers with engine::portable; its bytes must be the ones
// the desktop's standard library gives, or saves and levels would differ between the two.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/CharConv.h"

namespace {

// With no format given, std::to_chars picks the shortest digits that read back to the same double,
// then the shorter of fixed and scientific, with fixed winning a tie. It writes no terminating
// zero, so the string is built from the returned end pointer.
std::string standardText(double value) {
    // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so 64
    // leaves ample room.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string portableText(double value) {
    char buffer[64];
    auto result = engine::portable::toChars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(buffer, result.ptr);
}

// Values where the choice between fixed and scientific, or the digit count, turns.
std::vector<double> edgeValues() {
    // The layout turns on length. 0.001 and 1e-03 are both five characters, so fixed wins; 0.0001
    // takes six against five for 1e-04, so scientific wins. 9007199254740993.0 is 2^53 + 1, which
    // no double holds, so it is stored as 9007199254740992. The float literals widen exactly to
    // double and then need more digits than the source shows, as 3.14159f does.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  0.1,
                                  0.3,
                                  1.0 / 3.0,
                                  100.0,
                                  1e15,
                                  1e16,
                                  123456789012345680.0,
                                  1e21,
                                  1e22,
                                  1e23,
                                  0.001,
                                  0.0001,
                                  0.00012,
                                  1e-5,
                                  1.5e-7,
                                  5e-324,
                                  2.2250738585072014e-308,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  9007199254740993.0,
                                  0.30000000000000004,
                                  65.5f,
                                  3.14159f};
    // Powers of two: their rounding interval is lopsided, where the nearest digits can miss.
    for (int power = -1074; power <= 1023; power += 7) values.push_back(std::ldexp(1.0, power));
    return values;
}

TEST(CharConv, WritesTheStandardLibrarysShortestText) {
    for (double value : edgeValues()) EXPECT_EQ(portableText(value), standardText(value)) << value;

    // nrand48 and erand48 keep their state in this array, so the fixed seed gives the same values
    // on every run and a failure can be repeated.
    unsigned short seed[3] = {7, 11, 13};
    for (int i = 0; i < 8000; ++i) {
        // Any bit pattern, so every exponent and digit count comes up.
        const uint64_t bits = (uint64_t(nrand48(seed)) << 33) ^ (uint64_t(nrand48(seed)) << 2) ^
                              uint64_t(nrand48(seed));
        // nrand48 yields 31 bits, so the three draws cover bits 33 to 63, 2 to 32 and 0 to 30,
        // which together reach all 64.
        const double value = std::bit_cast<double>(bits);
        // Skipping a NaN also skips the short decimal of this turn.
        if (std::isnan(value)) continue;
        // ASSERT ends the test at the first mismatch, and hexfloat prints the failing value
        // exactly.
        ASSERT_EQ(portableText(value), standardText(value)) << std::hexfloat << value;
        // Game values are mostly short decimals: scores, positions, sizes.
        const double short_ = std::round(erand48(seed) * 200000.0 - 100000.0) / 100.0;
        // The draw lies in [0, 1), so the value runs from -1000 to 1000 in steps of a hundredth:
        // 0.6172835 becomes 23456.7, rounds to 23457 and gives 234.57.
        ASSERT_EQ(portableText(short_), standardText(short_));
    }
}

// 0.125 needs five characters and the buffer has three. As with std::to_chars, failure is reported
// by the error code together with a pointer to the buffer's end, not by a shortened number.
TEST(CharConv, RefusesABufferTooSmall) {
    char buffer[3];
    auto result = engine::portable::toChars(buffer, buffer + sizeof buffer, 0.125);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

// Parses one text with both readers and compares error code, characters consumed and resulting
// value. Both targets start at -7, so a reader that writes to its output on failure, when the
// other leaves it alone, shows up as a difference.
template <typename Real>
void expectSameParse(const std::string& text) {
    Real standard = Real(-7);
    Real portable = Real(-7);
    auto expected = std::from_chars(text.data(), text.data() + text.size(), standard);
    auto got = engine::portable::fromChars(text.data(), text.data() + text.size(), portable);
    EXPECT_EQ(got.ec, expected.ec) << '"' << text << '"';
    // Offsets show how far each reader got: "12abc" stops at 2, and "1e+" at 1 because an exponent
    // without digits is not part of the number.
    EXPECT_EQ(got.ptr - text.data(), expected.ptr - text.data()) << '"' << text << '"';
    // NaNs can carry different payload bits, so only being NaN and the sign are compared.
    if (std::isnan(standard)) {
        EXPECT_TRUE(std::isnan(portable)) << '"' << text << '"';
        EXPECT_EQ(std::signbit(portable), std::signbit(standard)) << '"' << text << '"';
    } else {
        // Bit for bit: -0 and 0 differ, and so does the value left alone after an error.
        using Bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;
        // bit_cast needs types of equal size, hence the 64-bit integer for double and the 32-bit
        // one for float.
        EXPECT_EQ(std::bit_cast<Bits>(portable), std::bit_cast<Bits>(standard))
            << '"' << text << '"';
    }
}

// Some texts part the two types: 3.5e38 and 1e-46 fit a double but are out of range for a float.
// Others stop early: "0x1p3" reads as 0 up to the x, and "infin" as infinity after three letters.
// A leading plus or space is refused outright.
TEST(CharConv, ReadsWhatTheStandardLibraryReads) {
    const std::vector<std::string> texts = {"0",
                                            "-0",
                                            "1.5",
                                            "-2.25e3",
                                            "1e",
                                            "1e+",
                                            "1e-2x",
                                            "12abc",
                                            ".5",
                                            "5.",
                                            ".",
                                            "-",
                                            "+1",
                                            " 1",
                                            "",
                                            "0x1p3",
                                            "1,5",
                                            "inf",
                                            "-Infinity",
                                            "infin",
                                            "nan",
                                            "-nan",
                                            "NaN(123)",
                                            "nan(",
                                            "1e400",
                                            "-1e400",
                                            "1e-400",
                                            "4.9e-324",
                                            "1e-310",
                                            "3.4e38",
                                            "3.5e38",
                                            "1e-46",
                                            "0.1000000000000000055511151231257827",
                                            "123456789012345678901234567890",
                                            "00012.50",
                                            "2.5E-3",
                                            "7e0010"};
    for (const auto& text : texts) {
        expectSameParse<double>(text);
        expectSameParse<float>(text);
    }
    unsigned short seed[3] = {3, 5, 8};
    for (int i = 0; i < 5000; ++i) {
        // The exponent runs from -100 to 99, so values stay below 2^99 and cannot overflow a
        // float.
        const double value = std::ldexp(erand48(seed), int(nrand48(seed) % 200) - 100);
        // The text comes from the standard writer, so a fault in the portable writer cannot be
        // mistaken for one in the reader.
        expectSameParse<double>(standardText(value));
        expectSameParse<float>(standardText(value));
    }
}

}  // namespace
