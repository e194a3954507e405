#pragma once
// Draws textured triangles into a picture of their own the way OpenGL draws them: pixels whose
// centres they cover (top-left rule), texels sampled there bilinearly (or the nearest one for
// unsmoothed textures) with the coordinates clamped to the texture, times the vertex colour.
// SDL's software renderer samples triangles only nearest, which makes turned and scaled
// pictures jagged; its copies of this picture are exact.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/Texture.h"

namespace engine::sdl {

class TriangleSampler {
public:
    /// Starts a transparent picture covering `area` (target pixels).
    void begin(const SDL_Rect& area);
    /// Draws one triangle (positions in target pixels, texture coordinates 0 to 1) into it.
    void draw(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
              const Texture& texture);

    const SDL_Rect& area() const { return area_; }
    /// RGBA bytes, straight alpha, `area().w` pixels a row.
    const uint8_t* pixels() const { return pixels_.data(); }

private:
    SDL_Rect area_{};
    std::vector<uint8_t> pixels_;
};

}  // namespace engine::sdl
