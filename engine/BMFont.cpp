#include "engine/BMFont.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {
namespace {

// One line of the file: its tag and key=value pairs; quoted values may hold spaces.
struct FontLine {
    std::string tag;
    std::map<std::string, std::string> values;

    float number(const std::string& key, float fallback = 0) const {
        auto it = values.find(key);
        if (it == values.end()) return fallback;
        float value = fallback;
        const char* begin = it->second.data();
        auto [end, error] = std::from_chars(begin, begin + it->second.size(), value);
        return error == std::errc() ? value : fallback;
    }
    std::string text(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    bool has(const std::string& key) const { return values.count(key) != 0; }
};

FontLine splitLine(const std::string& line) {
    FontLine out;
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpaces();
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        out.tag += line[i++];
    }
    while (true) {
        skipSpaces();
        if (i >= line.size()) break;
        std::string key;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t') {
            key += line[i++];
        }
        std::string value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string::npos) close = line.size();
                value = line.substr(i + 1, close - i - 1);
                i = std::min(line.size(), close + 1);
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                    value += line[i++];
                }
            }
        }
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

struct CachedFont {
    std::filesystem::file_time_type modified;
    std::shared_ptr<const BMFont> font;
};

std::map<std::string, CachedFont>& fontCache() {
    static std::map<std::string, CachedFont> cache;
    return cache;
}

}  // namespace

std::shared_ptr<BMFont> BMFont::parse(const std::string& text, std::string* error) {
    auto font = std::make_shared<BMFont>();
    bool sawCommon = false;
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        FontLine line = splitLine(raw);
        if (line.tag == "common") {
            sawCommon = true;
            font->lineHeight = line.number("lineHeight");
            font->base = line.number("base");
        } else if (line.tag == "page") {
            const int id = int(line.number("id", -1));
            if (id < 0 || id > 255) continue;
            if (font->pageFiles.size() <= size_t(id)) font->pageFiles.resize(size_t(id) + 1);
            font->pageFiles[size_t(id)] = line.text("file");
        } else if (line.tag == "char") {
            if (!line.has("id")) continue;
            BMFontGlyph glyph;
            glyph.rect = Rect(line.number("x"), line.number("y"), line.number("width"),
                              line.number("height"));
            glyph.xOffset = line.number("xoffset");
            glyph.yOffset = line.number("yoffset");
            glyph.xAdvance = line.number("xadvance");
            glyph.page = int(line.number("page"));
            font->glyphs[char32_t(line.number("id"))] = glyph;
        } else if (line.tag == "kerning") {
            font->kernings[{char32_t(line.number("first")), char32_t(line.number("second"))}] =
                line.number("amount");
        }
    }
    auto fail = [&](const char* reason) -> std::shared_ptr<BMFont> {
        if (error) *error = reason;
        return nullptr;
    };
    if (!sawCommon || font->lineHeight <= 0) return fail("no common line with a lineHeight");
    if (font->pageFiles.empty()) return fail("no page line");
    if (font->glyphs.empty()) return fail("no char lines");
    return font;
}

const BMFontGlyph* BMFont::glyph(char32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
}

float BMFont::kerning(char32_t first, char32_t second) const {
    auto it = kernings.find({first, second});
    return it == kernings.end() ? 0 : it->second;
}

std::shared_ptr<const BMFont> BMFont::load(const std::string& fntFile) {
    Director& director = Director::instance();
    auto path = director.fileUtils().fullPathFor(fntFile);
    if (!path) {
        logError("bitmap font '%s' not found", fntFile.c_str());
        return nullptr;
    }
    std::error_code ignored;
    const auto modified = std::filesystem::last_write_time(*path, ignored);
    auto& cache = fontCache();
    if (auto it = cache.find(path->string());
        it != cache.end() && it->second.modified == modified) {
        return it->second.font;
    }
    std::string error;
    auto font = parse(director.fileUtils().getStringFromFile(path->string()), &error);
    if (!font) {
        logError("bitmap font '%s' is unusable: %s", fntFile.c_str(), error.c_str());
        return nullptr;
    }
    const std::filesystem::path folder = path->parent_path();
    for (const std::string& page : font->pageFiles) {
        TexturePtr texture;
        if (!page.empty()) texture = director.textureCache().addImage((folder / page).string());
        if (!texture)
            logError("bitmap font '%s': page '%s' missing", fntFile.c_str(), page.c_str());
        font->pages.push_back(std::move(texture));
    }
    cache[path->string()] = {modified, font};
    return font;
}

