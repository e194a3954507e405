#pragma once
// Text nodes: bitmap-font labels (AngelCode BMFont text files) and system-font labels (TTF files
// through SDL2_ttf). Changing the text, width or alignment lays the label out again. Both are
// anchored at their centre by default.
#include <memory>
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Center, Bottom };

class BMFont;

/// Drops the cached bitmap and TTF fonts (the director's purgeCachedData calls this).
void purgeFontCaches();

class LabelBMFont : public Node {
public:
    /// `width` 0: no wrapping. An unreadable font gives an empty label and a log line.
    static std::shared_ptr<LabelBMFont> create(const std::string& text, const std::string& fntFile,
                                               float width = 0,
                                               TextAlignment alignment = TextAlignment::Left);
    LabelBMFont(const std::string& text, const std::string& fntFile, float width,
                TextAlignment alignment);
    ~LabelBMFont() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setWidth(float width);
    void setAlignment(TextAlignment alignment);

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
              Color3B color) override;

private:
    struct Glyph;
    void layout();

    std::string text_;
    std::string fntFile_;
    float width_;
    TextAlignment alignment_;
    std::shared_ptr<const BMFont> font_;
    std::vector<Glyph> glyphs_;
};

class LabelTTF : public Node {
public:
    /// `fontFile` is an asset name of a .ttf; `box` (0, 0) means one line sized to the text.
    static std::shared_ptr<LabelTTF> create(const std::string& text, const std::string& fontFile,
                                            float fontSize, Size box = {},
                                            TextAlignment alignment = TextAlignment::Center,
                                            VerticalAlignment vertical = VerticalAlignment::Top);
    LabelTTF(const std::string& text, const std::string& fontFile, float fontSize, Size box,
             TextAlignment alignment, VerticalAlignment vertical);
    ~LabelTTF() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontSize(float size);
    void setDimensions(Size box);
    void setHorizontalAlignment(TextAlignment alignment);
    /// With a box of some height: text whose lines would not fit in it is set smaller, down to
    /// `smallestSize` at most (0, the default: never).
    void setShrinkToFit(float smallestSize);
    /// The size the text is set in (below the font size when shrunk to fit).
    float getRenderedFontSize() const { return renderedSize_; }
    /// The height of the text's lines, which may exceed a fixed box (the rest is cut off).
    float getTextHeight() const { return textHeight_; }

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
              Color3B color) override;

private:
    void render();

    std::string text_;
    std::string fontFile_;
    float fontSize_;
    float smallestSize_ = 0;
    float renderedSize_ = 0;
    float textHeight_ = 0;
    Size box_;
    TextAlignment alignment_;
    VerticalAlignment vertical_;
    TexturePtr texture_;
};

}  // namespace engine
