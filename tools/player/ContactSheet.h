#pragma once
// One picture of many: every PNG of a folder, scaled down in a grid, each named underneath.
#include <filesystem>

namespace player {

/// Writes the sheet of every .png in `folder` (by name; the sheet itself left out) to `sheet`,
/// captioned in the TrueType `font` (no captions when it cannot be opened). False, logged, when
/// there is nothing to put on it or it cannot be written.
bool writeContactSheet(const std::filesystem::path& folder, const std::filesystem::path& sheet,
                       const std::filesystem::path& font);

}  // namespace player
