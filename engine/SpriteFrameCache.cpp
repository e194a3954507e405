/*
 * Reads atlas property lists into named sprite frames and remembers which atlas owns which name.
 * Loading checks the file, its format and its texture before it touches the frame tables, then
 * converts entry by entry through readFrame, which leans on the text parsers above it. frames_
 * answers lookups by name, while framesByAtlas_ lists the names to drop at unload; addSpriteFrame
 * keeps the two in step, so a name is listed under at most one atlas. Atlas paths are normalised
 * first, so different spellings of one path share an entry.
 */
#include "engine/SpriteFrameCache.h"
#include "engine/CharConv.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Geometry strings are nested brace groups of numbers: "{1, 2}" or "{{0,0},{32.5,16}}".
struct Group {
    std::vector<float> numbers;
    std::vector<Group> groups;
};

// Recursive descent over one string, with pos_ as the shared cursor. A failure at any depth makes
// the whole parse fail, so callers never see half a group. The text is only viewed and must
// outlive the parser.
class GroupParser {
public:
    explicit GroupParser(std::string_view text) : text_(text) {}

    std::optional<Group> parseAll() {
        auto group = parseGroup();
        skipBlanks();
        // Anything but blanks after the closing brace is an error, so "{1,2} x" is rejected.
        if (!group || pos_ != text_.size()) return std::nullopt;
        return group;
    }

private:
    std::optional<Group> parseGroup() {
        skipBlanks();
        if (!take('{')) return std::nullopt;
        Group group;
        // The body runs at least once and again after each comma, so a group needs an item in
        // every place: "{}" and "{1,}" both fail.
        do {
            skipBlanks();
            if (peek() == '{') {
                auto inner = parseGroup();
                if (!inner) return std::nullopt;
                group.groups.push_back(std::move(*inner));
            } else {
                auto number = parseNumber();
                if (!number) return std::nullopt;
                group.numbers.push_back(*number);
            }
            skipBlanks();
        } while (take(','));
        if (!take('}')) return std::nullopt;
        // A group holds numbers or groups, never both.
        if (!group.numbers.empty() && !group.groups.empty()) return std::nullopt;
        return group;
    }

    std::optional<float> parseNumber() {
        if (peek() == '+') ++pos_;
        float value = 0;
        auto [end, ec] = engine::fromChars(text_.data() + pos_, text_.data() + text_.size(), value);
        if (ec != std::errc()) return std::nullopt;
        // Moves the cursor just past the number, where parseGroup looks for a comma or the closing
        // brace.
        pos_ = size_t(end - text_.data());
        return value;
    }

    void skipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }
    // The zero character stands for the end of the text, so take fails there without a bounds
    // check of its own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

std::optional<std::pair<float, float>> parsePair(const std::string& text) {
    auto group = GroupParser(text).parseAll();
    // Two numbers also rule out nested groups, since a group cannot hold both kinds.
    if (!group || group->numbers.size() != 2) return std::nullopt;
    return std::pair(group->numbers[0], group->numbers[1]);
}

struct FrameEntry {
    SpriteFramePtr frame;
    std::vector<std::string> aliases;
};

// Reads the same syntax as parseRectString but reports bad text as nullopt, so the caller can tell
// it from a real rectangle.
std::optional<Rect> wellFormedRect(const std::string& text) {
    auto group = GroupParser(text).parseAll();
    if (!group || group->groups.size() != 2) return std::nullopt;
    const auto& origin = group->groups[0].numbers;
    const auto& size = group->groups[1].numbers;
    if (origin.size() != 2 || size.size() != 2) return std::nullopt;
    return Rect(origin[0], origin[1], size[0], size[1]);
}

// Packers round `offset` to whole pixels, so it can place an odd-sized trim half a pixel off;
// `sourceColorRect` holds the exact place. It is used only when it is a rectangle of the frame's
// size inside the original; some writers leave it malformed.
void useSourceColorRect(SpriteFrame& frame, const std::string& text) {
    auto trim = wellFormedRect(text);
    if (!trim) return;
    const Size size = frame.rect.size;
    const Size full = frame.originalSize;
    // The tolerance of 0.01 absorbs float rounding in sizes written as decimals.
    auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
    if (!same(trim->size.width, size.width) || !same(trim->size.height, size.height)) return;
    if (trim->origin.x < 0 || trim->origin.y < 0 ||
        trim->origin.x + size.width > full.width + 0.01f ||
        trim->origin.y + size.height > full.height + 0.01f)
        return;
    // The offset whose trimmedOrigin() is that rectangle's lower-left corner (y up).
    const float lowerLeftY = full.height - trim->origin.y - size.height;
    // Solves trimmedOrigin() for the offset. Take a 10 x 10 original with a 5 x 4 trim at (2, 1),
    // y down: the lower-left y is 10 - 1 - 4 = 5, and the offset is (2 + 2.5 - 5, 5 + 2 - 5) =
    // (-0.5, 2). trimmedOrigin() then gives back (2, 5).
    frame.offset = Vec2(trim->origin.x + size.width / 2 - full.width / 2,
                        lowerLeftY + size.height / 2 - full.height / 2);
}

