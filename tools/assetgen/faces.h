// Marble bodies and faces: shared by the marble atlas, the story, the
// tutorial pictures and the menus, so that the hero looks the same everywhere.
#pragma once
#include <cmath>
#include <string>

#include "gen.h"

namespace ag {

// hero 100 x 100 (radius 50 points); marble types differ in colour and size
// as their physics do: type 2 light and small, type 3 heavy and big.
inline RGB heroColor() {
    return hex(0xff9f1c);
}
// Any type other than 1 or 2 gets the colour of type 3, and `marbleSize` falls back in the same
// way.
inline RGB marbleColor(int type) {
    return type == 1 ? hex(0x3fa9f5) : type == 2 ? hex(0x7ed957) : hex(0xb5489c);
}
inline int marbleSize(int type) {
    return type == 1 ? 84 : type == 2 ? 70 : 96;
}
// The side of the square in which `heroFace` places its features; `heroWithFace` divides by it to
// fit the face to a ball of any radius.
constexpr int HERO = 100;
constexpr int MFACE = 64;  // ordinary marble face frame

inline void eyeOpen(cairo_t* cr, double x, double y, double r, double lx, double ly,
                    bool shine = true) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 0.82, 1.0);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    // The narrowing ends before the stroke, so the outline keeps an even width around the oval.
    cairo_restore(cr);
    fillStroke(cr, {1, 1, 1}, r * 0.22);
    cairo_arc(cr, x + lx * r * 0.3, y + ly * r * 0.3, r * 0.55, 0, 2 * M_PI);
    setc(cr, hex(0x2a1a10));
    cairo_fill(cr);
    if (shine) {
        // The glint is placed relative to the pupil, up and to the left, so it follows the gaze.
        cairo_arc(cr, x + lx * r * 0.3 - r * 0.2, y + ly * r * 0.3 - r * 0.22, r * 0.2, 0,
                  2 * M_PI);
        setc(cr, {1, 1, 1});
        cairo_fill(cr);
    }
}

// Angles grow clockwise on screen because y points down: 0.1 to 0.9 pi sags like a closed lid,
// while 1.1 to 1.9 pi arches like a laughing eye.
inline void arcLine(cairo_t* cr, double x, double y, double r, double a0, double a1, double lw) {
    // Without a fresh path, cairo would join the arc to whatever point was current.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, a0, a1);
    setc(cr, INK);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

inline void line(cairo_t* cr, double x0, double y0, double x1, double y1, double lw, RGB c = INK) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    setc(cr, c);
    cairo_set_line_width(cr, lw);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The tip is at `y - s` and the round end at `y + s`; two mirrored curves form the sides.
inline void tear(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, x, y - s);
    cairo_curve_to(cr, x + s * 0.9, y + s * 0.2, x + s * 0.6, y + s, x, y + s);
    cairo_curve_to(cr, x - s * 0.6, y + s, x - s * 0.9, y + s * 0.2, x, y - s);
    fillStroke(cr, hex(0x7fd3ff), s * 0.25);
}

inline void blush(cairo_t* cr, double x, double y, double r) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.4, 0.8);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    setc(cr, hex(0xff6f91), 0.55);
    cairo_fill(cr);
}

