// Every asset name of assets/art/manifest.txt exists in the built asset tree
// ($QUORBLY_ASSETS) and decodes: PNGs load, atlas frames lie inside their
// texture, bitmap fonts hold every ASCII glyph and lay out a line, particle
// files carry their keys, shape files give valid Box2D polygons through the
// game's own point-text rule. Readers here use tinyxml2 directly (the engine's
// readers may replace them later).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/assetgen/manifest.h"

namespace fs = std::filesystem;
using tinyxml2::XMLElement;

namespace {

// Without QUORBLY_ASSETS the fallback is a relative path, so it resolves only when the test runs
// from the directory that holds build/.
std::string assetDir() {
    const char* d = std::getenv("QUORBLY_ASSETS");
    return d ? d : "build/assets";
}

// Binary mode keeps the bytes unaltered, which the byte comparisons of level files and regenerated
// assets rely on. A file that cannot be opened comes back as an empty string, not as an error.
std::string readAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The manifest is loaded on the first call and then kept until the program ends, so pointers into
// it stay valid across tests.
const Manifest& manifest() {
    static Manifest m =
        Manifest::load(std::string(QUORBLY_SOURCE_DIR) + "/assets/art/manifest.txt");
    return m;
}

// Picks the entries of one kind, in manifest order, as pointers into the shared static manifest. A
// kind without entries gives an empty list and a loop over it checks nothing; ManifestIsComplete
// holds the minimum counts for fonts, particles, shapes and atlases.
std::vector<const ManifestEntry*> entries(const std::string& kind) {
    std::vector<const ManifestEntry*> v;
    for (auto& e : manifest().entries)
        if (e.kind == kind) v.push_back(&e);
    return v;
}

// ---------------------------------------------------------------- plist reading
struct PValue {
    std::string type;  // dict array string real integer true false
    std::string text;
    // A std::map iterates in key order, so loops over frames or bodies run by name and not in file
    // order.
    std::map<std::string, PValue> dict;
    std::vector<PValue> array;
    // Text that is not a number reads as 0, and so does a dict or array, whose text stays empty.
    // Checks for a value above 0 therefore also refuse unreadable numbers.
    double num() const { return std::atof(text.c_str()); }
    // Returns null for an absent key, and for a value that is no dict because its map is empty.
    // The pointer refers into this value and lives only as long as the root it was read from.
    const PValue* get(const std::string& k) const {
        auto it = dict.find(k);
        return it == dict.end() ? nullptr : &it->second;
    }
};

// Copies an XML element and its children into a PValue tree by recursion. The element name becomes
// the type and decides which of the other members is filled.
PValue parseValue(const XMLElement* e) {
    PValue v;
    v.type = e->Name();
    if (v.type == "dict") {
        // A plist dict is a flat run of siblings: key, value, key, value. The loop stands on a
        // key, reads the sibling after it, and moves on by two.
        for (const XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
            // An element where a key should stand is passed over one step at a time until the next
            // key.
            if (std::string(k->Name()) != "key") continue;
            const XMLElement* val = k->NextSiblingElement();
            // A last key with no value after it is dropped.
            if (!val) break;
            // GetText gives null for an empty key element, which must not reach std::string. If a
            // key occurs twice, the later value replaces the earlier one.
            v.dict[k->GetText() ? k->GetText() : ""] = parseValue(val);
            // Moves onto the value just read, so that the loop's own step lands on the next key.
            k = val;
        }
    } else if (v.type == "array") {
        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            v.array.push_back(parseValue(c));
    } else if (v.type == "true" || v.type == "false") {
        // Plist booleans are empty elements whose name is the value, so the name is copied to let
        // text show it too.
        v.text = v.type;
    } else {
        // An empty element has null text, and building a std::string from null is undefined, so it
        // becomes "".
        v.text = e->GetText() ? e->GetText() : "";
    }
    return v;
}

// Returns false for unreadable or malformed XML, a missing plist root or a root without a child,
// and writes out only on success. The tree holds copies of the text, so it outlives the local
// document.
bool loadPlist(const std::string& path, PValue& out) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* root = doc.FirstChildElement("plist");
    if (!root || !root->FirstChildElement()) return false;
    out = parseValue(root->FirstChildElement());
    return true;
}

