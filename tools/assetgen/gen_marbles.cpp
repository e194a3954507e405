// Marbles, faces, power-up animations, gems and the aiming pieces.
#include <cmath>

#include "faces.h"
#include "gen.h"
#include "groups.h"

namespace ag {

// Builds the play pictures as lists of FrameDef, each with a file name, a size and a draw
// callback, and passes each list to writeAtlas; two loose images go through writeImage. The static
// frame functions draw one animation frame from its number f, which they turn into growth,
// rotation or fading, so no frame depends on an earlier one. genMarbles supplies f from its loops,
// and the callbacks capture loop values by copy because they are stored beyond the iteration that
// made them. Colours and names of the gems are parallel arrays joined by index.
static const RGB GEMC[4] = {hex(0x3ddc84), hex(0x3d8bff), hex(0xff3d5a), hex(0xffc93d)};
// Entry k belongs to GEMC[k], so both arrays must keep the same order.
static const char* GEMN[4] = {"gem_green", "gem_blue", "gem_red", "gem_gold"};

// gem outline (shared with the shape files of gen_terrain.cpp: a hexagon of
// radius 18 points, see terrain.h gemPolygon)
void drawGem(cairo_t* cr, double cx, double cy, double r, RGB c) {
    // Corners sit at 30, 90, 150 degrees and so on. As cairo's y runs down, corner 0 is lower
    // right, 1 is the bottom tip, 3 is upper left and 4 is the top tip.
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 6; ++i)
        p.push_back({cx + r * cos(i * M_PI / 3 + M_PI / 6), cy + r * sin(i * M_PI / 3 + M_PI / 6)});
    polyPath(cr, p);
    // Runs from light at the upper left to dark at the lower right, which sets the side of the
    // highlights below.
    cairo_pattern_t* g = cairo_pattern_create_linear(cx - r, cy - r, cx + r, cy + r);
    RGB a = lighten(c, 0.5), d = darken(c, 0.35);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, d.r, d.g, d.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // cairo_set_source holds its own reference, so this drops only the one from the create call.
    cairo_pattern_destroy(g);
    setc(cr, INK);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // facets
    std::vector<std::pair<double, double>> in;
    // The same angles at half the radius put in[i] on the line from the centre to p[i], so the six
    // edges drawn below run straight outward.
    for (int i = 0; i < 6; ++i)
        in.push_back({cx + r * 0.5 * cos(i * M_PI / 3 + M_PI / 6),
                      cy + r * 0.5 * sin(i * M_PI / 3 + M_PI / 6)});
    polyPath(cr, in);
    setc(cr, lighten(c, 0.3), 0.8);
    cairo_fill_preserve(cr);
    setc(cr, INK, 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i)
        line(cr, in[i].first, in[i].second, p[i].first, p[i].second, 1.0, darken(c, 0.3));
    // The facet between corners 3 and 4, the upper left one, catches the light. The order inner,
    // inner, outer, outer keeps the quadrilateral from crossing itself.
    polyPath(cr, {{in[3].first, in[3].second},
                  {in[4].first, in[4].second},
                  {p[4].first, p[4].second},
                  {p[3].first, p[3].second}});
    setc(cr, {1, 1, 1}, 0.55);
    cairo_fill(cr);
    star(cr, cx - r * 0.35, cy - r * 0.35, r * 0.28, r * 0.07, 4, 0);
    setc(cr, {1, 1, 1}, 0.95);
    cairo_fill(cr);
}

