#pragma once
// Frames by name, loaded from property-list atlases (formats 2 and 3; aliases included).
#include <map>
#include <set>
#include <string>

#include "engine/SpriteFrame.h"

namespace engine {

class FileUtils;
class TextureCache;

class SpriteFrameCache {
public:
    SpriteFrameCache(const FileUtils& files, TextureCache& textures);

    /// Loads an atlas ("scene/mainscene.plist"; its texture from metadata.textureFileName,
    /// relative to the plist). Loading the same file again does nothing. Returns false (and logs)
    /// when the plist or its texture is missing or malformed.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Forgets the frames that came from one atlas.
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Forgets every frame.
    void removeSpriteFrames();

    void addSpriteFrame(const std::string& name, SpriteFramePtr frame);
    /// The frame, or null (and one log line) when no loaded atlas has it.
    SpriteFramePtr getSpriteFrameByName(const std::string& name) const;
    bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
    bool isAtlasLoaded(const std::string& plist) const { return framesByAtlas_.count(plist) != 0; }

private:
    const FileUtils& files_;
    TextureCache& textures_;
    std::map<std::string, SpriteFramePtr> frames_;
    std::map<std::string, std::set<std::string>> framesByAtlas_;
};

/// Reads "{a,b}" and "{{x,y},{w,h}}" geometry strings; malformed text reads as zero.
Vec2 parsePointString(const std::string& text);
Size parseSizeString(const std::string& text);
Rect parseRectString(const std::string& text);

}  // namespace engine