// "{a,b}" and "{{x,y},{w,h}}"
std::vector<double> nums(const std::string& s) {
    // The nesting is flattened: "{{2,4},{30,50}}" gives 2, 4, 30, 50. Callers check the count
    // before they index, since missing numbers just make the list shorter.
    std::vector<double> v;
    std::string cur;
    for (char ch : s) {
        if (ch == '{' || ch == '}' || ch == ',' || ch == ' ') {
            // Separators often come in a row, as in "},{", so a number is stored only when
            // characters have been gathered since the last one.
            if (!cur.empty()) v.push_back(std::atof(cur.c_str())), cur.clear();
        } else {
            cur += ch;
        }
    }
    // Stores a number that ends the text without a closing brace.
    if (!cur.empty()) v.push_back(std::atof(cur.c_str()));
    return v;
}

// Ties library start and shutdown to one object's lifetime, and quits in the reverse order of the
// start.
struct Sdl {
    Sdl() {
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
    }
    ~Sdl() {
        TTF_Quit();
        IMG_Quit();
    }
};

// The libraries start on the first call and stop at program exit. The result is null when the file
// cannot be decoded, with the reason in IMG_GetError; otherwise the caller must release it with
// SDL_FreeSurface.
SDL_Surface* loadPng(const std::string& p) {
    static Sdl sdl;
    return IMG_Load(p.c_str());
}

}  // namespace

TEST(Assets, ManifestIsComplete) {
    // the numbered series the game requires
    std::map<std::string, int> kinds;
    // operator[] starts a new count at 0, so a kind that is absent from the manifest fails the
    // comparisons below with 0.
    for (auto& e : manifest().entries) kinds[e.kind]++;
    EXPECT_EQ(kinds["font"], 7);
    EXPECT_EQ(kinds["particle"], 11);
    EXPECT_EQ(kinds["shapes"], 4);
    // Atlases have only a lower bound, so more can be added without touching this test, while a
    // new font, particle or shape entry needs its exact count changed.
    EXPECT_GE(kinds["atlas"], 24);
    const ManifestEntry* items = manifest().find("marble/items/items.plist");
    // ASSERT leaves the test at once. EXPECT would carry on and dereference the null pointer on
    // the next line.
    ASSERT_NE(items, nullptr);
    // The three groups add up to 60 names.
    EXPECT_EQ(items->names.size(), 9u + 22u + 29u);
    const ManifestEntry* tat = manifest().find("marble/tattoo/tattoo.plist");
    ASSERT_NE(tat, nullptr);
    // These are frame names inside one atlas, with a folder part: k = 3 looks for
    // "3/tattoo_1.png". The tutorial loop below looks for separate manifest entries instead.
    for (int k = 1; k <= 15; ++k)
        EXPECT_NE(
            std::find(tat->names.begin(), tat->names.end(), std::to_string(k) + "/tattoo_1.png"),
            tat->names.end());
    for (int k = 1; k <= 19; ++k)
        EXPECT_NE(manifest().find("marble/tutorial/tutorial_" + std::to_string(k) + ".png"),
                  nullptr);
}

