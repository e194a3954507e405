/*
 * Rasterises textured triangles and upright rectangles in memory, into a picture of four bytes per
 * pixel that begin() sizes and clears. A triangle is handled row by row: edge functions find the
 * covered pixels, and texel positions and colours follow planes laid through its three corners. A
 * rectangle needs no edge tests, so its sampling positions are worked out once per column and once
 * per row and then combined. Drawing replaces the pixels it covers, without blending, and clips to
 * the area given to begin().
 */
#include "engine/sdl/TriangleSampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::sdl {
namespace {

// A directed edge of a triangle whose corners are ordered so that its inside has positive values.
// The value is a cross product, which also serves as the unscaled weight of the opposite corner.
struct Edge {
    double x, y, dx, dy;
    bool topOrLeft;  // a pixel centre exactly on it belongs to this triangle

    Edge(const SDL_FPoint& from, const SDL_FPoint& to)
        : x(from.x), y(from.y), dx(double(to.x) - from.x), dy(double(to.y) - from.y) {
        // With the corners in this order, y down: top edges run right, left edges run up.
        topOrLeft = (dy == 0 && dx > 0) || dy < 0;
    }
    // For the edge (0, 0) to (4, 0), the point (1, 1) below it gives 4 * 1 - 0 * 1 = 4, which is
    // inside with y pointing down.
    double at(double px, double py) const { return dx * (py - y) - dy * (px - x); }
    // Two triangles on either side of a shared edge walk it in opposite directions, so topOrLeft
    // is true for just one of them and a centre on the edge is drawn once, not twice or not at
    // all.
    bool covers(double value) const { return value > 0 || (value == 0 && topOrLeft); }
};

// The texture's pixels, fetched once per triangle (a deferred picture decodes on that first ask).
struct Image {
    const uint8_t* pixels;
    int width, height;
    bool smooth;
};

// Adding a half before the cut to an integer rounds to nearest. The clamp catches colour planes
// that overshoot slightly through rounding.
uint8_t toByte(float value) {
    return uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// Two of a pixel's channels (bytes 0 and 2, or 1 and 3) in 32-bit lanes of one 64-bit word,
// so that each mixing step does two channels at once, with the same integer arithmetic.
inline uint64_t evenChannels(uint32_t p) {
    // 0x44332211 becomes 0x0000003300000011: each channel gets 32 bits, room enough for the
    // products in mix().
    return (p & 0xffu) | (uint64_t(p & 0xff0000u) << 16);
}
inline uint64_t oddChannels(uint32_t p) {
    // The same for the other two: 0x44332211 becomes 0x0000004400000022.
    return ((p >> 8) & 0xffu) | (uint64_t(p & 0xff000000u) << 8);
}
// Copied rather than cast, because a byte pointer need not be aligned for a 32-bit read.
inline uint32_t load(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Bilinear between four texels (upper left, upper right, lower left, lower right), weights of
// the right and lower ones in 256ths.
inline void mix(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, unsigned wx,
                unsigned wy, uint8_t* texel) {
    const uint32_t pa = load(a), pb = load(b), pc = load(c), pd = load(d);
    auto lanes = [&](uint64_t (*channels)(uint32_t)) {
        // Each pair of weights adds up to 256, so after both steps a lane is at most 255 * 65536.
        // Even with the rounding half added it fits in 32 bits and never carries into the other
        // lane.
        const uint64_t upper = channels(pa) * (256 - wx) + channels(pb) * wx;
        const uint64_t lower = channels(pc) * (256 - wx) + channels(pd) * wx;
        // Half of 65536 in each lane, so that the shift rounds to nearest. Halfway between 0 and
        // 255 (wx = 128, wy = 0) the lane holds 8355840 + 32768 = 8388608, which shifts down to
        // 128. The mask then removes the upper lane's fraction, which the shift moved into the
        // lower one.
        constexpr uint64_t kHalf = (uint64_t(32768) << 32) | 32768;
        return ((upper * (256 - wy) + lower * wy + kHalf) >> 16) & 0x000000ff000000ffu;
    };
    const uint64_t even = lanes(evenChannels), odd = lanes(oddChannels);
    // Puts the four lanes back at bits 0, 16, 8 and 24; narrowing to 32 bits drops the copy of the
    // other lane in each term.
    const uint32_t mixed =
        uint32_t(even) | uint32_t(even >> 16) | uint32_t(odd << 8) | uint32_t(odd >> 8);
    std::memcpy(texel, &mixed, 4);
}

// RGBA to the picture's byte order.
template <bool bgra>
inline void put(uint8_t* out, const uint8_t* texel) {
    out[0] = texel[bgra ? 2 : 0];
    out[1] = texel[1];
    out[2] = texel[bgra ? 0 : 2];
    out[3] = texel[3];
}

// One row of a triangle: texel coordinates in 1/65536 texel, stepped per pixel.
struct Span {
    const uint8_t* texels;
    int width, height;
    // The position at the centre of the first pixel, and the change per pixel to the right, which
    // may be negative.
    int64_t u, v, uStep, vStep;
    const unsigned* tint;           // one colour: the vertex colour
    const double *cBase, *cX, *cY;  // else the colour's planes
    double py;
};

template <bool smooth, bool bgra, bool gradient>
void sampleSpan(const Span& s, int from, int to, uint8_t* out) {
    const int lastX = s.width - 1, lastY = s.height - 1;
    const size_t rowBytes = size_t(s.width) * 4;
    auto at = [&](int x, int y) {
        return s.texels + (size_t(std::clamp(y, 0, lastY)) * size_t(s.width) +
                           size_t(std::clamp(x, 0, lastX))) *
                              4;
    };
    int64_t u = s.u, v = s.v;
    for (int x = from; x < to; ++x, out += 4, u += s.uStep, v += s.vStep) {
        uint8_t texel[4];
        if constexpr (smooth) {
            // Texel centres lie at halves, so half a texel is taken off before splitting into
            // index and fraction. Position 3.5 is 229376; less 32768 it is 196608, exactly texel 3
            // with weight 0. Position 0 gives index -1, and the clamps below turn both neighbours
            // into the edge texel.
            const int64_t su = u - 32768, sv = v - 32768;
            const int ix = int(su >> 16), iy = int(sv >> 16);
            const size_t left = size_t(std::clamp(ix, 0, lastX)) * 4;
            const size_t right = size_t(std::clamp(ix + 1, 0, lastX)) * 4;
            const uint8_t* upper = s.texels + size_t(std::clamp(iy, 0, lastY)) * rowBytes;
            const uint8_t* lower = s.texels + size_t(std::clamp(iy + 1, 0, lastY)) * rowBytes;
            // The top eight bits of the 16-bit fraction are the weight in 256ths.
            mix(upper + left, upper + right, lower + left, lower + right, unsigned((su >> 8) & 255),
                unsigned((sv >> 8) & 255), texel);
        } else {
            // Without smoothing the texel containing the position is taken, so no half is
            // subtracted here.
            const uint8_t* a = at(int(u >> 16), int(v >> 16));
            for (int k = 0; k < 4; ++k) texel[k] = a[k];
        }
        if constexpr (gradient) {
            for (int k = 0; k < 4; ++k) {
                // Worked out afresh from the pixel's position rather than stepped, so rounding
                // does not build up along the row.
                const double tint = s.cBase[k] + s.cX[k] * (x + 0.5) + s.cY[k] * s.py;
                texel[k] = toByte(float(texel[k] * tint / 255.0));
            }
        } else {
            // Adding 127 rounds the division to nearest. A tint of 255 leaves the channel as it
            // is.
            for (int k = 0; k < 4; ++k) texel[k] = uint8_t((texel[k] * s.tint[k] + 127) / 255);
        }
        put<bgra>(out, texel);
    }
}

// Turns the run-time `gradient` flag into a template parameter, once per row.
template <bool smooth, bool bgra>
void sampleSpan(const Span& s, bool gradient, int from, int to, uint8_t* out) {
    if (gradient) {
        sampleSpan<smooth, bgra, true>(s, from, to, out);
    } else {
        sampleSpan<smooth, bgra, false>(s, from, to, out);
    }
}

// Where a row of pixel centres lies inside all three edges, roughly (the caller settles the
// ends): false when the row misses the triangle.
bool rowSpan(int left, int right, double py, const Edge& a, const Edge& b, const Edge& c, int& from,
             int& to) {
    // Starts with the whole range and lets each edge cut it from one side. The limits are kept a
    // pixel too wide so that the caller mostly has to trim.
    double low = left, high = right;
    for (const Edge* e : {&a, &b, &c}) {
        // The edge's value falls by dy per pixel to the right.
        const double atLeft = e->at(left + 0.5, py);
        // A horizontal edge has the same value along the entire row, so one test settles it, and
        // there is no crossing to divide for.
        if (e->dy == 0) {
            if (!e->covers(atLeft)) return false;
            continue;
        }
        // For a right-hand edge at x = 10 with dy = 8 and left = 0, atLeft is 76 and the crossing
        // is 9.5. With the margin `to` becomes 11, and the caller trims it to 10, since pixel 9 is
        // the last one covered.
        const double zero = left + atLeft / e->dy;  // where the value crosses 0 (pixel units)
        // With a positive dy the inside lies to the left of the crossing, so it limits the end;
        // with a negative one it limits the start.
        if (e->dy > 0) {
            high = std::min(high, zero + 1);
        } else {
            low = std::max(low, zero - 1);
        }
    }
    from = int(std::max(double(left), std::floor(low)));
    to = int(std::min(double(right), std::ceil(high)));
    return from < to;
}

}  // namespace

void TriangleSampler::begin(const SDL_Rect& area, bool bgra) {
    area_ = area;
    opaque_ = false;
    bgra_ = bgra;
    // All zero bytes make the picture transparent, so pixels that no shape covers stay that way. A
    // negative width or height counts as an empty picture.
    pixels_.assign(size_t(std::max(area.w, 0)) * size_t(std::max(area.h, 0)) * 4, 0);
}

void TriangleSampler::draw(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                           const Texture& texture) {
    // Triangles don't track how much they cover, so the picture no longer counts as opaque, even
    // when nothing gets drawn.
    opaque_ = false;
    if (texture.width() <= 0 || texture.height() <= 0) return;
    const std::vector<uint8_t>& pixels = texture.pixels();
    // The samplers clamp to the texture's width and height, not to the length of the buffer, so a
    // buffer too short for them has to be turned away here.
    if (pixels.size() < size_t(texture.width()) * size_t(texture.height()) * 4) return;
    const Image image{pixels.data(), texture.width(), texture.height(), texture.isSmooth()};
    const SDL_Vertex* v0 = &a;
    const SDL_Vertex* v1 = &b;
    const SDL_Vertex* v2 = &c;
    // Twice the signed area. Swapping two corners when it is negative gives either winding the
    // order that the edge tests and the planes rely on.
    double area = Edge(v0->position, v1->position).at(v2->position.x, v2->position.y);
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    // Written as a negated comparison so that an area that is not a number also ends here.
    if (!(area > 1e-9)) return;
    const Edge e12(v1->position, v2->position);  // weight of v0
    const Edge e20(v2->position, v0->position);  // weight of v1
    const Edge e01(v0->position, v1->position);  // weight of v2

    const float minX = std::min({v0->position.x, v1->position.x, v2->position.x});
    const float maxX = std::max({v0->position.x, v1->position.x, v2->position.x});
    const float minY = std::min({v0->position.y, v1->position.y, v2->position.y});
    const float maxY = std::max({v0->position.y, v1->position.y, v2->position.y});
    // The pixel box around the triangle, cut to the picture; `right` and `bottom` are exclusive.
    // It may be a little large, as the edge tests decide in the end.
    const int left = std::max(area_.x, int(std::floor(minX)));
    const int right = std::min(area_.x + area_.w, int(std::ceil(maxX)) + 1);
    const int top = std::max(area_.y, int(std::floor(minY)));
    const int bottom = std::min(area_.y + area_.h, int(std::ceil(maxY)) + 1);

    // Texel position and colour are affine in the pixel position: step them along each row.
    auto plane = [&](double q0, double q1, double q2, double& perX, double& perY, double& base) {
        // Finds perX, perY and base so that base + perX * x + perY * y gives q0, q1 and q2 at the
        // three corners. For corners (0, 0), (4, 0) and (0, 4) the area is 16; with values 0, 8
        // and 0, perX is 8 * 4 / 16 = 2, perY is 0, and x = 4 gives back 8.
        const SDL_FPoint p0 = v0->position, p1 = v1->position, p2 = v2->position;
        perX =
            (q0 * (double(p1.y) - p2.y) + q1 * (double(p2.y) - p0.y) + q2 * (double(p0.y) - p1.y)) /
            area;
        perY =
            (q0 * (double(p2.x) - p1.x) + q1 * (double(p0.x) - p2.x) + q2 * (double(p1.x) - p0.x)) /
            area;
        base = q0 - perX * p0.x - perY * p0.y;
    };
    double uX, uY, u0, vX, vY, vBase;
    // Texture coordinates are scaled from 0 to 1 up to texels before the planes are built, so all
    // stepping is in texel units.
    plane(double(v0->tex_coord.x) * image.width, double(v1->tex_coord.x) * image.width,
          double(v2->tex_coord.x) * image.width, uX, uY, u0);
    plane(double(v0->tex_coord.y) * image.height, double(v1->tex_coord.y) * image.height,
          double(v2->tex_coord.y) * image.height, vX, vY, vBase);
    // With equal corner colours the cheaper integer tint is used, taken from the first corner.
    const bool oneColour = v0->color.r == v1->color.r && v0->color.r == v2->color.r &&
                           v0->color.g == v1->color.g && v0->color.g == v2->color.g &&
                           v0->color.b == v1->color.b && v0->color.b == v2->color.b &&
                           v0->color.a == v1->color.a && v0->color.a == v2->color.a;
    double cX[4], cY[4], cBase[4];
    const Uint8 c0[4] = {v0->color.r, v0->color.g, v0->color.b, v0->color.a};
    const Uint8 c1[4] = {v1->color.r, v1->color.g, v1->color.b, v1->color.a};
    const Uint8 c2[4] = {v2->color.r, v2->color.g, v2->color.b, v2->color.a};
    for (int k = 0; k < 4; ++k) plane(c0[k], c1[k], c2[k], cX[k], cY[k], cBase[k]);
    // Texel coordinates in 1/65536 texel, stepped along the row.
    constexpr double kFixed = 65536;
    const unsigned tint[4] = {c0[0], c0[1], c0[2], c0[3]};
    // Shared by all rows: the steps and colours hold for the whole triangle, while u, v and py
    // start as zero and are set for each row below.
    Span span{image.pixels,
              image.width,
              image.height,
              0,
              0,
              std::llround(uX * kFixed),
              std::llround(vX * kFixed),
              tint,
              cBase,
              cX,
              cY,
              0};

    for (int y = top; y < bottom; ++y) {
        const double py = y + 0.5;
        // The final word on a pixel: its centre must pass all three edges.
        auto covered = [&](int x) {
            const double px = x + 0.5;
            return e12.covers(e12.at(px, py)) && e20.covers(e20.at(px, py)) &&
                   e01.covers(e01.at(px, py));
        };
        int from, to;
        if (!rowSpan(left, right, py, e12, e20, e01, from, to)) continue;
        // The span is worked out in floating point; its ends are settled by the exact test.
        while (from < to && !covered(from)) ++from;
        while (from > left && covered(from - 1)) --from;
        while (to > from && !covered(to - 1)) --to;
        while (to < right && covered(to)) ++to;
        // Near a corner a row can pass between two pixel centres, leaving nothing to draw.
        if (from >= to) continue;
        const double px = from + 0.5;
        // The start is computed anew for each row, so the rounding of the steps adds up only along
        // one row: at most half of 1/65536 texel per pixel, or 1/32 texel after 4096 pixels.
        span.u = std::llround((u0 + uX * px + uY * py) * kFixed);
        span.v = std::llround((vBase + vX * px + vY * py) * kFixed);
        span.py = py;
        // Positions are target pixels, while the buffer starts at the area's upper left corner, so
        // that is subtracted first.
        uint8_t* out =
            &pixels_[(size_t(y - area_.y) * size_t(area_.w) + size_t(from - area_.x)) * 4];
        if (image.smooth) {
            bgra_ ? sampleSpan<true, true>(span, !oneColour, from, to, out)
                  : sampleSpan<true, false>(span, !oneColour, from, to, out);
        } else {
            bgra_ ? sampleSpan<false, true>(span, !oneColour, from, to, out)
                  : sampleSpan<false, false>(span, !oneColour, from, to, out);
        }
    }
}

// Works out one tap for each pixel from `from` to `to`, where `edge` is the rectangle's side in
// pixels, `start` the texel position there and `scale` the texels per pixel. A negative scale
// walks the texture backwards, which mirrors it. `size` must be at least 1 for the clamps.
void TriangleSampler::taps(int from, int to, float edge, float scale, float start, int size,
                           bool smooth, std::vector<Tap>& out) const {
    out.clear();
    for (int i = from; i < to; ++i) {
        // With edge 10, scale 0.5 and start 0, pixel 11 samples at 1.5 * 0.5 = 0.75. Smoothed,
        // that is texels 0 and 1 with weight 64.
        const double texel = start + (i + 0.5 - edge) * scale;
        if (!smooth) {
            const int nearest = std::clamp(int(std::floor(texel)), 0, size - 1);
            out.push_back({nearest, nearest, 0});
            continue;
        }
        const double left = std::floor(texel - 0.5);
        // A fraction just below 1 can round up to 256, which mix() takes as the second texel
        // alone.
        const int weight = int(std::lround((texel - 0.5 - left) * 256));
        out.push_back(
            {std::clamp(int(left), 0, size - 1), std::clamp(int(left) + 1, 0, size - 1), weight});
    }
}

void TriangleSampler::drawRectangle(const SDL_FRect& rect, float u0, float v0, float u1, float v1,
                                    SDL_Color colour, const Texture& texture) {
    opaque_ = false;
    if (texture.width() <= 0 || texture.height() <= 0 || rect.w <= 0 || rect.h <= 0) return;
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (pixels.size() < size_t(texture.width()) * size_t(texture.height()) * 4) return;
    // The pixels whose centres the rectangle covers, left and top edges included.
    const int left = std::max(area_.x, int(std::ceil(rect.x - 0.5f)));
    // The right edge is exclusive: a rectangle from 10.5 to 13.5 covers pixels 10, 11 and 12,
    // since centre 10.5 counts and centre 13.5 does not.
    const int right = std::min(area_.x + area_.w, int(std::ceil(rect.x + rect.w - 0.5f)));
    const int top = std::max(area_.y, int(std::ceil(rect.y - 0.5f)));
    const int bottom = std::min(area_.y + area_.h, int(std::ceil(rect.y + rect.h - 0.5f)));
    if (left >= right || top >= bottom) return;
    const bool smooth = texture.isSmooth();
    // Taps are measured from the rectangle's own edges, not from the clipped ones, so cutting it
    // to the area doesn't shift the texels.
    taps(left, right, rect.x, (u1 - u0) / rect.w, u0, texture.width(), smooth, columns_);
    taps(top, bottom, rect.y, (v1 - v0) / rect.h, v0, texture.height(), smooth, rows_);
    // Multiplying by white changes nothing, so that step can be left out.
    const bool plain = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
    using Rows = unsigned (TriangleSampler::*)(int, int, int, int, SDL_Color, const Texture&);
    // By smoothing, plainness and byte order.
    static constexpr Rows kRows[2][2][2] = {{{&TriangleSampler::sampleRows<false, false, false>,
                                              &TriangleSampler::sampleRows<false, false, true>},
                                             {&TriangleSampler::sampleRows<false, true, false>,
                                              &TriangleSampler::sampleRows<false, true, true>}},
                                            {{&TriangleSampler::sampleRows<true, false, false>,
                                              &TriangleSampler::sampleRows<true, false, true>},
                                             {&TriangleSampler::sampleRows<true, true, false>,
                                              &TriangleSampler::sampleRows<true, true, true>}}};
    const unsigned alpha =
        (this->*kRows[smooth][plain][bgra_])(left, right, top, bottom, colour, texture);
    // Opaque texels aren't enough: the rectangle must also reach all four sides of the area, or
    // pixels it did not write could still be transparent.
    opaque_ = alpha == 255 && left == area_.x && right == area_.x + area_.w && top == area_.y &&
              bottom == area_.y + area_.h;
}

// The rows of drawRectangle, one loop per kind so that the inner loop tests nothing. Returns the
// smallest alpha written, as far as an AND of the bytes tells: 255 only if all were opaque.
template <bool smooth, bool plain, bool bgra>
unsigned TriangleSampler::sampleRows(int left, int right, int top, int bottom, SDL_Color colour,
                                     const Texture& texture) {
    // Relies on columns_ and rows_ having just been filled for exactly these ranges, one tap per
    // pixel, starting at `left` and `top`.
    const size_t stride = size_t(texture.width()) * 4;
    const uint8_t* image = texture.pixels().data();
    const unsigned tint[4] = {colour.r, colour.g, colour.b, colour.a};
    unsigned alpha = 255;
    for (int y = top; y < bottom; ++y) {
        const Tap& row = rows_[size_t(y - top)];
        const uint8_t* upper = image + size_t(row.first) * stride;
        const uint8_t* lower = image + size_t(row.second) * stride;
        uint8_t* out =
            &pixels_[(size_t(y - area_.y) * size_t(area_.w) + size_t(left - area_.x)) * 4];
        const Tap* column = &columns_[0];
        for (int x = left; x < right; ++x, out += 4, ++column) {
            const size_t first = size_t(column->first) * 4;
            uint8_t texel[4];
            if constexpr (smooth) {
                const size_t second = size_t(column->second) * 4;
                mix(upper + first, upper + second, lower + first, lower + second,
                    unsigned(column->weight), unsigned(row.weight), texel);
            } else {
                for (int k = 0; k < 4; ++k) texel[k] = upper[first + size_t(k)];
            }
            // The same rounding as in sampleSpan. Alpha is tinted too, so a translucent colour
            // makes an opaque texture count as not opaque.
            if constexpr (!plain) {
                for (int k = 0; k < 4; ++k) texel[k] = uint8_t((texel[k] * tint[k] + 127) / 255);
            }
            put<bgra>(out, texel);
            // ANDing needs no comparison: 254 and 253 give 252, and one byte below 255 is enough
            // to keep the result below 255.
            alpha &= texel[3];
        }
    }
    return alpha;
}

}  // namespace engine::sdl
