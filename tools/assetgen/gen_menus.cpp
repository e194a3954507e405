// Main menu, confirmation dialog, loading screen, stage map, about screen,
// the shared menu background, the studio logo, the preloaded extra images,
// the toast box and the leaderboard panel's layout files.
//
// Frame-to-atlas choices: the daily-bonus dialog is opened by the
// main menu, so its pictures ("main_box_dialog.png", "main_congrats.png",
// "main_empty.png", "main_empty_green.png", "main_icon_gem.png") are in
// scene/mainscene; its OK button "dialog_button_ok.png" is in scene/dialog,
// which the main menu also loads.
#include <algorithm>
#include <cmath>

#include "StageMapMarks.h"
#include "buttons.h"
#include "faces.h"
#include "gen.h"
#include "groups.h"

namespace ag {

namespace {

// Draws the menu pictures and writes them out: the scene functions each collect FrameDef entries,
// a name, a size and a draw callback, and pass them to writeAtlas, while layouts writes loose
// images and the JSON trees that name them by path. roundButton and toggle make such frames for
// mainScene, and skyBackground serves both the main menu and the common scene background. The
// stage map mixes two systems: marks and land borders are design points with y up, cairo's y runs
// down, so heights are turned over as h - y. genMenus calls the groups one after another and draws
// the remaining single images itself.
const RGB SKY1 = hex(0x7fd4ff), SKY2 = hex(0xc8f0ff);

// Paints from back to front over the whole surface: gradient, rays, clouds, hills. The seed
// affects only the clouds, so two backgrounds of one size differ in nothing else.
void skyBackground(cairo_t* cr, double w, double h, uint64_t seed) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, SKY1.r, SKY1.g, SKY1.b);
    cairo_pattern_add_color_stop_rgb(g, 1, SKY2.r, SKY2.g, SKY2.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // sun rays
    for (int k = 0; k < 16; ++k) {
        // Wedges 11.25 degrees wide, one every 22.5. Their centre lies a tenth of the height below
        // the picture, and angles from 0 to pi point down in cairo, so only the upper half of the
        // wheel can show.
        double a = k * M_PI / 8;
        cairo_move_to(cr, w * 0.5, h * 1.1);
        cairo_arc(cr, w * 0.5, h * 1.1, w * 1.2, a, a + M_PI / 16);
        cairo_close_path(cr);
        setc(cr, {1, 1, 1}, 0.08);
        cairo_fill(cr);
    }
    Rng rng(seed);
    for (int i = 0; i < 7; ++i) {  // clouds
        // Cloud centres stay in the upper 45 percent, well above the hills, which start around
        // 0.78 of the height. x may fall near a border, where the cloud is simply cut.
        double x = rng.range(0, w), y = rng.range(20, h * 0.45), s = rng.range(25, 45);
        cairo_new_path(cr);
        // The four circles form one path that is filled once. Filling them one by one at opacity
        // 0.85 would show denser patches where they overlap.
        for (int k = 0; k < 4; ++k)
            cairo_arc(cr, x + k * s * 0.8, y + (k % 2 ? -s * 0.3 : 0), s * (k % 2 ? 0.8 : 0.6), 0,
                      2 * M_PI);
        setc(cr, {1, 1, 1}, 0.85);
        cairo_fill(cr);
    }
    // rolling green hills
    for (int layer = 0; layer < 2; ++layer) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, h);
        // The second layer sits a tenth of the height lower, has longer waves and is drawn over
        // the first, so it reads as the nearer hill. For a height of 600 the two middle lines are
        // at 468 and 528.
        double base = h * (0.78 + 0.1 * layer);
        for (double x = 0; x <= w + 1; x += 8)
            cairo_line_to(cr, x, base - 30 * sin(x / (150.0 + 60 * layer) + layer * 2));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        fillStroke(cr, layer ? hex(0x5fb345) : hex(0x8ad86a), 3);
    }
}

// round button with an icon and a word under it, readable at 1024 x 600
FrameDef roundButton(const std::string& name, int s, RGB c, const std::string& icon,
                     const std::string& label, RGB ic = {1, 1, 1}) {
    // A label adds 8 pixels of height. It also moves the icon up by 0.18 r and shrinks it from
    // 1.05 r to 0.85 r, to leave the lower part of the ball to the word. For s 120, r is 58, the
    // ball's centre is at y 59 and the word at about 91.
    int h = label.empty() ? s : s + 8;
    // Captures by copy, because the returned frame is drawn after the parameters of this call are
    // gone.
    return {name, s, h, [=](cairo_t* cr, double W, double) {
                double r = W / 2 - 2;
                ball(cr, W / 2, r + 1, r, c, 4);
                drawIcon(cr, icon, W / 2, r + 1 - (label.empty() ? 0 : r * 0.18),
                         r * (label.empty() ? 1.05 : 0.85), ic);
                if (!label.empty())
                    text(cr, label, F_COMIC_BOLD, r * 0.42, W / 2, r * 1.55 + 1, {1, 1, 1}, INK,
                         2.6, W - 12);
            }};
}

