#pragma once
// A decoded image: RGBA8 pixels (straight alpha, rows from the top) plus whatever the renderer
// keeps for it on the GPU side. A PNG is decoded when its pixels are first asked for: boards
// built and played without drawing (solver, replays) never pay for it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string key = {});

    /// Decodes PNG (or any format SDL2_image reads) from memory; null and a log line on failure.
    /// A PNG with a readable header is only checked and sized here, and decoded on first use.
    static std::shared_ptr<Texture> fromEncoded(const std::vector<uint8_t>& bytes,
                                                const std::string& key);

    int width() const { return width_; }
    int height() const { return height_; }
    Size contentSize() const { return Size(float(width_), float(height_)); }
    /// Decodes first when that was put off; a PNG that then fails to decode reads as
    /// transparent (logged).
    const std::vector<uint8_t>& pixels() const;
    bool isDecoded() const { return decoded_.load(); }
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
    struct Deferred {};
    Texture(Deferred, int width, int height, std::vector<uint8_t> png, std::string key);
    void decodeDeferred() const;

    int width_;
    int height_;
    mutable std::vector<uint8_t> pixels_;
    mutable std::unique_ptr<const std::vector<uint8_t>> encoded_;  // until first decoded
    mutable std::once_flag decodeOnce_;
    mutable std::atomic<bool> decoded_{true};
    std::string key_;
    bool smooth_ = true;
    unsigned revision_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
