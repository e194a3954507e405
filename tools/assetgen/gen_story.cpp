// The story comic (atlas scene/storyscene) and the 19 tutorial pictures with the
// skip button (image files under marble/tutorial/).
#include <cmath>
#include <filesystem>

#include "faces.h"
#include "gen.h"
#include "groups.h"

namespace ag {

namespace {

// Default colour of board and also the background of story pictures 1, 4 and 6, so the strip
// between panel edge and clipped board does not show another green.
const RGB GRASS = hex(0x7cc95a);

// The grass tufts are random but the generator is seeded from the board's position, not from the
// clock. x * 7 + y must not be negative, because converting a negative double to an unsigned type
// is undefined.
void board(cairo_t* cr, double x, double y, double w, double h, RGB c = GRASS) {
    roundRect(cr, x, y, w, h, 18);
    fillStroke(cr, c, 4);
    Rng rng(uint64_t(x * 7 + y));
    // About one tuft per 900 square pixels, rounded down. The 640 by 178 tutorial board gets 126,
    // and a board smaller than 900 gets none.
    for (int i = 0; i < int(w * h / 900); ++i) {
        // The 10 pixel margin keeps whole tufts, 3 to either side, within the board. px takes its
        // number before py; swapping them changes where the grass falls.
        double px = rng.range(x + 10, x + w - 10), py = rng.range(y + 10, y + h - 10);
        cairo_new_path(cr);
        cairo_move_to(cr, px - 3, py + 2);
        cairo_line_to(cr, px, py - 4);
        cairo_line_to(cr, px + 3, py + 2);
        setc(cr, darken(c, 0.2), 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// One circle is stroked twice and then filled, each step covering part of the one before. For r =
// 60 the dark stroke spans 51 to 69 and the brown one 54 to 66, and the fill hides what lies
// inside 60. That leaves a brown rim 6 wide with a dark edge of 3. The order cannot be changed.
void pit(cairo_t* cr, double cx, double cy, double r) {
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    setc(cr, INK);
    cairo_set_line_width(cr, r * 0.3);
    cairo_stroke_preserve(cr);
    setc(cr, hex(0x9a6a3a));
    cairo_set_line_width(cr, r * 0.2);
    cairo_stroke_preserve(cr);
    setc(cr, hex(0x1a0f0a));
    cairo_fill(cr);
}

// (x, y, w, h) is the balloon and (tx, ty) the point its tail reaches. Balloon and tail are two
// subpaths of one path, so they share a single stroke and fill.
void bubble(cairo_t* cr, double x, double y, double w, double h, double tx, double ty,
            const std::string& s, double fs, RGB fill = {1, 1, 1}) {
    cairo_new_path(cr);
    roundRect(cr, x, y, w, h, h / 2.5);
    // Starts the tail afresh, so that it is not joined to the balloon's outline by a stray line.
    cairo_new_sub_path(cr);
    // Keeps the foot of the tail off the rounded ends. In story picture 7, x = 220 and tx = 170,
    // so the foot is held at 240 while the tip still reaches 170. The balloon must be at least 40
    // wide, or the limits of std::clamp would cross.
    double bx = std::clamp(tx, x + 20, x + w - 20);
    // The tail leaves from the bottom edge whenever its tip is below the balloon's top, even if
    // the tip is level with the middle, and from the top edge otherwise. The foot starts 2 pixels
    // inside the balloon so that the shapes overlap.
    double by = ty > y ? y + h - 2 : y + 2;
    cairo_move_to(cr, bx - 12, by);
    cairo_line_to(cr, tx, ty);
    cairo_line_to(cr, bx + 12, by);
    cairo_close_path(cr);
    setc(cr, INK);
    cairo_set_line_width(cr, 7);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline is stroked before the fill, which then covers its inner half. About 3.5 of the 7
    // pixels stay visible.
    cairo_stroke_preserve(cr);
    setc(cr, fill);
    cairo_fill(cr);
    text(cr, s, F_COMIC_BOLD, fs, x + w / 2, y + h / 2, INK, INK, 0, w - 20);
}

void comicPanel(cairo_t* cr, double w, double h, RGB bg) {
    // The border is 6 wide and centred 6 from the edge, so it covers 3 to 9. clipPanel relies on
    // these numbers.
    roundRect(cr, 6, 6, w - 12, h - 12, 16);
    setc(cr, bg);
    cairo_fill_preserve(cr);
    setc(cr, INK);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

void caption(cairo_t* cr, double x, double y, const std::string& s, double fs = 26) {
    // The box is fitted to the text, so the width is measured with the same font and size that
    // draw it, plus 15 on either side. Nothing limits the width, so a long caption can run out of
    // the picture.
    double tw = textWidth(cr, s, F_COMIC_BOLD, fs);
    roundRect(cr, x, y, tw + 30, fs + 18, 6);
    fillStroke(cr, hex(0xfff27a), 3.5);
    text(cr, s, F_COMIC_BOLD, fs, x + 15 + tw / 2, y + (fs + 18) / 2, INK);
}

// Restricts later drawing to the inside of the border comicPanel drew: 9 is the border's inner
// edge and 13 its outer radius of 16 less half the line. A clip can only be narrowed, so the
// caller must save the context before this and restore it to draw freely again.
void clipPanel(cairo_t* cr, double w, double h) {
    roundRect(cr, 9, 9, w - 18, h - 18, 13);
    cairo_clip(cr);
}

// The lettering scales with the star: a radius of 78 gives a font size of about 43 and a radius of
// 44 about 24.
void burst(cairo_t* cr, double cx, double cy, double r, const std::string& s, RGB c) {
    star(cr, cx, cy, r, r * 0.62, 12, 0.2);
    fillStroke(cr, c, 5);
    text(cr, s, F_COMIC_BOLD, r * 0.55, cx, cy, {1, 1, 1}, INK, r * 0.05);
}

// ------------------------------------------------------------ story
std::vector<FrameDef> story() {
    // Ten frames: background, skip button, logo and seven pictures. Nothing is painted here; each
    // frame carries a function that draws it when the atlas is written.
    std::vector<FrameDef> f;
    f.push_back({"story_bg.png", 1024, 600, [](cairo_t* cr, double w, double h) {
                     setc(cr, hex(0x2a2040));
                     cairo_paint(cr);
                     for (int k = 0; k < 24; ++k) {
                         // Rays start every 15 degrees and are half as wide, so lit and dark
                         // stripes are equal. Their length w = 1024 is well past the corners,
                         // about 593 from the centre, so the rays have no visible ends.
                         double a = k * M_PI / 12;
                         // Starting at the centre makes cairo_arc add the first straight side, and
                         // closing the path adds the second, which gives a wedge.
                         cairo_move_to(cr, w / 2, h / 2);
                         cairo_arc(cr, w / 2, h / 2, w, a, a + M_PI / 24);
                         cairo_close_path(cr);
                         setc(cr, hex(0x3a2f5a));
                         cairo_fill(cr);
                     }
                     // A fixed seed, so the star field does not depend on when the tool is run.
                     Rng rng(uint64_t(9));
                     for (int i = 0; i < 60; ++i) {
                         star(cr, rng.range(0, w), rng.range(0, h), rng.range(2, 5), 1, 4, 0);
                         setc(cr, {1, 1, 1}, 0.8);
                         cairo_fill(cr);
                     }
                 }});
    f.push_back({"story_button_skip.png", 150, 64, [](cairo_t* cr, double w, double h) {
                     button(cr, w, h, hex(0xff9f1c), "", 0);
                     // The word is shifted 14 left of centre to make room for the arrow.
                     // genTutorial draws the same button into its own file, so keep the two alike.
                     text(cr, "Skip", F_COMIC_BOLD, 28, w / 2 - 14, h / 2 - 2, {1, 1, 1}, INK, 3.2);
                     drawIcon(cr, "arrow_right", w - 34, h / 2 - 1, 28, {1, 1, 1});
                 }});
    f.push_back(
        {"story_logo.png", 680, 250, [](cairo_t* cr, double w, double h) { gameLogo(cr, w, h); }});
    // 1: marbles trapped in pits, calling for help
    f.push_back({"story_1.png", 960, 560, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, GRASS);
                     // Pictures 1 to 6 share this order: panel, save, clip, artwork, restore.
                     // Whatever follows the restore, such as the caption here, is free of the clip
                     // and may cover the border.
                     cairo_save(cr);
                     clipPanel(cr, w, h);
                     board(cr, 0, 0, w, h);
                     const double P[3][2] = {{220, 330}, {480, 380}, {740, 320}};
                     for (int i = 0; i < 3; ++i) {
                         pit(cr, P[i][0], P[i][1], 95);
                         // Each marble is painted after its pit and 10 below the pit's centre. The
                         // radii grow from 40 to 46 and 52, so the three do not look alike.
                         marbleWithFace(cr, i + 1, P[i][0], P[i][1] + 10, 40 + 6 * i, "pot",
                                        2 + i % 2);
                     }
                     // The tails end a little above the marbles: this one stops at y = 260, while
                     // the first marble's top is at 340 - 40 = 300. Moving a pit means moving its
                     // balloon too.
                     bubble(cr, 110, 120, 200, 80, 200, 260, "Help!", 40);
                     bubble(cr, 380, 60, 230, 80, 470, 300, "Get us out!", 34);
                     bubble(cr, 680, 110, 210, 80, 740, 250, "Nana...", 36);
                     cairo_restore(cr);
                     caption(cr, 30, 24, "Marbles trapped in the pits of Vorpelin Forest...");
                 }});
    // 2: a happy day before
    f.push_back({"story_2.png", 960, 200, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, hex(0xaee6ff));
                     cairo_save(cr);
                     clipPanel(cr, w, h);
                     // The meadow starts at 110 and is given the full height of 200, so it runs
                     // far below the picture. The clip cuts it off, which also hides its lower
                     // rounded corners.
                     board(cr, 0, h * 0.55, w, h);
                     for (int i = 0; i < 5; ++i)
                         marbleWithFace(cr, 1 + i % 3, 300 + i * 120, h * 0.62 - (i % 2) * 20, 34,
                                        "happy", 1 + i % 3);
                     cairo_arc(cr, 120, 70, 40, 0, 2 * M_PI);
                     fillStroke(cr, hex(0xffe14d), 4);
                     cairo_restore(cr);
                     caption(cr, 24, h - 58, "One sunny day, the marbles were playing...", 24);
                 }});
    // 3: the crack
    f.push_back({"story_3.png", 960, 170, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, hex(0x8a6a3a));
                     cairo_save(cr);
                     clipPanel(cr, w, h);
                     cairo_new_path(cr);
                     cairo_move_to(cr, 0, h * 0.5);
                     double x = 0, y = h * 0.5;
                     Rng rng(uint64_t(3));
                     // Each step goes 30 to 60 right and up to 40 above or below the middle. The
                     // loop stops only once x has reached the width, so the crack runs from edge
                     // to edge; the clip trims the overshoot.
                     while (x < w) {
                         x += rng.range(30, 60);
                         y = h * 0.5 + rng.range(-40, 40);
                         cairo_line_to(cr, x, y);
                     }
                     setc(cr, hex(0x1a0f0a));
                     cairo_set_line_width(cr, 16);
                     cairo_stroke(cr);
                     cairo_restore(cr);
                     // Drawn after the restore so that the clip cannot cut its points. With a
                     // radius of 78 in a picture 170 high, it has 7 pixels to spare above and
                     // below.
                     burst(cr, w / 2, h / 2, 78, "CRACK!", hex(0xff5a3d));
                 }});
    // 4: falling into the pits, the cries
    f.push_back({"story_4.png", 960, 200, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, GRASS);
                     cairo_save(cr);
                     clipPanel(cr, w, h);
                     board(cr, 0, 0, w, h);
                     for (int i = 0; i < 3; ++i) {
                         double cx = 200 + i * 280;
                         // The pits reach below the lower border, with centre 124 and radius 70 in
                         // a height of 200, and the clip cuts them there.
                         pit(cr, cx, h * 0.62, 70);
                         marbleWithFace(cr, i + 1, cx + 10, h * 0.5, 34, "pot", 3);
                         for (int k = 0; k < 3; ++k)
                             line(cr, cx - 40 + k * 14, 20, cx - 46 + k * 14, 50, 3, {1, 1, 1});
                     }
                     cairo_restore(cr);
                     bubble(cr, 300, 24, 170, 56, 300, 80, "Arrgh!", 30);
                     bubble(cr, 600, 24, 170, 56, 660, 80, "Nooo!", 30);
                 }});
    // 5: the hero arrives
    f.push_back({"story_5.png", 960, 220, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, hex(0xfff4c8));
                     cairo_save(cr);
                     clipPanel(cr, w, h);
                     for (int k = 0; k < 20; ++k) {
                         // The same ray pattern as the background, here with 20 rays at 18 degree
                         // steps, each 9 degrees wide and half transparent. The hero is drawn
                         // afterwards to stand in front.
                         double a = k * M_PI / 10;
                         cairo_move_to(cr, w / 2, h / 2);
                         cairo_arc(cr, w / 2, h / 2, w, a, a + M_PI / 20);
                         cairo_close_path(cr);
                         setc(cr, hex(0xffd23d), 0.5);
                         cairo_fill(cr);
                     }
                     heroWithFace(cr, w / 2, h / 2 + 6, 80, "outpot", 3);
                     cairo_restore(cr);
                     caption(cr, 24, 22, "But one marble was not trapped...", 24);
                 }});
    // 6: the hero sees the trapped friends
    f.push_back({"story_6.png", 960, 180, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, GRASS);
                     cairo_save(cr);
                     clipPanel(cr, w, h);
                     board(cr, 0, 0, w, h);
                     heroWithFace(cr, 150, h / 2, 60, "angry", 4);
                     for (int i = 0; i < 3; ++i) {
                         double cx = 430 + i * 190;
                         pit(cr, cx, h / 2 + 10, 62);
                         marbleWithFace(cr, i + 1, cx, h / 2 + 14, 30, "pot", 2);
                     }
                     cairo_restore(cr);
                 }});
    // 7: the vow
    f.push_back({"story_7.png", 960, 160, [](cairo_t* cr, double w, double h) {
                     comicPanel(cr, w, h, hex(0xff9f7a));
                     // This picture needs no clip: the hero spans x = 54 to 166 and the balloon
                     // ends at 920, both well inside the border.
                     heroWithFace(cr, 110, h / 2, 56, "pu", 3);
                     bubble(cr, 220, 30, 700, 96, 170, h / 2, "i will save you all guys !", 42);
                 }});
    return f;
}