// Loads each atlas with its texture and compares three sources: the manifest's names, the plist's
// frames and the real pixel size. Two plist layouts are accepted, and the format number selects
// which key names are read for the rectangle, the rotation and the source size.
TEST(Assets, AtlasesParseAndFramesLieInsideTheirTexture) {
    for (auto* e : entries("atlas")) {
        SCOPED_TRACE(e->path);
        std::string full = assetDir() + "/" + e->path;
        PValue root;
        ASSERT_TRUE(loadPlist(full, root)) << "cannot parse";
        const PValue* frames = root.get("frames");
        const PValue* meta = root.get("metadata");
        ASSERT_TRUE(frames && meta);
        int format = int(meta->get("format")->num());
        EXPECT_TRUE(format == 2 || format == 3);
        // The texture name is relative to the plist's own folder, not to the asset root.
        std::string tex =
            fs::path(full).parent_path().string() + "/" + meta->get("textureFileName")->text;
        SDL_Surface* s = loadPng(tex);
        ASSERT_NE(s, nullptr) << tex << ": " << IMG_GetError();
        // Written as "{w,h}", so exactly two numbers must come out before they are indexed.
        auto size = nums(meta->get("size")->text);
        ASSERT_EQ(size.size(), 2u);
        EXPECT_EQ(int(size[0]), s->w);
        EXPECT_EQ(int(size[1]), s->h);
        std::set<std::string> listed(e->names.begin(), e->names.end());
        // Names are checked in both directions: here each manifest name must have a frame, and in
        // the loop below each frame must be in the manifest.
        for (auto& n : e->names) EXPECT_TRUE(frames->get(n)) << "missing frame " << n;
        for (auto& [name, f] : frames->dict) {
            EXPECT_TRUE(listed.count(name)) << "frame not in the manifest: " << name;
            // The four numbers are x, y, width and height, with the size given for the upright
            // picture.
            auto r = nums(f.get(format == 2 ? "frame" : "textureRect")->text);
            ASSERT_EQ(r.size(), 4u) << name;
            bool rotated = f.get(format == 2 ? "rotated" : "textureRotated")->type == "true";
            // A rotated frame lies on its side in the texture, so its sides swap there. A rotated
            // {{2,2},{30,50}} covers 50 pixels across and 30 down and ends at x = 52, y = 32.
            double w = rotated ? r[3] : r[2], h = rotated ? r[2] : r[3];
            EXPECT_GT(r[2], 0);
            EXPECT_GT(r[3], 0);
            EXPECT_GE(r[0], 2) << name;  // padding
            EXPECT_GE(r[1], 2) << name;
            // The same 2 pixel border applies at the right and bottom: in a texture 256 wide a
            // frame may end at 254 at most.
            EXPECT_LE(r[0] + w, s->w - 2) << name;
            EXPECT_LE(r[1] + h, s->h - 2) << name;
            auto src = nums(f.get(format == 2 ? "sourceSize" : "spriteSourceSize")->text);
            ASSERT_EQ(src.size(), 2u);
            // The source size is that of the upright picture before trimming, so it is compared
            // with the unswapped r[2] and r[3] and can't be smaller.
            EXPECT_GE(src[0], r[2]);
            EXPECT_GE(src[1], r[3]);
        }
        SDL_FreeSurface(s);
    }
}

TEST(Assets, AtlasFramesDoNotOverlap) {
    for (auto* e : entries("atlas")) {
        SCOPED_TRACE(e->path);
        PValue root;
        ASSERT_TRUE(loadPlist(assetDir() + "/" + e->path, root));
        // Filled in name order, so the indices in the failure message count frames sorted by name.
        std::vector<std::vector<double>> rects;
        for (auto& [name, f] : root.get("frames")->dict)
            rects.push_back(nums(f.get("frame")->text));
        // Starting j at i + 1 compares each pair once and never a frame with itself.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size(); ++j) {
                auto& a = rects[i];
                auto& b = rects[j];
                // Two rectangles are apart when a gap of at least 2 pixels separates them on one
                // axis; the other axis may then overlap. A frame at x = 2 with width 30 ends at
                // 32, so its right neighbour may start at 34 but not at 33.
                bool apart = a[0] + a[2] + 2 <= b[0] || b[0] + b[2] + 2 <= a[0] ||
                             a[1] + a[3] + 2 <= b[1] || b[1] + b[3] + 2 <= a[1];
                EXPECT_TRUE(apart) << "frames " << i << " and " << j << " are closer than 2 pixels";
            }
    }
}

TEST(Assets, ImagesDecode) {
    for (auto* e : entries("image")) {
        SCOPED_TRACE(e->path);
        SDL_Surface* s = loadPng(assetDir() + "/" + e->path);
        // The null check must stop the test, because the size checks read through the pointer.
        ASSERT_NE(s, nullptr) << IMG_GetError();
        EXPECT_GT(s->w, 0);
        EXPECT_GT(s->h, 0);
        SDL_FreeSurface(s);
    }
}

