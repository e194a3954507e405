/*
 * Checks the conversions between UTF-8 and UTF-16. Well-formed text must survive both directions
 * unchanged, while broken input in either encoding turns into U+FFFD and the characters around it
 * stay.
 */
#include <gtest/gtest.h>

#include "bridge/Utf16.h"

namespace {

using namespace std::string_literals;

TEST(Utf16Test, TextsRoundTripThroughUtf16) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The NUL case needs the s suffix: a string built from a plain literal would stop at the NUL
    // and hold just "a".
    const std::vector<Case> cases = {
        {"", u""},
        {"say \"hi\" \\ now", u"say \"hi\" \\ now"},
        {"a\0b"s, u"a\0b"s},                  // NUL is a character, not an end
        {"\u00e9t\u00e9", u"\u00e9t\u00e9"},  // two-byte UTF-8
        {"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c",
         u"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c"},
        {"\U0001F600\U0001F3C6", u"\U0001F600\U0001F3C6"},  // outside the BMP: surrogate pairs
        {"\U0010FFFF", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bridge::utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(bridge::utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
    // U+1F600 becomes the pair D83D DE00, hence two units for one character.
    EXPECT_EQ(bridge::utf8ToUtf16("\U0001F600").size(), 2u);
}

TEST(Utf16Test, BrokenUtf8BecomesReplacementCharactersWithoutLosingTheRest) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // In these cases each rejected byte gives its own U+FFFD: E4 B8 gives two, and the six bytes
    // of the CESU-8 emoji give six. The first literal is split because the b would otherwise be
    // read as another hex digit.
    const std::vector<Case> cases = {
        {"a\xff"
         "b",
         u"a\uFFFDb"},
        {"\xc3", u"\uFFFD"},  // cut short at the end
        {"\xe4\xb8"
         "x",
         u"\uFFFD\uFFFDx"},             // cut short before a plain letter
        {"\xc0\xaf", u"\uFFFD\uFFFD"},  // overlong '/'
        {"\xc0\x80", u"\uFFFD\uFFFD"},  // modified UTF-8's NUL is not UTF-8
        {"\xed\xa0\xbd\xed\xb8\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // CESU-8 emoji
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},                      // past U+10FFFF
    };
    for (const Case& c : cases) EXPECT_EQ(bridge::utf8ToUtf16(c.utf8), c.utf16);
}

TEST(Utf16Test, UnpairedSurrogatesBecomeReplacementCharacters) {
    const std::u16string lonelyHigh = u"a"s + char16_t(0xD83D) + u"b";
    const std::u16string lonelyLow = char16_t(0xDE00) + u"c"s;
    // Both halves are present but the low one leads, so they form no pair and give two
    // replacements.
    const std::u16string reversed = u""s + char16_t(0xDE00) + char16_t(0xD83D);
    EXPECT_EQ(bridge::utf16ToUtf8(lonelyHigh), "a\uFFFDb");
    EXPECT_EQ(bridge::utf16ToUtf8(lonelyLow), "\uFFFDc");
    EXPECT_EQ(bridge::utf16ToUtf8(reversed), "\uFFFD\uFFFD");
}

}  // namespace
