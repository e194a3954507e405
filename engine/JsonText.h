#pragma once
// Writing text into hand-built JSON: quotes, backslashes and control characters are escaped so
// that no text can break out of its string. Other bytes (UTF-8 included) pass unchanged.
#include <string>
#include <string_view>

namespace engine {

/// Appends `text` as the inside of a JSON string (without the surrounding quotes).
void appendJsonEscaped(std::string& out, std::string_view text);

/// Appends `text` as a whole JSON string, quotes included.
inline void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    appendJsonEscaped(out, text);
    out += '"';
}

}  // namespace engine