static void swirl(cairo_t* cr, double cx, double cy, double r, RGB c, double phase, double alpha) {
    for (int k = 0; k < 3; ++k) {
        // Without an empty path, cairo_arc would join a leftover current point to the arc with a
        // straight line.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r * (0.62 + 0.14 * k), phase + k * 2.1, phase + k * 2.1 + 1.8);
        setc(cr, c, alpha);
        cairo_set_line_width(cr, r * 0.08);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// invisible: ghostly dashed ring of sparkles, growing over 8 frames
static void invisibleFrame(cairo_t* cr, double w, double, int f /*1..9, 9 = rotate*/) {
    // t grows from 1/8 to 1 and stops at frame 8, so the ring starts at 0.475 of its full radius.
    // Nothing else here reads f, so frame 9 looks like frame 8.
    double c = w / 2, t = std::min(f, 8) / 8.0;
    double r = w * 0.42 * (0.4 + 0.6 * t);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r * 0.5, c, c, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.8, 0.95, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.8, 0.95, 1, 0.45 * t + 0.1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    double dashes[] = {10, 8};
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    setc(cr, hex(0xe8f7ff), 0.9);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int k = 0; k < 6; ++k) {
        // Adding t turns the six sparkles as the ring grows, from 0.125 to 1 radian.
        double a = k * M_PI / 3 + t;
        star(cr, c + r * cos(a), c + r * sin(a), 7 * t + 3, 2, 4, 0);
        setc(cr, {1, 1, 1}, 0.95);
        cairo_fill(cr);
    }
}

// magnet (Force Energy): red-blue energy field, twice the hero's size
static void magnetFrame(cairo_t* cr, double w, double, int f) {
    // Size stops growing at frame 8, but swirls and bolts turn with f itself, so frame 9 has the
    // size of frame 8 and is turned further. The two swirls get opposite phases and rotate against
    // each other.
    double c = w / 2, t = std::min(f, 8) / 8.0;
    double r = w * 0.46 * (0.35 + 0.65 * t);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r * 0.3, c, c, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.5, 0.2, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 0.8, 1, 0.35, 0.2, 0.25 * t + 0.05);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.85, 0.3, 0.5 * t + 0.1);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    swirl(cr, c, c, r, hex(0xffe14d), f * 0.5, 0.9);
    swirl(cr, c, c, r * 0.8, hex(0xff5a3d), -f * 0.5, 0.8);
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4 + f * 0.2;
        drawIcon(cr, "bolt", c + r * 0.92 * cos(a), c + r * 0.92 * sin(a), 16 * t + 6,
                 hex(0xfff27a));
    }
}

// The two frames differ only in the angle of the five blobs. The shift of 0.6 is about half their
// spacing of 1.26 radians, so frame 2 puts them between their places in frame 1.
static void shadowFrame(cairo_t* cr, double w, double, int f) {
    double c = w / 2, r = w * 0.44;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r * 0.4, c, c, r);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.3, 0.1, 0.5, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.3, 0.1, 0.5, 0.45);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    for (int k = 0; k < 5; ++k) {
        double a = k * 2 * M_PI / 5 + (f == 2 ? 0.6 : 0);
        cairo_save(cr);
        cairo_translate(cr, c + r * 0.82 * cos(a), c + r * 0.82 * sin(a));
        cairo_rotate(cr, a);
        cairo_scale(cr, 1.6, 0.7);
        cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
        // Cairo stores path points already transformed, so the circle built under the scale stays
        // an ellipse, 11.2 by 4.9 in half axes, when it is filled after the restore.
        cairo_restore(cr);
        setc(cr, hex(0x6a3fb5), 0.85);
        cairo_fill(cr);
    }
}

// Body, cap and fuse are the same in the three frames. Only the spark depends on f: its radius
// goes 7.5, 9, 6, and frame 2 is yellow instead of orange.
static void bomFrame(cairo_t* cr, double w, double h, int f) {
    double cx = w / 2, cy = h / 2 + 4, r = w * 0.34;
    ball(cr, cx, cy, r, hex(0x3a3a48), 3);
    roundRect(cr, cx - 7, cy - r - 7, 14, 10, 3);
    fillStroke(cr, hex(0x9a9aa8), 2.5);
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - r - 7);
    cairo_curve_to(cr, cx + 4, cy - r - 16, cx + 12, cy - r - 12, cx + 14, cy - r - 18);
    setc(cr, hex(0x9c6b3c));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    double sr = f == 2 ? 9 : f == 3 ? 6 : 7.5;
    star(cr, cx + 14, cy - r - 18, sr, sr * 0.4, 6 + f, f * 0.4);
    fillStroke(cr, f == 2 ? hex(0xffe14d) : hex(0xff8c1a), 1.5);
}

// The radius grows from about 0.36 to 1 times its full value over seven frames. Opacity stays 1 up
// to frame 5 and then drops to 0.65 and 0.30.
static void blowFrame(cairo_t* cr, double w, double, int f) {
    double c = w / 2, t = f / 7.0;
    double r = w * 0.48 * (0.25 + 0.75 * t);
    double alpha = f <= 5 ? 1.0 : 1.0 - (f - 5) * 0.35;
    // The constant seed gives the puffs the same angles and proportions in each frame, so they
    // swell in place instead of jumping about.
    Rng rng(uint64_t(77));
    // puffs
    for (int k = 0; k < 10; ++k) {
        double a = k * 2 * M_PI / 10 + rng.range(-0.2, 0.2), d = r * rng.range(0.55, 0.75);
        cairo_arc(cr, c + d * cos(a), c + d * sin(a), r * rng.range(0.25, 0.38), 0, 2 * M_PI);
        // The puffs turn from orange to grey at frame 5, the two stars one frame later, so fire
        // gives way to smoke from the outside in.
        setc(cr, f >= 5 ? hex(0x8a8a90) : hex(0xff7a1a), alpha * 0.95);
        cairo_fill(cr);
    }
    star(cr, c, c, r * 0.95, r * 0.55, 12, t);
    fillStroke(cr, f >= 6 ? hex(0xb0b0b8) : hex(0xffb31a), 3, INK, alpha);
    star(cr, c, c, r * 0.62, r * 0.36, 10, -t);
    setc(cr, f >= 6 ? hex(0xd8d8e0) : hex(0xfff07a), alpha);
    cairo_fill(cr);
    // The white flash belongs to the first three frames only.
    if (f <= 3) {
        cairo_arc(cr, c, c, r * 0.25, 0, 2 * M_PI);
        setc(cr, {1, 1, 1}, 0.9);
        cairo_fill(cr);
    }
}

