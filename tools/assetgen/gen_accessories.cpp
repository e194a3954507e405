// Accessories: 9 tops, 22 eyes, 29 mouths (atlas marble/items/items), 15
// animated textures (marble/tattoo/tattoo) and their icons (scene/textureicon).
//
// Frame-to-atlas choices (the game's code names the frames but not always the atlas):
//   top_k, eye_k, mouth_k  -> marble/items/items.plist  (loaded by gameplay, main
//                              menu, shop, costume room and collection alike)
//   k/tattoo_n             -> marble/tattoo/tattoo.plist
//   icon_texture_k         -> scene/textureicon.plist
#include <cmath>

#include "faces.h"
#include "gen.h"
#include "groups.h"

namespace ag {

namespace {

// tops: w 100, h 70; the hat's brim sits on the frame's bottom edge (anchor (0.5, 0))
void drawTop(cairo_t* cr, int k, double w, double h) {
    // Everything in drawTop is placed relative to the middle of the frame and to b, which lies 4
    // units above its bottom edge. In a 100 by 70 frame that gives cx = 50 and b = 66. Outlines
    // are centred on their path, so the 4 units leave room for the outer half of a 3 unit line
    // drawn at b.
    double cx = w / 2, b = h - 4;
    // Shared shape of the three school caps. The dome is painted first, then the visor overlaps
    // its lower edge in a darker shade of the same colour, then the badge. A cubic whose two
    // controls share a height covers three quarters of the way to them, so the dome peaks at b -
    // 34.5, not b - 44. The badge star is centred at b - 24 with an outer radius of 8, which keeps
    // it below that peak.
    auto cap = [&](RGB c, bool badge, RGB badgeC) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 34, b - 6);
        cairo_curve_to(cr, cx - 34, b - 44, cx + 34, b - 44, cx + 34, b - 6);
        cairo_close_path(cr);
        fillStroke(cr, c, 3);
        cairo_new_path(cr);
        cairo_move_to(cr, cx - 10, b - 4);
        cairo_curve_to(cr, cx + 10, b - 12, cx + 40, b - 10, cx + 46, b - 2);
        cairo_line_to(cr, cx - 10, b);
        cairo_close_path(cr);
        fillStroke(cr, darken(c, 0.25), 3);
        if (badge) {
            star(cr, cx - 6, b - 24, 8, 3.5, 5);
            fillStroke(cr, badgeC, 2);
        }
        // The gloss comes last so that it lies over the badge as well as the cloth.
        gloss(cr, cx - 4, b - 22, 20);
    };
    switch (k) {
        case 1: {  // Caplin Hat: black bowler
            // The brim is a unit circle stretched to 46 by 7. cairo transforms points as they are
            // added to the path, and restore leaves the path alone, so the ellipse survives the
            // restore while the pen returns to normal scale. Stroking before the restore would
            // stretch the outline by the same uneven factors.
            cairo_save(cr);
            cairo_translate(cr, cx, b - 4);
            cairo_scale(cr, 46, 7);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            fillStroke(cr, hex(0x2b2b33), 3);
            cairo_new_path(cr);
            // The crown is drawn after the brim so that it covers the brim's middle, and the red
            // band then covers the foot of the crown.
            cairo_move_to(cr, cx - 28, b - 6);
            cairo_curve_to(cr, cx - 30, b - 52, cx + 30, b - 52, cx + 28, b - 6);
            cairo_close_path(cr);
            fillStroke(cr, hex(0x34343e), 3);
            roundRect(cr, cx - 28, b - 16, 56, 9, 3);
            fillStroke(cr, hex(0x8a2b2b), 2);
            gloss(cr, cx, b - 26, 22);
            break;
        }
        case 2: {  // Magician Hat: tall top hat with star band
            cairo_save(cr);
            cairo_translate(cr, cx, b - 4);
            cairo_scale(cr, 46, 7);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            fillStroke(cr, hex(0x3a2a6a), 3);
            // This is the tallest part of the hat: with h = 70 its top edge is at b - 62 = 4, and
            // half of the 3 unit outline brings that to 2.5. A taller crown would soon be cut off
            // by the frame.
            roundRect(cr, cx - 24, b - 62, 48, 58, 5);
            fillStroke(cr, hex(0x4a3a8a), 3);
            roundRect(cr, cx - 24, b - 20, 48, 10, 2);
            fillStroke(cr, hex(0xffc93d), 2);
            star(cr, cx + 8, b - 40, 9, 4, 5);
            fillStroke(cr, hex(0xffe45c), 2);
            star(cr, cx - 10, b - 50, 5, 2, 5);
            fillStroke(cr, {1, 1, 1}, 1.5);
            break;
        }
        case 3: {  // Kupluk: striped knit beanie with pompom
            // The save and restore pair limits the clip to the cloth and its stripes.
            // clip_preserve keeps the dome path alive, so the same path can be filled in red
            // straight away.
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 38, b - 4);
            cairo_curve_to(cr, cx - 38, b - 54, cx + 38, b - 54, cx + 38, b - 4);
            cairo_close_path(cr);
            cairo_clip_preserve(cr);
            setc(cr, hex(0xe84a5f));
            cairo_fill(cr);
            // The stripes span the whole frame and rely on the clip to be cut to the dome. They
            // start at b - 18, b - 32 and b - 46. The dome peaks at b - 41.5, so only a sliver of
            // the third one shows.
            for (int i = 0; i < 3; ++i) {
                cairo_rectangle(cr, 0, b - 18 - i * 14, w, 6);
                setc(cr, {1, 1, 1});
                cairo_fill(cr);
            }
            cairo_restore(cr);
            // The fill used up the dome path, so it is built again for the outline. It has to be
            // stroked after the restore, because the clip would cut away the outer half of the
            // line. Keep these coordinates equal to those of the clipped path above.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 38, b - 4);
            cairo_curve_to(cr, cx - 38, b - 54, cx + 38, b - 54, cx + 38, b - 4);
            cairo_close_path(cr);
            setc(cr, INK);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            roundRect(cr, cx - 40, b - 12, 80, 12, 5);
            fillStroke(cr, hex(0xf7f0e0), 3);
            cairo_arc(cr, cx, b - 50, 9, 0, 2 * M_PI);
            fillStroke(cr, {1, 1, 1}, 3);
            break;
        }
        case 4: {  // Viking Hat: helmet with horns
            // s mirrors the horn to the left and right. Both horns are drawn before the helmet so
            // that the dome hides their roots, which end 22 to 26 units from the centre, just
            // inside the dome's edge at that height.
            for (int s : {-1, 1}) {
                cairo_new_path(cr);
                cairo_move_to(cr, cx + s * 26, b - 18);
                cairo_curve_to(cr, cx + s * 44, b - 22, cx + s * 48, b - 40, cx + s * 44, b - 60);
                cairo_curve_to(cr, cx + s * 40, b - 44, cx + s * 34, b - 34, cx + s * 22, b - 30);
                cairo_close_path(cr);
                fillStroke(cr, hex(0xf4ead2), 3);
            }
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 32, b - 4);
            cairo_curve_to(cr, cx - 32, b - 52, cx + 32, b - 52, cx + 32, b - 4);
            cairo_close_path(cr);
            fillStroke(cr, hex(0x9aa4b0), 3);
            roundRect(cr, cx - 34, b - 12, 68, 12, 3);
            fillStroke(cr, hex(0xc08a3a), 3);
            roundRect(cr, cx - 4, b - 44, 8, 32, 2);
            fillStroke(cr, hex(0xc08a3a), 2);
            gloss(cr, cx - 8, b - 26, 20);
            break;
        }
        case 5:
            cap(hex(0x2b4a9a), true, hex(0xffffff));
            break;  // SMP Hat: navy school cap
        case 6:
            cap(hex(0x8a8f99), true, hex(0xffe14d));
            break;  // SMA Hat: grey school cap
        case 7:
            cap(hex(0xd23a3a), true, hex(0xffffff));
            break;  // SD Hat: red school cap
        case 8: {   // Baret Ijo: green beret
            // Transforms added later act on the points first, so the circle is scaled to an
            // ellipse and only then tilted. Swapping rotate and scale would skew it. With y
            // pointing down, the negative angle lifts the right side. The right edge reaches about
            // x = 99 including the outline, so there is hardly any room left in a frame 100 wide.
            cairo_save(cr);
            cairo_translate(cr, cx + 4, b - 20);
            cairo_rotate(cr, -0.12);
            cairo_scale(cr, 44, 20);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            fillStroke(cr, hex(0x3f8f3a), 3);
            roundRect(cr, cx - 32, b - 10, 64, 9, 4);
            fillStroke(cr, hex(0x2a5a28), 3);
            cairo_arc(cr, cx - 10, b - 22, 7, 0, 2 * M_PI);
            fillStroke(cr, hex(0xffc93d), 2);
            gloss(cr, cx, b - 24, 20);
            break;
        }
        // Number 9 lands here, as would any other value without a case of its own.
        default: {  // Polisi Hat: police peaked cap
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 30, b - 12);
            cairo_line_to(cr, cx - 42, b - 40);
            cairo_curve_to(cr, cx - 20, b - 52, cx + 20, b - 52, cx + 42, b - 40);
            cairo_line_to(cr, cx + 30, b - 12);
            cairo_close_path(cr);
            fillStroke(cr, hex(0x24345a), 3);
            roundRect(cr, cx - 31, b - 18, 62, 9, 2);
            fillStroke(cr, hex(0x111111), 2);
            // The visor's control points lie below b, but the curve itself only gets down to b -
            // 0.75, so it stays inside the frame.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 30, b - 9);
            cairo_curve_to(cr, cx - 20, b + 2, cx + 20, b + 2, cx + 30, b - 9);
            cairo_close_path(cr);
            fillStroke(cr, hex(0x111111), 2.5);
            star(cr, cx, b - 32, 9, 4.5, 5);
            fillStroke(cr, hex(0xffc93d), 2);
            break;
        }
    }
}

