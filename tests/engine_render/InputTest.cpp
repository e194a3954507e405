// SDL events to touches and keys: letterbox mapping, the wheel pinch, keys and the lifecycle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Layer.h"
#include "engine/sdl/InputMapper.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::sdl::InputMapper;
using Request = InputMapper::Request;

// Feeds hand-made SDL events to an InputMapper and checks both ways out of it: touches and back
// keys that arrive at a layer of the running scene, and the Request returned to the caller. The
// layer notes each touch callback as a Seen entry, a phase letter with the ids and places of its
// touches, so a test can compare the whole sequence. Places are in the design space of 1024 by 600
// with y upwards, whereas SDL counts y downwards. The mapper needs its window geometry before it
// can place anything, which SetUp provides.
struct Seen {
    char phase;
    std::vector<std::pair<int, Vec2>> touches;
};

// Takes part in the scene like a game's layer, but only keeps a record. Touches and keys are
// switched on in the constructor, so the fixture just has to add it to the scene.
class RecordingLayer : public engine::Layer {
public:
    RecordingLayer() {
        setTouchEnabled(true);
        setKeypadEnabled(true);
    }
    void onTouchesBegan(const engine::Touches& t) override { record('b', t); }
    void onTouchesMoved(const engine::Touches& t) override { record('m', t); }
    void onTouchesEnded(const engine::Touches& t) override { record('e', t); }
    void keyBackClicked() override { ++backKeys; }

    std::vector<Seen> seen;
    int backKeys = 0;

private:
    // Copies id and place instead of keeping the pointers, so an entry still shows the moment of
    // its event after the touch has moved on.
    void record(char phase, const engine::Touches& touches) {
        Seen entry{phase, {}};
        for (const engine::Touch* touch : touches)
            entry.touches.push_back({touch->id, touch->location});
        seen.push_back(entry);
    }
};

// Runs a scene holding the recording layer, and offers builders for the events. These start from a
// zeroed SDL_Event, so a field that a test does not set reads as 0.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        runner_ = std::make_unique<engine::HeadlessRunner>(engine::freshTestFolder("input"));
        auto scene = engine::Scene::create();
        layer_ = std::make_shared<RecordingLayer>();
        scene->addChild(layer_);
        engine::Director::instance().runWithScene(scene);
        // Window, pixels and design all measure 1024 by 600, so there is no scaling and no band: a
        // place differs from its event only by y becoming 600 - y.
        input_.setWindowGeometry({1024, 600}, {1024, 600});
    }

    static SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    static SDL_Event wheel(float steps, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        // The whole-number field loses fine steps, 0.25 becoming 0, so such a step can be seen
        // only in preciseY.
        event.wheel.y = int(steps);
        event.wheel.preciseY = steps;
        event.wheel.direction = direction;
        event.wheel.mouseX = x;
        event.wheel.mouseY = y;
        return event;
    }
    static SDL_Event key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        return event;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        return event;
    }
    // SDL gives finger places as fractions of the window, from 0 to 1, not in pixels as for the
    // mouse.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }

    // Distance between the two touches of a recorded event.
    static float spread(const Seen& seen) {
        // The at() calls throw if the event has fewer than two touches, which fails the test
        // instead of reading past the end.
        return seen.touches.at(0).second.distance(seen.touches.at(1).second);
    }

    std::unique_ptr<engine::HeadlessRunner> runner_;
    std::shared_ptr<RecordingLayer> layer_;
    InputMapper input_;
};

