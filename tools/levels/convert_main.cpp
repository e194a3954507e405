// Turns solution files of the first layout (the gem seed and each shot as an angle and a drag
// length) into recordings: every shot is played through the board with the board recording,
// the recording is replayed to prove it, and only then replaces the old file.
//   quorbly_solution_convert --assets DIR --solutions DIR [--levels 1-80]
#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "LevelToolOptions.h"
#include "ToolSession.h"

namespace {

struct OldSolution {
    long gemSeed = 0;
    double solverSeconds = 0;
    std::vector<levels::Shot> shots;
};

// A missing or non-numeric member reads as 0, so a shot without "powerUp" arms nothing.
double numberOf(const rapidjson::Value& object, const char* key) {
    auto member = object.FindMember(key);
    return member != object.MemberEnd() && member->value.IsNumber() ? member->value.GetDouble() : 0;
}

// Gives nothing for a file that cannot be read too: its text stays empty, and empty text does not
// parse.
std::optional<OldSolution> readOldSolution(const std::filesystem::path& path, int level) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document document;
    document.Parse(text.str().c_str());
    // The object test has to come before the member lookups, which rapidjson allows only on an
    // object. A missing "level" reads as 0 and so matches no level from 1 up.
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("gemSeed") ||
        !document.HasMember("shots") || !document["shots"].IsArray() ||
        int(numberOf(document, "level")) != level)
        return std::nullopt;
    OldSolution old;
    old.gemSeed = long(numberOf(document, "gemSeed"));
    old.solverSeconds = numberOf(document, "solverSeconds");
    for (const auto& shot : document["shots"].GetArray()) {
        if (!shot.IsObject()) return std::nullopt;
        old.shots.push_back({float(numberOf(shot, "angle")), float(numberOf(shot, "length")),
                             int(numberOf(shot, "powerUp")),
                             int(numberOf(shot, "bombAfterSteps"))});
    }
    return old;
}

// Rewrites one level's file in place. The old file stays untouched until the new recording has
// both won and replayed, so a failure on the way loses nothing.
bool convert(levels::PlaySession& session, const std::filesystem::path& folder, int number) {
    const auto path = levels::solutionPath(folder, number);
    const auto old = readOldSolution(path, number);
    if (!old) {
        std::printf("level %2d: %s is not a solution of the first layout, left as it is\n", number,
                    path.c_str());
        // Counts as success, so a folder where some files are in another layout can still be
        // converted without a failing exit code.
        return true;
    }
    // Must come before the recording and the replay, because both play on whichever level is
    // current.
    if (!session.selectLevel(number)) {
        std::fprintf(stderr, "level %d: does not load\n", number);
        return false;
    }
    Replay recording = levels::recordShots(session, number, old->gemSeed, old->shots);
    // The recording knows nothing of the original search, so its time is carried over from the old
    // file.
    recording.searchSeconds = old->solverSeconds;
    const auto verdict = levels::replayRecording(session, recording);
    // Two separate proofs: the old shots still win on today's board, and the recording reproduces
    // that same run.
    if (!recording.won || !verdict.matches) {
        std::fprintf(stderr, "level %d: the recorded shots %s; %s\n", number,
                     recording.won ? "win" : "no longer win", verdict.message.c_str());
        return false;
    }
    if (!levels::writeSolution(folder, recording)) return false;
    std::printf("level %2d: %d shots, score %d, hash %s\n", number, recording.shots(),
                recording.score(), hashText(recording.finalHash).c_str());
    return true;
}

}  // namespace

// Exits with 2 for bad arguments, 1 if at least one level failed and 0 otherwise. The callback
// refuses every argument it is handed, as this tool adds no options to the shared ones.
int main(int argc, char** argv) {
    levels::LevelToolOptions options;
    const bool read = levels::readCommandLine(options, argc, argv,
                                              [](const std::string&, int&) { return false; });
    if (!read || options.assets.empty() || options.solutions.empty()) {
        std::fprintf(stderr, "usage: %s --assets DIR --solutions DIR [--levels 1-80]\n", argv[0]);
        return 2;
    }
    // Declared before the session, so it is destroyed after it and the engine's data folder
    // outlives the engine.
    levels::ScratchFolder scratch("convert");
    levels::PlaySession session(scratch.path() / "data", options.assets);
    int failures = 0;
    // A failed level is counted and the loop goes on to the next.
    for (int number : options.levels)
        failures += convert(session, options.solutions, number) ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
