/*
 * Reads bitmap fonts written as text, XML or binary, keeps the loaded ones, and lays out UTF-8
 * text with them. Each form is first turned into tagged lines of string values, so one routine
 * fills the font whatever the source. Loading asks a table of names found before, then a cache
 * keyed by full path and modification time, and parses the file when neither helps. The name table
 * points into the cache, so the two are emptied together. Layout decodes the text, splits and
 * wraps it into lines, measures them, then places glyphs with the same pen arithmetic as the
 * measuring.
 */
#include "engine/BMFont.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include <tinyxml2.h>

#include "engine/CharConv.h"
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

    // A missing key and a value that does not parse both give the fallback, so callers choose one
    // that marks absence where it matters, such as -1 for ids.
    float number(const std::string& key, float fallback = 0) const {
        auto it = values.find(key);
        if (it == values.end()) return fallback;
        float value = fallback;
        const char* begin = it->second.data();
        auto [end, error] = engine::fromChars(begin, begin + it->second.size(), value);
        return error == std::errc() ? value : fallback;
    }
    std::string text(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    bool has(const std::string& key) const { return values.count(key) != 0; }
};

// Cuts a line of the text form into its tag and values: `page id=0 file="my font.png"` gives tag
// "page", id "0" and file "my font.png". A key without '=' is kept with an empty value, and a
// repeated key keeps its last value.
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
                // An unclosed quote takes the rest of the line as its value; the min() below then
                // keeps i from passing the end.
                if (close == std::string::npos) close = line.size();
                value = line.substr(i + 1, close - i - 1);
                i = std::min(line.size(), close + 1);
            } else {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                    value += line[i++];
                }
            }
        }
        // A stray '=' gives an empty key. Its value has been read past, so the loop still moves
        // on, and is dropped here.
        if (!key.empty()) out.values[key] = value;
    }
    return out;
}

// A parsed font with the file's modification time as it was when read; load() parses again when
// the time on disk differs.
struct CachedFont {
    std::filesystem::file_time_type modified;
    std::shared_ptr<const BMFont> font;
};

using FontCache = std::map<std::string, CachedFont>;

// Keyed by full path. The cache is a std::map because FoundFont keeps iterators into it, and those
// stay valid while other entries are added.
FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

// Where a font name was last found, and its font. Every collected gem makes a label: looking at
// the disk for it, even one stat, cost more than the rest of the label. A name found before
// stands for the same file until the search path changes or the cached data are purged, as the
// textures and frames do.
struct FoundFont {
    // The search folders at the time of the find; the entry counts only while the current ones are
    // the same.
    std::vector<std::filesystem::path> searchPaths;
    // Points to the cache entry rather than the font, so a font replaced under the same path is
    // seen through it too.
    FontCache::iterator cached;
};

std::unordered_map<std::string, FoundFont>& foundFonts() {
    static std::unordered_map<std::string, FoundFont> found;
    return found;
}

// True for the same folders in the same order. Spelling is compared, not meaning: two ways to
// write one folder count as different, which costs no more than a fresh lookup.
bool sameFolders(const std::vector<std::filesystem::path>& a,
                 const std::vector<std::filesystem::path>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.native() == y.native(); });
}

// The font load() hands out again without looking at the disk, or null.
std::shared_ptr<const BMFont> fontFoundBefore(const FileUtils& files, const std::string& name) {
    auto& found = foundFonts();
    auto it = found.find(name);
    if (it == found.end() || !sameFolders(it->second.searchPaths, files.searchPaths()))
        return nullptr;
    return it->second.cached->second.font;
}

void rememberFound(const FileUtils& files, const std::string& name,
                   const std::filesystem::path& path, FontCache::iterator cached) {
    // Joining a folder with an absolute name gives the name itself, so the test below would match
    // the first folder. Absolute names are left out and go through the modification time check on
    // each load.
    if (std::filesystem::path(name).is_absolute()) return;
    const auto& folders = files.searchPaths();
    for (const auto& folder : folders) {
        // Remembered only when the file lies at exactly folder / name for one of the search
        // folders; a path reached in another way is looked up again next time.
        if ((folder / name).native() == path.native()) {
            foundFonts()[name] = {folders, cached};
            return;
        }
    }
}

}  // namespace