// eyes: w 96, h 44, centred on the hero's eyes (17 points apart from the middle)
void drawEye(cairo_t* cr, int k, double w, double h) {
    // The second round of styles shifts the colour by 5 places, so that a repeated shape gets
    // another frame colour. k = 1 is shape 0 with colour 0, while k = 12 is shape 0 with colour 5,
    // the green one.
    static const uint32_t frameCol[11] = {0x222222, 0xd23a3a, 0x2b6fd6, 0xff6fb5,
                                          0xffc93d, 0x3fae4a, 0x8a4fd0, 0xff8c1a,
                                          0x20b2aa, 0xffffff, 0x6b4226};
    // k counts from 1. The 22 numbers split into 11 shapes times 2 variants: k = 15 gives 14 % 11
    // = 3, the star, and 14 / 11 = 1, the dark variant.
    int shape = (k - 1) % 11, var = (k - 1) / 11;
    RGB fc = hex(frameCol[(shape + var * 5) % 11]);
    // Variant 0 has pale lenses that let much of the face show through; variant 1 has nearly
    // opaque dark ones.
    RGB lens = var ? hex(0x30303a) : hex(0xbfe8ff);
    double la = var ? 0.85 : 0.45;
    double cy = h / 2, dx = 20;
    // Only lays down the path of one lens centred at x; the caller does the painting. It clears
    // the old path first, since arcs and lines would otherwise connect to whatever point was left
    // over.
    auto lensPath = [&](double x) {
        cairo_new_path(cr);
        switch (shape) {
            case 0:
                cairo_arc(cr, x, cy, 15, 0, 2 * M_PI);
                break;
            case 1:
                roundRect(cr, x - 16, cy - 12, 32, 24, 4);
                break;
            case 2:
                heart(cr, x, cy, 15);
                break;
            case 3:
                star(cr, x, cy, 18, 9, 5);
                break;
            case 4: {
                cairo_save(cr);
                cairo_translate(cr, x, cy);
                cairo_scale(cr, 18, 11);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                break;
            }
            case 5:  // aviator
                cairo_move_to(cr, x - 17, cy - 10);
                cairo_line_to(cr, x + 17, cy - 10);
                cairo_curve_to(cr, x + 17, cy + 6, x + 8, cy + 16, x, cy + 14);
                cairo_curve_to(cr, x - 12, cy + 14, x - 17, cy + 6, x - 17, cy - 10);
                cairo_close_path(cr);
                break;
            case 6: {  // hexagon
                std::vector<std::pair<double, double>> p;
                // The first corner is at angle 0, so the hexagon has its points at the sides and
                // flat edges at top and bottom. Those edges lie 15 * sin(60 degrees), about 13
                // units, from the centre.
                for (int i = 0; i < 6; ++i)
                    p.push_back({x + 16 * cos(i * M_PI / 3), cy + 15 * sin(i * M_PI / 3)});
                polyPath(cr, p);
                break;
            }
            case 7:  // cat eye
                cairo_move_to(cr, x - 16, cy - 4);
                cairo_curve_to(cr, x - 10, cy - 14, x + 10, cy - 12, x + 19, cy - 16);
                cairo_curve_to(cr, x + 16, cy + 4, x + 8, cy + 12, x - 2, cy + 12);
                cairo_curve_to(cr, x - 12, cy + 12, x - 16, cy + 6, x - 16, cy - 4);
                cairo_close_path(cr);
                break;
            case 8:
                roundRect(cr, x - 17, cy - 9, 34, 18, 9);
                break;  // pill
            case 9:
                cairo_arc(cr, x, cy, 12, 0, 2 * M_PI);
                break;  // round small
            // Shape 10, a trapezoid that narrows downwards. Only k = 11 gets this far, because k =
            // 22 is drawn as a visor and returns before any lens is laid out.
            default:
                polyPath(
                    cr,
                    {{x - 16, cy - 12}, {x + 16, cy - 12}, {x + 10, cy + 12}, {x - 10, cy + 12}});
                break;
        }
    };
    // This is k = 22. One bar replaces both lenses and the bridge, so the branch returns early and
    // uses neither the frame colour nor the lens colour.
    if (shape == 10 && var == 1) {  // visor bar
        roundRect(cr, 8, cy - 12, w - 16, 24, 12);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - 12, 0, cy + 12);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.3, 0.9, 1);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.3, 0.8);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the pattern once it is the source, so ours can be
        // dropped here without affecting the drawing.
        cairo_pattern_destroy(g);
        setc(cr, INK);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        roundRect(cr, 18, cy - 8, 30, 5, 2);
        setc(cr, {1, 1, 1}, 0.7);
        cairo_fill(cr);
        return;
    }
    // bridge and arms
    cairo_new_path(cr);
    // The same curve is stroked twice: 6 units wide in ink, then 3 units wide in the frame colour,
    // which leaves 1.5 units of ink on each side. The first stroke must preserve the path for the
    // second. The lenses come later and overlap the bridge's ends.
    cairo_move_to(cr, w / 2 - 6, cy - 4);
    cairo_curve_to(cr, w / 2 - 3, cy - 9, w / 2 + 3, cy - 9, w / 2 + 6, cy - 4);
    setc(cr, INK);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    setc(cr, fc);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int s : {-1, 1}) {
        double x = w / 2 + s * dx;
        // Only k = 10 gets the chain, on the right side. It is drawn before the lens so that the
        // rim covers its upper end.
        if (shape == 9 && var == 0 && s == 1) {  // monocle: one lens with a chain
            cairo_new_path(cr);
            cairo_move_to(cr, x + 10, cy + 8);
            cairo_curve_to(cr, x + 20, cy + 20, x + 24, cy + 10, x + 26, cy + 20);
            setc(cr, hex(0xffc93d));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        // One path serves three passes, so only the last may consume it: the translucent lens, a 7
        // unit ink line, then a 3.5 unit line in the frame colour. This leaves 1.75 units of ink
        // on both sides of the rim.
        lensPath(x);
        setc(cr, lens, la);
        cairo_fill_preserve(cr);
        setc(cr, INK);
        cairo_set_line_width(cr, 7);
        cairo_stroke_preserve(cr);
        setc(cr, fc);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, x - 8, cy - 5);
        cairo_line_to(cr, x - 2, cy - 9);
        setc(cr, {1, 1, 1}, 0.85);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// mouths: w 84, h 34; the top edge hangs at the hero's y 30 (anchor (0.5, 1))
void drawMouth(cairo_t* cr, int k, double w, double h) {
    double cx = w / 2, y = 12;
    // Ten kinds of mouth in up to three variants. k = 18 gives kind 7, the beard, in variant 1.
    // The 29 numbers stop one short of a full third round, so kind 9 has two variants.
    int kind = (k - 1) % 10, var = (k - 1) / 10;
    static const uint32_t hair[3] = {0x4a2c1a, 0x222222, 0xd08a3a};
    RGB hc = hex(hair[var % 3]);
    switch (kind) {
        case 0: {  // handlebar moustache
            // The right half repeats the left half's points mirrored around cx, in reverse order.
            // A change on one side needs the same change on the other to keep the moustache even.
            cairo_new_path(cr);
            cairo_move_to(cr, cx, y - 2);
            cairo_curve_to(cr, cx - 12, y - 8, cx - 26, y + 10, cx - 36, y - 4);
            cairo_curve_to(cr, cx - 38, y + 2, cx - 30, y + 14, cx - 18, y + 10);
            cairo_curve_to(cr, cx - 10, y + 8, cx - 4, y + 6, cx, y + 4);
            cairo_curve_to(cr, cx + 4, y + 6, cx + 10, y + 8, cx + 18, y + 10);
            cairo_curve_to(cr, cx + 30, y + 14, cx + 38, y + 2, cx + 36, y - 4);
            cairo_curve_to(cr, cx + 26, y + 10, cx + 12, y - 8, cx, y - 2);
            cairo_close_path(cr);
            fillStroke(cr, hc, 2.5);
            break;
        }
        case 1: {  // walrus moustache
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 26, y + 14);
            cairo_curve_to(cr, cx - 28, y - 6, cx + 28, y - 6, cx + 26, y + 14);
            // Walks back from right to left in steps of 52 / 6, about 8.7 units, switching between
            // y + 8 and y + 14 to make the ragged lower edge. Closing the path joins the last
            // point to the start.
            for (int i = 0; i < 6; ++i)
                cairo_line_to(cr, cx + 26 - (i + 0.5) * 52 / 6.0, y + (i % 2 ? 14 : 8));
            cairo_close_path(cr);
            fillStroke(cr, hc, 2.5);
            break;
        }
        case 2:  // big grin with teeth
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 24, y);
            cairo_curve_to(cr, cx - 16, y + 22, cx + 16, y + 22, cx + 24, y);
            cairo_close_path(cr);
            fillStroke(cr, {1, 1, 1}, 3);
            for (int i = -1; i <= 1; ++i) line(cr, cx + i * 8, y, cx + i * 8, y + 12, 1.5);
            break;
        case 3:  // lipstick smile
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 18, y + 4);
            cairo_curve_to(cr, cx - 8, y - 4, cx - 2, y, cx, y + 2);
            cairo_curve_to(cr, cx + 2, y, cx + 8, y - 4, cx + 18, y + 4);
            cairo_curve_to(cr, cx + 8, y + 16, cx - 8, y + 16, cx - 18, y + 4);
            cairo_close_path(cr);
            // k = 4 is red, k = 14 purple and k = 24 orange.
            fillStroke(cr,
                       var == 1   ? hex(0xb03a8a)
                       : var == 2 ? hex(0xff8c1a)
                                  : hex(0xe8304a),
                       2.5);
            break;
        case 4:  // buck teeth
            mouthSmile(cr, cx, y + 2, 14, 0);
            roundRect(cr, cx - 8, y + 4, 16, 12, 2);
            fillStroke(cr, {1, 1, 1}, 2.5);
            line(cr, cx, y + 4, cx, y + 16, 1.5);
            break;
        case 5:  // tongue out
            mouthSmile(cr, cx, y + 2, 16, 0);
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 4, y + 6);
            cairo_curve_to(cr, cx - 4, y + 22, cx + 12, y + 22, cx + 12, y + 6);
            fillStroke(cr, hex(0xff6f8a), 2.5);
            break;
        case 6:  // vampire fangs
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 20, y);
            cairo_curve_to(cr, cx - 10, y + 8, cx + 10, y + 8, cx + 20, y);
            cairo_close_path(cr);
            fillStroke(cr, hex(0x6a1020), 2.5);
            // The fangs are painted over the mouth, which only reaches down to y + 6, so their
            // tips at y + 13 hang well below it.
            for (int s : {-1, 1}) {
                polyPath(cr, {{cx + s * 12, y + 2}, {cx + s * 6, y + 3}, {cx + s * 9, y + 13}});
                fillStroke(cr, {1, 1, 1}, 2);
            }
            break;
        case 7:  // beard with smile
            // The beard's upper edge sags to y + 3.5 and its lower edge to y + 21.5, which leaves
            // a band of hair for the small smile at y + 8.
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 30, y - 4);
            cairo_curve_to(cr, cx - 30, y + 30, cx + 30, y + 30, cx + 30, y - 4);
            cairo_curve_to(cr, cx + 14, y + 6, cx - 14, y + 6, cx - 30, y - 4);
            cairo_close_path(cr);
            fillStroke(cr, hc, 2.5);
            mouthSmile(cr, cx, y + 8, 8, 0.5);
            break;
        case 8:  // bubble gum
            mouthO(cr, cx - 10, y + 6, 4, 3);
            // The bubble grows with the variant: radius 11 for k = 9, 13 for k = 19 and 15 for k =
            // 29. The highlight keeps its size.
            cairo_arc(cr, cx + 8, y + 8, 11 + var * 2, 0, 2 * M_PI);
            fillStroke(cr, hex(0xff9fd0), 2.5);
            gloss(cr, cx + 8, y + 8, 11);
            break;
        default:  // whistle / kiss
            cairo_new_path(cr);
            heart(cr, cx, y + 8, 9);
            fillStroke(cr,
                       var == 0   ? hex(0xff4a6a)
                       : var == 1 ? hex(0xffc93d)
                                  : hex(0x8a4fd0),
                       2.5);
            break;
    }
    // later styles of the same mouth get their own extras, so that all 29 differ
    if (var >= 1) {
        // The extras depend on both kind and variant. k = 11 is the handlebar with a tuft and k =
        // 21 the same with a star, while k = 14 is the lipstick smile with a pencil moustache and
        // k = 24 has the sparkle and blush.
        if (kind < 3 || kind == 7) {  // hair styles: a chin tuft, or a star
            if (var == 1) {
                polyPath(cr, {{cx - 6, y + 20}, {cx + 6, y + 20}, {cx, y + 30}});
                fillStroke(cr, hc, 2);
            } else {
                star(cr, cx + 30, y + 18, 6, 2.5, 5);
                fillStroke(cr, hex(0xffe45c), 1.5);
            }
        } else if (var == 1) {  // a thin pencil moustache above
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 18, y - 2);
            cairo_curve_to(cr, cx - 8, y - 8, cx - 2, y - 6, cx, y - 4);
            cairo_curve_to(cr, cx + 2, y - 6, cx + 8, y - 8, cx + 18, y - 2);
            setc(cr, hc);
            cairo_set_line_width(cr, 3.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        } else {  // a gold tooth sparkle and rosy cheeks
            star(cr, cx - 26, y + 6, 6, 2.5, 4, 0);
            fillStroke(cr, hex(0xffe45c), 1.5);
            blush(cr, cx + 30, y + 4, 4);
        }
    }
    (void)h;
}

