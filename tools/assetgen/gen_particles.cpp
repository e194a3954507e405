// The eleven particle files the game uses (particle/<name>.plist), each with
// its texture beside it ("textureFileName", relative to the plist) and the same
// texture embedded as "textureImageData" (base64 of a gzip-compressed PNG).
#include <zlib.h>

#include <cmath>
#include <stdexcept>

#include "gen.h"
#include "groups.h"

namespace ag {

namespace {

// Encodes the surface as PNG in memory, so the bytes embedded in a plist come from the same
// surface that writeEmitter also saves as a file. Cairo delivers the PNG in several chunks, and
// each one is appended in arrival order.
std::string pngBytes(cairo_surface_t* s) {
    std::string out;
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int len) -> cairo_status_t {
            // The lambda captures nothing, which lets it convert to the plain C function pointer
            // cairo expects. The output string therefore travels through the closure pointer.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), len);
            return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
}

// Compresses the whole input in one deflate call, which works because both buffers are complete
// before the call starts. A zlib failure is reported as a runtime_error that nothing in this
// generator catches.
std::string gzip(const std::string& in) {
    z_stream z{};
    // The 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer
    // instead of its own zlib wrapper. Dropping the 16 would produce a stream that is no longer
    // gzip.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case size for this stream's settings, so it has to come after
    // deflateInit2. That much room lets a single Z_FINISH call reach Z_STREAM_END.
    std::string out(deflateBound(&z, in.size()) + 32, '\0');
    // The cast only satisfies zlib's non-const pointer type; deflate reads the input and does not
    // modify it.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    // Cuts the worst-case buffer down to the bytes really produced; otherwise trailing zeros would
    // be encoded after the gzip trailer.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Turns each 3 bytes into 4 characters and pads the last group with '=', adding no line breaks.
// Empty input gives an empty string.
std::string base64(const std::string& in) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string o;
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        // Packs three bytes into 24 bits, then takes 6 bits at a time from the top: "Man" is
        // 0x4D616E, giving 19, 22, 5, 46 and so "TWFu". The unsigned char casts matter because PNG
        // and gzip bytes above 127 could otherwise sign-extend and corrupt the higher bits.
        unsigned v =
            (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        o += A[v >> 18];
        o += A[(v >> 12) & 63];
        o += A[(v >> 6) & 63];
        o += A[v & 63];
    }
    // One byte is left over: its 8 bits fill two characters, the second padded with zero bits, so
    // "M" becomes "TQ==".
    if (i + 1 == in.size()) {
        unsigned v = (unsigned char)in[i] << 16;
        o += A[v >> 18];
        o += A[(v >> 12) & 63];
        o += "==";
    } else if (i + 2 == in.size()) {
        // Two bytes are left over: 16 bits fill three characters, so "Ma" becomes "TWE=".
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
        o += A[v >> 18];
        o += A[(v >> 12) & 63];
        o += A[(v >> 6) & 63];
        o += '=';
    }
    return o;
}

// Chooses the shape in drawTex. The switch there has no default, so a new value without its own
// case would leave the texture undrawn.
enum Tex { T_SOFT, T_STAR, T_SPARKLE, T_DROP, T_LEAF, T_SPARK };

// Draws one shape into a square of side w, with c as both its centre and half its width. Shapes
// are white, apart from the grey line on the leaf, while the colours are kept separately in the
// Emitter and written to the plist.
void drawTex(cairo_t* cr, Tex t, double w) {
    double c = w / 2;
    switch (t) {
        case T_SOFT: {
            cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
            cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.6);
            // Alpha reaches zero exactly at radius c. Gradients extend their last stop outwards by
            // default, so the corners stay transparent even though the whole surface is painted.
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
            break;
        }
        case T_STAR:
            star(cr, c, c + 1, c - 2, (c - 2) * 0.45, 5);
            setc(cr, {1, 1, 1});
            cairo_fill(cr);
            break;
        case T_SPARKLE:
            star(cr, c, c, c - 1, c * 0.18, 4, 0);
            setc(cr, {1, 1, 1});
            cairo_fill(cr);
            // The previous fill cleared the path, so this disc starts fresh and is not joined to
            // the star. The white source is still set, and the disc thickens the middle of the
            // thin rays.
            cairo_arc(cr, c, c, c * 0.3, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case T_DROP:
            // The pointed tip is at the top and the round end at the bottom, with the second curve
            // mirroring the first. At w = 24 the outline runs from (12, 2) to (12, 22) and back.
            cairo_move_to(cr, c, 2);
            cairo_curve_to(cr, c + c * 0.9, c, c + c * 0.7, w - 2, c, w - 2);
            cairo_curve_to(cr, c - c * 0.7, w - 2, c - c * 0.9, c, c, 2);
            setc(cr, {1, 1, 1});
            cairo_fill(cr);
            break;
        case T_LEAF:
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, 0.6);
            // A unit circle under this transform becomes a tilted ellipse; at w = 32 its half-axes
            // are 14 and 6.3.
            cairo_scale(cr, c - 2, (c - 2) * 0.45);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // Restoring does not discard the path, which keeps its stretched shape. It must happen
            // before the line below, or the coordinates and pen width would be rotated and
            // squashed too.
            cairo_restore(cr);
            setc(cr, {1, 1, 1});
            cairo_fill(cr);
            // The centre line has to follow the leaf's tilt: its slope of 0.45/0.6 is about 0.64
            // radians, close to the 0.6 rotation above. Changing one means changing the other.
            cairo_move_to(cr, c - c * 0.6, c - c * 0.45);
            cairo_line_to(cr, c + c * 0.6, c + c * 0.45);
            setc(cr, {0.75, 0.75, 0.75});
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            break;
        case T_SPARK:
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_scale(cr, c - 1, (c - 1) * 0.3);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // Back to unscaled coordinates before the gradient is set, so the fade stays circular
            // while the ellipse clips it. At w = 32 alpha drops to about 0.25 at the long tips but
            // only to about 0.78 at the narrow sides.
            cairo_restore(cr);
            {
                cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, c);
                cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 1);
                cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.2);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                // The context holds its own reference to the source pattern, so the local one can
                // be released here.
                cairo_pattern_destroy(g);
            }
            break;
    }
}

