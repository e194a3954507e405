// Shop, costume room, collection and achievements.
//
// Frame-to-atlas choices: the shop's power-up and other-goods icons
// ("shop_icon_powerup_1" to 4, "shop_icon_other_5", 12 to 15) are in
// scene/shopscene; accessory icons come from marble/items and
// scene/textureicon, which the shop loads too.
#include <cmath>

#include "buttons.h"
#include "faces.h"
#include "gen.h"
#include "groups.h"

namespace ag {

namespace {

// a tab: off looks flat and pale, on looks raised and bright
FrameDef tab(const std::string& name, int w, int h, RGB c, const std::string& label, bool on) {
    // The closure is stored in the returned frame and outlives this call, so [=] copies the
    // colour, label and state. Capturing by reference would leave it reading dead arguments.
    return {name, w, h, [=](cairo_t* cr, double W, double H) {
                // The off colour is derived from the tab's own colour mixed with a pale grey, so a
                // pair of frames keeps one hue and a new tab needs only one colour.
                RGB base = on ? c : mix(c, {0.85, 0.85, 0.88}, 0.6);
                panel(cr, 1, 1, W - 2, H - 2, 16, base, on ? 4 : 3);
                text(cr, label, F_COMIC_BOLD, on ? 24 : 22, W / 2, H / 2 - 2,
                     on ? RGB{1, 1, 1} : hex(0x5a5a66), on ? INK : RGB{1, 1, 1}, on ? 2.6 : 1.5,
                     W - 14);
            }};
}

// Both states use the same 26 by 26 frame, so swapping them does not move the dot; only the radius
// (11 or 8), fill and opacity change. The height is ignored and W / 2 serves for both axes, which
// needs the frame to stay square.
FrameDef pageDot(const std::string& name, bool on) {
    return {name, 26, 26, [=](cairo_t* cr, double W, double) {
                cairo_arc(cr, W / 2, W / 2, on ? 11 : 8, 0, 2 * M_PI);
                fillStroke(cr, on ? hex(0xffd23d) : hex(0xffffff), 3, INK, on ? 1 : 0.75);
            }};
}

// star only lays down the path and fillStroke paints it, so the two calls must stay together. The
// comic generator has a burst of its own with a caption; the anonymous namespaces keep the two
// apart.
void burst(cairo_t* cr, double cx, double cy, double r) {
    star(cr, cx, cy, r, r * 0.5, 8, 0.2);
    fillStroke(cr, hex(0xffb31a), 2.5, INK, 0.9);
}

// Shared by the four screens below. Only the frame name differs, so a change here alters the back
// button in four atlases at once.
FrameDef backButton(const std::string& name) {
    return labelButton(name, 150, 64, hex(0xe8404a), "Back", "arrow_left", 26);
}

// Collects 30 frames in a list and hands them to writeAtlas in one go at the end. The file names
// are the contract with whoever loads the atlas, so renaming one here breaks its lookup there.
void shopScene(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back(backButton("shop_button_back.png"));
    f.push_back({"shop_bar_gem.png", 320, 64, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 30, hex(0x2a8a5a), 4);
                 }});
    f.push_back({"shop_icon_gem.png", 48, 48, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "gem", w / 2, w / 2, 44, hex(0x3ddc84));
                 }});
    // The first string goes into the frame name, the second is printed on the tab. They may
    // differ: "bottom" is the name part of the tab that reads "Mouth".
    const char* tabs[6][2] = {{"powerup", "Power-up"}, {"other", "Other"},  {"top", "Top"},
                              {"eye", "Eyes"},         {"bottom", "Mouth"}, {"texture", "Texture"}};
    // Matched to tabs by index. A seventh tab needs a row there, a colour here and a new bound in
    // both arrays and in the loop.
    const uint32_t tabc[6] = {0xff9f1c, 0x8a5ad0, 0x3f8ae8, 0x3fbf4a, 0xff6fb5, 0x20b2aa};
    // Makes twelve frames, off before on for each tab. For i = 0 they are
    // shop_toggle_powerup_off.png and shop_toggle_powerup_on.png.
    for (int i = 0; i < 6; ++i)
        for (bool on : {false, true})
            f.push_back(
                tab(std::string("shop_toggle_") + tabs[i][0] + (on ? "_on" : "_off") + ".png", 128,
                    54, hex(tabc[i]), tabs[i][1], on));
    f.push_back(pageDot("shop_page_off.png", false));
    f.push_back(pageDot("shop_page_on.png", true));
    f.push_back({"shop_box_item_desc.png", 380, 140, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 24, hex(0xfff4c8), 4);
                 }});
    f.push_back({"shop_box_item_icon.png", 112, 112, [](cairo_t* cr, double w, double h) {
                     // The 4 pixel inset leaves room for the outline, half of which falls outside
                     // the path and would otherwise be cut by the frame edge.
                     roundRect(cr, 4, 4, w - 8, h - 8, 18);
                     fillStroke(cr, hex(0xffffff), 4);
                     (void)h;
                 }});
    // Same gem and green as shop_icon_gem.png, drawn smaller to stand beside a price. Change the
    // two colours together.
    f.push_back({"shop_price_icon.png", 32, 32, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "gem", w / 2, w / 2, 28, hex(0x3ddc84));
                 }});
    f.push_back(labelButton("shop_button_buy.png", 110, 54, hex(0x3fbf4a), "Buy", "", 28));
    // power-up icons by power-up id (1 Invisible, 2 Shadow, 3 Force Energy, 4 Bom)
    for (int id = 1; id <= 4; ++id)
        f.push_back({"shop_icon_powerup_" + std::to_string(id) + ".png", 96, 96,
                     [id](cairo_t* cr, double w, double) {
                         // The frame is square, so cx (48 here) is used as the centre for both x
                         // and y in the branches below.
                         double cx = w / 2;
                         if (id == 1) {
                             // The hero is painted first and a 55 percent pale blue disc, 2 pixels
                             // larger in radius, goes over it. That wash is what makes the marble
                             // look see-through; in the opposite order it would show only as a
                             // thin rim.
                             heroWithFace(cr, cx, cx, 34, "pu", 1);
                             cairo_arc(cr, cx, cx, 36, 0, 2 * M_PI);
                             setc(cr, hex(0xbfe8ff), 0.55);
                             cairo_fill(cr);
                             // Dashes of 8 with gaps of 6 make the broken ring around the faded
                             // marble.
                             double d[] = {8, 6};
                             cairo_set_dash(cr, d, 2, 0);
                             cairo_arc(cr, cx, cx, 42, 0, 2 * M_PI);
                             setc(cr, hex(0x3fa9f5));
                             cairo_set_line_width(cr, 4);
                             cairo_stroke(cr);
                             // The dash pattern is part of the cairo state and stays set after the
                             // stroke, so it is cleared here to keep later outlines on this
                             // context solid.
                             cairo_set_dash(cr, nullptr, 0, 0);
                         } else if (id == 2) {
                             // The shadow comes first so that the hero covers part of it. It has
                             // the hero's radius of 30 and lies 24 right and 14 down from him,
                             // since the two are shifted in opposite directions from the centre.
                             cairo_arc(cr, cx + 14, cx + 8, 30, 0, 2 * M_PI);
                             setc(cr, hex(0x3a1a60), 0.7);
                             cairo_fill(cr);
                             heroWithFace(cr, cx - 10, cx - 6, 30, "happy", 2);
                         } else if (id == 3) {
                             cairo_arc(cr, cx, cx, 44, 0, 2 * M_PI);
                             setc(cr, hex(0xff6a3d), 0.35);
                             cairo_fill(cr);
                             heroWithFace(cr, cx, cx, 32, "pu", 2);
                             // The bolts sit in opposite corners, at (80, 18) and (16, 78), and
                             // are drawn after the hero so that he does not hide them.
                             drawIcon(cr, "bolt", cx + 32, cx - 30, 28, hex(0xfff27a));
                             drawIcon(cr, "bolt", cx - 32, cx + 30, 24, hex(0xfff27a));
                         } else {
                             // The ball's centre is lowered to y = 54, so its top edge is at 54 -
                             // 32 = 22. The fuse starts at exactly that height and runs up to (64,
                             // 8), where the spark star is placed. Moving the ball means moving
                             // these three together.
                             ball(cr, cx, cx + 6, 32, hex(0x3a3a48), 4);
                             line(cr, cx, cx - 26, cx + 16, cx - 40, 4, hex(0x9c6b3c));
                             star(cr, cx + 18, cx - 40, 12, 5, 7);
                             fillStroke(cr, hex(0xffb31a), 2);
                             gloss(cr, cx, cx + 6, 30);
                         }
                     }});
    // other goods by item id: 5 elixir, 12 to 15 mini-games
    for (int id : {5, 12, 13, 14, 15})
        f.push_back({"shop_icon_other_" + std::to_string(id) + ".png", 96, 96,
                     [id](cairo_t* cr, double w, double) {
                         if (id == 5) {
                             drawIcon(cr, "bottle", w / 2, w / 2, 86, hex(0xff4a8a));
                         } else {
                             drawIcon(cr, "run", w / 2, w / 2 - 6, 78, heroColor());
                             // A badge in the lower right corner tells the otherwise identical
                             // mini-game icons apart. The run icon is raised by 6 to make room for
                             // it.
                             cairo_arc(cr, w - 20, w - 20, 16, 0, 2 * M_PI);
                             fillStroke(cr, hex(0x8a5ad0), 3);
                             // Item ids 12 to 15 become the numbers 1 to 4. The id list in the
                             // loop is what keeps this in range; another id added there would fall
                             // into this branch and get a badge of id - 11.
                             text(cr, std::to_string(id - 11), F_COMIC_BOLD, 22, w - 20, w - 20,
                                  {1, 1, 1}, INK, 2);
                         }
                     }});
    writeAtlas(c, "scene/shopscene.plist", f);
}

