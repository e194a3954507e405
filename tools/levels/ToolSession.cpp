/*
 * Turns a typed level list into numbers, and ties a per-process temporary folder to the lifetime
 * of an object.
 */
#include "ToolSession.h"

#include <unistd.h>

#include <sstream>

namespace levels {

// Order and repeats are kept: "3,7,9-12" gives 3, 7, 9, 10, 11, 12. One bad part rejects the whole
// text.
std::optional<std::vector<int>> parseLevelList(const std::string& text) {
    std::vector<int> numbers;
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        int first = 0, last = 0;
        char dash = 0;
        std::stringstream range(part);
        if (!(range >> first)) return std::nullopt;
        last = first;
        if (range >> dash && (dash != '-' || !(range >> last))) return std::nullopt;
        if (first < 1 || last > kLevelCount || first > last) return std::nullopt;
        for (int n = first; n <= last; ++n) numbers.push_back(n);
    }
    if (numbers.empty()) return std::nullopt;
    return numbers;
}

ScratchFolder::ScratchFolder(const std::string& tag) {
    // The process id keeps tools running side by side out of each other's folder.
    path_ = std::filesystem::temp_directory_path() /
            ("quorbly-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // With an error_code a failed removal is not thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace levels