// Reads the text form of a bitmap font, where a line is a tag followed by key=value pairs. The
// common values, the page file and the glyph table are gathered first, then checked against the
// page image, and then used to place a sample line.
TEST(Assets, BitmapFontsHoldAsciiAndLayOutALine) {
    for (auto* e : entries("font")) {
        SCOPED_TRACE(e->path);
        std::string full = assetDir() + "/" + e->path;
        std::istringstream in(readAll(full));
        ASSERT_TRUE(in.good());
        std::map<int, std::map<std::string, int>> chars;
        std::map<std::string, int> common;
        std::string pageFile, line;
        // Splits one line into its pairs and drops the leading tag: "char id=65 x=10" gives id =
        // 65 and x = 10. Values stay text here, and the caller converts them.
        auto kv = [](const std::string& l) {
            std::map<std::string, std::string> m;
            std::istringstream ls(l);
            std::string tok;
            // Takes the tag off, so that the first key does not include it.
            ls >> tok;
            std::string rest;
            std::getline(ls, rest);
            size_t i = 0;
            while (i < rest.size()) {
                while (i < rest.size() && rest[i] == ' ') ++i;
                size_t eq = rest.find('=', i);
                if (eq == std::string::npos) break;
                std::string k = rest.substr(i, eq - i), v;
                i = eq + 1;
                // A quoted value may contain spaces, so it runs to the closing quote and is stored
                // without the quotes.
                if (i < rest.size() && rest[i] == '"') {
                    size_t q = rest.find('"', i + 1);
                    v = rest.substr(i + 1, q - i - 1);
                    i = q + 1;
                } else {
                    // An unquoted value ends at the next space, or at the end of the line for the
                    // last pair.
                    size_t sp = rest.find(' ', i);
                    v = rest.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                    i = sp == std::string::npos ? rest.size() : sp;
                }
                m[k] = v;
            }
            return m;
        };
        while (std::getline(in, line)) {
            // A line without a space is all tag, because substr then takes the whole line.
            std::string tag = line.substr(0, line.find(' '));
            auto m = kv(line);
            if (tag == "common")
                for (auto& [k, v] : m) common[k] = std::atoi(v.c_str());
            if (tag == "page") pageFile = m["file"];
            // The whole tag is compared, so the "chars" line with the glyph count is not taken for
            // a glyph.
            if (tag == "char") {
                int id = std::atoi(m["id"].c_str());
                // All values of the glyph go in as integers, and text that is no number becomes 0.
                for (auto& [k, v] : m) chars[id][k] = std::atoi(v.c_str());
            }
        }
        // operator[] gives 0 when no common line was read, so an empty or unreadable font file
        // stops here.
        ASSERT_GT(common["lineHeight"], 0);
        ASSERT_GT(common["base"], 0);
        SDL_Surface* page = loadPng(fs::path(full).parent_path().string() + "/" + pageFile);
        ASSERT_NE(page, nullptr) << pageFile;
        EXPECT_EQ(page->w, common["scaleW"]);
        EXPECT_EQ(page->h, common["scaleH"]);
        for (int ch = 32; ch <= 126; ++ch) {
            // The presence check must come first, because chars[ch] would insert an empty glyph
            // and hide that it is absent.
            ASSERT_TRUE(chars.count(ch)) << "glyph " << ch;
            auto& g = chars[ch];
            EXPECT_GT(g["xadvance"], 0) << ch;
            EXPECT_LE(g["x"] + g["width"], page->w) << ch;
            EXPECT_LE(g["y"] + g["height"], page->h) << ch;
            // The space may have an empty picture, but it still needs the advance checked above.
            if (ch != 32) {
                EXPECT_GT(g["width"] * g["height"], 0) << ch;
            }
        }
        // lay out a line (the rule of formats.md): every glyph lands inside the line box
        std::string sample = "Score: 1500 Gem! (Level 7)";
        // The extremes start beyond any real offset, so the first drawn glyph replaces both.
        int pen = 0, minY = 1 << 30, maxY = -(1 << 30);
        for (char ch : sample) {
            auto& g = chars[int(ch)];
            // A glyph without width, such as a space, moves the pen but does not count for the
            // height of the line.
            if (g["width"] > 0) {
                minY = std::min(minY, g["yoffset"]);
                maxY = std::max(maxY, g["yoffset"] + g["height"]);
            }
            pen += g["xadvance"];
        }
        // The sample has 26 characters, so the pen must pass 130: more than 5 pixels per character
        // on average.
        EXPECT_GT(pen, int(sample.size()) * 5);
        // Glyphs may stick out a little, up to 4 pixels above the line box and 8 below it. With a
        // line height of 40, the lowest edge may reach 48.
        EXPECT_GE(minY, -4);
        EXPECT_LE(maxY, common["lineHeight"] + 8);
        SDL_FreeSurface(page);
    }
}