// ------------------------------------------------------------ tutorial
struct Page {
    // Drawn in the orange bar at the top of the card.
    std::string title;
    // Each entry is one row on the card. Nothing wraps the text, so the breaks are chosen here by
    // hand.
    std::vector<std::string> lines;
};

// Page k is entry k - 1. The order must match the cases in diagram, since a moved row would put
// its text under another page's picture.
const Page PAGES[19] = {
    {"Aim", {"Touch your marble and drag", "to aim. The arrow shows the power."}},
    {"Shoot", {"Let go to shoot!", "Every shot costs 10 points."}},
    {"Save the marbles",
     {"Knock each marble out of its pit.", "A marble resting outside is saved."}},
    {"Score", {"You start with 100 points.", "Saved marbles add their value."}},
    {"Force Energy", {"Your marble grows big and heavy:", "nobody can stop you."}},
    {"Shop", {"Spend your gems in the Shop on", "power-ups, elixir and accessories."}},
    {"Kostum", {"Dress up your marble", "in the Kostum room."}},
    {"Using Invisible", {"Tap the icon, then shoot:", "you roll through obstacles."}},
    {"Using Bom", {"Tap the icon and shoot. Tap the board", "while rolling to drop the bomb!"}},
    {"Using Shadow", {"Tap the icon and shoot:", "your shadow rolls, you stay."}},
    {"Using Force Energy", {"Tap the icon and shoot:", "smash marbles and crates away."}},
    {"Lives", {"A revive costs one life.", "Lives come back one every hour."}},
    {"Stars", {"Win with few shots", "to earn up to three stars."}},
    {"Invisible", {"Pass through all obstacles."}},
    {"Shadow", {"Summon your shadow", "to take the shot for you."}},
    {"Bom", {"Blast everything away!"}},
    {"Gems", {"Roll over gems to collect them.", "Gold is worth the most."}},
    {"Revive",
     {"Touch when both shapes have the same size.", "Three hits in a row: you are back!"}},
    {"Stuck?", {"Your marble rests in a pit?", "Retry, or try a power-up."}},
};

