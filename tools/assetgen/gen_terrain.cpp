// The four stages: ground texture, borders, pits and obstacles
// (marble/terrain/<stage>/bgtexture), the in-play screen pieces
// (marble/terrain/<stage>/stagescene) and the physics shape file
// (marble/terrain/<stage>/obstaclephysics.plist).
//
// Frame-to-atlas choices:
//   bg, border_*, pit1..5, pitanim_1..6, every obstacle, icon_revive_target
//        -> bgtexture (they are drawn in the world's terrain batch)
//   the heads-up display, the title box and every in-play dialog picture
//   (box_dialog, text_success, text_fail, star_frame, star_sine, button_*,
//   icon_*, pause_bg, box_tiptrick, revive_bg, tittle_box)
//        -> stagescene (loaded by the gameplay screen), in the stage's colours
#include <algorithm>
#include <cmath>

#include "faces.h"
#include "gen.h"
#include "groups.h"
#include "terrain.h"

namespace ag {

namespace {

// Draws one stage's pictures as named frames whose callbacks run later, when an atlas is written,
// and writes collision polygons from the same outlines the pit and obstacle pictures trace, so
// picture and body share a shape. genStage is the hub: it collects the world frames, takes the
// screen frames from stageScene, then calls writeShapes. The stage name travels as a plain string
// that selects colours, details and output folder. Random details come from generators seeded by
// names or grid cells, not from shared state, so one picture does not disturb another.
struct Pal {
    RGB g1, g2, detail, border, border2, edge, rock, water, grass, crack, pad, wood, ui, uiText;
};

// Matches the stage name exactly; a name other than land, desert or ice falls through to the last
// return and gets the future colours without an error. The lists are positional, so a colour
// inserted in Pal must be inserted at the same place in all four.
Pal palette(const std::string& s) {
    if (s == "land")
        return {hex(0x7cc95a), hex(0x5fae45), hex(0xf5f08a), hex(0x2f7d3a), hex(0x3f9a46),
                hex(0x8a5a2b), hex(0x9a9a90), hex(0x3fb6e8), hex(0x3f9a2a), hex(0x8a6a3a),
                hex(0xffd23d), hex(0xa8743c), hex(0x6cbf3f), {1, 1, 1}};
    if (s == "desert")
        return {hex(0xf2d08a), hex(0xe6bc6c), hex(0xc9955a), hex(0xc47a3a), hex(0xd99a52),
                hex(0x8a4a22), hex(0xc98a52), hex(0x2fc0d0), hex(0xb9b050), hex(0xa0703a),
                hex(0xff7a3d), hex(0xb07a40), hex(0xf0a040), {1, 1, 1}};
    if (s == "ice")
        return {hex(0xe6f6ff), hex(0xc8e8f8), hex(0xffffff), hex(0x8ec8ea), hex(0xb4dcf4),
                hex(0x4a8ac0), hex(0xa8d8f0), hex(0x2a7ac8), hex(0x9ad0c0), hex(0x7aaad0),
                hex(0x3fd0ff), hex(0x9a8a7a), hex(0x4aa8e8), {1, 1, 1}};
    return {hex(0x3a3f6a), hex(0x2f3358), hex(0x5af0ff), hex(0x22263f), hex(0x31365a),
            hex(0x5af0ff), hex(0x7a80a8), hex(0x3dff9a), hex(0x4a9a6a), hex(0x1a1d33),
            hex(0xff3df0), hex(0x8a90b0), hex(0x8a5aff), {1, 1, 1}};
}

// ------------------------------------------------------------ outlines
void primPath(cairo_t* cr, const Prim& p) {
    // y up in the table, y down on the canvas
    switch (p.kind) {
        case Prim::CIRCLE:
            // cairo_arc draws a line from the current point to its start if there is one. Several
            // shapes are gathered in one path, so a new sub-path is needed to keep them from being
            // joined by stray lines.
            cairo_new_sub_path(cr);
            cairo_arc(cr, p.cx, -p.cy, p.a, 0, 2 * M_PI);
            break;
        case Prim::ELLIPSE:
            // A unit circle under a scaled matrix gives the ellipse, with a and b as radii. The
            // path keeps its shape after the restore, while a later stroke uses the unscaled
            // matrix, so its line is equally thick all round.
            cairo_save(cr);
            cairo_translate(cr, p.cx, -p.cy);
            cairo_scale(cr, p.a, p.b);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            break;
        case Prim::RECT:
            // For a rectangle a and b are full width and height, not radii as for the ellipse.
            // With cy 10 and b 40 the top edge lands at canvas y -10 - 20 = -30.
            roundRect(cr, p.cx - p.a / 2, -p.cy - p.b / 2, p.a, p.b, 6);
            break;
        case Prim::CHAMFER: {
            // The corners come from primPolygon, which writeShapes also uses, so the picture and
            // the physics shape agree; only the sign of y changes here.
            std::vector<std::pair<double, double>> v;
            for (auto& q : primPolygon(p)) v.push_back({q.first, -q.second});
            polyPath(cr, v);
            break;
        }
    }
}
// Drops the pending path and adds each shape as its own sub-path. The path is left current, so the
// caller can fill, clip or stroke the whole outline in one go.
void outlinePath(cairo_t* cr, const std::vector<Prim>& o) {
    cairo_new_path(cr);
    for (auto& p : o) primPath(cr, p);
}

// Fills the current path as a shaded ball lit from the upper left. The gradient is placed around
// the origin, whatever the path is, and r sets only its size. The path survives, so a stroke can
// follow.
void radialFill(cairo_t* cr, double r, RGB c) {
    // With r 40 the light starts as a circle of radius 2 at (-12, -14) and reaches the dark colour
    // at radius 44 around the origin, so the rim at 40 is not quite at the darkest tone.
    cairo_pattern_t* g = cairo_pattern_create_radial(-r * 0.3, -r * 0.35, r * 0.05, 0, 0, r * 1.1);
    RGB a = lighten(c, 0.35), d = darken(c, 0.3);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern set as source, so this only gives up
    // ours.
    cairo_pattern_destroy(g);
}

// Scatters n dots around the origin; w and h are half sizes, so centres fall in -w..w by -h..h. A
// dot can stick out of that box by its radius, which is why callers mostly draw inside a clip.
// Each dot takes three numbers from the caller's generator, so changing n also shifts the random
// details drawn after it.
void speckles(cairo_t* cr, Rng& rng, double w, double h, int n, RGB c, double a, double r0,
              double r1) {
    for (int i = 0; i < n; ++i) {
        cairo_arc(cr, rng.range(-w, w), rng.range(-h, h), rng.range(r0, r1), 0, 2 * M_PI);
        setc(cr, c, a);
        cairo_fill(cr);
    }
}

// obstacle picture, canvas centred on the body origin
void drawObstacle(cairo_t* cr, const std::string& st, const ObstacleDef& d, double W, double H) {
    Pal P = palette(st);
    // Seeding from stage and name ties the random details to this one picture: adding or
    // reordering other obstacles leaves it as it was, and the same name looks different in each
    // stage.
    Rng rng(st + d.name);
    auto [hx, hy] = outlineExtent(d.outline);
    // R is the larger half size. On a long shape, circles measured in R therefore overshoot the
    // short side and rely on the clip to cut them.
    double R = std::max(hx, hy);
    // From here on the origin is the body origin, the same point the outline tables are measured
    // from.
    cairo_translate(cr, W / 2, H / 2);
    // Runs fn with drawing limited to the outline. The save and restore pair is needed because a
    // cairo clip can only shrink: without it the later edge stroke would lose its outer half.
    // cairo_clip also clears the path, so fn starts with an empty one.
    auto withClip = [&](auto fn) {
        cairo_save(cr);
        outlinePath(cr, d.outline);
        cairo_clip(cr);
        fn();
        cairo_restore(cr);
    };
    bool multi = d.outline.size() > 1;  // strokes go under the fill, so the union's outline shows
    // Does nothing for an outline of several shapes, since stroking each one would draw lines
    // across the places where they overlap; baseFill has already drawn their edge. Widths and
    // colours passed by the cases below thus apply to single-shape outlines only.
    auto outlineStroke = [&](double lw, RGB c = INK, double a = 1) {
        if (multi) return;
        outlinePath(cr, d.outline);
        setc(cr, c, a);
        cairo_set_line_width(cr, lw);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    };
    auto baseFill = [&](RGB c, bool radial) {
        if (multi) {
            outlinePath(cr, d.outline);
            setc(cr, INK);
            // The line is centred on the outline, so 4 of the 8 lie inside and are hidden by the
            // fill that follows. That hides the inner lines of overlapping shapes as well and
            // leaves a 4 wide edge around the union.
            cairo_set_line_width(cr, 8);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke(cr);
        }
        outlinePath(cr, d.outline);
        if (radial)
            radialFill(cr, R, c);
        else {
            setc(cr, c);
            cairo_fill_preserve(cr);
        }
        // Both fills above keep the path. Clearing it stops the next arc from being joined to the
        // outline or filled together with it.
        cairo_new_path(cr);
    };
    // soft drop shadow for solid things
    bool solid = d.kind != 1 && d.kind != 2 && d.kind != 3 && d.kind != 9;
    // The shadow has to come first, so that the body covers all but its lower right edge. The four
    // kinds left out are the ones writeShapes turns into sensors; a new flat kind must be added in
    // both places.
    if (solid) {
        cairo_save(cr);
        cairo_translate(cr, 4, 5);
        outlinePath(cr, d.outline);
        setc(cr, {0, 0, 0}, 0.25);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The cases share one order: base fill, details inside the clip, gloss where the thing is
    // round or shiny, and the edge stroke last so it covers the ragged ends of the details. Each
    // case must call baseFill itself, as an outline of several shapes gets its edge nowhere else.
    switch (d.look) {
        case L_BOULDER:
        case L_PEBBLE: {
            RGB c = st == "future" ? hex(0x8a90b8) : P.rock;
            baseFill(c, true);
            withClip([&] {
                if (st == "land")
                    speckles(cr, rng, R, R, 6, hex(0x5aa83a), 0.8, R * 0.08, R * 0.22);
                if (st == "ice") {
                    // Snow cap: the circle reaches from -1.2 R to 0.2 R in y, so it covers the
                    // upper part of the stone and the clip trims what lies above the edge.
                    cairo_arc(cr, -R * 0.2, -R * 0.5, R * 0.7, 0, 2 * M_PI);
                    setc(cr, {1, 1, 1}, 0.85);
                    cairo_fill(cr);
                }
                if (st == "future") {
                    // Six spokes, 60 degrees apart, divide the ball into panels; the bright disc
                    // drawn afterwards hides the point where they meet.
                    for (int k = 0; k < 6; ++k) {
                        double a = k * M_PI / 3;
                        line(cr, 0, 0, R * cos(a), R * sin(a), 2, hex(0x4a4f78));
                    }
                    cairo_arc(cr, 0, 0, R * 0.32, 0, 2 * M_PI);
                    setc(cr, P.detail, 0.9);
                    cairo_fill(cr);
                } else {
                    // Three cracks, each along a random direction. The middle point is turned by
                    // 0.3 radians, about 17 degrees, so the crack bends instead of running
                    // straight out.
                    for (int k = 0; k < 3; ++k) {
                        double a = rng.range(0, 2 * M_PI);
                        cairo_new_path(cr);
                        cairo_move_to(cr, R * 0.1 * cos(a), R * 0.1 * sin(a));
                        cairo_line_to(cr, R * 0.5 * cos(a + 0.3), R * 0.5 * sin(a + 0.3));
                        cairo_line_to(cr, R * 0.8 * cos(a), R * 0.8 * sin(a));
                        setc(cr, darken(c, 0.4), 0.7);
                        cairo_set_line_width(cr, 2.5);
                        cairo_stroke(cr);
                    }
                }
            });
            gloss(cr, 0, 0, R * 0.9);
            outlineStroke(4);
            break;
        }
        case L_POND: {
            baseFill(P.water, false);
            withClip([&] {
                // Three ripples with radii of a quarter, a half and three quarters of R. The
                // matrix is restored before the stroke, so the flattened arcs still get an even
                // line width.
                for (int k = 1; k <= 3; ++k) {
                    cairo_save(cr);
                    cairo_scale(cr, 1, 0.68);
                    cairo_arc(cr, -10 + k * 6, -8, R * (0.25 * k), 0.2 * M_PI, 0.9 * M_PI);
                    cairo_restore(cr);
                    setc(cr, {1, 1, 1}, 0.5);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                }
                if (st == "land")
                    for (int k = 0; k < 2; ++k) {
                        // Lily pads sit at the fixed points (-60, -25) and (50, 20), not scaled to
                        // the pond, so on a small pond the clip cuts them.
                        double x = k ? 50 : -60, y = k ? 20 : -25;
                        cairo_new_path(cr);
                        // Starting at the centre makes the arc a disc with a wedge missing: the
                        // gap runs from -0.3 to 0.3 radians and opens to the right.
                        cairo_move_to(cr, x, y);
                        cairo_arc(cr, x, y, 18, 0.3, 2 * M_PI - 0.3);
                        cairo_close_path(cr);
                        fillStroke(cr, hex(0x5ac83a), 2.5);
                    }
                if (st == "future") {
                    // Squares of 20 on a pitch of 24 leave gaps of 4. The grid covers the square
                    // of half size R and the clip cuts it to the pond's shape.
                    for (double x = -R; x < R; x += 24)
                        for (double y = -R; y < R; y += 24) {
                            cairo_rectangle(cr, x + 2, y + 2, 20, 20);
                            setc(cr, {1, 1, 1}, 0.08);
                            cairo_fill(cr);
                        }
                }
                if (st == "ice") speckles(cr, rng, R, R * 0.7, 8, {1, 1, 1}, 0.7, 3, 8);
            });
            // shore rim
            RGB rim = st == "land"     ? hex(0x8a6a3a)
                      : st == "desert" ? hex(0xe8c070)
                      : st == "ice"    ? hex(0xffffff)
                                       : hex(0x5af0ff);
            // The coloured line goes over a wider ink line, leaving (12 - 7) / 2 = 2.5 of ink on
            // either side of the rim. In the other order the ink would cover the rim.
            outlineStroke(12, INK, 0.9);
            outlineStroke(7, rim);
            break;
        }
        case L_GRASS: {
            baseFill(P.grass, false);
            withClip([&] {
                // Each tuft is one zigzag of five points. The count is fixed at 60, so a larger
                // patch looks thinner rather than getting more grass.
                for (int i = 0; i < 60; ++i) {
                    double x = rng.range(-hx, hx), y = rng.range(-hy, hy), s = rng.range(6, 11);
                    cairo_new_path(cr);
                    cairo_move_to(cr, x - s * 0.6, y + s * 0.4);
                    cairo_line_to(cr, x - s * 0.2, y - s);
                    cairo_line_to(cr, x, y + s * 0.2);
                    cairo_line_to(cr, x + s * 0.3, y - s * 0.9);
                    cairo_line_to(cr, x + s * 0.6, y + s * 0.4);
                    setc(cr, st == "future" ? lighten(P.grass, 0.4) : darken(P.grass, 0.25), 0.9);
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                }
                if (st == "ice") speckles(cr, rng, hx, hy, 20, {1, 1, 1}, 0.9, 2, 4);
                if (st == "land") speckles(cr, rng, hx, hy, 10, hex(0xffe14d), 1, 2.5, 4);
            });
            outlineStroke(3, darken(P.grass, 0.45), 0.9);
            break;
        }
        case L_CRACK: {
            RGB c = st == "future" ? hex(0x1a1d33) : darken(P.g2, 0.15);
            baseFill(c, false);
            withClip([&] {
                // Five cracks start 72 degrees apart, each turned by up to 0.3 radians. Neighbours
                // therefore keep at least 1.257 - 0.6 = 0.657 radians between their directions and
                // do not collapse into one line.
                for (int k = 0; k < 5; ++k) {
                    cairo_new_path(cr);
                    double a = k * 2 * M_PI / 5 + rng.range(-0.3, 0.3);
                    double x = 0, y = 0;
                    cairo_move_to(cr, x, y);
                    for (int s = 1; s <= 4; ++s) {
                        // Each point is measured from the centre and not from the point before, so
                        // the wobble of up to 6 does not add up. hx * s is a double before the
                        // division, so the steps are true quarters: with hx 80 and a = 0 they lie
                        // near 20, 40, 60 and 80.
                        x = hx * s / 4 * cos(a) + rng.range(-6, 6);
                        y = hy * s / 4 * sin(a) + rng.range(-6, 6);
                        cairo_line_to(cr, x, y);
                    }
                    setc(cr, st == "future" ? hex(0xff5a3d) : INK, 0.85);
                    cairo_set_line_width(cr, 3.5);
                    cairo_stroke(cr);
                }
            });
            outlineStroke(2.5, darken(c, 0.4), 0.8);
            break;
        }
        case L_PAD: {
            baseFill(darken(P.pad, 0.2), false);
            withClip([&] {
                // Chevrons pointing right at x = -28, 0 and 28. Each tip is at x + 22 and the
                // notch of the next at x + 32, which leaves 10 of the base colour between them.
                for (int k = -1; k <= 1; ++k) {
                    double x = k * 28;
                    polyPath(cr, {{x - 14, -24},
                                  {x + 4, -24},
                                  {x + 22, 0},
                                  {x + 4, 24},
                                  {x - 14, 24},
                                  {x + 4, 0}});
                    fillStroke(cr, lighten(P.pad, 0.35), 2.5);
                }
            });
            outlineStroke(4);
            break;
        }
        case L_WALL: {
            RGB c = st == "land"     ? P.wood
                    : st == "desert" ? hex(0xd9a862)
                    : st == "ice"    ? hex(0xbfe6ff)
                                     : hex(0x8a90b0);
            // The name decides here, not the look. Renaming wall_l in the obstacle table would
            // bring back the wood colour, while the leaves below would stay, since that branch
            // takes any land wall not called wall.
            if (d.name == "wall_l" && st == "land") c = hex(0x3f9a46);  // hedge
            baseFill(c, false);
            withClip([&] {
                if (st == "land" && d.name == "wall") {
                    for (double y = -hy; y < hy; y += 12)
                        line(cr, -hx, y, hx, y + 3, 2, darken(c, 0.3));
                } else if (st == "land") {
                    speckles(cr, rng, hx, hy, 40, hex(0x2f7d3a), 0.9, 6, 12);
                    speckles(cr, rng, hx, hy, 8, hex(0xff4a6a), 1, 2.5, 4);
                } else if (st == "future") {
                    // Warning stripes 12 wide with gaps of 12. The lower edge is moved right by 2
                    // * hy, the full height, which gives 45 degrees: with hy 16 a stripe at
                    // x..x+12 on top ends at x+32..x+44. Starting 40 further left lets stripes
                    // slant in from beyond the left end.
                    for (double x = -hx - 40; x < hx; x += 24) {
                        polyPath(
                            cr, {{x, -hy}, {x + 12, -hy}, {x + 12 + 2 * hy, hy}, {x + 2 * hy, hy}});
                        setc(cr, hex(0xffd23d), 0.9);
                        cairo_fill(cr);
                    }
                } else {  // bricks
                    int row = 0;
                    // Brick cells are 32 by 16 and the brick drawn in them 29 by 13, which leaves
                    // joints of 3. Odd rows start 16 further left, half a brick, so the joints are
                    // staggered.
                    for (double y = -hy; y < hy; y += 16, ++row)
                        for (double x = -hx - (row % 2) * 16; x < hx; x += 32) {
                            roundRect(cr, x + 1.5, y + 1.5, 29, 13, 3);
                            setc(cr, darken(c, 0.25), 0.8);
                            cairo_set_line_width(cr, 2);
                            cairo_stroke(cr);
                        }
                }
            });
            outlineStroke(4);
            break;
        }
        case L_BLOCK: {
            RGB c = st == "land"     ? P.wood
                    : st == "desert" ? hex(0xe0b070)
                    : st == "ice"    ? hex(0x9ad8ff)
                                     : hex(0x9aa0c0);
            baseFill(c, true);
            withClip([&] {
                if (st == "land")
                    for (int k = 1; k <= 4; ++k) {
                        cairo_new_path(cr);
                        cairo_arc(cr, 2, 1, k * 8, 0, 2 * M_PI);
                        setc(cr, darken(c, 0.35), 0.8);
                        cairo_set_line_width(cr, 2);
                        cairo_stroke(cr);
                    }
                else if (st == "future") {
                    roundRect(cr, -20, -20, 40, 40, 6);
                    setc(cr, darken(c, 0.3));
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                    // Bolts at fixed distances of 26 from the centre in x and y. With their radius
                    // of 3.5 they need a half size of at least 29.5 to show whole.
                    for (int sx : {-1, 1})
                        for (int sy : {-1, 1}) {
                            cairo_arc(cr, sx * 26, sy * 26, 3.5, 0, 2 * M_PI);
                            setc(cr, INK);
                            cairo_fill(cr);
                        }
                } else {
                    line(cr, -hx, -hy * 0.3, hx, hy * 0.5, 2, darken(c, 0.3));
                    line(cr, -hx * 0.2, -hy, hx * 0.3, hy, 2, darken(c, 0.3));
                }
            });
            gloss(cr, 0, 0, R * 0.8);
            outlineStroke(4);
            break;
        }
        case L_CRATE: {
            RGB c = st == "future" ? hex(0x5a8aff) : st == "ice" ? hex(0xb8a888) : hex(0xc8894a);
            baseFill(c, false);
            withClip([&] {
                // The frame is set in by 7 on each side, so the crate needs half sizes above 7 for
                // a positive width and height.
                roundRect(cr, -hx + 7, -hy + 7, 2 * hx - 14, 2 * hy - 14, 3);
                setc(cr, darken(c, 0.35));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
                line(cr, -hx + 8, -hy + 8, hx - 8, hy - 8, 5, darken(c, 0.35));
                line(cr, hx - 8, -hy + 8, -hx + 8, hy - 8, 5, darken(c, 0.35));
                if (st == "ice") {
                    cairo_rectangle(cr, -hx, -hy, 2 * hx, 14);
                    setc(cr, {1, 1, 1}, 0.9);
                    cairo_fill(cr);
                }
            });
            outlineStroke(4);
            break;
        }
        case L_BARREL: {
            RGB c = st == "desert"   ? hex(0xd0703a)
                    : st == "ice"    ? hex(0xffffff)
                    : st == "future" ? hex(0xff5a3d)
                                     : P.wood;
            baseFill(c, true);
            withClip([&] {
                // This return leaves only the function passed in; withClip still restores the
                // context afterwards, and the ice barrel goes on to its gloss and edge.
                if (st == "ice") return;
                for (int k = 1; k <= 2; ++k) {
                    cairo_new_path(cr);
                    // The hoops have radii 0.75 R - 4 and 1.05 R - 4, so with R 40 they are 26 and
                    // 38. Taking off 4 keeps the outer one inside the rim, as long as R is at most
                    // 80.
                    cairo_arc(cr, 0, 0, R * (0.45 + 0.3 * k) - 4, 0, 2 * M_PI);
                    setc(cr, st == "land" ? hex(0x6a6a70) : darken(c, 0.35));
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                }
                cairo_arc(cr, 0, 0, R * 0.25, 0, 2 * M_PI);
                setc(cr, st == "desert" ? INK : darken(c, 0.3), 0.8);
                cairo_fill(cr);
            });
            gloss(cr, 0, 0, R * 0.85);
            outlineStroke(4);
            break;
        }
        case L_BIG: {
            if (st == "land") {  // tree crown seen from above
                baseFill(hex(0x3f9a3a), true);
                withClip([&] {
                    // Seven lobes centred at 0.55 R with radius 0.38 R reach out to 0.93 R and
                    // overlap their neighbours, which makes a closed crown. Seven is odd, so the
                    // first and last lobe, side by side, have the same green.
                    for (int k = 0; k < 7; ++k) {
                        double a = k * 2 * M_PI / 7;
                        cairo_arc(cr, R * 0.55 * cos(a), R * 0.55 * sin(a), R * 0.38, 0, 2 * M_PI);
                        setc(cr, k % 2 ? hex(0x4fb34a) : hex(0x378a33), 0.9);
                        cairo_fill(cr);
                    }
                    cairo_arc(cr, -R * 0.15, -R * 0.2, R * 0.42, 0, 2 * M_PI);
                    setc(cr, hex(0x6ccf5a), 0.9);
                    cairo_fill(cr);
                    speckles(cr, rng, R * 0.7, R * 0.7, 6, hex(0xff4a4a), 1, 4, 6);
                });
            } else if (st == "desert") {  // cactus from above: ribbed disc with spines
                baseFill(hex(0x4aa84a), true);
                // Ten ribs, 36 degrees apart, are drawn without a clip, so their length is kept at
                // 0.9 R to stay inside a round body.
                for (int k = 0; k < 10; ++k) {
                    double a = k * M_PI / 5;
                    line(cr, 0, 0, R * 0.9 * cos(a), R * 0.9 * sin(a), 3, hex(0x2f7d3a));
                    for (int s = 1; s <= 3; ++s) {
                        // Spines grow at R/3.6, 2R/3.6 and 3R/3.6 along the rib and run 8 outward,
                        // turned by 0.12 radians. With R 60 they start near 17, 33 and 50, and the
                        // outermost tip is at 58, just inside the edge.
                        double rr = R * s / 3.6;
                        line(cr, rr * cos(a), rr * sin(a), (rr + 8) * cos(a + 0.12),
                             (rr + 8) * sin(a + 0.12), 1.5, {1, 1, 0.8});
                    }
                }
                star(cr, 0, 0, 14, 6, 6);
                fillStroke(cr, hex(0xff6fb5), 2.5);
            } else if (st == "ice") {  // snowman from above: body, head, carrot, hat
                baseFill(hex(0xffffff), true);
                // Later discs cover earlier ones, so the order is the height seen from above:
                // body, head, then the hat on top.
                cairo_arc(cr, 0, 0, R * 0.55, 0, 2 * M_PI);
                fillStroke(cr, hex(0xf4fbff), 3);
                cairo_arc(cr, 0, 0, R * 0.3, 0, 2 * M_PI);
                fillStroke(cr, hex(0x333344), 3);
                // Drawn after the hat, since the carrot starts at 0.25 R, inside the hat's radius
                // of 0.3 R, and would lose its base if it came earlier.
                polyPath(cr, {{R * 0.25, -6}, {R * 0.75, 0}, {R * 0.25, 6}});
                fillStroke(cr, hex(0xff8c1a), 2.5);
                roundRect(cr, -R * 0.75, -8, R * 0.4, 16, 6);
                fillStroke(cr, hex(0xe84a5f), 2.5);
            } else {  // robot seen from above: dome with screen face
                baseFill(hex(0x9aa0c8), true);
                roundRect(cr, -R * 0.55, -R * 0.35, R * 1.1, R * 0.7, 14);
                fillStroke(cr, hex(0x1a1d33), 3);
                for (int s : {-1, 1}) {
                    cairo_arc(cr, s * R * 0.22, -R * 0.05, R * 0.1, 0, 2 * M_PI);
                    setc(cr, P.detail);
                    cairo_fill(cr);
                }
                // Angles grow towards positive y, which is down on the canvas, so this arc passes
                // through the lowest point and reads as a smile.
                cairo_arc(cr, 0, R * 0.05, R * 0.2, 0.2 * M_PI, 0.8 * M_PI);
                setc(cr, P.detail);
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
                for (int k = 0; k < 8; ++k) {
                    double a = k * M_PI / 4 + M_PI / 8;
                    cairo_arc(cr, R * 0.85 * cos(a), R * 0.85 * sin(a), 4, 0, 2 * M_PI);
                    setc(cr, k % 2 ? hex(0xff3df0) : P.detail);
                    cairo_fill(cr);
                }
            }
            gloss(cr, 0, 0, R * 0.8);
            outlineStroke(4);
            break;
        }
        case L_SMALL: {
            if (st == "land") {
                baseFill(hex(0x4fb34a), true);
                withClip([&] { speckles(cr, rng, R, R, 10, hex(0x2f8a2f), 0.9, 5, 9); });
                // Berries are drawn without a clip. Their box of half size 0.55 R has its corners
                // at about 0.78 R from the centre, which leaves room for the berry radius inside a
                // round bush of usual size.
                speckles(cr, rng, R * 0.55, R * 0.55, 5, hex(0x8a3fd0), 1, 3.5, 5);
            } else if (st == "desert") {
                baseFill(hex(0xc8a060), false);
                withClip([&] {
                    for (int k = 0; k < 14; ++k) {
                        cairo_new_path(cr);
                        // The start angle is at most 6 and the end angle at least 6, so the arc
                        // runs forward and lasts up to 10 radians, more than a full turn. The
                        // loose overlapping loops make the tangle.
                        cairo_arc(cr, rng.range(-R * 0.4, R * 0.4), rng.range(-R * 0.4, R * 0.4),
                                  rng.range(R * 0.3, R * 0.7), rng.range(0, 6), rng.range(6, 10));
                        setc(cr, hex(0x8a5a2b), 0.9);
                        cairo_set_line_width(cr, 2.5);
                        cairo_stroke(cr);
                    }
                });
            } else if (st == "ice") {
                baseFill(hex(0xaee6ff), true);
                polyPath(cr,
                         {{0, -R * 0.7}, {R * 0.6, -R * 0.1}, {0, R * 0.7}, {-R * 0.6, -R * 0.1}});
                setc(cr, {1, 1, 1}, 0.6);
                cairo_fill(cr);
            } else {
                baseFill(hex(0x5a5f8a), true);
                // Four rotors on the diagonals, centred at 0.55 R with radius 0.28 R, so they end
                // at 0.83 R and stay off the edge.
                for (int k = 0; k < 4; ++k) {
                    double a = k * M_PI / 2 + M_PI / 4;
                    cairo_arc(cr, R * 0.55 * cos(a), R * 0.55 * sin(a), R * 0.28, 0, 2 * M_PI);
                    fillStroke(cr, hex(0x2a2e4a), 2.5);
                }
                cairo_arc(cr, 0, 0, R * 0.2, 0, 2 * M_PI);
                setc(cr, hex(0xff3df0));
                cairo_fill(cr);
            }
            gloss(cr, 0, 0, R * 0.85);
            outlineStroke(4);
            break;
        }
    }
}

// Strokes the rim first and then fills the hole over it, so the inner half of each rim line
// disappears under the hole. The hole itself has exactly the outline that writeShapes exports for
// the pit, and the rim lies outside it.
void drawPit(cairo_t* cr, const std::string& st, const ObstacleDef& d, double W, double H) {
    Pal P = palette(st);
    cairo_translate(cr, W / 2, H / 2);
    RGB rim = st == "land"     ? hex(0x9a6a3a)
              : st == "desert" ? hex(0xd9a052)
              : st == "ice"    ? hex(0xffffff)
                               : hex(0x6a70a0);
    // raised rim around the hole
    outlinePath(cr, d.outline);
    // Three lines of 22, 16 and 5 lie on top of one another, widest first. Outside the hole they
    // reach 11, 8 and 2.5, so going outward there is 2.5 of highlight, 5.5 of rim colour and 3 of
    // ink.
    setc(cr, INK);
    cairo_set_line_width(cr, 22);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    setc(cr, rim);
    cairo_set_line_width(cr, 16);
    cairo_stroke_preserve(cr);
    setc(cr, lighten(rim, 0.35));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // deep hole
    auto [hx, hy] = outlineExtent(d.outline);
    outlinePath(cr, d.outline);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, std::max(hx, hy));
    RGB deep = st == "future" ? hex(0x05061a) : hex(0x1a0f0a);
    RGB wall = st == "future" ? hex(0x2a2f60) : darken(P.rock, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0, deep.r, deep.g, deep.b);
    // The colour stays at its darkest out to 70 percent of the larger half size and only then
    // turns to the wall tone. On a long pit the short sides therefore stay darker than the ends.
    cairo_pattern_add_color_stop_rgb(g, 0.7, deep.r, deep.g, deep.b);
    cairo_pattern_add_color_stop_rgb(g, 1, wall.r, wall.g, wall.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    if (st == "future") {  // warning lights
        for (int k = 0; k < 8; ++k) {
            double a = k * M_PI / 4;
            // The lights sit on an ellipse through the outline's half sizes, 1 further out, so
            // they straddle the line between hole and rim.
            cairo_arc(cr, (hx + 1) * cos(a), (hy + 1) * sin(a), 3.5, 0, 2 * M_PI);
            setc(cr, hex(0xff3d3d));
            cairo_fill(cr);
        }
    }
}

// underlay of a pit: glow ring; 1-3 calm, 4-6 alarm colours
void drawPitAnim(cairo_t* cr, const std::string& st, int f, double W) {
    Pal P = palette(st);
    // No translate here, unlike drawPit: positions are measured from the canvas corner and c is
    // both the centre and the half width.
    double c = W / 2;
    RGB col = f <= 3 ? (st == "future" ? P.detail : hex(0xfff27a))
                     : (f % 2 ? hex(0xff3d3d) : hex(0xff9a1a));
    // The radius grows over three frames and starts again: with c 120 it is 98.4, 105.6 and 112.8
    // for frames 1 to 3, then the same for 4 to 6. The calm and the alarm set can thus each be
    // played as a pulse of their own.
    double r = c * (0.82 + 0.06 * ((f - 1) % 3));
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r * 0.5, c, c, r);
    cairo_pattern_add_color_stop_rgba(g, 0, col.r, col.g, col.b, f <= 3 ? 0.35 : 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, col.r, col.g, col.b, 0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int k = 0; k < 8; ++k) {
        // Each frame turns the marks by 0.25 radians. Three frames make 0.75, close to the 0.785
        // between two of the eight marks, so a loop of three frames jumps very little when it
        // starts over.
        double a = k * M_PI / 4 + f * 0.25;
        if (f <= 3)
            star(cr, c + r * 0.8 * cos(a), c + r * 0.8 * sin(a), 6, 2.5, 4, 0);
        else
            polyPath(cr, {{c + r * 0.7 * cos(a - 0.05), c + r * 0.7 * sin(a - 0.05)},
                          {c + r * 0.95 * cos(a), c + r * 0.95 * sin(a)},
                          {c + r * 0.7 * cos(a + 0.05), c + r * 0.7 * sin(a + 0.05)}});
        setc(cr, lighten(col, 0.4), 0.9);
        cairo_fill(cr);
    }
}

// ------------------------------------------------------------ ground and borders
void drawGround(cairo_t* cr, const std::string& st, double w, double h) {
    Pal P = palette(st);
    // One generator serves the whole picture, so a change in how many numbers the patches take
    // moves the stage details drawn after them.
    Rng rng(st + "ground");
    setc(cr, P.g1);
    cairo_paint(cr);
    // soft patches
    for (int i = 0; i < 40; ++i) {
        double x = rng.range(0, w), y = rng.range(0, h), r = rng.range(40, 120);
        // The outer colour is the same as the inner one with zero opacity, so the patch fades into
        // the ground without an edge.
        cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(g, 0, P.g2.r, P.g2.g, P.g2.b, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 1, P.g2.r, P.g2.g, P.g2.b, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    if (st == "land") {
        for (int i = 0; i < 260; ++i) {
            double x = rng.range(0, w), y = rng.range(0, h), s = rng.range(4, 8);
            // Two blades share one path: the second move starts a new piece without joining it to
            // the first, and a single stroke draws both.
            cairo_new_path(cr);
            cairo_move_to(cr, x - s * 0.5, y + s * 0.3);
            cairo_line_to(cr, x - s * 0.1, y - s);
            cairo_move_to(cr, x + s * 0.1, y + s * 0.3);
            cairo_line_to(cr, x + s * 0.5, y - s * 0.8);
            setc(cr, darken(P.g2, 0.25), 0.8);
            cairo_set_line_width(cr, 1.8);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 40; ++i) {
            double x = rng.range(0, w), y = rng.range(0, h);
            RGB fc = i % 3 == 0 ? hex(0xffffff) : i % 3 == 1 ? hex(0xffe14d) : hex(0xff8ab0);
            // 1.2566 is a fifth of a full turn in radians, so the five petals are evenly spaced
            // around the flower's centre.
            for (int k = 0; k < 5; ++k) {
                cairo_arc(cr, x + 3.5 * cos(k * 1.2566), y + 3.5 * sin(k * 1.2566), 2.6, 0,
                          2 * M_PI);
                setc(cr, fc);
                cairo_fill(cr);
            }
            cairo_arc(cr, x, y, 1.8, 0, 2 * M_PI);
            setc(cr, hex(0xff9a1a));
            cairo_fill(cr);
        }
    } else if (st == "desert") {
        for (int i = 0; i < 26; ++i) {
            // Ripples may start up to 100 left of the picture, so some enter at the left edge
            // instead of all beginning inside. The control points 14 above and 14 below the line
            // give each one a shallow S shape.
            double y0 = rng.range(0, h), x0 = rng.range(-100, w), len = rng.range(150, 360);
            cairo_new_path(cr);
            cairo_move_to(cr, x0, y0);
            cairo_curve_to(cr, x0 + len * 0.3, y0 - 14, x0 + len * 0.7, y0 + 14, x0 + len, y0);
            setc(cr, P.detail, 0.5);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        speckles(cr, rng, 0, 0, 0, P.detail, 0, 0, 0);
        for (int i = 0; i < 60; ++i) {
            cairo_arc(cr, rng.range(0, w), rng.range(0, h), rng.range(1.5, 4), 0, 2 * M_PI);
            setc(cr, darken(P.detail, 0.2), 0.7);
            cairo_fill(cr);
        }
    } else if (st == "ice") {
        for (int i = 0; i < 18; ++i) {
            double x = rng.range(0, w), y = rng.range(0, h);
            cairo_new_path(cr);
            cairo_move_to(cr, x, y);
            // Each step is relative to the point before, so a crack wanders away from its start by
            // at most 160 across and 120 up or down.
            for (int k = 0; k < 4; ++k)
                cairo_rel_line_to(cr, rng.range(-40, 40), rng.range(-30, 30));
            setc(cr, hex(0x9ac8e8), 0.6);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        for (int i = 0; i < 90; ++i) {
            double x = rng.range(0, w), y = rng.range(0, h);
            star(cr, x, y, rng.range(2, 5), 1, 4, 0);
            setc(cr, {1, 1, 1}, 0.95);
            cairo_fill(cr);
        }
    } else {  // future: floor panels with glowing seams
        // The panels divide the 1024 by 600 picture exactly, into 8 columns of 128 and 5 rows of
        // 120, so none is cut at an edge.
        for (double x = 0; x < w; x += 128)
            for (double y = 0; y < h; y += 120) {
                roundRect(cr, x + 3, y + 3, 122, 114, 8);
                setc(cr, lighten(P.g1, 0.06));
                cairo_fill_preserve(cr);
                setc(cr, darken(P.g1, 0.4));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                for (int sx : {0, 1})
                    for (int sy : {0, 1}) {
                        // The screws are 12 in from the panel cell's sides: 12 + 104 = 116 is 128
                        // - 12, and 12 + 96 = 108 is 120 - 12.
                        cairo_arc(cr, x + 12 + sx * 104, y + 12 + sy * 96, 2.5, 0, 2 * M_PI);
                        setc(cr, hex(0x8a90c0));
                        cairo_fill(cr);
                    }
            }
        for (int i = 0; i < 8; ++i) {
            // The seam is centred 1.5 past a panel boundary and covers 0.5 to 2.5, so it falls in
            // the gap before the panel, whose fill starts at 3. The same row or column can be
            // picked twice; the line is then simply drawn over itself.
            double y = 120 * rng.irange(0, 4) + 1.5;
            line(cr, 0, y, w, y, 2, P.detail);
            double x = 128 * rng.irange(0, 7) + 1.5;
            line(cr, x, 0, x, h, 2, hex(0xff3df0));
        }
    }
}

// material of the border margins; features are placed by world position with
// a period of 1024 points across and 600 up, so neighbouring pieces agree. It is
// also mirror-symmetric about x = 250 (cells of 64 start there, cell 15 - p mirrors
// cell p), because the right side strip is the left one drawn mirrored.
void drawBorderMaterial(cairo_t* cr, const std::string& st, double wx0, double wy0, double w,
                        double h) {
    Pal P = palette(st);
    setc(cr, P.border);
    cairo_paint(cr);
    // Sixteen cells of 64 make the 1024 period across and ten of 60 make the 600 period up.
    // Changing a cell size means changing the wrap numbers below with it.
    const double cellW = 64, cellH = 60, axis = 250;
    // Features reach up to about 40 beyond their cell, so cells outside the piece must be drawn
    // too. One cell before the start and spare ones at the end cover this; without them, trees
    // crossing a joint would be cut off on one side of it.
    int cellsX = int(std::ceil(w / cellW)) + 3, cellsY = int(std::ceil(h / cellH)) + 3;
    int cx0 = int(std::floor((wx0 - axis) / cellW)) - 1, cy0 = int(std::floor(wy0 / cellH)) - 1;
    // Features overlap and mostly hide what is below them, so the drawing order must be the same
    // in each piece. Walking the cells by rising world position ensures that for pieces that share
    // a joint.
    for (int j = 0; j < cellsY; ++j)
        for (int i = 0; i < cellsX; ++i) {
            int gx = cx0 + i, gy = cy0 + j;
            // The remainder of a negative number is negative in C++, hence the second step: cell
            // -5 gives -5 + 16 = 11. Cells left of the axis and the backdrop's negative start
            // depend on it.
            int px = ((gx % 16) + 16) % 16, py = ((gy % 10) + 10) % 10;
            const bool mirrored = px >= 8;
            // Seeding by the wrapped cell alone makes a cell look the same in whichever piece
            // draws it. The folded column is at most 7, and 7 * 131 = 917 is below 7919, so the 80
            // different cells get 80 different seeds.
            Rng rng(uint64_t((mirrored ? 15 - px : px) * 131 + py * 7919 + 17));
            for (int k = 0; k < 2; ++k) {
                double ox = rng.range(0, cellW), oy = rng.range(0, cellH);
                // Example of the mirror: column 4 puts a feature at 256 + ox right of the axis.
                // Column -5 wraps to 11, folds to the same seed and gives -320 + 64 - ox, which is
                // 256 + ox left of it. World y points up, so it is subtracted from the canvas
                // height.
                double x = axis + gx * cellW + (mirrored ? cellW - ox : ox) - wx0,
                       y = h - (gy * cellH + oy - wy0);
                // Drawn before the stage is looked at, so the numbers are taken in the same order
                // for each stage and only the shape differs.
                double r = rng.range(22, 40);
                if (st == "land") {  // tree crowns
                    cairo_arc(cr, x + 4, y + 5, r, 0, 2 * M_PI);
                    setc(cr, {0, 0, 0}, 0.2);
                    cairo_fill(cr);
                    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
                    setc(cr, k ? P.border2 : hex(0x2a6a32));
                    cairo_fill_preserve(cr);
                    setc(cr, darken(P.border, 0.4));
                    cairo_set_line_width(cr, 2.5);
                    cairo_stroke(cr);
                    cairo_arc(cr, x - r * 0.3, y - r * 0.3, r * 0.4, 0, 2 * M_PI);
                    setc(cr, hex(0x5ab04a), 0.7);
                    cairo_fill(cr);
                } else if (st == "desert") {  // rocks
                    // The scale flattens the rock to 1.04 r by 0.72 r; restoring it before the
                    // stroke keeps the outline's width even.
                    cairo_save(cr);
                    cairo_translate(cr, x, y);
                    cairo_scale(cr, 1.3, 0.9);
                    cairo_arc(cr, 0, 0, r * 0.8, 0, 2 * M_PI);
                    cairo_restore(cr);
                    setc(cr, k ? P.border2 : darken(P.border, 0.15));
                    cairo_fill_preserve(cr);
                    setc(cr, darken(P.border, 0.45));
                    cairo_set_line_width(cr, 2.5);
                    cairo_stroke(cr);
                } else if (st == "ice") {  // snow drifts
                    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
                    setc(cr, k ? hex(0xffffff) : P.border2);
                    cairo_fill_preserve(cr);
                    setc(cr, hex(0x7ab0d8));
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                } else {  // machinery: lights and vents
                    roundRect(cr, x - r * 0.6, y - r * 0.4, r * 1.2, r * 0.8, 6);
                    setc(cr, P.border2);
                    cairo_fill_preserve(cr);
                    setc(cr, hex(0x111322));
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                    cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
                    setc(cr, k ? P.detail : hex(0xff3df0));
                    cairo_fill(cr);
                }
            }
        }
}

constexpr double kEdge = 18;  // width of the strip that frames the field

// the border edge that faces the field; side: 0 field above (bottom strip),
// 1 field below (top strip), 2 field to the right (left side strip). A strip that
// turns a corner runs on over the side strip's width and closes its outer end there;
// elsewhere only its long sides are outlined, so pieces meet without a seam.
void drawFieldEdge(cairo_t* cr, const std::string& st, double w, double h, int side, double x0,
                   double x1, bool cornerLeft, bool cornerRight) {
    Pal P = palette(st);
    const double t = kEdge;
    cairo_save(cr);
    setc(cr, P.edge);
    // The side strip's band runs along its right edge for the full height; x0, x1 and the corner
    // flags have no effect on it.
    if (side == 2) {
        cairo_rectangle(cr, w - t, 0, t, h);
        cairo_fill(cr);
    } else {
        // For side 0 the field lies above, so the band is at canvas y 0; for side 1 it lies below
        // and the band ends at h. x0 and x1 must already include the corner widths.
        cairo_rectangle(cr, x0, side == 0 ? 0 : h - t, x1 - x0, t);
        cairo_fill(cr);
    }
    if (side == 2) {
        line(cr, w - t, 0, w - t, h, 3, INK);
        line(cr, w, 0, w, h, 3, INK);
    } else {
        const double inner = side == 0 ? 0 : h, outer = side == 0 ? t : h - t;
        // At a corner the line next to the field stops t short, because there the side strip's
        // band meets this one and a full line would cut across the join. The outer line keeps its
        // full length, so the frame's outside stays closed.
        line(cr, x0 + (cornerLeft ? t : 0), inner, x1 - (cornerRight ? t : 0), inner, 3, INK);
        line(cr, x0, outer, x1, outer, 3, INK);
        if (cornerLeft) line(cr, x0, inner, x0, outer, 3, INK);
        if (cornerRight) line(cr, x1, inner, x1, outer, 3, INK);
    }
    cairo_restore(cr);
}

// Makes the frame for one margin piece. wx0 and wy0 are the world position of its lower left
// corner and choose the material; fieldX0 and fieldX1 are where the field begins and ends within
// the piece. The callback copies its arguments, as it runs after this function has returned.
FrameDef borderPiece(const std::string& st, const std::string& name, int w, int h, double wx0,
                     double wy0, int side, double fieldX0, double fieldX1, bool cornerLeft = false,
                     bool cornerRight = false) {
    return {name, w, h, [=](cairo_t* cr, double W, double H) {
                drawBorderMaterial(cr, st, wx0, wy0, W, H);
                // At a corner the band is lengthened by the width of the side strip's band. In the
                // bottom left piece the field starts at 250, so the band starts at 232, just where
                // border_side has its own band from 232 to 250.
                drawFieldEdge(cr, st, W, H, side, fieldX0 - (cornerLeft ? kEdge : 0),
                              fieldX1 + (cornerRight ? kEdge : 0), cornerLeft, cornerRight);
            }};
}

// Vertices start at 30 degrees and step by 60, so one lies at 90 and one at 270 and the gem stands
// on a point. radialFill leaves the hexagon as the current path, which the stroke then outlines.
void drawGemLocal(cairo_t* cr, double cx, double cy, double r, RGB c) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 6; ++i)
        p.push_back({cx + r * cos(i * M_PI / 3 + M_PI / 6), cy + r * sin(i * M_PI / 3 + M_PI / 6)});
    polyPath(cr, p);
    radialFill(cr, r, c);
    setc(cr, INK);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// ------------------------------------------------------------ in-play screen pieces
std::vector<FrameDef> stageScene(const std::string& st) {
    Pal P = palette(st);
    RGB ui = P.ui;
    std::vector<FrameDef> f;
    auto btn = [&](const std::string& name, const std::string& label, RGB c,
                   const std::string& icon = "") {
        // The names come in as references but are copied into the callback, which is needed
        // because it runs long after btn has returned.
        f.push_back({name, 140, 64, [=](cairo_t* cr, double w, double h) {
                         button(cr, w, h, c, "", 0);
                         if (icon.empty())
                             text(cr, label, F_COMIC_BOLD, 28, w / 2, h / 2 - 2, {1, 1, 1}, INK,
                                  3.2, w - 24);
                         else {
                             // The icon is centred at x = 30, so the label moves 16 right of the
                             // middle and gets 62 instead of 24 taken off its width.
                             drawIcon(cr, icon, 30, h / 2 - 2, 30, {1, 1, 1});
                             text(cr, label, F_COMIC_BOLD, 25, w / 2 + 16, h / 2 - 2, {1, 1, 1},
                                  INK, 3, w - 62);
                         }
                     }});
    };
    btn("button_next.png", "Next", hex(0x3fbf4a), "arrow_right");
    btn("button_retry.png", "Retry", hex(0xff9a1a), "retry");
    btn("button_quit.png", "Quit", hex(0xe8404a), "cross");
    btn("button_shop.png", "Shop", hex(0x3f8ae8), "cart");
    btn("button_resume.png", "Resume", hex(0x3fbf4a), "play");
    btn("button_use.png", "Use it!", hex(0x3fbf4a), "check");
    btn("button_nothanks.png", "No thanks", hex(0x9a9aa8));
    btn("button_cancel.png", "Cancel", hex(0xe8404a), "cross");
    btn("button_facebook.png", "Share", hex(0x3b5998), "f");
    btn("button_twitter.png", "Tweet", hex(0x1da1f2), "bird");
    auto roundIcon = [&](const std::string& name, int s, RGB c, const std::string& icon, RGB ic) {
        // The frame is square, so w stands in for the height too. The icon is placed 1 below the
        // ball's centre.
        f.push_back({name, s, s, [=](cairo_t* cr, double w, double) {
                         ball(cr, w / 2, w / 2, w / 2 - 1, c, 3.5);
                         drawIcon(cr, icon, w / 2, w / 2 + 1, w * 0.52, ic);
                     }});
    };
    roundIcon("button_pause.png", 72, ui, "pause", {1, 1, 1});
    roundIcon("button_troli.png", 72, hex(0x3f8ae8), "cart", {1, 1, 1});
    f.push_back({"icon_gem.png", 50, 50, [](cairo_t* cr, double w, double) {
                     drawGemLocal(cr, w / 2, w / 2, 21, hex(0x3ddc84));
                 }});
    f.push_back({"icon_life.png", 50, 50, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "heart", w / 2, w / 2, 46, hex(0xff3d5a));
                 }});
    f.push_back({"icon_guide.png", 50, 50, [](cairo_t* cr, double w, double h) {
                     // Three dots at (8, 40), (19, 31) and (30, 22) climb towards the arrowhead in
                     // the upper right corner.
                     for (int k = 0; k < 3; ++k) {
                         cairo_arc(cr, 8 + k * 11, h - 10 - k * 9, 4, 0, 2 * M_PI);
                         fillStroke(cr, {1, 1, 1}, 2);
                     }
                     polyPath(cr, {{30, 10}, {46, 6}, {42, 22}});
                     fillStroke(cr, hex(0xffe14d), 2.5);
                     (void)w;
                 }});
    // The picture is chosen by the text in what; anything other than invisible, magnet or clone
    // falls into the last branch and gets the bomb.
    auto pu = [&](const std::string& name, RGB c, const std::string& what) {
        f.push_back({name, 100, 100, [=](cairo_t* cr, double w, double) {
                         ball(cr, w / 2, w / 2, w / 2 - 2, c, 4);
                         if (what == "invisible") {
                             // a faint hero inside a bright dashed ring: clearly lit at full
                             // opacity, unlike the dimmed look of an icon with none owned
                             cairo_save(cr);
                             heroWithFace(cr, w / 2, w / 2, 28, "pu", 1);
                             cairo_restore(cr);
                             // A disc in the button's own colour at half opacity goes over the
                             // hero, which makes the hero faint while the icon as a whole stays
                             // solid.
                             cairo_arc(cr, w / 2, w / 2, 30, 0, 2 * M_PI);
                             setc(cr, c, 0.5);
                             cairo_fill(cr);
                             const double dashes[] = {7, 5};
                             cairo_set_dash(cr, dashes, 2, 0);
                             cairo_arc(cr, w / 2, w / 2, 34, 0, 2 * M_PI);
                             setc(cr, {1, 1, 1});
                             cairo_set_line_width(cr, 4);
                             cairo_stroke(cr);
                             // The dash pattern stays set in the context until it is changed, so
                             // without this the outlines of the stars below would be dashed.
                             cairo_set_dash(cr, nullptr, 0, 0);
                             for (int k = 0; k < 3; ++k) {
                                 // 2.1 radians is close to a third of a turn, so the three stars
                                 // are spread evenly. The sine is subtracted because y points down
                                 // here.
                                 star(cr, w / 2 + 30 * cos(0.8 + k * 2.1),
                                      w / 2 - 30 * sin(0.8 + k * 2.1), 8, 3, 4);
                                 fillStroke(cr, hex(0xfff27a), 1.5);
                             }
                         } else if (what == "magnet") {
                             heroWithFace(cr, w / 2, w / 2, 24, "pu", 2);
                             drawIcon(cr, "bolt", w / 2 + 26, w / 2 - 24, 26, hex(0xfff27a));
                             drawIcon(cr, "bolt", w / 2 - 26, w / 2 + 22, 22, hex(0xfff27a));
                         } else if (what == "clone") {
                             // The dark copy comes first and is moved down and right, the hero up
                             // and left, so the hero covers part of it and the pair stays near the
                             // middle.
                             cairo_arc(cr, w / 2 + 12, w / 2 + 6, 24, 0, 2 * M_PI);
                             setc(cr, hex(0x2a1a40), 0.6);
                             cairo_fill(cr);
                             heroWithFace(cr, w / 2 - 8, w / 2 - 4, 24, "happy", 2);
                         } else {
                             cairo_save(cr);
                             // The bomb is laid out in a box of 64; this centres the box in the
                             // icon, so the ball at (32, 36) lands at (50, 54).
                             cairo_translate(cr, w / 2 - 32, w / 2 - 32);
                             cairo_scale(cr, 1.0, 1.0);
                             ball(cr, 32, 36, 22, hex(0x3a3a48), 3);
                             line(cr, 32, 14, 42, 4, 3, hex(0x9c6b3c));
                             star(cr, 44, 4, 8, 3.5, 7);
                             fillStroke(cr, hex(0xffb31a), 1.5);
                             cairo_restore(cr);
                         }
                     }});
    };
    pu("icon_pu_invisible.png", hex(0x1f8fe0), "invisible");
    pu("icon_pu_magnet.png", hex(0xff6a3d), "magnet");
    pu("icon_pu_clone.png", hex(0x8a5ad0), "clone");
    pu("icon_pu_bom.png", hex(0xffc93d), "bom");
    f.push_back({"tittle_box.png", 720, 120, [=](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 30, darken(ui, 0.2), 5);
                 }});
    f.push_back({"box_dialog.png", 600, 400, [=](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 36, lighten(ui, 0.15), 6);
                     // The lighter area starts at 70 and is h - 150 = 250 high, which leaves 70
                     // clear above it and 80 below.
                     roundRect(cr, 24, 70, w - 48, h - 150, 20);
                     setc(cr, {1, 1, 1}, 0.25);
                     cairo_fill(cr);
                 }});
    f.push_back({"text_success.png", 420, 86, [](cairo_t* cr, double w, double h) {
                     text(cr, "Level Clear!", F_COMIC_BOLD, 58, w / 2, h / 2, hex(0xffe14d), INK, 5,
                          w - 20);
                 }});
    f.push_back({"text_fail.png", 420, 86, [](cairo_t* cr, double w, double h) {
                     text(cr, "Oh no...", F_COMIC_BOLD, 58, w / 2, h / 2, hex(0xff6a5a), INK, 5,
                          w - 20);
                 }});
    // low enough that the top star stays clear of the title above the frame
    f.push_back({"star_frame.png", 300, 96, [](cairo_t* cr, double w, double h) {
                     const double sp[3][2] = {
                         {35, 30}, {150, 61}, {265, 30}};  // y up, as the dialog places stars
                     for (auto& s : sp) {
                         // Subtracting from the height of 96 turns the table's y up into canvas y:
                         // 61 becomes 35 and 30 becomes 66, so the middle star stands 31 higher.
                         // These points have to match the places where the dialog puts the earned
                         // stars.
                         star(cr, s[0], h - s[1], 34, 15, 5);
                         fillStroke(cr, hex(0x5a4a3a), 4, INK, 0.55);
                     }
                     (void)w;
                 }});
    f.push_back({"star_sine.png", 70, 70, [](cairo_t* cr, double w, double) {
                     star(cr, w / 2, w / 2 + 2, 32, 14, 5);
                     fillStroke(cr, hex(0xffd23d), 4);
                     star(cr, w / 2 - 6, w / 2 - 4, 10, 4, 4, 0);
                     setc(cr, {1, 1, 1}, 0.9);
                     cairo_fill(cr);
                 }});
    f.push_back({"pause_bg.png", 820, 380, [=](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 40, lighten(ui, 0.1), 6);
                     text(cr, "Paused", F_COMIC_BOLD, 40, 170, 48, {1, 1, 1}, INK, 3.5);
                 }});
    f.push_back({"box_tiptrick.png", 300, 200, [=](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 22, hex(0xfff4c8), 4);
                     text(cr, "Tip", F_COMIC_BOLD, 24, 40, 22, hex(0xff9a1a), INK, 2.5);
                 }});
    f.push_back({"revive_bg.png", 1024, 600, [=](cairo_t* cr, double w, double h) {
                     cairo_pattern_t* g =
                         cairo_pattern_create_radial(w / 2, h / 2, 50, w / 2, h / 2, w * 0.7);
                     RGB a = lighten(ui, 0.5), b = darken(ui, 0.35);
                     cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
                     cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
                     cairo_set_source(cr, g);
                     cairo_paint(cr);
                     cairo_pattern_destroy(g);
                     // Twenty-four rays start 15 degrees apart and are 7.5 wide, so light and dark
                     // alternate. Their length w = 1024 is more than the 593 or so from the centre
                     // to a corner, so their round ends stay outside the picture.
                     for (int k = 0; k < 24; ++k) {
                         double a0 = k * M_PI / 12;
                         cairo_move_to(cr, w / 2, h / 2);
                         cairo_arc(cr, w / 2, h / 2, w, a0, a0 + M_PI / 24);
                         cairo_close_path(cr);
                         setc(cr, {1, 1, 1}, 0.08);
                         cairo_fill(cr);
                     }
                     text(cr, "Revive!", F_COMIC_BOLD, 44, 130, 50, hex(0xffe14d), INK, 4);
                     heroWithFace(cr, 90, h - 90, 50, "pot", 3);
                 }});
    return f;
}

