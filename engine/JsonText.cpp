/*
 * Escapes text byte by byte for use inside a JSON string.
 */
#include "engine/JsonText.h"

#include <cstdio>

namespace engine {

void appendJsonEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
}

}  // namespace engine
