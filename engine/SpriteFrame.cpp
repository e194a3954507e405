/*
 * Builds frames for whole textures and locates the trimmed area within the original picture.
 */
#include "engine/SpriteFrame.h"

namespace engine {

std::shared_ptr<SpriteFrame> SpriteFrame::wholeTexture(TexturePtr texture) {
    auto frame = std::make_shared<SpriteFrame>();
    if (texture) {
        frame->rect = Rect(0, 0, float(texture->width()), float(texture->height()));
        frame->originalSize = texture->contentSize();
    }
    // Moved last, because the size reads above still need the pointer.
    frame->texture = std::move(texture);
    return frame;
}

Vec2 SpriteFrame::trimmedOrigin() const {
    return {originalSize.width / 2 + offset.x - rect.size.width / 2,
            originalSize.height / 2 + offset.y - rect.size.height / 2};
}

}  // namespace engine