// Collects pits, the stage's obstacles and the gems into one list and writes each as a body with a
// single fixture. The polygons keep the tables' y up and the body origin as zero; only the
// pictures flip y.
void writeShapes(Ctx& c, const std::string& st) {
    Plist p;
    p.key("bodies");
    p.open("dict");
    struct B {
        std::string name;
        int kind;
        bool sensor;
        double density, friction, restitution;
        std::vector<Prim> outline;
    };
    std::vector<B> bodies;
    // Pits are sensors without weight, friction or bounce, so they report contact without pushing
    // anything back.
    for (auto& d : stagePits()) bodies.push_back({d.name, 0, true, 0, 0, 0, d.outline});
    for (auto& d : stageObstacles(st)) {
        // Surfaces let bodies pass over them and only report contact, so they become sensors with
        // zero in each physical value. The same four kinds go without a shadow in drawObstacle.
        bool surface = d.kind == 1 || d.kind == 2 || d.kind == 3 || d.kind == 9;
        bool movable = d.kind == 4 || d.kind == 5 || d.kind == 6 || d.kind == 8;
        // Kind 5 gets density 3, kinds 4, 6 and 8 get 1.5, and the remaining solid kinds 1. Those
        // last ones also bounce more, with 0.6 against 0.4 for the movable ones.
        double density = surface ? 0 : movable ? (d.kind == 5 ? 3 : 1.5) : 1;
        double restitution = surface ? 0 : movable ? 0.4 : 0.6;
        double friction = surface ? 0 : 0.3;
        bodies.push_back({d.name, d.kind, surface, density, friction, restitution, d.outline});
    }
    const char* gems[4] = {"gem_green", "gem_blue", "gem_red", "gem_gold"};
    // The four gems get the same sensor shape in each stage's file, so the file can be loaded
    // without a shared one for gems. GEM_R is the only size they use.
    for (auto g : gems) {
        // hexagon of the gem picture, one vertex every 60 degrees from 30
        Prim hexagon{Prim::CIRCLE, 0, 0, GEM_R};
        bodies.push_back({g, 0, true, 0, 0, 0, {hexagon}});
    }
    // Sorting by name makes the file's order independent of the order in the tables. Names become
    // dictionary keys below, so pits, obstacles and gems must not share one.
    std::sort(bodies.begin(), bodies.end(), [](const B& a, const B& b) { return a.name < b.name; });
    for (auto& b : bodies) {
        p.key(b.name);
        p.open("dict");
        p.key("anchorpoint");
        // The middle of the picture is the body origin, which matches drawObstacle and drawPit
        // moving to W / 2, H / 2 before they draw.
        p.str("{ 0.5,0.5 }");
        p.key("fixtures");
        p.open("array");
        p.open("dict");
        p.key("density");
        p.real(b.density);
        p.key("filter_categoryBits");
        p.integer(1);
        p.key("filter_groupIndex");
        p.integer(0);
        p.key("filter_maskBits");
        // 65535 has the lower 16 bits set, so the filter excludes no category.
        p.integer(65535);
        p.key("fixture_type");
        p.str("POLYGON");
        p.key("friction");
        p.real(b.friction);
        p.key("id");
        // The kind is written as text in the fixture's id, so the file carries the obstacle's kind
        // along with its shape. Pits and gems both have 0.
        p.str(std::to_string(b.kind));
        p.key("isSensor");
        p.boolean(b.sensor);
        p.key("polygons");
        p.open("array");
        // Each basic shape becomes its own polygon within the one fixture, so an outline of
        // several shapes does not have to be merged first.
        for (auto& prim : b.outline) {
            p.open("array");
            for (auto& v : primPolygon(prim))
                p.str("{ " + fmtNum(v.first) + "," + fmtNum(v.second) + " }");
            p.close("array");
        }
        p.close("array");
        p.key("restitution");
        p.real(b.restitution);
        p.close("dict");
        p.close("array");
        p.close("dict");
    }
    // Ends the bodies dictionary, so that metadata becomes its neighbour and is not read as one
    // more body.
    p.close("dict");
    p.key("metadata");
    p.open("dict");
    p.key("format");
    p.integer(1);
    p.key("ptm_ratio");
    p.integer(32);
    p.close("dict");
    writeText(c, "marble/terrain/" + st + "/obstaclephysics.plist", p.finish());
}

