// The real game, as the program starts it, from an empty data folder, played with the keyboard
// alone and with a gamepad alone (an SDL virtual joystick): events go in through SDL's queue,
// the focus ring walks the screens, presses tap through the touch dispatch, and level 1 is won
// with a shot aimed by the arrows and Space, or by the stick and A.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "AppDelegate.h"
#include "Dialog_GameplaySuccess.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "Scene_Achievement.h"
#include "Scene_Gameplay.h"
#include "Scene_Main.h"
#include "Scene_Shop.h"
#include "Scene_StageMap.h"
#include "TutorialDialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "bridge/DesktopBridgeHost.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/TextureCache.h"
#include "engine/sdl/DesktopHost.h"
#include "engine/sdl/InputMapper.h"

namespace {

using engine::NavButton;
using engine::Vec2;

// Runs before and after each test, so progress, history and settings held in these objects do not
// pass from one test to the next.
void resetSingletons() {
    Util_SceneController::resetForTests();
    Util_SoundManager::resetForTests();
    GlobalVariable::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
}

// Null when there is no scene, when the scene is empty or when its first child is another kind of
// screen. Waiting loops can therefore call it during a screen change.
template <class T>
T* running() {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

// Searches the whole tree below the node, because a tutorial may sit at any depth. A hidden
// tutorial does not count, but its children are still searched.
bool anyTutorialShown(engine::Node& node) {
    if (auto* tutorial = dynamic_cast<TutorialDialog*>(&node); tutorial && tutorial->isVisible())
        return true;
    for (const auto& child : node.getChildren())
        if (anyTutorialShown(*child)) return true;
    return false;
}

// World coordinates make nodes with different parents comparable, which steerTo relies on.
Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// What the player's hands do: one implementation per device.
class Hands {
public:
    virtual ~Hands() = default;
    // Only changes the state of the device. The game notices it in a later frame, so callers run
    // one after each change.
    virtual void press(NavButton button, bool down) = 0;
    /// Pushes the stick (or turns the arrows) for a shot at `degrees` of `drag` points, and
    /// shoots. `frame` runs one frame.
    virtual void shoot(float degrees, float drag, const std::function<void()>& frame) = 0;
};

class Keyboard : public Hands {
public:
    // Returns nothing because FAIL and ASSERT need a void function. Buttons without a case here,
    // such as Pause, fail the test instead of being dropped.
    void press(NavButton button, bool down) override {
        SDL_Keycode key = SDLK_UNKNOWN;
        switch (button) {
            case NavButton::Up:
                key = SDLK_UP;
                break;
            case NavButton::Down:
                key = SDLK_DOWN;
                break;
            case NavButton::Left:
                key = SDLK_LEFT;
                break;
            case NavButton::Right:
                key = SDLK_RIGHT;
                break;
            case NavButton::Next:
                key = SDLK_TAB;
                break;
            case NavButton::Press:
                key = SDLK_RETURN;
                break;
            case NavButton::Charge:
                key = SDLK_SPACE;
                break;
            case NavButton::Back:
                key = SDLK_ESCAPE;
                break;
            default:
                FAIL() << "no key for that";
        }
        // Clearing the event also leaves its repeat count at 0, so it reads as a fresh press. SDL
        // copies the event into its queue, so a local one is enough.
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    // The aim starts pointing right; Space held builds the strength 1/60 a frame.
    void shoot(float degrees, float drag, const std::function<void()>& frame) override {
        ASSERT_EQ(degrees, 0) << "the test turns no aim with the arrows";
        // Turns the drag back into a share of its range: kMinDrag gives 0, kMaxDrag gives 1, and
        // the middle gives 0.5, which means holding Space for half of kChargeSeconds.
        const float strength = (drag - FocusNavigator::kMinDrag) /
                               (FocusNavigator::kMaxDrag - FocusNavigator::kMinDrag);
        const int frames = int(std::lround(strength * FocusNavigator::kChargeSeconds * 60));
        press(NavButton::Charge, true);
        for (int i = 0; i < frames; ++i) frame();
        // Letting go is what shoots; the frame after it lets the game see the release.
        press(NavButton::Charge, false);
        frame();
    }
};

class Gamepad : public Hands {
public:
    // If attaching or opening fails, the joystick stays null and plugged() tells the test so.
    Gamepad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        // The pad declares the full set of controller axes and buttons, because press and stick
        // use SDL's controller numbers directly as the joystick's own.
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    }
    ~Gamepad() override { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    // May be called more than once: the pointer is cleared at the end, so the destructor does
    // nothing after an earlier unplug. The joystick is closed before its device is detached.
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
    }

    // Sets the virtual button's state, which SDL itself turns into events. Next and Charge have no
    // pad button here and fail the test.
    void press(NavButton button, bool down) override {
        SDL_GameControllerButton pad = SDL_CONTROLLER_BUTTON_INVALID;
        switch (button) {
            case NavButton::Up:
                pad = SDL_CONTROLLER_BUTTON_DPAD_UP;
                break;
            case NavButton::Down:
                pad = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
                break;
            case NavButton::Left:
                pad = SDL_CONTROLLER_BUTTON_DPAD_LEFT;
                break;
            case NavButton::Right:
                pad = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
                break;
            case NavButton::Press:
                pad = SDL_CONTROLLER_BUTTON_A;
                break;
            case NavButton::Back:
                pad = SDL_CONTROLLER_BUTTON_B;
                break;
            case NavButton::Pause:
                pad = SDL_CONTROLLER_BUTTON_START;
                break;
            default:
                FAIL() << "no pad button for that";
        }
        SDL_JoystickSetVirtualButton(joystick_, pad, down ? 1 : 0);
    }
    // Expects each part within -1 to 1, which becomes the full range of a 16-bit axis. SDL's
    // vertical axis grows downwards and Vec2 here grows upwards, hence the minus: (0, 1) gives
    // -32767.
    void stick(Vec2 value) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX,
                                   Sint16(std::lround(value.x * 32767)));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY,
                                   Sint16(std::lround(-value.y * 32767)));
    }
    // Pushed as far as the strength needs, held a moment, A while holding, then let go.
    void shoot(float degrees, float drag, const std::function<void()>& frame) override {
        const float strength = (drag - FocusNavigator::kMinDrag) /
                               (FocusNavigator::kMaxDrag - FocusNavigator::kMinDrag);
        // Strength counts only from the edge of the dead zone: 0 lies on that edge, 1 is a full
        // push, and 0.5 lies halfway between the two.
        const float pushed = engine::sdl::InputMapper::kStickDeadZone +
                             strength * (1 - engine::sdl::InputMapper::kStickDeadZone);
        const float radians = degrees * float(M_PI) / 180;
        // 0 degrees points right and 90 points up, as the y part is turned over only inside stick.
        stick(Vec2(std::cos(radians), std::sin(radians)) * pushed);
        for (int i = 0; i < 10; ++i) frame();
        // The press comes while the stick is still pushed, so aim and strength hold when A goes
        // down. Letting the stick go first would take the aim away.
        press(NavButton::Press, true);
        frame();
        press(NavButton::Press, false);
        stick({});
        frame();
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// Starts the program on a headless host for each test and plays it through a Hands object, so the
// same steps serve both devices. Game time passes only through frame(), which the other helpers
// build on. The steps must run in order: startToTheMenu, menuShopAndBack, playLevelOne, each
// starting from the menu where the one before ended.
class PadAndKeysTest : public ::testing::Test {
protected:
    PadAndKeysTest() { resetSingletons(); }
    ~PadAndKeysTest() override {
        // The host goes first, while the app, the bridge and the singletons it works with still
        // exist.
        host_.reset();
        resetSingletons();
    }

    void SetUp() override {
        engine::sdl::DesktopOptions options;
        options.headless = true;
        // An empty folder makes this a first start, so the full story, the daily bonus and the
        // tutorials come up and have to be played through.
        options.dataFolder = engine::freshTestFolder("pad-and-keys");
        host_ = std::make_unique<engine::sdl::DesktopHost>(options);
        ASSERT_TRUE(host_->open());
        // The bridge is attached before the launch, so it is in place when the game starts.
        bridgeHost_.attach(app_.hostClass());
        ASSERT_TRUE(host_->launch(app_));
    }

    // While pictures decode on the loader thread, give it real time: virtual frames take none.
    void frame() {
        if (engine::Director::instance().textureCache().pendingLoads() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        host_->runHeadlessFrames(1, false);
    }
    // One second is 60 frames. The condition is tested before each frame and once more after the
    // last; callers that only want to wait pass one that is never true.
    bool runUntil(const std::function<bool()>& done, float seconds) {
        for (int frames = 0; frames < int(seconds * 60); ++frames) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // The frame between down and up lets the game see the button held before it is released.
    void tap(Hands& hands, NavButton button) {
        hands.press(button, true);
        frame();
        hands.press(button, false);
        frame();
    }
    /// Presses and waits out the button's pulse and whatever it opens.
    void pressAndSettle(Hands& hands, float seconds = 0.5f) {
        tap(hands, NavButton::Press);
        runUntil([] { return false; }, seconds);
    }
    engine::Node* focused() { return app_.navigator().focusedNode(); }

    /// Walks the ring to `target` with the arrows or the D-pad, the way a player looks at the
    /// ring and steers it; false when it never gets there.
    bool steerTo(Hands& hands, const engine::Node* target) {
        // Each press goes along the longer of the two distances: a target 300 to the right and 100
        // up is approached with Right. Equal distances go up or down. The target must not be null.
        for (int step = 0; step < 20; ++step) {
            if (focused() == target) return true;
            // With no focus yet there is nothing to steer from, so a press of Down brings the ring
            // up first.
            if (!focused()) {
                tap(hands, NavButton::Down);
                continue;
            }
            const Vec2 way = centreOf(*target) - centreOf(*focused());
            if (std::abs(way.x) > std::abs(way.y)) {
                tap(hands, way.x > 0 ? NavButton::Right : NavButton::Left);
            } else {
                tap(hands, way.y > 0 ? NavButton::Up : NavButton::Down);
            }
        }
        // Covers the case where the twentieth and last press reached the target.
        return focused() == target;
    }
    void closeTutorials(Hands& hands) {
        engine::Scene* scene = engine::Director::instance().getRunningScene();
        for (int page = 0; page < 30 && scene && anyTutorialShown(*scene); ++page) {
            pressAndSettle(hands, 0.6f);
            // Read again after each press, since closing a page may have changed the scene. The
            // limit of 30 pages keeps a tutorial that will not close from hanging the test.
            scene = engine::Director::instance().getRunningScene();
        }
    }

    void startToTheMenu(Hands& hands) {
        ASSERT_TRUE(runUntil([] { return running<Scene_Main>() != nullptr; }, 60))
            << "the story hands over to the menu by itself";
        // Gives the menu time to open its dialog; asking at once could find none yet.
        runUntil([] { return false; }, 1.5f);
        // The first visit hands out the daily bonus: its OK is the only thing to press.
        for (int i = 0; i < 3 && running<Scene_Main>()->isDialogShowing(); ++i)
            pressAndSettle(hands, 1);
        ASSERT_FALSE(running<Scene_Main>()->isDialogShowing());
    }

    /// The menu moves on to the achievements while new ones wait; a player backs out of them.
    void backToTheMenu(Hands& hands) {
        for (int i = 0; i < 5; ++i) {
            // Waits before looking: a menu that has just appeared may be about to move on to the
            // achievements, and one still there after a second has stayed.
            runUntil([] { return false; }, 1);
            if (running<Scene_Main>()) return;
            tap(hands, NavButton::Back);
        }
        ASSERT_NE(running<Scene_Main>(), nullptr);
    }

    void menuShopAndBack(Hands& hands) {
        Scene_Main* menu = running<Scene_Main>();
        ASSERT_TRUE(steerTo(hands, menu->getShopButton())) << "the ring reaches the shop button";
        pressAndSettle(hands, 0.5f);
        ASSERT_TRUE(runUntil([] { return running<Scene_Shop>() != nullptr; }, 10));
        runUntil([] { return false; }, 1);
        closeTutorials(hands);
        ASSERT_NE(focused(), nullptr) << "the shop has a focus";
        tap(hands, NavButton::Back);
        // Only checks that the shop is gone, because the screen after it may be the achievements;
        // backToTheMenu deals with those.
        ASSERT_TRUE(runUntil([] { return running<Scene_Shop>() == nullptr; }, 10))
            << "back leaves the shop";
        backToTheMenu(hands);
    }

    void playLevelOne(Hands& hands) {
        ASSERT_TRUE(steerTo(hands, running<Scene_Main>()->getPlayButton()));
        pressAndSettle(hands, 0.5f);
        ASSERT_TRUE(runUntil([] { return running<Scene_Gameplay>() != nullptr; }, 20))
            << "play leads over the stage map into level 1";
        // Kept for the rest of the test, so the level must stay the running screen until the last
        // check.
        Scene_Gameplay* level = running<Scene_Gameplay>();
        // The title, then the how-to-play pages of the first level.
        runUntil([] { return false; }, 3);
        closeTutorials(hands);
        ASSERT_TRUE(runUntil([level] { return level->getWorld()->isReady(); }, 10));
        // One more frame after the world is ready lets the focus move to the hero before it is
        // checked.
        frame();
        EXPECT_EQ(focused(), level->getWorld()->getHero()) << "on the board the hero has focus";

        // The recorded way through level 1: one shot to the right, a drag of 75 points.
        hands.shoot(0, 75, [this] { frame(); });
        EXPECT_TRUE(level->getWorld()->isRunning()) << "the shot left";
        // The shot runs its course without further input; 30 seconds of game time is the limit for
        // it to win.
        ASSERT_TRUE(runUntil([level] { return level->getSuccessDialog()->isShown(); }, 30))
            << "level 1 is won";
        EXPECT_GT(Entity_UserData::getInstance()->levels[0].s, 0) << "stars in level 1's record";
        EXPECT_EQ(level->getScore(), 190) << "one shot (-10) that saved the marble (+100)";
        // The record must already hold this score by the time the success dialog is shown.
        EXPECT_EQ(Entity_UserData::getInstance()->levels[0].sc, level->getScore());
    }

    // Members are destroyed in reverse order, so keeping the host last means it never outlives the
    // app and the bridge it was given.
    AppDelegate app_;
    bridge::DesktopBridgeHost bridgeHost_;
    std::unique_ptr<engine::sdl::DesktopHost> host_;
};

TEST_F(PadAndKeysTest, KeyboardAloneWalksMenuShopBackAndWinsLevelOne) {
    Keyboard keyboard;
    startToTheMenu(keyboard);
    menuShopAndBack(keyboard);
    playLevelOne(keyboard);
}

TEST_F(PadAndKeysTest, GamepadAloneWalksMenuShopBackAndWinsLevelOne) {
    // Made after SetUp, so the pad is plugged into a game already running. It is also destroyed at
    // the end of the test body, before the fixture closes the host.
    Gamepad pad;
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    // The host needs a frame to notice the new device before the count can be right.
    frame();
    ASSERT_EQ(host_->input().gamepadCount(), 1u) << "the pad is seen as a game controller";
    startToTheMenu(pad);
    menuShopAndBack(pad);
    playLevelOne(pad);
}

}  // namespace
