#pragma once
// A small atlas written in both property-list formats, and a software sampler that checks which
// atlas pixel a sprite's quad shows at any point.
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ServiceTestSupport.h"
#include "engine/Renderer.h"

namespace services_test {

struct FixtureFrame {
    std::string name;
    int originalW, originalH;
    int trimX, trimY, trimW, trimH;  // trimmed area inside the original, y down
    int atlasX, atlasY;              // where it is stored
    bool rotated;
    uint8_t salt;

    /// The untrimmed picture: distinct colours inside the trimmed area, transparent around it.
    Image original() const {
        Image image(originalW, originalH);
        for (int y = trimY; y < trimY + trimH; ++y) {
            for (int x = trimX; x < trimX + trimW; ++x) image.at(x, y) = distinctColor(x, y, salt);
        }
        return image;
    }
    /// Centre of the trimmed area minus centre of the original, y up.
    engine::Vec2 offset() const {
        return {trimX + trimW / 2.0f - originalW / 2.0f, originalH / 2.0f - (trimY + trimH / 2.0f)};
    }
    void storeInto(Image& atlas) const {
        Image picture = original();
        for (int j = 0; j < trimH; ++j) {
            for (int i = 0; i < trimW; ++i) {
                // Turned 90 degrees clockwise: the picture's bottom row becomes the left column.
                int x = rotated ? atlasX + trimH - 1 - j : atlasX + i;
                int y = rotated ? atlasY + i : atlasY + j;
                atlas.at(x, y) = picture.at(trimX + i, trimY + j);
            }
        }
    }
};

inline const std::vector<FixtureFrame>& fixtureFrames() {
    static const std::vector<FixtureFrame> frames = {
        {"hero.png", 7, 5, 2, 0, 4, 3, 9, 2, true, 0},
        {"gem.png", 6, 6, 1, 2, 3, 3, 1, 1, false, 40},
        {"plain.png", 4, 4, 0, 0, 4, 4, 1, 6, false, 80},
    };
    return frames;
}

inline constexpr engine::Color4B kAtlasJunk{1, 2, 3, 255};

inline Image fixtureAtlas() {
    Image atlas(16, 12, kAtlasJunk);
    for (const auto& frame : fixtureFrames()) frame.storeInto(atlas);
    return atlas;
}

inline std::string pointText(float a, float b) {
    std::ostringstream out;
    out << "{" << a << ", " << b << "}";
    return out.str();
}

inline std::string fixturePlist(int format, const std::string& prefix) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        << "<key>frames</key>\n<dict>\n";
    for (const auto& f : fixtureFrames()) {
        const int storedW = f.rotated ? f.trimH : f.trimW;
        const int storedH = f.rotated ? f.trimW : f.trimH;
        const engine::Vec2 offset = f.offset();
        out << "<key>" << prefix << f.name << "</key>\n<dict>\n";
        const char* flag = f.rotated ? "<true/>" : "<false/>";
        if (format == 2) {
            out << "<key>frame</key><string>{{" << f.atlasX << "," << f.atlasY << "},{" << f.trimW
                << "," << f.trimH << "}}</string>\n"
                << "<key>offset</key><string>" << pointText(offset.x, offset.y) << "</string>\n"
                << "<key>rotated</key>" << flag << "\n"
                << "<key>sourceColorRect</key><string>{{" << f.trimX << "," << f.trimY << "},{"
                << f.trimW << "," << f.trimH << "}}</string>\n"
                << "<key>sourceSize</key><string>{" << f.originalW << "," << f.originalH
                << "}</string>\n";
        } else {
            // Format 3 writes the stored (turned) size in textureRect; spriteSize is upright.
            out << "<key>aliases</key><array>";
            if (f.name == "plain.png") out << "<string>" << prefix << "plain_alias</string>";
            out << "</array>\n"
                << "<key>spriteOffset</key><string>" << pointText(offset.x, offset.y)
                << "</string>\n"
                << "<key>spriteSize</key><string>{" << f.trimW << "," << f.trimH << "}</string>\n"
                << "<key>spriteSourceSize</key><string>{" << f.originalW << "," << f.originalH
                << "}</string>\n"
                << "<key>textureRect</key><string>{{" << f.atlasX << "," << f.atlasY << "},{"
                << storedW << "," << storedH << "}}</string>\n"
                << "<key>textureRotated</key>" << flag << "\n";
        }
        out << "</dict>\n";
    }
    out << "</dict>\n<key>metadata</key>\n<dict>\n"
        << "<key>format</key><integer>" << format << "</integer>\n"
        << "<key>size</key><string>{16,12}</string>\n"
        << "<key>textureFileName</key><string>sheet.png</string>\n"
        << "</dict>\n</dict>\n</plist>\n";
    return out.str();
}

/// Writes atlas/sheet.png with atlas/sheet2.plist (format 2) and atlas/sheet3.plist (format 3,
/// frame names prefixed "f3_") under `root`.
inline bool writeFixtureAtlases(const std::filesystem::path& root) {
    if (!writePng(fixtureAtlas(), root / "atlas" / "sheet.png")) return false;
    writeText(root / "atlas" / "sheet2.plist", fixturePlist(2, ""));
    writeText(root / "atlas" / "sheet3.plist", fixturePlist(3, "f3_"));
    return true;
}

/// The atlas pixel a quad shows at `point`, or nullopt when the point is outside the quad.
/// The quad must be a parallelogram with affine texture coordinates, as two triangles sharing
/// the diagonal 0-2 draw it.
inline std::optional<engine::Color4B> sampleQuad(const engine::Vertex quad[4], engine::Vec2 point,
                                                 const Image& atlas) {
    const engine::Vec2 e1 = quad[1].position - quad[0].position;
    const engine::Vec2 e2 = quad[3].position - quad[0].position;
    const engine::Vec2 d = point - quad[0].position;
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-9f) return std::nullopt;
    const float s = (d.x * e2.y - d.y * e2.x) / det;
    const float t = (e1.x * d.y - e1.y * d.x) / det;
    if (s < 0 || s > 1 || t < 0 || t > 1) return std::nullopt;
    const engine::Vec2 uv =
        quad[0].uv + (quad[1].uv - quad[0].uv) * s + (quad[3].uv - quad[0].uv) * t;
    const int x = int(std::floor(uv.x * float(atlas.width)));
    const int y = int(std::floor(uv.y * float(atlas.height)));
    if (x < 0 || y < 0 || x >= atlas.width || y >= atlas.height) return std::nullopt;
    return atlas.at(x, y);
}

}  // namespace services_test
