#pragma once
// The power-ups by the names the level tools take on their command lines and print.
#include <array>
#include <cstdlib>
#include <string>

namespace levels {

constexpr std::array<const char*, 5> kPowerUpNames{"none", "invisible", "shadow", "magnet", "bomb"};

inline std::string powerUpName(int id) {
    return id >= 0 && id < int(kPowerUpNames.size()) ? kPowerUpNames[size_t(id)] : "?";
}

// "bomb" or "4" as 4; 0 for "none", "-" and "", -1 for anything else.
inline int powerUpFromName(const std::string& text) {
    if (text.empty() || text == "-") return 0;
    for (size_t id = 0; id < kPowerUpNames.size(); ++id) {
        if (text == kPowerUpNames[id] || text == std::to_string(id)) return int(id);
    }
    return -1;
}

}  // namespace levels
