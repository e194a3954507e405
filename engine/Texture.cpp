/*
 * Turns encoded image bytes into tightly packed RGBA pixels, putting the work off for a PNG whose
 * header can be read. fromEncoded takes the size from that header and keeps a copy of the bytes;
 * the first call to pixels() decodes them once, even with several threads asking, and then drops
 * the copy. Other input is decoded at once. Whatever happens in a deferred decode, the pixel
 * buffer ends up matching the width and height already given out.
 */
#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <zlib.h>

#include <cstring>
#include <mutex>
#include <optional>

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

// Copies row by row because SDL may pad rows: at width 3 a row holds 12 bytes, and with a pitch of
// 16 the last 4 are skipped. The surface must already have 4 bytes per pixel.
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

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

std::optional<DecodedImage> decode(const std::vector<uint8_t>& bytes, const std::string& key) {
    initialiseDecoders();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The stream reads straight from the caller's bytes, so they must outlive this call. The
    // argument 1 makes IMG_Load_RW close the stream, on failure too.
    SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) {
        logError("cannot decode image '%s': %s", key.c_str(), IMG_GetError());
        return std::nullopt;
    }
    // RGBA32 is R, G, B, A in memory order on every platform; SDL keeps alpha straight.
    SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
        logError("cannot convert image '%s': %s", key.c_str(), SDL_GetError());
        return std::nullopt;
    }
    return DecodedImage{converted->w, converted->h, rowsOf(*converted)};
}

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Width and height from a PNG's signature and header chunk (its checksum verified), or
// nothing when the bytes do not start like a PNG.
std::optional<std::pair<int, int>> pngSize(const std::vector<uint8_t>& bytes) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (bytes.size() < kHeaderEnd || std::memcmp(bytes.data(), kSignature, 8) != 0) return {};
    const uint8_t* chunk = bytes.data() + 8;
    if (bigEndian32(chunk) != 13 || std::memcmp(chunk + 4, "IHDR", 4) != 0) return {};
    // The checksum covers the chunk's type and its 13 data bytes but not its length field, hence
    // the start at chunk + 4.
    const uint32_t crc = uint32_t(::crc32(::crc32(0, nullptr, 0), chunk + 4, 4 + 13));
    if (crc != bigEndian32(chunk + 8 + 13)) return {};
    const uint32_t width = bigEndian32(chunk + 8);
    const uint32_t height = bigEndian32(chunk + 12);
    // At 16384 x 16384 the RGBA buffer takes 1 GiB; a larger header never reaches the deferred
    // path.
    constexpr uint32_t kLargest = 1u << 14;
    if (width == 0 || height == 0 || width > kLargest || height > kLargest) return {};
    return std::pair{int(width), int(height)};
}

}  // namespace

// The Deferred tag tells this apart from the public constructor, whose other arguments have the
// same types. Here the vector holds encoded bytes, so decoded_ must start false.
Texture::Texture(Deferred, int width, int height, std::vector<uint8_t> png, std::string key)
    : width_(width),
      height_(height),
      encoded_(std::make_unique<const std::vector<uint8_t>>(std::move(png))),
      decoded_(false),
      key_(std::move(key)) {}

const std::vector<uint8_t>& Texture::pixels() const {
    // The acquire load pairs with the release store in decodeDeferred: a thread that sees true
    // also sees the finished pixels_ and skips call_once. Others wait there until the first decode
    // ends.
    if (!decoded_.load(std::memory_order_acquire)) {
        std::call_once(decodeOnce_, [this] { decodeDeferred(); });
    }
    return pixels_;
}

void Texture::decodeDeferred() const {
    auto image = decode(*encoded_, key_);
    // Callers may already have laid things out by the header's size, so an image of another size
    // is treated like a failed decode.
    if (image && (image->width != width_ || image->height != height_)) {
        logError("image '%s' decodes to %d x %d, not the %d x %d its header gives", key_.c_str(),
                 image->width, image->height, width_, height_);
        image.reset();
    }
    // Zero bytes are transparent black; a failed 2 x 3 image still gets its 24 bytes.
    pixels_ = image ? std::move(image->rgba)
                    : std::vector<uint8_t>(size_t(width_) * size_t(height_) * 4, 0);
    encoded_.reset();
    // Must stay last: once this is set, readers use pixels_ without any lock.
    decoded_.store(true, std::memory_order_release);
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string key)
    : width_(width < 0 ? 0 : width),
      height_(height < 0 ? 0 : height),
      pixels_(std::move(rgba)),
      key_(std::move(key)) {
    // Negative sizes have become 0 by now, so the product cannot wrap through a sign change. A 2 x
    // 2 texture needs 16 bytes; given 12, it gains 4 zero bytes.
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
    if (auto size = pngSize(bytes)) {
        return std::shared_ptr<Texture>(
            new Texture(Deferred{}, size->first, size->second, std::vector<uint8_t>(bytes), key));
    }
    auto image = decode(bytes, key);
    if (!image) return nullptr;
    return std::make_shared<Texture>(image->width, image->height, std::move(image->rgba), key);
}

void Texture::setSmooth(bool smooth) {
    if (smooth_ == smooth) return;
    smooth_ = smooth;
    ++revision_;
}

}  // namespace engine
