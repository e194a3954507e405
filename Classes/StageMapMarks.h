#pragma once
// Where the 80 level marks stand on the stage map, in design points (origin lower left). The
// game installs them into the level records at start; the map generator draws the path through
// them and each stage's land around its 20 marks.
#include <cstddef>
#include <iterator>

struct StageMapMark {
    float x, y;
};

// clang-format off
inline constexpr StageMapMark kStageMapMarks[] = {
    // Vorpelin Forest: along the bottom of the island, as the first maps had them
    {103, 170}, {142, 161}, {183, 143}, {234, 143}, {281, 164},
    {334, 168}, {381, 159}, {433, 159}, {487, 161}, {451, 129},
    {505, 134}, {540, 164}, {592, 161}, {651, 155}, {695, 138},
    {745, 138}, {779, 164}, {727, 179}, {669, 197}, {669, 236},
    // Vidir Oruziz: the upper right
    {700, 310}, {758, 310}, {816, 310}, {874, 310}, {932, 310},
    {932, 375}, {874, 375}, {816, 375}, {758, 375}, {700, 375},
    {700, 440}, {758, 440}, {816, 440}, {874, 440}, {932, 440},
    {932, 505}, {874, 505}, {816, 505}, {758, 505}, {700, 505},
    // Dedade Vero: the upper middle
    {620, 505}, {620, 440}, {620, 375}, {620, 310}, {562, 310},
    {562, 375}, {562, 440}, {562, 505}, {504, 505}, {504, 440},
    {504, 375}, {504, 310}, {446, 310}, {446, 375}, {446, 440},
    {446, 505}, {388, 505}, {388, 440}, {388, 375}, {388, 310},
    // Vidor Uvar: the upper left
    {302, 310}, {302, 375}, {302, 440}, {302, 505}, {244, 505},
    {244, 440}, {244, 375}, {244, 310}, {186, 310}, {186, 375},
    {186, 440}, {186, 505}, {128, 505}, {128, 440}, {128, 375},
    {128, 310}, {70, 310}, {70, 375}, {70, 440}, {70, 505},
};
// clang-format on
inline constexpr std::size_t kStageMapMarkCount = std::size(kStageMapMarks);
