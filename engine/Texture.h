#pragma once
// A decoded image: RGBA8 pixels (straight alpha, rows from the top) plus whatever the renderer
// keeps for it on the GPU side.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string key = {});

    /// Decodes PNG (or any format SDL2_image reads) from memory; null and a log line on failure.
    static std::shared_ptr<Texture> fromEncoded(const std::vector<uint8_t>& bytes,
                                                const std::string& key);

    int width() const { return width_; }
    int height() const { return height_; }
    Size contentSize() const { return Size(float(width_), float(height_)); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    /// The cache key (the asset name it was loaded from), or empty.
    const std::string& key() const { return key_; }

    /// Linear filtering when true (default), nearest-pixel when false.
    void setSmooth(bool smooth);
    bool isSmooth() const { return smooth_; }

    /// Renderer-owned data (e.g. an SDL_Texture); released with the texture.
    std::shared_ptr<void> backendData;
    /// Bumped whenever pixels or smoothing change, so the renderer knows to refresh.
    unsigned revision() const { return revision_; }

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::string key_;
    bool smooth_ = true;
    unsigned revision_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
