/*
 * Runs the director frame by frame without a window and checks what it promises to scenes, layers
 * and stored settings. The tests build a small scene, then drive it with the fixture's runner_,
 * which steps frames and injects touches and keys, and read the outcome from counters, logs or the
 * director itself. Much of what is checked is timing: scene changes land at the end of a tick,
 * posted tasks wait for a frame, and settings reach the file when a frame or event ends. A test
 * therefore has to step before it looks for such an effect. The rest covers fitting the design
 * area into a window, touch order and the millisecond clock.
 */
#include <thread>

#include "CoreFixture.h"
#include "engine/Actions.h"
#include "engine/Clock.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

using engine::Layer;
using engine::Node;
using engine::Scene;
using engine::Vec2;
using namespace coretest;

class DirectorTest : public EngineTest {};

// --- Scene stack ----------------------------------------------------------------------------

TEST_F(DirectorTest, ReplaceTakesEffectAtTheEndOfTheTickAndCleansTheOldScene) {
    auto first = runScene();
    EXPECT_EQ(director().getRunningScene(), first.get());
    EXPECT_TRUE(first->isRunning());
    auto second = Scene::create();
    Scene* seenByLaterTimer = nullptr;
    auto asker = Node::create();
    auto watcher = Node::create();
    first->addChild(asker);
    first->addChild(watcher);
    // Both timers are due in the same tick, and asker was added first, so watcher looks at the
    // running scene after the replacement has been requested.
    asker->scheduleOnce(
        "go", [&](float) { director().replaceScene(second); }, 0);
    watcher->scheduleOnce(
        "look", [&](float) { seenByLaterTimer = director().getRunningScene(); }, 0);
    int firstTicks = 0;
    first->schedule("tick", [&](float) { ++firstTicks; });

    runner_.step();
    EXPECT_EQ(seenByLaterTimer, first.get()) << "the change waits for the end of the tick";
    EXPECT_EQ(director().getRunningScene(), second.get());
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_FALSE(first->isScheduled("tick")) << "a replaced scene is cleaned up";
    // A replaced scene is not kept for a later return, so nothing is left waiting on the stack.
    EXPECT_EQ(director().sceneStackDepth(), 0u);
}

TEST_F(DirectorTest, PushedOverSceneWaitsAndPopResumesItExactlyWhereItStood) {
    auto game = runScene();
    auto marble = Node::create();
    game->addChild(marble);
    // Sixty units in one second is one unit per frame at 60 frames a second, so distances below
    // can be read as frame counts.
    marble->runAction(engine::moveTo(1, {60, 0}));
    runner_.step(15);

    auto shop = Scene::create();
    director().pushScene(shop);
    // The depth counts the push at once, although the running scene changes only at the end of the
    // next tick.
    EXPECT_EQ(director().sceneStackDepth(), 1u);
    runner_.step();  // the push lands at the end of this frame's tick
    // Read after the step, because the game still ticks, and the marble still moves, in the frame
    // in which the push lands.
    float stoodAt = marble->getPositionX();
    EXPECT_EQ(director().getRunningScene(), shop.get());
    EXPECT_FALSE(game->isRunning());
    runner_.step(60);
    EXPECT_EQ(marble->getPositionX(), stoodAt);

    director().popScene();
    runner_.step();
    EXPECT_EQ(director().getRunningScene(), game.get());
    EXPECT_FALSE(shop->isRunning());
    EXPECT_EQ(director().sceneStackDepth(), 0u);
    // The pop took effect at the end of the previous step, too late for the game to tick in it, so
    // these 30 frames move the marble exactly 30 units.
    runner_.step(30);
    EXPECT_NEAR(marble->getPositionX(), stoodAt + 30, 1e-3f);
}

