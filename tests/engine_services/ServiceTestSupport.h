/*
 * Records log lines while an object lives, holds RGBA pictures in memory and writes PNG and text
 * files for the engine-service tests. A test paints an Image through at() and saves it with
 * writePng, so that what the engine later loads can be compared with known pixels. LogCapture
 * swaps its own sink in when built and puts the earlier one back when destroyed, so nested
 * captures must end in the reverse order of their start.
 */
#pragma once
// Helpers shared by the engine-service tests: log capture and small PNG fixtures.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Log.h"

namespace services_test {

/// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            lines.push_back({level, line});
        });
    }
    ~LogCapture() { engine::setLogSink(previous_); }
    // The installed sink holds this, so the object must stay where it was built; deleting the
    // copies also rules out moves.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;

    bool mentions(const std::string& part) const {
        for (const auto& line : lines) {
            if (line.text.find(part) != std::string::npos) return true;
        }
        return false;
    }

private:
    engine::LogSink previous_;
};

/// An RGBA picture in memory, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<engine::Color4B> pixels;

    Image(int w, int h, engine::Color4B fill = {0, 0, 0, 0})
        : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    // Rows lie one after another and the range is not checked: in a picture 16 wide, (2, 1) is
    // element 18.
    engine::Color4B& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const engine::Color4B& at(int x, int y) const {
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

/// A colour no other pixel of a small fixture shares.
inline engine::Color4B distinctColor(int x, int y, uint8_t salt = 0) {
    // The factors 9 and 13 are odd, so red and green repeat only after 256 columns or rows;
    // pictures with different salts differ in blue.
    return {uint8_t(16 + x * 9), uint8_t(24 + y * 13), uint8_t(200 - salt), 255};
}

/// Writes the image as a PNG; false when SDL_image could not.
inline bool writePng(const Image& image, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    for (int y = 0; y < image.height; ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond width * 4.
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < image.width; ++x) {
            const auto& c = image.at(x, y);
            uint8_t* p = row + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text can be read back at
    // once.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace services_test
