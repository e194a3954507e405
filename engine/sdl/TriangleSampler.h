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
    /// Starts a transparent picture covering `area` (target pixels), its bytes in RGBA order
    /// or, with `bgra`, in the order of SDL_PIXELFORMAT_ARGB8888 on this machine.
    void begin(const SDL_Rect& area, bool bgra = false);
    /// Draws one triangle (positions in target pixels, texture coordinates 0 to 1) into it.
    void draw(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
              const Texture& texture);

    /// Draws an upright rectangle (pixels, y down) of one colour showing texels from (u0, v0) at
    /// its left and top edges to (u1, v1) at its right and bottom ones (texel units; mirrored
    /// when u1 < u0 or v1 < v0). Same pixels as its two triangles, much faster.
    void drawRectangle(const SDL_FRect& rect, float u0, float v0, float u1, float v1,
                       SDL_Color colour, const Texture& texture);

    const SDL_Rect& area() const { return area_; }
    /// Whether every pixel of the picture is opaque (only known after a rectangle filled it).
    bool opaque() const { return opaque_; }
    /// Straight-alpha bytes, `area().w` pixels a row.
    const uint8_t* pixels() const { return pixels_.data(); }

private:
    // Where each column (or row) samples: the two texels and the weight of the second, in 256ths.
    struct Tap {
        int first, second, weight;
    };
    void taps(int from, int to, float edge, float scale, float start, int size, bool smooth,
              std::vector<Tap>& out) const;
    template <bool smooth, bool plain, bool bgra>
    unsigned sampleRows(int left, int right, int top, int bottom, SDL_Color colour,
                        const Texture& texture);

    SDL_Rect area_{};
    bool opaque_ = false;
    bool bgra_ = false;  // red and blue swapped in the picture
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine::sdl