// Gathers the world frames, then writes the backdrop, the two atlases and the shape file. The
// callbacks copy the stage name and the loop's definition, because they run only when the pictures
// are written and the loop variables are gone by then.
void genStage(Ctx& c, const std::string& st) {
    std::vector<FrameDef> f;
    f.push_back(
        {"bg.png", 1024, 600, [st](cairo_t* cr, double w, double h) { drawGround(cr, st, w, h); }});
    // border pieces: bottom strip y 0..250, top strip above
    // the field, side strips 250 wide per row; world x of the piece start:
    // 0 for the left pieces, 250 + i*1024 for the others (period 1024)
    f.push_back(
        borderPiece(st, "border_bottom_left.png", 1274, 250, 0, 0, 0, 250, 1274, true, false));
    // Covers world x 250 to 1274, one period, so copies placed side by side continue each other.
    // The left piece is 250 + 1024 = 1274 wide and shows the same material from its own x = 250
    // on.
    f.push_back(borderPiece(st, "border_bottom_center.png", 1024, 250, 250, 0, 0, 0, 1024));
    f.push_back(
        borderPiece(st, "border_bottom_right.png", 1274, 250, 250, 0, 0, 0, 1024, false, true));
    // The top strip starts at 250 + 600 = 850 for a field one screen high. Each further row adds
    // 600, one full period, so the same picture fits above a field of any number of rows.
    f.push_back(borderPiece(st, "border_left.png", 1274, 250, 0, 850, 1, 250, 1274, true, false));
    f.push_back(borderPiece(st, "border_center.png", 1024, 250, 250, 850, 1, 0, 1024));
    f.push_back(borderPiece(st, "border_right.png", 1274, 250, 250, 850, 1, 0, 1024, false, true));
    // One row of the side strip, 600 high, repeats without a seam. The last two zeros are the
    // field's extent, which side 2 does not use.
    f.push_back(borderPiece(st, "border_side.png", 250, 600, 0, 250, 2, 0, 0));
    for (auto& d : stagePits()) {
        auto [hx, hy] = outlineExtent(d.outline);
        // 14 extra on each side hold the 11 of the rim that lie outside the outline, plus a little
        // for smooth edges.
        int w = int(2 * hx + 28), h = int(2 * hy + 28);
        f.push_back({d.name + ".png", w, h,
                     [st, d](cairo_t* cr, double W, double H) { drawPit(cr, st, d, W, H); }});
    }
    // k is both the number in the frame's name and the frame argument of drawPitAnim, which
    // expects 1 to 6.
    for (int k = 1; k <= 6; ++k)
        f.push_back({"pitanim_" + std::to_string(k) + ".png", 240, 240,
                     [st, k](cairo_t* cr, double w, double) { drawPitAnim(cr, st, k, w); }});
    for (auto& d : stageObstacles(st)) {
        auto [hx, hy] = outlineExtent(d.outline);
        // 8 extra on each side hold the widest edge, 6 outside the outline at the pond, and the
        // shadow moved by (4, 5). A wider stroke or a longer shadow needs a larger margin here.
        int w = int(2 * hx + 16), h = int(2 * hy + 16);
        f.push_back({d.name + ".png", w, h,
                     [st, d](cairo_t* cr, double W, double H) { drawObstacle(cr, st, d, W, H); }});
    }
    f.push_back({"icon_revive_target.png", 120, 120, [](cairo_t* cr, double w, double) {
                     double c = w / 2;
                     for (int k = 0; k < 3; ++k) {
                         cairo_new_path(cr);
                         // The rings have radii 54, 38 and 22. Each is stroked 8 wide in ink and
                         // then 4.5 wide in colour on the same path, which leaves 1.75 of ink on
                         // both sides.
                         cairo_arc(cr, c, c, c - 6 - k * 16, 0, 2 * M_PI);
                         setc(cr, INK, 0.6);
                         cairo_set_line_width(cr, 8);
                         cairo_stroke_preserve(cr);
                         setc(cr, k % 2 ? RGB{1, 1, 1} : hex(0xff4a5a));
                         cairo_set_line_width(cr, 4.5);
                         cairo_stroke(cr);
                     }
                     heart(cr, c, c, 12);
                     fillStroke(cr, hex(0xff4a5a), 2.5);
                 }});
    // The gameplay screen's backdrop behind a board smaller than the window: the margin's
    // material at the starting zoom (0.5), lined up with a one-screen board in the middle.
    writeImage(c, "marble/terrain/" + st + "/backdrop.png", 1024, 600,
               [st](cairo_t* cr, double w, double h) {
                   // A one-screen board with margins is 250 + 1024 + 250 = 1524 by 1100 points, or
                   // 762 by 550 at half size. Centred in 1024 by 600 it leaves 131 and 25 around
                   // it, so the picture starts at world (-262, -50) and covers 2048 by 1200.
                   cairo_scale(cr, 0.5, 0.5);
                   drawBorderMaterial(cr, st, -(w - 762) / 2 / 0.5, -(h - 550) / 2 / 0.5, w / 0.5,
                                      h / 0.5);
               });
    writeAtlas(c, "marble/terrain/" + st + "/bgtexture.plist", f, true);
    writeAtlas(c, "marble/terrain/" + st + "/stagescene.plist", stageScene(st));
    writeShapes(c, st);
}

}  // namespace

// The string given here is compared in palette and the draw functions, names the output folder and
// is part of the random seeds. Changing it would therefore change the pictures as well as their
// paths.
void genTerrainLand(Ctx& c) {
    genStage(c, "land");
}
void genTerrainDesert(Ctx& c) {
    genStage(c, "desert");
}
void genTerrainIce(Ctx& c) {
    genStage(c, "ice");
}
void genTerrainFuture(Ctx& c) {
    genStage(c, "future");
}

}  // namespace ag