// (x, y) is the tip of the finger. The origin is moved there before turning, so the hand swings
// about the tip and hangs down to the right. The palm comes second and covers the finger's lower
// end.
void finger(cairo_t* cr, double x, double y) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.4);
    roundRect(cr, -9, 0, 18, 46, 9);
    fillStroke(cr, hex(0xffd2b0), 3);
    roundRect(cr, -18, 30, 36, 40, 14);
    fillStroke(cr, hex(0xffd2b0), 3);
    cairo_restore(cr);
}

void arrowLine(cairo_t* cr, double x0, double y0, double x1, double y1, RGB c,
               bool dotted = false) {
    if (dotted) {
        double d[] = {2, 14};
        cairo_set_dash(cr, d, 2, 0);
    }
    line(cr, x0, y0, x1, y1, 10, INK);
    line(cr, x0, y0, x1, y1, 5, c);
    // Clears the dash before the head is drawn, so its outline is solid and later drawing is not
    // dotted.
    cairo_set_dash(cr, nullptr, 0, 0);
    double a = atan2(y1 - y0, x1 - x0);
    // The head is built around the end point: its tip is 14 beyond (x1, y1) and its back corners
    // are 12 away, turned 2.2 radians from the direction. Callers must allow for those 14 pixels.
    // If both ends coincide, the angle is 0 and the head points right.
    polyPath(cr, {{x1 + 14 * cos(a), y1 + 14 * sin(a)},
                  {x1 + 12 * cos(a + 2.2), y1 + 12 * sin(a + 2.2)},
                  {x1 + 12 * cos(a - 2.2), y1 + 12 * sin(a - 2.2)}});
    fillStroke(cr, c, 3);
}

