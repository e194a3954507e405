#pragma once
// AngelCode BMFont files (text, XML and binary forms): parsing, and laying text out into glyph
// rectangles.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/Texture.h"

namespace engine {

struct BMFontGlyph {
    Rect rect;  ///< in its page, pixels, y down
    float xOffset = 0;
    float yOffset = 0;
    float xAdvance = 0;
    int page = 0;
};

class BMFont {
public:
    /// Parses any of the three forms (told apart by their start); null and a one-line reason in
    /// `error` when it is not a usable font.
    static std::shared_ptr<BMFont> parse(const std::string& text, std::string* error = nullptr);
    /// Loads a font file and its pages through the director's files and texture cache. Fonts are
    /// cached by their full path and file time, and a name found before gives its font again,
    /// without looking at the disk, until the search path changes or the cache is purged. Null
    /// and a log line when unusable.
    static std::shared_ptr<const BMFont> load(const std::string& fntFile);

    float lineHeight = 0;
    float base = 0;
    std::vector<std::string> pageFiles;  ///< by page id, as the file names them
    std::vector<TexturePtr> pages;       ///< filled by load()
    std::map<char32_t, BMFontGlyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, float> kernings;

    const BMFontGlyph* glyph(char32_t id) const;
    float kerning(char32_t first, char32_t second) const;
};

/// One glyph placed by the layout: `quad` in the label's own space (y up), `texRect` in its page.
struct PlacedGlyph {
    char32_t id = 0;
    int page = 0;
    int line = 0;
    Rect quad;
    Rect texRect;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;
    Size size;  ///< the label's content size
};

/// Lays `utf8` out line by line. `width` > 0 wraps at spaces (a word longer than the width is
/// broken between letters) and is also the width lines align in; 0 keeps each line whole and
/// aligns within the widest one.
TextLayout layoutText(const BMFont& font, const std::string& utf8, float width,
                      TextAlignment alignment);

/// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& utf8);

/// Drops every cached bitmap font.
void purgeBMFontCache();

}  // namespace engine