TEST(Assets, LabelFontIsAUsableTrueTypeFontWithItsLicence) {
    // TTF_OpenFont needs TTF_Init first, and this test does not go through loadPng, so it keeps an
    // instance of its own. SDL_ttf counts its starts, so the two instances can each start and quit
    // it.
    static Sdl sdl;
    std::string p = assetDir() + "/fonts/VTC-GarageSale.ttf";
    TTF_Font* f = TTF_OpenFont(p.c_str(), 30);
    ASSERT_NE(f, nullptr) << TTF_GetError();
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, "touch when both object at the same scale",
                                            SDL_Color{31, 10, 7, 255});
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->w, 100);
    SDL_FreeSurface(s);
    TTF_CloseFont(f);
    // file_size throws when the file is absent, and the test framework reports that as a failure
    // as well.
    EXPECT_GT(fs::file_size(assetDir() + "/fonts/VTC-GarageSale.LICENSE.txt"), 100u);
}

TEST(Assets, FilesExist) {
    // An empty file fails its own check and the loop goes on, while a missing one makes file_size
    // throw and ends the test.
    for (auto* e : entries("file"))
        EXPECT_GT(fs::file_size(assetDir() + "/" + e->path), 0u) << e->path;
}

// The keys sit directly in the root dict. Besides them, a particle file must name a texture that
// decodes in its own folder and also carry embedded image data.
TEST(Assets, ParticleFilesHaveTheirKeys) {
    const char* keys[] = {"maxParticles",
                          "duration",
                          "angle",
                          "angleVariance",
                          "particleLifespan",
                          "particleLifespanVariance",
                          "startColorRed",
                          "startColorGreen",
                          "startColorBlue",
                          "startColorAlpha",
                          "finishColorRed",
                          "finishColorGreen",
                          "finishColorBlue",
                          "finishColorAlpha",
                          "startParticleSize",
                          "finishParticleSize",
                          "emitterType",
                          "gravityx",
                          "gravityy",
                          "speed",
                          "speedVariance",
                          "blendFuncSource",
                          "blendFuncDestination",
                          "textureFileName",
                          "sourcePositionVariancex",
                          "sourcePositionVariancey",
                          "rotationStart",
                          "rotationEnd"};
    for (auto* e : entries("particle")) {
        SCOPED_TRACE(e->path);
        PValue root;
        std::string full = assetDir() + "/" + e->path;
        ASSERT_TRUE(loadPlist(full, root));
        // EXPECT lets the loop finish, so one run lists all the keys a file lacks.
        for (const char* k : keys) EXPECT_TRUE(root.get(k)) << k;
        EXPECT_GT(root.get("maxParticles")->num(), 0);
        EXPECT_GT(root.get("particleLifespan")->num(), 0);
        SDL_Surface* t = loadPng(fs::path(full).parent_path().string() + "/" +
                                 root.get("textureFileName")->text);
        ASSERT_NE(t, nullptr);
        SDL_FreeSurface(t);
        ASSERT_TRUE(root.get("textureImageData"));
        // Only the first four characters are compared; the embedded image itself is not unpacked.
        EXPECT_EQ(root.get("textureImageData")->text.substr(0, 4),
                  "H4sI");  // base64 of the gzip magic
    }
}

