#pragma once
// A colour with float channels (0 to 1), as particles carry it while they fade.
#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine {

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;
    Color4F operator+(const Color4F& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color4F operator-(const Color4F& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color4F operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
};

/// colour + perSecond x dt, each channel then std::clamp'ed to [0, 1].
inline Color4F fadeClamped(const Color4F& colour, const Color4F& perSecond, float dt) {
#if defined(__SSE__)
    // The four channels at once with the same operations: maxps(0, v) is std::clamp's
    // v < 0 ? 0 : v and minps(1, m) its 1 < m ? 1 : m, NaN and -0 included.
    static_assert(sizeof(Color4F) == sizeof(__m128) && std::is_trivially_copyable_v<Color4F>);
    __m128 base, rate;
    std::memcpy(&base, &colour, sizeof base);
    std::memcpy(&rate, &perSecond, sizeof rate);
    const __m128 moved = _mm_add_ps(base, _mm_mul_ps(rate, _mm_set1_ps(dt)));
    const __m128 clamped = _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), moved));
    Color4F out;
    std::memcpy(static_cast<void*>(&out), &clamped, sizeof out);
    return out;
#else
    const Color4F moved = colour + perSecond * dt;
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {clamp01(moved.r), clamp01(moved.g), clamp01(moved.b), clamp01(moved.a)};
#endif
}

}  // namespace engine