// Both requests arrive before a tick ends, so they cancel out. The game must not be stopped or
// cleaned up on the way: its timer survives and fires in both frames.
TEST_F(DirectorTest, PushAndPopInOneFrameLeaveTheSceneRunningUntouched) {
    auto game = runScene();
    int ticks = 0;
    game->schedule("tick", [&](float) { ++ticks; });
    director().pushScene(Scene::create());
    director().popScene();
    runner_.step(2);
    EXPECT_EQ(director().getRunningScene(), game.get());
    EXPECT_TRUE(game->isScheduled("tick"));
    EXPECT_EQ(ticks, 2);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheApplication) {
    runScene();
    EXPECT_FALSE(director().isEnding());
    // Ending is visible straight after the pop, with no step in between.
    director().popScene();
    EXPECT_TRUE(director().isEnding());
}

TEST_F(DirectorTest, StoppedFrameLoopNeitherTicksNorDrawsButStillRunsPostedTasks) {
    auto scene = runScene();
    auto probe = std::make_shared<ProbeNode>();
    scene->addChild(probe);
    int ticks = 0;
    probe->schedule("tick", [&](float) { ++ticks; });
    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    runner_.step();
    director().stopAnimation();
    bool taskRan = false;
    director().runOnMainThread([&] { taskRan = true; });
    // Five frames pass while stopped, yet the tick and draw counts stay at 1 from the earlier
    // step. Only the posted task gets through.
    runner_.step(5);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(probe->drawCount, 1);
    EXPECT_TRUE(taskRan);
    director().startAnimation();
    runner_.step();
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(probe->drawCount, 2);
}

TEST_F(DirectorTest, TasksFromOtherThreadsRunOnTheMainThreadInOrder) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i) {
            // i is captured by value because the task runs long after the loop has moved on; the
            // vectors are captured by reference and outlive the tasks.
            director().runOnMainThread([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        }
    });
    // Joining first means all 50 tasks are queued before the frame runs, and the poster can no
    // longer touch anything the main thread reads. The empty check then shows that posting does
    // not run a task on the spot.
    poster.join();
    EXPECT_TRUE(order.empty());
    runner_.step();
    ASSERT_EQ(order.size(), 50u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());

    int nested = 0;
    // The outer task runs in the first step and only then queues the inner one. Running it in the
    // same frame would let a task that keeps reposting itself hold the frame forever.
    director().runOnMainThread([&] { director().runOnMainThread([&] { ++nested; }); });
    runner_.step();
    EXPECT_EQ(nested, 0) << "a task posted by a task waits for the next frame";
    runner_.step();
    EXPECT_EQ(nested, 1);
}

TEST_F(DirectorTest, ResetDropsTheOldWorldAndPointsServicesAtTheNewFolders) {
    auto old = runScene();
    int ticks = 0;
    old->schedule("tick", [&](float) { ++ticks; });
    // Frame size and animation are moved off their defaults so that the checks after the reset can
    // see them restored.
    director().setFrameSize({300, 300});
    director().stopAnimation();

    auto folder = engine::freshTestFolder("engine_core/reset-target");
    // Starting at 42 seconds makes this clock recognisable when the director is asked for its time
    // below.
    auto clock = std::make_shared<engine::VirtualClock>(engine::WallTime{42, 0});
    director().reset({"/nonexistent-assets", folder, clock});
    EXPECT_FALSE(old->isRunning());
    EXPECT_FALSE(old->isScheduled("tick"));
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(director().getFrameSize(), (engine::Size{1024, 600}));
    EXPECT_EQ(director().clock().now().seconds, 42);
    EXPECT_EQ(director().userDefault().file(), folder / "settings.json");
    EXPECT_EQ(director().fileUtils().writablePath(), folder);
    EXPECT_EQ(director().getAnimationInterval(), 1.0 / 60);
    // old is still held by this test, so its timer staying silent shows that it was unscheduled,
    // not merely destroyed.
    runner_.step(3);
    EXPECT_EQ(ticks, 0);
}

// --- Resolution -----------------------------------------------------------------------------

struct WindowCase {
    // Becomes the suffix of the test's name, so it must be unique and use only letters, digits or
    // underscores.
    const char* name;
    engine::Size window;
    // The smaller of width / 1024 and height / 600, so the whole design fits. For 1280 by 720
    // these are 1.25 and 1.2, giving 1.2 and a width of 1228.8; the 51.2 pixels left over are
    // split into two bands of 25.6.
    float scale;
    // Where the design area lands, in window pixels measured from the top-left corner.
    engine::Rect area;
};

