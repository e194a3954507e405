// The player from an empty data folder with the keyboard alone, and with a gamepad alone (an
// SDL virtual joystick): input goes in through SDL's queue, the focus ring walks the real
// screens, presses tap through the touch dispatch, and level 1 is won with its recorded shot
// aimed by the arrows and Space, or by the stick and A.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "AppDelegate.h"
#include "Dialog_GameplaySuccess.h"
#include "Dialog_Pause.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "Physics_VorpelinWorld.h"
#include "PlayerFixture.h"
#include "Scene_Achievement.h"
#include "Scene_Gameplay.h"
#include "Scene_Main.h"
#include "Scene_Shop.h"
#include "Scene_StageMap.h"
#include "Sprite_PowerBarArrow.h"
#include "TutorialDialog.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/sdl/DesktopHost.h"
#include "engine/sdl/InputMapper.h"
#include "engine/sdl/SdlRenderer.h"

namespace {

using engine::NavButton;
using engine::Vec2;

template <class T>
T* running() {
    engine::Scene* scene = engine::Director::instance().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front().get());
}

bool anyTutorialShown(engine::Node& node) {
    if (auto* tutorial = dynamic_cast<TutorialDialog*>(&node); tutorial && tutorial->isVisible())
        return true;
    for (const auto& child : node.getChildren())
        if (anyTutorialShown(*child)) return true;
    return false;
}

Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// What the player's hands do: one implementation per device.
class Hands {
public:
    virtual ~Hands() = default;
    virtual void press(NavButton button, bool down) = 0;
    /// Pushes the stick (or turns the arrows) for a shot at `degrees` of `drag` points, and
    /// shoots. `frame` runs one frame.
    virtual void shoot(float degrees, float drag, const std::function<void()>& frame) = 0;
};

class Keyboard : public Hands {
public:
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
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    // The aim starts pointing right; Space held builds the strength 1/60 a frame.
    void shoot(float degrees, float drag, const std::function<void()>& frame) override {
        ASSERT_EQ(degrees, 0) << "this hand turns no aim with the arrows";
        const float strength = (drag - FocusNavigator::kMinDrag) /
                               (FocusNavigator::kMaxDrag - FocusNavigator::kMinDrag);
        const int frames = int(std::lround(strength * FocusNavigator::kChargeSeconds * 60));
        press(NavButton::Charge, true);
        for (int i = 0; i < frames; ++i) frame();
        press(NavButton::Charge, false);
        frame();
    }
};

