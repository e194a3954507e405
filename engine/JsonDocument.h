#pragma once
// Parsing JSON that comes from outside (stored files, assets, host replies). RapidJSON parses
// nested values recursively, so a hostile file nested a few hundred thousand deep would overflow
// the stack; such text is refused before it is parsed.
#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace engine {

/// Deeper than any file the game writes or reads (they nest a handful of levels).
constexpr int kMaxJsonDepth = 64;

/// The deepest nesting of arrays and objects in `text`, strings skipped; stops counting past
/// `limit` and then returns limit + 1.
int jsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

/// Parses `text` into `document`. False, with the reason in `reason` when given, when the text
/// nests deeper than kMaxJsonDepth or does not parse.
bool parseJson(rapidjson::Document& document, std::string_view text, std::string* reason = nullptr);

}  // namespace engine