// Reads numbers separated by blanks or line breaks. Empty text and bad text both give an empty
// list, which readMesh tells apart by looking at the triangles text first.
std::vector<float> numberList(const std::string& text) {
    std::vector<float> numbers;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) ++at;
        if (at == end) break;
        float value = 0;
        auto [next, error] = engine::fromChars(at, end, value);
        if (error != std::errc()) return {};  // any stray text spoils the whole list
        numbers.push_back(value);
        at = next;
    }
    return numbers;
}

// Polygon-packed frames (format 3): `vertices` are pixels of the original picture (y down),
// `verticesUV` the same points in the atlas, `triangles` index triples into them.
std::shared_ptr<const SpriteFrame::Mesh> readMesh(const Value& entry, const SpriteFrame& frame,
                                                  const std::string& frameName,
                                                  const std::string& atlas) {
    const std::string& trianglesText = entry["triangles"].asString();
    // No triangles text means an ordinary rectangular frame, so this returns without a warning.
    if (trianglesText.empty()) return nullptr;
    const std::vector<float> vertices = numberList(entry["vertices"].asString());
    const std::vector<float> texels = numberList(entry["verticesUV"].asString());
    const std::vector<float> triangles = numberList(trianglesText);
    // Coordinates come in x, y pairs. Four points need 8 numbers in both vertex lists, and two
    // triangles over them need 6 indices.
    const size_t count = vertices.size() / 2;
    bool usable = count >= 3 && vertices.size() % 2 == 0 && texels.size() == vertices.size() &&
                  !triangles.empty() && triangles.size() % 3 == 0;
    auto mesh = std::make_shared<SpriteFrame::Mesh>();
    for (size_t i = 0; usable && i < triangles.size(); ++i) {
        const float index = triangles[i];
        // The indices were read as floats, so whole numbers are checked for here: with 4 points, 3
        // passes while 4, -1 and 2.5 fail. The first bad one ends the loop, and the indices
        // gathered so far are dropped with the mesh.
        usable = index >= 0 && index < float(count) && index == std::floor(index);
        if (usable) mesh->indices.push_back(int(index));
    }
    if (!usable) {
        logWarning("atlas %s: frame '%s' has an unusable polygon mesh; drawn as its rectangle",
                   atlas.c_str(), frameName.c_str());
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        // Turns y down into y up within the original picture: y = 3 in a picture 10 high becomes
        // 7. Texels stay y down, as SpriteFrame::Mesh expects.
        mesh->positions.emplace_back(vertices[2 * i],
                                     frame.originalSize.height - vertices[2 * i + 1]);
        mesh->texels.emplace_back(texels[2 * i], texels[2 * i + 1]);
    }
    return mesh;
}

// Format 2 and format 3 name the same facts differently.
FrameEntry readFrame(const ValueMap& dict, int format, const TexturePtr& texture,
                     const std::string& frameName, const std::string& atlas) {
    const Value entry(dict);
    auto frame = std::make_shared<SpriteFrame>();
    frame->texture = texture;
    // Shares the frame object, so the fields filled in below show up in the result as well.
    FrameEntry result{frame, {}};
    if (format == 3) {
        Rect textureRect = parseRectString(entry["textureRect"].asString());
        // Only the corner comes from textureRect. The size is taken from spriteSize on the next
        // line, because rect.size has to be that of the upright picture even when the frame is
        // stored rotated.
        frame->rect = Rect(textureRect.origin.x, textureRect.origin.y, 0, 0);
        frame->rect.size = parseSizeString(entry["spriteSize"].asString());
        frame->offset = parsePointString(entry["spriteOffset"].asString());
        frame->originalSize = parseSizeString(entry["spriteSourceSize"].asString());
        frame->rotated = entry["textureRotated"].asBool();
    } else {
        frame->rect = parseRectString(entry["frame"].asString());
        frame->offset = parsePointString(entry["offset"].asString());
        frame->originalSize = parseSizeString(entry["sourceSize"].asString());
        frame->rotated = entry["rotated"].asBool();
    }
    // Untrimmed frames sometimes leave the original size out.
    if (frame->originalSize.width <= 0 || frame->originalSize.height <= 0) {
        frame->originalSize = frame->rect.size;
    }
    // This and readMesh must follow the fallback above: the one checks the trim against
    // originalSize, the other flips y by its height.
    if (format == 2) useSourceColorRect(*frame, entry["sourceColorRect"].asString());
    if (format == 3) frame->mesh = readMesh(entry, *frame, frameName, atlas);
    for (const Value& alias : entry["aliases"].asArray()) {
        if (!alias.asString().empty()) result.aliases.push_back(alias.asString());
    }
    return result;
}