void purgeBMFontCache() {
    fontCache().clear();
}

std::u32string decodeUtf8(const std::string& utf8) {
    std::u32string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        bool valid = extra >= 0 && i + size_t(extra) < utf8.size();
        char32_t code = valid ? char32_t(lead & (extra == 0 ? 0x7F : 0x3F >> extra)) : 0;
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(code);
        i += size_t(extra) + 1;
    }
    return out;
}

namespace {

float advanceOf(const BMFont& font, const std::u32string& text) {
    float pen = 0;
    float right = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        const BMFontGlyph* glyph = font.glyph(c);
        if (!glyph) continue;
        if (previous) pen += font.kerning(previous, c);
        right = std::max(right, pen + glyph->xOffset + glyph->rect.size.width);
        pen += glyph->xAdvance;
        previous = c;
    }
    return std::max(pen, right);
}

// A word longer than the line is cut between letters, at least one letter per line.
void breakLongWord(const BMFont& font, std::u32string word, float width,
                   std::vector<std::u32string>& lines, std::u32string& current) {
    while (!word.empty()) {
        size_t take = 1;
        while (take < word.size() && advanceOf(font, word.substr(0, take + 1)) <= width) ++take;
        if (take == word.size()) {
            current = word;
            return;
        }
        lines.push_back(word.substr(0, take));
        word.erase(0, take);
    }
}

std::vector<std::u32string> wrapParagraph(const BMFont& font, const std::u32string& paragraph,
                                          float width) {
    std::vector<std::u32string> lines;
    if (width <= 0) return {paragraph};
    std::u32string current;
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t end = paragraph.find(U' ', start);
        if (end == std::u32string::npos) end = paragraph.size();
        std::u32string word = paragraph.substr(start, end - start);
        start = end + 1;
        std::u32string candidate = current.empty() ? word : current + U' ' + word;
        if (advanceOf(font, candidate) <= width) {
            current = std::move(candidate);
        } else if (current.empty()) {
            breakLongWord(font, std::move(word), width, lines, current);
        } else {
            lines.push_back(std::move(current));
            current.clear();
            if (advanceOf(font, word) <= width) {
                current = std::move(word);
            } else {
                breakLongWord(font, std::move(word), width, lines, current);
            }
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

}  // namespace

TextLayout layoutText(const BMFont& font, const std::string& utf8, float width,
                      TextAlignment alignment) {
    std::vector<std::u32string> lines;
    const std::u32string text = decodeUtf8(utf8);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        for (auto& line : wrapParagraph(font, text.substr(start, end - start), width)) {
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }

    TextLayout layout;
    float widest = 0;
    for (const auto& line : lines) {
        layout.lineWidths.push_back(advanceOf(font, line));
        widest = std::max(widest, layout.lineWidths.back());
    }
    const float boxWidth = width > 0 ? width : widest;
    layout.size = Size(boxWidth, font.lineHeight * float(lines.size()));

    const float share = alignment == TextAlignment::Left     ? 0.0f
                        : alignment == TextAlignment::Center ? 0.5f
                                                             : 1.0f;
    for (size_t n = 0; n < lines.size(); ++n) {
        const float lineTop = layout.size.height - float(n) * font.lineHeight;
        float pen = std::round((boxWidth - layout.lineWidths[n]) * share);
        char32_t previous = 0;
        for (char32_t c : lines[n]) {
            const BMFontGlyph* glyph = font.glyph(c);
            if (!glyph) continue;
            if (previous) pen += font.kerning(previous, c);
            previous = c;
            const Size size = glyph->rect.size;
            if (size.width > 0 && size.height > 0) {
                PlacedGlyph placed;
                placed.id = c;
                placed.page = glyph->page;
                placed.line = int(n);
                placed.texRect = glyph->rect;
                placed.quad = Rect(pen + glyph->xOffset, lineTop - glyph->yOffset - size.height,
                                   size.width, size.height);
                layout.glyphs.push_back(placed);
            }
            pen += glyph->xAdvance;
        }
    }
    return layout;
}

}  // namespace engine
