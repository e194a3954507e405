#pragma once
// The float next to a positive one, by one step of its bits: as std::nextafter there, without
// the library call. Exact bounds that are rounded to a float take one step back to stay on
// their safe side.
#include <cstdint>
#include <cstring>

namespace engine {

/// The next float above `value` (positive or 0, finite).
inline float nextFloatUp(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    ++bits;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

/// The next float below `value` (positive, or infinity), towards 0.
inline float nextFloatDown(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    --bits;
    std::memcpy(&value, &bits, sizeof bits);
    return value;
}

}  // namespace engine