// Both states share size, ball and icon, so one can replace the other in place. The off state has
// a grey ball and a red bar, drawn over a wider dark one that remains visible as its edge.
FrameDef toggle(const std::string& name, int s, const std::string& icon, bool on) {
    return {name, s, s, [=](cairo_t* cr, double W, double) {
                ball(cr, W / 2, W / 2, W / 2 - 2, on ? hex(0x3fbf4a) : hex(0x9a9aa8), 3.5);
                drawIcon(cr, icon, W / 2, W / 2, W * 0.5, {1, 1, 1});
                if (!on) {
                    line(cr, W * 0.25, W * 0.25, W * 0.75, W * 0.75, 8, INK);
                    line(cr, W * 0.25, W * 0.25, W * 0.75, W * 0.75, 4.5, hex(0xff4a4a));
                }
            }};
}

// Pictures with two states come from one callback with the flag captured, which keeps their sizes
// equal. The positions named in the comments below belong to the scene that places the pictures,
// so a changed size has to be checked against them.
void mainScene(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back({"main_bg.png", 1024, 600, [](cairo_t* cr, double w, double h) {
                     skyBackground(cr, w, h, 11);
                     // marbles resting on the hills, the logo in the sky; the logo sits
                     // high so the button plate (top at y 340 up) leaves its subtitle free
                     cairo_save(cr);
                     // Moves the logo's origin, since gameLogo takes only a size: 520 wide from x
                     // 252 to 772, 170 high from y 62 to 232.
                     cairo_translate(cr, w / 2 - 260, 62);
                     gameLogo(cr, 520, 170);
                     cairo_restore(cr);
                     marbleWithFace(cr, 1, 140, h - 120, 34, "happy", 2);
                     marbleWithFace(cr, 2, 215, h - 95, 28, "happy", 3);
                     marbleWithFace(cr, 3, 300, h - 62, 26, "happy", 1);
                 }});
    f.push_back({"main_bar_button.png", 240, 96, [](cairo_t* cr, double w, double h) {
                     // The panel is 40 wider than the frame, more than its corner radius of 36, so
                     // the right border and corners are cut off and the bar seems to run on past
                     // the edge.
                     panel(cr, 0, 0, w + 40, h, 36, hex(0xffd23d), 5);
                 }});
    f.push_back(
        roundButton("main_button_achievement.png", 80, hex(0xff9f1c), "trophy", "", hex(0xffe45c)));
    f.push_back({"main_achievement_notif.png", 30, 30, [](cairo_t* cr, double w, double) {
                     cairo_arc(cr, w / 2, w / 2, w / 2 - 2, 0, 2 * M_PI);
                     fillStroke(cr, hex(0xff3d3d), 3);
                     text(cr, "!", F_COMIC_BOLD, 22, w / 2, w / 2, {1, 1, 1});
                 }});
    f.push_back(roundButton("main_button_toggle.png", 64, hex(0x3fa9f5), "arrow_down", ""));
    f.push_back({"main_root.png", 130, 420, [](cairo_t* cr, double w, double h) {
                     // Starts 40 above the frame, beyond the corner radius of 30, so the top is
                     // cut straight and the panel seems to hang from whatever is above it.
                     panel(cr, 0, -40, w, h + 40, 30, hex(0x3fa9f5), 5);
                 }});
    f.push_back(roundButton("main_button_facebook.png", 70, hex(0x3b5998), "f", ""));
    f.push_back(roundButton("main_button_twitter.png", 70, hex(0x1da1f2), "bird", ""));
    f.push_back(toggle("main_toggle_sound_on.png", 70, "speaker", true));
    f.push_back(toggle("main_toggle_sound_off.png", 70, "speaker", false));
    f.push_back(toggle("main_toggle_music_on.png", 70, "note", true));
    f.push_back(toggle("main_toggle_music_off.png", 70, "note", false));
    f.push_back({"main_notification_box.png", 300, 130, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 24, hex(0xfff4c8), 4);
                 }});
    f.push_back(roundButton("main_button_shop.png", 120, hex(0x3f8ae8), "cart", "Shop"));
    // The box slides between x 462 (in) and 712 (out), centred; 230 wide it is whole left
    // of the plate's wood (from x 596) when in and wholly behind it when out.
    f.push_back({"main_life_box.png", 230, 150, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 26, hex(0xff8ab0), 4);
                 }});
    f.push_back({"main_icon_gem.png", 64, 64, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "gem", w / 2, w / 2, 56, hex(0x3ddc84));
                 }});
    f.push_back({"main_icon_life.png", 40, 40, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "heart", w / 2, w / 2, 36, hex(0xff3d5a));
                 }});
    // The life switch is a round knob at (562, 115), just left of the plate's wood, over the
    // box's free lower right corner; it stays in view when the box has slid behind the plate.
    for (bool on : {false, true})
        f.push_back(
            {std::string("main_toggle_life_") + (on ? "on" : "off") + ".png", 60, 60,
             [on](cairo_t* cr, double w, double h) {
                 ball(cr, w / 2, h / 2, w / 2 - 3, on ? hex(0x3fbf4a) : hex(0x9a9aa8), 3.5);
                 drawIcon(cr, on ? "arrow_right" : "arrow_left", w / 2, h / 2, w * 0.55, {1, 1, 1});
             }});
    // Centred at x 675, the picture spans 490 to 860; the buttons sit right of its centre, so
    // the wood fills only its right part (x 596 on) and the life box keeps the left free.
    f.push_back({"main_button_background.png", 370, 340, [](cairo_t* cr, double w, double h) {
                     // Follows from the placement described above: the picture starts at x 490,
                     // and 490 + 106 = 596 is where the wood has to begin.
                     const double left = 106;
                     panel(cr, left, 0, w - left - 4, h + 40, 50, hex(0x8a5a2b), 5);
                     // Grooves every 40 pixels from y 40 to 320, held 18 pixels inside the plate
                     // on both sides so that they do not touch its border.
                     for (double y = 40; y < h; y += 40)
                         line(cr, left + 18, y, w - 22, y, 2, hex(0x6a4220));
                 }});
    f.push_back(labelButton("main_button_about.png", 150, 70, hex(0x8a5ad0), "About", "info", 26));
    f.push_back(
        labelButton("main_button_kostum.png", 190, 80, hex(0xff6fb5), "Kostum", "shirt", 30));
    f.push_back(labelButton("main_button_play.png", 214, 96, hex(0x3fbf4a), "PLAY", "play", 46));
    f.push_back(roundButton("main_button_help.png", 90, hex(0xffb31a), "question", "Help"));
    // daily bonus dialog
    f.push_back({"main_box_dialog.png", 560, 420, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 20, w, h - 20, 36, hex(0x5ac8fa), 6);
                 }});
    f.push_back({"main_congrats.png", 420, 90, [](cairo_t* cr, double w, double h) {
                     roundRect(cr, 10, 10, w - 20, h - 20, 30);
                     fillStroke(cr, hex(0xff5a5a), 5);
                     text(cr, "Daily Bonus!", F_COMIC_BOLD, 44, w / 2, h / 2, hex(0xffe45c), INK,
                          4);
                 }});
    // the day boxes' two rows are 50 apart and 100 across: low, wide boxes keep them apart
    for (bool got : {false, true})
        f.push_back({std::string("main_empty") + (got ? "_green" : "") + ".png", 88, 44,
                     [got](cairo_t* cr, double w, double h) {
                         // Only the colour and the small gem depend on the flag; box and size stay
                         // the same, so a day can change state without moving.
                         panel(cr, 2, 2, w - 4, h - 4, 14, got ? hex(0x3fbf4a) : hex(0xd8d8e0), 4);
                         if (got) drawIcon(cr, "gem", w - 16, h / 2 - 1, 20, hex(0x3ddc84));
                     }});
    writeAtlas(c, "scene/mainscene.plist", f);
}