TEST_F(InputTest, AClickLandsOnTheDesignPointTheLetterboxShows) {
    const struct {
        Size window;
        Size pixels;
        Vec2 click;
        Vec2 design;
    } cases[] = {
        // Wide window: scale 1, bands of 512 pixels left and right.
        {{2048, 600}, {2048, 600}, {512, 600}, {0, 0}},
        {{2048, 600}, {2048, 600}, {1536, 0}, {1024, 600}},
        {{2048, 600}, {2048, 600}, {1024, 300}, {512, 300}},
        // Narrow window: scale 0.5, bands of 150 pixels above and below.
        {{512, 600}, {512, 600}, {0, 450}, {0, 0}},
        {{512, 600}, {512, 600}, {128, 300}, {256, 300}},
        {{512, 600}, {512, 600}, {384, 200}, {768, 500}},
        // High density: window units are half a pixel's count; scale 2, no bands.
        {{1024, 600}, {2048, 1200}, {256, 150}, {256, 450}},
    };
    // The click is scaled to pixels, the band is taken off, the rest is divided by the scale and y
    // is turned over. In the narrow window (384, 200) gives x 384 / 0.5 = 768 and, from the top,
    // (200 - 150) / 0.5 = 100, hence y 500. At high density (256, 150) is pixel (512, 300), then
    // (256, 150) from the top, hence y 450.
    for (const auto& c : cases) {
        input_.setWindowGeometry(c.window, c.pixels);
        layer_->seen.clear();
        input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, int(c.click.x), int(c.click.y)));
        input_.handle(mouseButton(SDL_MOUSEBUTTONUP, int(c.click.x), int(c.click.y)));
        ASSERT_EQ(layer_->seen.size(), 2u);
        EXPECT_EQ(layer_->seen[0].phase, 'b');
        EXPECT_EQ(layer_->seen[1].phase, 'e');
        const auto& [id, at] = layer_->seen[0].touches.at(0);
        // The mouse is touch 0; fingers are numbered from 1, so the two cannot be confused.
        EXPECT_EQ(id, 0);
        EXPECT_NEAR(at.x, c.design.x, 0.01) << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(at.y, c.design.y, 0.01) << c.window.width << "x" << c.window.height;
    }
}

TEST_F(InputTest, MouseMovesCountOnlyWhileTheButtonIsDownAndTouchMiceAreIgnored) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 10;
    input_.handle(motion);
    EXPECT_TRUE(layer_->seen.empty());

    SDL_Event fromTouch = mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5);
    // SDL also reports touches as mouse events under this id. Letting them through would deliver
    // one finger twice.
    fromTouch.button.which = SDL_TOUCH_MOUSEID;
    input_.handle(fromTouch);
    EXPECT_TRUE(layer_->seen.empty());

    input_.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0));
    // This is the very event that was ignored above, and it carries no button state, so what makes
    // it count is the press handled just before.
    input_.handle(motion);
    input_.handle(mouseButton(SDL_MOUSEBUTTONUP, 20, 20));
    ASSERT_EQ(layer_->seen.size(), 3u);
    EXPECT_EQ(layer_->seen[1].phase, 'm');
    // The design y is 600 - 10 = 590.
    EXPECT_EQ(layer_->seen[1].touches[0].second, Vec2(10, 590));
}

TEST_F(InputTest, AWheelStepIsAPinchWhoseSpreadFollowsTheDocumentedSign) {
    const struct {
        float steps;
        Uint32 direction;
        bool apart;
    } cases[] = {
        {1, SDL_MOUSEWHEEL_NORMAL, true},      // wheel up: fingers apart, zoom in
        {-1, SDL_MOUSEWHEEL_NORMAL, false},    // wheel down: fingers together, zoom out
        {1, SDL_MOUSEWHEEL_FLIPPED, false},    // "natural" scrolling reports the other sign
        {0.25f, SDL_MOUSEWHEEL_NORMAL, true},  // a trackpad's fine steps
    };
    for (const auto& c : cases) {
        layer_->seen.clear();
        input_.handle(wheel(c.steps, 512, 300, c.direction));
        // One wheel event yields a complete gesture, begun, moved and ended within a single handle
        // call, so no later event is needed to release the fingers.
        ASSERT_EQ(layer_->seen.size(), 3u);
        EXPECT_EQ(layer_->seen[0].phase, 'b');
        EXPECT_EQ(layer_->seen[1].phase, 'm');
        EXPECT_EQ(layer_->seen[2].phase, 'e');
        ASSERT_EQ(layer_->seen[0].touches.size(), 2u);
        const float before = spread(layer_->seen[0]);
        const float after = spread(layer_->seen[1]);
        // The starting distance is fixed, so the move alone tells the direction and amount of the
        // zoom.
        EXPECT_FLOAT_EQ(before, InputMapper::kPinchSpan);
        EXPECT_EQ(after > before, c.apart) << c.steps;
        // The two fingers move evenly about the pointer, so the point under it stays the centre of
        // the zoom.
        const Vec2 centre =
            (layer_->seen[1].touches[0].second + layer_->seen[1].touches[1].second) / 2;
        EXPECT_NEAR(centre.x, 512, 0.01);
        EXPECT_NEAR(centre.y, 300, 0.01);
    }
    // A touch left behind would count as a held finger in the next gesture.
    EXPECT_EQ(engine::Director::instance().activeTouchCount(), 0u);
}