// Used both for a colour and for its per-channel variance, where zero means that channel does not
// vary.
struct RGBA {
    double r, g, b, a;
};

// One particle effect. The tables in emitters() fill it by position, so field order is part of the
// contract: inserting or swapping a double here silently shifts the meaning of later numbers in
// every row.
struct Emitter {
    std::string name;
    Tex tex;
    int texSize;
    int maxParticles;
    // A field ending in Var is the spread around the one before it; angle 90 with variance 180
    // covers the full circle.
    double duration, angle, angleVar, life, lifeVar;
    RGBA start, startVar, finish, finishVar;
    double startSize, startSizeVar, finishSize, finishSizeVar;
    double rotStart, rotStartVar, rotEnd, rotEndVar;
    double srcVarX, srcVarY;
    int blendSrc, blendDst;
    double gravX, gravY, speed, speedVar, radAcc, radAccVar, tanAcc, tanAccVar;
};

// what each is for
std::vector<Emitter> emitters() {
    // The gem bursts share every setting except name and colour. The finish colour repeats the
    // start's red, green and blue with alpha 0, so gemgreen goes from (0.25, 0.9, 0.5, 1) to
    // (0.25, 0.9, 0.5, 0) and fades out without drifting to another hue.
    auto gem = [](const std::string& n, RGBA c) {
        return Emitter{n,
                       T_SPARKLE,
                       32,
                       40,
                       0.5,
                       90,
                       180,
                       0.6,
                       0.2,
                       c,
                       {0.1, 0.1, 0.1, 0},
                       {c.r, c.g, c.b, 0},
                       {0, 0, 0, 0},
                       24,
                       8,
                       6,
                       2,
                       0,
                       90,
                       180,
                       90,
                       8,
                       8,
                       770,
                       1,
                       0,
                       -60,
                       140,
                       40,
                       0,
                       0,
                       0,
                       0};
    };
    // Read each row against Emitter's field order. In dust, the 28, 10, 70, 15 after the four
    // colours are start and finish size with their variances, so the puff grows while its alpha
    // falls from 0.8 to 0. Names become file names and must stay unique, or a later row would
    // overwrite an earlier one's files.
    return {
        // dust puff where the hero lands
        {"dust",
         T_SOFT,
         32,
         60,
         0.4,
         90,
         180,
         0.7,
         0.2,
         {0.85, 0.75, 0.6, 0.8},
         {0.05, 0.05, 0.05, 0.1},
         {0.85, 0.75, 0.6, 0},
         {0, 0, 0, 0},
         28,
         10,
         70,
         15,
         0,
         90,
         0,
         90,
         20,
         20,
         770,
         771,
         0,
         0,
         90,
         30,
         -40,
         10,
         0,
         0},
        // power-up arming burst: rising golden sparks around the hero
        {"powerup",
         T_SPARK,
         32,
         120,
         1.0,
         90,
         180,
         0.8,
         0.3,
         {1, 0.85, 0.3, 1},
         {0, 0.15, 0.2, 0},
         {1, 0.4, 0.9, 0},
         {0, 0.2, 0.1, 0},
         30,
         10,
         8,
         4,
         0,
         180,
         360,
         180,
         30,
         30,
         770,
         1,
         0,
         0,
         180,
         60,
         40,
         20,
         60,
         20},
        gem("gemgreen", {0.25, 0.9, 0.5, 1}),
        gem("gemblue", {0.25, 0.55, 1, 1}),
        gem("gemred", {1, 0.25, 0.35, 1}),
        gem("gemgold", {1, 0.8, 0.25, 1}),
        // a life lost: red drops bursting and falling
        {"blood",
         T_DROP,
         24,
         40,
         0.4,
         90,
         70,
         0.8,
         0.2,
         {0.85, 0.1, 0.15, 1},
         {0.1, 0, 0, 0},
         {0.6, 0.05, 0.1, 0},
         {0, 0, 0, 0},
         16,
         6,
         10,
         4,
         180,
         20,
         180,
         20,
         6,
         6,
         770,
         771,
         0,
         -500,
         220,
         60,
         0,
         0,
         0,
         0},
        // winning: confetti stars over the whole screen
        {"winstar",
         T_STAR,
         32,
         150,
         -1,
         270,
         30,
         3.0,
         1.0,
         {1, 0.85, 0.2, 1},
         {0, 0.15, 0.4, 0},
         {1, 0.5, 0.8, 0.2},
         {0, 0.3, 0.3, 0},
         26,
         10,
         18,
         6,
         0,
         180,
         360,
         180,
         520,
         20,
         770,
         1,
         0,
         -60,
         140,
         50,
         0,
         0,
         0,
         0},
        // a star landing in the star frame
        {"start",
         T_STAR,
         32,
         30,
         0.3,
         90,
         180,
         0.5,
         0.15,
         {1, 0.95, 0.4, 1},
         {0, 0, 0.2, 0},
         {1, 0.7, 0.2, 0},
         {0, 0, 0, 0},
         18,
         6,
         4,
         2,
         0,
         90,
         360,
         90,
         6,
         6,
         770,
         1,
         0,
         0,
         160,
         40,
         -80,
         20,
         0,
         0},
        // bonus gems raining down over the bonus dialog
        {"bonusgem",
         T_SPARKLE,
         32,
         80,
         -1,
         270,
         15,
         2.5,
         0.5,
         {0.3, 1, 0.6, 1},
         {0.2, 0.2, 0.2, 0},
         {1, 0.9, 0.3, 0.3},
         {0, 0, 0, 0},
         26,
         8,
         14,
         4,
         0,
         90,
         180,
         90,
         480,
         10,
         770,
         1,
         0,
         -40,
         160,
         40,
         0,
         0,
         0,
         0},
        // falling leaves over the main menu
        {"leave",
         T_LEAF,
         32,
         30,
         -1,
         270,
         20,
         8.0,
         2.0,
         {0.45, 0.8, 0.3, 1},
         {0.1, 0.1, 0.1, 0},
         {0.9, 0.6, 0.2, 0.8},
         {0.1, 0.1, 0.1, 0},
         24,
         8,
         20,
         6,
         0,
         180,
         360,
         180,
         520,
         10,
         770,
         771,
         15,
         -10,
         50,
         15,
         0,
         0,
         20,
         15},
    };
}

