/*
 * Runs engine actions on nodes under chosen frame times and checks positions, pictures, callback
 * order and counts. The simpler tests step the fixture's runner_ and compare with numbers worked
 * out from the durations. The later ones work by comparison: the same action goes through the
 * scheduler and through a plainer reference, either stepped by hand or run by a scheduler built
 * with sleeping turned off, and the two must agree after each frame. These comparisons hold only
 * if both sides receive the same frame times and the same changes in the same order.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "CoreFixture.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

namespace {

using engine::Node;
using engine::Vec2;
using namespace coretest;

// Builds on stagedNode() from the base fixture, which the tests use to get nodes that runner_
// drives.
class ActionsTest : public StagedNodeTest {
protected:
    // Passes each entry to runner_ as one separate frame, so a single long entry reaches the
    // actions undivided. That is what lets a spike schedule differ from a smooth one of the same
    // length.
    void play(const std::vector<float>& frameTimes) {
        for (float dt : frameTimes) runner_.step(1, dt);
    }
};

// --- The same result under any frame schedule -----------------------------------------------

struct FrameSchedule {
    // Becomes the last part of the generated test name, so it must be unique in kSchedules and
    // hold only letters, digits and underscores, as GoogleTest requires.
    const char* name;
    std::vector<float> frames;  // 1.6 s in all
};

// The parentheses matter: braces would make a vector of two floats, dt and count, instead of count
// copies of dt.
std::vector<float> repeated(float dt, int count) {
    return std::vector<float>(count, dt);
}

// Six short frames (0.1 s), one of a full second, then thirty short ones (0.5 s) make 1.6 s. The
// long frame covers 0.1 s to 1.1 s, so it starts in the middle of one step and crosses the borders
// of several others.
std::vector<float> withSpike() {
    std::vector<float> frames = repeated(1.0f / 60, 6);
    frames.push_back(1.0f);
    auto tail = repeated(1.0f / 60, 30);
    frames.insert(frames.end(), tail.begin(), tail.end());
    return frames;
}

// The pattern adds up to 0.308 s. Five rounds give 1.54 s, and three more frames (0.003, 0.021,
// 0.05) carry the total to 1.614 s, so this schedule ends slightly past 1.6 s. Expectations shared
// by the schedules must leave room for that.
std::vector<float> irregular() {
    const float pattern[] = {0.003f, 0.021f, 0.05f, 0.0007f, 0.2f, 0.0333f};
    std::vector<float> frames;
    // Summed in double so that rounding does not shift the frame on which the loop ends.
    double total = 0;
    for (size_t i = 0; total < 1.6; ++i) {
        frames.push_back(pattern[i % std::size(pattern)]);
        total += frames.back();
    }
    return frames;
}

// A schedule added here must last at least 1 s for the first test's sequence to finish, and
// between 1.5 s and 1.75 s for its count of six beats to hold.
const FrameSchedule kSchedules[] = {
    {"steady60", repeated(1.0f / 60, 96)},
    {"oneSecondSpike", withSpike()},
    {"manyTinySteps", repeated(1.0f / 1200, 1920)},
    {"irregular", irregular()},
};

// Runs a test body once per entry of kSchedules, with GetParam() giving the entry.
class FrameScheduleTest : public ActionsTest,
                          public ::testing::WithParamInterface<FrameSchedule> {};

// The sequence takes 0.3 + 0.2 + 3 * 0.1 + 0.2 = 1.0 s, so it is over well before a schedule ends.
// With the one second spike, everything after the first 0.1 s happens inside a single frame.
TEST_P(FrameScheduleTest, EndStateAndCallbacksDoNotDependOnFrameTimes) {
    auto node = stagedNode();
    auto metronome = stagedNode();
    std::vector<std::string> log;
    // Read inside the callback, because the position after the frame could not tell whether the
    // move had reached its goal before the callback ran. The -1 would show that the callback never
    // came.
    float xWhenMoved = -1;
    node->runAction(engine::sequence({
        engine::moveTo(0.3f, {100, 0}),
        engine::callFunc([&] {
            log.push_back("moved");
            xWhenMoved = node->getPositionX();
        }),
        engine::spawn({engine::scaleTo(0.2f, 2), engine::fadeOut(0.1f)}),
        engine::callFunc([&] { log.push_back("spawned"); }),
        engine::repeat(engine::sequence({engine::rotateBy(0.1f, 30),
                                         engine::callFunc([&] { log.push_back("turn"); })}),
                       3),
        engine::easeBackOut(engine::moveBy(0.2f, {0, 50})),
        engine::callFunc([&] { log.push_back("done"); }),
    }));
    // Runs on a node of its own, so the count depends only on how the loop carries time over the
    // end of a round. 1.6 / 0.25 is 6.4 and 1.614 / 0.25 is about 6.5, so both lengths give six.
    int beats = 0;
    metronome->runAction(engine::repeatForever(
        engine::sequence({engine::delayTime(0.25f), engine::callFunc([&] { ++beats; })})));

    play(GetParam().frames);

    EXPECT_EQ(log, (std::vector<std::string>{"moved", "spawned", "turn", "turn", "turn", "done"}));
    EXPECT_EQ(xWhenMoved, 100);
    // The comparisons are exact on purpose: an action that ends must write its goal, not a value
    // that has come near it through rounding. The rotation is 3 turns of 30 degrees.
    EXPECT_EQ(node->getPosition(), (Vec2{100, 50}));
    EXPECT_EQ(node->getScaleX(), 2);
    EXPECT_EQ(node->getScaleY(), 2);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(node->getRotation(), 90);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(beats, 6) << "1.6 s hold six 0.25 s beats, however the frames fall";
}

INSTANTIATE_TEST_SUITE_P(Schedules, FrameScheduleTest, ::testing::ValuesIn(kSchedules),
                         [](const auto& info) { return std::string(info.param.name); });

// The scheduler steps a running timed part on its own while the composites above it would only
// pass the time down; every frame must still match stepping the whole action by hand.
TEST_P(FrameScheduleTest, TheSchedulerMatchesSteppingTheWholeActionEveryFrame) {
    // The two copies of the action count into separate variables, so a callback that runs on one
    // side only shows up in the same frame.
    int scheduledCalls = 0, handCalls = 0;
    // One round takes 0.13 + 2 * 0.12 + 0.11 + 0.09 = 0.57 s and makes three calls. The lambdas
    // capture the caller's int through the reference parameter, so they stay valid after make
    // returns, but the counter must outlive the action.
    auto make = [](int& calls) {
        return engine::repeatForever(engine::sequence({
            engine::moveBy(0.13f, {7, -3}),
            engine::repeat(
                engine::sequence({engine::scaleTo(0.07f, 1.5f), engine::fadeTo(0.05f, 90),
                                  engine::callFunc([&calls] { ++calls; })}),
                2),
            engine::easeBackOut(engine::rotateBy(0.11f, 40)),
            engine::spawn({engine::moveBy(0.09f, {1, 1}), engine::fadeIn(0.04f)}),
            engine::delayTime(0),
            engine::callFunc([&calls] { ++calls; }),
        }));
    };
    auto scheduled = stagedNode();
    // The raw pointer is used for the restarts below. It stays good because the loop never ends by
    // itself and nothing here removes it from the scheduler.
    engine::Action* running = scheduled->runAction(make(scheduledCalls));
    // This node is not put on the stage and its action is not given to a scheduler, so it moves
    // only through the explicit step calls.
    auto byHand = Node::create();
    auto action = make(handCalls);
    action->startWithTarget(byHand.get());
    // Restarted twice while a later step runs (the scale of the second round, then the eased
    // turn): the step that was running must not go on by itself.
    std::vector<double> restarts = {0.3, 0.45};
    double since = 0;
    int frame = 0;
    for (float dt : GetParam().frames) {
        runner_.step(1, dt);
        action->step(dt);
        since += dt;
        // Both sides restart after both have taken the frame, which keeps them in step. Under
        // steady60 the restarts fall 0.3 s and then 0.45 s after the previous start, when one and
        // two calls have been made. The last 0.85 s adds four more, seven in all, which is why the
        // check at the end can ask for more than six.
        if (!restarts.empty() && since >= restarts.front()) {
            restarts.erase(restarts.begin());
            since = 0;
            running->startWithTarget(scheduled.get());
            action->startWithTarget(byHand.get());
        }
        SCOPED_TRACE("frame " + std::to_string(++frame));
        ASSERT_EQ(scheduled->getPosition(), byHand->getPosition());
        ASSERT_EQ(scheduled->getScaleX(), byHand->getScaleX());
        ASSERT_EQ(scheduled->getRotation(), byHand->getRotation());
        ASSERT_EQ(scheduled->getOpacity(), byHand->getOpacity());
        ASSERT_EQ(scheduledCalls, handCalls);
    }
    EXPECT_GT(handCalls, 6) << "the schedule ran the loop more than once";
}

// 0.3 s is 18 frames of 1/60 s. Frame 17 must still be short of the goal, and the callback must
// share frame 18 with the end of the move, not wait for frame 19.
TEST_F(ActionsTest, AMoveThenCallbackEndsOnTheFrameThatReachesItsDuration) {
    auto node = stagedNode();
    uint64_t frameOfCallback = 0;
    node->runAction(engine::sequence({engine::moveTo(0.3f, {90, 0}), engine::callFunc([&] {
                                          frameOfCallback = director().getTotalFrames();
                                      })}));
    runner_.step(17);
    EXPECT_LT(node->getPositionX(), 90);
    EXPECT_EQ(frameOfCallback, 0u);
    runner_.step();
    EXPECT_EQ(frameOfCallback, 18u);
    EXPECT_EQ(node->getPositionX(), 90);
}

TEST_F(ActionsTest, AMovePlacedBeforeItsFirstFrameStartsFromThePlaceGiven) {
    // A display hero starts its jump when it is built, and its screen places it just after.
    auto node = stagedNode();
    node->runAction(
        engine::sequence({engine::moveBy(0.3f, {0, 100}), engine::moveBy(0.3f, {0, -100})}));
    // Must come after runAction and before the first step: the test shows that a relative move
    // reads its start when it first runs. Had it read it in runAction, it would have started from
    // the place the node had before this line.
    node->setPosition(120, 120);
    runner_.step(18);
    EXPECT_EQ(node->getPosition(), (Vec2{120, 220}));
    runner_.step(18);
    EXPECT_EQ(node->getPosition(), (Vec2{120, 120})) << "back where it was placed";
}

// The steps last 0.7 s in all and the single frame 5 s, so the whole sequence has to finish within
// it. The callbacks read the position at their own place in the order: the first sees 10 although
// the node goes on to 20 in the same frame.
TEST_F(ActionsTest, OneLongFrameRunsEveryStepAndCallbackOnceInOrder) {
    auto node = stagedNode();
    std::vector<std::string> log;
    node->runAction(engine::sequence({
        engine::callFunc([&] { log.push_back("start"); }),
        engine::moveBy(0.2f, {10, 0}),
        engine::callFunc([&] { log.push_back("a " + std::to_string(node->getPositionX())); }),
        engine::delayTime(0.3f),
        engine::moveBy(0.2f, {10, 0}),
        engine::callFuncN([&](Node& n) { log.push_back("b " + std::to_string(n.getPositionX())); }),
    }));
    runner_.step(1, 5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "a 10.000000", "b 20.000000"}));
    // Further frames must not run a finished sequence again.
    runner_.step(3);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftOverTimeIntoTheNextRound) {
    auto steady = stagedNode();
    auto spiky = stagedNode();
    int steadyRounds = 0, spikyRounds = 0;
    // Taking the counter by reference lets one maker serve both nodes, which then differ only in
    // how the 1.05 s is cut into frames.
    auto loop = [](int& rounds) {
        return engine::repeatForever(engine::sequence(
            {engine::moveBy(0.1f, {1, 0}), engine::callFunc([&rounds] { ++rounds; })}));
    };
    steady->runAction(loop(steadyRounds));
    runner_.runFor(1.05f);
    EXPECT_EQ(steadyRounds, 10);
    // The last 0.05 s already went into the eleventh round.
    EXPECT_NEAR(steady->getPositionX(), 10.5f, 1e-3f);
    steady->stopAllActions();

    spiky->runAction(loop(spikyRounds));
    runner_.step(1, 1.05f);
    EXPECT_EQ(spikyRounds, 10) << "one frame of 1.05 s completes ten 0.1 s rounds";
    EXPECT_NEAR(spiky->getPositionX(), 10.5f, 1e-3f);
}

// A round that takes no time leaves the frame's time as it was, so a loop that went on until the
// time was used up would never return. The rule checked here is one such round per frame: five
// frames, five calls.
TEST_F(ActionsTest, ZeroDurationForeverLoopRunsOncePerFrame) {
    auto node = stagedNode();
    int calls = 0;
    node->runAction(engine::repeatForever(
        engine::sequence({engine::callFunc([&] { ++calls; }), engine::delayTime(0)})));
    runner_.step(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestPart) {
    auto node = stagedNode();
    uint64_t doneAt = 0;
    node->runAction(
        engine::sequence({engine::spawn({engine::moveTo(0.2f, {20, 0}), engine::delayTime(0.5f)}),
                          engine::callFunc([&] { doneAt = director().getTotalFrames(); })}));
    // After 12 frames (0.2 s) the move is complete but the delay has 0.3 s to go, so the callback
    // must wait until frame 30 (0.5 s).
    runner_.step(12);
    EXPECT_EQ(node->getPositionX(), 20);
    EXPECT_EQ(doneAt, 0u);
    runner_.step(18);
    EXPECT_EQ(doneAt, 30u);
}

// The callback stops the very sequence that is running it. The sequence must notice this when the
// callback returns, or it would go on to its next step.
TEST_F(ActionsTest, StoppingFromACallbackEndsTheSequenceAndANewActionStartsNextTick) {
    auto node = stagedNode();
    std::vector<std::string> log;
    node->runAction(engine::sequence({
        engine::callFunc([&] {
            log.push_back("switch");
            node->stopAllActions();
            node->runAction(engine::moveTo(0.1f, {5, 5}));
        }),
        engine::callFunc([&] { log.push_back("never"); }),
    }));
    runner_.step();
    EXPECT_EQ(log, (std::vector<std::string>{"switch"}));
    // The new move was added during the tick and must not use any of that tick's time. It gets its
    // full 6 frames (0.1 s) afterwards.
    EXPECT_EQ(node->getPosition(), (Vec2{0, 0}));
    runner_.step(6);
    EXPECT_EQ(node->getPosition(), (Vec2{5, 5}));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ActionsTest, TagsFindAndStopOneActionAndClonesRunIndependently) {
    auto a = stagedNode();
    auto b = stagedNode();
    // The action is kept so that a clone of it can run on the second node. Each clone needs its
    // own progress, because one object cannot track two nodes at once.
    auto slide = engine::moveBy(0.5f, {10, 0});
    auto spin = engine::rotateBy(0.5f, 90);
    spin->setTag(7);
    a->runAction(slide);
    a->runAction(spin);
    b->runAction(slide->clone());
    EXPECT_EQ(a->getActionByTag(7), spin.get());
    runner_.step(15);
    // Stopped after 15 of 30 frames, so the turn is half done. The slide on the same node has no
    // tag of 7 and must reach its end undisturbed.
    a->stopActionByTag(7);
    EXPECT_EQ(a->getActionByTag(7), nullptr);
    float frozen = a->getRotation();
    runner_.step(30);
    EXPECT_EQ(a->getRotation(), frozen);
    EXPECT_EQ(a->getPositionX(), 10);
    EXPECT_EQ(b->getPositionX(), 10);
}

// --- Easing -----------------------------------------------------------------------------------

struct Extremes {
    // The start values lie outside what a curve can plausibly return, so the first sample replaces
    // both.
    float low = 1e9f, high = -1e9f;
};

// Takes 1001 evenly spaced samples including 0 and 1 themselves, so an extreme at an end point is
// found exactly. One between samples is found only approximately, hence the tolerances where the
// overshoot is checked.
Extremes sampleCurve(float (*curve)(float)) {
    Extremes e;
    for (int i = 0; i <= 1000; ++i) {
        float v = curve(float(i) / 1000);
        e.low = std::min(e.low, v);
        e.high = std::max(e.high, v);
    }
    return e;
}

TEST(EaseCurves, EndPointsAreExactAndBackCurvesOvershootAboutTenPercent) {
    for (auto curve :
         {engine::easeBackInCurve, engine::easeBackOutCurve, engine::easeBackInOutCurve}) {
        EXPECT_EQ(curve(0), 0);
        EXPECT_EQ(curve(1), 1);
    }
    // The in and out curves mirror each other: out(t) = 1 - in(1 - t). At 0.5 this gives 1 +
    // 0.0876975 = 1.0876975.
    EXPECT_NEAR(engine::easeBackInCurve(0.5f), -0.0876975f, 1e-5f);
    EXPECT_NEAR(engine::easeBackOutCurve(0.5f), 1.0876975f, 1e-5f);
    EXPECT_NEAR(engine::easeBackInOutCurve(0.5f), 0.5f, 1e-6f);

    Extremes in = sampleCurve(engine::easeBackInCurve);
    Extremes out = sampleCurve(engine::easeBackOutCurve);
    Extremes inOut = sampleCurve(engine::easeBackInOutCurve);
    EXPECT_NEAR(in.low, -0.1f, 0.002f);  // pulls back before going
    EXPECT_EQ(in.high, 1);
    EXPECT_EQ(out.low, 0);
    EXPECT_NEAR(out.high, 1.1f, 0.002f);  // shoots past, then settles
    // The in-out curve uses the larger overshoot, so each half still dips by about 10 %.
    EXPECT_NEAR(inOut.low, -0.1f, 0.002f);
    EXPECT_NEAR(inOut.high, 1.1f, 0.002f);
    // The dip belongs to the first half of the curve and the overshoot to the second, which the
    // extremes alone would not show.
    EXPECT_LT(engine::easeBackInOutCurve(0.2f), 0);
    EXPECT_GT(engine::easeBackInOutCurve(0.8f), 1);
}

TEST_F(ActionsTest, EasedMoveOvershootsOnTheRightSideAndLandsOnTarget) {
    auto out = stagedNode();
    auto in = stagedNode();
    out->runAction(engine::easeBackOut(engine::moveTo(1, {100, 0})));
    in->runAction(engine::easeBackIn(engine::moveTo(1, {100, 0})));
    float outMax = 0, inMin = 0;
    // 66 frames are 1.1 s, a little more than the 1 s move. An overshoot of a tenth of 100 units
    // would reach about 110 and -10. The limits of 105 and -5 leave room for the peak to fall
    // between two frames.
    for (int i = 0; i < 66; ++i) {
        runner_.step();
        outMax = std::max(outMax, out->getPositionX());
        inMin = std::min(inMin, in->getPositionX());
    }
    EXPECT_GT(outMax, 105);
    EXPECT_LT(inMin, -5);
    EXPECT_EQ(out->getPositionX(), 100);
    EXPECT_EQ(in->getPositionX(), 100);
}

// --- Rotation, fading, frames ---------------------------------------------------------------

struct TurnCase {
    // The rotation expected after half the time can lie outside 0 to 360, because the turn runs
    // through the border without wrapping.
    float start, goal, halfway;
};

class RotateToTest : public ActionsTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RotateToTest, TurnsTheShortWayAndEndsOnTheGoal) {
    auto node = stagedNode();
    node->setRotation(GetParam().start);
    node->runAction(engine::rotateTo(1, GetParam().goal));
    runner_.step(30);
    EXPECT_NEAR(node->getRotation(), GetParam().halfway, 1e-3f);
    runner_.step(31);
    // The goal is checked exactly as given. From 350 to 10 the turn passes 360 and would add up to
    // 370, but the final value must be 10.
    EXPECT_EQ(node->getRotation(), GetParam().goal);
}

// The turn goes by the difference modulo 360. For 750 to 60 the start counts as 30, so half way is
// 45. For -90 to 180 the difference of 270 becomes -90, so half way is -135 and the turn reaches
// -180, which is then written as 180.
INSTANTIATE_TEST_SUITE_P(Turns, RotateToTest,
                         ::testing::Values(TurnCase{350, 10, 360}, TurnCase{10, 350, 0},
                                           TurnCase{0, 90, 45}, TurnCase{750, 60, 45},
                                           TurnCase{-90, 180, -135}));

// Each fade takes 12 frames and starts from the opacity the one before it left. Six frames into
// the last fade, half of 0 to 128 gives 64.
TEST_F(ActionsTest, FadesGoToFullZeroAndTheGivenOpacity) {
    auto node = stagedNode();
    node->setOpacity(100);
    node->runAction(
        engine::sequence({engine::fadeIn(0.2f), engine::fadeOut(0.2f), engine::fadeTo(0.2f, 128)}));
    runner_.step(12);
    EXPECT_EQ(node->getOpacity(), 255);
    runner_.step(12);
    EXPECT_EQ(node->getOpacity(), 0);
    runner_.step(6);
    EXPECT_EQ(node->getOpacity(), 64);
    runner_.step(6);
    EXPECT_EQ(node->getOpacity(), 128);
}

// Each call makes a new frame object, even for the same red value. The tests compare frames by
// pointer, so a picture that should count as the same one must be the same object, not a second
// call.
engine::SpriteFramePtr solidFrame(uint8_t red) {
    auto texture = std::make_shared<engine::Texture>(1, 1, std::vector<uint8_t>{red, 0, 0, 255});
    return engine::SpriteFrame::wholeTexture(texture);
}

TEST_F(ActionsTest, AnimateShowsEachFrameForItsDelayAndCanRestoreTheOriginal) {
    // Sprites are added to scene_ directly in this test, without going through stagedNode(), so
    // the scene has to be there first.
    if (!scene_) scene_ = runScene();
    auto original = solidFrame(9);
    std::vector<engine::SpriteFramePtr> frames = {solidFrame(0), solidFrame(1), solidFrame(2)};
    for (bool restore : {false, true}) {
        auto sprite = engine::Sprite::createWithSpriteFrame(original);
        scene_->addChild(sprite);
        // Three frames of 0.1 s played twice last 0.6 s. The steps below add up to 37 frames,
        // about 0.617 s, so the last three carry the animation over its end.
        auto animation = std::make_shared<engine::Animation>(frames, 0.1f, 2);
        animation->setRestoreOriginalFrame(restore);
        sprite->runAction(engine::animate(animation));
        runner_.step();
        EXPECT_EQ(sprite->getSpriteFrame(), frames[0]);
        runner_.step(6);  // 0.117 s
        EXPECT_EQ(sprite->getSpriteFrame(), frames[1]);
        runner_.step(15);  // 0.367 s: second loop
        EXPECT_EQ(sprite->getSpriteFrame(), frames[0]);
        runner_.step(12);  // 0.567 s
        EXPECT_EQ(sprite->getSpriteFrame(), frames[2]);
        runner_.step(3);
        // Only the moment of ending differs between the two rounds of the test: without restoring,
        // the last picture stays.
        EXPECT_EQ(sprite->getSpriteFrame(), restore ? original : frames[2]) << restore;
    }
}

struct AnimateSchedule {
    const char* name;
    std::vector<float> frames;
};

// Repeats the pattern until at least the given number of seconds is covered, so the result can run
// over by up to one frame. The pattern must not be empty and must add up to more than zero, or the
// loop could not work out an index or would never finish.
std::vector<float> cycled(std::initializer_list<float> pattern, double seconds) {
    std::vector<float> frames;
    double total = 0;
    for (size_t i = 0; total < seconds; ++i) {
        frames.push_back(*(pattern.begin() + i % pattern.size()));
        total += frames.back();
    }
    return frames;
}

// The scheduler leaves out the updates that cannot change an animation's picture. On every frame
// it must still show what stepping the same action by hand, update after update, shows.
TEST_F(ActionsTest, AnAnimateRunByTheSchedulerShowsWhatSteppingItByHandShowsOnEveryFrame) {
    if (!scene_) scene_ = runScene();
    std::vector<engine::SpriteFramePtr> pictures;
    for (uint8_t red = 0; red < 6; ++red) pictures.push_back(solidFrame(red));
    // The order lists indexes into pictures, so a number that occurs twice gives the same frame
    // object twice. Those repeats by pointer are what make a run of one picture.
    auto animation = [&](std::vector<int> order, float delay, unsigned loops = 1) {
        std::vector<engine::SpriteFramePtr> frames;
        for (int i : order) frames.push_back(pictures[i]);
        return std::make_shared<engine::Animation>(frames, delay, loops);
    };
    auto quarters = [&] { return animation({0, 1, 2, 3}, 0.25f); };
    // Stored as makers because each schedule needs fresh actions, two of each kind: one for the
    // scheduler and one to be stepped by hand.
    auto makers = std::vector<std::function<engine::ActionPtr()>>{
        // A marble's expression: 14 frames of 0.1 s, runs of the same picture.
        [&] {
            return engine::repeatForever(
                engine::animate(animation({0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 3, 3, 4, 0}, 0.1f)));
        },
        // A pit's underlay: a picture every 2 s.
        [&] {
            return engine::repeatForever(engine::animate(animation({0, 1, 2}, 2.0f)));
        },
        // Edges at whole quarters of one second, which frame times can fall just short of.
        [&] { return engine::repeatForever(engine::animate(quarters())); },
        [&] {
            return engine::repeatForever(
                engine::sequence({engine::animate(animation({5, 4, 3, 2, 1}, 1.0f / 60, 3)),
                                  engine::delayTime(0.01f), engine::animate(quarters())}));
        },
        [&] {
            auto restored = animation({1, 2, 3}, 0.05f, 2);
            restored->setRestoreOriginalFrame(true);
            // One round takes 0.3 + 0.07 = 0.37 s, so even two minutes need only about 330 of
            // these rounds. The count is finite but does not run out during the test.
            return engine::repeat(
                engine::sequence({engine::animate(restored), engine::delayTime(0.07f)}), 100000);
        },
    };
    // This is the largest float below 0.0625. The pattern 0.125, 0.0625, justShort, 2^-28 adds up
    // to exactly 0.25, so each edge of the quarters animation is approached to within 2^-28 s on
    // one frame and reached on the next.
    const float justShort = 0.0625f - 0x1p-28f;  // three frames end 2^-28 s before 0.25 s
    const AnimateSchedule schedules[] = {
        {"steady60", repeated(1.0f / 60, 60 * 120)},
        {"manyTinySteps", repeated(1.0f / 1200, 1200 * 20)},
        {"irregular", cycled({0.003f, 0.021f, 0.05f, 0.0007f, 0.2f, 0.0333f}, 90)},
        {"justShortOfEdges", cycled({0.125f, 0.0625f, justShort, 0x1p-28f}, 30)},
        {"spikes", cycled({1.0f / 60, 1.0f / 60, 0.7f, 1.0f / 30, 2.5f, 0.1f}, 120)},
    };
    for (const AnimateSchedule& schedule : schedules) {
        SCOPED_TRACE(schedule.name);
        std::vector<std::shared_ptr<engine::Sprite>> scheduled, byHand;
        std::vector<engine::ActionPtr> handActions;
        for (const auto& make : makers) {
            scheduled.push_back(engine::Sprite::createWithSpriteFrame(solidFrame(9)));
            scene_->addChild(scheduled.back());
            scheduled.back()->runAction(make());
            // Created with the scheduled sprite's own frame object. Another call of solidFrame(9)
            // would give a different pointer, and the comparison would fail before the first
            // picture change.
            byHand.push_back(
                engine::Sprite::createWithSpriteFrame(scheduled.back()->getSpriteFrame()));
            handActions.push_back(make());
            handActions.back()->startWithTarget(byHand.back().get());
        }
        int changes = 0;
        for (size_t frame = 0; frame < schedule.frames.size(); ++frame) {
            float dt = schedule.frames[frame];
            // The pictures are saved before anything steps, so that changes can be counted on the
            // side stepped by hand, independently of what the scheduler leaves out.
            std::vector<engine::SpriteFramePtr> before;
            for (const auto& sprite : byHand) before.push_back(sprite->getSpriteFrame());
            runner_.step(1, dt);
            for (size_t i = 0; i < makers.size(); ++i) {
                handActions[i]->step(dt);
                changes += byHand[i]->getSpriteFrame() != before[i];
                ASSERT_EQ(scheduled[i]->getSpriteFrame().get(), byHand[i]->getSpriteFrame().get())
                    << "animation " << i << ", frame " << frame + 1;
            }
        }
        // Guards against a comparison that passes only because nothing moved.
        EXPECT_GT(changes, 100) << "the pictures changed many times";
        // The sprites leave the scene before the next schedule starts, so their endless actions do
        // not go on through its frames.
        for (const auto& sprite : scheduled) sprite->removeFromParent();
    }
}

// A picture that follows itself is looked up once for its whole run. Each frame must still
// show the picture of the index that the elapsed time gives: position = t * frames * loops in
// float, as the animation has always shown them.
TEST_F(ActionsTest, ARunOfTheSamePictureShowsWhatEachOfItsFramesWould) {
    if (!scene_) scene_ = runScene();
    std::vector<engine::SpriteFramePtr> pictures;
    for (uint8_t red = 0; red < 5; ++red) pictures.push_back(solidFrame(red));
    // The three cases last 11.2, 10.5 and 11.25 s. The schedules last 12 s, so each case is
    // followed right to its end.
    struct Case {
        std::vector<int> order;
        float delay;
        unsigned loops;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 3, 3, 4, 0}, 0.1f, 8},  // runs across the loop seam
        {{2, 2, 2}, 0.05f, 70},                                 // one picture throughout
        {{1, 3, 3}, 0.25f, 15},
    };
    const AnimateSchedule schedules[] = {
        {"steady60", repeated(1.0f / 60, 60 * 12)},
        {"justShortOfEdges", cycled({0.125f, 0.0625f, 0.0625f - 0x1p-28f, 0x1p-28f}, 12)},
        {"spikes", cycled({1.0f / 60, 0.7f, 1.0f / 30, 0.1f}, 12)},
    };
    for (const AnimateSchedule& schedule : schedules) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(schedule.name) + ", " + std::to_string(c.order.size()) +
                         " frames");
            std::vector<engine::SpriteFramePtr> frames;
            for (int i : c.order) frames.push_back(pictures[i]);
            auto animation = std::make_shared<engine::Animation>(frames, c.delay, c.loops);
            auto sprite = engine::Sprite::createWithSpriteFrame(solidFrame(9));
            scene_->addChild(sprite);
            sprite->runAction(engine::animate(animation));
            const size_t total = frames.size() * c.loops;
            // The whole length, loops included: the index below counts through the frames of all
            // loops, not of one.
            const double span = animation->duration();
            double elapsed = 0;
            size_t lastIndex = 0, changes = 0;
            for (size_t frame = 0; frame < schedule.frames.size(); ++frame) {
                runner_.step(1, schedule.frames[frame]);
                elapsed += schedule.frames[frame];
                float t = elapsed >= span ? 1.0f : float(elapsed / span);
                // For the third case, 45 frames over 11.25 s, an elapsed 0.6 s gives t of about
                // 0.053 and a position of 2.4, so index 2. At the end t is 1 and the product
                // equals total, one past the last frame, hence the min. Keep the float
                // multiplication: done in double, it could land on the other side of an edge.
                size_t index = std::min(total - 1, size_t(t * float(total)));
                // Counts steps of the index, not of the picture, so it also rises inside a run and
                // in the case that has a single picture throughout.
                changes += index != lastIndex;
                lastIndex = index;
                ASSERT_EQ(sprite->getSpriteFrame(), frames[index % frames.size()])
                    << "frame " << frame << ", index " << index;
            }
            EXPECT_GT(changes, frames.size()) << "the loops came round";
            EXPECT_EQ(lastIndex, total - 1) << "the schedule ran to the end";
            sprite->removeFromParent();
        }
    }
}

// A repeat of one timed action restarts it in place when a round ends. Every frame must show
// what the plain loop shows: step, and on the end stop, start again and step the time left.
TEST_F(ActionsTest, ARepeatedTimedActionRestartsAsStoppingAndStartingItWould) {
    if (!scene_) scene_ = runScene();
    std::vector<engine::SpriteFramePtr> pictures;
    for (uint8_t red = 0; red < 3; ++red) pictures.push_back(solidFrame(red));
    auto restored = std::make_shared<engine::Animation>(pictures, 0.05f, 2);
    restored->setRestoreOriginalFrame(true);
    auto kept = std::make_shared<engine::Animation>(pictures, 0.1f);
    auto original = solidFrame(9);
    // Each maker is called three times per schedule, because the scheduler, the repeat stepped by
    // hand and the plain loop must not share an action's progress. The animations they capture are
    // shared between those actions.
    const std::vector<std::function<engine::FiniteActionPtr()>> parts = {
        [] { return engine::rotateBy(0.02f, 10); },  // the aim marker's spin
        [] { return engine::easeBackInOut(engine::rotateBy(0.3f, 45)); },
        [] {
            return engine::moveBy(0.07f, {3, -1});
        },
        [] { return engine::rotateBy(0, 5); },  // a round of no time: one per frame
        [&] { return engine::animate(restored); },
        [&] { return engine::animate(kept); },
    };
    const AnimateSchedule schedules[] = {
        {"steady60", repeated(1.0f / 60, 60 * 20)},
        {"manyTinySteps", repeated(1.0f / 1200, 1200 * 3)},
        {"irregular", cycled({0.003f, 0.021f, 0.05f, 0.0007f, 0.2f, 0.0333f}, 20)},
        {"spikes", cycled({1.0f / 60, 1.0f / 60, 0.7f, 1.0f / 30, 2.5f, 0.1f}, 30)},
    };
    for (const AnimateSchedule& schedule : schedules) {
        for (size_t p = 0; p < parts.size(); ++p) {
            SCOPED_TRACE(std::string(schedule.name) + ", action " + std::to_string(p));
            auto sprite = [&] {
                auto made = engine::Sprite::createWithSpriteFrame(original);
                scene_->addChild(made);
                return made;
            };
            // The three sprites start with the same frame object, so their pictures can be
            // compared by pointer from the first frame on.
            auto scheduled = sprite(), repeatByHand = sprite(), loopByHand = sprite();
            engine::Action* running = scheduled->runAction(engine::repeatForever(parts[p]()));
            auto repeat = engine::repeatForever(parts[p]());
            repeat->startWithTarget(repeatByHand.get());
            auto inner = parts[p]();
            auto startLoop = [&] { inner->startWithTarget(loopByHand.get()); };
            startLoop();
            int restarts = 0;
            bool restartedAll = false;
            double since = 0;
            for (size_t frame = 0; frame < schedule.frames.size(); ++frame) {
                float dt = schedule.frames[frame];
                runner_.step(1, dt);
                repeat->step(dt);
                // Spends the frame's time round by round. With a round of 0.02 s and a frame of
                // 0.05 s, the first step returns about 0.03, the second about 0.01, and the third
                // ends unfinished and leaves the loop, with two restarts made.
                for (float left = dt;;) {
                    float before = left;
                    left = inner->step(left);
                    if (!inner->isDone()) break;
                    inner->stop();
                    startLoop();
                    ++restarts;
                    // A round that took no time gives back what it was given. Without this exit,
                    // the rotateBy of duration 0 would keep the loop going forever within one
                    // frame.
                    if (left >= before) break;
                }
                // Once, the whole repeat starts again in the middle of a round.
                since += dt;
                // The three are restarted after the same frame and without a stop first, so the
                // check covers starting again over a round that is still running.
                if (!restartedAll && since > 0.51) {
                    restartedAll = true;
                    running->startWithTarget(scheduled.get());
                    repeat->startWithTarget(repeatByHand.get());
                    startLoop();
                }
                for (const auto& node : {scheduled, repeatByHand}) {
                    ASSERT_EQ(node->getRotation(), loopByHand->getRotation()) << "frame " << frame;
                    ASSERT_EQ(node->getPosition(), loopByHand->getPosition()) << "frame " << frame;
                    ASSERT_EQ(node->getSpriteFrame().get(), loopByHand->getSpriteFrame().get())
                        << "frame " << frame;
                }
            }
            EXPECT_GT(restarts, 5) << "rounds ended again and again";
            // Stopped, a restoring animation puts back the frame from before its last round.
            scheduled->stopAllActions();
            repeat->stop();
            inner->stop();
            for (const auto& node : {scheduled, repeatByHand})
                EXPECT_EQ(node->getSpriteFrame().get(), loopByHand->getSpriteFrame().get());
            for (const auto& node : {scheduled, repeatByHand, loopByHand}) node->removeFromParent();
        }
    }
}

}  // namespace

// Quiet animations sleep through the frames that only add to their elapsed time. Whatever
// happens around them (odd frame times, pauses, removals, restarts, reads, and all of it from
// callbacks in the middle of a tick), every sum, picture and callback must come out bit for bit
// as with a scheduler that steps every action on every frame.
class QuietSleepWorld {
public:
    // The animations and the stage are kept by reference and must outlive the world. The timer and
    // the callbacks capture this, so a world must stay at the address where it was built.
    QuietSleepWorld(bool sleep, unsigned seed,
                    const std::vector<std::shared_ptr<engine::Animation>>& animations,
                    engine::Node& stage)
        : animations_(animations), stage_(stage), random_(seed), scheduler_(sleep) {
        for (int i = 0; i < 10; ++i) {
            sprites_.push_back(engine::Sprite::createWithSpriteFrame(animations_[0]->frames()[0]));
            stage_.addChild(sprites_.back());
        }
        // Ten sprites take the seven kinds in turn, so kinds 0 to 2 start twice. This must come
        // before the timer is scheduled, because act() picks from tops_ and parts_ and cannot pick
        // from an empty list.
        for (size_t i = 0; i < sprites_.size(); ++i) start(i, i % kKinds);
        // The timer has a node of its own that is not in sprites_. Since act() changes only nodes
        // from that list, no pause or removal it makes is aimed at this timer.
        ops_ = engine::Node::create();
        stage_.addChild(ops_);
        scheduler_.schedule(
            ops_.get(), "ops",
            [this](float) {
                if (pick(4) == 0) act("timer");
            },
            0);
    }
    ~QuietSleepWorld() {
        // The stage is shared and outlives the world, so the nodes have to be taken off it here.
        for (auto& sprite : sprites_) sprite->removeFromParent(false);
        ops_->removeFromParent(false);
    }

    // Advances only this world's scheduler. The director and runner_ take no part, which allows
    // two worlds to run side by side on the same stage.
    void tick(float dt) { scheduler_.tick(dt); }
    // Some changes between frames too.
    void between() {
        if (pick(3) == 0) act("between");
    }
    size_t sleeping() const { return scheduler_.sleepingActionCount(); }

    // Everything that can be seen of the actions and their nodes, to compare with the other world.
    std::vector<std::string> state() const {
        std::vector<std::string> lines = log_;
        for (const auto& part : parts_) {
            lines.push_back(std::to_string(part->runCount()) + " " + bits(part->elapsedTotal()) +
                            (part->isDone() ? " done" : "") +
                            (part->isStopped() ? " stopped" : ""));
        }
        for (const auto& sprite : sprites_) {
            lines.push_back(std::to_string(frameIndex(sprite->getSpriteFrame().get())) + " " +
                            bits(sprite->getRotation()) + " " + bits(sprite->getPositionX()));
        }
        return lines;
    }

private:
    static constexpr size_t kKinds = 7;

    unsigned pick(unsigned n) { return random_() % n; }
    // Compares the raw bits, because printing with std::to_string would round to six decimals, and
    // == would treat 0.0 and -0.0 as equal and a NaN as unequal to itself. A float argument is
    // widened to double without loss.
    static std::string bits(double value) {
        uint64_t raw;
        std::memcpy(&raw, &value, sizeof raw);
        return std::to_string(raw);
    }
    // Turns a frame into a label: 100 times the animation's place in the list plus the frame's
    // place in it, from the first match. A picture used in several animations therefore gets one
    // label, and frame 0 of the fourth animation is 300 if none before holds it. The labels stay
    // distinct while an animation has at most 100 frames.
    int frameIndex(const engine::SpriteFrame* frame) const {
        for (size_t a = 0; a < animations_.size(); ++a) {
            const auto& frames = animations_[a]->frames();
            for (size_t f = 0; f < frames.size(); ++f) {
                if (frames[f].get() == frame) return int(a * 100 + f);
            }
        }
        return -1;
    }
    engine::FiniteActionPtr animation(size_t which) {
        auto action = engine::animate(animations_[which % animations_.size()]);
        // Kept apart from the action that contains it, so act() can stop or read an inner part
        // directly, also after the whole has ended or been removed.
        parts_.push_back(std::static_pointer_cast<engine::IntervalAction>(action));
        return action;
    }
    // The pointer is stored, not the text, so where must be a string literal or live as long as
    // the action.
    engine::FiniteActionPtr callback(const char* where) {
        return engine::callFunc([this, where] { act(where); });
    }
    void start(size_t sprite, size_t kind) {
        engine::ActionPtr action;
        switch (kind) {
            case 0:
                action = engine::repeatForever(animation(0));
                break;  // an expression
            case 1:
                action = engine::repeatForever(animation(1));
                break;  // a pit's slow loop
            case 2:
                action = animation(2);
                break;  // once, restoring
            case 3:
                action = engine::repeatForever(engine::sequence(
                    {animation(0), callback("sequence"), engine::delayTime(0.05f), animation(1)}));
                break;
            case 4:
                // Turns the node at each step that takes time, and so stands among the quiet
                // animations as an action with something to do.
                action = engine::repeatForever(engine::rotateBy(0.02f, 10));
                break;
            case 5:
                action = engine::repeat(engine::sequence({animation(3), callback("repeat")}), 4);
                break;
            default:
                action = engine::sequence(
                    {engine::moveBy(0.3f, {4, 1}), callback("moved"), animation(1)});
                break;
        }
        // Several kinds share a tag: 0, 3 and 6 have tag 0, 1 and 4 have tag 1, 2 and 5 have tag
        // 2. Finding or removing by tag on a sprite with several actions thus also tests which of
        // them is met first.
        action->setTag(int(kind % 3));
        // The lists only grow. Later changes can pick an action that has finished or was removed
        // long ago, and such uses must come out alike in both worlds as well.
        tops_.push_back(action);
        scheduler_.addAction(action, sprites_[sprite].get());
    }
    // One change, drawn from this world's own generator: both worlds draw alike for as long as
    // they behave alike.
    void act(const char* where) {
        engine::Node* sprite = sprites_[pick(unsigned(sprites_.size()))].get();
        // Copies: a start below adds to the lists.
        auto top = tops_[pick(unsigned(tops_.size()))];
        auto part = parts_[pick(unsigned(parts_.size()))];
        std::string line = where;
        switch (pick(12)) {
            case 0:
                sprite->pause();
                break;
            case 1:
                sprite->resume();
                break;
            case 2:
                scheduler_.removeAction(top.get());
                break;
            case 3:
                scheduler_.removeAllActions(sprite);
                break;
            case 4:
                scheduler_.removeActionByTag(int(pick(3)), sprite);
                break;
            case 5:
                scheduler_.forgetTarget(sprite);
                break;  // as a node that goes
            case 6:
            case 7:
                // The language leaves open which of the two draws comes first. That does no harm
                // here, because both worlds run this same code and only have to agree with each
                // other.
                start(size_t(pick(unsigned(sprites_.size()))), pick(kKinds));
                break;
            case 8:
                // Stops only the inner part. The action around it stays in the scheduler and has
                // to cope with a part that was ended from outside.
                part->stop();
                break;
            case 9:
                // Restarted in place while it runs (a composite abandons its part).
                if (engine::Action* found = scheduler_.getActionByTag(int(pick(3)), sprite))
                    found->startWithTarget(sprite);
                break;
            case 10:
                // The first time the sprite leaves the stage, the next time it comes back.
                // sprites_ keeps it alive in between.
                if (sprite->getParent()) {
                    sprite->removeFromParent(false);
                } else {
                    stage_.addChild(
                        std::static_pointer_cast<engine::Node>(sprite->shared_from_this()));
                }
                break;
            default:
                break;
        }
        // A read in the middle of the tick, before or after the part's own place in it.
        line += " " + bits(part->elapsedTotal()) + " " + bits(part->getElapsed());
        log_.push_back(line);
    }

    const std::vector<std::shared_ptr<engine::Animation>>& animations_;
    engine::Node& stage_;
    std::mt19937 random_;
    std::vector<std::shared_ptr<engine::Sprite>> sprites_;
    std::shared_ptr<engine::Node> ops_;
    std::vector<engine::ActionPtr> tops_;
    std::vector<std::shared_ptr<engine::IntervalAction>> parts_;
    std::vector<std::string> log_;
    // Last, so that it goes first: what it still runs is released before the nodes.
    engine::Scheduler scheduler_;
};

TEST_F(ActionsTest, SleepingQuietAnimationsMatchTheSchedulerThatStepsEveryFrame) {
    if (!scene_) scene_ = runScene();
    std::vector<engine::SpriteFramePtr> pictures;
    for (uint8_t red = 0; red < 6; ++red) pictures.push_back(solidFrame(red));
    auto animation = [&](std::vector<int> order, float delay, unsigned loops, bool restore) {
        std::vector<engine::SpriteFramePtr> frames;
        for (int i : order) frames.push_back(pictures[i]);
        auto made = std::make_shared<engine::Animation>(frames, delay, loops);
        made->setRestoreOriginalFrame(restore);
        return made;
    };
    // The positions matter: start() asks for these by number. They last 1.4, 6, 3 and 0.1 s, so
    // the first three have stretches without a new picture that are far longer than a frame, and
    // the last changes within a few frames.
    const std::vector<std::shared_ptr<engine::Animation>> animations = {
        animation({0, 0, 0, 0, 1, 1, 2, 0, 0, 0, 3, 3, 4, 0}, 0.1f, 1, false),
        animation({0, 1, 2}, 2.0f, 1, false),
        animation({1, 2, 2, 3}, 0.25f, 3, true),
        animation({5, 4, 4}, 1.0f / 60, 2, false),
    };
    // The neighbour below 2^-20 has its last bit at 2^-44, one place finer than the neighbour
    // above. A double holds multiples of 2^-43 exactly only up to 2^10 = 1024 s, so the two values
    // test sums on either side of what can be kept without rounding.
    const float belowGrid = std::nextafter(0x1p-20f, 0.0f);
    const float fineAboveGrid = std::nextafter(0x1p-20f, 1.0f);  // its last bit is 2^-43
    // Mostly game frames; now and then one whose bits a large running time cannot hold (too
    // short, denormal, infinite), one of no time, a negative one, and long ones that carry the
    // running time past its limit.
    // clang-format off
    const float odd[] = {1.0f / 30, 0.0125f, 0.7f, 0x1p-20f, belowGrid, fineAboveGrid, 1e-9f,
                         3.7e-11f, 1e-40f, 0.0f, -0.0f, -0.5f, 0x1p-30f, 100.0f, 250.0f,
                         std::numeric_limits<float>::infinity()};
    // Only times the running time can keep: it runs long past its limit.
    const float onGrid[] = {1.0f / 30, 0.7f, 0x1p-20f, fineAboveGrid, 100.0f, 250.0f};
    // clang-format on
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeds 5 and 6 draw their unusual frames from onGrid only, seeds 1 to 4 from the wider
        // list.
        const bool gridOnly = seed > 4;
        QuietSleepWorld sleeping(true, seed, animations, *scene_);
        QuietSleepWorld plain(false, seed, animations, *scene_);
        // The frame times have their own generator, separate from those inside the worlds. A world
        // that goes astray therefore cannot change the times that the other one gets.
        std::mt19937 frames(seed * 7919);
        size_t framesWithSleepers = 0;
        for (int frame = 0; frame < 1500; ++frame) {
            float dt = 1.0f / 60;
            if (frames() % 10 == 0) {
                dt = gridOnly ? onGrid[frames() % std::size(onGrid)]
                              : odd[frames() % std::size(odd)];
            }
            sleeping.tick(dt);
            plain.tick(dt);
            framesWithSleepers += sleeping.sleeping() > 0;
            // Confirms that the reference really steps everything. If it slept too, both sides
            // could share the same mistake.
            ASSERT_EQ(plain.sleeping(), 0u);
            ASSERT_EQ(sleeping.state(), plain.state()) << "frame " << frame << ", dt " << dt;
            // Done after the comparison and on both worlds, so the effect of a change is judged
            // after the following tick.
            sleeping.between();
            plain.between();
        }
        // Without this, the test would also pass with a scheduler that never put anything to
        // sleep.
        EXPECT_GT(framesWithSleepers, 500u) << "the quiet animations slept";
    }
}

// The same, one change at a time (made twice, 30 frames apart), between frames, from a timer, or
// from a callback that runs before or after the sleeper's place in the tick: each must leave the
// sleeper as the plain scheduler leaves it, on that frame and after.
TEST_F(ActionsTest, EachChangeToASleepingAnimationTakesEffectWhereThePlainStepWould) {
    if (!scene_) scene_ = runScene();
    std::vector<engine::SpriteFramePtr> pictures;
    for (uint8_t red = 0; red < 4; ++red) pictures.push_back(solidFrame(red));
    // The slow animation lasts 3 s and the quick one 0.1 s. At frame 50 (0.833 s) the slow one is
    // 0.733 s in, on its second picture; at frame 80 it is 1.233 s in, on its third.
    auto slow = std::make_shared<engine::Animation>(
        std::vector<engine::SpriteFramePtr>{pictures[0], pictures[1], pictures[2]}, 0.5f, 2);
    auto quick = std::make_shared<engine::Animation>(
        std::vector<engine::SpriteFramePtr>{pictures[3], pictures[2]}, 0.05f);
    // The values index placeNames and changeNames and bound the loops further down. A new entry
    // needs a name in the same position, and the last value must remain the loop's end.
    enum Place { kBetween, kTimer, kBefore, kAfter };
    enum Change { kPause, kLeave, kStopPart, kRestart, kRemove, kForget, kClear, kRead, kNone };
    // The long part sleeps by the first change; the second comes 30 frames later.
    const int kFirst = 50, kSecond = 80;
    struct World {
        std::shared_ptr<engine::Node> early, late;
        std::shared_ptr<engine::Sprite> sprite;
        engine::ActionPtr top;
        std::shared_ptr<engine::IntervalAction> first, second;
        std::vector<std::string> log;
        // Refers back to the world that holds it by plain reference. A shared pointer here would
        // form a cycle and the world would never be freed.
        std::function<void()> apply;
        std::unique_ptr<engine::Scheduler> scheduler;
        void note() {
            log.push_back(
                bits(first->elapsedTotal()) + " " + bits(second->elapsedTotal()) + " " +
                std::to_string(first->runCount()) + " " + std::to_string(second->runCount()) + " " +
                std::to_string(reinterpret_cast<uintptr_t>(sprite->getSpriteFrame().get())));
        }
        static std::string bits(double value) {
            uint64_t raw;
            std::memcpy(&raw, &value, sizeof raw);
            return std::to_string(raw);
        }
    };
    auto makeWorld = [&](bool sleep, Change change, Place place) {
        auto world = std::make_shared<World>();
        World& w = *world;
        w.scheduler = std::make_unique<engine::Scheduler>(sleep);
        w.apply = [&w, change, this] {
            engine::Node* node = w.sprite.get();
            switch (change) {
                case kPause:
                    // Applied twice, this pauses at the first change and resumes at the second, so
                    // sleeping must also survive a stretch of time that does not count. Leaving
                    // the stage below works the same way.
                    node->isPaused() ? node->resume() : node->pause();
                    break;
                case kLeave:
                    if (node->getParent()) {
                        node->removeFromParent(false);
                    } else {
                        scene_->addChild(w.sprite);
                    }
                    break;
                case kStopPart:
                    // The slow part, which is the one asleep when the first change arrives.
                    w.second->stop();
                    break;
                case kRestart:
                    w.top->startWithTarget(node);
                    break;
                case kRemove:
                    w.scheduler->removeAction(w.top.get());
                    break;
                case kForget:
                    w.scheduler->forgetTarget(node);
                    break;
                case kClear:  // as the director's reset
                    w.scheduler->clear();
                    break;
                default:
                    break;
            }
            w.note();  // a read in the middle of the tick
        };
        // The 0.001 s keeps the callback clear of a frame border: 0.8323 s lies between frame 49
        // (0.8167) and frame 50 (0.8333), so small rounding errors cannot move it. Adding the gap
        // of 0.5 s gives 1.3323 s, which falls on frame 80 in the same way.
        const float at = kFirst / 60.0f - 0.001f, gap = (kSecond - kFirst) / 60.0f;
        auto twice = [&] {
            return engine::sequence({engine::delayTime(at), engine::callFunc([&w] { w.apply(); }),
                                     engine::delayTime(gap),
                                     engine::callFunc([&w] { w.apply(); })});
        };
        w.early = engine::Node::create();
        w.late = engine::Node::create();
        w.sprite = engine::Sprite::createWithSpriteFrame(pictures[0]);
        for (auto node : {w.early, std::shared_ptr<engine::Node>(w.sprite), w.late})
            scene_->addChild(node);
        // Added ahead of the sprite's action so that its callback comes earlier in the tick. The
        // kAfter case adds it behind. The order of these calls sets the place, not the order of
        // the nodes on the stage.
        if (place == kBefore) w.scheduler->addAction(twice(), w.early.get());
        auto first = engine::animate(quick), second = engine::animate(slow);
        w.first = std::static_pointer_cast<engine::IntervalAction>(first);
        w.second = std::static_pointer_cast<engine::IntervalAction>(second);
        w.top = engine::repeatForever(engine::sequence({first, second}));
        w.scheduler->addAction(w.top, w.sprite.get());
        if (place == kAfter) w.scheduler->addAction(twice(), w.late.get());
        if (place == kTimer) {
            // The repeat count of 1 gives two calls in all, one gap apart, the same number of
            // changes as the other places make.
            w.scheduler->schedule(
                w.late.get(), "change", [&w](float) { w.apply(); }, gap, 1, at - gap);
        }
        return world;
    };
    const char* placeNames[] = {"between frames", "timer", "callback before", "callback after"};
    const char* changeNames[] = {"pause",  "leave the stage", "stop the part", "restart",
                                 "remove", "forget the node", "clear",         "read",
                                 "none"};
    for (int change = kPause; change <= kNone; ++change) {
        for (int place = kBetween; place <= kAfter; ++place) {
            SCOPED_TRACE(std::string(changeNames[change]) + ", " + placeNames[place]);
            auto sleeping = makeWorld(true, Change(change), Place(place));
            auto plain = makeWorld(false, Change(change), Place(place));
            size_t asleepBefore = 0;
            // 200 frames are 3.33 s and a round takes 3.1 s, so an undisturbed loop is also
            // followed into its next round.
            for (int frame = 1; frame <= 200; ++frame) {
                // Read before the tick that brings the first change. The expected value of 1 also
                // shows that the waiting sequences with their delays are not counted as sleepers.
                if (frame == kFirst) asleepBefore = sleeping->scheduler->sleepingActionCount();
                for (World* w : {sleeping.get(), plain.get()}) {
                    // Runs ahead of the tick, so the change lies between frame 49 and frame 50,
                    // and later between 79 and 80.
                    if (place == kBetween && (frame == kFirst || frame == kSecond)) w->apply();
                    w->scheduler->tick(1.0f / 60);
                    w->note();
                }
                ASSERT_EQ(sleeping->log, plain->log) << "frame " << frame;
            }
            EXPECT_EQ(asleepBefore, 1u) << "the long part slept when the change came";
            // Clearing takes away the scheduled second change.
            const bool once = change == kClear && place != kBetween;
            // One note per frame makes 200, and each change adds the one that apply() takes, so
            // two changes give 202.
            EXPECT_EQ(plain->log.size(), once ? 201u : 202u) << "the changes were made";
            for (World* w : {sleeping.get(), plain.get()}) {
                // The scheduler goes first, with the actions and callbacks it still holds, while
                // the nodes they refer to are still there.
                w->scheduler.reset();
                for (auto node : {w->early, std::shared_ptr<engine::Node>(w->sprite), w->late})
                    node->removeFromParent(false);
            }
        }
    }
}
