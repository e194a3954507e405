/*
 * Turns rectangles into textured quads for the triangle-drawing backend. One function computes
 * four corners with world positions, texture coordinates and colour; the other passes four such
 * corners on as two triangles. Both rely on the same corner order, counter-clockwise from the
 * lower left.
 */
#include "engine/Renderer.h"

namespace engine {

void Renderer::drawQuad(const Texture* texture, const Vertex corners[4], BlendMode blend) {
    // The two triangles share the diagonal from lower-left to upper-right.
    static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    drawTriangles(texture, corners, 4, kQuadIndices, 6, blend);
}

void makeQuad(Vertex out[4], const AffineTransform& toWorld, const Rect& quadRect,
              const Texture* texture, const Rect& texRect, bool rotated, Color4B color) {
    const Vec2 corners[4] = {{quadRect.minX(), quadRect.minY()},
                             {quadRect.maxX(), quadRect.minY()},
                             {quadRect.maxX(), quadRect.maxY()},
                             {quadRect.minX(), quadRect.maxY()}};
    // With no texture or an empty one, dividing by 1 avoids a division by zero.
    const float width = texture && texture->width() > 0 ? float(texture->width()) : 1;
    const float height = texture && texture->height() > 0 ? float(texture->height()) : 1;
    // A rotated picture covers h x w texture pixels, turned 90 degrees clockwise.
    const float coveredW = rotated ? texRect.size.height : texRect.size.width;
    // A rotated 10 x 20 picture at the origin of a 100 x 100 texture covers 20 x 10 pixels, so
    // right is 0.2 and bottom 0.1.
    const float coveredH = rotated ? texRect.size.width : texRect.size.height;
    const float left = texRect.origin.x / width;
    const float right = (texRect.origin.x + coveredW) / width;
    const float top = texRect.origin.y / height;
    const float bottom = (texRect.origin.y + coveredH) / height;

    Vec2 uv[4];
    if (rotated) {
        // The upright picture's left edge is stored along the top, its bottom edge along the left.
        uv[0] = {left, top};
        uv[1] = {left, bottom};
        uv[2] = {right, bottom};
        uv[3] = {right, top};
    } else {
        uv[0] = {left, bottom};
        uv[1] = {right, bottom};
        uv[2] = {right, top};
        uv[3] = {left, top};
    }
    for (int i = 0; i < 4; ++i) out[i] = {toWorld.apply(corners[i]), uv[i], color};
}

}  // namespace engine