void dialogAtlas(Ctx& c) {
    std::vector<FrameDef> f;
    // wide enough that the rate question keeps to one line
    f.push_back({"dialog_bg.png", 680, 360, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 36, hex(0x5ac8fa), 6);
                 }});
    f.push_back(labelButton("dialog_button_ok.png", 140, 64, hex(0x3fbf4a), "OK", "check", 28));
    f.push_back(
        labelButton("dialog_button_cancel.png", 140, 64, hex(0xe8404a), "Cancel", "cross", 24));
    // The box itself is identical in both states, so switching only adds or removes the tick.
    for (bool on : {false, true})
        f.push_back({std::string("dialog_check_") + (on ? "on" : "off") + ".png", 44, 44,
                     [on](cairo_t* cr, double w, double h) {
                         roundRect(cr, 3, 3, w - 6, h - 6, 8);
                         fillStroke(cr, {1, 1, 1}, 3.5);
                         if (on) drawIcon(cr, "check", w / 2, h / 2, w * 0.8, hex(0x3fbf4a));
                     }});
    writeAtlas(c, "scene/dialog.plist", f);
}

void loadingAtlas(Ctx& c) {
    // five bar pieces, all placed at the bar's position: piece k fills segment k; the bar
    // (y 56 to 104) stays below the tutorial card centred over it
    const int W = 540, H = 48;
    std::vector<FrameDef> f;
    // The trough under the segments. Its rounding is half its inner height, (48 - 8) / 2 = 20,
    // which makes the ends half circles, and loading_side.png repeats the same outline so that the
    // two coincide.
    f.push_back({"loading_box.png", W, H, [](cairo_t* cr, double w, double h) {
                     roundRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2);
                     fillStroke(cr, hex(0x3a2a50), 5, INK, 0.9);
                 }});
    for (int k = 1; k <= 5; ++k)
        f.push_back(
            {"loading_" + std::to_string(k) + ".png", W, H, [k](cairo_t* cr, double w, double h) {
                 const uint32_t cols[5] = {0xff5a5a, 0xff9f1c, 0xffd23d, 0x7ed957, 0x3fa9f5};
                 // 14 pixels stay free at either end, so a segment is (540 - 28) / 5 = 102.4 wide:
                 // k 1 starts at 14, k 5 at 423.6 and ends at 526. Drawing each 2 pixels in from
                 // both sides leaves gaps of 4.
                 double seg = (w - 28) / 5.0, x = 14 + (k - 1) * seg;
                 roundRect(cr, x + 2, 11, seg - 4, h - 22, 10);
                 cairo_pattern_t* g = cairo_pattern_create_linear(0, 11, 0, h - 11);
                 // k counts from 1 to match the file names, the colour table from 0.
                 RGB a = lighten(hex(cols[k - 1]), 0.4), b = hex(cols[k - 1]);
                 cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
                 cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
                 cairo_set_source(cr, g);
                 cairo_fill(cr);
                 cairo_pattern_destroy(g);
             }});
    f.push_back({"loading_side.png", W, H, [](cairo_t* cr, double w, double h) {
                     roundRect(cr, 4, 4, w - 8, h - 8, (h - 8) / 2);
                     // The outline is stroked and not filled, so the coloured segments stay
                     // visible when this picture lies on top of them.
                     setc(cr, INK);
                     cairo_set_line_width(cr, 6);
                     cairo_stroke(cr);
                     roundRect(cr, 20, 10, w - 40, 7, 3.5);
                     setc(cr, {1, 1, 1}, 0.35);
                     cairo_fill(cr);
                     heroWithFace(cr, w - 26, h / 2, 20, "happy", 2);
                     text(cr, "Loading...", F_COMIC_BOLD, 20, w / 2, h / 2, {1, 1, 1}, INK, 2.5);
                 }});
    writeAtlas(c, "scene/loadingscene.plist", f);
}

