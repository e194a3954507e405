/*
 * Plays a recorded attempt on a newly built board and checks that it goes the same way. The
 * recording in recorded_ supplies the seed, the inputs and the expected results, while the board
 * writes its own recording into rerun_, and each verdict comes from comparing the two. play()
 * drives it: it builds the board, runs frames until an input is due, hands that input over, and at
 * the end compares outcome, hash and saved marbles. State hashes are compared after each frame
 * that runUntil() runs, so a drift shows up at the first shot rest that differs. The first
 * mismatch ends the replay with a message.
 */
#include "ReplayRun.h"

#include <cstdlib>

#include "GlobalVariable.h"
#include "PatternDelegate.h"
#include "Physics_VorpelinWorld.h"
#include "ReviveReflex.h"
#include "engine/Director.h"
#include "engine/Touch.h"

namespace {

const char* kindText(ReplayInput::Kind kind) {
    switch (kind) {
        case ReplayInput::Kind::Shot:
            return "shot";
        case ReplayInput::Kind::PowerUp:
            return "power-up";
        case ReplayInput::Kind::Bomb:
            return "bomb tap";
        case ReplayInput::Kind::Revive:
            return "revive";
        case ReplayInput::Kind::ChallengeTouch:
            return "challenge touch";
    }
    return "input";
}

// Compares what must repeat exactly, so unlike ReplayInput's own operator== it leaves out the
// drag. The float target can be compared with == because openChallenge() feeds the recorded value
// back into the challenge instead of letting it be drawn.
bool sameInput(const ReplayInput& a, const ReplayInput& b) {
    return a.kind == b.kind && a.frame == b.frame && a.aim == b.aim && a.powerUp == b.powerUp &&
           a.turn == b.turn && a.turnFrame == b.turnFrame && a.target == b.target && a.hit == b.hit;
}

}  // namespace

// Turns the challenge's callbacks into a state that closeChallenge() can poll. ReviveReflex takes
// its delegate as a weak_ptr, so challengeOutcome_ has to own this object for as long as the
// challenge runs.
struct ReplayRun::ChallengeOutcome : PatternDelegate {
    enum class State { Running, Won, Lost } state = State::Running;
    void patternFinish() override { state = State::Won; }
    void patternCanceled() override { state = State::Lost; }
};

// Reads from recorded_ because the parameter has been moved from. The board fingerprint is
// deliberately not copied: play() compares rerun_.board with the recorded one, and a copy would
// make that comparison meaningless.
ReplayRun::ReplayRun(Replay recorded) : recorded_(std::move(recorded)) {
    rerun_.version = recorded_.version;
    rerun_.level = recorded_.level;
    rerun_.seed = recorded_.seed;
}

// The world and the challenge are shared and may outlive this object, yet the world points to it
// as delegate and to rerun_ as recording, and the challenge's onTouchJudged captures this. They
// are therefore detached first.
ReplayRun::~ReplayRun() {
    if (challenge_) challenge_->removeFromParent();
    if (world_) {
        world_->setGameplayDelegate(nullptr);
        world_->setRecording(nullptr);
    }
}

// Recorded levels count from 1 and selectLevel() takes an index from 0, so level 1 selects index
// 0. Without a mounted world, stopped_ is set and problem stays empty, because play() then reports
// a stop and not a divergence.
bool ReplayRun::buildBoard(std::string& problem) {
    if (!GlobalVariable::getInstance()->selectLevel(recorded_.level - 1)) {
        problem = "level " + std::to_string(recorded_.level) + " does not load";
        return false;
    }
    auto mounted = Physics_VorpelinWorld::mountOnNewScene(this, *runFrame_);
    if (!mounted.world) {
        stopped_ = true;
        return false;
    }
    scene_ = std::move(mounted.scene);
    world_ = std::move(mounted.world);
    world_->setRecording(&rerun_);
    // The seed is set directly before the level is built. Any drand48 draw slipped in between
    // would shift the sequence and scatter the gems differently.
    srand48(recorded_.seed);
    world_->createWorldLevel();
    world_->reviveHero();
    return true;
}

