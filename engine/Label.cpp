/*
 * Turns text into something a renderer can draw, in two ways. The bitmap label keeps a list of
 * placed glyphs and, on each draw, builds quads from them, grouped by font page. The TTF label
 * wraps and rasterises its text once into a single texture, which draw then shows as one quad. In
 * both, a setter stores its value and redoes this work at once, so the content size is up to date
 * when it returns. Colour and opacity enter only at draw time and never need a new layout.
 */
#include "engine/Label.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/BMFont.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/sdl/SdlHandles.h"

namespace engine {

// The header only declares this type, so code that needs its size or destructor has to stay in
// this file.
struct LabelBMFont::Glyph : PlacedGlyph {};

namespace {

Color4B vertexColor(Color3B color, uint8_t opacity) {
    return {color.r, color.g, color.b, opacity};
}

// Quads of one texture collected into one triangle list.
class QuadBatch {
public:
    // The corners must run around the quad, as both triangles share the diagonal from 0 to 2.
    // Indices are offset by the vertices already held: the second quad gets 4, 5, 6, 4, 6, 7.
    void add(const Vertex corners[4]) {
        const int base = int(vertices_.size());
        vertices_.insert(vertices_.end(), corners, corners + 4);
        for (int offset : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + offset);
    }
    void draw(Renderer& renderer, const Texture* texture, BlendMode blend) const {
        if (vertices_.empty()) return;
        renderer.drawTriangles(texture, vertices_.data(), vertices_.size(), indices_.data(),
                               indices_.size(), blend);
    }

private:
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace

// --- LabelBMFont ---------------------------------------------------------------------------

std::shared_ptr<LabelBMFont> LabelBMFont::create(const std::string& text,
                                                 const std::string& fntFile, float width,
                                                 TextAlignment alignment) {
    return std::make_shared<LabelBMFont>(text, fntFile, width, alignment);
}

LabelBMFont::LabelBMFont(const std::string& text, const std::string& fntFile, float width,
                         TextAlignment alignment)
    : text_(text), fntFile_(fntFile), width_(width), alignment_(alignment) {
    setAnchorPoint({0.5f, 0.5f});
    // The font is loaded only here, and layout reads it, so this comes first. Later setters reuse
    // it.
    font_ = BMFont::load(fntFile_);
    layout();
}

// Defined where Glyph is complete, since destroying the vector needs the full type.
LabelBMFont::~LabelBMFont() = default;

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}

void LabelBMFont::setWidth(float width) {
    width_ = width;
    layout();
}

void LabelBMFont::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    layout();
}

void LabelBMFont::layout() {
    // Cleared before the font check, so a label without a font has no glyphs and a size of zero.
    glyphs_.clear();
    if (!font_) {
        setContentSize({});
        return;
    }
    TextLayout laidOut = layoutText(*font_, text_, width_, alignment_);
    glyphs_.reserve(laidOut.glyphs.size());
    for (const PlacedGlyph& placed : laidOut.glyphs) glyphs_.push_back(Glyph{placed});
    setContentSize(laidOut.size);
}

void LabelBMFont::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
                       Color3B color) {
    if (!font_ || glyphs_.empty()) return;
    // One batch per page means one draw call per page, however the pages alternate in the text.
    // Pages are drawn in order of their number, not of the text.
    std::map<int, QuadBatch> byPage;
    for (const Glyph& glyph : glyphs_) {
        // A negative page number becomes a huge size_t and is skipped here too, as is a page whose
        // texture is missing.
        if (size_t(glyph.page) >= font_->pages.size() || !font_->pages[size_t(glyph.page)])
            continue;
        const Texture* page = font_->pages[size_t(glyph.page)].get();
        Vertex corners[4];
        makeQuad(corners, toWorld, glyph.quad, page, glyph.texRect, false,
                 vertexColor(color, opacity));
        byPage[glyph.page].add(corners);
    }
    for (const auto& [page, batch] : byPage) {
        batch.draw(renderer, font_->pages[size_t(page)].get(), BlendMode::Normal);
    }
}

// --- LabelTTF ------------------------------------------------------------------------------