void genMarbles(Ctx& c) {
    // ---- marble/polos/marbles: the bare marbles, faces, shadow, wing, start marker
    std::vector<FrameDef> m;
    m.push_back({"hero.png", HERO, HERO,
                 [](cairo_t* cr, double w, double) { heroBall(cr, w / 2, w / 2, w / 2); }});
    for (int t = 1; t <= 3; ++t) {
        int s = marbleSize(t);
        m.push_back(
            {"marble_" + std::to_string(t) + ".png", s, s,
             [t](cairo_t* cr, double w, double) { marbleBall(cr, t, w / 2, w / 2, w / 2); }});
    }
    // The fade to zero at the rim avoids a hard edge: at width 90 the opacity is 0.55 up to 22.5
    // pixels from the centre, 0.4 at 40.5 and 0 at 45.
    m.push_back({"marble_shadow.png", 90, 90, [](cairo_t* cr, double w, double) {
                     cairo_arc(cr, w / 2, w / 2, w / 2, 0, 2 * M_PI);
                     cairo_pattern_t* g =
                         cairo_pattern_create_radial(w / 2, w / 2, w * 0.25, w / 2, w / 2, w / 2);
                     cairo_pattern_add_color_stop_rgba(g, 0, 0.1, 0.05, 0.15, 0.55);
                     cairo_pattern_add_color_stop_rgba(g, 0.8, 0.1, 0.05, 0.15, 0.4);
                     cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.05, 0.15, 0.0);
                     cairo_set_source(cr, g);
                     cairo_fill(cr);
                     cairo_pattern_destroy(g);
                 }});
    m.push_back({"marble_wing.png", 170, 70, [](cairo_t* cr, double w, double h) {
                     // One wing is described for the right side, and the scale by -1 mirrors it
                     // about the centre. Its points start 22 from the middle, which leaves a gap
                     // between the wings.
                     for (int s : {-1, 1}) {
                         cairo_save(cr);
                         cairo_translate(cr, w / 2, h / 2);
                         cairo_scale(cr, s, 1);
                         cairo_new_path(cr);
                         cairo_move_to(cr, 22, 4);
                         cairo_curve_to(cr, 40, -30, 70, -34, 82, -26);
                         cairo_curve_to(cr, 78, -14, 72, -8, 64, -4);
                         cairo_curve_to(cr, 70, 2, 66, 8, 56, 10);
                         cairo_curve_to(cr, 58, 16, 50, 22, 40, 20);
                         cairo_close_path(cr);
                         fillStroke(cr, {1, 1, 1}, 3);
                         for (int k = 0; k < 2; ++k) {
                             cairo_new_path(cr);
                             cairo_move_to(cr, 34 + k * 4, 8 + k * 4);
                             cairo_line_to(cr, 62 - k * 8, -6 + k * 10);
                             setc(cr, hex(0xb8d8f0));
                             cairo_set_line_width(cr, 2);
                             cairo_stroke(cr);
                         }
                         cairo_restore(cr);
                     }
                 }});
    m.push_back({"hero_start.png", 136, 136, [](cairo_t* cr, double w, double) {
                     double c = w / 2;
                     double dashes[] = {14, 10};
                     cairo_set_dash(cr, dashes, 2, 0);
                     cairo_arc(cr, c, c, c - 6, 0, 2 * M_PI);
                     setc(cr, INK, 0.6);
                     cairo_set_line_width(cr, 8);
                     // Keeping the path lets the narrower yellow stroke follow the same dashes,
                     // with (8 - 4.5) / 2 = 1.75 of dark rim on either side.
                     cairo_stroke_preserve(cr);
                     setc(cr, hex(0xfff27a));
                     cairo_set_line_width(cr, 4.5);
                     cairo_stroke(cr);
                     // Dashes are context state and outlast the stroke; the arrowheads' outlines
                     // would be dashed too.
                     cairo_set_dash(cr, nullptr, 0, 0);
                     for (int k = 0; k < 4; ++k) {
                         double a = k * M_PI / 2;
                         // The tip lies at c - 2 and the base at c - 16 from the centre, so the
                         // four heads point outward.
                         polyPath(cr,
                                  {{c + (c - 2) * cos(a), c + (c - 2) * sin(a)},
                                   {c + (c - 16) * cos(a + 0.12), c + (c - 16) * sin(a + 0.12)},
                                   {c + (c - 16) * cos(a - 0.12), c + (c - 16) * sin(a - 0.12)}});
                         fillStroke(cr, hex(0xff9f1c), 2);
                     }
                 }});
    const char* heroEx[] = {"idle", "happy", "pot", "outpot", "pu", "angry", "dead"};
    for (const char* e : heroEx)
        for (int f = 1; f <= 4; ++f) {
            // "idle", "pot" and "outpot" have three frames and the other four expressions have
            // four: 9 + 16 = 25 pictures.
            if (std::string(e) == "idle" && f == 4) continue;
            if ((std::string(e) == "pot" || std::string(e) == "outpot") && f == 4) continue;
            std::string ex = e;
            // Same square as hero.png, so a face laid over the ball on the same centre needs no
            // offset.
            m.push_back({"expression/hero_" + ex + "_" + std::to_string(f) + ".png", HERO, HERO,
                         [ex, f](cairo_t* cr, double, double) { heroFace(cr, ex, f); }});
        }
    for (const char* e : {"pot", "happy"})
        for (int f = 1; f <= 3; ++f) {
            std::string ex = e;
            m.push_back({"expression/marble_" + ex + "_" + std::to_string(f) + ".png", MFACE, MFACE,
                         [ex, f](cairo_t* cr, double, double) { marbleFace(cr, ex, f); }});
        }
    writeAtlas(c, "marble/polos/marbles.plist", m);

    // ---- marble/polos/powerupanimation
    std::vector<FrameDef> p;
    for (int f = 1; f <= 9; ++f) {
        // The ninth frame carries a word instead of a number, so code that counts frames of the
        // growth stops at 8.
        std::string n = f == 9 ? "rotate" : std::to_string(f);
        p.push_back({"invisible_" + n + ".png", 130, 130,
                     [f](cairo_t* cr, double w, double h) { invisibleFrame(cr, w, h, f); }});
        p.push_back({"magnet_" + n + ".png", 210, 210,
                     [f](cairo_t* cr, double w, double h) { magnetFrame(cr, w, h, f); }});
    }
    for (int f = 1; f <= 2; ++f)
        p.push_back({"shadow_" + std::to_string(f) + ".png", 130, 130,
                     [f](cairo_t* cr, double w, double h) { shadowFrame(cr, w, h, f); }});
    for (int f = 1; f <= 3; ++f)
        p.push_back({"bom_" + std::to_string(f) + ".png", 64, 72,
                     [f](cairo_t* cr, double w, double h) { bomFrame(cr, w, h, f); }});
    for (int f = 1; f <= 7; ++f)
        p.push_back({"blow_" + std::to_string(f) + ".png", 220, 220,
                     [f](cairo_t* cr, double w, double h) { blowFrame(cr, w, h, f); }});
    writeAtlas(c, "marble/polos/powerupanimation.plist", p);

    // ---- marble/gem/gems
    std::vector<FrameDef> g;
    // Radius 18 in a 40 pixel frame leaves 2 pixels around the tips, enough for the outer half of
    // the 2.16 wide outline.
    for (int k = 0; k < 4; ++k)
        g.push_back({std::string(GEMN[k]) + ".png", 40, 40, [k](cairo_t* cr, double w, double) {
                         drawGem(cr, w / 2, w / 2, 18, GEMC[k]);
                     }});
    writeAtlas(c, "marble/gem/gems.plist", g);

    // ---- aiming arrow piece and guide dot (image files)
    writeImage(c, "marble/arrow.png", 30, 30, [](cairo_t* cr, double w, double h) {
        // The last point, 6 pixels in from the back corners, notches the tail. The piece points to
        // the right, which is its direction at rotation 0.
        polyPath(cr, {{5, 4}, {w - 4, h / 2}, {5, h - 4}, {11, h / 2}});
        fillStroke(cr, hex(0xffe14d), 2.5);
    });
    writeImage(c, "global/dotarrow.png", 14, 14, [](cairo_t* cr, double w, double) {
        cairo_arc(cr, w / 2, w / 2, w / 2 - 2, 0, 2 * M_PI);
        fillStroke(cr, {1, 1, 1}, 2, INK, 0.9);
    });
}

}  // namespace ag
