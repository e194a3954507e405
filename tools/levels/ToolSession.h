#pragma once
// Command-line plumbing shared by the solver and the viewer.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SolutionFile.h"
#include "SolutionRecording.h"
#include "WorldPlay.h"

namespace levels {

constexpr int kLevelCount = 80;
constexpr long kDefaultGemSeed = 20240601;

// "5", "1-20" or "3,7,9-12" as level numbers.
std::optional<std::vector<int>> parseLevelList(const std::string& text);

// A scratch data folder for the engine, removed when the holder goes.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace levels