namespace {

// Open fonts by path and pixel size. TTF is started on first use and stays up for the run.
std::map<std::pair<std::string, int>, sdl::FontHandle>& ttfCache() {
    // The handles own the fonts. Pointers given out by openFont are borrowed and end when this
    // cache is cleared, so they must not be kept beyond one render.
    static std::map<std::pair<std::string, int>, sdl::FontHandle> cache;
    return cache;
}

// Returns null after logging when the font cannot be had. Failures are not cached, so the next
// call tries again.
TTF_Font* openFont(const std::string& fontFile, int pixelSize) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        logError("SDL_ttf cannot start: %s", TTF_GetError());
        return nullptr;
    }
    auto path = Director::instance().fileUtils().fullPathFor(fontFile);
    if (!path) {
        logError("font '%s' not found", fontFile.c_str());
        return nullptr;
    }
    auto key = std::make_pair(path->string(), pixelSize);
    auto& cache = ttfCache();
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    sdl::FontHandle font(TTF_OpenFont(path->c_str(), pixelSize));
    if (!font) {
        logError("font '%s' is unusable: %s", fontFile.c_str(), TTF_GetError());
        return nullptr;
    }
    return cache.emplace(key, std::move(font)).first->second.get();
}

int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

// Breaks at newlines first, then fills each line with as many words as fit. A width of 0 or less
// leaves the paragraphs whole.
std::vector<std::string> wrapLines(TTF_Font* font, const std::string& text, float width) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The bound includes text.size(), so empty text gives one empty line and "a\n" gives two
    // lines, "a" and an empty one.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        start = end + 1;
        if (width <= 0) {
            lines.push_back(paragraph);
            continue;
        }
        std::string current;
        size_t wordStart = 0;
        while (wordStart <= paragraph.size()) {
            size_t wordEnd = paragraph.find(' ', wordStart);
            if (wordEnd == std::string::npos) wordEnd = paragraph.size();
            const std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
            wordStart = wordEnd + 1;
            std::string candidate = current.empty() ? word : current + ' ' + word;
            // The first word is taken without measuring, so a word wider than the box stays whole
            // on a line of its own instead of being split.
            if (current.empty() || float(textWidth(font, candidate)) <= width) {
                current = std::move(candidate);
            } else {
                lines.push_back(std::move(current));
                current = word;
            }
        }
        lines.push_back(std::move(current));
    }
    return lines;
}

// Copies a rendered line (white ink in its alpha) into the label's RGBA canvas.
void blitLine(SDL_Surface& line, std::vector<uint8_t>& canvas, int canvasWidth, int canvasHeight,
              int left, int top) {
    // RGBA32 puts the bytes in the order r, g, b, a on every platform, so byte 3 is the alpha
    // tested below.
    sdl::SurfaceHandle rgba(SDL_ConvertSurfaceFormat(&line, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return;
    for (int y = 0; y < rgba->h; ++y) {
        const int destY = top + y;
        // Rows and columns outside the canvas are dropped, which cuts off text too large for its
        // box.
        if (destY < 0 || destY >= canvasHeight) continue;
        // Rows are stepped by pitch, as a surface may pad them beyond 4 bytes per pixel.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const int destX = left + x;
            if (destX < 0 || destX >= canvasWidth) continue;
            uint8_t* out = &canvas[size_t(destY * canvasWidth + destX) * 4];
            const uint8_t* in = row + x * 4;
            // The stronger alpha wins, so where two lines overlap, the clear background of the
            // later one does not erase ink already there.
            if (in[3] > out[3]) std::memcpy(out, in, 4);
        }
    }
}

}  // namespace

std::shared_ptr<LabelTTF> LabelTTF::create(const std::string& text, const std::string& fontFile,
                                           float fontSize, Size box, TextAlignment alignment,
                                           VerticalAlignment vertical) {
    return std::make_shared<LabelTTF>(text, fontFile, fontSize, box, alignment, vertical);
}

LabelTTF::LabelTTF(const std::string& text, const std::string& fontFile, float fontSize, Size box,
                   TextAlignment alignment, VerticalAlignment vertical)
    : text_(text),
      fontFile_(fontFile),
      fontSize_(fontSize),
      box_(box),
      alignment_(alignment),
      vertical_(vertical) {
    setAnchorPoint({0.5f, 0.5f});
    render();
}

LabelTTF::~LabelTTF() = default;

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    render();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = size;
    render();
}

