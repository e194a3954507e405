#pragma once
#include <string>
#include <string_view>

namespace Base64 {

std::string encode(std::string_view bytes);
// Stops at the first '=' or at the first character outside the alphabet.
std::string decode(std::string_view text);

}  // namespace Base64
