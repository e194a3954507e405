#pragma once
// Shared by the fuzz targets: one quiet engine with its own scratch folder.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Director.h"
#include "engine/Log.h"

namespace fuzz {

inline std::filesystem::path scratchFolder(const std::string& name) {
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    return base / ("quorbly-fuzz-" + name + "-" + std::to_string(::getpid()));
}

/// Resets the director once, assets and data in one fresh folder, and silences the log.
inline const std::filesystem::path& setUpEngineOnce(const std::string& name) {
    static std::filesystem::path folder;
    if (folder.empty()) {
        folder = scratchFolder(name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Director::instance().reset({folder, folder, nullptr});
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
    }
    return folder;
}

inline void writeBytes(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz
