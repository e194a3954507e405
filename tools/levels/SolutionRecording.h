#pragma once
// Solutions as recordings: shots played on the board while it records, and recordings played
// again through the real board. Header-only: the level tests use it without the tool library.
#include <functional>
#include <vector>

#include "Replay.h"
#include "ReplayRun.h"
#include "Shot.h"
#include "WorldPlay.h"

namespace levels {

// Plays `shots` on a fresh board of the current level, `level`, while the board records the
// attempt: the recording a solution file holds. Stops at a death or a win.
inline ::Replay recordShots(PlaySession& session, int level, long gemSeed,
                            const std::vector<Shot>& shots) {
    ::Replay recording;
    recording.version = replayGameVersion();
    recording.level = level;
    recording.seed = gemSeed;
    {
        WorldPlay play(session, gemSeed, &recording);
        for (const Shot& shot : shots) {
            const ShotOutcome outcome = play.shoot(shot);
            if (outcome.heroDead || outcome.won) break;
        }
        play.world().closeRecording();
    }
    return recording;
}

// Plays a recording again through the real board; `eachFrame` sees the board after every frame.
inline ReplayRun::Verdict replayRecording(
    PlaySession& session, const ::Replay& recording,
    const std::function<void(const Physics_VorpelinWorld&)>& eachFrame = {}) {
    ReplayRun run(recording);
    const ReplayRun::FrameRunner frame = [&] {
        session.runner().step(1, WorldPlay::kFrame);
        if (eachFrame && run.world()) eachFrame(*run.world());
        return true;
    };
    ReplayRun::Verdict verdict = run.play(frame);
    engine::Director::instance().clearScenes();
    session.runner().step(1, WorldPlay::kFrame);
    return verdict;
}

}  // namespace levels