// Design points (y up) of the stage map: the forest is the band along the bottom, the other
// three stages share the upper part from right to left, and the marks keep clear of the borders.
constexpr double kForestTop = 270;
// With kDesertLeft this splits the part above kForestTop: the future land from 0 to 345, the ice
// from 345 to 660, the desert from 660 to the right edge.
constexpr double kFutureRight = 345;
constexpr double kDesertLeft = 660;

// Projects the point onto the line through a and b, clamps the position t to the segment and
// measures to that spot. For p (5, 3), a (0, 0), b (4, 0), t is 20 / 16 = 1.25, clamped to 1, and
// the distance to (4, 0) is about 3.16. If a and b coincide, t is 0, which avoids a division by
// zero.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Whether a decoration at design point (x, y) keeps off the path and its marks.
bool clearOfPath(double x, double y, double room) {
    // Writing i + 1 on the left keeps the unsigned count from wrapping at zero. The marks are the
    // ends of the segments and need no test of their own. A point exactly room away passes, and
    // with fewer than two marks there is no segment, so all points pass.
    for (size_t i = 0; i + 1 < kStageMapMarkCount; ++i) {
        const StageMapMark& a = kStageMapMarks[i];
        const StageMapMark& b = kStageMapMarks[i + 1];
        if (distanceToSegment(x, y, a.x, a.y, b.x, b.y) < room) return false;
    }
    return true;
}

