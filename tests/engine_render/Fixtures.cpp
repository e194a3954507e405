/*
 * Builds small test assets from code, so the tests need no binary files beside them. Text and
 * sound go through writeFile, pictures through an SDL surface and SDL_image, and both routes
 * create the parent folders first. gzip and base64 work purely in memory and can be chained, the
 * bytes of one being the input of the other. A picture that cannot be made or saved throws.
 */
#include "Fixtures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixtures {

// A stream does not create folders, hence the first step. An existing file is replaced, and binary
// mode keeps the bytes as given. The file is closed on return, so it can be read at once.
void writeFile(const std::filesystem::path& file, const std::string& contents) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << contents;
}

void writePng(const std::filesystem::path& file, int width, int height,
              const PixelFunction& pixel) {
    std::filesystem::create_directories(file.parent_path());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < height; ++y) {
        // The pitch is the length of a row in bytes and may exceed width * 4, so rows are found
        // through it.
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            const engine::Color4B c = pixel(x, y);
            // RGBA32 fixes the order of the bytes in memory, so these offsets hold on any
            // processor.
            row[x * 4 + 0] = c.r;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.b;
            row[x * 4 + 3] = c.a;
        }
    }
    const int status = IMG_SavePNG(surface, file.c_str());
    // Freed before the status is looked at, so the throw below does not leak the surface.
    SDL_FreeSurface(surface);
    if (status != 0) throw std::runtime_error(IMG_GetError());
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> gzip(const std::vector<uint8_t>& data) {
    z_stream stream{};
    // Window bits of 15 plus 16 make zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // With room for the worst case, a single deflate call with Z_FINISH completes the stream. The
    // excess is cut off afterwards.
    std::vector<uint8_t> out(deflateBound(&stream, uLong(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string base64(const std::vector<uint8_t>& data) {
    static const char* kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Three bytes form 24 bits, read out as four groups of 6. Absent bytes count as 0 and
        // their characters become '='. The single byte 77 gives the groups 19 and 16, hence
        // "TQ==".
        const uint32_t chunk = uint32_t(data[i]) << 16 |
                               (i + 1 < data.size() ? uint32_t(data[i + 1]) << 8 : 0) |
                               (i + 2 < data.size() ? uint32_t(data[i + 2]) : 0);
        out += kAlphabet[(chunk >> 18) & 63];
        out += kAlphabet[(chunk >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < data.size() ? kAlphabet[chunk & 63] : '=';
        // A line is 76 characters plus its newline, 77 in all. As 76 is a multiple of 4, the test
        // hits each line end exactly, and 57 input bytes already end in a newline.
        if (out.size() % 77 == 76) out += '\n';  // wrapped, as tools write it
    }
    return out;
}

void writeWav(const std::filesystem::path& file, double seconds, double frequency) {
    constexpr int kRate = 22050;
    // 1.5 seconds make 33075 samples, or 66150 bytes of data.
    const auto samples = uint32_t(seconds * kRate);
    std::string data;
    for (uint32_t i = 0; i < samples; ++i) {
        const auto value = int16_t(8000 * std::sin(2 * M_PI * frequency * i / kRate));
        data += char(value & 0xFF);
        data += char((value >> 8) & 0xFF);
    }
    // Writing byte by byte gives the little-endian order WAV needs on any host.
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. One channel of 2 bytes gives kRate * 2 bytes
    // a second.
    std::string wav = "RIFF" + le32(36 + uint32_t(data.size())) + "WAVEfmt " + le32(16) + le16(1) +
                      le16(1) + le32(kRate) + le32(kRate * 2) + le16(2) + le16(16) + "data" +
                      le32(uint32_t(data.size())) + data;
    writeFile(file, wav);
}

}  // namespace fixtures
