/*
 * Turns a recorded attempt into JSON text and back, and stores the last and the best recording of
 * a level. The writer puts the text together by hand in a fixed order, while the parser uses
 * RapidJSON with a Reader that notes the first problem and returns defaults, so that parsing can
 * run on and refuse the file at the end. The score is derived from the shots and the saved
 * marbles, which lets the parser check the number in the file. storeReplay uses both directions:
 * it writes the new attempt and reads the old best back to compare.
 */
#include "Replay.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <numeric>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

// 4 << 20 is 4 * 1,048,576 = 4,194,304 bytes, the limit readReplayFile hands to the file reader.
constexpr size_t kMaxReplayBytes = 4 << 20;

// The writer uses these names and kindOf searches them, so both directions agree. A new kind needs
// a case here and an entry in kindOf's list, or the parser refuses files that hold it.
const char* kindName(ReplayInput::Kind kind) {
    switch (kind) {
        case ReplayInput::Kind::Shot:
            return "shot";
        case ReplayInput::Kind::PowerUp:
            return "powerUp";
        case ReplayInput::Kind::Bomb:
            return "bomb";
        case ReplayInput::Kind::Revive:
            return "revive";
        case ReplayInput::Kind::ChallengeTouch:
            return "challengeTouch";
    }
    return "";
}

std::optional<ReplayInput::Kind> kindOf(const std::string& name) {
    for (auto kind : {ReplayInput::Kind::Shot, ReplayInput::Kind::PowerUp, ReplayInput::Kind::Bomb,
                      ReplayInput::Kind::Revive, ReplayInput::Kind::ChallengeTouch}) {
        if (name == kindName(kind)) return kind;
    }
    return std::nullopt;
}

// Shortest text that reads back as the same float.
std::string number(float value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    // The digits are those of the widened double, so 0.1f becomes 0.10000000149011612; narrowing
    // that on reading gives the same float again.
    out.Double(double(value));
    return buffer.GetString();
}

std::string point(engine::Vec2 p) {
    return "[" + number(p.x) + ", " + number(p.y) + "]";
}

// Matches what hashText writes: 16 characters, padded with zeros, in lower case. Another length or
// a capital letter gives no value.
std::optional<uint64_t> parseHash(const rapidjson::Value& value) {
    if (!value.IsString() || value.GetStringLength() != 16) return std::nullopt;
    uint64_t hash = 0;
    for (const char* c = value.GetString(); *c; ++c) {
        // 'c' gives 2 + 10 = 12; -1 marks a character that is no lower-case hexadecimal digit.
        int digit = *c >= '0' && *c <= '9' ? *c - '0' : *c >= 'a' && *c <= 'f' ? *c - 'a' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // Each digit moves the earlier ones up four bits: "1f" gives 1 << 4 | 15 = 31. Sixteen
        // digits fill the 64 bits, so none is pushed out.
        hash = hash << 4 | uint64_t(digit);
    }
    return hash;
}

// Strict readers: a field of the wrong type makes the file damaged, not zero.
struct Reader {
    // Empty while every read has succeeded. fail keeps the first message, so a later complaint
    // about a default value cannot hide the real cause.
    std::string problem;

    // The value passed must be a JSON object, as FindMember requires; the parser tests each list
    // element with IsObject before reading from it. The pointer leads into the document and must
    // not outlive it.
    const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
        auto found = object.FindMember(key);
        if (found == object.MemberEnd()) {
            fail(std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        return &found->value;
    }
    long integer(const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* value = member(object, key);
        if (!value) return 0;
        // RapidJSON holds a number written with a fraction as a double, so even 3.0 is refused
        // here.
        if (!value->IsInt64()) fail(std::string("\"") + key + "\" is not a whole number");
        return value->IsInt64() ? long(value->GetInt64()) : 0;
    }
    engine::Vec2 vec(const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* value = member(object, key);
        if (!value) return {};
        // The size is tested before the elements are touched, because indexing past the end of a
        // RapidJSON array is not allowed.
        if (!value->IsArray() || value->Size() != 2 || !(*value)[0].IsNumber() ||
            !(*value)[1].IsNumber()) {
            fail(std::string("\"") + key + "\" is not a point");
            return {};
        }
        return {float((*value)[0].GetDouble()), float((*value)[1].GetDouble())};
    }
    float number(const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* value = member(object, key);
        if (!value) return 0;
        if (!value->IsNumber()) fail(std::string("\"") + key + "\" is not a number");
        return value->IsNumber() ? float(value->GetDouble()) : 0;
    }
    bool flag(const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* value = member(object, key);
        if (!value) return false;
        if (!value->IsBool()) fail(std::string("\"") + key + "\" is not true or false");
        return value->IsBool() && value->GetBool();
    }
    uint64_t hash(const rapidjson::Value& object, const char* key) {
        const rapidjson::Value* value = member(object, key);
        if (!value) return 0;
        auto parsed = parseHash(*value);
        if (!parsed) fail(std::string("\"") + key + "\" is not a hash");
        return parsed.value_or(0);
    }
    void fail(const std::string& what) {
        if (problem.empty()) problem = what;
    }
};

}  // namespace

