/*
 * Measures the nesting of JSON text in one pass with a counter, without recursion, and hands the
 * text to RapidJSON only when it is within the limit.
 */
#include "engine/JsonDocument.h"

#include <rapidjson/error/en.h>

namespace engine {

// For {"a":[1,"]["]} the result is 2, as the brackets inside the string do not count.
int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                // The character after a backslash is skipped whatever it is, so \" does not end
                // the string.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return limit + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket at depth 0 is ignored; a negative depth would hide later
            // openings from the count.
            --depth;
        }
    }
    return deepest;
}

bool parseJson(rapidjson::Document& document, std::string_view text, std::string* reason) {
    if (jsonNestingDepth(text) > kMaxJsonDepth) {
        document.SetNull();
        if (reason) *reason = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    document.Parse(text.data(), text.size());
    if (document.HasParseError()) {
        if (reason) {
            *reason = std::string(rapidjson::GetParseError_En(document.GetParseError())) +
                      " at offset " + std::to_string(document.GetErrorOffset());
        }
        return false;
    }
    return true;
}

}  // namespace engine
