/*
 * Cuts a triangle along a grid of kCell-pixel cells, each narrowed to the wanted area, and appends
 * what lies in each cell as small triangles. For each cell the whole triangle goes through four
 * half-plane cuts, passed back and forth between the two scratch polygons, and the remaining
 * convex polygon is split into a fan. Crossing points don't depend on the direction an edge is
 * walked, which keeps neighbouring triangles joined without cracks. Output is added behind
 * whatever the vectors already hold.
 */
#include "engine/sdl/TriangleClipper.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

enum class Axis { X, Y };

float coordinate(const SDL_Vertex& v, Axis axis) {
    return axis == Axis::X ? v.position.x : v.position.y;
}

bool before(const SDL_Vertex& p, const SDL_Vertex& q) {
    return p.position.x < q.position.x ||
           (p.position.x == q.position.x && p.position.y < q.position.y);
}

// With t between 0 and 1 the result stays between the two bytes: 0 to 255 at t = 0.5 gives 127.5,
// rounded to 128.
Uint8 mix(Uint8 from, Uint8 to, float t) {
    return Uint8(std::lround(float(from) + (float(to) - float(from)) * t));
}

// Where edge p-q crosses the line; computed from the same end whichever way the edge is walked.
SDL_Vertex crossing(const SDL_Vertex& p, const SDL_Vertex& q, Axis axis, float line) {
    // Interpolating from p and from q can differ in the last bits, so the ends are put in a fixed
    // order first.
    const SDL_Vertex& from = before(p, q) ? p : q;
    const SDL_Vertex& to = before(p, q) ? q : p;
    // The divisor can't be zero: keepSide asks only for edges with one end kept and the other not,
    // so the ends differ along this axis.
    const float t =
        (line - coordinate(from, axis)) / (coordinate(to, axis) - coordinate(from, axis));
    SDL_Vertex v;
    // Both coordinates are interpolated, then the one along the axis is set to the line itself, so
    // rounding can't leave the point beside the cut.
    v.position.x = from.position.x + (to.position.x - from.position.x) * t;
    v.position.y = from.position.y + (to.position.y - from.position.y) * t;
    (axis == Axis::X ? v.position.x : v.position.y) = line;
    v.tex_coord.x = from.tex_coord.x + (to.tex_coord.x - from.tex_coord.x) * t;
    v.tex_coord.y = from.tex_coord.y + (to.tex_coord.y - from.tex_coord.y) * t;
    v.color = {mix(from.color.r, to.color.r, t), mix(from.color.g, to.color.g, t),
               mix(from.color.b, to.color.b, t), mix(from.color.a, to.color.a, t)};
    return v;
}

// Keeps the part of `in` on one side of a line (Sutherland-Hodgman).
void keepSide(const std::vector<SDL_Vertex>& in, Axis axis, float line, bool keepBelow,
              std::vector<SDL_Vertex>& out) {
    // `out` must be a different vector from `in`, since it is emptied before `in` is read.
    out.clear();
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const SDL_Vertex& p = in[i];
        const SDL_Vertex& q = in[(i + 1) % n];
        // Points exactly on the line count as inside for either side, so two cells sharing a line
        // both keep them.
        const bool pIn = keepBelow ? coordinate(p, axis) <= line : coordinate(p, axis) >= line;
        const bool qIn = keepBelow ? coordinate(q, axis) <= line : coordinate(q, axis) >= line;
        if (pIn) out.push_back(p);
        if (pIn != qIn) out.push_back(crossing(p, q, axis, line));
    }
}

}  // namespace

void TriangleClipper::clip(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                           const SDL_Rect& area, std::vector<SDL_Vertex>& outVertices,
                           std::vector<int>& outIndices) {
    // The sign only tells the winding, and both windings are accepted.
    const float twiceArea = (b.position.x - a.position.x) * (c.position.y - a.position.y) -
                            (c.position.x - a.position.x) * (b.position.y - a.position.y);
    if (!(std::abs(twiceArea) > 1e-6f)) return;  // degenerate (or not a number)
    const float minX =
        std::max(std::min({a.position.x, b.position.x, c.position.x}), float(area.x));
    const float maxX =
        std::min(std::max({a.position.x, b.position.x, c.position.x}), float(area.x + area.w));
    const float minY =
        std::max(std::min({a.position.y, b.position.y, c.position.y}), float(area.y));
    const float maxY =
        std::min(std::max({a.position.y, b.position.y, c.position.y}), float(area.y + area.h));
    if (!(minX < maxX && minY < maxY)) return;

    // Floor rather than integer division, so that x = -10 falls in column -1, not 0.
    const int firstColumn = int(std::floor(minX / kCell));
    // A triangle ending exactly at 512 stops in column 1 instead of opening an empty column 2.
    const int lastColumn = int(std::floor((maxX - 1e-3f) / kCell));
    const int firstRow = int(std::floor(minY / kCell));
    const int lastRow = int(std::floor((maxY - 1e-3f) / kCell));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const float left = std::max(float(column * kCell), float(area.x));
            const float right = std::min(float((column + 1) * kCell), float(area.x + area.w));
            const float top = std::max(float(row * kCell), float(area.y));
            const float bottom = std::min(float((row + 1) * kCell), float(area.y + area.h));
            // Every cell starts again from the full triangle because the cuts below overwrite both
            // scratch polygons.
            polygon_.assign({a, b, c});
            keepSide(polygon_, Axis::X, left, false, cut_);
            keepSide(cut_, Axis::X, right, true, polygon_);
            keepSide(polygon_, Axis::Y, top, false, cut_);
            keepSide(cut_, Axis::Y, bottom, true, polygon_);
            // Nothing, or just a touching point or edge, is left in this cell.
            if (polygon_.size() < 3) continue;
            const int base = int(outVertices.size());
            outVertices.insert(outVertices.end(), polygon_.begin(), polygon_.end());
            // A convex polygon of five corners becomes the triangles 0-1-2, 0-2-3 and 0-3-4,
            // counted from `base`.
            for (int k = 1; k + 1 < int(polygon_.size()); ++k) {
                outIndices.insert(outIndices.end(), {base, base + k, base + k + 1});
            }
        }
    }
}

}  // namespace engine::sdl
