// The seven bitmap fonts of the catalogue (AngelCode BMFont text format, ASCII 32
// to 126, one page each) drawn through FreeType (cairo-ft) from Debian font
// packages, and the label font "fonts/VTC-GarageSale.ttf" copied from
// fonts-open-sans with its licence beside it.
#include <cairo-ft.h>

#include <cmath>
#include <cstdio>

#include "gen.h"
#include "groups.h"

namespace ag {

namespace {

// Turns each row of STYLES into one bitmap font: makeFont measures the characters on a scratch
// surface, packs their cells into rows on one page, draws them there, and writes the page as PNG
// and the metrics as .fnt text. It does not free the page but appends it to a vector owned by
// genFonts. genFonts later pairs pages[i] with STYLES[i] on the contact sheet, so one page per
// style in table order is required, and destroys the pages last.
struct FontStyle {
    const char* name;  // file name without ".fnt"
    Font face;
    double size;
    RGB top, bottom;  // vertical fill gradient
    RGB outline;
    // Width that shows outside the letter. Strokes use twice this value because a stroke is
    // centred on the path and the fill covers its inner half; 0 turns the outline off.
    double outlineW;
    bool shadow;
    // Used only in the README and on the contact sheet; it does not reach the .fnt file.
    const char* role;
};

// role, look: see the catalogue's font table
const FontStyle STYLES[7] = {
    {"gem_mainqz7",
     F_COMIC_BOLD,
     34,
     {1, 1, 1},
     {0.72, 1.0, 0.80},
     {0.08, 0.38, 0.20},
     3,
     true,
     "gem counts"},
    {"life_mainqz7",
     F_COMIC_BOLD,
     34,
     {1, 1, 1},
     {1.0, 0.78, 0.84},
     {0.60, 0.08, 0.20},
     3,
     true,
     "lives and timers"},
    {"scoreqz7",
     F_COMIC_BOLD,
     42,
     {1.0, 0.95, 0.45},
     {1.0, 0.62, 0.12},
     {0.20, 0.12, 0.08},
     4,
     true,
     "scores"},
    {"tittle_startqz7",
     F_SCRIPT,
     60,
     {1.0, 0.92, 0.40},
     {1.0, 0.50, 0.20},
     {0.20, 0.12, 0.08},
     5,
     true,
     "screen titles"},
    {"newsqz7",
     F_COMIC_BOLD,
     24,
     {1, 1, 1},
     {0.92, 0.94, 1.0},
     {0.16, 0.12, 0.25},
     2.5,
     false,
     "tips and notes"},
    {"shopitemtitleqz7",
     F_ROUND_BOLD,
     26,
     {1, 1, 1},
     {1.0, 0.93, 0.78},
     {0.55, 0.28, 0.08},
     3,
     false,
     "shop item names"},
    {"shopitemdescqz7",
     F_COMIC,
     20,
     {0.38, 0.22, 0.14},
     {0.30, 0.16, 0.10},
     {1, 1, 1},
     0,
     false,
     "shop descriptions"},
};

// One "char" line of the .fnt text in whole pixels: the cell on the page, the offsets from pen and
// line top to the cell, and the pen advance. The space has a zero-size cell and matters only for
// adv.
struct Glyph {
    int id, x, y, w, h, xoff, yoff, adv;
};

// cells[i] and gl[i] describe the same character, because both get one entry per code in the same
// order, space included. The draw pass relies on that.
void makeFont(Ctx& c, const FontStyle& s, std::vector<cairo_surface_t*>& pages) {
    // metrics through a scratch surface
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* m = cairo_create(scratch);
    useFont(m, s.face, s.size);
    cairo_font_extents_t fe;
    cairo_font_extents(m, &fe);
    // Room on each side of the ink. The shadow's 2.5 pixel offset needs the 3: outlineW 3 with
    // shadow gives 6, outlineW 2.5 without gives 4.
    int pad = int(std::ceil(s.outlineW)) + (s.shadow ? 3 : 1);
    int base = int(std::ceil(fe.ascent)) + pad;
    int lineHeight = int(std::ceil(fe.ascent + fe.descent)) + 2 * pad;
    std::vector<Glyph> gl;
    struct Cell {
        int ch;
        cairo_text_extents_t e;
        int w, h;
    };
    std::vector<Cell> cells;
    for (int ch = 32; ch <= 126; ++ch) {
        char str[2] = {char(ch), 0};
        cairo_text_extents_t e;
        cairo_text_extents(m, str, &e);
        // The extra 2 pixels take up the fractions lost by flooring the bearing and the soft edge.
        // Ink 17.3 wide with pad 6 gives 18 + 12 + 2 = 32. Width 0 marks the space as neither
        // packed nor drawn.
        int w = ch == 32 ? 0 : int(std::ceil(e.width)) + 2 * pad + 2;
        int h = ch == 32 ? 0 : int(std::ceil(e.height)) + 2 * pad + 2;
        cells.push_back({ch, e, w, h});
    }
    // row packing into a 512-wide page
    const int PW = 512;
    int x = 2, y = 2, rowH = 0;
    for (auto& cl : cells) {
        // The advance grows by 0.6 of the outline, cut to a whole number, so that outlined letters
        // do not crowd: outlineW 3 adds 1, outlineW 4 adds 2.
        Glyph g{cl.ch, 0, 0, cl.w,
                cl.h,  0, 0, int(std::lround(cl.e.x_advance)) + int(s.outlineW * 0.6)};
        if (cl.w > 0) {
            // A cell that would cross the right margin opens a new row below the tallest cell of
            // the current one: at x 490 a width of 32 gives 524, above 512.
            if (x + cl.w + 2 > PW) {
                x = 2;
                y += rowH + 2;
                rowH = 0;
            }
            g.x = x;
            g.y = y;
            x += cl.w + 2;
            rowH = std::max(rowH, cl.h);
            // The "pad + 1" here must equal the one used for ox and oy below, or the letters shift
            // against their metrics.
            g.xoff = int(std::floor(cl.e.x_bearing)) - pad - 1;
            g.yoff = base + int(std::floor(cl.e.y_bearing)) - pad - 1;
        }
        gl.push_back(g);
    }
    // Doubles from 64 until the last row and its margin fit, so the height stays a power of two:
    // content 150 high gives 256.
    int PH = 64;
    while (PH < y + rowH + 2) PH *= 2;
    cairo_destroy(m);
    cairo_surface_destroy(scratch);

    cairo_surface_t* page = render(PW, PH, [&](cairo_t* cr, double, double) {
        // Face and size belonged to the measuring context, which is gone, and must be set again to
        // match the metrics.
        useFont(cr, s.face, s.size);
        for (size_t i = 0; i < gl.size(); ++i) {
            const Glyph& g = gl[i];
            if (g.w == 0) continue;
            char str[2] = {char(g.id), 0};
            // the glyph origin inside its cell
            double ox = g.x + pad + 1 - std::floor(cells[i].e.x_bearing);
            // Flooring keeps the fraction inside the cell: a bearing of -0.4 puts the origin at
            // pad + 2 and the ink at pad + 1.6.
            double oy = g.y + pad + 1 - std::floor(cells[i].e.y_bearing);
            cairo_save(cr);
            // The clip stops outline and shadow from marking a neighbouring cell; the restore at
            // the end lifts it for the next letter.
            cairo_rectangle(cr, g.x, g.y, g.w, g.h);
            cairo_clip(cr);
            // Drawn first so that the letter covers it, and stroked like the outline so that it
            // has the outlined letter's shape.
            if (s.shadow) {
                cairo_new_path(cr);
                cairo_move_to(cr, ox + 1.5, oy + 2.5);
                cairo_text_path(cr, str);
                setc(cr, {0, 0, 0}, 0.35);
                if (s.outlineW > 0) {
                    cairo_set_line_width(cr, s.outlineW * 2);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    cairo_stroke_preserve(cr);
                }
                cairo_fill(cr);
            }
            cairo_new_path(cr);
            cairo_move_to(cr, ox, oy);
            cairo_text_path(cr, str);
            if (s.outlineW > 0) {
                setc(cr, s.outline);
                cairo_set_line_width(cr, s.outlineW * 2);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_stroke_preserve(cr);
            }
            // Runs from 0.8 of the ascent down to the baseline. Cairo extends the end colours, so
            // descenders take the bottom colour.
            cairo_pattern_t* grad = cairo_pattern_create_linear(0, oy - fe.ascent * 0.8, 0, oy);
            cairo_pattern_add_color_stop_rgb(grad, 0, s.top.r, s.top.g, s.top.b);
            cairo_pattern_add_color_stop_rgb(grad, 1, s.bottom.r, s.bottom.g, s.bottom.b);
            cairo_set_source(cr, grad);
            cairo_fill(cr);
            cairo_pattern_destroy(grad);
            cairo_restore(cr);
        }
    });
    std::string pageName = std::string(s.name) + ".png";
    writePng(c, "fonts/" + pageName, page);
    pages.push_back(page);

    std::string t;
    char buf[256];
    snprintf(buf, sizeof buf,
             "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=0 stretchH=100 "
             "smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline=%d\n",
             s.name, int(s.size), int(std::ceil(s.outlineW)));
    t += buf;
    snprintf(buf, sizeof buf, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
             lineHeight, base, PW, PH);
    t += buf;
    t += "page id=0 file=\"" + pageName + "\"\n";
    // 95 entries, codes 32 to 126; the space counts because text needs its advance.
    t += "chars count=" + std::to_string(gl.size()) + "\n";
    for (auto& g : gl) {
        snprintf(buf, sizeof buf,
                 "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 "
                 "chnl=15\n",
                 g.id, g.x, g.y, g.w, g.h, g.xoff, g.yoff, g.adv);
        t += buf;
    }
    t += "kernings count=0\n";
    writeText(c, std::string("fonts/") + s.name + ".fnt", t);
}

}  // namespace

void genFonts(Ctx& c) {
    std::vector<cairo_surface_t*> pages;
    for (const FontStyle& s : STYLES) makeFont(c, s, pages);
    // the label font (the catalogue's outline font), with its licence
    // condensed, so that "Achievement Locked" at size 30 fits the card's 250-point title box
    copyFile(c, "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf",
             "fonts/VTC-GarageSale.ttf");
    copyFile(c, "/usr/share/doc/fonts-open-sans/copyright", "fonts/VTC-GarageSale.LICENSE.txt");
    std::string notes =
        "Fonts of this folder\n\n"
        "VTC-GarageSale.ttf is Open Sans Condensed Bold from the Debian package fonts-open-sans "
        "(licence: "
        "VTC-GarageSale.LICENSE.txt).\n"
        "The bitmap fonts (*.fnt with their page *.png) are drawn by tools/assetgen from:\n";
    for (const FontStyle& s : STYLES)
        notes += std::string("  ") + s.name + ".fnt (" + s.role + "): " + fontPath(s.face) + "\n";
    notes +=
        "Sources: fonts-comic-neue, fonts-lobster, fonts-comfortaa (SIL Open Font License 1.1); "
        "their\n"
        "copyright files are copied beside this note.\n";
    writeText(c, "fonts/README.txt", notes);
    copyFile(c, "/usr/share/doc/fonts-comic-neue/copyright", "fonts/LICENSE.fonts-comic-neue.txt");
    copyFile(c, "/usr/share/doc/fonts-lobster/copyright", "fonts/LICENSE.fonts-lobster.txt");

    // contact sheet: every page with a sample line
    int H = 0;
    // The 40 is the caption strip above each page and must match the step of y in the drawing
    // loop.
    for (auto* p : pages) H += cairo_image_surface_get_height(p) + 40;
    cairo_surface_t* sheet = render(540, H, [&](cairo_t* cr, double w, double) {
        setc(cr, hex(0x6a6a78));
        cairo_paint(cr);
        double y = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            text(cr, std::string(STYLES[i].name) + ".fnt - " + STYLES[i].role, F_DEJAVU_BOLD, 14,
                 w / 2, y + 20, {1, 1, 1});
            cairo_set_source_surface(cr, pages[i], 14, y + 36);
            cairo_paint(cr);
            y += cairo_image_surface_get_height(pages[i]) + 40;
        }
    });
    std::string full = c.sheets + "/fonts.png";
    // Must come before the write, since cairo creates no folders.
    makeDirs(full);
    cairo_surface_write_to_png(sheet, full.c_str());
    cairo_surface_destroy(sheet);
    for (auto* p : pages) cairo_surface_destroy(p);
}

}  // namespace ag
