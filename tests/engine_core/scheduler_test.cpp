/*
 * Pins down the scheduler's order and timing: which callbacks run in a tick, in what order, and
 * how often as frames grow long or short. Each case stages nodes, registers timers or actions,
 * steps the runner by a known number of frames and compares the recorded calls. Time is counted in
 * frames of 1/60 s unless a step passes its own length. The last cases change the schedule from
 * inside a running callback.
 */
#include <memory>

#include "CoreFixture.h"
#include "engine/Actions.h"
#include "engine/Scheduler.h"

namespace {

using engine::Node;
using namespace coretest;

using SchedulerTest = StagedNodeTest;

// Actions are started before the timers here, yet the timers run first. Within each kind `b` leads
// because it was registered first, although `a` was staged first. The one-second delay keeps each
// action to a single entry in this step.
TEST_F(SchedulerTest, TimersRunInFirstScheduledOrderThenActionsInStartOrder) {
    auto a = stagedNode();
    auto b = stagedNode();
    std::vector<std::string> order;
    b->runAction(engine::repeatForever(engine::sequence(
        {engine::callFunc([&] { order.push_back("action b"); }), engine::delayTime(1)})));
    a->runAction(engine::repeatForever(engine::sequence(
        {engine::callFunc([&] { order.push_back("action a"); }), engine::delayTime(1)})));
    b->schedule("t", [&](float) { order.push_back("timer b"); });
    a->schedule("t", [&](float) { order.push_back("timer a"); });
    // Rescheduling keeps the place of first scheduling.
    b->schedule("t", [&](float) { order.push_back("timer b2"); });
    runner_.step();
    EXPECT_EQ(order, (std::vector<std::string>{"timer b2", "timer a", "action b", "action a"}));
}

TEST_F(SchedulerTest, IntervalTimerFiresOnTimeAndALongFrameFiresOnceCarryingTheRest) {
    auto node = stagedNode();
    std::vector<float> calls;
    node->schedule(
        "half", [&](float elapsed) { calls.push_back(elapsed); }, 0.5f);
    // 29 frames are about 0.483 s, just short of the interval; the thirtieth completes 0.5 s.
    runner_.step(29);
    EXPECT_TRUE(calls.empty());
    runner_.step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 0.5f, 1e-4f);
    runner_.step(30);
    EXPECT_EQ(calls.size(), 2u) << "60 frames of 1/60 s are a full second";

    calls.clear();
    // The frame covers two whole intervals but makes one call, which gets the full 1.25 s. The
    // remaining 0.25 s is kept: the next 0.125 s brings 0.375 s, too little, and another 0.125 s
    // reaches 0.5 s.
    runner_.step(1, 1.25f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 1.25f, 1e-4f);
    runner_.step(1, 0.125f);
    EXPECT_EQ(calls.size(), 1u);
    runner_.step(1, 0.125f);
    EXPECT_EQ(calls.size(), 2u) << "0.25 s carried over plus 0.25 s make the next interval";
}

TEST_F(SchedulerTest, RepeatAndDelayGiveExactlyThatManyCalls) {
    auto node = stagedNode();
    std::vector<uint64_t> frames;
    // Two repeats mean three calls. The delay of 0.5 s is 30 frames and comes before the first
    // interval of 6, so the calls fall in frames 36, 42 and 48, after which the key is gone.
    director().scheduler().schedule(
        node.get(), "thrice", [&](float) { frames.push_back(director().getTotalFrames()); }, 0.1f,
        2, 0.5f);
    runner_.runFor(2);
    EXPECT_EQ(frames, (std::vector<uint64_t>{36, 42, 48}));
    EXPECT_FALSE(node->isScheduled("thrice"));

    int once = 0;
    node->scheduleOnce(
        "once", [&](float) { ++once; }, 0.25f);
    runner_.runFor(1);
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, PauseHoldsTheNodesTimersAndActionsButNotItsChildren) {
    auto node = stagedNode();
    auto child = Node::create();
    node->addChild(child);
    int nodeTicks = 0, childTicks = 0;
    node->schedule("t", [&](float) { ++nodeTicks; });
    child->schedule("t", [&](float) { ++childTicks; });
    node->runAction(engine::moveTo(1, {60, 0}));

    runner_.step(15);
    // Pausing acts on this node alone. It stands at 15 after 15 frames, while the child goes on to
    // 45 ticks; 45 more frames after resuming complete the 60 of the move.
    node->pause();
    runner_.step(30);
    EXPECT_EQ(nodeTicks, 15);
    EXPECT_EQ(childTicks, 45);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3f);

    node->resume();
    runner_.step(45);
    EXPECT_EQ(nodeTicks, 60);
    EXPECT_EQ(node->getPositionX(), 60) << "resumed where it stood and finished on the target";
}

TEST_F(SchedulerTest, RemovedDuringATickNeverRunsAgainAddedRunsNextTick) {
    auto node = stagedNode();
    auto other = stagedNode();
    std::vector<std::string> calls;
    node->schedule("killer", [&](float) {
        calls.push_back("killer");
        other->unschedule("victim");
        other->stopAllActions();
        // Runs on every tick. In the first tick the key is new and waits; in the second it
        // replaces a timer that already has its place, so the newcomer still runs in that tick.
        node->schedule("newcomer", [&](float) { calls.push_back("newcomer"); });
    });
    other->schedule("victim", [&](float) { calls.push_back("victim"); });
    other->runAction(engine::callFunc([&] { calls.push_back("victim action"); }));
    runner_.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"killer"}));
    runner_.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"killer", "killer", "newcomer"}));
}

TEST_F(SchedulerTest, CallbackReplacingItsOwnKeyIsSafe) {
    auto node = stagedNode();
    int first = 0, second = 0;
    auto replacement = [&](float) { ++second; };
    // The replacement is captured by value, so the running closure owns a copy. Scheduling its own
    // key replaces the very entry being called, and the new callback starts on the next tick: one
    // call of the first, two of the second in three steps.
    node->schedule("self", [&, replacement](float) {
        ++first;
        node->schedule("self", replacement);
    });
    runner_.step(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    int chained = 0;
    // The closure refers to the variable that holds it, so `chain` must stay in scope while steps
    // are run. Calls one and two schedule the key again and the third does not; five steps would
    // reveal a fourth.
    std::function<void(float)> chain = [&](float) {
        if (++chained < 3) node->scheduleOnce("chain", chain, 0);
    };
    node->scheduleOnce("chain", chain, 0);
    runner_.step(5);
    EXPECT_EQ(chained, 3) << "a finished one-shot can schedule its key again from inside";
}

}  // namespace
