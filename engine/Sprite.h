#pragma once
// A picture node: a whole image file or one frame of an atlas. Anchor defaults to the centre.
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite();

    /// From an image file through the texture cache. A missing file gives an empty sprite (drawn
    /// as nothing) and a log line, never a crash.
    static std::shared_ptr<Sprite> create(const std::string& imageFile);
    /// From a frame of a loaded atlas; an unknown frame gives an empty sprite and a log line.
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    static std::shared_ptr<Sprite> createWithSpriteFrame(SpriteFramePtr frame);
    static std::shared_ptr<Sprite> createWithTexture(TexturePtr texture);

    /// Shows another frame; the content size becomes the frame's original size. An animation's
    /// frames are passed by reference: taking a copy per picture cost a count up and down.
    void setSpriteFrame(const SpriteFramePtr& frame);
    void setSpriteFrame(SpriteFramePtr&& frame);
    /// By name; an unknown name keeps the current frame (logged).
    void setSpriteFrame(const std::string& frameName);
    const SpriteFramePtr& getSpriteFrame() const { return frame_; }
    bool isFrameDisplayed(const SpriteFramePtr& frame) const { return frame_ == frame; }

    void setTexture(TexturePtr texture);
    const Texture* getTexture() const { return frame_ ? frame_->texture.get() : nullptr; }
    /// Shows only part of the current texture (texture pixels, y down); the content size follows.
    void setTextureRect(const Rect& rect);

    void setBlendMode(BlendMode mode) { blend_ = mode; }
    BlendMode getBlendMode() const { return blend_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    /// The four corners this sprite draws, in world points, and their colours.
    void buildQuad(Vertex out[4], const AffineTransform& toWorld, uint8_t opacity,
                   Color3B color) const;
    /// For a frame with a polygon mesh: its vertices in world points (the indices are the
    /// frame's). False, and nothing built, when the frame has none.
    bool buildMesh(std::vector<Vertex>& out, const AffineTransform& toWorld, uint8_t opacity,
                   Color3B color) const;

    void draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
              Color3B color) override;

private:
    SpriteFramePtr frame_;
    BlendMode blend_ = BlendMode::Normal;
    bool flipX_ = false;
    bool flipY_ = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

/// Draws all its children (sprites of its one texture) together in one call. Children that are
/// not sprites of that texture are drawn the ordinary way.
class SpriteBatchNode : public Node {
public:
    static std::shared_ptr<SpriteBatchNode> create(const std::string& imageFile);
    static std::shared_ptr<SpriteBatchNode> createWithTexture(TexturePtr texture);

    const TexturePtr& getTexture() const { return texture_; }
    void setTexture(TexturePtr texture) { texture_ = std::move(texture); }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               Color3B parentColor) override;

private:
    TexturePtr texture_;
};

}  // namespace engine