// Works on the text alone, without looking at the disk: "a/./b/../c.plist" becomes "a/c.plist".
// Loading and unloading must both use it, or their keys would not match.
std::string normalised(const std::string& name) {
    return std::filesystem::path(name).lexically_normal().generic_string();
}

}  // namespace

// Malformed text gives a default point, with no log line, so a caller cannot tell the two apart.
Vec2 parsePointString(const std::string& text) {
    auto pair = parsePair(text);
    return pair ? Vec2(pair->first, pair->second) : Vec2();
}

Size parseSizeString(const std::string& text) {
    auto pair = parsePair(text);
    return pair ? Size(pair->first, pair->second) : Size();
}

Rect parseRectString(const std::string& text) {
    auto group = GroupParser(text).parseAll();
    // Needs exactly two inner groups of two numbers, as in "{{0,0},{32,16}}"; a flat "{0,0,32,16}"
    // gives a default rectangle.
    if (!group || group->groups.size() != 2) return {};
    const auto& origin = group->groups[0].numbers;
    const auto& size = group->groups[1].numbers;
    if (origin.size() != 2 || size.size() != 2) return {};
    return Rect(origin[0], origin[1], size[0], size[1]);
}

SpriteFrameCache::SpriteFrameCache(const FileUtils& files, TextureCache& textures)
    : files_(files), textures_(textures) {}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string atlas = normalised(plist);
    if (isAtlasLoaded(atlas)) return true;

    // Stays alive for the whole load, since the loop below refers to names and entries inside it.
    const Value root(*files_.getSharedValueMapFromFile(atlas));
    if (root.asDict().empty()) {
        logError("atlas %s could not be loaded", atlas.c_str());
        return false;
    }
    const Value& metadata = root["metadata"];
    int format = metadata["format"].asInt(-1);
    if (format != 2 && format != 3) {
        logError("atlas %s: format %d is not supported (2 and 3 are)", atlas.c_str(), format);
        return false;
    }
    // A relative name is looked up beside the atlas. Without a name, "a/b.plist" uses "a/b.png".
    std::filesystem::path textureName = metadata["textureFileName"].asString();
    if (textureName.empty())
        textureName = std::filesystem::path(atlas).filename().replace_extension(".png");
    std::string texturePath =
        normalised((std::filesystem::path(atlas).parent_path() / textureName).string());
    TexturePtr texture = textures_.addImage(texturePath);
    if (!texture) {
        logError("atlas %s: its texture %s could not be loaded", atlas.c_str(),
                 texturePath.c_str());
        return false;
    }

    // Gathered apart and stored after the loop, because addSpriteFrame removes a name from the
    // sets already in framesByAtlas_. A name that occurs twice in this atlas is listed once and
    // shows the frame added last.
    std::set<std::string> names;
    for (const auto& [name, entry] : root["frames"].asDict()) {
        if (entry.type() != Value::Type::Dictionary) {
            logWarning("atlas %s: frame '%s' is not a dictionary; skipped", atlas.c_str(),
                       name.c_str());
            continue;
        }
        FrameEntry read = readFrame(entry.asDict(), format, texture, name, atlas);
        addSpriteFrame(name, read.frame);
        names.insert(name);
        for (const std::string& alias : read.aliases) {
            // An alias shares the frame object with the main name, so a change to one is seen
            // through both.
            addSpriteFrame(alias, read.frame);
            names.insert(alias);
        }
    }
    framesByAtlas_[atlas] = std::move(names);
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto atlas = framesByAtlas_.find(normalised(plist));
    if (atlas == framesByAtlas_.end()) return;
    // Removes just the names this atlas still owns. A sprite that shows one of the frames keeps it
    // through its shared pointer.
    for (const std::string& name : atlas->second) frames_.erase(name);
    framesByAtlas_.erase(atlas);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    framesByAtlas_.clear();
}

void SpriteFrameCache::addSpriteFrame(const std::string& name, SpriteFramePtr frame) {
    // A name now belongs to whoever added it last; unloading an older atlas must not take it.
    for (auto& [atlas, names] : framesByAtlas_) names.erase(name);
    // If atlases A and B both have "coin" and B is loaded last, the name leaves A's list, so
    // unloading A keeps B's picture. Unloading B then removes "coin" altogether; A's frame does
    // not come back. A frame added directly is in no atlas list and stays until it is replaced or
    // removeSpriteFrames runs.
    frames_[name] = std::move(frame);
}

// Callers must expect null for an unknown name. The result shares ownership, so it outlives an
// unload.
SpriteFramePtr SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    if (found == frames_.end()) {
        logWarning("no sprite frame named '%s' is loaded", name.c_str());
        return nullptr;
    }
    return found->second;
}

}  // namespace engine
