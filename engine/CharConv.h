#pragma once
// Number <-> text as std::to_chars / std::from_chars do it, also where the standard library has
// only the integer forms (libc++ 13 in the browser build). Stored files must read and write the
// same bytes on every build, so the floating-point forms fall back to a C-library version that
// gives the same shortest round-trip text and the same parse.
#include <charconv>
#include <concepts>

namespace engine {

namespace portable {
/// The shortest text that reads back as `value`, fixed or scientific, whichever is shorter.
std::to_chars_result toChars(char* first, char* last, double value);
/// Parses the longest number at `first`: no leading spaces or '+', no hexadecimal.
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromChars(const char* first, const char* last, float& value);
}  // namespace portable

#if defined(__cpp_lib_to_chars)
inline std::to_chars_result toChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
template <std::floating_point Real>
std::from_chars_result fromChars(const char* first, const char* last, Real& value) {
    return std::from_chars(first, last, value);
}
#else
inline std::to_chars_result toChars(char* first, char* last, double value) {
    return portable::toChars(first, last, value);
}
template <std::floating_point Real>
std::from_chars_result fromChars(const char* first, const char* last, Real& value) {
    return portable::fromChars(first, last, value);
}
#endif

template <std::integral Whole>
std::from_chars_result fromChars(const char* first, const char* last, Whole& value) {
    return std::from_chars(first, last, value);
}

}  // namespace engine