namespace {

// A code point from a number of the file; ids outside Unicode (negative ones included) are no
// character and are skipped.
std::optional<char32_t> codePoint(const FontLine& line, const std::string& key) {
    // The fallback of -1 makes a missing id fail the range test. Going through float loses
    // nothing: it holds whole numbers exactly up to 16777216, and the largest code point is
    // 1114111.
    const float value = line.number(key, -1);
    // Written as a negated range so that NaN, which fails every comparison, is rejected as well.
    if (!(value >= 0 && value <= 0x10FFFF)) return std::nullopt;
    return char32_t(value);
}

// Converting a float outside int's range is undefined, so the range is tested first; NaN fails the
// test too and gives the fallback.
int smallInt(float value, int fallback) {
    return value >= -1e6f && value <= 1e6f ? int(value) : fallback;
}

// The three forms differ only in how they are written; each becomes the same lines here.
void addLine(BMFont& font, const FontLine& line, bool& sawCommon) {
    // Tags not named here, such as "info" or the "chars" count line, are ignored. Where a
    // character, pair or page comes twice, the later line wins.
    if (line.tag == "common") {
        sawCommon = true;
        font.lineHeight = line.number("lineHeight");
        font.base = line.number("base");
    } else if (line.tag == "page") {
        const int id = smallInt(line.number("id", -1), -1);
        // The limit keeps a large id in the file from growing pageFiles without bound.
        if (id < 0 || id > 255) return;
        // Pages may come in any order: if id 2 comes first, the list grows to three entries and 0
        // and 1 stay empty until their own lines fill them.
        if (font.pageFiles.size() <= size_t(id)) font.pageFiles.resize(size_t(id) + 1);
        font.pageFiles[size_t(id)] = line.text("file");
    } else if (line.tag == "char") {
        auto id = codePoint(line, "id");
        if (!id) return;
        BMFontGlyph glyph;
        glyph.rect =
            Rect(line.number("x"), line.number("y"), line.number("width"), line.number("height"));
        glyph.xOffset = line.number("xoffset");
        glyph.yOffset = line.number("yoffset");
        glyph.xAdvance = line.number("xadvance");
        glyph.page = smallInt(line.number("page"), 0);
        font.glyphs[*id] = glyph;
    } else if (line.tag == "kerning") {
        auto first = codePoint(line, "first");
        auto second = codePoint(line, "second");
        if (first && second) font.kernings[{*first, *second}] = line.number("amount");
    }
}

void readTextLines(BMFont& font, const std::string& text, bool& sawCommon) {
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) addLine(font, splitLine(raw), sawCommon);
}

// Copies an element's name and attributes into the shape splitLine() gives, so addLine() need not
// know which form was read.
FontLine elementLine(const tinyxml2::XMLElement& element) {
    FontLine line;
    line.tag = element.Name();
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a; a = a->Next())
        line.values[a->Name()] = a->Value();
    return line;
}

// The XML form: <font> holds info and common, and <pages>, <chars> and <kernings> hold their
// page, char and kerning elements, with the attributes of the text form.
bool readXml(BMFont& font, const std::string& text, bool& sawCommon, std::string& problem) {
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        problem = std::string("malformed XML: ") + document.ErrorStr();
        return false;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("font");
    if (!root) {
        problem = "XML without a <font> element";
        return false;
    }
    for (const auto* child = root->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        // These three only group their children. The tag of each child, not of the group, decides
        // what addLine() does with it.
        if (name == "pages" || name == "chars" || name == "kernings") {
            for (const auto* item = child->FirstChildElement(); item;
                 item = item->NextSiblingElement())
                addLine(font, elementLine(*item), sawCommon);
        } else {
            addLine(font, elementLine(*child), sawCommon);
        }
    }
    return true;
}

