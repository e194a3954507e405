#pragma once
// Draws the measured difficulty of every level as a chart, stage by stage.
#include <filesystem>
#include <vector>

#include "PlayerModel.h"

namespace levels {

// Win, three-star and pit-death rates per level over coloured stage bands, with the exact
// solver's shots beside them; false when the PNG cannot be written.
bool drawDifficultyPlot(const std::vector<Difficulty>& levels, int levelsPerStage,
                        const std::filesystem::path& png);

}  // namespace levels