// Same pattern as shopScene: 18 frames are gathered first and then written as one atlas.
void kostumScene(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back(backButton("kostum_button_back.png"));
    f.push_back(labelButton("kostum_button_shop.png", 160, 64, hex(0x3f8ae8), "Shop", "cart", 26));
    f.push_back(
        labelButton("kostum_button_facebook.png", 160, 64, hex(0x3b5998), "Share", "f", 26));
    f.push_back({"kostum_box_marble.png", 240, 240, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 40, hex(0xff8ab0), 5);
                     // A translucent white disc of radius 86 lightens the middle of the pink box
                     // as a backdrop for a marble.
                     cairo_arc(cr, w / 2, h / 2, 86, 0, 2 * M_PI);
                     setc(cr, {1, 1, 1}, 0.45);
                     cairo_fill(cr);
                 }});
    for (bool on : {false, true})
        f.push_back(
            {std::string("kostum_toggle_activate_") + (on ? "on" : "off") + ".png", 160, 64,
             [on](cairo_t* cr, double w, double h) {
                 // The button is drawn bare and the icon and caption are placed by hand to sit
                 // side by side. With w = 160 and h = 64 the icon is centred at x = 32 and the
                 // text at about 94, with w - h - 10 = 86 as its last argument.
                 button(cr, w, h, on ? hex(0x3fbf4a) : hex(0x9a9aa8), "", 0);
                 drawIcon(cr, on ? "check" : "shirt", h * 0.5, h / 2 - 1, h * 0.46, {1, 1, 1});
                 text(cr, on ? "Playing" : "Play me", F_COMIC_BOLD, 24, w / 2 + h * 0.22, h / 2 - 2,
                      {1, 1, 1}, INK, 3, w - h - 10);
             }});
    // These four name parts and labels repeat the last four shop tabs, and the colours below
    // repeat theirs too. The two tables are separate, so a change to one must be made in the other
    // by hand.
    const char* tabs[4][2] = {
        {"top", "Top"}, {"eye", "Eyes"}, {"bottom", "Mouth"}, {"texture", "Texture"}};
    const uint32_t tabc[4] = {0x3f8ae8, 0x3fbf4a, 0xff6fb5, 0x20b2aa};
    // Eight frames, off and on for each tab, built by the same tab function as in the shop but at
    // 150 by 58 instead of 128 by 54.
    for (int i = 0; i < 4; ++i)
        for (bool on : {false, true})
            f.push_back(
                tab(std::string("kostum_toggle_") + tabs[i][0] + (on ? "_on" : "_off") + ".png",
                    150, 58, hex(tabc[i]), tabs[i][1], on));
    f.push_back(pageDot("kostum_page_off.png", false));
    f.push_back(pageDot("kostum_page_on.png", true));
    // 104 square: the card at (180, 170) keeps clear of the first page dot at (120, 110)
    f.push_back({"kostum_box_item_icon.png", 104, 104, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 22, hex(0xfff4c8), 4);
                 }});
    f.push_back(
        {"kostum_box_item_icon_selected.png", 104, 104, [](cairo_t* cr, double w, double h) {
             // Only an outline and a corner badge are painted and the inside stays transparent, so
             // this frame can lie over the plain item box, which has the same 104 by 104 size.
             roundRect(cr, 4, 4, w - 8, h - 12, 20);
             setc(cr, hex(0x3fbf4a));
             cairo_set_line_width(cr, 6);
             cairo_stroke(cr);
             // The tick badge is drawn after the green outline because it sits on the outline's
             // corner and has to cover it.
             cairo_arc(cr, w - 20, 20, 14, 0, 2 * M_PI);
             fillStroke(cr, hex(0x3fbf4a), 3);
             drawIcon(cr, "check", w - 20, 20, 22, {1, 1, 1});
             (void)h;
         }});
    writeAtlas(c, "scene/kostumscene.plist", f);
}