int Replay::shots() const {
    return int(std::count_if(inputs.begin(), inputs.end(), [](const ReplayInput& in) {
        return in.kind == ReplayInput::Kind::Shot;
    }));
}

int Replay::score() const {
    // Two shots and saved values of 10 and 20 give kStartScore - 2 * kShotCost + 30. The 0L makes
    // the sum run in long; it is narrowed to int afterwards.
    return kStartScore - kShotCost * shots() + int(std::accumulate(saved.begin(), saved.end(), 0L));
}

const char* replayGameVersion() {
    return QUORBLY_VERSION;
}

std::string hashText(uint64_t hash) {
    // Sixteen digits and the closing zero; 255 becomes 00000000000000ff. Hashes are stored as text
    // because a JSON number read as a double keeps only 53 bits exactly.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// One input per line, so two recordings compare line by line.
std::string writeReplayJson(const Replay& replay) {
    std::string text = "{\n";
    text += "  \"format\": " + std::to_string(Replay::kFormat) + ",\n";
    text += "  \"version\": \"" + replay.version + "\",\n";
    text += "  \"board\": \"" + hashText(replay.board) + "\",\n";
    text += "  \"level\": " + std::to_string(replay.level) + ",\n";
    text += "  \"seed\": " + std::to_string(replay.seed) + ",\n";
    text += "  \"inputs\": [";
    for (size_t i = 0; i < replay.inputs.size(); ++i) {
        const ReplayInput& in = replay.inputs[i];
        // The comma goes in front of every element but the first, since JSON allows none after the
        // last.
        text += i ? ",\n    " : "\n    ";
        text +=
            "{\"frame\": " + std::to_string(in.frame) + ", \"kind\": \"" + kindName(in.kind) + "\"";
        // Each kind writes only its own fields and parseReplayJson asks for the same ones, so a
        // field added here has to be added there as well.
        if (in.kind == ReplayInput::Kind::Shot)
            text += ", \"aim\": " + point(in.aim) + ", \"drag\": " + point(in.drag);
        if (in.kind == ReplayInput::Kind::PowerUp)
            text += ", \"powerUp\": " + std::to_string(in.powerUp);
        if (in.kind == ReplayInput::Kind::ChallengeTouch)
            text += ", \"turn\": " + std::to_string(in.turn) +
                    ", \"turnFrame\": " + std::to_string(in.turnFrame) +
                    ", \"target\": " + number(in.target) +
                    ", \"hit\": " + (in.hit ? "true" : "false");
        text += "}";
    }
    // An empty list closes on the same line as [].
    text += replay.inputs.empty() ? "],\n" : "\n  ],\n";
    text += "  \"checkpoints\": [";
    for (size_t i = 0; i < replay.checkpoints.size(); ++i) {
        text += i ? ",\n    " : "\n    ";
        text += "{\"frame\": " + std::to_string(replay.checkpoints[i].frame) + ", \"hash\": \"" +
                hashText(replay.checkpoints[i].hash) + "\"}";
    }
    text += replay.checkpoints.empty() ? "],\n" : "\n  ],\n";
    text += "  \"saved\": [";
    for (size_t i = 0; i < replay.saved.size(); ++i)
        text += (i ? ", " : "") + std::to_string(replay.saved[i]);
    text += "],\n";
    // Written from score() rather than from a stored number; the parser computes it again and
    // refuses a file where the two differ.
    text += "  \"score\": " + std::to_string(replay.score()) + ",\n";
    // won is tested first, so it outranks quit; an attempt with neither flag counts as lost.
    text += std::string("  \"outcome\": \"") +
            (replay.won    ? "won"
             : replay.quit ? "quit"
                           : "lost") +
            "\",\n";
    text += "  \"endFrame\": " + std::to_string(replay.endFrame) + ",\n";
    // The only optional field: zero leaves it out, and the parser accepts its absence. One decimal
    // is kept, so 12.34 reads back as 12.3.
    if (replay.searchSeconds > 0) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", replay.searchSeconds);
        text += std::string("  \"searchSeconds\": ") + seconds + ",\n";
    }
    text += "  \"hash\": \"" + hashText(replay.finalHash) + "\"\n}\n";
    return text;
}