// Tests done() before each frame, so it can succeed without running one. The budget counts frames
// run, not board frames: with a budget of 0 one frame runs and then it gives up. It also gives up
// when the board's counter has stood still for more than kWaitFrames (1200) frames in a row. On
// false, stopped_ and divergence_ tell the caller whether it was a stop, a mismatch or a timeout.
bool ReplayRun::runUntil(const std::function<bool()>& done, long budget) {
    long still = 0;
    long last = world_->getFrameCount();
    while (!done()) {
        if (!(*runFrame_)()) {
            stopped_ = true;
            return false;
        }
        if (divergence_.empty()) divergence_ = checkCheckpoints();
        if (!divergence_.empty()) return false;
        const long now = world_->getFrameCount();
        still = now == last ? still + 1 : 0;
        last = now;
        if (still > kWaitFrames || --budget < 0) return false;
    }
    return true;
}

// Looks only at checkpoints added since the last call, as checkpointsSeen_ carries over. The frame
// is compared before the hash, so a shot that rests at another time is reported as that. An empty
// string means that all the new ones agree.
std::string ReplayRun::checkCheckpoints() {
    for (; checkpointsSeen_ < rerun_.checkpoints.size(); ++checkpointsSeen_) {
        const ReplayCheckpoint& now = rerun_.checkpoints[checkpointsSeen_];
        const std::string which = "shot rest " + std::to_string(checkpointsSeen_ + 1);
        if (checkpointsSeen_ >= recorded_.checkpoints.size())
            return "an extra " + which + " at frame " + std::to_string(now.frame);
        const ReplayCheckpoint& then = recorded_.checkpoints[checkpointsSeen_];
        if (now.frame != then.frame)
            return which + " came at frame " + std::to_string(now.frame) + ", recorded at frame " +
                   std::to_string(then.frame);
        if (now.hash != then.hash)
            return "first differing state at frame " + std::to_string(now.frame) + " (" + which +
                   "): hash " + hashText(now.hash) + ", recorded " + hashText(then.hash);
    }
    return {};
}

// The number is the input's place among all inputs, not among those of its kind: a shot at index 2
// reads "shot 3 at frame ...".
std::string ReplayRun::describe(size_t index) const {
    const ReplayInput& input = recorded_.inputs[index];
    return kindText(input.kind) + std::string(" ") + std::to_string(index + 1) + " at frame " +
           std::to_string(input.frame);
}

// Returns false when the input cannot be taken now. A power-up gives no answer here, so play()
// finds out whether it was taken by looking for the new entry in rerun_.inputs.
bool ReplayRun::apply(const ReplayInput& input) {
    switch (input.kind) {
        case ReplayInput::Kind::Shot:
            return world_->releaseAt(input.aim);
        case ReplayInput::Kind::PowerUp:
            world_->usePowerUp(input.powerUp);
            return true;
        case ReplayInput::Kind::Bomb:
            return world_->dropArmedBomb();
        case ReplayInput::Kind::Revive:
            if (!world_->isHeroDead()) return false;
            world_->reviveHero();
            return true;
        case ReplayInput::Kind::ChallengeTouch:
            return touchChallenge();
    }
    return false;
}

// Queues the targets of the unbroken run of touches starting at firstTouch, one for each turn,
// since the challenge would otherwise draw its own. Judged touches go back through the board so
// that they land in rerun_ like the other inputs, where play() compares them.
void ReplayRun::openChallenge(size_t firstTouch) {
    challengeOutcome_ = std::make_shared<ChallengeOutcome>();
    challenge_ = ReviveReflex::create(challengeOutcome_);
    for (size_t i = firstTouch; i < recorded_.inputs.size() &&
                                recorded_.inputs[i].kind == ReplayInput::Kind::ChallengeTouch;
         ++i)
        challenge_->presetTargets.push_back(recorded_.inputs[i].target);
    challenge_->onTouchJudged = [this](int turn, long frames, float target, bool hit) {
        world_->recordChallengeTouch(turn, frames, target, hit);
    };
    scene_->addChild(challenge_, 10);
    challenge_->showReady();
}

