// Draws levels with their recorded solutions' hero paths, one PNG each, and a sheet of them all.
//   quorbly_level_viewer --assets DIR --solutions DIR --out DIR [--levels 1-80] [--scale S]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BoardPainter.h"
#include "LevelToolOptions.h"
#include "ToolSession.h"

namespace {

// One path per shot: the hero's positions on the frames its shot ran.
struct HeroTrace {
    // Each inner vector is one unbroken stretch of running frames, and the last one is the stretch
    // being recorded.
    std::vector<std::vector<engine::Vec2>> paths;
    // The state at the previous call. It starts false, so a first frame that already runs still
    // opens a path before paths.back() is used.
    bool wasRunning = false;

    // Needs one call per frame, in frame order, because a shot is recognised by the change from
    // resting to running. The states rest, run, run, rest, run give two paths, of 2 points and 1
    // point.
    void see(const Physics_VorpelinWorld& world) {
        const bool running = world.isRunning();
        if (running && !wasRunning) paths.emplace_back();
        wasRunning = running;
        if (running) paths.back().push_back(world.getHero()->getPosition());
    }
};

struct Options : levels::LevelToolOptions {
    std::filesystem::path out;
    double scale = 0.3;
    // In pixels. No switch sets it, so the sheet's cells stay 300 wide.
    double sheetCellWidth = 300;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    const bool read =
        levels::readCommandLine(options, argc, argv, [&](const std::string& arg, int& i) {
            // The index comes by reference, so ++i consumes the switch's value as well. A switch
            // that ends the line without a value falls through to the refusal.
            if (arg == "--out" && i + 1 < argc) {
                options.out = argv[++i];
            } else if (arg == "--scale" && i + 1 < argc) {
                // atof gives 0 for text that is no number, so the range test refuses "abc"
                // together with 0 and negative scales.
                options.scale = std::atof(argv[++i]);
                return options.scale > 0 && options.scale <= 2;
            } else {
                return false;
            }
            return true;
        });
    if (!read) return std::nullopt;
    // The solutions folder may stay empty: the boards are then drawn without paths, stars or
    // shots.
    if (options.assets.empty() || options.out.empty()) return std::nullopt;
    return options;
}

bool writePng(const levels::SurfacePtr& surface, const std::filesystem::path& path) {
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s --assets DIR --out DIR [--solutions DIR] [--levels 1-80] "
                     "[--scale S]\n",
                     argv[0]);
        return 2;
    }
    std::filesystem::create_directories(options->out);
    levels::ScratchFolder scratch("viewer");
    // The session keeps its data inside the scratch folder, so it is declared after the folder and
    // destroyed before it.
    levels::PlaySession session(scratch.path() / "data", options->assets);
    std::vector<std::pair<levels::LevelCaption, levels::SurfacePtr>> cells;
    int failures = 0;
    // A level that fails is counted and skipped, so the others are still drawn and only the exit
    // status tells.
    for (int number : options->levels) {
        if (!session.selectLevel(number)) {
            std::fprintf(stderr, "level %d: does not load\n", number);
            ++failures;
            continue;
        }
        const auto level = GlobalVariable::getInstance()->getCurrentLevel();
        levels::LevelCaption caption{number, 0, 0};
        std::vector<std::vector<engine::Vec2>> paths;
        if (!options->solutions.empty()) {
            const auto read = levels::readSolution(options->solutions, number);
            if (read.replay) {
                HeroTrace trace;
                const auto verdict = levels::replayRecording(
                    session, *read.replay, [&trace](const auto& world) { trace.see(world); });
                // The path is kept even when the replay does not match its recording, so the
                // picture shows where the hero went; only the stars drop to 0.
                paths = std::move(trace.paths);
                caption.stars = verdict.matches ? level->getStar(read.replay->score()) : 0;
                caption.shots = read.replay->shots();
                if (!verdict.matches)
                    std::fprintf(stderr, "level %d: %s\n", number, verdict.message.c_str());
            } else {
                std::fprintf(stderr, "level %d: %s\n", number, read.problem.c_str());
            }
        }
        const std::string stage = GlobalVariable::getInstance()->currentStageKey;
        levels::BoardPainter painter(options->assets, stage);
        if (!painter.ready()) {
            std::fprintf(stderr, "level %d: the %s atlases are missing\n", number, stage.c_str());
            ++failures;
            continue;
        }
        const auto path = options->out / ("level_" + std::to_string(number) + ".png");
        if (!writePng(painter.paint(*level, paths, options->scale), path)) ++failures;
        // 3 * 1024 + 500 is 3572 units, and 300 / 3572 is about 0.084. Painting at 1.5 times that,
        // about 0.126, makes those units some 450 pixels wide for a cell of 300.
        const double thumbnailScale = options->sheetCellWidth / (3 * 1024.0 + 500);
        cells.emplace_back(caption, painter.paint(*level, paths, thumbnailScale * 1.5));
    }
    if (!cells.empty()) {
        const auto sheet = options->out / "sheet.png";
        if (writePng(levels::paintSheet(cells, 10, options->sheetCellWidth), sheet)) {
            std::printf("%s\n", sheet.c_str());
        } else {
            ++failures;
        }
    }
    // Missing recordings and replays that do not match are printed but not counted, so they leave
    // the status at 0.
    return failures == 0 ? 0 : 1;
}
