#pragma once
// Checks a measured difficulty table against the curve the stages are designed to: an easy
// opener, a steady rise with breathers, a hard but fair finish, one idea per level and a few
// power-up levels per stage. Reads the difficulty tool's markdown table and one design sheet per
// stage. Header-only so the tests use it without the tool library.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PowerUpNames.h"

namespace levels {

struct MeasuredLevel {
    int level = 0;
    double winRate = 0;  // percent
    int solverShots = 0;
    int powerUp = -1;  // of the recorded win; -1 when the table has no power-up column
};

// One row of a stage's design sheet: "level | idea | what it teaches | power-up".
struct DesignedLevel {
    int level = 0;
    std::string idea;
    std::string teaches;
    int powerUp = 0;
};

struct CurveRules {
    int levelsPerStage = 20;
    double firstStageOpener = 95;  // levels 1-3
    double laterOpener = 80;       // and easier than the last level before it
    double maxStep = 15;           // points harder than the level before
    double breather = 15;          // points easier than the level before
    int breatherGapMin = 4;
    int breatherGapMax = 6;
    double finaleMin = 10, finaleMax = 40;  // the last two levels
    int powerUpLevelsMin = 2, powerUpLevelsMax = 3;
    double tolerance = 5;  // a measured rate is a sample: this much slack on every bound
};

inline std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

inline std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '|')) cells.push_back(trimmed(cell));
    return cells;
}

// The rows of a table printed by quorbly_level_difficulty; other lines are skipped.
inline std::vector<MeasuredLevel> parseDifficultyTable(const std::string& text) {
    std::vector<MeasuredLevel> rows;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() != '|') continue;
        std::vector<std::string> cells = cellsOf(line.substr(1));
        if (cells.size() < 6 || cells[0].empty() || !std::isdigit(cells[0].front())) continue;
        MeasuredLevel row;
        row.level = std::atoi(cells[0].c_str());
        row.winRate = std::atof(cells[1].c_str());
        row.solverShots = std::atoi(cells[5].c_str());
        if (cells.size() >= 7) row.powerUp = std::max(0, powerUpFromName(cells[6]));
        rows.push_back(row);
    }
    return rows;
}