class Gamepad : public Hands {
public:
    Gamepad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    }
    ~Gamepad() override { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
    }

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
        const float pushed = engine::sdl::InputMapper::kStickDeadZone +
                             strength * (1 - engine::sdl::InputMapper::kStickDeadZone);
        const float radians = degrees * float(M_PI) / 180;
        const Vec2 way(std::cos(radians), std::sin(radians));
        stick(way * pushed);
        for (int i = 0; i < 10; ++i) frame();
        // Let go: the stick springs back through smaller values before A is pressed.
        stick(way * (pushed / 2));
        frame();
        stick({});
        frame();
        press(NavButton::Press, true);
        frame();
        press(NavButton::Press, false);
        frame();
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class PlayerWalkPadAndKeys : public player_test::PlayerTest {
protected:
    PlayerWalkPadAndKeys() : PlayerTest("pad-and-keys") {}

    void SetUp() override { startGame(); }

    void frame() { game->frame(); }
    bool runUntil(const std::function<bool()>& done, float seconds) {
        for (int frames = 0; frames < int(seconds * 60); ++frames) {
            if (done()) return true;
            frame();
        }
        return done();
    }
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
    engine::Node* focused() { return game->application().navigator().focusedNode(); }

    /// The frame as the player sees it, kept in the scratch folder as `name`.png; true when the
    /// ring is drawn round the focused target (its colour on all four sides of the box).
    bool ringShownInPicture(const std::string& name) {
        FocusRing* ring = game->application().navigator().ring();
        if (!ring || !ring->getTarget()) return false;
        engine::sdl::SurfaceHandle frame = game->host().captureDesignFrame();
        if (!frame) return false;
        engine::sdl::savePng(*frame, folder_ / (name + ".png"));
        const engine::Rect box = ring->targetBox();
        const float out = FocusRing::kMargin + FocusRing::kWidth / 2;
        const Vec2 middle(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        const Vec2 sides[4] = {{box.origin.x - out, middle.y},
                               {box.origin.x + box.size.width + out, middle.y},
                               {middle.x, box.origin.y - out},
                               {middle.x, box.origin.y + box.size.height + out}};
        SDL_Surface* pixels = frame.get();
        int shown = 0;
        for (const Vec2& side : sides) {
            const int x = int(side.x);
            const int y = pixels->h - 1 - int(side.y);
            if (x < 0 || y < 0 || x >= pixels->w || y >= pixels->h) continue;
            Uint32 value = 0;
            SDL_LockSurface(pixels);
            std::memcpy(&value,
                        static_cast<uint8_t*>(pixels->pixels) + y * pixels->pitch +
                            x * pixels->format->BytesPerPixel,
                        pixels->format->BytesPerPixel);
            SDL_UnlockSurface(pixels);
            Uint8 r, g, b, a;
            SDL_GetRGBA(value, pixels->format, &r, &g, &b, &a);
            if (r > 230 && g > 190 && g < 235 && b < 100) ++shown;
        }
        return shown == 4;
    }

    /// Walks the ring to `target` with the arrows or the D-pad, the way a player looks at the
    /// ring and steers it; false when it never gets there.
    bool steerTo(Hands& hands, const engine::Node* target) {
        for (int step = 0; step < 20; ++step) {
            if (focused() == target) return true;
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
        return focused() == target;
    }
    void closeTutorials(Hands& hands) {
        engine::Scene* scene = engine::Director::instance().getRunningScene();
        for (int page = 0; page < 30 && scene && anyTutorialShown(*scene); ++page) {
            pressAndSettle(hands, 0.6f);
            scene = engine::Director::instance().getRunningScene();
        }
    }

    void startToTheMenu(Hands& hands) {
        ASSERT_TRUE(runUntil([] { return running<Scene_Main>() != nullptr; }, 60))
            << "the story hands over to the menu by itself";
        runUntil([] { return false; }, 1.5f);
        // The first visit hands out the daily bonus: its OK is the only thing to press.
        for (int i = 0; i < 3 && running<Scene_Main>()->isDialogShowing(); ++i)
            pressAndSettle(hands, 1);
        ASSERT_FALSE(running<Scene_Main>()->isDialogShowing());
        EXPECT_EQ(focused(), running<Scene_Main>()->getPlayButton()) << "the menu starts on play";
        EXPECT_TRUE(ringShownInPicture("menu")) << "the ring is drawn round the focus";
    }

    /// The menu moves on to the achievements while new ones wait; a player looks through their
    /// pages and backs out.
    void backToTheMenu(Hands& hands) {
        for (int i = 0; i < 5; ++i) {
            runUntil([] { return false; }, 1);
            if (running<Scene_Main>()) return;
            if (Scene_Achievement* achievements = running<Scene_Achievement>())
                turnAPage(hands, *achievements->getGrid());
            tap(hands, NavButton::Back);
        }
        ASSERT_NE(running<Scene_Main>(), nullptr);
    }

    // Right past the last card of a page turns the page, as a swipe would; the focus stays on
    // the cards.
    void turnAPage(Hands& hands, PagedCardGrid& grid) {
        ASSERT_GT(grid.getPageCount(), 1);
        EXPECT_TRUE(ringShownInPicture("achievements"));
        for (int i = 0; i < 12 && grid.getPage() == 0; ++i) tap(hands, NavButton::Right);
        EXPECT_EQ(grid.getPage(), 1) << "the next page of cards";
        runUntil([] { return false; }, 1);
        EXPECT_NE(focused(), nullptr) << "the focus is on the new page";
        turnedAPage_ = true;
    }

    void menuShopAndBack(Hands& hands) {
        Scene_Main* menu = running<Scene_Main>();
        ASSERT_TRUE(steerTo(hands, menu->getShopButton())) << "the ring reaches the shop button";
        pressAndSettle(hands, 0.5f);
        ASSERT_TRUE(runUntil([] { return running<Scene_Shop>() != nullptr; }, 10));
        runUntil([] { return false; }, 1);
        closeTutorials(hands);
        ASSERT_NE(focused(), nullptr) << "the shop has a focus";
        EXPECT_TRUE(ringShownInPicture("shop"));
        tap(hands, NavButton::Back);
        ASSERT_TRUE(runUntil([] { return running<Scene_Shop>() == nullptr; }, 10))
            << "back leaves the shop";
        backToTheMenu(hands);
        EXPECT_TRUE(turnedAPage_) << "the achievements waited, and their pages were turned";
    }

    Scene_Gameplay* openLevelOne(Hands& hands) {
        EXPECT_TRUE(steerTo(hands, running<Scene_Main>()->getPlayButton()));
        tap(hands, NavButton::Press);
        // The map walks the token and starts the level by itself; meanwhile its marks and its
        // back button are what the ring can go to.
        if (runUntil([] { return running<Scene_StageMap>() != nullptr; }, 5)) {
            runUntil([] { return false; }, 0.3f);
            EXPECT_TRUE(ringShownInPicture("stage-map"));
            const auto& next = Entity_UserData::getInstance()->levels[0];
            EXPECT_TRUE(focused() && focused()->getPosition() == next.position)
                << "the ring starts on the mark of level 1";
        } else {
            ADD_FAILURE() << "play opens the stage map";
        }
        if (!runUntil([] { return running<Scene_Gameplay>() != nullptr; }, 20)) {
            ADD_FAILURE() << "play leads over the stage map into level 1";
            return nullptr;
        }
        Scene_Gameplay* level = running<Scene_Gameplay>();
        // The title, then the how-to-play pages of the first level.
        runUntil([] { return false; }, 3);
        closeTutorials(hands);
        EXPECT_TRUE(runUntil([level] { return level->getWorld()->isReady(); }, 10));
        frame();
        EXPECT_EQ(focused(), level->getWorld()->getHero()) << "on the board the hero has focus";
        return level;
    }

    void winLevelOne(Hands& hands, Scene_Gameplay& level) {
        ASSERT_TRUE(level.getWorld()->isReady());
        // The recorded way through level 1.
        const Replay solution = driver->solutionOf(1);
        ASSERT_TRUE(solution.inputs.size() == 1 && solution.shots() == 1);
        const levels::Shot shot = levels::Shot::ofDrag(solution.inputs[0].drag);
        hands.shoot(shot.angleDegrees, shot.dragLength, [this] { frame(); });
        EXPECT_TRUE(level.getWorld()->isRunning()) << "the shot left";
        ASSERT_TRUE(runUntil([&level] { return level.getSuccessDialog()->isShown(); }, 30))
            << "level 1 is won";
        EXPECT_EQ(level.getScore(), solution.score()) << "the recorded score";
        EXPECT_GT(Entity_UserData::getInstance()->levels[0].s, 0) << "stars in level 1's record";
        EXPECT_EQ(Entity_UserData::getInstance()->levels[0].sc, level.getScore());
        runUntil([] { return false; }, 1.5f);
        EXPECT_TRUE(ringShownInPicture("success")) << "the success dialog has the focus";
        EXPECT_EQ(focused(), level.getSuccessDialog()->getNextButton()) << "it starts on next";
    }

    static int arrowPieces(Scene_Gameplay& level) {
        return level.getWorld()->getHero()->getPowerBarArrow()->getCountArrowShowed();
    }

    bool turnedAPage_ = false;
    std::filesystem::path folder_ = engine::freshTestFolder(
        std::string("pictures-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(PlayerWalkPadAndKeys, KeyboardAloneWalksMenuShopBackAndWinsLevelOne) {
    Keyboard keys;
    startToTheMenu(keys);
    menuShopAndBack(keys);
    Scene_Gameplay* level = openLevelOne(keys);
    ASSERT_NE(level, nullptr);

    // The arrows turn the aim: a drag from the hero, with the arrow and the guide as with a finger.
    keys.press(NavButton::Left, true);
    runUntil([] { return false; }, 10 / 60.0f);
    keys.press(NavButton::Left, false);
    frame();
    EXPECT_TRUE(level->getWorld()->isAiming());
    EXPECT_NEAR(game->application().navigator().aimDegrees(), 20, 2.5);
    EXPECT_EQ(arrowPieces(*level), 1) << "the arrow shows the weakest shot";
    EXPECT_TRUE(level->getWorld()->getDotBatch()->isVisible()) << "the guide shows";
    EXPECT_TRUE(ringShownInPicture("gameplay-aim"));
    keys.press(NavButton::Right, true);
    runUntil([] { return false; }, 10 / 60.0f);
    keys.press(NavButton::Right, false);
    frame();
    EXPECT_NEAR(game->application().navigator().aimDegrees(), 0, 2.5);

    // Escape pauses (and lets the aim go without a shot); Escape again resumes.
    tap(keys, NavButton::Back);
    ASSERT_TRUE(runUntil([level] { return level->getPauseDialog()->isShown(); }, 3));
    EXPECT_FALSE(level->getWorld()->isAiming());
    EXPECT_EQ(level->getScore(), 100) << "no shot was made";
    runUntil([] { return false; }, 1);
    EXPECT_TRUE(ringShownInPicture("pause"));
    EXPECT_EQ(focused(), level->getPauseDialog()->getResumeButton());
    tap(keys, NavButton::Back);
    ASSERT_TRUE(runUntil([level] { return level->getWorld()->isReady(); }, 5));
    frame();
    winLevelOne(keys, *level);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(PlayerWalkPadAndKeys, GamepadAloneWalksMenuShopBackAndWinsLevelOne) {
    auto pad = std::make_unique<Gamepad>();
    ASSERT_TRUE(pad->plugged()) << SDL_GetError();
    frame();
    ASSERT_EQ(game->host().input().gamepadCount(), 1u) << "the pad is seen as a game controller";
    startToTheMenu(*pad);
    menuShopAndBack(*pad);
    Scene_Gameplay* level = openLevelOne(*pad);
    ASSERT_NE(level, nullptr);

    // Start pauses and resumes.
    tap(*pad, NavButton::Pause);
    ASSERT_TRUE(runUntil([level] { return level->getPauseDialog()->isShown(); }, 3));
    runUntil([] { return false; }, 1);
    tap(*pad, NavButton::Pause);
    ASSERT_TRUE(runUntil([level] { return level->getWorld()->isReady(); }, 5));

    // Pulled out in the middle of an aim: the drag is let go without a shot; a new pad plays on.
    pad->stick({-0.9f, 0});
    runUntil([] { return false; }, 0.2f);
    EXPECT_TRUE(level->getWorld()->isAiming());
    EXPECT_NEAR(game->application().navigator().aimDegrees(), 180, 1);
    EXPECT_EQ(arrowPieces(*level), 2) << "a drag of 170 points";
    pad.reset();
    runUntil([] { return false; }, 0.2f);
    EXPECT_EQ(game->host().input().gamepadCount(), 0u);
    EXPECT_FALSE(level->getWorld()->isAiming());
    EXPECT_FALSE(level->getWorld()->isRunning()) << "no shot left";
    pad = std::make_unique<Gamepad>();
    frame();
    ASSERT_EQ(game->host().input().gamepadCount(), 1u);
    winLevelOne(*pad, *level);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