// The smallest of the four atlases, with five frames: the back button, two page dots and two item
// boxes.
void collectionScene(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back(backButton("col_button_back.png"));
    f.push_back(pageDot("col_page_off.png", false));
    f.push_back(pageDot("col_page_on.png", true));
    f.push_back({"col_box_item.png", 112, 112, [](cairo_t* cr, double w, double h) {
                     panel(cr, 0, 0, w, h, 22, hex(0xc8f0ff), 4);
                 }});
    f.push_back({"col_box_active_item.png", 112, 112, [](cairo_t* cr, double w, double h) {
                     // Like the costume room's selected box, this is an open outline of the same
                     // size as the box it marks, here with a gold star in the corner instead of a
                     // tick.
                     roundRect(cr, 4, 4, w - 8, h - 12, 20);
                     setc(cr, hex(0xffd23d));
                     cairo_set_line_width(cr, 7);
                     cairo_stroke(cr);
                     star(cr, w - 18, 18, 14, 6, 5);
                     fillStroke(cr, hex(0xffd23d), 2.5);
                     (void)h;
                 }});
    writeAtlas(c, "scene/collectionscene.plist", f);
}

// achievement type icons: the counter each type compares
void achievementIcon(cairo_t* cr, int t, double w) {
    // The icon is square, so c is the centre on both axes. The fixed offsets and sizes below fit
    // the 80 pixel frame the caller uses, where c is 40; they do not scale with w.
    double c = w / 2;
    // The order matters: types 2 to 5 index this table with t - 2, so type 2 is the green gem and
    // type 5 the gold one.
    const uint32_t gem[4] = {0x3ddc84, 0x3d8bff, 0xff3d5a, 0xffc93d};
    const uint32_t stage[4] = {0x7cc95a, 0xf2d08a, 0xbfe6ff, 0x5a5f9a};
    switch (t) {
        case 1:  // lifetime gems: a heap of all colours
            // k % 2 picks the column and k / 2 the row. With c = 40 the gems land at (24, 30),
            // (56, 26), (24, 52) and (56, 48), the right column 4 higher so that the heap looks
            // loose.
            for (int k = 0; k < 4; ++k)
                drawIcon(cr, "gem", c - 16 + (k % 2) * 32, c - 10 + (k / 2) * 22 - (k % 2) * 4, 34,
                         hex(gem[k]));
            break;
        case 2:
        case 3:
        case 4:
        case 5:
            drawIcon(cr, "gem", c, c, 56, hex(gem[t - 2]));
            break;  // gems by colour
        case 6:
            drawIcon(cr, "cart", c, c, 56, hex(0x3f8ae8));
            break;  // gems spent
        case 7:
            drawIcon(cr, "f", c, c, 56, hex(0x3b5998));
            break;  // shares
        case 8:     // shots
            heroWithFace(cr, c - 12, c, 18, "pu", 1);
            drawIcon(cr, "arrow_right", c + 22, c, 30, hex(0xffe14d));
            break;
        case 9:
            drawIcon(cr, "bolt", c, c, 56, hex(0xffe14d));
            break;  // power-ups used
        case 10:
        case 11:
        case 12:
        case 13:  // levels finished, stages 1 to 4
            cairo_arc(cr, c, c, 28, 0, 2 * M_PI);
            // t - 10 turns types 10 to 13 into indexes 0 to 3. The case labels above are the
            // bounds check, so a further stage needs a colour in the table as well as a label.
            fillStroke(cr, hex(stage[t - 10]), 3.5);
            drawIcon(cr, "check", c, c, 40, hex(0x3fbf4a));
            break;
        case 14:
            drawIcon(cr, "star", c, c, 60, hex(0xffd23d));
            break;  // stars
        case 15:    // obstacles destroyed
            // The crate goes first and the burst over its middle, leaving the crate's corners
            // visible.
            roundRect(cr, c - 22, c - 22, 44, 44, 5);
            fillStroke(cr, hex(0xc8894a), 3.5);
            burst(cr, c, c, 26);
            break;
        case 16:
            marbleWithFace(cr, 1, c, c, 26, "happy", 2);
            break;  // marbles saved
        case 17:    // playing time: a clock
            cairo_arc(cr, c, c, 27, 0, 2 * M_PI);
            fillStroke(cr, {1, 1, 1}, 4);
            // The upright hand is 18 long and the other about 14, so they read as the minute and
            // hour hands.
            line(cr, c, c, c, c - 18, 4);
            line(cr, c, c, c + 13, c + 5, 4);
            break;
        case 18:
            heroWithFace(cr, c, c, 26, "dead", 3);
            break;  // deaths
        case 19:
            drawIcon(cr, "heart", c, c, 56, hex(0xff3d5a));
            break;  // revives
        // Type 20 is the value the loop in achievementScene sends here. A number without a case of
        // its own would also get the play icon instead of failing.
        default:
            drawIcon(cr, "play", c, c, 56, hex(0x3fbf4a));
            break;  // start button presses
    }
    // The type number is added after the switch, so it lies on top of whichever picture was drawn.
    // That is why the cases break and do not return.
    text(cr, std::to_string(t), F_COMIC_BOLD, 16, w - 12, w - 10, {1, 1, 1}, INK, 2);
}