// The paint order matters: sea, shore, lands, borders and decorations inside the island's clip,
// then path and names on top of it all. Path and decorations read the same kStageMapMarks, so
// moving a mark moves the road and the strip kept free around it together.
void stageMap(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back(
        {"stage_map.png", 1024, 600, [](cairo_t* cr, double w, double h) {
             // sea, then an island split into the four stage lands
             setc(cr, hex(0x3fb6e8));
             cairo_paint(cr);
             // One generator serves the waves and then the decorations of each land, tree sizes
             // included. Changing a count or a range therefore shifts everything drawn from it
             // afterwards.
             Rng rng(uint64_t(5));
             for (int i = 0; i < 40; ++i) {
                 double x = rng.range(0, w), y = rng.range(0, h);
                 // Angles from 1.15 pi to 1.85 pi are the upper part of a circle when y runs down,
                 // which gives a wave crest.
                 cairo_arc(cr, x, y, 18, 1.15 * M_PI, 1.85 * M_PI);
                 setc(cr, {1, 1, 1}, 0.5);
                 cairo_set_line_width(cr, 2.5);
                 cairo_stroke(cr);
             }
             // Saved for the clip set below, which would otherwise also cut the path and the
             // names.
             cairo_save(cr);
             cairo_new_path(cr);
             // a wide island with gently bulging shores, so all 80 marks have land
             const double l = 18, r = w - 16, t = 10, b = h - 12, k = 80;
             // Goes clockwise from the upper left, with long side curves alternating with corner
             // curves that span k = 80. The control points of the sides lie 6 to 8 pixels off the
             // straight line, and that makes the shore bulge.
             cairo_move_to(cr, l + k, t);
             cairo_curve_to(cr, 350, t - 6, 700, t + 8, r - k, t);
             cairo_curve_to(cr, r - 20, t, r, t + 20, r, t + k);
             cairo_curve_to(cr, r + 6, 250, r - 8, 380, r, b - k);
             cairo_curve_to(cr, r, b - 20, r - 20, b, r - k, b);
             cairo_curve_to(cr, 700, b + 6, 330, b - 8, l + k, b);
             cairo_curve_to(cr, l + 20, b, l, b - 20, l, b - k);
             cairo_curve_to(cr, l - 6, 380, l + 8, 220, l, t + k);
             cairo_curve_to(cr, l, t + 20, l + 20, t, l + k, t);
             cairo_close_path(cr);
             // Both strokes are centred on the shore, and the land colours later cover their inner
             // halves. What remains outside is 3 pixels of sand and 2 of dark edge.
             setc(cr, INK);
             cairo_set_line_width(cr, 10);
             cairo_stroke_preserve(cr);
             setc(cr, hex(0xf2d08a));
             cairo_set_line_width(cr, 6);
             cairo_stroke_preserve(cr);
             // Uses up the path and holds all drawing inside the island until the restore, so the
             // lands can be plain rectangles that run past the shore.
             cairo_clip(cr);
             // cairo's y runs down: a design height y is h - y here
             struct Reg {
                 double x, y, w, h;
                 uint32_t c;
             };
             // 600 - 270 = 330 in cairo's y. The forest takes the full width below it, and the
             // other three split the width above as 345 + 315 + 364 = 1024, with neither gap nor
             // overlap.
             const double top = h - kForestTop;
             const Reg regs[4] = {{0, top, w, kForestTop, 0x7cc95a},
                                  {kDesertLeft, 0, w - kDesertLeft, top, 0xf2d08a},
                                  {kFutureRight, 0, kDesertLeft - kFutureRight, top, 0xe6f6ff},
                                  {0, 0, kFutureRight, top, 0x5a5f9a}};
             for (auto& g : regs) {
                 cairo_rectangle(cr, g.x, g.y, g.w, g.h);
                 setc(cr, hex(g.c));
                 cairo_fill(cr);
             }
             // the borders between the lands
             cairo_move_to(cr, 0, top);
             cairo_line_to(cr, w, top);
             cairo_move_to(cr, kFutureRight, 0);
             cairo_line_to(cr, kFutureRight, top);
             cairo_move_to(cr, kDesertLeft, 0);
             cairo_line_to(cr, kDesertLeft, top);
             setc(cr, INK, 0.55);
             cairo_set_line_width(cr, 4);
             cairo_stroke(cr);
             // decorations of each land, never on the path
             auto scatter = [&](int count, double x0, double x1, double y0, double y1, double room,
                                auto draw) {
                 // Draws random points and drops those that fail a test. The limit of 400 tries
                 // ends the loop even where little room is left, so a crowded land may get fewer
                 // than count.
                 for (int i = 0, placed = 0; i < 400 && placed < count; ++i) {
                     double x = rng.range(x0, x1), y = rng.range(y0, y1);  // design points
                     if (!clearOfPath(x, y, room)) continue;
                     if (x > 170 && x < 430 && y < 95) continue;  // the forest's name
                     // The tests above work in design points, while the draw callbacks receive
                     // cairo's downward y.
                     draw(x, h - y);
                     ++placed;
                 }
             };
             // Trees reach a radius of 20 and half the road is 7, so a room of 40 leaves about 12
             // pixels of grass between a tree's outline and the road. The smaller shapes of the
             // upper lands manage with 24 or 25.
             scatter(30, 40, w - 40, 30, kForestTop - 25, 40, [&](double x, double y) {
                 cairo_arc(cr, x, y, rng.range(12, 20), 0, 2 * M_PI);  // forest trees
                 fillStroke(cr, hex(0x3f9a3a), 2.5);
             });
             // the upper lands are crowded: small things between the turns of the path
             const double upperTop = h - 75;
             // Heights run from 290 to 525 in design points. The 75 above that stay free for the
             // land names, which sit at cairo y 44.
             scatter(10, kDesertLeft + 25, w - 40, kForestTop + 20, upperTop, 25,
                     [&](double x, double y) {  // desert dunes
                         cairo_arc(cr, x, y + 8, 17, 1.1 * M_PI, 1.9 * M_PI);
                         setc(cr, hex(0xc9955a));
                         cairo_set_line_width(cr, 3.5);
                         cairo_stroke(cr);
                     });
             scatter(12, kFutureRight + 20, kDesertLeft - 20, kForestTop + 20, upperTop, 25,
                     [&](double x, double y) {  // ice peaks
                         polyPath(cr, {{x - 14, y + 11}, {x, y - 14}, {x + 14, y + 11}});
                         fillStroke(cr, hex(0xffffff), 2.5);
                     });
             scatter(12, 40, kFutureRight - 20, kForestTop + 20, upperTop, 24,
                     [&](double x, double y) {  // future towers
                         roundRect(cr, x - 6, y - 16, 12, 30, 3);
                         fillStroke(cr, hex(0x8a90c0), 2);
                         cairo_arc(cr, x, y - 11, 2.5, 0, 2 * M_PI);
                         setc(cr, hex(0x5af0ff));
                         cairo_fill(cr);
                     });
             // Ends the clip to the island, so the road and the names are drawn whole.
             cairo_restore(cr);
             // the path through the marks
             cairo_new_path(cr);
             // On an empty path cairo_line_to acts as a move, so the first mark needs no case of
             // its own. This depends on the cairo_new_path just before.
             for (const StageMapMark& m : kStageMapMarks) cairo_line_to(cr, m.x, h - m.y);
             setc(cr, hex(0x8a5a2b));
             cairo_set_line_width(cr, 14);
             cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             // Keeps the path so that the dashed centre line follows the same turns as the wide
             // brown road beneath it.
             cairo_stroke_preserve(cr);
             // The round caps set above lengthen each dash by half the line width at both ends, so
             // with width 4 the dashes look 12 long with gaps of 6.
             double dashes[] = {8, 10};
             cairo_set_dash(cr, dashes, 2, 0);
             setc(cr, hex(0xfff4c8));
             cairo_set_line_width(cr, 4);
             cairo_stroke(cr);
             // The dash pattern would otherwise carry over to the outlines of the names.
             cairo_set_dash(cr, nullptr, 0, 0);
             const char* names[4] = {"Vorpelin Forest", "Vidir Oruziz", "Dedade Vero",
                                     "Vidor Uvar"};
             // under the forest's path, and above the marks of the upper lands
             const double np[4][2] = {{300, h - 62},
                                      {(kDesertLeft + w) / 2, 44},
                                      {(kFutureRight + kDesertLeft) / 2, 44},
                                      {kFutureRight / 2 + 6, 44}};
             // names, np and regs share one order: forest, desert, ice, future. A land moved in
             // one of them must be moved in all three.
             for (int i = 0; i < 4; ++i)
                 text(cr, names[i], F_COMIC_BOLD, 26, np[i][0], np[i][1], {1, 1, 1}, INK, 3.5);
         }});
    f.push_back(
        labelButton("stage_button_back.png", 150, 64, hex(0xe8404a), "Back", "arrow_left", 28));
    f.push_back({"stage_char.png", 48, 56, [](cairo_t* cr, double w, double h) {
                     // The pointer goes first so that the hero covers its upper edge: the ball
                     // reaches down to y 42, the triangle starts at 40. The tip at y 54 near the
                     // bottom is the spot that marks the place on the map.
                     polyPath(cr, {{w / 2 - 8, h - 16}, {w / 2 + 8, h - 16}, {w / 2, h - 2}});
                     fillStroke(cr, hex(0xff5a5a), 2.5);
                     heroWithFace(cr, w / 2, 22, 20, "happy", 2);
                 }});
    f.push_back({"stage_mark_finish.png", 34, 34, [](cairo_t* cr, double w, double) {
                     cairo_arc(cr, w / 2, w / 2, w / 2 - 3, 0, 2 * M_PI);
                     fillStroke(cr, hex(0xffd23d), 3.5);
                     star(cr, w / 2, w / 2 + 1, 10, 4.5, 5);
                     fillStroke(cr, {1, 1, 1}, 1.5);
                 }});
    // Same frame and disc size as the finished mark, so one can stand in for the other at the same
    // position.
    f.push_back({"stage_mark_next.png", 34, 34, [](cairo_t* cr, double w, double) {
                     cairo_arc(cr, w / 2, w / 2, w / 2 - 3, 0, 2 * M_PI);
                     fillStroke(cr, hex(0xd8d8e0), 3.5);
                     cairo_arc(cr, w / 2, w / 2, 5, 0, 2 * M_PI);
                     setc(cr, hex(0x8a8a98));
                     cairo_fill(cr);
                 }});
    writeAtlas(c, "scene/stagemapscene.plist", f);
}

