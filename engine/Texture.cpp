#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

#include "engine/Log.h"

namespace engine {

namespace {

// SDL_image initialises its decoders lazily on first use, which is not safe when the first
// decode happens on two threads at once; do it once up front instead.
void initialiseDecoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::vector<uint8_t> rowsOf(SDL_Surface& surface) {
    const size_t rowBytes = size_t(surface.w) * 4;
    std::vector<uint8_t> rgba(rowBytes * size_t(surface.h));
    if (SDL_MUSTLOCK(&surface)) SDL_LockSurface(&surface);
    const auto* source = static_cast<const uint8_t*>(surface.pixels);
    for (int row = 0; row < surface.h; ++row) {
        std::memcpy(rgba.data() + size_t(row) * rowBytes, source + size_t(row) * surface.pitch,
                    rowBytes);
    }
    if (SDL_MUSTLOCK(&surface)) SDL_UnlockSurface(&surface);
    return rgba;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string key)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(std::move(rgba)),
      key_(std::move(key)) {
    size_t expected = size_t(width_) * size_t(height_) * 4;
    if (pixels_.size() != expected) {
        logError("texture '%s': %zu bytes of pixels for %d x %d; padded or cut to fit",
                 key_.c_str(), pixels_.size(), width_, height_);
        pixels_.resize(expected, 0);
    }
}

std::shared_ptr<Texture> Texture::fromEncoded(const std::vector<uint8_t>& bytes,
                                              const std::string& key) {
    if (bytes.empty()) {
        logError("cannot decode image '%s': no data", key.c_str());
        return nullptr;
    }
    initialiseDecoders();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) {
        logError("cannot decode image '%s': %s", key.c_str(), IMG_GetError());
        return nullptr;
    }
    // RGBA32 is R, G, B, A in memory order on every platform; SDL keeps alpha straight.
    SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
        logError("cannot convert image '%s': %s", key.c_str(), SDL_GetError());
        return nullptr;
    }
    return std::make_shared<Texture>(converted->w, converted->h, rowsOf(*converted), key);
}

void Texture::setSmooth(bool smooth) {
    if (smooth_ == smooth) return;
    smooth_ = smooth;
    ++revision_;
}

}  // namespace engine