void obstacleBlock(cairo_t* cr, double x, double y, double w, double h) {
    roundRect(cr, x, y, w, h, 6);
    fillStroke(cr, hex(0xa8743c), 4);
    // Plank lines start 10 below the top and repeat every 12 while still inside the block, so a
    // height of 40 gets three and 120 gets ten.
    for (double yy = y + 10; yy < y + h; yy += 12)
        line(cr, x + 4, yy, x + w - 4, yy, 2, hex(0x7a5020));
}

// diagram of page k inside (x, y, w, h)
void diagram(cairo_t* cr, int k, double x, double y, double w, double h) {
    board(cr, x, y, w, h);
    // On a tutorial card the board is at (40, 80) and measures 640 by 178, so the centre is (360,
    // 169). The offsets below are fixed pixels chosen for that size and do not scale with w or h.
    double cx = x + w / 2, cy = y + h / 2;
    // Some pages share a picture: 8 with 14 and 10 with 15 are identical, while 5 with 11 and 9
    // with 16 differ by a few extras tested through k.
    switch (k) {
        case 1:
            heroWithFace(cr, cx + 80, cy, 34, "idle", 1);
            for (int i = 0; i < 5; ++i) {
                // Five arrow marks follow at steps of 30, the first 6 pixels clear of the hero's
                // edge. They point away from the finger, showing that the shot goes opposite to
                // the drag.
                double px = cx + 80 + 40 + i * 30;
                polyPath(cr, {{px, cy - 10}, {px + 16, cy}, {px, cy + 10}, {px + 5, cy}});
                fillStroke(cr, hex(0xffe45c), 2);
            }
            line(cr, cx + 80, cy, cx - 60, cy + 20, 4, {1, 1, 1});
            finger(cr, cx - 70, cy + 16);
            break;
        case 2:
            for (int i = 0; i < 4; ++i)
                line(cr, cx - 160 + i * 6, cy - 20 + i * 12, cx - 100 + i * 6, cy - 20 + i * 12, 4,
                     {1, 1, 1});
            heroWithFace(cr, cx - 40, cy, 34, "pu", 3);
            // The tip reaches cx + 124, so it stops short of the marble, whose edge is at cx +
            // 140.
            arrowLine(cr, cx, cy, cx + 110, cy, hex(0xffe45c));
            marbleWithFace(cr, 1, cx + 170, cy, 30, "pot", 1);
            break;
        case 3:
            pit(cr, cx - 40, cy, 60);
            marbleWithFace(cr, 1, cx + 150, cy - 20, 30, "happy", 2);
            arrowLine(cr, cx - 20, cy, cx + 100, cy - 16, {1, 1, 1}, true);
            text(cr, "+100", F_COMIC_BOLD, 30, cx + 150, cy - 72, hex(0xffe45c), INK, 3);
            break;
        case 4:
            // The sum follows the page texts: 100 to start, less 10 for a shot, plus 100 as shown
            // on page 3. If the scoring changes, these strings have to be edited by hand.
            text(cr, "100 - 10 + 100 = 190", F_COMIC_BOLD, 38, cx, cy, {1, 1, 1}, INK, 3.5);
            break;
        case 5:
        case 11: {
            cairo_arc(cr, cx - 40, cy, 70, 0, 2 * M_PI);
            setc(cr, hex(0xff6a3d), 0.35);
            cairo_fill(cr);
            heroWithFace(cr, cx - 40, cy, 56, "pu", 2);
            // Page 11 adds a marble and a crate to show what the hero smashes; page 5 shows just
            // the hero in his glow.
            if (k == 11) {
                marbleWithFace(cr, 2, cx + 120, cy - 40, 26, "happy", 2);
                arrowLine(cr, cx + 60, cy, cx + 150, cy + 30, {1, 1, 1});
                obstacleBlock(cr, cx + 160, cy + 20, 40, 40);
            }
            break;
        }
        case 6:
            for (int i = 0; i < 3; ++i) {
                // Cards 120 wide at steps of 140 run from cx - 200 to cx + 200, so the row is
                // centred. Each icon sits at cx - 140 + i * 140, the middle of its card.
                panel(cr, cx - 200 + i * 140, cy - 60, 120, 120, 18, hex(0xfff4c8), 4);
                drawIcon(cr,
                         i == 0   ? "bolt"
                         : i == 1 ? "bottle"
                                  : "shirt",
                         cx - 140 + i * 140, cy - 10, 60,
                         i == 0   ? hex(0xffe14d)
                         : i == 1 ? hex(0xff4a8a)
                                  : hex(0xff6fb5));
                drawIcon(cr, "gem", cx - 165 + i * 140, cy + 38, 22, hex(0x3ddc84));
                // The prices 200, 500 and 800 are painted from this formula and not read from a
                // price list.
                text(cr, std::to_string(200 + 300 * i), F_COMIC_BOLD, 22, cx - 130 + i * 140,
                     cy + 38, {1, 1, 1}, INK, 2);
            }
            break;
        case 7:
            heroWithFace(cr, cx, cy + 10, 60, "happy", 2);
            break;
        case 8:
        case 14:
            // The block comes first so that the dotted arrow runs visibly across it, which is the
            // point of this picture.
            obstacleBlock(cr, cx - 10, cy - 60, 36, 120);
            cairo_arc(cr, cx - 120, cy, 36, 0, 2 * M_PI);
            setc(cr, {1, 1, 1}, 0.5);
            cairo_fill(cr);
            heroWithFace(cr, cx - 120, cy, 30, "pu", 1);
            arrowLine(cr, cx - 80, cy, cx + 110, cy, hex(0xbfe8ff), true);
            break;
        case 9:
        case 16:
            heroWithFace(cr, cx - 120, cy, 30, "pu", 3);
            ball(cr, cx + 40, cy, 26, hex(0x3a3a48), 3);
            star(cr, cx + 40, cy - 36, 12, 5, 7);
            fillStroke(cr, hex(0xffb31a), 2);
            // Only page 9, on how to use the item, shows the tap.
            if (k == 9) finger(cr, cx + 120, cy - 10);
            burst(cr, cx + 40, cy, 44, "BOM", hex(0xff7a1a));
            break;
        case 10:
        case 15:
            heroWithFace(cr, cx - 120, cy, 30, "happy", 2);
            // The shadow has the hero's radius of 30, and the arrow starts from the shadow and not
            // from him, matching the text that the shadow rolls while he stays.
            cairo_arc(cr, cx + 20, cy, 30, 0, 2 * M_PI);
            setc(cr, hex(0x2a1a40), 0.6);
            cairo_fill(cr);
            arrowLine(cr, cx + 60, cy, cx + 170, cy, hex(0x8a5ad0));
            break;
        case 12:
            for (int i = 0; i < 5; ++i)
                drawIcon(cr, "heart", cx - 160 + i * 80, cy, 56,
                         i < 3 ? hex(0xff3d5a) : hex(0xb0b0b8));
            break;
        case 13:
            for (int i = 0; i < 3; ++i) {
                star(cr, cx - 110 + i * 110, cy + (i == 1 ? -20 : 10), 46, 20, 5);
                fillStroke(cr, hex(0xffd23d), 4);
            }
            break;
        case 17:
            for (int i = 0; i < 4; ++i) {
                // Colours are paired by index with the +5, +10, +15 and +30 below. Gold comes last
                // with the highest value, as the page text says.
                const uint32_t gc[4] = {0x3ddc84, 0x3d8bff, 0xff3d5a, 0xffc93d};
                drawIcon(cr, "gem", cx - 60 + i * 70, cy, 46, hex(gc[i]));
                text(cr,
                     std::string("+") + (i == 0   ? "5"
                                         : i == 1 ? "10"
                                         : i == 2 ? "15"
                                                  : "30"),
                     F_COMIC_BOLD, 22, cx - 60 + i * 70, cy + 44, {1, 1, 1}, INK, 2.5);
            }
            heroWithFace(cr, cx - 160, cy, 30, "happy", 2);
            break;
        case 18:
            cairo_arc(cr, cx - 80, cy, 70, 0, 2 * M_PI);
            setc(cr, INK);
            cairo_fill(cr);
            cairo_arc(cr, cx - 80, cy, 36, 0, 2 * M_PI);
            setc(cr, {0.45, 0.45, 0.5});
            cairo_fill(cr);
            arrowLine(cr, cx - 10, cy - 50, cx - 40, cy - 30, {1, 1, 1});
            finger(cr, cx + 100, cy - 20);
            // Three ticks for the three hits in a row that the page text asks for.
            for (int i = 0; i < 3; ++i)
                drawIcon(cr, "check", cx + 60 + i * 40, cy + 60, 30, hex(0x3fbf4a));
            break;
        // Other values of k would also land here, but tutorialPage reads its text table first, so
        // the range has to be right before this point.
        default:  // 19
            pit(cr, cx - 60, cy, 70);
            heroWithFace(cr, cx - 60, cy, 34, "dead", 2);
            drawIcon(cr, "retry", cx + 120, cy, 70, hex(0xff9a1a));
            break;
    }
}

