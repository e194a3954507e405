// Animations asleep through their quiet frames, against the scheduler that steps every action on
// every frame: uses of an action that the scheduler does not see coming (the same action on two
// nodes, a hand step, a new target, the scheduler going away) and frames it cannot count exactly.
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"

namespace {

using namespace coretest;

// Each call makes a new frame object. The log tells pictures apart by pointer, so the frames must
// be created once and shared by both worlds.
engine::SpriteFramePtr picture(uint8_t red) {
    auto texture = std::make_shared<engine::Texture>(1, 1, std::vector<uint8_t>{red, 0, 0, 255});
    return engine::SpriteFrame::wholeTexture(texture);
}

// Turns the exact bit pattern into text, so the smallest rounding difference shows in the log.
// NaN, which never equals itself as a number, can be compared this way too.
std::string bits(double value) {
    uint64_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    return std::to_string(raw);
}

// One scheduler of its own (sleeping or plain), two sprites and two helper nodes on the stage:
// `early` runs its actions before the sprites' in a tick, `late` after them.
struct World {
    // Held by pointer so that a scenario can destroy it in mid-run; code that uses it after that
    // has to check for null.
    std::unique_ptr<engine::Scheduler> scheduler;
    std::shared_ptr<engine::Sprite> sprites[2];
    std::shared_ptr<engine::Node> early, late;
    // `top` is the action handed to the scheduler. `part` is the timed action whose elapsed time,
    // run count and state go into the log, whoever steps it.
    engine::ActionPtr top;
    std::shared_ptr<engine::IntervalAction> part;
    std::vector<engine::SpriteFramePtr> pictures;
    std::vector<std::string> log;
    // The highest number of sleeping actions seen after a tick. It proves that a scenario really
    // put something to sleep.
    size_t mostAsleep = 0;