// Recordings hold no touch position because the challenge judges only the moment, so the screen
// centre serves. The touch is judged before onTouchesBegan() returns, which lets play() check the
// new entry at once.
bool ReplayRun::touchChallenge() {
    if (!challenge_ || !challenge_->isAccepting()) return false;
    engine::Touch touch;
    const engine::Size win = engine::Director::instance().getWinSize();
    touch.location = touch.previousLocation = touch.startLocation = {win.width / 2, win.height / 2};
    challenge_->onTouchesBegan({&touch});
    return true;
}

// Once its last recorded touch is judged the challenge ends by itself; a revive needs a win.
std::string ReplayRun::closeChallenge(bool reviveFollows) {
    // The result is not needed: after a timeout or a stop the state is still Running, which counts
    // as not won. Clearing challenge_ afterwards lets a later death open a new one.
    runUntil([this] { return challengeOutcome_->state != ChallengeOutcome::State::Running; },
             kWaitFrames);
    const bool won = challengeOutcome_->state == ChallengeOutcome::State::Won;
    challenge_->removeFromParent();
    challenge_.reset();
    if (reviveFollows && !won) return "the revive challenge was not won, recorded with a revive";
    return {};
}

// Nothing here resets rerun_, checkpointsSeen_ or divergence_, so each replay needs its own
// ReplayRun. Only the address of runFrame is kept, so it must stay alive during the call.
ReplayRun::Verdict ReplayRun::play(const FrameRunner& runFrame) {
    runFrame_ = &runFrame;
    Verdict verdict;
    std::string problem;
    // A stop by the frame runner takes precedence over the given text, so callers need not tell
    // the two apart.
    auto diverged = [&](const std::string& what) {
        verdict.message = stopped_ ? "replay stopped before its end" : "replay diverged: " + what;
        return verdict;
    };
    if (!buildBoard(problem)) return diverged(problem);
    // Checked before any input is applied: on a different board a divergence would say nothing
    // about the recording.
    if (rerun_.board != recorded_.board) {
        verdict.refused = true;
        verdict.message = "recorded on another board of level " + std::to_string(recorded_.level) +
                          " (version " + recorded_.version + " of the game, board " +
                          hashText(recorded_.board) + "; this is version " + replayGameVersion() +
                          ", board " + hashText(rerun_.board) +
                          "): the level or the physics has changed since";
        return verdict;
    }
    const long lastFrame = recorded_.inputs.empty() ? 0 : recorded_.inputs.back().frame;
    for (size_t i = 0; i < recorded_.inputs.size(); ++i) {
        const ReplayInput& input = recorded_.inputs[i];
        auto due = [&] {
            if (world_->getFrameCount() < input.frame) return false;
            switch (input.kind) {
                // shots and power-ups come only once the board is ready; a drop-in that ends
                // after the frame clock stopped is waited for
                case ReplayInput::Kind::Shot:
                case ReplayInput::Kind::PowerUp:
                    return world_->isReady();
                // a revive follows the failure the board reports once the hero has settled
                case ReplayInput::Kind::Revive:
                    return rerun_.ended && !rerun_.won;
                // a touch comes when its turn has run as many frames as it had
                case ReplayInput::Kind::ChallengeTouch:
                    if (!rerun_.ended || rerun_.won) return false;
                    // the challenge opens on the failure, as the fail dialog opens it
                    if (!challenge_) openChallenge(i);
                    // Uses >= so that an overshoot ends the wait at once; the exact turn and frame
                    // are checked after it. A touch with turn 1 and turnFrame 25 is due after one
                    // hit, when the second turn has run 25 frames.
                    return challenge_->isAccepting() && challenge_->getHits() >= input.turn &&
                           challenge_->getTurnFrames() >= input.turnFrame;
                case ReplayInput::Kind::Bomb:
                    return true;
            }
            return true;
        };
        const bool touch = input.kind == ReplayInput::Kind::ChallengeTouch;
        // The budget is the distance to the input plus a reserve: at frame 100 with an input at
        // 340 it is 240 + 1200 = 1440 frames.
        const bool reached = runUntil(due, input.frame - world_->getFrameCount() + kWaitFrames);
        if (!divergence_.empty()) return diverged(divergence_);
        // Being late is a divergence too. If a shot belongs to frame 340 but the board is ready
        // only at 345, the wait succeeds and this test fails.
        if (!reached || world_->getFrameCount() != input.frame) {
            return diverged("the board was at frame " + std::to_string(world_->getFrameCount()) +
                            (rerun_.ended ? (rerun_.won ? ", won," : ", lost,") : "") +
                            " when the " + describe(i) + " was due");
        }
        const size_t before = rerun_.inputs.size();
        // the drag is the hero's place minus the aim: where the hero rests is for the hashes
        if (touch &&
            (challenge_->getHits() != input.turn || challenge_->getTurnFrames() != input.turnFrame))
            return diverged("the revive challenge was at turn " +
                            std::to_string(challenge_->getHits() + 1) + ", frame " +
                            std::to_string(challenge_->getTurnFrames()) + " when the " +
                            describe(i) + " was due");
        // The board must have added exactly one input, equal to the recorded one. This catches a
        // refused input as well as one taken differently.
        if (!apply(input) || rerun_.inputs.size() != before + 1 ||
            !sameInput(rerun_.inputs.back(), input))
            return diverged("the board did not take the " + describe(i) + " as recorded");
        // A challenge ends where its run of touches ends. With touches at indexes 4 to 6 and a
        // revive at 7, index 6 closes it and a win is required; with no revive after it, a loss is
        // accepted.
        const bool lastTouch =
            touch && (i + 1 == recorded_.inputs.size() ||
                      recorded_.inputs[i + 1].kind != ReplayInput::Kind::ChallengeTouch);
        if (lastTouch) {
            const bool reviveFollows = i + 1 < recorded_.inputs.size() &&
                                       recorded_.inputs[i + 1].kind == ReplayInput::Kind::Revive;
            const std::string problem = closeChallenge(reviveFollows);
            if (!problem.empty()) return diverged(problem);
        }
    }
    // Tells whether the wait below succeeded, not whether the board decided the attempt; that is
    // rerun_.ended.
    bool ended = false;
    if (recorded_.quit) {
        ended =
            runUntil([&] { return rerun_.ended || world_->getFrameCount() >= recorded_.endFrame; },
                     recorded_.endFrame - world_->getFrameCount() + kWaitFrames);
        // An attempt that was left has no win or loss to end it, so its recording is closed here
        // at the recorded end frame, before the final state is compared.
        if (ended && !rerun_.ended) {
            world_->closeRecording();
        } else if (ended) {
            return diverged(std::string("the attempt was ") + (rerun_.won ? "won" : "lost") +
                            " at frame " + std::to_string(rerun_.endFrame) +
                            ", recorded as left undecided");
        }
    } else {
        ended = runUntil([&] { return rerun_.ended && world_->getFrameCount() >= lastFrame; },
                         recorded_.endFrame - world_->getFrameCount() + kWaitFrames);
    }
    // Comes before the timeout test because runUntil() also returns false on a checkpoint
    // mismatch, and that message is the more precise one.
    if (!divergence_.empty()) return diverged(divergence_);
    if (!ended)
        return diverged("the attempt did not end by frame " +
                        std::to_string(world_->getFrameCount()));
    if (rerun_.won != recorded_.won)
        return diverged(std::string("the attempt was ") + (rerun_.won ? "won" : "lost") +
                        ", recorded " + (recorded_.won ? "won" : "lost"));
    // The frame it ends at follows the last animations, which only the frame rate times; the
    // state is what must agree.
    if (rerun_.finalHash != recorded_.finalHash || rerun_.saved != recorded_.saved)
        return diverged("the final state at frame " + std::to_string(rerun_.endFrame) +
                        " has hash " + hashText(rerun_.finalHash) + ", recorded " +
                        hashText(recorded_.finalHash));
    verdict.matches = true;
    verdict.message = "replay matches";
    return verdict;
}
