/*
 * Compares the files the game needs with what the engine's search path can find. check gathers the
 * facts into a Check, and checkAndReport turns them into a yes or no plus one log line, treating
 * an unusable manifest apart from single missing files.
 */
#include "GameAssets.h"

#include <exception>

#include "Entity_UserData.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "tools/assetgen/manifest.h"

namespace GameAssets {

Check check(const engine::FileUtils& files) {
    Check result;
    auto manifestPath = files.fullPathFor(kManifestName);
    // manifestFound is still false here, so ok() fails although the missing list is empty.
    if (!manifestPath) return result;
    Manifest manifest;
    try {
        manifest = Manifest::load(manifestPath->string());
    } catch (const std::exception& error) {
        // A manifest that cannot be loaded ends like an absent one, with this extra line giving
        // the cause.
        engine::logError("asset manifest %s: %s", manifestPath->c_str(), error.what());
        return result;
    }
    result.manifestFound = true;
    for (const ManifestEntry& entry : manifest.entries) {
        if (!files.isFileExist(entry.path)) result.missing.push_back(entry.path);
    }
    for (int level = 1; level <= Entity_UserData::kLevelCount; ++level) {
        // The name must match the one GlobalVariable::parseLevel builds, or the check would pass
        // on files the game never opens.
        std::string name = "marble/levels/" + std::to_string(level) + ".json";
        if (!files.isFileExist(name)) result.missing.push_back(name);
    }
    return result;
}

bool checkAndReport(const engine::FileUtils& files) {
    const Check found = check(files);
    if (found.ok()) return true;
    const std::string folder =
        files.searchPaths().empty() ? std::string("(none)") : files.searchPaths().front().string();
    if (!found.manifestFound) {
        engine::logError(
            "the asset folder %s does not hold the game's assets (no readable %s); point "
            "--assets at the built assets",
            folder.c_str(), kManifestName);
        return false;
    }
    // Keeps the log line short: with 12 files missing, ten are named, then "...", while the count
    // still says 12.
    constexpr size_t kNamesShown = 10;
    std::string names;
    for (size_t i = 0; i < found.missing.size() && i < kNamesShown; ++i) {
        names += (i ? ", " : "") + found.missing[i];
    }
    if (found.missing.size() > kNamesShown) names += ", ...";
    engine::logError("the asset folder %s lacks %zu of the game's files: %s", folder.c_str(),
                     found.missing.size(), names.c_str());
    return false;
}

}  // namespace GameAssets