    // Writes the state of the watched part and the index of the picture on each sprite. A sprite
    // showing a frame outside `pictures` gets -1. Reading the part must not depend on whether it
    // sleeps, since both worlds have to write the same line.
    void note(const std::string& where) {
        std::string line = where + " " + bits(part->elapsedTotal()) + " " +
                           std::to_string(part->runCount()) + (part->isDone() ? " done" : "") +
                           (part->isStopped() ? " stopped" : "");
        for (const auto& sprite : sprites) {
            int shown = -1;
            for (size_t i = 0; i < pictures.size(); ++i) {
                if (sprite->getSpriteFrame() == pictures[i]) shown = int(i);
            }
            line += " " + std::to_string(shown);
        }
        log.push_back(line);
    }
    // A callback in the middle of the tick: `early`'s before the sprites, `late`'s after them.
    void at(engine::Node& node, float seconds, std::function<void(World&)> change) {
        // The callback keeps `this`, so a World must not move once an action is added; it is
        // therefore created on the heap. The note follows the change at once and so records a
        // state from the middle of the tick.
        scheduler->addAction(
            engine::sequence({engine::delayTime(seconds), engine::callFunc([this, change] {
                                  change(*this);
                                  note("callback");
                              })}),
            &node);
    }
};

struct Scenario {
    const char* name;
    // What runs on the sprites (and which timed part is watched); changes to come.
    std::function<void(World&)> setUp;
    // Before frame `frame`'s tick: changes between frames; returns the frame's time.
    std::function<float(World&, int frame)> before;
    int frames;
};

float steady(World&, int) {
    return 1.0f / 60;
}

class SleepingActionsTest : public StagedNodeTest {};

// Runs each scenario in two worlds, one whose scheduler may let actions sleep and one that steps
// them all. They get the same frames and the same changes, and their logs must agree line by line.
TEST_F(SleepingActionsTest, AnimationsAsleepFollowTheirActionWhereverItIsUsed) {
    if (!scene_) scene_ = runScene();
    const std::vector<engine::SpriteFramePtr> pictures = {picture(0), picture(1), picture(2),
                                                          picture(3)};
    // Half a second a picture: about 30 quiet frames each.
    auto slow = std::make_shared<engine::Animation>(
        std::vector<engine::SpriteFramePtr>{pictures[0], pictures[1], pictures[2]}, 0.5f, 2);
    // Keeps the part in a variable of its own before wrapping it, so that the log can follow it
    // while the repeat drives it.
    auto loopSlow = [slow](World& w) {
        w.part = std::static_pointer_cast<engine::IntervalAction>(engine::animate(slow));
        w.top = engine::repeatForever(w.part);
        w.scheduler->addAction(w.top, w.sprites[0].get());
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Frame 99 ends at 1.65 s and frame 100 at about 1.6667 s, so a delay of about 1.6657 s ends
    // inside frame 100, with a millisecond to spare for rounding. Pictures change every 30 frames,
    // at 90 and 120, so nothing is due nearby.
    const float change = 100 / 60.0f - 0.001f;  // in frame 100, while the part sleeps
    const Scenario scenarios[] = {
        {"one action on two sprites",
         [](World& w) {
             w.part = std::static_pointer_cast<engine::IntervalAction>(
                 engine::animate(std::make_shared<engine::Animation>(w.pictures, 0.5f, 3)));
             w.top = engine::repeatForever(w.part);
             w.scheduler->addAction(w.top, w.sprites[0].get());
             // The same object goes to both sprites, so there is one running time for two entries
             // and neither can be reckoned without the other.
             w.scheduler->addAction(w.top, w.sprites[1].get());
         },
         steady, 400},
        {"one part in two composites",
         [slow](World& w) {
             w.part = std::static_pointer_cast<engine::IntervalAction>(engine::animate(slow));
             w.top = engine::repeatForever(w.part);
             w.scheduler->addAction(w.top, w.sprites[0].get());
             // The sequence reaches the shared part after one second, about frame 60, when the
             // repeat on the first sprite has long been running it.
             w.scheduler->addAction(
                 engine::sequence({engine::delayTime(1.0f), w.part, engine::delayTime(0.2f)}),
                 w.sprites[1].get());
         },
         steady, 400},
        {"stepped by hand from a callback",
         [&](World& w) {
             loopSlow(w);
             w.at(*w.early, change, [](World& v) { v.top->step(1.0f / 60); });
             // Half a second later, in frame 130, a hand step of 0.3 s moves the part on by 18
             // frames' worth at once, so a wake-up reckoned earlier no longer fits.
             w.at(*w.late, change + 0.5f, [](World& v) { v.top->step(0.3f); });
         },
         steady, 300},
        {"its part started on the other sprite",
         [&](World& w) {
             loopSlow(w);
             // The part gets a new target while the repeat that contains it goes on running for
             // the first sprite. The scheduler is told nothing of this.
             w.at(*w.early, change, [](World& v) { v.part->startWithTarget(v.sprites[1].get()); });
         },
         steady, 300},
        {"its part stopped by hand, then the repeat stopped",
         [&](World& w) {
             loopSlow(w);
             // The inner part is stopped in frame 100 and the outer repeat a second later, in
             // frame 160, so for 60 frames a live repeat holds a stopped part.
             w.at(*w.late, change, [](World& v) { v.part->stop(); });
             w.at(*w.early, change + 1, [](World& v) { v.top->stop(); });
         },
         steady, 300},
        {"found by tag from a timer and stopped through the handle",
         [&](World& w) {
             loopSlow(w);
             w.top->setTag(7);
             // Interval 0, no repeats and a delay make this a single call in frame 100. Timers run
             // before actions, so the action is stopped before its turn in that tick.
             w.scheduler->schedule(
                 w.early.get(), "stop",
                 [&w](float) {
                     if (engine::Action* found = w.scheduler->getActionByTag(7, w.sprites[0].get()))
                         found->stop();
                     w.note("timer");
                 },
                 0, 0, change);
         },
         steady, 300},
        {"a finite repeat of a sequence read by a timer every frame",
         [slow](World& w) {
             w.part = std::static_pointer_cast<engine::IntervalAction>(engine::animate(slow));
             w.top = engine::repeat(engine::sequence({w.part, engine::delayTime(0.1f)}), 2);
             w.scheduler->addAction(w.top, w.sprites[0].get());
             w.scheduler->schedule(
                 w.early.get(), "read",
                 [&w](float) {
                     // The cast holds because `top` was made by engine::repeat, which is a finite
                     // action. The timer reads it ahead of the actions' turn, so a sleeping part
                     // has to report what it would have reached by the end of the previous frame.
                     auto* finite = static_cast<engine::FiniteTimeAction*>(w.top.get());
                     w.note(std::string("timer") + (finite->isDone() ? " over" : ""));
                 },
                 0);
         },
         steady, 450},
        {"paused before its place and resumed after it",
         [&](World& w) {
             loopSlow(w);
             // Both changes fall in frame 100, the pause registered ahead of the resume. At the
             // end of the tick the sprite looks as if it had never been paused, so comparing
             // states between ticks would miss it.
             w.at(*w.early, change, [](World& v) { v.sprites[0]->pause(); });
             w.at(*w.late, change, [](World& v) { v.sprites[0]->resume(); });
         },
         steady, 300},
        {"off the stage and back within one callback",
         [&](World& w) {
             loopSlow(w);
             w.at(*w.early, change, [](World& v) {
                 auto sprite = v.sprites[0];
                 // The parent must be read before the removal, which clears it. No clean-up is
                 // asked for, so the action stays with the sprite on its way out and back.
                 auto stage = sprite->getParent();
                 sprite->removeFromParent(false);
                 stage->addChild(sprite);
             });
         },
         steady, 300},
        {"removed and added again, and a copy started", loopSlow,
         [](World& w, int frame) {
             // The same object is out for the tick of frame 100 and is added again before frame
             // 101. The clone is not the watched part, so it shows in the log only through the
             // second sprite's picture.
             if (frame == 100) w.scheduler->removeAction(w.top.get());
             if (frame == 101) w.scheduler->addAction(w.top, w.sprites[0].get());
             if (frame == 140) w.scheduler->addAction(w.top->clone(), w.sprites[1].get());
             return 1.0f / 60;
         },
         300},
        {"a frame of NaN, then of infinity", loopSlow,
         [nan](World&, int frame) {
             // A sleeper that counts equal frames cannot account for a frame of NaN or infinity by
             // counting, so it must end up with the same bits as the action that was stepped.
             if (frame == 100) return nan;
             if (frame == 160) return std::numeric_limits<float>::infinity();
             return 1.0f / 60;
         },
         250},
        {"the largest frame", loopSlow,
         [](World&, int frame) {
             return frame == 100 ? std::numeric_limits<float>::max() : 1.0f / 60;
         },
         200},
        {"long sleeps across the running time's limit",
         [&](World& w) {
             // At 0.5 s a frame, each picture of 64 s stays for 128 frames, far longer than in the
             // other scenarios; 1100 frames cover 550 s.
             w.part = std::static_pointer_cast<engine::IntervalAction>(
                 engine::animate(std::make_shared<engine::Animation>(w.pictures, 64.0f, 4)));
             w.top = engine::repeatForever(w.part);
             w.scheduler->addAction(w.top, w.sprites[0].get());
         },
         [](World&, int) { return 0.5f; }, 1100},
        {"the scheduler goes while the part sleeps; stepped by hand after", loopSlow,
         [](World& w, int frame) {
             // Runs before the tick, so frame 100 already has none. The World still owns `top`,
             // which must have caught up with its skipped frames before the hand steps begin in
             // frame 101.
             if (frame == 100) w.scheduler.reset();
             if (frame > 100) {
                 w.top->step(1.0f / 60);
                 w.note("by hand");
             }
             return 1.0f / 60;
         },
         250},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Builds a world for the current scenario. The sleep flag is the only difference between
        // the two; each has its own nodes and actions, while the pictures and the scene are
        // shared.
        auto makeWorld = [&](bool sleep) {
            auto world = std::make_unique<World>();
            World& w = *world;
            w.scheduler = std::make_unique<engine::Scheduler>(sleep);
            w.pictures = pictures;
            w.early = engine::Node::create();
            for (auto& sprite : w.sprites)
                sprite = engine::Sprite::createWithSpriteFrame(pictures[3]);
            w.late = engine::Node::create();
            // The sprites are converted by hand because a braced list in a range-for needs a
            // single element type.
            for (auto node : {w.early, std::shared_ptr<engine::Node>(w.sprites[0]),
                              std::shared_ptr<engine::Node>(w.sprites[1]), w.late})
                scene_->addChild(node);
            scenario.setUp(w);
            return world;
        };
        auto sleeping = makeWorld(true);
        auto plain = makeWorld(false);
        // Frames count from 1, so that frame 100 ends at 100/60 s, which is what `change` relies
        // on.
        for (int frame = 1; frame <= scenario.frames; ++frame) {
            for (World* w : {sleeping.get(), plain.get()}) {
                const float dt = scenario.before(*w, frame);
                if (w->scheduler) {
                    w->scheduler->tick(dt);
                    w->mostAsleep = std::max(w->mostAsleep, w->scheduler->sleepingActionCount());
                }
                w->note("frame " + std::to_string(frame));
            }
            // The whole logs are compared, so lines written by callbacks and timers within the
            // tick count too. Logs only grow; after a first difference they can never agree again,
            // and further frames would add nothing.
            if (sleeping->log != plain->log) {
                EXPECT_EQ(sleeping->log.back(), plain->log.back()) << "frame " << frame;
                break;
            }
        }
        // Without this a scenario in which nothing ever slept would pass while comparing two
        // identical ways of stepping.
        EXPECT_GT(sleeping->mostAsleep, 0u) << "the part slept";
        EXPECT_EQ(plain->mostAsleep, 0u);
        for (World* w : {sleeping.get(), plain.get()}) {
            // The scheduler goes first, with the callbacks that point into this World. The nodes
            // then leave the scene, which later scenarios share. Resetting is harmless where a
            // scenario has already done it.
            w->scheduler.reset();
            for (auto node : {w->early, std::shared_ptr<engine::Node>(w->sprites[0]),
                              std::shared_ptr<engine::Node>(w->sprites[1]), w->late})
                node->removeFromParent(false);
        }
    }
}

}  // namespace
