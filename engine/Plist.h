#pragma once
// XML property lists: parse into a Value and write a Value back out.
#include <string>

#include "engine/Value.h"

namespace engine {

/// Parses the text of an XML property list. On failure returns false, leaves `out` null and
/// puts a one-line reason into `error` (when given).
bool parsePlist(const std::string& xml, Value& out, std::string* error = nullptr);

/// Writes a value as an XML property list (dictionary keys in sorted order, so output is stable).
std::string writePlist(const Value& root);

}  // namespace engine