namespace {
// the game's reading rule: x from the third character to the first
// comma, y after the comma without its last two characters; points / 32
bool readPoint(const std::string& t, double& x, double& y) {
    size_t comma = t.find(',');
    // The text must begin with "{ " and end with " }", since the cuts below remove a fixed number
    // of characters at each end. The results are meaningful only when the function returns true.
    if (t.size() < 6 || t.substr(0, 2) != "{ " || comma == std::string::npos ||
        t.substr(t.size() - 2) != " }")
        return false;
    // In "{ 64, -32 }" the comma is at index 4 and the length is 11, so xs is "64" and ys is the 4
    // characters " -32". strtod skips the leading space, and the point becomes (2, -1) after the
    // division.
    std::string xs = t.substr(2, comma - 2), ys = t.substr(comma + 1, t.size() - comma - 3);
    char* end;
    x = std::strtod(xs.c_str(), &end);
    // A character left over after the number, as in "64px", makes the point invalid.
    if (*end) return false;
    y = std::strtod(ys.c_str(), &end);
    if (*end) return false;
    x /= 32;
    y /= 32;
    return true;
}

// b2PolygonShape::Set's validation, in the same spirit: after welding close
// points the hull must keep every vertex (no collinear or reflex vertex), the
// area must be positive, and the polygon is convex.
std::string polygonProblem(const std::vector<std::pair<double, double>>& v) {
    // These are Box2D's linear slop and its float epsilon. Coordinates are already divided by 32
    // here, so the limits are in world units and not in points.
    const double linearSlop = 0.005, eps = 1.1920929e-07f;
    // Box2D's default limit is 8 vertices per polygon, and fewer than 3 enclose nothing.
    if (v.size() < 3 || v.size() > 8) return "vertex count " + std::to_string(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        for (size_t j = i + 1; j < v.size(); ++j) {
            double dx = v[i].first - v[j].first, dy = v[i].second - v[j].second;
            // Squares are compared to spare a root. The limit is a distance of 0.0025 units, or
            // 0.08 points in the file.
            if (dx * dx + dy * dy < (0.5 * linearSlop) * (0.5 * linearSlop))
                return "welded vertices";
        }
    double area = 0;
    int sign = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // The indices wrap around, so the last two corners are tested together with the first
        // ones.
        auto a = v[i], b = v[(i + 1) % v.size()], c = v[(i + 2) % v.size()];
        // Adds up the shoelace terms, which give twice the signed area; that is why the sum is
        // halved at the end.
        area += a.first * b.second - b.first * a.second;
        // The cross product of the two edges that meet at b: its sign tells the direction of the
        // turn and it is 0 on a straight line.
        double cross = (b.first - a.first) * (c.second - b.second) -
                       (b.second - a.second) * (c.first - b.first);
        double len = std::hypot(b.first - a.first, b.second - a.second) *
                     std::hypot(c.first - b.first, c.second - b.second);
        // Scaling the limit by both edge lengths makes it depend on the angle and not on the size
        // of the shape; eps keeps a floor for tiny edges.
        if (std::fabs(cross) <= 1e-6 * len + eps) return "collinear triple";
        int s = cross > 0 ? 1 : -1;
        // Either winding is accepted, but all corners must turn the same way. A sign of 0 means
        // that no corner has been seen yet.
        if (sign && s != sign) return "not convex";
        sign = s;
    }
    if (std::fabs(area) / 2 <= eps) return "no area";
    return "";
}
}  // namespace

// Checks each stage's bodies against the manifest, the picture atlases and the polygon rules. The
// bodies fall into gems, pits and obstacles by name prefix, and the expectations differ between
// them.
TEST(Assets, ShapeFilesGiveValidPolygons) {
    for (auto* e : entries("shapes")) {
        SCOPED_TRACE(e->path);
        // The stage is the name of the folder that holds the file, so
        // marble/terrain/ice/obstaclephysics.plist gives "ice".
        std::string stage = fs::path(e->path).parent_path().filename().string();
        PValue root;
        ASSERT_TRUE(loadPlist(assetDir() + "/" + e->path, root));
        const PValue* bodies = root.get("bodies");
        ASSERT_TRUE(bodies);
        // Must agree with the divisor in readPoint, or the polygons would be tested at another
        // scale.
        EXPECT_EQ(root.get("metadata")->get("ptm_ratio")->num(), 32);
        // the stage's terrain atlas holds a picture for every pit and obstacle
        PValue atlas;
        ASSERT_TRUE(loadPlist(assetDir() + "/marble/terrain/" + stage + "/bgtexture.plist", atlas));
        PValue gems;
        ASSERT_TRUE(loadPlist(assetDir() + "/marble/gem/gems.plist", gems));
        // Collects the kind codes of obstacles only, over all bodies of the stage, for the
        // coverage check at the end.
        std::set<int> kinds;
        for (auto& n : e->names) EXPECT_TRUE(bodies->get(n)) << "missing body " << n;
        for (auto& [name, body] : bodies->dict) {
            SCOPED_TRACE(name);
            EXPECT_NE(std::find(e->names.begin(), e->names.end(), name), e->names.end())
                << "body not in the manifest";
            // rfind with position 0 can match only at the start, so this is a prefix test.
            bool gem = name.rfind("gem_", 0) == 0, pit = name.rfind("pit", 0) == 0;
            // Gem pictures come from the shared gem atlas and the others from the stage's own
            // terrain atlas.
            EXPECT_TRUE((gem ? gems : atlas).get("frames")->get(name + ".png")) << "no picture";
            const PValue* fx = body.get("fixtures");
            ASSERT_TRUE(fx && !fx->array.empty());
            const PValue& f = fx->array[0];
            // ASSERT is needed here, because the code below dereferences these values without
            // another check.
            for (const char* k :
                 {"density", "friction", "restitution", "isSensor", "id", "polygons"})
                ASSERT_TRUE(f.get(k)) << k;
            const std::string& idText = f.get("id")->text;
            char* end;
            double id = std::strtod(idText.c_str(), &end);
            // The whole text must be a number. The empty text needs its own test, as strtod stops
            // at its end at once and would look successful.
            EXPECT_FALSE(idText.empty() || *end) << "id is not a number text: " << idText;
            int kind = int(id);
            EXPECT_GE(kind, 0);
            EXPECT_LE(kind, 9);
            if (!gem && !pit) kinds.insert(kind);
            bool sensor = f.get("isSensor")->type == "true";
            bool surface = kind == 1 || kind == 2 || kind == 3 || kind == 9;
            // An equality, so it works both ways: gems, pits and kinds 1, 2, 3 and 9 must be
            // sensors, and the remaining obstacles must not be.
            EXPECT_EQ(sensor, gem || pit || surface);
            ASSERT_FALSE(f.get("polygons")->array.empty());
            for (auto& poly : f.get("polygons")->array) {
                std::vector<std::pair<double, double>> v;
                for (auto& pt : poly.array) {
                    double x, y;
                    ASSERT_TRUE(readPoint(pt.text, x, y)) << "point text " << pt.text;
                    v.push_back({x, y});
                }
                // An empty text means no problem, so a failure prints the reason itself, such as
                // "not convex".
                EXPECT_EQ(polygonProblem(v), "");
            }
        }
        // the obstacles cover every obstacle kind code
        for (int k = 0; k <= 9; ++k)
            EXPECT_TRUE(kinds.count(k)) << "stage " << stage << " lacks kind " << k;
    }
}

