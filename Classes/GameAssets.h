#pragma once
// The check at start that the asset folder really holds the game: a missing or wrong folder
// would otherwise run with a blank screen and only "not found" lines to show for it.
#include <string>
#include <vector>

namespace engine {
class FileUtils;
}

namespace GameAssets {

/// Written by the build beside the assets: the list of every asset file the game uses.
constexpr const char* kManifestName = "manifest.txt";

struct Check {
    bool manifestFound = false;
    std::vector<std::string> missing;  ///< files the manifest names (and levels) not found
    bool ok() const { return manifestFound && missing.empty(); }
};

/// Looks up, through the engine's search path, every file of the manifest and every level.
Check check(const engine::FileUtils& files);

/// Logs what `check` found missing; true when nothing is.
bool checkAndReport(const engine::FileUtils& files);

}  // namespace GameAssets