// Blank lines and lines starting with '#' are comments. `errors` gets a line per bad row.
inline std::vector<DesignedLevel> parseDesignSheet(const std::string& text,
                                                   std::vector<std::string>& errors) {
    std::vector<DesignedLevel> rows;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> cells = cellsOf(line);
        DesignedLevel row;
        row.level = cells.empty() ? 0 : std::atoi(cells[0].c_str());
        if (cells.size() != 4 || row.level <= 0 || cells[1].empty()) {
            errors.push_back("design sheet: not \"level | idea | teaches | power-up\": " + line);
            continue;
        }
        row.idea = cells[1];
        row.teaches = cells[2];
        row.powerUp = powerUpFromName(cells[3]);
        if (row.powerUp < 0) {
            errors.push_back("design sheet, level " + cells[0] + ": unknown power-up \"" +
                             cells[3] + "\"");
            row.powerUp = 0;
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

inline std::string percent(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", value);
    return text;
}

// Where stage `stage` (1-based) breaks the rules; empty when it follows them. Levels missing from
// the table or the sheet are reported and their checks skipped.
inline std::vector<std::string> checkStage(int stage, const std::vector<MeasuredLevel>& table,
                                           const std::vector<DesignedLevel>& sheet,
                                           const CurveRules& rules = {}) {
    std::vector<std::string> faults;
    std::map<int, MeasuredLevel> measured;
    for (const auto& row : table) measured[row.level] = row;
    std::map<int, DesignedLevel> designed;
    for (const auto& row : sheet) designed[row.level] = row;
    const int first = (stage - 1) * rules.levelsPerStage + 1;
    const int last = stage * rules.levelsPerStage;
    auto fault = [&](int level, const std::string& text) {
        faults.push_back("level " + std::to_string(level) + ": " + text);
    };
    const double slack = rules.tolerance;

    for (int n = first; n <= last; ++n) {
        if (!measured.count(n)) fault(n, "not in the difficulty table");
        if (!designed.count(n)) fault(n, "not in the design sheet");
    }
    auto rate = [&](int n) { return measured.at(n).winRate; };

    // the opener
    if (stage == 1) {
        for (int n = first; n < first + 3 && n <= last; ++n) {
            if (measured.count(n) && rate(n) < rules.firstStageOpener - slack)
                fault(n, "won " + percent(rate(n)) + ", an opener wants about " +
                             percent(rules.firstStageOpener));
        }
    } else if (measured.count(first)) {
        if (rate(first) < rules.laterOpener - slack)
            fault(first, "won " + percent(rate(first)) + ", a stage opener wants at least " +
                             percent(rules.laterOpener));
        if (measured.count(first - 1) && rate(first) <= rate(first - 1))
            fault(first, "opens no easier (" + percent(rate(first)) + ") than level " +
                             std::to_string(first - 1) + " ends the stage before (" +
                             percent(rate(first - 1)) + ")");
    }

    // the rise and the breathers
    int lastRest = first;  // the opener counts as a rest
    for (int n = first + 1; n <= last; ++n) {
        if (!measured.count(n) || !measured.count(n - 1)) continue;
        const double harder = rate(n - 1) - rate(n);
        const std::string step = " (" + percent(rate(n - 1)) + " -> " + percent(rate(n)) + ")";
        if (harder > rules.maxStep + slack) {
            fault(n, std::to_string(int(std::lround(harder))) + " points harder than level " +
                         std::to_string(n - 1) + step + ", at most " +
                         std::to_string(int(rules.maxStep)));
        } else if (-harder >= rules.breather - slack) {
            const int gap = n - lastRest;
            if (lastRest != first && gap < rules.breatherGapMin)
                fault(n,
                      "a breather only " + std::to_string(gap) + " levels after the last" + step);
            lastRest = n;
        } else if (-harder > slack) {
            fault(n, "easier than level " + std::to_string(n - 1) + step +
                         " but too little for a breather");
        }
        if (n - lastRest == rules.breatherGapMax + 1 && n < last - 1)
            fault(n, "no breather since level " + std::to_string(lastRest) + ", wants one every " +
                         std::to_string(rules.breatherGapMin) + "-" +
                         std::to_string(rules.breatherGapMax));
    }

    // the finale: hard but fair
    for (int n = last - 1; n <= last; ++n) {
        if (!measured.count(n)) continue;
        if (rate(n) < rules.finaleMin - slack || rate(n) > rules.finaleMax + slack)
            fault(n, "won " + percent(rate(n)) + ", a stage's last two want " +
                         percent(rules.finaleMin) + "-" + percent(rules.finaleMax));
    }
    for (int n = first; n <= last; ++n) {
        if (measured.count(n) && measured.at(n).solverShots <= 0)
            fault(n, "no win recorded by the exact solver");
    }

    // ideas and power-ups
    int powerUpLevels = 0;
    for (int n = first; n <= last; ++n) {
        if (!designed.count(n)) continue;
        const DesignedLevel& row = designed.at(n);
        if (designed.count(n - 1) && lowered(designed.at(n - 1).idea) == lowered(row.idea))
            fault(n, "the same idea as level " + std::to_string(n - 1) + " (\"" + row.idea + "\")");
        if (row.powerUp != 0) ++powerUpLevels;
        if (!measured.count(n) || measured.at(n).powerUp < 0) continue;
        const int recorded = measured.at(n).powerUp;
        if (row.powerUp != recorded)
            fault(n, "designed for " + powerUpName(row.powerUp) + " but its recorded win uses " +
                         powerUpName(recorded));
    }
    if (powerUpLevels < rules.powerUpLevelsMin || powerUpLevels > rules.powerUpLevelsMax)
        faults.push_back("stage " + std::to_string(stage) + ": " + std::to_string(powerUpLevels) +
                         " power-up levels, wants " + std::to_string(rules.powerUpLevelsMin) + "-" +
                         std::to_string(rules.powerUpLevelsMax));
    return faults;
}

}  // namespace levels
