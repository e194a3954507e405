/*
 * Renders the whole chart on a single cairo context, then writes it as a PNG. Three lambdas turn a
 * level, a rate or a shot count into pixels, and the layers share them so that bars, lines, marks
 * and axis labels line up. Later layers paint over earlier ones: stage bands, grid, win-rate bars,
 * rate lines, marks, then title and legend. The level list has to be in ascending order, because
 * its first and last entries set the horizontal range.
 */
#include "DifficultyPlot.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BoardPainter.h"

namespace levels {
namespace {

constexpr double kWidth = 1600, kHeight = 700;
constexpr double kLeft = 70, kRight = 30, kTop = 60, kBottom = 80;
constexpr int kMaxShotsAxis = 12;

struct Colour {
    double r, g, b;
};
// Indexed by stage together with kStageNames; both need an entry for each of the four stages the
// band loop visits.
constexpr Colour kStageBands[] = {
    {0.86, 0.95, 0.84}, {0.98, 0.92, 0.80}, {0.85, 0.92, 0.98}, {0.92, 0.87, 0.97}};
const char* const kStageNames[] = {"Vorpelin Forest", "Vidir Oruziz", "Dedade Vero", "Vidor Uvar"};

// The y is the baseline, the colour is the caller's, and the font size stays set on the context
// afterwards, which the legend relies on when measuring.
void text(cairo_t* cr, double x, double y, const std::string& s, double size = 13) {
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, s.c_str());
}

}  // namespace

bool drawDifficultyPlot(const std::vector<Difficulty>& levels, int levelsPerStage,
                        const std::filesystem::path& png) {
    if (levels.empty()) return false;
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(kWidth), int(kHeight)));
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);

    const int first = levels.front().level, last = levels.back().level;
    const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // Sized by the range of level numbers, not the entry count, so a missing level leaves a gap:
    // levels 1 to 60 get 1500 / 60 = 25 pixels each.
    const double slot = plotW / double(last - first + 1);
    auto xOf = [&](int level) { return kLeft + (level - first + 0.5) * slot; };
    // Pixel y grows downwards, so the rate is flipped: 1 lands at 60 and 0 at 620.
    auto yOf = [&](double rate) { return kTop + (1 - rate) * plotH; };
    auto yOfShots = [&](double shots) { return kTop + (1 - shots / kMaxShotsAxis) * plotH; };

    // stage bands, named along the bottom
    for (int stage = 0; stage < 4; ++stage) {
        // Clips the stage to the plotted range: with 15 levels per stage and levels 10 to 20,
        // stage 0 covers 10 to 15 and stage 1 covers 16 to 20.
        const int from = std::max(first, stage * levelsPerStage + 1);
        const int to = std::min(last, (stage + 1) * levelsPerStage);
        if (from > to) continue;
        const Colour c = kStageBands[stage];
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_rectangle(cr, xOf(from) - slot / 2, kTop, (to - from + 1) * slot, plotH);
        cairo_fill(cr);
        // a band of a level or two is only the neighbour stage's reference: its name would
        // run into the next one
        const double bandW = (to - from + 1) * slot;
        // Must match the size passed to text() below, or the measured width would not be the drawn
        // one.
        cairo_set_font_size(cr, 15);
        cairo_text_extents_t name;
        cairo_text_extents(cr, kStageNames[stage], &name);
        if (name.x_advance > bandW) continue;
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, xOf(from) - slot / 2 + (bandW - name.x_advance) / 2, kHeight - 25,
             kStageNames[stage], 15);
    }
    // grid and axes: rates on the left, shots on the right
    cairo_set_line_width(cr, 1);
    for (int tick = 0; tick <= 10; ++tick) {
        const double y = yOf(tick / 10.0);
        cairo_set_source_rgba(cr, 0, 0, 0, tick % 5 == 0 ? 0.35 : 0.12);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kWidth - kRight, y);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, 20, y + 4, std::to_string(tick * 10) + "%", 11);
    }
    for (const Difficulty& d : levels) {
        if (d.level % 5 != 0 && d.level != first) continue;
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        text(cr, xOf(d.level) - 6, kTop + plotH + 16, std::to_string(d.level), 11);
    }
    // win rate as bars
    for (const Difficulty& d : levels) {
        cairo_set_source_rgb(cr, 0.25, 0.45, 0.80);
        // The bar runs from its top edge down to the zero line: a rate of 0.25 starts at 480 and
        // is 140 high, ending at 620.
        cairo_rectangle(cr, xOf(d.level) - slot * 0.35, yOf(d.winRate), slot * 0.7,
                        plotH * d.winRate);
        cairo_fill(cr);
    }
    // three-star and pit-death rates as lines, solver and model shots as marks
    auto line = [&](Colour c, auto value, double width) {
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_set_line_width(cr, width);
        for (size_t i = 0; i < levels.size(); ++i) {
            const double x = xOf(levels[i].level), y = value(levels[i]);
            // A skipped level number lifts the pen, so levels 3, 4 and 7 join 3 to 4 but draw
            // nothing across to 7.
            if (i == 0 || levels[i].level != levels[i - 1].level + 1) {
                cairo_move_to(cr, x, y);
            } else {
                cairo_line_to(cr, x, y);
            }
        }
        cairo_stroke(cr);
    };
    line(
        {0.95, 0.65, 0.05}, [&](const Difficulty& d) { return yOf(d.threeStarRate); }, 2.5);
    line(
        {0.85, 0.15, 0.15}, [&](const Difficulty& d) { return yOf(d.pitDeathRate); }, 2.5);
    // white rims keep the marks readable over the bars
    auto mark = [&](Colour c, auto shape) {
        shape();
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        // Keeps the path alive so the rim can be stroked along the same outline; a plain fill
        // would clear it.
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    for (const Difficulty& d : levels) {
        const double x = xOf(d.level);
        mark({0.1, 0.1, 0.1},
             [&] { cairo_rectangle(cr, x - 4.5, yOfShots(d.solverShots) - 4.5, 9, 9); });
        if (d.meanShotsToWin > 0) {
            mark({0.1, 0.6, 0.3}, [&] {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, yOfShots(d.meanShotsToWin), 5, 0, 2 * M_PI);
            });
        }
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    for (int shots = 0; shots <= kMaxShotsAxis; shots += 2)
        text(cr, kWidth - kRight + 6, yOfShots(shots) + 4, std::to_string(shots), 11);

    // title and legend
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, kLeft, 30, "Difficulty for a modelled player", 20);
    struct Key {
        Colour c;
        const char* label;
    };
    // These repeat the colours used while drawing, so a change has to be made in both places.
    const Key keys[] = {{{0.25, 0.45, 0.80}, "win rate"},
                        {{0.95, 0.65, 0.05}, "three-star rate"},
                        {{0.85, 0.15, 0.15}, "pit-death rate"},
                        {{0.1, 0.6, 0.3}, "model's mean shots to win (right axis)"},
                        {{0.1, 0.1, 0.1}, "exact solver's shots (right axis)"}};
    double x = kLeft + 360;
    for (const Key& key : keys) {
        cairo_set_source_rgb(cr, key.c.r, key.c.g, key.c.b);
        cairo_rectangle(cr, x, 20, 14, 14);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, x + 20, 32, key.label);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, key.label, &extents);
        // The advance is measured at the size 13 that text() just set; 20 of the 44 covers the
        // swatch and its gap, leaving 24 between entries.
        x += extents.x_advance + 44;
    }
    cairo_destroy(cr);
    return cairo_surface_write_to_png(surface.get(), png.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace levels