// Renders the texture once, saves it, embeds it and then writes the plist. The PNG is on disk
// before compression starts, so an exception from gzip leaves a texture without its plist.
void writeEmitter(Ctx& c, const Emitter& e) {
    cairo_surface_t* tex =
        render(e.texSize, e.texSize, [&](cairo_t* cr, double w, double) { drawTex(cr, e.tex, w); });
    std::string texName = e.name + ".png";
    writePng(c, "particle/" + texName, tex);
    std::string data = base64(gzip(pngBytes(tex)));
    // The surface is needed by both writePng and pngBytes, so it is released only after the second
    // use.
    cairo_surface_destroy(tex);
    Plist p;
    // This helper and the next write a key together with its value, which keeps the plist
    // dictionary paired. Pick between them by the value type the key should have in the file.
    auto r = [&](const char* k, double v) {
        p.key(k);
        p.real(v);
    };
    auto i = [&](const char* k, long v) {
        p.key(k);
        p.integer(v);
    };
    r("angle", e.angle);
    r("angleVariance", e.angleVar);
    i("blendFuncDestination", e.blendDst);
    i("blendFuncSource", e.blendSrc);
    r("duration", e.duration);
    i("emitterType", 0);
    // Keys are written in ASCII order, so colour channels come out as alpha, blue, green, red
    // rather than in RGBA's own order. Match them by name when editing.
    r("finishColorAlpha", e.finish.a);
    r("finishColorBlue", e.finish.b);
    r("finishColorGreen", e.finish.g);
    r("finishColorRed", e.finish.r);
    r("finishColorVarianceAlpha", e.finishVar.a);
    r("finishColorVarianceBlue", e.finishVar.b);
    r("finishColorVarianceGreen", e.finishVar.g);
    r("finishColorVarianceRed", e.finishVar.r);
    r("finishParticleSize", e.finishSize);
    r("finishParticleSizeVariance", e.finishSizeVar);
    r("gravityx", e.gravX);
    r("gravityy", e.gravY);
    i("maxParticles", e.maxParticles);
    // Radius and rotate-per-second settings have no field in Emitter and are written as zero for
    // every effect.
    r("maxRadius", 0);
    r("maxRadiusVariance", 0);
    r("minRadius", 0);
    r("particleLifespan", e.life);
    r("particleLifespanVariance", e.lifeVar);
    r("radialAccelVariance", e.radAccVar);
    r("radialAcceleration", e.radAcc);
    r("rotatePerSecond", 0);
    r("rotatePerSecondVariance", 0);
    r("rotationEnd", e.rotEnd);
    r("rotationEndVariance", e.rotEndVar);
    i("rotationIsDir", 0);
    r("rotationStart", e.rotStart);
    r("rotationStartVariance", e.rotStartVar);
    // The source position itself is fixed at zero further down, so this spread is centred on the
    // origin: winstar's 520 and 20 give x from -520 to 520 and y from -20 to 20.
    r("sourcePositionVariancex", e.srcVarX);
    r("sourcePositionVariancey", e.srcVarY);
    r("sourcePositionx", 0);
    r("sourcePositiony", 0);
    r("speed", e.speed);
    r("speedVariance", e.speedVar);
    r("startColorAlpha", e.start.a);
    r("startColorBlue", e.start.b);
    r("startColorGreen", e.start.g);
    r("startColorRed", e.start.r);
    r("startColorVarianceAlpha", e.startVar.a);
    r("startColorVarianceBlue", e.startVar.b);
    r("startColorVarianceGreen", e.startVar.g);
    r("startColorVarianceRed", e.startVar.r);
    r("startParticleSize", e.startSize);
    r("startParticleSizeVariance", e.startSizeVar);
    r("tangentialAccelVariance", e.tanAccVar);
    r("tangentialAcceleration", e.tanAcc);
    p.key("textureFileName");
    p.str(texName);
    p.key("textureImageData");
    p.str(data);
    // finish() comes after the last key, since its result is the text that gets saved. The plist
    // shares its base name with the PNG.
    writeText(c, "particle/" + e.name + ".plist", p.finish());
}

}  // namespace

// The only function here visible outside the file. The temporary vector lives until the loop ends,
// so the references into it stay valid. An exception stops the run, leaving files from earlier
// emitters in place and later ones unwritten.
void genParticles(Ctx& c) {
    for (auto& e : emitters()) writeEmitter(c, e);
}

}  // namespace ag
