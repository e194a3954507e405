// Reads a difficulty table (the output of quorbly_level_difficulty) and the stages' design
// sheets, and says per stage where the measured curve breaks the design rules.
//   quorbly_level_curve --table FILE [--design DIR] [--stages 1-4] [--tolerance POINTS]
// A design sheet is DIR/stageN.txt, one row per level: "level | idea | teaches | power-up".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "CurveCheck.h"
#include "ToolSession.h"

namespace {

// An unopenable file gives nothing, while an empty one gives an empty string, so callers can tell
// them apart.
std::optional<std::string> readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Exits with 2 when the arguments or the table cannot be used, 1 when a stage has faults and 0
// when none has.
int main(int argc, char** argv) {
    std::filesystem::path tablePath;
    std::filesystem::path design = "tools/levels/design";
    std::vector<int> stages{1, 2, 3, 4};
    levels::CurveRules rules;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an argument in last place is an error. This also keeps
        // every argv[++i] below inside the array.
        if (i + 1 >= argc) {
            usage = true;
        } else if (arg == "--table") {
            tablePath = argv[++i];
        } else if (arg == "--design") {
            design = argv[++i];
        } else if (arg == "--stages") {
            // Stages use the level list syntax: "1-3" checks 1, 2 and 3. A list that does not
            // parse leaves the default in place and ends the loop through the usage flag.
            auto list = levels::parseLevelList(argv[++i]);
            usage = !list;
            if (list) stages = *list;
        } else if (arg == "--tolerance") {
            rules.tolerance = std::atof(argv[++i]);
        } else {
            usage = true;
        }
    }
    if (usage || tablePath.empty()) {
        std::fprintf(stderr,
                     "usage: %s --table FILE [--design DIR] [--stages 1-4] [--tolerance POINTS]\n",
                     argv[0]);
        return 2;
    }
    const auto tableText = readText(tablePath);
    if (!tableText) {
        std::fprintf(stderr, "cannot read %s\n", tablePath.c_str());
        return 2;
    }
    const auto table = levels::parseDifficultyTable(*tableText);
    int faultCount = 0;
    for (int stage : stages) {
        std::vector<std::string> faults;
        const auto sheetPath = design / ("stage" + std::to_string(stage) + ".txt");
        const auto sheetText = readText(sheetPath);
        // A missing sheet is one more fault, not a reason to stop: empty text is parsed in its
        // place and the stage is still checked against the table.
        if (!sheetText) faults.push_back("no design sheet " + sheetPath.string());
        const auto sheet = levels::parseDesignSheet(sheetText.value_or(""), faults);
        // The stage's findings join those from reading the sheet, so both are printed and counted
        // together.
        for (auto& fault : levels::checkStage(stage, table, sheet, rules))
            faults.push_back(std::move(fault));
        // The temporary string behind c_str() lives until the whole printf call ends, so the
        // pointer stays valid while it prints.
        std::printf("stage %d: %s\n", stage,
                    faults.empty() ? "follows the curve"
                                   : (std::to_string(faults.size()) + " fault(s)").c_str());
        for (const auto& fault : faults) std::printf("  %s\n", fault.c_str());
        // Summed over all stages, so a fault in an early stage still decides the exit code after
        // later ones pass.
        faultCount += int(faults.size());
    }
    return faultCount == 0 ? 0 : 1;
}
