#pragma once
// Steering the C library's 48-bit generator in tests.
#include <cstdint>
#include <cstdlib>

namespace test_support {

// Sets drand48's state so that the draw after the next one is the largest the generator gives.
inline void makeSecondDrawTheLargest() {
    constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
    constexpr uint64_t kA = 0x5DEECE66D, kC = 0xB;
    uint64_t inverse = kA;  // Newton steps double the correct low bits each time
    for (int i = 0; i < 6; ++i) inverse *= 2 - kA * inverse;
    const uint64_t second = kMask;
    const uint64_t first = (inverse * (second - kC)) & kMask;
    const uint64_t start = (inverse * (first - kC)) & kMask;
    unsigned short state[3] = {static_cast<unsigned short>(start),
                               static_cast<unsigned short>(start >> 16),
                               static_cast<unsigned short>(start >> 32)};
    seed48(state);
}

}  // namespace test_support