// mouths, centred at (x, y), width scale s
inline void mouthSmile(cairo_t* cr, double x, double y, double s, double open) {
    cairo_new_path(cr);
    // Zero or less draws a plain curved line; above zero gives an open mouth. Its lower edge dips
    // to 0.75 * `open` - 0.05 widths below `y`, so `s` 13 with `open` 0.8 reaches about 7 units
    // down.
    if (open <= 0) {
        cairo_arc(cr, x, y - s * 0.5, s * 0.75, 0.2 * M_PI, 0.8 * M_PI);
        setc(cr, INK);
        cairo_set_line_width(cr, s * 0.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        return;
    }
    cairo_move_to(cr, x - s, y - s * 0.2);
    cairo_curve_to(cr, x - s * 0.6, y + s * open, x + s * 0.6, y + s * open, x + s, y - s * 0.2);
    cairo_close_path(cr);
    fillStroke(cr, hex(0x8a1f1f), s * 0.18);
    // tongue
    cairo_save(cr);
    // The mouth shape is traced again as a clip, so the round tongue is cut off at the lips. The
    // restore at the end lifts the clip for later drawing.
    cairo_move_to(cr, x - s, y - s * 0.2);
    cairo_curve_to(cr, x - s * 0.6, y + s * open, x + s * 0.6, y + s * open, x + s, y - s * 0.2);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_arc(cr, x, y + s * open * 0.85, s * 0.5, 0, 2 * M_PI);
    setc(cr, hex(0xff7a8a));
    cairo_fill(cr);
    cairo_restore(cr);
}

inline void mouthFrown(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    // The centre lies one radius below `y`, so the top of the frown touches `y` and its corners
    // hang lower.
    cairo_arc(cr, x, y + s * 0.7, s * 0.7, 1.2 * M_PI, 1.8 * M_PI);
    setc(cr, INK);
    cairo_set_line_width(cr, s * 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

inline void mouthO(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Restoring before the stroke keeps the outline 3 wide; under the scale it would grow with
    // `rx` and `ry`.
    cairo_restore(cr);
    fillStroke(cr, hex(0x8a1f1f), 3);
}

inline void mouthWavy(cairo_t* cr, double x, double y, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - s, y);
    // Four bumps, each half of `s` wide, run from `x - s` to `x + s`, and odd ones flip downwards.
    // For `s` 12 they are 6 units wide, with control points 4.2 above or below the line.
    for (int i = 0; i < 4; ++i)
        cairo_curve_to(cr, x - s + (i + 0.25) * s / 2, y - s * 0.35 * (i % 2 ? -1 : 1),
                       x - s + (i + 0.75) * s / 2, y - s * 0.35 * (i % 2 ? -1 : 1),
                       x - s + (i + 1) * s / 2, y);
    setc(cr, INK);
    cairo_set_line_width(cr, s * 0.18);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

inline void xEye(cairo_t* cr, double x, double y, double r) {
    line(cr, x - r, y - r, x + r, y + r, r * 0.5);
    line(cr, x + r, y - r, x - r, y + r, r * 0.5);
}

inline void swirlEye(cairo_t* cr, double x, double y, double r) {
    cairo_new_path(cr);
    for (int i = 0; i <= 40; ++i) {
        // The angle runs to 5 pi while the radius grows from 0 to `r`, which makes two and a half
        // turns outwards.
        double t = i / 40.0, a = t * 5 * M_PI, rr = r * t;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x + rr * cos(a), y + rr * sin(a));
    }
    setc(cr, INK);
    cairo_set_line_width(cr, r * 0.28);
    cairo_stroke(cr);
}

// Face of the hero (frame 100 x 100; eyes at y 40, mouth at y 70, so that the
// eye accessory at h - 40 and the mouth accessory from y 30 fit over them).
inline void heroFace(cairo_t* cr, const std::string& e, int f) {
    // Eyes sit at 50 minus and plus `ex`, that is at x 33 and 67; the loops over -1 and 1 below
    // mirror a feature about the middle. An expression name that matches no branch draws nothing.
    const double ex = 17, ey = 40, er = 11, my = 68;
    if (e == "idle") {
        // Frame 3 is a blink; frame 2 looks to the side and opens the mouth, and other frames
        // rest.
        if (f == 3) {
            arcLine(cr, 50 - ex, ey + 2, 8, 0.1 * M_PI, 0.9 * M_PI, 3.5);
            arcLine(cr, 50 + ex, ey + 2, 8, 0.1 * M_PI, 0.9 * M_PI, 3.5);
        } else {
            double lx = f == 2 ? 0.9 : 0.1;
            eyeOpen(cr, 50 - ex, ey, er, lx, 0.1);
            eyeOpen(cr, 50 + ex, ey, er, lx, 0.1);
        }
        mouthSmile(cr, 50, my, 11, f == 2 ? 0.6 : 0);
    } else if (e == "happy") {
        for (int s : {-1, 1}) arcLine(cr, 50 + s * ex, ey + 4, 8, 1.1 * M_PI, 1.9 * M_PI, 4);
        // The mouth widens and opens with the frame number: frame 2 gives a width scale of 16 and
        // an opening of 1.1.
        mouthSmile(cr, 50, my - 4, 14 + f, 0.6 + 0.25 * f);
        blush(cr, 50 - 30, 58, 6);
        blush(cr, 50 + 30, 58, 6);
        // The comma keeps both calls under the `if`, so the star is outlined and filled in frame 4
        // alone.
        if (f == 4) star(cr, 84, 18, 8, 3.5, 5), fillStroke(cr, hex(0xffe45c), 2);
    } else if (e == "pot") {
        for (int s : {-1, 1}) {
            eyeOpen(cr, 50 + s * ex, ey + 2, er + (f == 3 ? 1 : 0), 0, -0.2 * f);
            // The inner end of the brow is the higher one, at y 22 against 29 from frame 2 on,
            // which gives a worried look.
            line(cr, 50 + s * (ex - 9), ey - 16 - (f == 1 ? 0 : 2), 50 + s * (ex + 8), ey - 11,
                 3.5);
        }
        mouthWavy(cr, 50, my, 12);
        // The tear slides down 3 units a frame, from y 28 in frame 2 to 31 in frame 3.
        if (f >= 2) tear(cr, 84, 22 + f * 3, 6);
    } else if (e == "outpot") {
        if (f == 1) {
            for (int s : {-1, 1}) eyeOpen(cr, 50 + s * ex, ey, er + 1, 0, 0);
            mouthO(cr, 50, my, 7, 6);
        } else {
            eyeOpen(cr, 50 - ex, ey, er, 0.2, 0);
            // Frame 3 swaps the right eye for an arch, which makes a wink.
            if (f == 3)
                arcLine(cr, 50 + ex, ey + 4, 8, 1.1 * M_PI, 1.9 * M_PI, 4);
            else
                eyeOpen(cr, 50 + ex, ey, er, 0.2, 0);
            mouthSmile(cr, 50, my - 3, 13, 0.8);
        }
    } else if (e == "pu") {
        for (int s : {-1, 1}) {
            // Even frames leave out the round glint, because a star is drawn in the left eye
            // instead.
            eyeOpen(cr, 50 + s * ex, ey + 2, er - 1, 0, 0.2, f % 2 == 1);
            line(cr, 50 + s * (ex + 10), ey - 16, 50 + s * (ex - 8), ey - 10, 4);
        }
        if (f % 2 == 0) {
            star(cr, 50 - ex - 3, ey - 1, 5, 2, 4, 0);
            fillStroke(cr, {1, 1, 1}, 0);
        }
        // determined grin with teeth
        roundRect(cr, 36, my - 7, 28, 13, 6);
        fillStroke(cr, {1, 1, 1}, 3);
        line(cr, 38, my - 0.5, 62, my - 0.5, 1.5);
        // The sparkle starts at y 14 in frame 3 and drops 6 units with each later frame.
        if (f >= 3) {
            star(cr, 88, 14 + (f - 3) * 6, 7, 3, 4, 0);
            fillStroke(cr, hex(0xfff27a), 1.5);
        }
    } else if (e == "angry") {
        for (int s : {-1, 1}) {
            eyeOpen(cr, 50 + s * ex, ey + 3, er - 2, 0, 0);
            line(cr, 50 + s * (ex + 10), ey - 14, 50 + s * (ex - 10), ey - 5, 5);
        }
        roundRect(cr, 38, my - 5, 24, 10, 4);
        fillStroke(cr, {1, 1, 1}, 3);
        line(cr, 46, my - 5, 46, my + 5, 1.5);
        line(cr, 54, my - 5, 54, my + 5, 1.5);
        if (f >= 3) {  // anger mark
            for (int k = 0; k < 4; ++k) {
                double a = k * M_PI / 2 + M_PI / 4;
                // Each arc sits on a diagonal around (84, 16) and covers the quarter turn facing
                // that point, so the four curves bulge towards the middle.
                arcLine(cr, 84 + 7 * cos(a), 16 + 7 * sin(a), 5, a + M_PI * 0.75, a + M_PI * 1.25,
                        3);
            }
        }
        blush(cr, 50 - 30, 58, 5);
        blush(cr, 50 + 30, 58, 5);
    } else if (e == "dead") {
        // Frame 1 is the shock and frame 2 the dizziness; the others have crossed eyes, and frame
        // 4 adds the tongue.
        if (f == 1) {
            for (int s : {-1, 1}) eyeOpen(cr, 50 + s * ex, ey, er + 2, 0, 0);
            mouthO(cr, 50, my, 8, 9);
        } else if (f == 2) {
            for (int s : {-1, 1}) swirlEye(cr, 50 + s * ex, ey, 10);
            mouthWavy(cr, 50, my, 12);
        } else {
            for (int s : {-1, 1}) xEye(cr, 50 + s * ex, ey, 7);
            line(cr, 38, my - 2, 62, my - 2, 3.5);
            if (f == 4) {  // tongue out
                cairo_new_path(cr);
                cairo_move_to(cr, 52, my - 2);
                cairo_curve_to(cr, 52, my + 12, 62, my + 12, 62, my - 2);
                fillStroke(cr, hex(0xff7a8a), 2.5);
            }
        }
    }
}

// Face of an ordinary marble (frame 64 x 64)
inline void marbleFace(cairo_t* cr, const std::string& e, int f) {
    const double ex = 11, ey = 26, er = 7.5, my = 44;
    // Unlike in `heroFace`, any name other than "pot" gives the happy face, so an unknown
    // expression still draws something.
    if (e == "pot") {  // trapped and sad
        for (int s : {-1, 1}) {
            eyeOpen(cr, 32 + s * ex, ey, er, 0, -0.4);
            line(cr, 32 + s * (ex - 7), ey - 10, 32 + s * (ex + 6), ey - 13, 2.5);
        }
        mouthFrown(cr, 32, my, 8);
        if (f >= 2) {
            // The two tears swap heights between frame 2 and the later ones, at y 36 and 43, so
            // they seem to fall in turn.
            tear(cr, 32 - ex - 2, ey + 10 + (f == 2 ? 0 : 7), 4);
            tear(cr, 32 + ex + 2, ey + 10 + (f == 2 ? 7 : 0), 4);
        }
    } else {  // happy, free
        if (f == 3) {
            for (int s : {-1, 1}) arcLine(cr, 32 + s * ex, ey + 3, 5.5, 1.1 * M_PI, 1.9 * M_PI, 3);
        } else {
            for (int s : {-1, 1}) eyeOpen(cr, 32 + s * ex, ey, er, 0, 0);
        }
        // Frame 1 smiles with closed lips; the others open the mouth.
        mouthSmile(cr, 32, my - 2, 9, f == 1 ? 0 : 0.9);
        blush(cr, 32 - 20, 38, 3.5);
        blush(cr, 32 + 20, 38, 3.5);
    }
}

// the bare hero marble: golden orange with a white star band
inline void heroBall(cairo_t* cr, double cx, double cy, double r) {
    // The outline is 6 percent of the radius but at least 2 wide: radius 50 gives 3, and below
    // about 33 the minimum applies.
    ball(cr, cx, cy, r, heroColor(), std::max(2.0, r * 0.06));
    cairo_save(cr);
    // The clip stops at 0.94 of the radius, so the straight band ends on the curve of the ball and
    // leaves the rim uncovered.
    cairo_arc(cr, cx, cy, r * 0.94, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_rectangle(cr, cx - r, cy + r * 0.52, 2 * r, r * 0.16);
    setc(cr, {1, 1, 1}, 0.75);
    cairo_fill(cr);
    cairo_restore(cr);
}

inline void marbleBall(cairo_t* cr, int type, double cx, double cy, double r) {
    ball(cr, cx, cy, r, marbleColor(type), std::max(2.0, r * 0.06));
    if (type == 3) {  // heavy marble: rivets
        for (int k = 0; k < 6; ++k) {
            // Six rivets stand 60 degrees apart; the 0.3 radians turn the whole ring a little.
            double a = k * M_PI / 3 + 0.3;
            cairo_arc(cr, cx + r * 0.78 * cos(a), cy + r * 0.78 * sin(a), r * 0.06, 0, 2 * M_PI);
            setc(cr, darken(marbleColor(3), 0.5));
            cairo_fill(cr);
        }
    }
    if (type == 2) {  // light marble: airy bubbles
        for (int k = 0; k < 3; ++k) {
            // The bubbles climb to the right, from (0.2, 0.1) to (0.6, -0.2) in units of the
            // radius.
            cairo_arc(cr, cx + r * (0.2 + 0.2 * k), cy + r * (0.1 - 0.15 * k), r * 0.08, 0,
                      2 * M_PI);
            setc(cr, {1, 1, 1}, 0.5);
            cairo_fill(cr);
        }
    }
}

// a whole character for story and tutorial pictures
inline void heroWithFace(cairo_t* cr, double cx, double cy, double r, const std::string& e, int f) {
    heroBall(cr, cx, cy, r);
    cairo_save(cr);
    // Moves the face frame's corner to the top left of the square around the ball, then scales it
    // to the diameter. For `r` 25 the scale is 0.5, so eyes at y 40 land 5 above the centre.
    cairo_translate(cr, cx - r, cy - r);
    cairo_scale(cr, 2 * r / HERO, 2 * r / HERO);
    heroFace(cr, e, f);
    cairo_restore(cr);
}
inline void marbleWithFace(cairo_t* cr, int type, double cx, double cy, double r,
                           const std::string& e, int f) {
    marbleBall(cr, type, cx, cy, r);
    cairo_save(cr);
    // The face takes 90 percent of the ball's diameter: with `r` 32 the scale is 0.9 and the
    // 64-unit frame becomes 57.6 wide, centred on the ball.
    double s = 2 * r * 0.9 / MFACE;
    cairo_translate(cr, cx - MFACE * s / 2, cy - MFACE * s / 2);
    cairo_scale(cr, s, s);
    marbleFace(cr, e, f);
    cairo_restore(cr);
}

// the game's logo: "Quorbly" in bubbly letters with marbles for the o's
inline void gameLogo(cairo_t* cr, double w, double h) {
    const std::string name = "Quorbly";
    double size = h * 0.62;
    double tw = textWidth(cr, name, F_COMIC_BOLD, size);
    // A word too wide for 92 percent of the picture is shrunk in proportion. The comma keeps both
    // assignments under the `if`, so `tw` still matches the new size when the word is centred.
    if (tw > w * 0.92) size *= w * 0.92 / tw, tw = w * 0.92;
    double x = w / 2 - tw / 2;
    // Colours are picked by letter position, so the array needs an entry for each letter of
    // `name`. The third is passed over, because the "o" there becomes a marble.
    const uint32_t cols[7] = {0xff5a5a, 0xff9f1c, 0xffd23d, 0x7ed957, 0x3fa9f5, 0xb5489c, 0xff6fb5};
    for (size_t i = 0; i < name.size(); ++i) {
        std::string ch(1, name[i]);
        double cw = textWidth(cr, ch, F_COMIC_BOLD, size);
        // Letters at odd positions are raised and those at even positions lowered, which makes the
        // word bounce.
        double y = h * 0.48 + (i % 2 ? -h * 0.04 : h * 0.03);
        if (name[i] == 'o') {
            heroWithFace(cr, x + cw / 2, y + size * 0.12, size * 0.3, "happy", 2);
        } else {
            text(cr, ch, F_COMIC_BOLD, size, x + cw / 2, y, hex(cols[i]), INK, size * 0.07);
            cairo_save(cr);
            // A lighter copy, shifted slightly up and left, leaves the darker letter showing at
            // the lower right as shading.
            text(cr, ch, F_COMIC_BOLD, size, x + cw / 2 - size * 0.02, y - size * 0.03,
                 lighten(hex(cols[i]), 0.25));
            cairo_restore(cr);
        }
        x += cw;
    }
    text(cr, "a marble rescue", F_COMIC_BOLD, h * 0.13, w / 2, h * 0.9, {1, 1, 1}, INK, h * 0.012);
}

}  // namespace ag
