#pragma once
// A named picture inside a texture, as atlases describe it: possibly trimmed and stored rotated.
#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"

namespace engine {

struct SpriteFrame {
    TexturePtr texture;
    /// The stored region in texture pixels (top-left origin, y down). Width and height are the
    /// trimmed picture as drawn upright; a rotated frame covers height x width texture pixels.
    Rect rect;
    /// Stored turned 90 degrees clockwise in the texture.
    bool rotated = false;
    /// Centre of the trimmed area minus centre of the original picture (points, y up).
    Vec2 offset;
    /// The untrimmed picture's size.
    Size originalSize;

    /// A polygon-packed picture: only these triangles are drawn, not the whole rectangle, which
    /// may hold pieces of neighbouring pictures.
    struct Mesh {
        std::vector<Vec2> positions;  ///< inside the original picture, points, y up
        std::vector<Vec2> texels;     ///< the same points in the texture, pixels, y down
        std::vector<int> indices;     ///< three per triangle
    };
    std::shared_ptr<const Mesh> mesh;  ///< null: the rectangle is drawn

    /// A frame covering a whole texture.
    static std::shared_ptr<SpriteFrame> wholeTexture(TexturePtr texture);
    /// The lower-left corner of the trimmed area inside the original picture (y up).
    Vec2 trimmedOrigin() const;
};

using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

}  // namespace engine