// Writes 39 frames: the page controls, two card backgrounds, a lock, a globe, five medals, twenty
// type icons and a seven step star animation.
void achievementScene(Ctx& c) {
    std::vector<FrameDef> f;
    f.push_back(backButton("acv_button_back.png"));
    f.push_back(pageDot("acv_page_off.png", false));
    f.push_back(pageDot("acv_page_on.png", true));
    // The card's texts are light cream when unlocked and near black when locked, so the
    // unlocked card is dark wood in a gold frame and the locked cover is a light grey.
    f.push_back({"acv_box_unlock.png", 360, 124, [](cairo_t* cr, double w, double h) {
                     // The drop shadow is the card's own shape moved 2 right and 4 down at a
                     // quarter opacity, so it has to be painted before the card covers it.
                     roundRect(cr, 4, 6, w - 8, h - 8, 26);
                     setc(cr, {0, 0, 0}, 0.25);
                     cairo_fill(cr);
                     roundRect(cr, 2, 2, w - 8, h - 8, 26);
                     // The gradient runs from the top of the frame to its bottom, lighter to
                     // darker brown.
                     cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
                     cairo_pattern_add_color_stop_rgb(g, 0, 0.47, 0.25, 0.12);
                     cairo_pattern_add_color_stop_rgb(g, 1, 0.33, 0.16, 0.07);
                     cairo_set_source(cr, g);
                     // Preserving the path lets the outline below follow the same shape without
                     // building it again.
                     cairo_fill_preserve(cr);
                     // The context holds its own reference to the pattern once it is set as
                     // source, so ours can be dropped here; without this call the pattern would
                     // leak.
                     cairo_pattern_destroy(g);
                     setc(cr, INK);
                     cairo_set_line_width(cr, 4);
                     cairo_stroke(cr);
                     // The gold frame lies 7 pixels inside the card on each side: the card spans x
                     // = 2 to 354 and this one 9 to 347.
                     roundRect(cr, 9, 9, w - 22, h - 22, 20);
                     setc(cr, hex(0xffc93d));
                     cairo_set_line_width(cr, 4);
                     cairo_stroke(cr);
                 }});
    f.push_back({"acv_box_lock.png", 360, 124, [](cairo_t* cr, double w, double h) {
                     // Uses the same two rectangles as the unlocked card, so the two frames can be
                     // swapped in place without a visible jump.
                     roundRect(cr, 2, 2, w - 8, h - 8, 26);
                     fillStroke(cr, hex(0xd4d4dc), 4, INK, 0.85);
                     roundRect(cr, 9, 9, w - 22, h - 22, 20);
                     setc(cr, hex(0xa8a8b4));
                     cairo_set_line_width(cr, 3);
                     cairo_stroke(cr);
                 }});
    f.push_back({"acv_lock.png", 80, 80, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "lock", w / 2, w / 2, 62, hex(0xffc93d));
                 }});
    f.push_back({"acv_icon_globe.png", 96, 96, [](cairo_t* cr, double w, double) {
                     drawIcon(cr, "globe", w / 2, w / 2, 80, hex(0x7ed957));
                 }});
    for (int k = 1; k <= 5; ++k)  // wooden medal frames, one per card slot
        f.push_back(
            {"acv_wood_" + std::to_string(k) + ".png", 100, 100,
             [k](cairo_t* cr, double w, double) {
                 // One colour per medal, read with k - 1, so the table must be as long as the loop
                 // over k.
                 const uint32_t wood[5] = {0xb07a40, 0xa06a38, 0xc08a4a, 0x9a6a3a, 0xb88a50};
                 cairo_arc(cr, w / 2, w / 2, w / 2 - 3, 0, 2 * M_PI);
                 fillStroke(cr, hex(wood[k - 1]), 4);
                 for (int r = 1; r <= 3; ++r) {
                     // cairo_arc draws a line from the current point if there is one, so the path
                     // is cleared to keep the grain arcs separate.
                     cairo_new_path(cr);
                     // The rings have radii 34, 26 and 18 and are left open, each sweeping 4.5
                     // radians, about 258 degrees. k moves their centre by -2 to 2 pixels and
                     // turns the gap, so the five medals do not look like copies.
                     cairo_arc(cr, w / 2 + k - 3, w / 2, w / 2 - 8 - r * 8, 0.2 * k, 0.2 * k + 4.5);
                     setc(cr, darken(hex(wood[k - 1]), 0.3));
                     cairo_set_line_width(cr, 2);
                     cairo_stroke(cr);
                 }
             }});
    // The closure keeps its own copy of t, since the loop variable is gone by the time writeAtlas
    // gets the list.
    for (int t = 1; t <= 20; ++t)
        f.push_back({"acv_icon_" + std::to_string(t) + ".png", 80, 80,
                     [t](cairo_t* cr, double w, double) { achievementIcon(cr, t, w); }});
    for (int k = 1; k <= 7; ++k)
        f.push_back({"acv_anim_star_" + std::to_string(k) + ".png", 160, 160,
                     [k](cairo_t* cr, double w, double) {
                         double t = k / 7.0, c = w / 2;
                         // Full opacity up to frame 5, then 0.6 for frame 6 and 0.2 for frame 7.
                         // The last frame is still faintly visible.
                         double a = k <= 5 ? 1.0 : 1.0 - (k - 5) * 0.4;
                         for (int i = 0; i < 8; ++i) {
                             // The eight stars stand 45 degrees apart and the whole ring turns by
                             // t radians as it opens.
                             double ang = i * M_PI / 4 + t;
                             // The ring grows from about 10 pixels at k = 1 to 68 at k = 7. The
                             // stars shrink to a radius of 8.4 meanwhile, so they reach about 76
                             // and stay inside the 80 pixel half width.
                             double d = c * 0.85 * t;
                             star(cr, c + d * cos(ang), c + d * sin(ang), 12 * (1.2 - t * 0.5), 5,
                                  5, ang);
                             fillStroke(cr, i % 2 ? hex(0xffd23d) : hex(0xffffff), 2, INK, a);
                         }
                         // The middle star shrinks as the others fly out, from a radius of about
                         // 27 in the first frame to 12 in the last.
                         star(cr, c, c, 30 * (1 - t * 0.6), 13 * (1 - t * 0.6), 5);
                         fillStroke(cr, hex(0xffd23d), 3, INK, a);
                     }});
    writeAtlas(c, "scene/achievementscene.plist", f);
}

}  // namespace

// The entry point; the functions above are local to this file. The scenes pass nothing to each
// other except the shared context, and each one fills its own list and writes its own atlas.
void genShopScreens(Ctx& c) {
    shopScene(c);
    kostumScene(c);
    collectionScene(c);
    achievementScene(c);
}

}  // namespace ag