TEST(Assets, LayoutFilesNameTheirWidgets) {
    for (auto* e : entries("layout")) {
        SCOPED_TRACE(e->path);
        std::string text = readAll(assetDir() + "/" + e->path);
        rapidjson::Document d;
        // Parsing only proves that the file is valid JSON; the names are then searched in the raw
        // text.
        d.Parse(text.c_str());
        ASSERT_FALSE(d.HasParseError());
        // The quotes around the name demand a whole string, so "play" is not found inside
        // "play_button".
        for (auto& n : e->names) EXPECT_NE(text.find("\"" + n + "\""), std::string::npos) << n;
    }
}

TEST(Assets, LevelFilesAreCopied) {
    fs::path src = fs::path(QUORBLY_SOURCE_DIR) / "assets/marble/levels";
    if (!fs::exists(src)) GTEST_SKIP() << "no level files yet";
    // Goes from the source to the built tree, so a level that is missing or differs there is
    // found, but an extra built file is not.
    for (auto& f : fs::directory_iterator(src))
        EXPECT_EQ(readAll(f.path().string()),
                  readAll(assetDir() + "/marble/levels/" + f.path().filename().string()))
            << f.path();
}

TEST(Assets, GenerationIsDeterministic) {
    // redraw two groups into a scratch folder: the bytes equal the built tree's
    fs::path gen = fs::path(assetDir()) / "../tools/assetgen/quorbly_assetgen";
    if (!fs::exists(gen)) GTEST_SKIP() << "generator not found at " << gen;
    const char* tmpEnv = std::getenv("QUORBLY_TEST_TMP");
    fs::path tmp = fs::path(tmpEnv ? tmpEnv : "/tmp") / "assetgen-determinism";
    // Files left by an earlier run would otherwise be compared as if they had just been drawn.
    fs::remove_all(tmp);
    fs::create_directories(tmp);
    for (std::string group : {"marbles", "particles"}) {
        // Both groups write to the same out folder, so one walk can compare them together, while
        // each gets its own stamp file.
        std::string cmd = gen.string() + " --src " + QUORBLY_SOURCE_DIR + " --out " +
                          (tmp / "out").string() + " --sheets " + (tmp / "sheets").string() +
                          " --group " + group + " --stamp " + (tmp / (group + ".stamp")).string() +
                          " > /dev/null";
        // A nonzero exit stops the test before a partial output is compared.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    int compared = 0;
    for (auto& f : fs::recursive_directory_iterator(tmp / "out")) {
        if (!f.is_regular_file()) continue;
        // The path below the scratch folder is the same as below the asset root, which is how each
        // file finds its counterpart.
        fs::path rel = fs::relative(f.path(), tmp / "out");
        EXPECT_EQ(readAll(f.path().string()), readAll((fs::path(assetDir()) / rel).string()))
            << rel;
        ++compared;
    }
    // Guards against passing with little or no output: at least 21 files must have been compared.
    EXPECT_GT(compared, 20);
}
