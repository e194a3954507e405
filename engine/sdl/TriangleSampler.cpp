#include "engine/sdl/TriangleSampler.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

struct Edge {
    double x, y, dx, dy;
    bool topOrLeft;  // a pixel centre exactly on it belongs to this triangle

    Edge(const SDL_FPoint& from, const SDL_FPoint& to)
        : x(from.x), y(from.y), dx(double(to.x) - from.x), dy(double(to.y) - from.y) {
        // With the corners in this order, y down: top edges run right, left edges run up.
        topOrLeft = (dy == 0 && dx > 0) || dy < 0;
    }
    double at(double px, double py) const { return dx * (py - y) - dy * (px - x); }
    bool covers(double value) const { return value > 0 || (value == 0 && topOrLeft); }
};

struct Texel {
    float r, g, b, a;
};

// The texture's pixels, fetched once per triangle (a deferred picture decodes on that first ask).
struct Image {
    const uint8_t* pixels;
    int width, height;
    bool smooth;
};

Texel fetch(const Image& image, int x, int y) {
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const uint8_t* p = image.pixels + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
}

Texel sample(const Image& image, double u, double v) {
    const double x = u * image.width;
    const double y = v * image.height;
    if (!image.smooth) return fetch(image, int(std::floor(x)), int(std::floor(y)));
    const double left = std::floor(x - 0.5);
    const double top = std::floor(y - 0.5);
    const float fx = float(x - 0.5 - left);
    const float fy = float(y - 0.5 - top);
    const int ix = int(left), iy = int(top);
    const Texel t00 = fetch(image, ix, iy), t10 = fetch(image, ix + 1, iy);
    const Texel t01 = fetch(image, ix, iy + 1), t11 = fetch(image, ix + 1, iy + 1);
    auto mix = [&](float c00, float c10, float c01, float c11) {
        const float upper = c00 + (c10 - c00) * fx;
        const float lower = c01 + (c11 - c01) * fx;
        return upper + (lower - upper) * fy;
    };
    return {mix(t00.r, t10.r, t01.r, t11.r), mix(t00.g, t10.g, t01.g, t11.g),
            mix(t00.b, t10.b, t01.b, t11.b), mix(t00.a, t10.a, t01.a, t11.a)};
}

uint8_t toByte(float value) {
    return uint8_t(std::clamp(std::lround(value), 0l, 255l));
}

}  // namespace

void TriangleSampler::begin(const SDL_Rect& area) {
    area_ = area;
    pixels_.assign(size_t(std::max(area.w, 0)) * size_t(std::max(area.h, 0)) * 4, 0);
}

void TriangleSampler::draw(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                           const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return;
    const std::vector<uint8_t>& pixels = texture.pixels();
    if (pixels.size() < size_t(texture.width()) * size_t(texture.height()) * 4) return;
    const Image image{pixels.data(), texture.width(), texture.height(), texture.isSmooth()};
    const SDL_Vertex* v0 = &a;
    const SDL_Vertex* v1 = &b;
    const SDL_Vertex* v2 = &c;
    double area = Edge(v0->position, v1->position).at(v2->position.x, v2->position.y);
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    if (!(area > 1e-9)) return;
    const Edge e12(v1->position, v2->position);  // weight of v0
    const Edge e20(v2->position, v0->position);  // weight of v1
    const Edge e01(v0->position, v1->position);  // weight of v2

    const float minX = std::min({v0->position.x, v1->position.x, v2->position.x});
    const float maxX = std::max({v0->position.x, v1->position.x, v2->position.x});
    const float minY = std::min({v0->position.y, v1->position.y, v2->position.y});
    const float maxY = std::max({v0->position.y, v1->position.y, v2->position.y});
    const int left = std::max(area_.x, int(std::floor(minX)));
    const int right = std::min(area_.x + area_.w, int(std::ceil(maxX)) + 1);
    const int top = std::max(area_.y, int(std::floor(minY)));
    const int bottom = std::min(area_.y + area_.h, int(std::ceil(maxY)) + 1);

    for (int y = top; y < bottom; ++y) {
        const double py = y + 0.5;
        uint8_t* row = &pixels_[(size_t(y - area_.y) * size_t(area_.w)) * 4];
        for (int x = left; x < right; ++x) {
            const double px = x + 0.5;
            const double w0 = e12.at(px, py), w1 = e20.at(px, py), w2 = e01.at(px, py);
            if (!e12.covers(w0) || !e20.covers(w1) || !e01.covers(w2)) continue;
            const double k0 = w0 / area, k1 = w1 / area, k2 = w2 / area;
            const double u = k0 * v0->tex_coord.x + k1 * v1->tex_coord.x + k2 * v2->tex_coord.x;
            const double v = k0 * v0->tex_coord.y + k1 * v1->tex_coord.y + k2 * v2->tex_coord.y;
            const Texel t = sample(image, u, v);
            auto tint = [&](Uint8 c0, Uint8 c1, Uint8 c2) {
                return float(k0 * c0 + k1 * c1 + k2 * c2) / 255.0f;
            };
            uint8_t* out = row + size_t(x - area_.x) * 4;
            out[0] = toByte(t.r * tint(v0->color.r, v1->color.r, v2->color.r));
            out[1] = toByte(t.g * tint(v0->color.g, v1->color.g, v2->color.g));
            out[2] = toByte(t.b * tint(v0->color.b, v1->color.b, v2->color.b));
            out[3] = toByte(t.a * tint(v0->color.a, v1->color.a, v2->color.a));
        }
    }
}

}  // namespace engine::sdl