// texture pattern over a disc; phase in [0,1) loops seamlessly (rolling)
void drawTexture(cairo_t* cr, int k, double phase, double cx, double cy, double r) {
    static const uint32_t col[15] = {0xffffff, 0xff4a6a, 0xffe45c, 0xff6fb5, 0x222244,
                                     0x3fd0ff, 0xff7a1a, 0x2b6fd6, 0x8a4fd0, 0x3fae4a,
                                     0xfff27a, 0x556b2f, 0xff3d3d, 0x7a3fd0, 0x1a9fd0};
    // k must be from 1 to 15; it indexes the table without a check.
    RGB c = hex(col[k - 1]);
    // The clip keeps the pattern 2 units inside the given radius, and the shapes below freely run
    // past the edge because of it. The restore at the end lifts the clip again for later drawing.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r - 2, 0, 2 * M_PI);
    cairo_clip(cr);
    double P = 25;  // pattern period along y in points
    // Moves all rows down by a fraction of one period. With six frames the offsets are 0, 4.17,
    // 8.33 and so on up to 20.83; the next step would be 25, which puts the rows back at their
    // starting heights.
    double off = phase * P;
    int kind = k - 1;
    // Rows start a period above the disc and run on below it, because shapes reach to both sides
    // of their y and the offset pushes rows down. For r = 50 and cy = 50 without offset, y runs
    // from -25 to 100, six rows.
    for (double y = cy - r - P + off; y < cy + r + P; y += P) {
        switch (kind) {
            case 0:  // stripes
                cairo_rectangle(cr, cx - r, y, 2 * r, P * 0.4);
                setc(cr, c, 0.6);
                cairo_fill(cr);
                break;
            case 1:  // dots
            case 13:
                for (double x = cx - r + (int((y - cy) / P) % 2 ? P / 2 : 0); x < cx + r; x += P) {
                    // Kind 1 gets dots of radius 5.5, kind 13 small ones of radius 3.
                    cairo_arc(cr, x, y, P * (kind == 1 ? 0.22 : 0.12), 0, 2 * M_PI);
                    setc(cr, c, 0.75);
                    cairo_fill(cr);
                }
                break;
            case 2:  // stars
            case 10:
                for (double x = cx - r; x < cx + r; x += P) {
                    // Kind 10 uses the same star grid as kind 2, moved half a period to the right.
                    star(cr, x + (kind == 10 ? P / 2 : 0), y, P * 0.32, P * 0.14, 5);
                    setc(cr, c, 0.85);
                    cairo_fill(cr);
                }
                break;
            case 3:  // hearts
                for (double x = cx - r; x < cx + r; x += P) {
                    heart(cr, x, y, P * 0.3);
                    setc(cr, c, 0.8);
                    cairo_fill(cr);
                }
                break;
            case 4:  // checker
                for (double x = cx - r; x < cx + r; x += P) {
                    // Adding 1000 periods keeps the quotient positive. The cast to int cuts
                    // towards zero, so rows just above and just below cy would otherwise both
                    // count as row 0.
                    cairo_rectangle(cr, x + (int((y - cy + 1000 * P) / P) % 2 ? P / 2 : 0), y,
                                    P / 2, P / 2);
                    setc(cr, c, 0.55);
                    cairo_fill(cr);
                }
                break;
            case 5:  // zigzag
            case 11:
                cairo_new_path(cr);
                // Each step is half a period, and the parity of the step picks the upper or lower
                // corner, 8.75 units apart. The added 100 periods keep the count positive left of
                // the centre. With no current point, the first line_to acts as a move_to.
                for (double x = cx - r; x <= cx + r + P; x += P / 2)
                    cairo_line_to(cr, x,
                                  y + (int((x - cx + 100 * P) / (P / 2)) % 2 ? P * 0.35 : 0));
                setc(cr, c, 0.8);
                cairo_set_line_width(cr, kind == 5 ? 4 : 7);
                cairo_stroke(cr);
                break;
            case 6:  // flames
                for (double x = cx - r; x < cx + r; x += P) {
                    cairo_new_path(cr);
                    cairo_move_to(cr, x, y + P * 0.5);
                    cairo_curve_to(cr, x - P * 0.3, y, x + P * 0.1, y - P * 0.3, x, y - P * 0.5);
                    cairo_curve_to(cr, x + P * 0.4, y - P * 0.1, x + P * 0.3, y + P * 0.3, x,
                                   y + P * 0.5);
                    setc(cr, c, 0.85);
                    cairo_fill(cr);
                }
                break;
            case 7:  // waves
                cairo_new_path(cr);
                cairo_move_to(cr, cx - r, y);
                // Each curve spans one period and ends where the next begins, with the same slope
                // on both sides of the joint, so the wave runs on without kinks.
                for (double x = cx - r; x < cx + r; x += P)
                    cairo_curve_to(cr, x + P * 0.25, y - P * 0.3, x + P * 0.75, y + P * 0.3, x + P,
                                   y);
                setc(cr, c, 0.75);
                cairo_set_line_width(cr, 5);
                cairo_stroke(cr);
                break;
            case 8:  // rings
                for (double x = cx - r; x < cx + r; x += P) {
                    cairo_new_path(cr);
                    cairo_arc(cr, x, y, P * 0.3, 0, 2 * M_PI);
                    setc(cr, c, 0.8);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                }
                break;
            case 9:  // leaves
                for (double x = cx - r; x < cx + r; x += P) {
                    cairo_save(cr);
                    cairo_translate(cr, x, y);
                    cairo_rotate(cr, 0.7);
                    cairo_scale(cr, P * 0.35, P * 0.16);
                    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                    cairo_restore(cr);
                    setc(cr, c, 0.85);
                    cairo_fill(cr);
                }
                break;
            case 12:  // lightning
                for (double x = cx - r; x < cx + r; x += P * 1.2) {
                    // The save and restore keep any colour, line or transform setting made by
                    // drawIcon from reaching the next bolt. The disc clip stays in force inside.
                    cairo_save(cr);
                    drawIcon(cr, "bolt", x, y, P * 0.8, c);
                    cairo_restore(cr);
                }
                break;
            default: {  // 14: bubbles
                for (double x = cx - r; x < cx + r; x += P) {
                    cairo_new_path(cr);
                    // The sideways shift of up to 7.5 units depends on y alone, so bubbles sway as
                    // the rows move and are back in place after a full period.
                    cairo_arc(cr, x + P * 0.3 * sin(y), y, P * 0.2, 0, 2 * M_PI);
                    setc(cr, c, 0.9);
                    cairo_set_line_width(cr, 2.5);
                    cairo_stroke(cr);
                }
                break;
            }
        }
    }
    cairo_restore(cr);
}

}  // namespace

