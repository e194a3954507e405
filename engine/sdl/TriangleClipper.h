#pragma once
// Cuts triangles to a rectangle of the target, in pieces no bigger than one cell of a pixel grid.
// SDL's software rasteriser reads past its texture for vertices far outside the target and
// samples big triangles from the wrong place; pieces inside one 256-pixel cell it draws right.
#include <SDL.h>

#include <vector>

namespace engine::sdl {

class TriangleClipper {
public:
    static constexpr int kCell = 256;

    /// Appends the parts of triangle (a, b, c) inside `area` (pixels), as triangles of `out`.
    /// Shared edges are cut at the same points for both triangles, so meshes stay closed.
    void clip(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Rect& area,
              std::vector<SDL_Vertex>& outVertices, std::vector<int>& outIndices);

private:
    // Scratch polygons, kept to spare allocations.
    std::vector<SDL_Vertex> polygon_;
    std::vector<SDL_Vertex> cut_;
};

}  // namespace engine::sdl