void LabelTTF::setDimensions(Size box) {
    box_ = box;
    render();
}

void LabelTTF::setHorizontalAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    render();
}

void LabelTTF::setShrinkToFit(float smallestSize) {
    smallestSize_ = smallestSize;
    render();
}

void LabelTTF::render() {
    // Dropped first, so that the early returns below leave nothing to draw rather than the old
    // text.
    texture_.reset();
    // SDL_ttf is given whole sizes here: 17.6 becomes 18, and anything below 1 becomes 1.
    int size = std::max(1, int(std::lround(fontSize_)));
    TTF_Font* font = openFont(fontFile_, size);
    if (!font) {
        setContentSize(box_);
        return;
    }
    std::vector<std::string> lines = wrapLines(font, text_, box_.width);
    int lineSkip = TTF_FontLineSkip(font);
    const int smallest = std::max(1, int(std::lround(smallestSize_)));
    // Three lines of 20 need 60, so in a box 50 high the size drops by one and the text is wrapped
    // again, since smaller words may also need fewer lines. This repeats until the lines fit or
    // the smallest size is reached. Each size tried stays in the font cache.
    while (smallestSize_ > 0 && box_.height > 0 && size > smallest &&
           float(lineSkip) * float(lines.size()) > box_.height) {
        TTF_Font* smaller = openFont(fontFile_, --size);
        if (!smaller) break;
        font = smaller;
        lines = wrapLines(font, text_, box_.width);
        lineSkip = TTF_FontLineSkip(font);
    }
    renderedSize_ = float(size);
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, textWidth(font, line));
    const int textHeight = lineSkip * int(lines.size());
    textHeight_ = float(textHeight);
    // Each side is settled on its own: a box side above 0 is rounded up to whole pixels, 100.5 to
    // 101, and any other follows the text.
    const int width = box_.width > 0 ? int(std::ceil(box_.width)) : widest;
    const int height = box_.height > 0 ? int(std::ceil(box_.height)) : textHeight;
    setContentSize(Size(float(width), float(height)));
    // Empty text without a box is 0 wide; it keeps its content size but gets no texture.
    if (width <= 0 || height <= 0) return;

    std::vector<uint8_t> canvas(size_t(width) * size_t(height) * 4, 0);
    const float verticalShare = vertical_ == VerticalAlignment::Top      ? 0.0f
                                : vertical_ == VerticalAlignment::Center ? 0.5f
                                                                         : 1.0f;
    const float horizontalShare = alignment_ == TextAlignment::Left     ? 0.0f
                                  : alignment_ == TextAlignment::Center ? 0.5f
                                                                        : 1.0f;
    // With a height of 100 and text of 60, centred text starts at 20 and bottom text at 40. Text
    // taller than the box gives a negative top unless aligned to the top, so its first lines are
    // cut as well.
    int top = int(std::lround(float(height - textHeight) * verticalShare));
    for (const auto& line : lines) {
        if (!line.empty()) {
            // Rendered in white because draw supplies the node's colour through the vertices.
            sdl::SurfaceHandle rendered(
                TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255}));
            if (rendered) {
                const int left =
                    int(std::lround(float(width - textWidth(font, line)) * horizontalShare));
                blitLine(*rendered, canvas, width, height, left, top);
            } else {
                logError("cannot render text '%s': %s", line.c_str(), TTF_GetError());
            }
        }
        // Also done for empty and failed lines, so that the lines after them keep their place.
        top += lineSkip;
    }
    texture_ = std::make_shared<Texture>(width, height, std::move(canvas));
}

void LabelTTF::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
                    Color3B color) {
    if (!texture_) return;
    // Serves as both the quad and the texture area, so one texel covers one point before the
    // transform.
    const Rect whole(0, 0, float(texture_->width()), float(texture_->height()));
    Vertex corners[4];
    makeQuad(corners, toWorld, whole, texture_.get(), whole, false, vertexColor(color, opacity));
    renderer.drawQuad(texture_.get(), corners, BlendMode::Normal);
}

// Existing labels stay usable: bitmap labels share ownership of their font, and TTF labels hold
// only their finished texture and reopen the font at the next render.
void purgeFontCaches() {
    purgeBMFontCache();
    ttfCache().clear();
}

}  // namespace engine