// 376 high, so that centred on the loading screen the card ends above its bar (top at 104).
constexpr int kTutorialWidth = 720, kTutorialHeight = 376;

void tutorialPage(cairo_t* cr, int k, double w, double h) {
    // k must be 1 to 19; nothing checks it, and another value would read outside the table.
    const Page& p = PAGES[k - 1];
    panel(cr, 0, 0, w, h, 32, hex(0x5ac8fa), 6);
    // The bar is 56 high from y = 12, so its middle is at 40, where the title is placed.
    roundRect(cr, w / 2 - 230, 12, 460, 56, 26);
    fillStroke(cr, hex(0xff9f1c), 4);
    text(cr, p.title, F_COMIC_BOLD, 36, w / 2, 40, {1, 1, 1}, INK, 3.2, 430);
    // The board ends at 80 + 178 = 258, which leaves 26 pixels down to the first text row.
    diagram(cr, k, 40, 80, w - 80, 178);
    double y = 284;
    for (auto& l : p.lines) {
        text(cr, l, F_COMIC_BOLD, 27, w / 2, y, {1, 1, 1}, INK, 2.8, w - 60);
        // Rows fall at 284 and 319. A third would be at 354 and run into the footer at 362, so a
        // page should keep to two lines.
        y += 35;
    }
    text(cr, std::to_string(k) + " - tap to go on", F_COMIC_BOLD, 16, w - 110, h - 14, {1, 1, 1},
         INK, 1.5);
}

}  // namespace

