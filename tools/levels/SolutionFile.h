#pragma once
// A recorded way through a level: the shots in order and what they earned. Kept as one small
// JSON file per level under assets/solutions so that a change to a level or to the physics
// shows up as a failing replay. Header-only: the replay test reads it without the tool library.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace levels {

// One release of the hero: the drag's direction and length as the player makes it.
struct Shot {
    float angleDegrees = 0;  // direction the hero is sent, counter-clockwise from +x
    float dragLength = 0;    // points between hero and release; speed is a third of it in m/s
    int powerUp = 0;  // armed before the shot: 0 none, 1 invisible, 2 shadow, 3 magnet, 4 bomb
    int bombAfterSteps = 0;  // with the bomb: physics steps into the shot before the tap

    // The release point for a hero at `hero`: opposite the shot direction.
    engine::Vec2 releasePoint(engine::Vec2 hero) const {
        const float radians = angleDegrees * float(M_PI) / 180.0f;
        return {hero.x - dragLength * std::cos(radians), hero.y - dragLength * std::sin(radians)};
    }
    bool operator==(const Shot&) const = default;
};

struct Solution {
    int level = 0;
    long gemSeed = 1;  // seed of the gem scatter the shots were found with
    std::vector<Shot> shots;
    int score = 0;
    int stars = 0;
    double solverSeconds = 0;  // how long the search took (for the level table)
};

inline std::filesystem::path solutionPath(const std::filesystem::path& folder, int level) {
    return folder / (std::to_string(level) + ".json");
}

// One shot per line, so a changed shot reads as a one-line change in review.
inline std::string writeSolutionJson(const Solution& solution) {
    auto number = [](double value) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
        if (value == std::floor(value)) {
            out.Int64(static_cast<int64_t>(value));
        } else {
            out.Double(value);
        }
        return std::string(buffer.GetString());
    };
    std::string text = "{\n";
    text += "  \"level\": " + std::to_string(solution.level) + ",\n";
    text += "  \"gemSeed\": " + std::to_string(solution.gemSeed) + ",\n";
    text += "  \"score\": " + std::to_string(solution.score) + ",\n";
    text += "  \"stars\": " + std::to_string(solution.stars) + ",\n";
    text += "  \"solverSeconds\": " + number(std::round(solution.solverSeconds * 10) / 10) + ",\n";
    text += "  \"shots\": [\n";
    for (size_t i = 0; i < solution.shots.size(); ++i) {
        const Shot& shot = solution.shots[i];
        text += "    {\"angle\": " + number(shot.angleDegrees) +
                ", \"length\": " + number(shot.dragLength);
        if (shot.powerUp != 0) text += ", \"powerUp\": " + std::to_string(shot.powerUp);
        if (shot.powerUp == 4)
            text += ", \"bombAfterSteps\": " + std::to_string(shot.bombAfterSteps);
        text += i + 1 < solution.shots.size() ? "},\n" : "}\n";
    }
    text += "  ]\n}\n";
    return text;
}

inline std::optional<Solution> parseSolutionJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) return std::nullopt;
    auto integer = [](const rapidjson::Value& object, const char* key) -> long {
        auto member = object.FindMember(key);
        return member != object.MemberEnd() && member->value.IsNumber() ? member->value.GetInt64()
                                                                        : 0;
    };
    auto number = [](const rapidjson::Value& object, const char* key) -> double {
        auto member = object.FindMember(key);
        return member != object.MemberEnd() && member->value.IsNumber() ? member->value.GetDouble()
                                                                        : 0;
    };
    Solution solution;
    solution.level = int(integer(document, "level"));
    solution.gemSeed = integer(document, "gemSeed");
    solution.score = int(integer(document, "score"));
    solution.stars = int(integer(document, "stars"));
    solution.solverSeconds = number(document, "solverSeconds");
    auto shots = document.FindMember("shots");
    if (shots == document.MemberEnd() || !shots->value.IsArray()) return std::nullopt;
    for (const rapidjson::Value& element : shots->value.GetArray()) {
        if (!element.IsObject()) return std::nullopt;
        solution.shots.push_back({float(number(element, "angle")), float(number(element, "length")),
                                  int(integer(element, "powerUp")),
                                  int(integer(element, "bombAfterSteps"))});
    }
    return solution;
}

inline std::optional<Solution> readSolution(const std::filesystem::path& folder, int level) {
    std::ifstream in(solutionPath(folder, level));
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return parseSolutionJson(text.str());
}

inline bool writeSolution(const std::filesystem::path& folder, const Solution& solution) {
    std::filesystem::create_directories(folder);
    const auto path = solutionPath(folder, solution.level);
    const auto temporary = std::filesystem::path(path.string() + ".tmp");
    {
        std::ofstream out(temporary);
        out << writeSolutionJson(solution);
        if (!out) return false;
    }
    std::filesystem::rename(temporary, path);
    return true;
}

}  // namespace levels