void aboutAtlas(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back(
        labelButton("about_button_back.png", 150, 64, hex(0xe8404a), "Back", "arrow_left", 28));
    f.push_back(
        {"about_logo.png", 560, 200, [](cairo_t* cr, double w, double h) { gameLogo(cr, w, h); }});
    writeAtlas(c, "scene/aboutscene.plist", f);
}

// the leaderboard panel's layout files: a small widget tree in the
// engine's UI-layout JSON with the names the panel looks up, and their pictures.
// The panel lives on the left edge, where the main menu keeps a free band between
// its two tip boxes (y 280 to 450) for the tab; closed, only the tab shows.
void layouts(Ctx& c) {
    // The image sizes used in this function reappear as numbers in the JSON below: panel 380 by
    // 440, rows 340 wide. Changing one side means changing the other.
    const RGB blue = hex(0x3f7fe0), deep = hex(0x24458f);
    writeImage(c, "facebookui/panel.png", 380, 440, [=](cairo_t* cr, double w, double h) {
        panel(cr, 0, 0, w, h, 34, blue, 6);
        roundRect(cr, 16, 70, w - 32, 290, 18);  // the well behind the rows
        fillStroke(cr, deep, 3, INK, 0.8);
        drawIcon(cr, "trophy", 62, 38, 40, hex(0xffd23d));
        text(cr, "Friends", F_COMIC_BOLD, 34, w / 2 + 16, 38, {1, 1, 1}, INK, 3.5);
    });
    writeImage(c, "facebookui/tab.png", 64, 150, [=](cairo_t* cr, double w, double h) {
        // rounded on the right only: its left edge tucks under the panel
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 3);
        // cairo_arc joins the current point to its start with a straight line, so the top and
        // right edges need no calls of their own. The left corners get no arcs and stay square.
        cairo_arc(cr, w - 24, 27, 24, -M_PI / 2, 0);
        cairo_arc(cr, w - 24, h - 27, 24, 0, M_PI / 2);
        cairo_line_to(cr, 0, h - 3);
        cairo_close_path(cr);
        fillStroke(cr, blue, 4);
        drawIcon(cr, "trophy", w / 2 - 4, 28, 32, hex(0xffd23d));
        cairo_save(cr);
        // Moving first and rotating second turns the word about its own position, and drawing at
        // 0, 0 then centres it there. A quarter turn by -pi / 2 makes it read from bottom to top.
        cairo_translate(cr, w / 2 - 4, h / 2 + 14);
        cairo_rotate(cr, -M_PI / 2);
        text(cr, "Friends", F_COMIC_BOLD, 22, 0, 0, {1, 1, 1}, INK, 2.5);
        cairo_restore(cr);
    });
    writeImage(c, "facebookui/button_invite.png", 200, 62, [](cairo_t* cr, double w, double h) {
        // Takes only the draw callback from the frame that labelButton returns; the file name is
        // the one given to writeImage.
        labelButton("", int(w), int(h), hex(0x3fbf4a), "Invite", "heart", 28).draw(cr, w, h);
    });
    writeImage(c, "facebookui/button_refresh.png", 62, 62, [](cairo_t* cr, double w, double) {
        ball(cr, w / 2, w / 2, w / 2 - 3, hex(0xff9f1c), 3.5);
        drawIcon(cr, "retry", w / 2, w / 2, w * 0.58, {1, 1, 1});
    });
    writeImage(c, "facebookui/row.png", 340, 50, [](cairo_t* cr, double w, double h) {
        roundRect(cr, 2, 2, w - 4, h - 4, 14);
        fillStroke(cr, hex(0x5a9cf0), 2.5, INK, 0.7);
    });
    // rank badges: gold, silver, bronze for the first three, blue for the rest
    const uint32_t badges[4] = {0xffc93d, 0xc8d0dc, 0xd8884a, 0x2f5fb8};
    const char* badgeNames[4] = {"rank_1", "rank_2", "rank_3", "rank"};
    // The colours are captured by reference, so the callback has to run before this function
    // returns. Index 3 is the common badge, whose file name carries no number.
    for (int k = 0; k < 4; ++k)
        writeImage(c, std::string("facebookui/") + badgeNames[k] + ".png", 42, 42,
                   [k, &badges](cairo_t* cr, double w, double) {
                       cairo_arc(cr, w / 2, w / 2, w / 2 - 3, 0, 2 * M_PI);
                       fillStroke(cr, hex(badges[k]), 3);
                   });
    // The panel starts at x -380, its own width, and so lies off the left edge. The tab at 372
    // then begins at -8 and shows 56 of its 64 pixels; open, at x 0, it overlaps the panel by 8.
    // The open and close animations run between these same two values, so a new panel width must
    // also go into "x" and the frames of the idle, open and close entries.
    writeText(c, "FacebookUi_1.ExportJson", R"({
  "version": "1.0",
  "designWidth": 1024,
  "designHeight": 600,
  "widgetTree": {
    "name": "root", "classname": "Layout", "x": 0, "y": 0, "width": 1024, "height": 600,
    "children": [
      { "name": "facebookPanel", "classname": "Layout", "x": -380, "y": 80, "width": 380, "height": 440,
        "children": [
          { "name": "buttonFBLeaderboard", "classname": "Button", "x": 372, "y": 200, "image": "facebookui/tab.png" },
          { "name": "panelPicture", "classname": "ImageView", "x": 0, "y": 0, "image": "facebookui/panel.png" },
          { "name": "buttonInvite", "classname": "Button", "x": 24, "y": 14, "image": "facebookui/button_invite.png" },
          { "name": "buttonRefresh", "classname": "Button", "x": 294, "y": 14, "image": "facebookui/button_refresh.png" },
          { "name": "listviewLeaderboard", "classname": "ListView", "x": 20, "y": 86, "width": 340, "height": 280 }
        ] }
    ]
  },
  "animations": [
    { "name": "facebook_idle", "duration": 1.0, "target": "facebookPanel", "frames": [ { "t": 0, "x": -380 } ] },
    { "name": "facebook_open", "duration": 0.3, "target": "facebookPanel", "frames": [ { "t": 0, "x": -380 }, { "t": 0.3, "x": 0 } ] },
    { "name": "facebook_close", "duration": 0.3, "target": "facebookPanel", "frames": [ { "t": 0, "x": 0 }, { "t": 0.3, "x": -380 } ] },
    { "name": "facebook_loading", "duration": 1.0, "target": "buttonRefresh", "frames": [ { "t": 0, "rotation": 0 }, { "t": 1.0, "rotation": 360 } ] },
    { "name": "facebook_loading_finish", "duration": 0.2, "target": "buttonRefresh", "frames": [ { "t": 0, "rotation": 0 } ] }
  ]
}
)");
    // The rank text at (27, 27) is the middle of the 42 pixel badge placed at (6, 6), as 6 + 21 =
    // 27. A row picture 50 high at y 2 in an item 54 high leaves 4 pixels between neighbouring
    // rows. The fonts are the ones genFonts writes, so renaming a style there breaks these
    // references.
    writeText(c, "FacebookUi_Item.ExportJson", R"({
  "version": "1.0",
  "widgetTree": {
    "name": "item", "classname": "Layout", "x": 0, "y": 0, "width": 340, "height": 54,
    "children": [
      { "name": "rowPicture", "classname": "ImageView", "x": 0, "y": 2, "image": "facebookui/row.png" },
      { "name": "imageRank", "classname": "ImageView", "x": 6, "y": 6, "image": "facebookui/rank.png" },
      { "name": "bmUserRank", "classname": "LabelBMFont", "x": 27, "y": 27, "fntFile": "fonts/newsqz7.fnt", "text": "" },
      { "name": "bmUserName", "classname": "LabelBMFont", "x": 56, "y": 27, "fntFile": "fonts/newsqz7.fnt", "text": "" },
      { "name": "bmUserScore", "classname": "LabelBMFont", "x": 326, "y": 27, "fntFile": "fonts/scoreqz7.fnt", "scale": 0.72, "text": "0" }
    ]
  },
  "animations": []
}
)");
}

}  // namespace