// Needs nothing but the context: story builds the frame list and writeAtlas takes it from there.
void genStory(Ctx& c) {
    writeAtlas(c, "scene/storyscene.plist", story());
}

void genTutorial(Ctx& c) {
    // Unlike the story, these are written as separate image files. The bound must match the size
    // of PAGES, here and in the sheet loop below.
    for (int k = 1; k <= 19; ++k)
        writeImage(c, "marble/tutorial/tutorial_" + std::to_string(k) + ".png", kTutorialWidth,
                   kTutorialHeight,
                   [k](cairo_t* cr, double w, double h) { tutorialPage(cr, k, w, h); });
    writeImage(c, "marble/tutorial/tutorial_skip.png", 150, 64,
               [](cairo_t* cr, double w, double h) {
                   button(cr, w, h, hex(0xff9f1c), "", 0);
                   text(cr, "Skip", F_COMIC_BOLD, 28, w / 2 - 14, h / 2 - 2, {1, 1, 1}, INK, 3.2);
                   drawIcon(cr, "arrow_right", w - 34, h / 2 - 1, 28, {1, 1, 1});
               });
    // contact sheet of the tutorial pictures (image files, not an atlas)
    std::vector<FrameDef> sheet;
    // Uses the same drawing function and size as the files above, so the sheet cannot drift from
    // them.
    for (int k = 1; k <= 19; ++k)
        sheet.push_back({"tutorial_" + std::to_string(k) + ".png", kTutorialWidth, kTutorialHeight,
                         [k](cairo_t* cr, double w, double h) { tutorialPage(cr, k, w, h); }});
    // A second context sends the atlas to a scratch folder while its contact sheet still goes to
    // the normal sheets folder. Just these two fields are set; anything else in it stays as
    // constructed.
    Ctx tmp;
    tmp.out = c.sheets + "/.tmp";
    tmp.sheets = c.sheets;
    writeAtlas(tmp, "marble_tutorial_pictures.plist", sheet);
    // Deletes the folder and its contents, so tmp.out must stay a path of its own and never be the
    // real output folder. It has to come after writeAtlas, and this overload throws if the removal
    // fails.
    std::filesystem::remove_all(tmp.out);  // only the sheet is kept
}

}  // namespace ag