// The binary form, version 3: "BMF", the version byte, then blocks of a type byte, a 32-bit
// little-endian size and that many bytes (1 info, 2 common, 3 page names, 4 chars, 5 kernings).
class BinaryReader {
public:
    // Keeps a reference to the bytes, so the string must outlive the reader. `end` must not be
    // past the string's end.
    BinaryReader(const std::string& bytes, size_t begin, size_t end)
        : bytes_(bytes), at_(begin), end_(end) {}
    // To be asked before unsignedNumber() or signed16(), which do not check the range themselves.
    // The subtraction cannot wrap, as at_ stays at or below end_ when that is done.
    bool has(size_t count) const { return end_ - at_ >= count; }
    // Lowest byte first: the bytes 0x10 0x01 give 0x0110, which is 272. Going through uint8_t
    // keeps bytes of 0x80 and up from being sign-extended.
    uint32_t unsignedNumber(int size) {
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t(uint8_t(bytes_[at_ + size_t(i)])) << (8 * i);
        at_ += size_t(size);
        return value;
    }
    // Narrowing to 16 bits first brings the sign back: 0xFFFE becomes -2, where the plain unsigned
    // number would be 65534.
    int32_t signed16() { return int16_t(uint16_t(unsignedNumber(2))); }
    // Reads up to a zero byte or the end of the block. The min() keeps at_ at end_ when the last
    // name has no zero after it.
    std::string zeroEnded() {
        size_t stop = at_;
        while (stop < end_ && bytes_[stop] != '\0') ++stop;
        std::string text = bytes_.substr(at_, stop - at_);
        at_ = std::min(end_, stop + 1);
        return text;
    }
    bool atEnd() const { return at_ >= end_; }

private:
    const std::string& bytes_;
    size_t at_;
    size_t end_;
};

// Writes numbers as text that FontLine::number() reads back, so binary records pass through the
// same checks in addLine() as the other forms.
FontLine numbersLine(const char* tag, std::initializer_list<std::pair<const char*, long>> pairs) {
    FontLine line;
    line.tag = tag;
    for (const auto& [key, value] : pairs) line.values[key] = std::to_string(value);
    return line;
}

bool readBinary(BMFont& font, const std::string& bytes, bool& sawCommon, std::string& problem) {
    // A string shorter than four bytes has no version byte to read, so its size is tested first.
    if (bytes.size() < 4 || uint8_t(bytes[3]) != 3) {
        problem = "binary font of an unknown version (only version 3 is read)";
        return false;
    }
    size_t at = 4;
    while (at < bytes.size()) {
        BinaryReader header(bytes, at, bytes.size());
        if (!header.has(5)) {
            problem = "binary font cut off in a block header";
            return false;
        }
        const uint32_t type = header.unsignedNumber(1);
        const uint32_t size = header.unsignedNumber(4);
        const size_t begin = at + 5;
        // Compared with what is left rather than by adding size to begin, so a huge size cannot
        // overflow. begin is at most bytes.size() here, as the five header bytes were there.
        if (size > bytes.size() - begin) {
            problem = "binary font cut off in block " + std::to_string(type);
            return false;
        }
        BinaryReader block(bytes, begin, begin + size);
        // The line height and base are the first four bytes of the block; the rest of it is passed
        // over.
        if (type == 2 && block.has(4)) {
            const long lineHeight = long(block.unsignedNumber(2));
            const long base = long(block.unsignedNumber(2));
            addLine(font, numbersLine("common", {{"lineHeight", lineHeight}, {"base", base}}),
                    sawCommon);
        } else if (type == 3) {
            // Names have no ids of their own; their position is the id. "a.png", zero, "b.png",
            // zero gives pages 0 and 1.
            for (long id = 0; !block.atEnd(); ++id) {
                FontLine page = numbersLine("page", {{"id", id}});
                page.values["file"] = block.zeroEnded();
                addLine(font, page, sawCommon);
            }
        } else if (type == 4) {
            // A record is 20 bytes: 4 for the id, 8 for the rectangle, 6 for offsets and advance,
            // 1 each for page and channel. Fewer bytes left at the end are ignored.
            while (block.has(20)) {
                const long id = long(block.unsignedNumber(4));
                const long x = long(block.unsignedNumber(2));
                const long y = long(block.unsignedNumber(2));
                const long width = long(block.unsignedNumber(2));
                const long height = long(block.unsignedNumber(2));
                const long xOffset = block.signed16();
                const long yOffset = block.signed16();
                const long xAdvance = block.signed16();
                const long page = long(block.unsignedNumber(1));
                // Read only to step over it, so that the next record starts at the right byte.
                block.unsignedNumber(1);  // channel
                addLine(font,
                        numbersLine("char", {{"id", id},
                                             {"x", x},
                                             {"y", y},
                                             {"width", width},
                                             {"height", height},
                                             {"xoffset", xOffset},
                                             {"yoffset", yOffset},
                                             {"xadvance", xAdvance},
                                             {"page", page}}),
                        sawCommon);
            }
        } else if (type == 5) {
            // 4 + 4 + 2 bytes for each pair.
            while (block.has(10)) {
                const long first = long(block.unsignedNumber(4));
                const long second = long(block.unsignedNumber(4));
                const long amount = block.signed16();
                addLine(font,
                        numbersLine("kerning",
                                    {{"first", first}, {"second", second}, {"amount", amount}}),
                        sawCommon);
            }
        }
        // Moves on by the size in the header, not by what was read, so unused fields and block
        // types without a branch above are skipped.
        at = begin + size;
    }
    return true;
}