// The groups pass nothing to each other here except c, and each one builds and writes its own
// frames.
void genMenus(Ctx& c) {
    mainScene(c);
    dialogAtlas(c);
    loadingAtlas(c);
    stageMap(c);
    aboutAtlas(c);
    layouts(c);
    writeImage(c, "scene/scene_bg.png", 1024, 600, [](cairo_t* cr, double w, double h) {
        skyBackground(cr, w, h, 3);
        // A pale sheet that lets the sky show through behind a scene's content: 944 by 450, with
        // 40 free at the sides, 90 above and 60 below.
        roundRect(cr, 40, 90, w - 80, h - 150, 40);
        setc(cr, {1, 1, 1}, 0.35);
        cairo_fill(cr);
    });
    // The marbles are 90 apart with radius 38, which leaves 14 between them, and starting at w / 2
    // - 90 centres the row. i + 1 picks marble kinds 1 to 3, which count from 1.
    writeImage(c, "scene/orvanegameslogo.png", 640, 320, [](cairo_t* cr, double w, double h) {
        // the studio mark: three marbles in a row and the studio's name
        for (int i = 0; i < 3; ++i)
            marbleWithFace(cr, i + 1, w / 2 - 90 + i * 90, h * 0.38, 38, "happy", 1 + i % 3);
        text(cr, "Quorbly Team", F_ROUND_BOLD, 52, w / 2, h * 0.78, {1, 1, 1}, INK, 4);
    });
    writeImage(c, "scene/minigamesscene.png", 512, 256, [](cairo_t* cr, double w, double h) {
        for (int k = 0; k < 4; ++k) {
            // Cards 115 wide every 125 pixels leave gaps of 10: they start at 10, 135, 260 and
            // 385, and the last ends at 500 in a picture 512 wide.
            double x = 10 + k * 125;
            panel(cr, x, 10, 115, h - 20, 18, hex(0x8a5ad0), 4);
            drawIcon(cr, "run", x + 57, h / 2 - 20, 70, heroColor());
            text(cr, "Run " + std::to_string(k + 1), F_COMIC_BOLD, 24, x + 57, h - 50, {1, 1, 1},
                 INK, 2.5);
        }
        (void)w;
    });
    writeImage(c, "scene/stagescene.png", 512, 256, [](cairo_t* cr, double, double h) {
        // Colour and word are matched by index, so both arrays must keep the same order.
        const uint32_t cols[4] = {0x7cc95a, 0xf2d08a, 0xe6f6ff, 0x3a3f6a};
        const char* n[4] = {"Forest", "Desert", "Ice", "Future"};
        for (int k = 0; k < 4; ++k) {
            double x = 10 + k * 125;
            panel(cr, x, 10, 115, h - 20, 18, hex(cols[k]), 4);
            text(cr, n[k], F_COMIC_BOLD, 26, x + 57, h / 2, {1, 1, 1}, INK, 2.5);
        }
    });
    writeImage(c, "scene/animstar.png", 448, 64, [](cairo_t* cr, double, double h) {
        for (int k = 0; k < 7; ++k) {
            // Rises and falls over the seven steps: 8, 11, 14, 17, 14, 11, 8. The centres lie 64
            // apart, which fills 7 * 64 = 448, and each star is turned 0.3 further than the one
            // before.
            double s = 8 + 3 * (k < 4 ? k : 6 - k);
            star(cr, 32 + k * 64, h / 2, s * 2, s * 0.8, 5, k * 0.3);
            fillStroke(cr, hex(0xffd23d), 2.5);
        }
    });
    writeImage(c, "global/toast_box.png", 560, 80, [](cairo_t* cr, double w, double h) {
        // A radius of half the inner height, (80 - 6) / 2 = 37, turns the short sides into half
        // circles.
        roundRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
        fillStroke(cr, hex(0x2a2040), 3, {1, 1, 1}, 0.85);
    });
}

}  // namespace ag