ReplayReadResult parseReplayJson(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return {std::nullopt, "not a replay file (it does not read as JSON)"};
    Reader read;
    // The format is settled before anything else is read, so a file of another format is reported
    // as such and not as damaged.
    const long format = read.integer(document, "format");
    if (!read.problem.empty()) return {std::nullopt, "not a replay file (it names no format)"};
    if (format != Replay::kFormat)
        return {std::nullopt, "a replay file of format " + std::to_string(format) +
                                  "; this game reads format " + std::to_string(Replay::kFormat)};
    // The version must be there as text, but nothing in this function compares it with
    // replayGameVersion.
    const rapidjson::Value* version = read.member(document, "version");
    if (!version || !version->IsString()) return {std::nullopt, "the file names no game version"};
    Replay replay;
    replay.version = version->GetString();
    replay.board = read.hash(document, "board");
    replay.level = int(read.integer(document, "level"));
    if (read.problem.empty() && (replay.level < 1 || replay.level > 80))
        read.fail("the level is not one of 1 to 80");
    replay.seed = read.integer(document, "seed");
    const rapidjson::Value* inputs = read.member(document, "inputs");
    // A missing list has already been reported by member, so only a wrong type is left to report
    // here.
    if (inputs && !inputs->IsArray()) read.fail("\"inputs\" is not a list");
    // Frames may repeat but not go back: 10, 10, 12 passes and 10, 9 does not. Starting at 0 also
    // refuses a negative first frame.
    long lastFrame = 0;
    if (inputs && inputs->IsArray()) {
        for (const rapidjson::Value& element : inputs->GetArray()) {
            if (!element.IsObject()) {
                read.fail("an input is not an object");
                break;
            }
            ReplayInput in;
            in.frame = read.integer(element, "frame");
            const rapidjson::Value* kind = read.member(element, "kind");
            auto parsed = kind && kind->IsString() ? kindOf(kind->GetString()) : std::nullopt;
            // A missing kind ends up here too, but member has noted it first, so the message says
            // it is missing. The loop stops because without a kind it is unclear which fields to
            // expect.
            if (!parsed) {
                read.fail("an input of an unknown kind");
                break;
            }
            in.kind = *parsed;
            if (in.kind == ReplayInput::Kind::Shot) {
                in.aim = read.vec(element, "aim");
                in.drag = read.vec(element, "drag");
            }
            if (in.kind == ReplayInput::Kind::PowerUp) {
                in.powerUp = int(read.integer(element, "powerUp"));
                // A missing or mistyped value reads as 0 and fails this test too; the earlier,
                // more exact message is the one kept.
                if (in.powerUp < 1 || in.powerUp > 4) read.fail("a power-up that is not 1 to 4");
            }
            if (in.kind == ReplayInput::Kind::ChallengeTouch) {
                in.turn = int(read.integer(element, "turn"));
                in.turnFrame = read.integer(element, "turnFrame");
                in.target = read.number(element, "target");
                in.hit = read.flag(element, "hit");
                // Turns count from 0, so 2 is the last one accepted and 3 is refused.
                if (in.turn < 0 || in.turn > 2 || in.turnFrame < 0)
                    read.fail("a challenge touch outside the challenge's turns");
            }
            if (in.frame < lastFrame) read.fail("inputs out of order");
            lastFrame = in.frame;
            replay.inputs.push_back(in);
        }
    }
    const rapidjson::Value* checkpoints = read.member(document, "checkpoints");
    if (checkpoints && checkpoints->IsArray()) {
        for (const rapidjson::Value& element : checkpoints->GetArray()) {
            if (!element.IsObject()) {
                read.fail("a checkpoint is not an object");
                break;
            }
            // Braces evaluate from left to right, so a problem with the frame is reported ahead of
            // one with the hash.
            replay.checkpoints.push_back(
                {read.integer(element, "frame"), read.hash(element, "hash")});
        }
    } else if (checkpoints) {
        read.fail("\"checkpoints\" is not a list");
    }
    const rapidjson::Value* saved = read.member(document, "saved");
    if (saved && saved->IsArray()) {
        for (const rapidjson::Value& value : saved->GetArray()) {
            if (!value.IsInt64()) {
                read.fail("a saved marble's value is not a whole number");
                break;
            }
            replay.saved.push_back(long(value.GetInt64()));
        }
    } else if (saved) {
        read.fail("\"saved\" is not a list");
    }
    const rapidjson::Value* outcome = read.member(document, "outcome");
    // An outcome that is not text becomes an empty string and fails the next check, while an
    // absent one skips it because member has reported it.
    const std::string outcomeText = outcome && outcome->IsString() ? outcome->GetString() : "";
    if (outcome && outcomeText != "won" && outcomeText != "lost" && outcomeText != "quit")
        read.fail("\"outcome\" is not won, lost or quit");
    replay.won = outcomeText == "won";
    replay.quit = outcomeText == "quit";
    replay.endFrame = read.integer(document, "endFrame");
    replay.finalHash = read.hash(document, "hash");
    // Looked up directly and not through member, which would make its absence a problem.
    if (auto seconds = document.FindMember("searchSeconds"); seconds != document.MemberEnd()) {
        if (seconds->value.IsNumber() && seconds->value.GetDouble() >= 0) {
            replay.searchSeconds = seconds->value.GetDouble();
        } else {
            read.fail("\"searchSeconds\" is not a number of seconds");
        }
    }
    // Set without a field of its own: a file that gets this far has had to name an outcome and an
    // end frame, or it is refused below.
    replay.ended = true;
    // This has to wait until the inputs and the saved values are read, since score() counts the
    // one and sums the other. After an earlier problem those lists may be incomplete, so the
    // comparison is skipped.
    if (read.problem.empty() && read.integer(document, "score") != replay.score())
        read.fail("its score does not add up");
    if (!read.problem.empty()) return {std::nullopt, "a damaged replay file: " + read.problem};
    return {std::move(replay), {}};
}