class ViewportTest : public EngineTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ViewportTest, ShowAllFitsTheDesignAreaAndConvertsBothWays) {
    const WindowCase& c = GetParam();
    director().setFrameSize(c.window);
    const engine::Viewport& view = director().viewport();
    EXPECT_NEAR(view.scale, c.scale, 1e-5f);
    EXPECT_NEAR(view.pixels.minX(), c.area.minX(), 1e-3f);
    EXPECT_NEAR(view.pixels.minY(), c.area.minY(), 1e-3f);
    EXPECT_NEAR(view.pixels.size.width, c.area.size.width, 1e-3f);
    EXPECT_NEAR(view.pixels.size.height, c.area.size.height, 1e-3f);

    // The window's top-left pixel of the design area is the design's upper-left corner.
    Vec2 upperLeft = director().convertToGL({c.area.minX(), c.area.minY()});
    // Window y grows downwards and design y upwards, so the area's top edge maps to 600 and its
    // bottom edge to 0.
    EXPECT_NEAR(upperLeft.x, 0, 1e-3f);
    EXPECT_NEAR(upperLeft.y, 600, 1e-3f);
    Vec2 lowerRight = director().convertToGL({c.area.maxX(), c.area.maxY()});
    EXPECT_NEAR(lowerRight.x, 1024, 1e-3f);
    EXPECT_NEAR(lowerRight.y, 0, 1e-3f);
    // The bands on opposite sides are equal, so the window's centre is the design's centre in
    // every case.
    Vec2 centre = director().convertToGL({c.window.width / 2, c.window.height / 2});
    EXPECT_NEAR(centre.x, 512, 1e-3f);
    EXPECT_NEAR(centre.y, 300, 1e-3f);
    for (Vec2 p : {Vec2{100, 50}, Vec2{1000, 590}}) {
        Vec2 back = director().convertToGL(director().convertToView(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // The visible size is in design units and stays the same whatever the window, bands included.
    EXPECT_EQ(director().getVisibleSize(), (engine::Size{1024, 600}));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ViewportTest,
    ::testing::Values(WindowCase{"tallBandsTopAndBottom", {1024, 768}, 1, {0, 84, 1024, 600}},
                      WindowCase{"wideBandsLeftAndRight", {1280, 600}, 1, {128, 0, 1024, 600}},
                      WindowCase{"scaledUp", {1280, 720}, 1.2f, {25.6f, 0, 1228.8f, 720}},
                      WindowCase{"scaledDown", {512, 400}, 0.5f, {0, 50, 512, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Touches and the back key -------------------------------------------------------------

class RecordingLayer : public Layer {
public:
    // The layers of a test share one log by reference, which is what records the order in which
    // different layers are called. The log must outlive the calls.
    RecordingLayer(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {
        setTouchEnabled(true);
    }
    void onTouchesBegan(const engine::Touches& touches) override { note("began", touches); }
    void onTouchesMoved(const engine::Touches& touches) override { note("moved", touches); }
    void onTouchesEnded(const engine::Touches& touches) override { note("ended", touches); }
    void keyBackClicked() override { log_.push_back(name_ + " back"); }
    void keyPressed(char key) override { log_.push_back(name_ + " key " + key); }

    // Copies of the touches in the latest event, so a test can inspect them after the handler has
    // returned.
    std::vector<engine::Touch> lastTouches;
    std::function<void()> onBegan;

private:
    void note(const char* phase, const engine::Touches& touches) {
        log_.push_back(name_ + " " + phase);
        lastTouches.clear();
        for (const engine::Touch* t : touches) lastTouches.push_back(*t);
        // The hook runs after the entry is logged, so a handler that changes other layers still
        // leaves its own trace. Calling an empty std::function would throw, hence the first test;
        // phase is made a string because comparing char pointers would compare addresses.
        if (onBegan && std::string(phase) == "began") onBegan();
    }
    std::string name_;
    std::vector<std::string>& log_;
};

class TouchTest : public EngineTest {
protected:
    std::shared_ptr<RecordingLayer> layer(const std::string& name) {
        return std::make_shared<RecordingLayer>(name, log_);
    }
    std::vector<std::string> log_;
};

// Delivery is the reverse of drawing order: overlay is drawn after its parent front, so it hears
// first, and back at -1 hears last. No layer swallows the touch, and deaf, though foremost,
// neither logs nor blocks it.
TEST_F(TouchTest, EveryEnabledLayerHearsEachTouchFrontMostFirst) {
    auto scene = runScene();
    auto middle = layer("middle");
    auto front = layer("front");
    auto back = layer("back");
    auto overlay = layer("overlay");  // a child of the front layer, so drawn after it
    auto deaf = layer("deaf");
    deaf->setTouchEnabled(false);
    scene->addChild(middle, 0);
    scene->addChild(front, 1);
    scene->addChild(back, -1);
    scene->addChild(deaf, 2);
    front->addChild(overlay);

    runner_.touchDown({10, 20});
    EXPECT_EQ(log_, (std::vector<std::string>{"overlay began", "front began", "middle began",
                                              "back began"}));
}

TEST_F(TouchTest, TouchesCarryCurrentPreviousAndStartLocations) {
    auto scene = runScene();
    auto pad = layer("pad");
    scene->addChild(pad);
    runner_.touchDown({10, 20}, 3);
    ASSERT_EQ(pad->lastTouches.size(), 1u);
    EXPECT_EQ(pad->lastTouches[0].id, 3);
    // A new touch has no history, so its previous location equals its current one.
    EXPECT_EQ(pad->lastTouches[0].getPreviousLocation(), (Vec2{10, 20}));

    // A second finger stays down at a distance, so the move of touch 3 must be reported without
    // it.
    runner_.touchDown({500, 500}, 4);
    runner_.touchMove({30, 25}, 3);
    ASSERT_EQ(pad->lastTouches.size(), 1u) << "only the touch that changed is reported";
    EXPECT_EQ(pad->lastTouches[0].getLocation(), (Vec2{30, 25}));
    EXPECT_EQ(pad->lastTouches[0].getPreviousLocation(), (Vec2{10, 20}));
    // The delta is current minus previous: 30 - 10 and 25 - 20.
    EXPECT_EQ(pad->lastTouches[0].getDelta(), (Vec2{20, 5}));
    runner_.touchMove({40, 40}, 3);
    runner_.touchUp({45, 50}, 3);
    EXPECT_EQ(pad->lastTouches[0].getLocation(), (Vec2{45, 50}));
    // The previous location follows the last move, while the start location stays at the first
    // contact.
    EXPECT_EQ(pad->lastTouches[0].getPreviousLocation(), (Vec2{40, 40}));
    EXPECT_EQ(pad->lastTouches[0].getStartLocation(), (Vec2{10, 20}));
    // Touch 4 was never lifted, so one touch remains.
    EXPECT_EQ(director().activeTouchCount(), 1u);

    director().touchesMoved({{3, {1, 1}}});  // already lifted: ignored
    EXPECT_EQ(log_.back(), "pad ended");
}

TEST_F(TouchTest, AHandlerCanSilenceOrRemoveLayersStillToBeAsked) {
    auto scene = runScene();
    auto behind = layer("behind");
    auto removed = layer("removed");
    auto dialog = layer("dialog");
    scene->addChild(behind, 0);
    scene->addChild(removed, 1);
    scene->addChild(dialog, 2);
    dialog->onBegan = [&] {
        behind->setTouchEnabled(false);
        removed->removeFromParent();
        // With the parent's hold gone too, dropping this reference can destroy the layer while the
        // touch is still being handed out, so delivery must not rely on the layers it has yet to
        // reach being alive.
        removed.reset();
    };
    runner_.touchDown({1, 1});
    EXPECT_EQ(log_, (std::vector<std::string>{"dialog began"}));
}

TEST_F(TouchTest, BackKeyGoesToKeypadLayersFrontMostFirst) {
    auto scene = runScene();
    auto menu = layer("menu");
    auto dialog = layer("dialog");
    auto plain = layer("plain");
    menu->setKeypadEnabled(true);
    dialog->setKeypadEnabled(true);
    scene->addChild(menu, 0);
    scene->addChild(dialog, 5);
    // plain lies in front of the others but never enables its keypad, so it hears nothing. Each
    // key goes on to menu after dialog instead of stopping at the first layer.
    scene->addChild(plain, 9);
    runner_.backKey();
    director().keyPressed('3');
    EXPECT_EQ(log_,
              (std::vector<std::string>{"dialog back", "menu back", "dialog key 3", "menu key 3"}));
}

// --- Clock --------------------------------------------------------------------------------

TEST(MillisecondClock, WrapsInSignedThirtyTwoBits) {
    // The 123,999 microseconds count as 123 ms: the part below a millisecond is dropped, not
    // rounded.
    engine::VirtualClock clock({1'700'000'000, 123'999});
    // 1,700,000,000,123 ms modulo 2^32, read as a signed value.
    EXPECT_EQ(engine::millisecondClock(clock), -807049093);
    int32_t before = engine::millisecondClock(clock);
    clock.advanceMicroseconds(1'500'000);
    // Subtracting as unsigned wraps by definition, so the elapsed time is right even when the
    // counter passes its limit between readings; signed overflow would be undefined.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(engine::millisecondClock(clock)) -
                                   static_cast<uint32_t>(before)),
              1500);
}

TEST_F(DirectorTest, HeadlessFramesMoveTheVirtualClockWithoutDrift) {
    int32_t start = engine::millisecondClock(director().clock());
    // A frame lasts 16,666.67 microseconds. Dropping the fraction every time would give 600 x
    // 16,666 = 9,999,600, short of the ten seconds expected.
    runner_.step(600);
    EXPECT_EQ(engine::millisecondClock(director().clock()) - start, 10'000);
}

}  // namespace

namespace {

// A layer that stores a counter each time a touch ends.
class CountingLayer : public Layer {
public:
    void onTouchesEnded(const engine::Touches&) override {
        auto& settings = engine::Director::instance().userDefault();
        for (int i = 0; i < 2; ++i) {
            // Stores and flushes twice per ended touch, so a write for each flush would show up as
            // two in the write count.
            settings.setIntegerForKey("taps", ++taps);
            settings.flush();
        }
    }
    int taps = 0;
};

// Whatever a frame or an input event stores goes to the file once, when it ends: a kill
// afterwards loses none of it, and a frame that stores nothing writes nothing.
TEST_F(DirectorTest, SettingsStoredDuringAFrameOrAnEventAreWrittenOnceAtItsEnd) {
    auto scene = runScene();
    auto& settings = director().userDefault();
    const std::filesystem::path file = settings.file();
    int ticks = 0;
    scene->schedule("store", [&](float) {
        // Of the four frames stepped, only the second and fourth store. The last value stored is 4
        // * 10 + 2 = 42.
        if (++ticks % 2 == 1) return;  // every other frame stores nothing
        for (int i = 0; i < 3; ++i) {
            settings.setIntegerForKey("ticks", ticks * 10 + i);
            settings.flush();
        }
    });
    auto layer = std::make_shared<CountingLayer>();
    layer->setTouchEnabled(true);
    scene->addChild(layer);

    // Counts are compared with this baseline, so writes made before it do not matter.
    const size_t before = settings.writeCount();
    runner_.step(4);
    EXPECT_EQ(settings.writeCount(), before + 2) << "two frames stored something";
    // A second UserDefault opened on the same file shows what has reached the disk, not what the
    // director's own object holds in memory.
    EXPECT_EQ(engine::UserDefault(file).getIntegerForKey("ticks"), 42);

    runner_.tap({10, 10});
    EXPECT_EQ(settings.writeCount(), before + 3) << "one write for the whole tap";
    EXPECT_EQ(engine::UserDefault(file).getIntegerForKey("taps"), 2);
    EXPECT_FALSE(settings.hasPendingFlush());
}

}  // namespace