// Sets both the number of frames per texture and the phase step between them, so the movement
// always covers one period. Changing it also changes which frame names end up in the atlas.
constexpr int TATTOO_FRAMES = 6;

void genAccessories(Ctx& c) {
    std::vector<FrameDef> items;
    // The draw functions are stored and run only when the atlas is written, after these loops have
    // ended. They must therefore capture k by value; a reference would outlive the loop variable.
    for (int k = 1; k <= 9; ++k)
        items.push_back({"top_" + std::to_string(k) + ".png", 100, 70,
                         [k](cairo_t* cr, double w, double h) { drawTop(cr, k, w, h); }});
    for (int k = 1; k <= 22; ++k)
        items.push_back({"eye_" + std::to_string(k) + ".png", 96, 44,
                         [k](cairo_t* cr, double w, double h) { drawEye(cr, k, w, h); }});
    for (int k = 1; k <= 29; ++k)
        items.push_back({"mouth_" + std::to_string(k) + ".png", 84, 40,
                         [k](cairo_t* cr, double w, double h) { drawMouth(cr, k, w, h); }});
    writeAtlas(c, "marble/items/items.plist", items);

    std::vector<FrameDef> tat;
    for (int k = 1; k <= 15; ++k)
        for (int n = 1; n <= TATTOO_FRAMES; ++n)
            tat.push_back({std::to_string(k) + "/tattoo_" + std::to_string(n) + ".png", 100, 100,
                           [k, n](cairo_t* cr, double w, double) {
                               // The cast makes this a real division; with integers each phase
                               // would be 0. Frame 1 has phase 0 and frame 6 has 5/6. The frames
                               // are square, so w serves for the height too. Only the pattern is
                               // drawn here, without a ball.
                               drawTexture(cr, k, double(n - 1) / TATTOO_FRAMES, w / 2, w / 2,
                                           w / 2);
                           }});
    writeAtlas(c, "marble/tattoo/tattoo.plist", tat);

    std::vector<FrameDef> icons;
    for (int k = 1; k <= 15; ++k)
        icons.push_back({"icon_texture_" + std::to_string(k) + ".png", 80, 80,
                         [k](cairo_t* cr, double w, double) {
                             // The order builds the picture up: ball, pattern, then the highlight
                             // on top, so the pattern looks painted on. The ball has radius 38 and
                             // the pattern is clipped to 36, which leaves the rim of the ball
                             // uncovered.
                             heroBall(cr, w / 2, w / 2, w / 2 - 2);
                             drawTexture(cr, k, 0, w / 2, w / 2, w / 2 - 2);
                             gloss(cr, w / 2, w / 2, w / 2 - 4);
                         }});
    writeAtlas(c, "scene/textureicon.plist", icons);
}

}  // namespace ag
