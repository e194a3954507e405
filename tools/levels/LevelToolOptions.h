#pragma once
// The command-line options the level tools share: where the assets and solutions are and which
// levels to work on.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolSession.h"

namespace levels {

struct LevelToolOptions {
    std::filesystem::path assets;
    std::filesystem::path solutions;
    std::vector<int> levels;

    /// Assets from $QUORBLY_ASSETS when set, every level.
    LevelToolOptions() {
        if (const char* env = std::getenv("QUORBLY_ASSETS")) assets = env;
        levels = *parseLevelList("1-" + std::to_string(kLevelCount));
    }
};

/// Reads the command line: the shared options here, any other through `takeOwn(arg, i)`, which
/// may consume values by advancing i and returns false for an option it does not accept.
template <class TakeOwn>
bool readCommandLine(LevelToolOptions& options, int argc, char** argv, TakeOwn takeOwn) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--assets" && hasValue) {
            options.assets = argv[++i];
        } else if (arg == "--solutions" && hasValue) {
            options.solutions = argv[++i];
        } else if (arg == "--levels" && hasValue) {
            auto list = parseLevelList(argv[++i]);
            if (!list) return false;
            options.levels = *list;
        } else if (!takeOwn(arg, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace levels