// SDL's finger ids can be any number, so they are mapped to the lowest free touch id: 77 becomes 1
// and 78 becomes 2. Once 77 is lifted, 1 is free again and goes to 79, while 78 keeps its own.
TEST_F(InputTest, FingersAreTouchesFromOneWithTheirOwnIds) {
    input_.handle(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    input_.handle(finger(SDL_FINGERDOWN, 78, 0.75f, 0.5f));
    input_.handle(finger(SDL_FINGERUP, 77, 0.25f, 0.5f));
    input_.handle(finger(SDL_FINGERDOWN, 79, 0.5f, 0.0f));     // reuses the freed id
    input_.handle(finger(SDL_FINGERMOTION, 555, 0.5f, 0.5f));  // unknown finger: ignored
    // Five events were sent but four arrive, because finger 555 never went down.
    ASSERT_EQ(layer_->seen.size(), 4u);
    EXPECT_EQ(layer_->seen[0].touches[0].first, 1);
    // A quarter of 1024 is 256, and half of 600 is 300 from either side.
    EXPECT_EQ(layer_->seen[0].touches[0].second, Vec2(256, 300));
    EXPECT_EQ(layer_->seen[1].touches[0].first, 2);
    EXPECT_EQ(layer_->seen[2].touches[0].first, 1);
    EXPECT_EQ(layer_->seen[3].touches[0].first, 1);
    // The fraction 0 is the top edge of the window, which is y 600 in the design.
    EXPECT_EQ(layer_->seen[3].touches[0].second, Vec2(512, 600));
}

TEST_F(InputTest, KeysGiveTheBackKeyFullscreenAndScreenshots) {
    EXPECT_EQ(input_.handle(key(SDLK_ESCAPE)), Request::None);
    EXPECT_EQ(input_.handle(key(SDLK_AC_BACK)), Request::None);
    // Escape and the system's back key go straight to the layer as the same back key, which is why
    // the caller gets no request for them.
    EXPECT_EQ(layer_->backKeys, 2);
    EXPECT_EQ(input_.handle(key(SDLK_F11)), Request::ToggleFullscreen);
    // Return asks for fullscreen only together with Alt; by itself it must stay an ordinary key.
    EXPECT_EQ(input_.handle(key(SDLK_RETURN, KMOD_LALT)), Request::ToggleFullscreen);
    EXPECT_EQ(input_.handle(key(SDLK_RETURN)), Request::None);
    EXPECT_EQ(input_.handle(key(SDLK_F12)), Request::Screenshot);
    SDL_Event held = key(SDLK_F11);
    // A held key sends repeated key-down events. Acting on them would switch fullscreen back and
    // forth until the key is let go.
    held.key.repeat = 1;
    EXPECT_EQ(input_.handle(held), Request::None);
}

// The mapper remembers whether the game is in the background and reports changes only. It starts
// in the foreground, so the first focus gain is no news. Minimising after the focus is lost gives
// nothing more, and neither does the focus that returns after the restore, so the game is not
// paused or resumed twice.
TEST_F(InputTest, FocusAndMinimisingSwitchBackgroundAndForegroundOnce) {
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED)), Request::None);
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_FOCUS_LOST)), Request::EnterBackground);
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_MINIMIZED)), Request::None);
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_RESTORED)), Request::EnterForeground);
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_FOCUS_GAINED)), Request::None);
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_MINIMIZED)), Request::EnterBackground);
    // Resizing and closing are still reported while the game is in the background, where the line
    // above has left it.
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_SIZE_CHANGED)), Request::Resized);
    EXPECT_EQ(input_.handle(window(SDL_WINDOWEVENT_CLOSE)), Request::Quit);
}

}  // namespace