ReplayReadResult readReplayFile(const std::filesystem::path& path) {
    engine::StoredFile file = engine::readStoredFile(path, kMaxReplayBytes);
    if (file.status != engine::StoredFile::Status::Read)
        return {std::nullopt, "cannot read " + path.string() + ": " + file.problem};
    return parseReplayJson(file.text);
}

// Level 7 gives replays/7-last.json under the data folder; each stored attempt overwrites it,
// whatever its outcome.
std::filesystem::path lastReplayPath(const std::filesystem::path& dataFolder, int level) {
    return dataFolder / "replays" / (std::to_string(level) + "-last.json");
}

std::filesystem::path bestReplayPath(const std::filesystem::path& dataFolder, int level) {
    return dataFolder / "replays" / (std::to_string(level) + "-best.json");
}

bool storeReplay(const std::filesystem::path& dataFolder, const Replay& replay) {
    const std::string text = writeReplayJson(replay);
    bool stored = engine::writeFileAtomically(lastReplayPath(dataFolder, replay.level), text);
    // Only a win can become the best; another outcome ends here with the last recording written.
    if (!replay.won) return stored;
    const auto bestPath = bestReplayPath(dataFolder, replay.level);
    // a best win recorded on another board cannot be watched any more: the new win replaces it
    auto best = readReplayFile(bestPath);
    // A best file that is absent, unreadable or damaged comes back without a replay and is
    // replaced. On the same board the new score must be higher: 510 replaces 500, while a second
    // 500 leaves the older win in place.
    if (!best.replay || !best.replay->won || best.replay->board != replay.board ||
        best.replay->score() < replay.score())
        stored = engine::writeFileAtomically(bestPath, text) && stored;
    // True only if every write that was tried succeeded. The best is written on the left of the &&
    // above, so it is still attempted when writing the last recording failed.
    return stored;
}
