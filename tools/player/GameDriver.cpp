/*
 * Plays the game through its own screens: it looks up the running scene, sends touches to the
 * Director and lets time pass only by asking the FrameSource for frames. Each wait comes down to
 * step(), which throws RunStopped when a frame is refused; a wait that outlasts its limit throws
 * Stuck. The usual order is reachMainMenu, tapPlay, then playLevel and tapNext in turn. playLevel
 * enters the level after the frontier and replays its recorded inputs on a board with the recorded
 * seed. On the way, sight() reports each screen by name, once per driver.
 */
#include "tools/player/GameDriver.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "DialogForceUsePowerUp.h"
#include "Dialog_BonusGem.h"
#include "Dialog_Confirmation.h"
#include "Dialog_GameplayFail.h"
#include "Dialog_GameplaySuccess.h"
#include "Dialog_Pause.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "ReviveReflex.h"
#include "Scene_Achievement.h"
#include "Scene_Gameplay.h"
#include "Scene_Loading.h"
#include "Scene_Main.h"
#include "Scene_Splash.h"
#include "Scene_StageMap.h"
#include "TutorialDialog.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Label.h"

namespace player {
namespace {

constexpr int kFramesPerSecond = 60;
// Comes to 18 frames at 60 a second.
constexpr float kPulseSeconds = 0.3f;  // a button's press pulse, with a frame to spare
constexpr int kDragFrames = 6;
// Counted in game frames, not by the clock: 7200 of them at most.
constexpr float kShotSeconds = 120;
constexpr int kAttempts = 6;
// Used where the game takes a touch at any place, as for tutorial pages and the revive challenge.
constexpr engine::Vec2 kNeutralPoint{512, 300};

// Converting through the node takes in the position and scale of its parents. The result holds for
// this moment only, so a node that is still moving should come to rest before it is tapped.
engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Size size = node.getContentSize();
    return node.convertToWorldSpace({size.width / 2, size.height / 2});
}

// A node counts as visible only if its whole chain of parents is. A null node gives true, which is
// why isShown tests for null first.
bool visibleOnScreen(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Looks at direct children only and returns the first that matches, or null. The parent keeps
// ownership.
template <class Child>
Child* childOf(engine::Node& parent) {
    for (const auto& child : parent.getChildren())
        if (auto* found = dynamic_cast<Child*>(child.get())) return found;
    return nullptr;
}

}  // namespace

// The frame source is held by reference and must outlive the driver.
GameDriver::GameDriver(FrameSource& frames, std::filesystem::path solutions)
    : frames_(frames), solutions_(std::move(solutions)) {}

// --- Time and touches ------------------------------------------------------------------------

void GameDriver::step(int frames) {
    for (int i = 0; i < frames; ++i)
        if (!frames_.frame()) throw RunStopped();
}

// Rounds to the nearest frame but lets at least one pass: 0.5 s is 30 frames, 0.001 s is 1.
void GameDriver::waitSeconds(float seconds) {
    step(std::max(1, int(std::lround(seconds * kFramesPerSecond))));
}

// Tests the condition before each frame and once more after the last, so 5 s means up to 300
// frames and 301 tests, and a condition that already holds costs no frame. The condition may act
// and step frames itself, as in waitForReadyBoard; those frames do not count towards the limit.
void GameDriver::waitUntil(const std::function<bool()>& done, float seconds,
                           const std::string& what) {
    const int limit = int(seconds * kFramesPerSecond);
    for (int frame = 0; frame < limit; ++frame) {
        if (done()) return;
        step();
    }
    if (done()) return;
    // The type names of the scene's children go into the message, to show what was in the way.
    std::string onScreen;
    if (engine::Scene* scene = engine::Director::instance().getRunningScene())
        for (const auto& child : scene->getChildren())
            onScreen += std::string(" ") + typeid(*child).name();
    throw Stuck("waited " + std::to_string(int(seconds)) + " s for " + what +
                "; on screen:" + onScreen);
}

void GameDriver::tap(const engine::Node& node) {
    tapAt(centreOf(node));
}

// The frame between press and release lets the game see the touch held. The wait afterwards lets
// the button's pulse finish, so callers can look for the effect at once.
void GameDriver::tapAt(engine::Vec2 point) {
    auto& director = engine::Director::instance();
    director.touchesBegan({{0, point}});
    step();
    director.touchesEnded({{0, point}});
    waitSeconds(kPulseSeconds);
}

// Moves in six equal parts with a frame after each, the last one landing on the target. No frame
// runs after the release; that is left to the caller.
void GameDriver::drag(engine::Vec2 from, engine::Vec2 to) {
    auto& director = engine::Director::instance();
    director.touchesBegan({{0, from}});
    step();
    for (int i = 1; i <= kDragFrames; ++i) {
        const float t = float(i) / kDragFrames;
        director.touchesMoved({{0, from + (to - from) * t}});
        step();
    }
    director.touchesEnded({{0, to}});
}

void GameDriver::backKey() {
    engine::Director::instance().backKeyPressed();
    step();
}

bool GameDriver::isShown(const engine::Node* node) {
    return node && visibleOnScreen(node);
}

void GameDriver::tapOnMainMenu(const engine::Node& button) {
    Scene_Main* menu = running<Scene_Main>();
    if (!menu) throw Stuck("not on the main menu");
    if (!menu->isRootShown()) {
        tap(*menu->getToggleButton());
        // Waits for the panel to be idle as well as shown, because tap() reads the button's centre
        // once, when it is called.
        waitUntil([menu] { return menu->isRootShown() && !menu->isBusy(); }, 5, "the menu's panel");
    }
    tap(button);
}

// Null while another scene runs. The scene is looked up afresh at each call, since a wait may have
// replaced it.
Scene_Gameplay* GameDriver::gameplay() {
    return running<Scene_Gameplay>();
}

void GameDriver::sight(const std::string& name) {
    if (std::find(seen_.begin(), seen_.end(), name) != seen_.end()) return;
    // Noted before the callback runs, so the same name is not reported again even if the callback
    // steps the game.
    seen_.push_back(name);
    if (onSight) onSight(name);
}

// Throws Stuck with the reader's own explanation when there is no usable recording, so callers
// need no check.
Replay GameDriver::solutionOf(int level) const {
    ReplayReadResult read = levels::readSolution(solutions_, level);
    if (!read.replay)
        throw Stuck("no recorded solution for level " + std::to_string(level) + ": " +
                    read.problem);
    return std::move(*read.replay);
}

// --- Start and main menu ---------------------------------------------------------------------

void GameDriver::reachMainMenu() {
    // The story runs about 25 s the first time; later it may be skipped.
    waitUntil([] { return running<Scene_Splash>() != nullptr; }, 5, "the story");
    waitSeconds(3.5f);
    sight("story-logo");
    // Ends when the story is already over, can be skipped or shows its first picture. The test for
    // a null scene comes first because the other two use the scene.
    waitUntil(
        [] {
            return running<Scene_Splash>() == nullptr ||
                   visibleOnScreen(running<Scene_Splash>()->getSkipButton()) ||
                   running<Scene_Splash>()->getStoryPictureCount() > 0;
        },
        20, "the comic");
    // Looked up again, as the story may have ended during the wait. If the skip button is not
    // visible, the comic plays on and the 40 s of the next wait must cover it.
    if (Scene_Splash* story = running<Scene_Splash>()) {
        waitSeconds(1);
        sight("story-comic");
        if (visibleOnScreen(story->getSkipButton())) tap(*story->getSkipButton());
    }
    waitUntil([] { return running<Scene_Loading>() != nullptr || running<Scene_Main>(); }, 40,
              "the loading screen");
    if (running<Scene_Loading>()) sight("loading");
    waitUntil([] { return running<Scene_Main>() != nullptr; }, 30, "the main menu");
    settleMainMenu();
}

// Clears one obstacle per round and then looks again from the start, since closing one may bring
// up the next. It returns only from a round that finds no known dialog and an idle menu.
void GameDriver::settleMainMenu() {
    for (int round = 0; round < 20; ++round) {
        // Comes before the menu lookup: while the achievements are the running scene there is no
        // menu, and the check below would throw.
        if (auto* achievements = running<Scene_Achievement>()) {
            waitSeconds(2);
            sight("achievements-new");
            tap(*achievements->getBackButton());
            waitSeconds(0.5f);
            continue;
        }
        Scene_Main* menu = running<Scene_Main>();
        if (!menu) throw Stuck("the main menu went away");
        waitSeconds(0.5f);
        if (Dialog_BonusGem* bonus = menu->getBonusDialog(); bonus && visibleOnScreen(bonus)) {
            waitUntil([bonus] { return !bonus->isBusy(); }, 5, "the bonus dialog to open");
            sight("main-bonus");
            std::weak_ptr<engine::Node> open = bonus->self();  // the menu drops it once closed
            tap(*bonus->getOkButton());
            // Watches through the weak pointer because the raw one may dangle after the tap. A
            // dialog that is destroyed and one that is merely hidden both count as closed.
            waitUntil(
                [open] {
                    auto dialog = open.lock();
                    return !dialog || !visibleOnScreen(dialog.get());
                },
                5, "the bonus dialog to close");
            continue;
        }
        if (auto* prompt = childOf<Dialog_Confirmation>(*menu); prompt && visibleOnScreen(prompt)) {
            waitSeconds(0.5f);
            sight("main-rate");
            tap(*prompt->getCancelButton());
            waitSeconds(0.5f);
            continue;
        }
        // Each round has already waited half a second, so a menu that stays busy gets about 10 s
        // over the 20 rounds.
        if (menu->isBusy() || menu->isDialogShowing()) continue;
        sight("main");
        return;
    }
    throw Stuck("the main menu never settled");
}

void GameDriver::tapPlay() {
    Scene_Main* menu = running<Scene_Main>();
    if (!menu) throw Stuck("play is on the main menu");
    tap(*menu->getPlayButton());
    waitUntil([] { return running<Scene_StageMap>() != nullptr; }, 5, "the stage map");
}

// --- Levels ----------------------------------------------------------------------------------

bool GameDriver::closeTutorial() {
    // Asks for a plain node, so a tutorial is found on whatever scene is running, not only in a
    // level.
    engine::Node* screen = running<engine::Node>();
    TutorialDialog* tutorial = screen ? childOf<TutorialDialog>(*screen) : nullptr;
    if (!tutorial) return false;
    // The overlay removes itself after its last page, and is gone then.
    std::weak_ptr<engine::Node> open = tutorial->self();
    auto closed = [open] {
        auto node = open.lock();
        return !node || !node->getParent();
    };
    for (int page = 0; page < 20 && !closed(); ++page) {
        // closed() is tested first because the overlay may be destroyed during the wait, and the
        // raw tutorial pointer must not be used after that.
        waitUntil([tutorial, closed] { return closed() || !tutorial->animating(); }, 5,
                  "a tutorial page");
        if (closed()) break;
        // The page index is held to the last page: with 3 pages, an index of 3 reads entry 2
        // instead of making at() throw.
        sight("tutorial-" + std::to_string(tutorial->getPages().at(size_t(std::min<int>(
                                tutorial->getPageIndex(), int(tutorial->getPages().size()) - 1)))));
        tapAt(kNeutralPoint);
        waitSeconds(0.4f);
    }
    return true;
}

// Needs the gameplay scene to be running. Returns true when an offer was there and has been
// declined, which tells the caller to look at the screen again.
bool GameDriver::closePowerUpOffer() {
    DialogForceUsePowerUp* offer = gameplay()->getPowerUpOffer();
    if (!offer->isVisible()) return false;
    waitUntil([offer] { return !offer->isBusy(); }, 5, "the power-up offer to open");
    sight("power-up-offer");
    tap(*offer->getNoThanksButton());
    waitUntil([offer] { return !offer->isVisible(); }, 5, "the power-up offer to close");
    return true;
}

void GameDriver::waitForReadyBoard() {
    // The condition does work of its own: it closes whatever covers the board and then answers
    // false, so the next round fetches the screen anew instead of trusting pointers from before
    // the nested waits.
    waitUntil(
        [this] {
            Scene_Gameplay* screen = gameplay();
            if (!screen) return false;
            if (childOf<TutorialDialog>(*screen)) {
                closeTutorial();
                return false;
            }
            if (closePowerUpOffer()) return false;
            // All three must hold: a world that is ready may still have an animation or a dialog
            // over it.
            return screen->getWorld()->isReady() && !screen->isAnimating() &&
                   !screen->isDialogShown();
        },
        30, "the hero to stand ready");
}

void GameDriver::armPowerUp(int powerUp) {
    auto* record = Entity_UserData::getInstance();
    // the walk plays a player who owns it (a fresh record holds one of each; the shop sells more)
    if (record->getPowerUpCount(powerUp) < 1) record->addPowerUp(powerUp, 1);
    tap(*gameplay()->getPowerUpIcon(powerUp));
    // Waits for the world to be ready again as well as for the hero to carry the power-up, so the
    // next input can follow at once.
    waitUntil(
        [powerUp] {
            Physics_VorpelinWorld* world = gameplay()->getWorld();
            return world->getHero()->getActivePowerUp() == powerUp && world->isReady();
        },
        5, "the power-up to be armed");
}

// Expects a ready board. The optional bomb tap belongs to this same shot, because it has to fall
// while the shot runs. Returns once the board rests, a dialog shows or the scene is gone.
void GameDriver::shoot(const ReplayInput& shot, const ReplayInput* bombTap) {
    // The finger follows the hero and the board while they move under it (the camera may still
    // glide), and lets go over the recorded release point of the board.
    Physics_VorpelinWorld* world = gameplay()->getWorld();
    auto& director = engine::Director::instance();
    // The aim is a point of the board, and the way to it is measured from where the hero is now.
    // With the hero at (100, 100) and the aim at (40, 70), t = 0.5 gives (70, 85), which is then
    // converted to the screen.
    auto along = [world, &shot](float t) {
        const engine::Vec2 hero = world->getHero()->getPosition();
        return world->convertToWorldSpace(hero + (shot.aim - hero) * t);
    };
    director.touchesBegan({{0, along(0)}});
    // The frame comes before each move, so none passes between the last move and the release, and
    // both land on the same point.
    for (int i = 1; i <= kDragFrames; ++i) {
        step();
        director.touchesMoved({{0, along(float(i) / kDragFrames)}});
    }
    director.touchesEnded({{0, along(1)}});
    // Only the distance between the two recorded frames matters: a shot at frame 400 with its bomb
    // at 445 makes the tap due 45 board frames after this release.
    if (bombTap) {
        // as many board frames after the release as in the recording; a tap anywhere on the
        // board drops the bomb at the hero
        const long due = world->getFrameCount() + (bombTap->frame - shot.frame);
        // Also ends if the world stops early, so a shot that comes to rest sooner does not use up
        // the whole time limit.
        waitUntil([world, due] { return world->getFrameCount() >= due || !world->isRunning(); },
                  kShotSeconds, "the bomb's moment");
        // The 300 is added after the conversion, so it is a distance on the screen, whatever the
        // scale of the board.
        const engine::Vec2 beside =
            world->convertToWorldSpace(world->getHero()->getPosition()) + engine::Vec2{300, 0};
        // Unlike tapAt, no frame runs between press and release, so the whole tap falls on the
        // frame that was waited for.
        director.touchesBegan({{0, beside}});
        director.touchesEnded({{0, beside}});
    }
    // A missing scene counts as finished, and is tested first since the other tests use it. A rest
    // needs the world stopped, ready and free of animation together.
    waitUntil(
        [] {
            Scene_Gameplay* screen = gameplay();
            if (!screen) return true;
            Physics_VorpelinWorld* w = screen->getWorld();
            return screen->getSuccessDialog()->isVisible() || screen->isDialogShown() ||
                   (!w->isRunning() && w->isReady() && !screen->isAnimating());
        },
        kShotSeconds, "the shot to come to rest");
}

// For a shot that has no recording: the release point is worked out from where the hero stands
// now, and no bomb follows.
void GameDriver::shoot(const levels::Shot& shot) {
    ReplayInput input;
    input.aim = shot.releasePoint(gameplay()->getWorld()->getHero()->getPosition());
    shoot(input);
}

LevelPlay GameDriver::playLevel(bool openPause) {
    LevelPlay play = enterLevel(openPause);
    winLevel(play);
    return play;
}

// Call it when the map is about to start a level, as after tapPlay or tapNext. It returns with the
// board ready for the first input.
LevelPlay GameDriver::enterLevel(bool openPause) {
    // The level is the one whose mark the token walks to: the one after the frontier.
    LevelPlay play;
    play.level = Entity_UserData::getInstance()->fl + 1;
    // the board the solution was recorded on, when the screen is still to be built
    if (!gameplay()) GlobalVariable::getInstance()->nextAttemptSeed = solutionOf(play.level).seed;
    // Either scene will do, as loading may already have given way to the level.
    waitUntil([] { return running<Scene_Loading>() != nullptr || gameplay(); }, 10,
              "the map to start a level");
    waitUntil([] { return gameplay() != nullptr; }, 30, "the level to load");
    play.stageKey = gameplay()->getWorld()->getStageFolder();
    // Tutorials are closed on each test so that they cannot hold up the title. The text is copied
    // as soon as there is any, so the label itself is not needed later.
    waitUntil(
        [this, &play] {
            closeTutorial();
            if (auto* title = gameplay()->getTitleLabel()) play.title = title->getString();
            return !play.title.empty();
        },
        30, "the level title");
    waitSeconds(0.6f);
    sight("gameplay-title-" + play.stageKey);
    waitForReadyBoard();
    sight("gameplay-" + play.stageKey);

    // A detour that reads the dialog's title and resumes. The board has to be waited for again
    // afterwards, because callers expect it ready.
    if (openPause) {
        tap(*gameplay()->getPauseButton());
        Dialog_Pause* pause = gameplay()->getPauseDialog();
        waitUntil([pause] { return pause->isShown(); }, 5, "the pause dialog");
        play.pauseTitle = pause->getStageTitle()->getString();
        sight("pause");
        tap(*pause->getResumeButton());
        waitUntil([] { return !gameplay()->isDialogShown(); }, 5, "the game to resume");
        waitForReadyBoard();
    }

    return play;
}

// Needs play.level as set by enterLevel, and fills in the attempts, shots, score and stars.
void GameDriver::winLevel(LevelPlay& play) {
    const Replay solution = solutionOf(play.level);
    Dialog_GameplaySuccess* success = gameplay()->getSuccessDialog();
    auto* catalogue = GlobalVariable::getInstance();
    for (play.attempts = 1;; ++play.attempts) {
        // the recorded board: the gems fall as the seed scattered them when it was recorded
        if (gameplay()->getRecording().seed != solution.seed) {
            // Set before retry(), so that the new attempt is built from the recorded seed.
            catalogue->nextAttemptSeed = solution.seed;
            retry();
        }
        // Starts again with each attempt, so the count in the end is that of the winning one.
        play.shots = 0;
        const auto& inputs = solution.inputs;
        // Stops as soon as the success dialog shows, so that leftover inputs do not land on it.
        for (size_t i = 0; i < inputs.size() && !success->isVisible(); ++i) {
            waitForReadyBoard();
            switch (inputs[i].kind) {
                case ReplayInput::Kind::PowerUp:
                    armPowerUp(inputs[i].powerUp);
                    break;
                case ReplayInput::Kind::Shot: {
                    const bool bomb =
                        i + 1 < inputs.size() && inputs[i + 1].kind == ReplayInput::Kind::Bomb;
                    shoot(inputs[i], bomb ? &inputs[i + 1] : nullptr);
                    // Skips the bomb that went with the shot: for shot, bomb, shot, the first
                    // round uses entries 0 and 1 and the next starts at 2.
                    i += bomb ? 1 : 0;
                    ++play.shots;
                    break;
                }
                // Reached by a bomb only if it does not directly follow a shot, since the shot
                // case takes the others.
                case ReplayInput::Kind::Bomb:
                case ReplayInput::Kind::Revive:
                case ReplayInput::Kind::ChallengeTouch:
                    throw Stuck("the solution of level " + std::to_string(play.level) +
                                " has a bomb tap, death or revive the driver cannot place");
            }
        }
        // The win may come a little after the last shot rests, so it gets 5 more seconds before
        // the attempt counts as lost.
        if (!success->isVisible() && !gameplay()->isDialogShown()) waitSeconds(5);
        if (success->isVisible()) break;
        Physics_VorpelinWorld* world = gameplay()->getWorld();
        const std::string state = std::to_string(world->getMarbles().size()) +
                                  " marbles left, hero " +
                                  (world->isHeroDead() ? "dead" : "alive") + ", score " +
                                  std::to_string(gameplay()->getScore());
        // A dead hero or an open dialog ends the run even on the first attempt, because retry()
        // goes through the pause button of a game in progress.
        if (play.attempts >= kAttempts || world->isHeroDead() || gameplay()->isDialogShown()) {
            throw Stuck("level " + std::to_string(play.level) + " was not won in " +
                        std::to_string(play.attempts) + " attempts: " + state);
        }
        catalogue->nextAttemptSeed = solution.seed;
        retry();
        waitForReadyBoard();
    }
    // The score and stars are read only after the dialog has finished its work.
    waitUntil([success] { return success->isShown() && !success->isBusy(); }, 20,
              "the success dialog of level " + std::to_string(play.level));
    sight("success");
    play.score = success->getTargetScore();
    play.stars = success->getStarsDropped();
}

void GameDriver::waitForReviveChallenge() {
    // Needs the fail dialog, the challenge inside it and its touch input all to be on, since the
    // challenge can be visible before it takes touches.
    waitUntil(
        [this] {
            closeTutorial();
            Dialog_GameplayFail* fail = gameplay()->getFailDialog();
            return fail->isVisible() && visibleOnScreen(fail->getReviveReflex()) &&
                   fail->getReviveReflex()->isTouchEnabled();
        },
        20, "the revive challenge");
}

// To win, it touches at the right moment in three turns; to lose, it touches once as soon as the
// first turn accepts and leaves the loop.
void GameDriver::playReviveChallenge(bool win) {
    ReviveReflex* challenge = gameplay()->getFailDialog()->getReviveReflex();
    auto& director = engine::Director::instance();
    for (int turn = 0; turn < 3; ++turn) {
        waitUntil([challenge] { return challenge->isAccepting(); }, 5, "a turn of the challenge");
        if (turn == 0) sight("revive-challenge");
        if (win) {
            // Touch as the shrinking pit comes down to the target's size.
            waitUntil(
                [challenge] {
                    // The scale shrinks towards the target, so the touch comes at the first frame
                    // at or below target + 0.02, for example 0.52 for a target of 0.5.
                    const float now = challenge->getMovingSilhouette()->getScaleX();
                    return now <= challenge->getTargetScale() + 0.02f;
                },
                3, "the pits to match");
        }
        director.touchesBegan({{0, kNeutralPoint}});
        step();
        director.touchesEnded({{0, kNeutralPoint}});
        if (!win) break;
        step();
    }
    Dialog_GameplayFail* fail = gameplay()->getFailDialog();
    // There are two ways out: the dialog goes away, or the fail panel is on screen and no longer
    // busy.
    waitUntil(
        [fail] { return !fail->isVisible() || (fail->isFailPanelOnScreen() && !fail->isBusy()); },
        10, "the challenge's outcome");
}

// Needs a level in progress with its pause button in reach. It returns once the new attempt has
// its title label, before the board is ready, so callers follow it with waitForReadyBoard.
void GameDriver::retry() {
    tap(*gameplay()->getPauseButton());
    Dialog_Pause* pause = gameplay()->getPauseDialog();
    waitUntil([pause] { return pause->isShown(); }, 5, "the pause dialog");
    tap(*pause->getRetryButton());
    waitUntil([] { return gameplay()->getTitleLabel() != nullptr; }, 5, "the title after a retry");
}

// Call it after a win, with the success dialog open. It ends on the stage map, where enterLevel
// can take over.
void GameDriver::tapNext() {
    Scene_Gameplay* screen = gameplay();
    if (!screen) throw Stuck("next is on the success dialog");
    tap(*screen->getSuccessDialog()->getNextButton());
    waitUntil([] { return running<Scene_StageMap>() != nullptr; }, 10, "the stage map");
    waitSeconds(0.5f);
    sight("stage-map");
}

}  // namespace player