// Spaces may stand before or after a byte-order mark. The mark's bytes are not spaces, so the
// first search stops on it and a second one starts behind it.
bool looksLikeXml(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && text.compare(first, 3, "\xEF\xBB\xBF") == 0)
        first = text.find_first_not_of(" \t\r\n", first + 3);  // UTF-8 byte-order mark
    return first != std::string::npos && text[first] == '<';
}

}  // namespace

// Picks the form from the first characters, with text as the fallback. `error` may be null and is
// written only on failure. Page textures are not touched here; load() adds them.
std::shared_ptr<BMFont> BMFont::parse(const std::string& text, std::string* error) {
    auto font = std::make_shared<BMFont>();
    auto fail = [&](const std::string& reason) -> std::shared_ptr<BMFont> {
        if (error) *error = reason;
        return nullptr;
    };
    bool sawCommon = false;
    std::string problem;
    if (text.compare(0, 3, "BMF") == 0) {
        if (!readBinary(*font, text, sawCommon, problem)) return fail(problem);
    } else if (looksLikeXml(text)) {
        if (!readXml(*font, text, sawCommon, problem)) return fail(problem);
    } else {
        readTextLines(*font, text, sawCommon);
    }
    // The text reader never fails by itself, so these checks are what turn down a file that is no
    // font at all.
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
    // The short way, with no file access. A file changed on disk is therefore not noticed for such
    // a name until the search path changes or purgeBMFontCache() is called.
    if (auto font = fontFoundBefore(director.fileUtils(), fntFile)) return font;
    auto path = director.fileUtils().fullPathFor(fntFile);
    if (!path) {
        logError("bitmap font '%s' not found", fntFile.c_str());
        return nullptr;
    }
    // With an error code, a failed query returns a fixed time instead of throwing.
    std::error_code ignored;
    const auto modified = std::filesystem::last_write_time(*path, ignored);
    auto& cache = fontCache();
    // Reached for a name not remembered, for instance an absolute one or a second name for the
    // same file; the parsed font is shared if the file has not changed.
    if (auto it = cache.find(path->string());
        it != cache.end() && it->second.modified == modified) {
        rememberFound(director.fileUtils(), fntFile, *path, it);
        return it->second.font;
    }
    std::string error;
    auto font = parse(director.fileUtils().getStringFromFile(path->string()), &error);
    if (!font) {
        logError("bitmap font '%s' is unusable: %s", fntFile.c_str(), error.c_str());
        // Failures are not stored, so a later call tries the file again and logs again.
        return nullptr;
    }
    const std::filesystem::path folder = path->parent_path();
    for (const std::string& page : font->pageFiles) {
        TexturePtr texture;
        // Page names are relative to the folder of the font file, not to the search path.
        if (!page.empty()) texture = director.textureCache().addImage((folder / page).string());
        if (!texture)
            logError("bitmap font '%s': page '%s' missing", fntFile.c_str(), page.c_str());
        // A null texture is pushed for a missing page as well: a glyph's page number is an index
        // into this list, and leaving one out would shift those behind it. The font is still
        // returned.
        font->pages.push_back(std::move(texture));
    }
    // Replacing an entry keeps its place in the map, so iterators remembered for other names now
    // lead to the new font. Labels holding the old one keep it alive through their pointer.
    auto cached = cache.insert_or_assign(path->string(), CachedFont{modified, font}).first;
    rememberFound(director.fileUtils(), fntFile, *path, cached);
    return font;
}

// Both must go: the remembered names hold iterators into the cache, which would dangle if it alone
// were cleared. Fonts still in use live on through their shared pointers.
void purgeBMFontCache() {
    foundFonts().clear();
    fontCache().clear();
}

// Bytes that form no valid sequence become U+FFFD one at a time, and decoding goes on at the next
// byte, so one bad byte does not swallow the good text after it.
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
        // The whole sequence must lie inside the string; this also keeps the loop below from
        // reading past the end.
        bool valid = extra >= 0 && i + size_t(extra) < utf8.size();
        // Keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. For 0xC3 0xA9 that is 3, then (3 << 6) | 0x29 = 0xE9, the letter é.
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

