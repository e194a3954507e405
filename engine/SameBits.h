#pragma once
// Whether two values hold the same bits. Unlike ==, it tells 0 from -0, which is what an exact
// "nothing changed" check needs; for a pair of floats it is one 64-bit compare.
#include <cstring>
#include <type_traits>

namespace engine {

template <class T>
bool sameBits(const T& a, const T& b) {
    static_assert(std::is_trivially_copyable_v<T>);
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace engine
