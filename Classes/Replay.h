#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Geometry.h"

// One attempt at a level as the board saw it: the seed its gems were scattered with and every
// input in the order the board took it, each at the board frame it came in. The board is
// deterministic at its fixed frame rate, so these inputs play the attempt again exactly; the
// hashes of the board let a replay prove it.
struct ReplayInput {
    enum class Kind { Shot, PowerUp, Bomb, Revive, ChallengeTouch };
    Kind kind = Kind::Shot;
    long frame = 0;     // board frames since its first drop-in ended
    engine::Vec2 aim;   // Shot: where the drag was released, in board points
    engine::Vec2 drag;  // Shot: hero minus release point (for people reading the file)
    int powerUp = 0;    // PowerUp: 1 to 4
    // ChallengeTouch: a touch of the revive challenge (the board's frame stands still meanwhile)
    int turn = 0;        // 0 to 2
    long turnFrame = 0;  // frames into the turn
    float target = 0;    // the turn's target scale
    bool hit = false;
    bool operator==(const ReplayInput&) const = default;

    static ReplayInput of(Kind kind, long frame) {
        ReplayInput input;
        input.kind = kind;
        input.frame = frame;
        return input;
    }
};

// The board's state hash after a shot has come to rest.
struct ReplayCheckpoint {
    long frame = 0;
    uint64_t hash = 0;
    bool operator==(const ReplayCheckpoint&) const = default;
};

// Which recordings a build plays: the file layout is `format`; whether the board still moves as
// it did is `board`, a fingerprint of the physics revision, the Box2D release and the level's
// content (see Physics_VorpelinWorld::boardFingerprint). The game version is kept for people:
// a new release with an unchanged board plays its older recordings, and the recorded level
// solutions stay valid until a level or the physics really changes.
struct Replay {
    static constexpr int kFormat = 2;
    static constexpr int kStartScore = 100;
    static constexpr int kShotCost = 10;

    std::string version;  // of the game that recorded it
    uint64_t board = 0;   // the board it was recorded on
    int level = 0;        // 1 to 80
    long seed = 0;        // drand48 seed set just before the board was built
    std::vector<ReplayInput> inputs;
    std::vector<ReplayCheckpoint> checkpoints;
    std::vector<long> saved;  // values of the marbles saved, in the order they left
    bool ended = false;       // won, lost or left (a revive reopens a lost one)
    bool won = false;
    bool quit = false;  // left before it was decided
    long endFrame = 0;
    uint64_t finalHash = 0;
    double searchSeconds = 0;  // a solver's recording: how long finding it took (0: a player's)

    int shots() const;
    // The score as the gameplay screen counts it.
    int score() const;
};

// The game's version string, as recordings carry it.
const char* replayGameVersion();

std::string writeReplayJson(const Replay& replay);

struct ReplayReadResult {
    std::optional<Replay> replay;
    std::string problem;  // why it was refused, for the player
};
// Refuses anything damaged or of another format. Whether its board is this build's is for
// whoever builds the board to tell (ReplayRun does).
ReplayReadResult parseReplayJson(const std::string& text);
ReplayReadResult readReplayFile(const std::filesystem::path& path);

// Where the recordings of a level live in the data folder.
std::filesystem::path lastReplayPath(const std::filesystem::path& dataFolder, int level);
std::filesystem::path bestReplayPath(const std::filesystem::path& dataFolder, int level);

// Writes the last attempt, and the best win when `replay` beats the stored one. Atomic.
bool storeReplay(const std::filesystem::path& dataFolder, const Replay& replay);

std::string hashText(uint64_t hash);