// The width a line needs, the larger of the final pen position and the furthest right edge of a
// glyph. One glyph with offset 1, width 12 and advance 10 leaves the pen at 10 but needs 13.
float advanceOf(const BMFont& font, const std::u32string& text) {
    float pen = 0;
    float right = 0;
    char32_t previous = 0;
    for (char32_t c : text) {
        const BMFontGlyph* glyph = font.glyph(c);
        // A character the font lacks takes no room, and the kerning is then looked up between its
        // neighbours. layoutText() does the same, and must, or lines would be aligned by a wrong
        // width.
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
        // Starting at one letter guarantees progress even when a single letter is wider than the
        // line.
        size_t take = 1;
        while (take < word.size() && advanceOf(font, word.substr(0, take + 1)) <= width) ++take;
        if (take == word.size()) {
            // The last piece is left open in `current`, so following words can join it. With
            // letters 10 wide and a width of 35, "abcdefgh" gives the lines "abc" and "def" and
            // leaves "gh".
            current = word;
            return;
        }
        lines.push_back(word.substr(0, take));
        word.erase(0, take);
    }
}

// Greedy wrapping at spaces: each word joins the current line while the result still fits. The
// space at a break is dropped, as are spaces at the start of the paragraph.
std::vector<std::u32string> wrapParagraph(const BMFont& font, const std::u32string& paragraph,
                                          float width) {
    std::vector<std::u32string> lines;
    if (width <= 0) return {paragraph};
    std::u32string current;
    size_t start = 0;
    // With <= an empty paragraph still makes one pass and yields one empty line, so blank lines
    // keep their height. After the last word start is size + 1, which ends the loop.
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
            // A moved-from string has no specified content, so it is emptied before being used
            // again.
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

// A width of 0 or less means no wrapping, and the box is then as wide as the widest line. Empty
// text still gives one line and its height.
TextLayout layoutText(const BMFont& font, const std::string& utf8, float width,
                      TextAlignment alignment) {
    std::vector<std::u32string> lines;
    const std::u32string text = decodeUtf8(utf8);
    size_t start = 0;
    // A newline at the very end adds an empty last line: "a\n" gives two lines.
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string::npos) end = text.size();
        if (width <= 0) {
            lines.push_back(text.substr(start, end - start));
        } else {
            for (auto& line : wrapParagraph(font, text.substr(start, end - start), width)) {
                lines.push_back(std::move(line));
            }
        }
        start = end + 1;
    }

    // Every collected gem lays out a label: no vector grows one element at a time.
    TextLayout layout;
    // Wrapping only drops characters and each places at most one glyph, so this is always enough.
    layout.glyphs.reserve(text.size());
    layout.lineWidths.reserve(lines.size());
    float widest = 0;
    for (const auto& line : lines) {
        layout.lineWidths.push_back(advanceOf(font, line));
        widest = std::max(widest, layout.lineWidths.back());
    }
    const float boxWidth = width > 0 ? width : widest;
    layout.size = Size(boxWidth, font.lineHeight * float(lines.size()));

    // The part of the free space that goes to the left of the line.
    const float share = alignment == TextAlignment::Left     ? 0.0f
                        : alignment == TextAlignment::Center ? 0.5f
                                                             : 1.0f;
    for (size_t n = 0; n < lines.size(); ++n) {
        // y grows upwards and the first line is at the top: three lines of height 20 have their
        // tops at 60, 40 and 20.
        const float lineTop = layout.size.height - float(n) * font.lineHeight;
        float pen = std::round((boxWidth - layout.lineWidths[n]) * share);
        char32_t previous = 0;
        for (char32_t c : lines[n]) {
            const BMFontGlyph* glyph = font.glyph(c);
            if (!glyph) continue;
            if (previous) pen += font.kerning(previous, c);
            previous = c;
            const Size size = glyph->rect.size;
            // Glyphs without an area, as a space often is, get no quad but still move the pen
            // below.
            if (size.width > 0 && size.height > 0) {
                PlacedGlyph placed;
                placed.id = c;
                placed.page = glyph->page;
                placed.line = int(n);
                placed.texRect = glyph->rect;
                // yOffset counts down from the top of the line, while the rectangle starts at its
                // lower edge, so the height is taken off too: top 60, offset 4 and height 12 give
                // y = 44.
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
