// The three forms the BMFont tool writes (text, XML, binary) read into the same font, and
// numbers a hostile file gives are bounded before they become characters or pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/BMFont.h"

namespace {

// The second glyph sits on another page and has a negative xoffset and kerning, so a reader that
// loses a sign or a page number fails. kXml and binaryFont() repeat these numbers; change one and
// the others must follow.
const char* const kText =
    "info face=\"Test Face\" size=16 bold=0 italic=0 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=18 base=14 scaleW=64 scaleH=32 pages=2 packed=0\n"
    "page id=0 file=\"t_0.png\"\n"
    "page id=1 file=\"t_1.png\"\n"
    "chars count=2\n"
    "char id=65 x=1 y=2 width=8 height=10 xoffset=0 yoffset=4 xadvance=9 page=0 chnl=15\n"
    "char id=946 x=10 y=2 width=7 height=12 xoffset=-1 yoffset=2 xadvance=8 page=1 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=946 amount=-2\n";

const char* const kXml = R"(<?xml version="1.0"?>
<font>
  <info face="Test Face" size="16" bold="0" italic="0" padding="0,0,0,0" spacing="1,1"/>
  <common lineHeight="18" base="14" scaleW="64" scaleH="32" pages="2" packed="0"/>
  <pages>
    <page id="0" file="t_0.png"/>
    <page id="1" file="t_1.png"/>
  </pages>
  <chars count="2">
    <char id="65" x="1" y="2" width="8" height="10" xoffset="0" yoffset="4" xadvance="9" page="0" chnl="15"/>
    <char id="946" x="10" y="2" width="7" height="12" xoffset="-1" yoffset="2" xadvance="8" page="1" chnl="15"/>
  </chars>
  <kernings count="1">
    <kerning first="65" second="946" amount="-2"/>
  </kernings>
</font>
)";

