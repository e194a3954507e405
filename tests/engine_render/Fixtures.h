#pragma once
// Small asset files written by the tests themselves: images, atlases, fonts, particles, sounds.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace fixtures {

using PixelFunction = std::function<engine::Color4B(int x, int y)>;

void writeFile(const std::filesystem::path& file, const std::string& contents);
/// A PNG whose pixel (x, y) (y down) comes from `pixel`.
void writePng(const std::filesystem::path& file, int width, int height, const PixelFunction& pixel);
std::vector<uint8_t> readBytes(const std::filesystem::path& file);
std::vector<uint8_t> gzip(const std::vector<uint8_t>& data);
std::string base64(const std::vector<uint8_t>& data);
/// A mono 16-bit sine tone as a WAV file.
void writeWav(const std::filesystem::path& file, double seconds, double frequency = 440);

}  // namespace fixtures
