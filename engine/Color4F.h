#pragma once
// A colour with float channels (0 to 1), as particle files give them.

namespace engine {

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    Color4F operator+(const Color4F& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color4F operator-(const Color4F& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color4F operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
};

}  // namespace engine
