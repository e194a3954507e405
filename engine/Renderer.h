#pragma once
// What nodes draw with. Everything is drawn as triangles in world (design) points, y up; the
// backend maps design points to pixels through the director's viewport.
#include <cstddef>
#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Texture.h"

namespace engine {

enum class BlendMode {
    Normal,    ///< source alpha, one minus source alpha
    Additive,  ///< source alpha, one
};

struct Vertex {
    Vec2 position;  ///< world (design) points, y up
    Vec2 uv;        ///< texture coordinates, 0 to 1, (0, 0) the texture's top-left
    Color4B color;  ///< multiplies the texture (or is the colour of untextured triangles)
};

class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws triangles (three indices each). A null texture draws plain colour.
    virtual void drawTriangles(const Texture* texture, const Vertex* vertices, size_t vertexCount,
                               const int* indices, size_t indexCount, BlendMode blend) = 0;
    /// Draws one textured quad: corners in order lower-left, lower-right, upper-right, upper-left.
    virtual void drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend);
};

/// Builds the four corners of a frame's picture (or a texture rectangle) drawn by a node.
/// `quadRect` is the trimmed area in the node's own space, `texRect` the texture pixels it shows
/// (top-left origin, y down; its size is the picture as drawn upright, like SpriteFrame::rect, so
/// a rotated picture covers height x width texture pixels and is turned back here).
void makeQuad(Vertex out[4], const AffineTransform& toWorld, const Rect& quadRect,
              const Texture* texture, const Rect& texRect, bool rotated, Color4B color);

}  // namespace engine