// Builds binary font data by appending to one string. The methods return the object itself, so
// calls chain, and a chain ends by copying out while the temporary still lives.
class Bytes {
public:
    Bytes& raw(const std::string& text) {
        out += text;
        return *this;
    }
    // Appends the low size bytes of value, lowest byte first whatever the machine's own order:
    // number(946, 2) gives B2 03. Higher bits are dropped.
    Bytes& number(uint32_t value, int size) {
        for (int i = 0; i < size; ++i) out += char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    // A block is a type byte, a four-byte length and the body. The length counts the body alone,
    // not these five bytes.
    Bytes& block(int type, const std::string& body) {
        number(uint32_t(type), 1);
        number(uint32_t(body.size()), 4);
        return raw(body);
    }
    std::string out;
};

// One 20-byte glyph record: a four-byte id, seven two-byte fields, then two single bytes. The
// offsets and the advance go through int16_t because they may be negative; an xo of -1 is stored
// as FF FF.
std::string binaryChar(uint32_t id, int x, int y, int w, int h, int xo, int yo, int xa, int page) {
    return Bytes()
        .number(id, 4)
        .number(uint32_t(x), 2)
        .number(uint32_t(y), 2)
        .number(uint32_t(w), 2)
        .number(uint32_t(h), 2)
        .number(uint32_t(uint16_t(int16_t(xo))), 2)
        .number(uint32_t(uint16_t(int16_t(yo))), 2)
        .number(uint32_t(uint16_t(int16_t(xa))), 2)
        .number(uint32_t(page), 1)
        .number(15, 1)
        .out;
}

std::string binaryFont() {
    std::string info = Bytes().number(16, 2).number(0, 1).number(0, 1).number(100, 2).out;
    info += std::string(7, '\0') + "Test Face" + std::string(1, '\0');
    const std::string common = Bytes()
                                   .number(18, 2)
                                   .number(14, 2)
                                   .number(64, 2)
                                   .number(32, 2)
                                   .number(2, 2)
                                   .number(0, 1)
                                   .number(0, 4)
                                   .out;
    // The closing zero bytes tell the names apart, and their order gives the page ids 0 and 1.
    const std::string pages = std::string("t_0.png") + '\0' + "t_1.png" + '\0';
    // No glyph count is stored; it follows from the block length, 40 bytes / 20 = 2.
    const std::string chars =
        binaryChar(65, 1, 2, 8, 10, 0, 4, 9, 0) + binaryChar(946, 10, 2, 7, 12, -1, 2, 8, 1);
    // A pair takes ten bytes: two four-byte ids and a signed two-byte amount, where -2 is stored
    // as FE FF.
    const std::string kernings =
        Bytes().number(65, 4).number(946, 4).number(uint16_t(int16_t(-2)), 2).out;
    // The version byte has to stay at index 3 and the kernings last, because the refusal test
    // swaps that byte and cuts the end off that block.
    return Bytes()
        .raw("BMF")
        .number(3, 1)
        .block(1, info)
        .block(2, common)
        .block(3, pages)
        .block(4, chars)
        .block(5, kernings)
        .out;
}

TEST(BMFontForms, TextXmlAndBinaryReadIntoTheSameFont) {
    const struct {
        const char* name;
        std::string bytes;
    } forms[] = {{"text", kText}, {"xml", kXml}, {"binary", binaryFont()}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        std::string error;
        auto font = engine::BMFont::parse(form.bytes, &error);
        ASSERT_NE(font, nullptr) << error;
        EXPECT_EQ(font->lineHeight, 18);
        EXPECT_EQ(font->base, 14);
        EXPECT_EQ(font->pageFiles, (std::vector<std::string>{"t_0.png", "t_1.png"}));
        ASSERT_EQ(font->glyphs.size(), 2u);
        const engine::BMFontGlyph* beta = font->glyph(U'\u03b2');
        ASSERT_NE(beta, nullptr);
        EXPECT_EQ(beta->rect.origin.x, 10);
        EXPECT_EQ(beta->rect.size.height, 12);
        EXPECT_EQ(beta->xOffset, -1);
        EXPECT_EQ(beta->xAdvance, 8);
        EXPECT_EQ(beta->page, 1);
        EXPECT_EQ(font->glyph(U'A')->yOffset, 4);
        EXPECT_EQ(font->kerning(U'A', U'\u03b2'), -2);
    }
}

TEST(BMFontForms, BrokenFormsAreRefusedWithTheirReason) {
    const std::string binary = binaryFont();
    // The third case puts version 2 into byte 3. The last drops three bytes, so the kernings block
    // claims ten bytes and has seven. The reason need only be a part of the error text.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"<font><common lineHeight=\"18\"", "malformed XML"},
        {"<?xml version=\"1.0\"?><glyphs/>", "<font>"},
        {binary.substr(0, 3) + char(2) + binary.substr(4), "version"},
        {binary.substr(0, binary.size() - 3), "cut off"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(engine::BMFont::parse(c.bytes, &error), nullptr) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// Ids outside Unicode, negative ones included, are no characters; huge pages are no pages.
TEST(BMFontForms, NumbersOutOfRangeAreSkippedNotConverted) {
    // 1114112 is 0x110000, one past the last code point, and 1e20 fits no 64-bit integer, so
    // converting it unchecked would be undefined. Glyph 66 is the one kept: its id is good, and
    // its unusable page becomes 0.
    std::string text =
        "common lineHeight=10 base=8\n"
        "page id=0 file=\"p.png\"\n"
        "page id=1e20 file=\"huge.png\"\n"
        "char id=-5 x=0 y=0 width=1 height=1 xadvance=1\n"
        "char id=1e20 x=0 y=0 width=1 height=1 xadvance=1\n"
        "char id=1114112 x=0 y=0 width=1 height=1 xadvance=1\n"
        "char id=66 x=0 y=0 width=1 height=1 xadvance=1 page=1e20\n"
        "kerning first=-1 second=66 amount=3\n";
    auto font = engine::BMFont::parse(text);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pageFiles, (std::vector<std::string>{"p.png"}));
    ASSERT_EQ(font->glyphs.size(), 1u);
    EXPECT_EQ(font->glyph(U'B')->page, 0);
    EXPECT_TRUE(font->kernings.empty());
}

}  // namespace
