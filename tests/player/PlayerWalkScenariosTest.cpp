// Scenarios beside the main line, each from an empty data folder through the real screens and
// checked by what the player sees and what the record holds.
#include "AchievementItem.h"
#include "AchievementLayer.h"
#include "CollectionItem.h"
#include "CollectionLayer.h"
#include "Dialog_BonusGem.h"
#include "Dialog_GameplayFail.h"
#include "Dialog_GameplaySuccess.h"
#include "Dialog_Pause.h"
#include "Entity_AllAchievement.h"
#include "Physics_VorpelinWorld.h"
#include "PlayerFixture.h"
#include "Replay.h"
#include "ReplayRun.h"
#include "SaloonItem.h"
#include "SaloonLayer.h"
#include "Scene_About.h"
#include "Scene_Achievement.h"
#include "Scene_Collection.h"
#include "Scene_Gameplay.h"
#include "Scene_Main.h"
#include "Scene_Saloon.h"
#include "Scene_Shop.h"
#include "Scene_StageMap.h"
#include "ShopItem.h"
#include "ShopLayer.h"
#include "Sprite_PowerUpIcon.h"
#include "VorpelinHero.h"
#include "VorpelinHeroWithoutBody.h"
#include "ZBR_FacebookLeaderboard.h"
#include "engine/Label.h"
#include "engine/SpriteFrameCache.h"

namespace player_test {
namespace {

using player::GameDriver;

// Every scenario moves through the screens by taps and key presses of the driver, waits until the
// wanted scene runs, and then compares what is shown with the record. The helpers below bundle the
// trips that several scenarios share. A trip changes the running scene, so scene pointers are
// fetched again with GameDriver::running after each one instead of being kept. Waits that run out,
// and the helpers that find nothing to tap, end a scenario early rather than letting it go on from
// the wrong screen.
class PlayerWalkScenario : public PlayerTest {
protected:
    PlayerWalkScenario() : PlayerTest("player_scenario") {}

    // Ends right after the tap on play, with no level entered yet; the caller has to follow with
    // enterLevel or playLevel.
    void toTheFirstLevel() {
        startGame();
        driver->reachMainMenu();
        driver->tapPlay();
    }
    // Looks the running gameplay scene up on each call, so it follows a change of screen. It
    // throws because it returns a reference: gtest's ASSERT macros work only in functions
    // returning void.
    static Scene_Gameplay& screen() {
        Scene_Gameplay* gameplay = GameDriver::gameplay();
        if (!gameplay) throw player::Stuck("no gameplay screen");
        return *gameplay;
    }

    // Main menu's costume button, then the collection's first cell: the costume room on it.
    Scene_Collection* toTheCollection() {
        driver->tapOnMainMenu(*GameDriver::running<Scene_Main>()->getKostumButton());
        driver->waitUntil([] { return GameDriver::running<Scene_Collection>() != nullptr; }, 5,
                          "the collection");
        driver->waitSeconds(0.5f);
        driver->sight("collection");
        return GameDriver::running<Scene_Collection>();
    }
    // An empty cell is a valid target: tapping it makes a new saved character, and the room then
    // opens on that one. The tutorial is closed before the pause so that later taps reach the
    // room.
    Scene_Saloon* toTheRoom(Scene_Collection& collection, int cell) {
        driver->tap(*collection.getCards()->getItem(cell));
        driver->waitUntil([] { return GameDriver::running<Scene_Saloon>() != nullptr; }, 5,
                          "the costume room");
        driver->closeTutorial();
        driver->waitSeconds(0.5f);
        return GameDriver::running<Scene_Saloon>();
    }
    // Buys the first card of an accessory tab; returns what it grants.
    Entity_ShopItem buyFirstCardOfTab(Scene_Shop& shop, int tab) {
        // The shop's tabs take the same indices as the costume room's, which is why callers pass
        // the Scene_Saloon::kTab constants here.
        driver->tap(*shop.getTab(tab));
        driver->waitSeconds(0.5f);
        EXPECT_EQ(shop.getCurrentTab(), tab);
        ShopItem* card = shop.getShopLayer()->getItem(0);
        if (!card || !card->getShopData()) throw player::Stuck("no card on the tab");
        // Copied before the buy tap, so the returned item stays as it was whatever the card points
        // to after the purchase.
        const Entity_ShopItem bought = *card->getShopData();
        driver->tap(*card->getBuyButton());
        driver->waitSeconds(0.5f);
        return bought;
    }
    // Screen can't be deduced from the arguments and must be named at the call. `back` belongs to
    // the scene being left, so it is used for the tap and not touched after it. `where` only names
    // the awaited screen.
    template <class Screen>
    void leaveBy(ClickSprite& back, const std::string& where) {
        driver->tap(back);
        driver->waitUntil([] { return GameDriver::running<Screen>() != nullptr; }, 5, where);
        driver->waitSeconds(0.5f);
    }
    // The menu goes straight on to any achievement the walk earned on the way.
    void backToTheMenu(ClickSprite& back) {
        // Both scenes count as arrival because the menu may already have moved on to the
        // achievements when the condition is polled. settleMainMenu then brings the walk to rest
        // on the menu, so callers can take running<Scene_Main>() straight after this.
        driver->tap(back);
        driver->waitUntil(
            [] {
                return GameDriver::running<Scene_Main>() ||
                       GameDriver::running<Scene_Achievement>();
            },
            5, "the menu");
        driver->settleMainMenu();
    }
    // Both halves are needed: a hidden sprite can still carry the right frame, and a visible one
    // can carry another.
    static bool showsFrame(const engine::Sprite* part, const std::string& frame) {
        return GameDriver::isShown(part) &&
               part->isFrameDisplayed(
                   engine::Director::instance().spriteFrameCache().getSpriteFrameByName(frame));
    }
};

// Shots that end with the hero at rest in a pit (found with the level tools).
const std::vector<levels::Shot> kIntoAPitOnLevel1 = {{0, 120}, {0, 160}, {45, 120}};
// The shots are played in sequence within one attempt, not as alternatives on a fresh board:
// nothing restarts the level between them, so the order matters. The list ends early once a death
// is counted.
const std::vector<levels::Shot> kIntoAPitOnLevel2 = {{60, 100}, {285, 100}, {135, 100}};

// Lives through the scenario, if the player begins with 5: the won challenge on level 1 leaves 4,
// and the missed one on level 2 still leaves 4. Each attempt's replay is read while it is the
// latest for its level, and both are played back at the end.
TEST_F(PlayerWalkScenario, ADeathInAPitWithTheReviveChallengeWonAndThenLost) {
    toTheFirstLevel();
    const int livesBefore = record()->life;
    // Shoots until the death count is exactly one higher than at the call. The lambda returns
    // void, as ASSERT and FAIL require, and those two leave only the lambda, not the whole test.
    auto dieInAPit = [&](const std::vector<levels::Shot>& shots) {
        const int deathsBefore = record()->deathCount;
        for (const levels::Shot& shot : shots) {
            driver->shoot(shot);
            driver->waitSeconds(1);
            // Checked before waiting for a ready board, because after a death the revive challenge
            // comes up instead of the next shot.
            if (record()->deathCount == deathsBefore + 1) return;
            ASSERT_FALSE(screen().getSuccessDialog()->isVisible()) << "won instead of dying";
            driver->waitForReadyBoard();
        }
        FAIL() << "the hero never came to rest in a pit";
    };

    // Level 1: the shot into the pit knocks its marble out, so the revived hero wins the level.
    driver->enterLevel(false);
    dieInAPit(kIntoAPitOnLevel1);
    driver->waitForReviveChallenge();
    // Read once the challenge is up but before it is played, so the increase of one belongs to
    // this challenge.
    const int revivesBefore = record()->revivedCount;
    driver->playReviveChallenge(true);
    Dialog_GameplaySuccess* success = screen().getSuccessDialog();
    driver->waitUntil([success] { return success->isShown(); }, 20, "the win after the revive");
    EXPECT_EQ(screen().getLastDialogResult(), 0) << "revived";
    EXPECT_EQ(record()->life, livesBefore - 1) << "a won challenge spends one life";
    EXPECT_EQ(record()->revivedCount, revivesBefore + 1);
    // The frontier equals the number of the last level won in order, which is also the zero-based
    // index of the next one: 1 here means level 1 is won and levels[1], level 2, comes next.
    EXPECT_EQ(record()->fl, 1);
    driver->tapNext();
    const auto revived = readReplayFile(lastReplayPath(dataFolder(), 1));
    ASSERT_TRUE(revived.replay) << revived.problem;

    // Level 2: the challenge is missed; the fail panel shows the lives left, and a retry wins.
    player::LevelPlay play = driver->enterLevel(false);
    dieInAPit(kIntoAPitOnLevel2);
    driver->waitForReviveChallenge();
    driver->playReviveChallenge(false);
    Dialog_GameplayFail* fail = screen().getFailDialog();
    EXPECT_TRUE(fail->isFailPanelOnScreen()) << "a missed challenge shows the lives left";
    driver->sight("fail");
    EXPECT_EQ(record()->life, livesBefore - 1) << "a missed challenge spends nothing";
    EXPECT_EQ(record()->revivedCount, revivesBefore + 1);
    // The label holds more than the bare number, so the test only looks for the number inside its
    // text.
    EXPECT_NE(fail->getLivesLabel()->getString().find(std::to_string(livesBefore - 1)),
              std::string::npos)
        << fail->getLivesLabel()->getString();
    EXPECT_EQ(record()->fl, 1) << "a death moves nothing on";

    driver->tap(*fail->getRetryButton());
    driver->waitForReadyBoard();
    // Has to be read between the retry and the win. The path depends only on the folder and the
    // level, so the winning attempt on level 2 would take this replay's place.
    const auto missed = readReplayFile(lastReplayPath(dataFolder(), 2));
    ASSERT_TRUE(missed.replay) << missed.problem;
    // Completes the play begun by enterLevel before the death, so play.score below is the score of
    // the winning attempt after the retry.
    driver->winLevel(play);
    EXPECT_EQ(record()->fl, 2) << "won after the retry";
    EXPECT_EQ(record()->levels[1].sc, play.score);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list. This stands before the replays below, so lines they log are not counted against
    // the walk.
    EXPECT_TRUE(complaints.empty()) << complaints.front();

    // Both attempts recorded the challenge's touches, and play again to their recorded end:
    // three hits and the revive, then the win; one miss and no revive.
    auto touches = [](const Replay& replay) {
        // One letter for each challenge event in recorded order, with the shots left out. Three
        // hits followed by the revive give "HHHR", and a single miss gives "m".
        std::string kinds;
        for (const ReplayInput& input : replay.inputs) {
            if (input.kind == ReplayInput::Kind::ChallengeTouch) kinds += input.hit ? 'H' : 'm';
            if (input.kind == ReplayInput::Kind::Revive) kinds += 'R';
        }
        return kinds;
    };
    EXPECT_EQ(touches(*revived.replay), "HHHR");
    EXPECT_TRUE(revived.replay->won);
    EXPECT_EQ(touches(*missed.replay), "m");
    // The missed attempt ended through the fail dialog's retry, so it is marked neither as won nor
    // as quit.
    EXPECT_FALSE(missed.replay->won || missed.replay->quit);
    // Pointers to the replays inside the two results avoid copies; both results live until the end
    // of the test.
    for (const Replay* recorded : {&*revived.replay, &*missed.replay}) {
        ReplayRun run(*recorded);
        // The run gets its frames from the live game, one for each call of the lambda. It takes
        // the game over from the walk, so nothing after it relies on the driver's screen.
        const ReplayRun::Verdict verdict = run.play([this] { return game->frame(); });
        EXPECT_TRUE(verdict.matches) << verdict.message << "\n" << writeReplayJson(*recorded);
    }
}

// The score tells the phases apart: 100 on a new board and still 100 after the resume, 90 after
// one shot, and 100 again after the retry.
TEST_F(PlayerWalkScenario, PauseThenResumeKeepsTheBoardAndRetryStartsItAgain) {
    toTheFirstLevel();
    player::LevelPlay play = driver->enterLevel(false);
    // Kept to compare by address after the resume: the same object means the board went on, while
    // an equal-looking new one would fail the check.
    Physics_VorpelinWorld* world = screen().getWorld();
    const engine::Vec2 heroBefore = world->getHero()->getPosition();
    const size_t marblesBefore = world->getMarbles().size();

    driver->tap(*screen().getPauseButton());
    Dialog_Pause* pause = screen().getPauseDialog();
    driver->waitUntil([pause] { return pause->isShown(); }, 5, "the pause dialog");
    EXPECT_TRUE(screen().isPauseShown());
    EXPECT_EQ(pause->getStageTitle()->getString(), "Vorpelin Forest (1 - 60)");
    driver->waitSeconds(2);
    EXPECT_EQ(world->getHero()->getPosition(), heroBefore) << "the game stands still";
    driver->tap(*pause->getResumeButton());
    driver->waitForReadyBoard();
    EXPECT_EQ(screen().getWorld(), world) << "resumed, not rebuilt";
    EXPECT_EQ(world->getMarbles().size(), marblesBefore);
    EXPECT_EQ(screen().getScore(), 100);

    // One shot that does not win, then retry: the level starts over with its title.
    const int shotsBefore = record()->shootCount;
    driver->shoot({270, 60});
    // Stops here on an unexpected win, since the ready board awaited next would not come up behind
    // the success dialog.
    ASSERT_FALSE(screen().getSuccessDialog()->isVisible());
    driver->waitForReadyBoard();
    EXPECT_EQ(screen().getScore(), 90);
    EXPECT_EQ(record()->shootCount, shotsBefore + 1) << "the shot is counted in the record";
    driver->retry();
    // Checked straight after the retry, before the board is ready, because the title belongs to
    // the opening of the level.
    EXPECT_EQ(screen().getTitleLabel()->getString(), "land (Level 1)");
    driver->waitForReadyBoard();
    EXPECT_EQ(screen().getScore(), 100) << "the score starts again";
    // The world is asked for again instead of using `world`, which was taken before the retry. The
    // hero has to stand on the level's own start point, not where the last shot left it.
    EXPECT_EQ(screen().getWorld()->getHero()->getPosition(), screen().getWorld()->getLevel().start);
    driver->winLevel(play);
    EXPECT_EQ(record()->fl, 1);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// The purchase is followed through three places: the record's count goes up by one and the gems
// down by 200, the game's own label shows the new gem total, and the won shot brings the count
// back to where it was.
TEST_F(PlayerWalkScenario, TheShopOverAGameSellsAPowerUpThatTheGameThenUses) {
    toTheFirstLevel();
    player::LevelPlay play = driver->enterLevel(false);
    const int gemsBefore = record()->currentGem;
    const int invisibleBefore = record()->getPowerUpCount(1);

    driver->tap(*screen().getShopButton());
    driver->waitUntil([] { return GameDriver::running<Scene_Shop>() != nullptr; }, 5,
                      "the shop over the game");
    driver->closeTutorial();
    Scene_Shop* shop = GameDriver::running<Scene_Shop>();
    driver->sight("shop");
    // Found by its code and not by its place on the page. Cards can be missing or have no data, so
    // both are checked before the code is read.
    ShopItem* invisible = nullptr;
    for (int i = 0; i < ShopLayer::kCardCount; ++i) {
        ShopItem* card = shop->getShopLayer()->getItem(i);
        if (card && card->getShopData() && card->getShopData()->code == "powerup_1")
            invisible = card;
    }
    ASSERT_NE(invisible, nullptr) << "Invisible is on the shop's first page";
    driver->tap(*invisible->getBuyButton());
    driver->waitSeconds(0.5f);
    // The same number 1 runs through the whole chain: the code "powerup_1", the count in the
    // record and the icon tapped in the game.
    EXPECT_EQ(record()->getPowerUpCount(1), invisibleBefore + 1);
    EXPECT_EQ(record()->currentGem, gemsBefore - 200);
    driver->tap(*shop->getBackButton());
    driver->waitUntil([] { return GameDriver::gameplay() != nullptr; }, 5, "the game again");
    // The gameplay screen was opened before the purchase, so this shows that its label is brought
    // up to date on the return from the shop.
    EXPECT_EQ(screen().getGemCountLabel()->getString(), std::to_string(gemsBefore - 200));

    driver->waitForReadyBoard();
    driver->tap(*screen().getPowerUpIcon(1));
    driver->waitForReadyBoard();
    EXPECT_EQ(screen().getWorld()->getHero()->getActivePowerUp(), VorpelinHero::kInvisible);
    driver->winLevel(play);
    EXPECT_EQ(record()->getPowerUpCount(1), invisibleBefore) << "the shot used it";
    EXPECT_EQ(record()->fl, 1);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// The values to keep are taken after a shot on level 3, so the restart has to bring back an
// unfinished level's shot count as well as the two finished levels.
TEST_F(PlayerWalkScenario, QuittingInTheMiddleOfAStageAndStartingAgainKeepsTheProgress) {
    toTheFirstLevel();
    for (int level = 1; level <= 2; ++level) {
        driver->playLevel(false);
        driver->tapNext();
    }
    driver->enterLevel(false);
    driver->shoot({270, 60});
    // A copy of the list, not a reference: the restart reads the record again, and a reference
    // would compare the new values with themselves.
    const auto levelsBefore = record()->levels;
    const int gemsBefore = record()->currentGem;
    const int shotsBefore = record()->shootCount;

    // The process ends with level 3 on the board; the next start reads the data folder.
    startGame();
    // Level 3 was entered and shot at but not won, so the frontier stays at 2 and the map offers
    // level 3 next.
    EXPECT_EQ(record()->fl, 2);
    EXPECT_EQ(record()->currentGem, gemsBefore);
    EXPECT_EQ(record()->shootCount, shotsBefore);
    for (size_t i = 0; i < levelsBefore.size(); ++i) {
        EXPECT_EQ(record()->levels[i].sc, levelsBefore[i].sc) << "level " << i + 1;
        EXPECT_EQ(record()->levels[i].s, levelsBefore[i].s) << "level " << i + 1;
    }
    driver->reachMainMenu();
    driver->tapPlay();
    const player::LevelPlay play = driver->playLevel(false);
    EXPECT_EQ(play.level, 3) << "the map goes on where the player was";
    EXPECT_EQ(play.title, "land (Level 3)");
    EXPECT_EQ(record()->fl, 3);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// The second start keeps the data folder and sets the clock one day on, so the bonus count has to
// go from 1 to 2 and not begin again.
TEST_F(PlayerWalkScenario, AboutTheLeaderboardPanelAndTheDailyBonusOnTwoDays) {
    startGame();
    // Read before reachMainMenu, because the bonus is handed out on the way to the menu and would
    // otherwise be in this number already.
    const int gemsAtStart = record()->currentGem;
    driver->reachMainMenu();
    EXPECT_EQ(record()->bonusCount, 1) << "the first day's bonus on the first start";
    const int gemsAfterFirstBonus = record()->currentGem;
    EXPECT_GT(gemsAfterFirstBonus, gemsAtStart);

    Scene_Main* menu = GameDriver::running<Scene_Main>();
    driver->tapOnMainMenu(*menu->getAboutButton());
    driver->waitUntil([] { return GameDriver::running<Scene_About>() != nullptr; }, 5, "about");
    // Gives the credits time to move past their first entry, so that the index checked below is
    // above zero.
    driver->waitSeconds(4);
    driver->sight("about");
    Scene_About* about = GameDriver::running<Scene_About>();
    EXPECT_GT(about->getNextIndex(), 0u) << "the credits run";
    EXPECT_FALSE(about->getEntryTitle()->getString().empty());
    driver->tap(*about->getBackButton());
    driver->waitUntil(
        [] {
            return GameDriver::running<Scene_Main>() || GameDriver::running<Scene_Achievement>();
        },
        5, "the menu");
    driver->settleMainMenu();

    // The earlier pointer belongs to the menu that was left for the about screen, so it is fetched
    // again.
    menu = GameDriver::running<Scene_Main>();
    ZBR_FacebookLeaderboard* board = menu->getLeaderboard();
    ASSERT_NE(board, nullptr);
    driver->tap(*board->getTabButton());
    // Open alone is not enough: the wait also asks for the panel to be no longer busy, so the
    // picture and the second tap find it at rest.
    driver->waitUntil([board] { return board->getIsOpen() && !board->getIsBusy(); }, 5,
                      "the leaderboard panel to open");
    driver->waitSeconds(0.5f);
    driver->sight("main-leaderboard");
    EXPECT_FALSE(board->getRows().empty()) << "the player's own row";
    driver->tap(*board->getTabButton());
    driver->waitUntil([board] { return !board->getIsOpen() && !board->getIsBusy(); }, 5,
                      "the leaderboard panel to close");

    // The next day the game greets the player with the second day's bonus.
    startGame(1);
    // Stays 0 if the bonus dialog is never sighted, which fails the check for day 2.
    int bonusDay = 0;
    // startGame makes a new driver with its own callback, so this one has to be set after it, and
    // it calls picture itself to keep the usual pictures. The day is read at the moment of the
    // sighting because the dialog is closed again before reachMainMenu returns.
    driver->onSight = [this, &bonusDay](const std::string& name) {
        if (name == "main-bonus")
            bonusDay = GameDriver::running<Scene_Main>()->getBonusDialog()->getReachedDay();
        picture(name);
    };
    driver->reachMainMenu();
    EXPECT_EQ(bonusDay, 2) << "the bonus dialog shows the second day";
    EXPECT_EQ(record()->bonusCount, 2);
    EXPECT_GT(record()->currentGem, gemsAfterFirstBonus);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// One hat is followed by its id through each place that shows or stores it: the shop card, the
// list of owned items, the room's preview, the saved character, the collection cell, the menu's
// hero and the record after a restart.
TEST_F(PlayerWalkScenario, TheCostumeRoomDressesAndActivatesTheHeroTheMenuThenShows) {
    // A new player owns 5000 gems and gets the daily bonus: enough for a hat, no win needed.
    startGame();
    driver->reachMainMenu();
    Scene_Main* menu = GameDriver::running<Scene_Main>();
    EXPECT_FALSE(GameDriver::isShown(menu->getHero()->getTop())) << "a new hero wears nothing";

    Scene_Collection* collection = toTheCollection();
    EXPECT_TRUE(GameDriver::isShown(collection->getCards()->getItem(0)->getPlusSign()));
    Scene_Saloon* room = toTheRoom(*collection, 0);
    ASSERT_EQ(record()->savedMarbleCharacters.size(), 1u) << "the empty cell made a character";
    // The row lists what the player owns for the current tab, so it is empty before the purchase
    // and holds exactly one item after it.
    EXPECT_TRUE(room->getShownList().empty()) << "no hat owned yet";
    EXPECT_TRUE(GameDriver::isShown(room->getCardRow()->getEmptyNote()));
    driver->sight("saloon-empty");

    // The room's shop button; the hat bought on the shop's top tab.
    driver->tap(*room->getShopButton());
    driver->waitUntil([] { return GameDriver::running<Scene_Shop>() != nullptr; }, 5, "the shop");
    driver->closeTutorial();
    Scene_Shop* shop = GameDriver::running<Scene_Shop>();
    const int gemsBefore = record()->currentGem;
    const Entity_ShopItem hat = buyFirstCardOfTab(*shop, Scene_Saloon::kTabTop);
    driver->sight("shop-tops");
    // The item holds its accessory optionally, so this must pass before it is dereferenced in the
    // next step.
    ASSERT_TRUE(hat.accessory);
    const Entity_Accessories bought = *hat.accessory;
    EXPECT_EQ(record()->currentGem, gemsBefore - int(hat.gemPrice));
    ASSERT_EQ(record()->accessoriesOfType(Entity_Accessories::Top).size(), 1u);
    EXPECT_EQ(record()->accessoriesOfType(Entity_Accessories::Top)[0], bought);
    // The shop was opened from the room, so its back button has to lead there and not to the menu.
    leaveBy<Scene_Saloon>(*shop->getBackButton(), "the room again");

    // Dressed with it, then made the hero of play.
    room = GameDriver::running<Scene_Saloon>();
    ASSERT_EQ(room->getShownList().size(), 1u) << "the bought hat on the top tab";
    {
        // Positions are relative to the parent, so the middle is half its size: a box of 200 by
        // 100 expects the preview at (100, 50).
        const engine::Size box = room->getPreview()->getParent()->getContentSize();
        EXPECT_EQ(room->getPreview()->getPosition(), (engine::Vec2{box.width / 2, box.height / 2}))
            << "the preview in the middle of its box";
    }
    SaloonItem* card = room->getCardRow()->getItem(0);
    EXPECT_FALSE(GameDriver::isShown(card->getWornMark()));
    driver->tap(*card);
    // Part pictures are named by kind and accessory id, so an id of 7 gives "top_7.png". The same
    // name is checked in the room, the collection and the menu.
    const std::string hatFrame = "top_" + std::to_string(bought.aid) + ".png";
    // The card is asked for again after the tap instead of through `card`, so the check sees
    // whatever the row shows now.
    EXPECT_TRUE(GameDriver::isShown(room->getCardRow()->getItem(0)->getWornMark()));
    EXPECT_TRUE(showsFrame(room->getPreview()->getTop(), hatFrame));
    EXPECT_FALSE(room->getActivationSwitch()->getActiveIndex() == 1) << "not active yet";
    driver->tap(*room->getActivationSwitch());
    EXPECT_EQ(room->getActivationSwitch()->getActiveIndex(), 1);
    driver->sight("saloon");
    const auto character = record()->savedMarbleCharacters[0];
    EXPECT_EQ(character->top, bought);
    // Compares the pointers: the active character is the saved one itself, not a copy that could
    // drift from it.
    EXPECT_EQ(record()->activeCharacter, character);

    // Back through the collection, whose cell shows it dressed and marked active.
    leaveBy<Scene_Collection>(*room->getBackButton(), "the collection again");
    collection = GameDriver::running<Scene_Collection>();
    CollectionItem* cell = collection->getCards()->getItem(0);
    EXPECT_TRUE(GameDriver::isShown(cell->getActiveMark()));
    EXPECT_TRUE(showsFrame(cell->getPreview()->getTop(), hatFrame));
    backToTheMenu(*collection->getBackButton());
    menu = GameDriver::running<Scene_Main>();
    EXPECT_TRUE(showsFrame(menu->getHero()->getTop(), hatFrame)) << "the menu's hero wears it";
    driver->sight("main-dressed");

    // And it is the record's: the next start shows the same hero.
    startGame();
    ASSERT_NE(record()->activeCharacter, nullptr);
    // After a restart the characters are new objects, so what they wear is compared with the hat's
    // copy instead of with the old pointers.
    EXPECT_EQ(record()->activeCharacter->top, bought);
    ASSERT_EQ(record()->savedMarbleCharacters.size(), 1u);
    EXPECT_EQ(record()->savedMarbleCharacters[0]->top, bought);
    driver->reachMainMenu();
    EXPECT_TRUE(showsFrame(GameDriver::running<Scene_Main>()->getHero()->getTop(), hatFrame));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// A single purchase serves both halves: the eye dresses a new character for the collection, and
// its price alone meets the requirement of the achievement looked up here.
TEST_F(PlayerWalkScenario, TheCollectionShowsTheSavedCharacterAndTheAchievementsWhatTheWalkEarned) {
    startGame();
    driver->reachMainMenu();
    // Spending gems in the shop earns the first achievement of the gems-spent page.
    const Entity_AllAchievement& catalogue = *Entity_AllAchievement::getInstance();
    const auto& all = catalogue.getAllAchievements();
    // Pages count from zero, so this is the sixth page, and its first achievement sits at page
    // times cards per page: with 5 cards to a page that would be index 25.
    const int spentPage = 5;
    const Entity_Achievement* spender =
        all.at(size_t(spentPage * AchievementLayer::kCardsPerPage)).get();
    // Stops if the achievement is already earned, since the purchase could then prove nothing.
    ASSERT_FALSE(spender->achieved);

    driver->tapOnMainMenu(*GameDriver::running<Scene_Main>()->getShopButton());
    driver->waitUntil([] { return GameDriver::running<Scene_Shop>() != nullptr; }, 5, "the shop");
    driver->closeTutorial();
    Scene_Shop* shop = GameDriver::running<Scene_Shop>();
    // An eye dear enough for that achievement's first step.
    driver->tap(*shop->getTab(Scene_Saloon::kTabEye));
    driver->waitSeconds(0.5f);
    Entity_ShopItem dearest;
    ShopItem* dearestCard = nullptr;
    for (int i = 0; i < ShopLayer::kCardCount; ++i) {
        ShopItem* card = shop->getShopLayer()->getItem(i);
        // Takes the first card whose price lies between the requirement and the gems at hand, not
        // the highest price on the page. With a requirement of 1000 and 5000 gems, prices from
        // 1000 to 5000 fit. Hidden cards are skipped because they can't be tapped.
        if (card && card->isVisible() && card->getShopData() &&
            card->getShopData()->gemPrice >= float(spender->requirement) &&
            card->getShopData()->gemPrice <= float(record()->currentGem)) {
            // Copied before the purchase, since the accessory's id is still needed much later to
            // name the eye's picture.
            dearest = *card->getShopData();
            dearestCard = card;
            break;
        }
    }
    ASSERT_NE(dearestCard, nullptr) << "an eye dear enough on the first page";
    driver->tap(*dearestCard->getBuyButton());
    driver->waitSeconds(0.5f);
    ASSERT_TRUE(dearest.accessory);
    EXPECT_GE(record()->lifetimeGemSpent, spender->requirement);
    EXPECT_TRUE(spender->achieved) << "earned by the purchase";
    backToTheMenu(*shop->getBackButton());  // the new-achievement walk on the way

    // The collection: a new cell dressed with the eye shows in its place.
    Scene_Collection* collection = toTheCollection();
    Scene_Saloon* room = toTheRoom(*collection, 0);
    driver->tap(*room->getTabSwitch(Scene_Saloon::kTabEye));
    driver->waitSeconds(0.5f);
    ASSERT_EQ(room->getShownList().size(), 1u);
    driver->tap(*room->getCardRow()->getItem(0));
    leaveBy<Scene_Collection>(*room->getBackButton(), "the collection again");
    collection = GameDriver::running<Scene_Collection>();
    driver->sight("collection-saved");
    ASSERT_EQ(record()->savedMarbleCharacters.size(), 1u);
    CollectionItem* saved = collection->getCards()->getItem(0);
    // A cell without data would make the next line dereference null, so the test stops here.
    ASSERT_NE(saved->getCell(), nullptr);
    EXPECT_EQ(saved->getCell()->character, record()->savedMarbleCharacters[0]);
    EXPECT_FALSE(GameDriver::isShown(saved->getPlusSign()));
    EXPECT_TRUE(showsFrame(saved->getPreview()->getEye(),
                           "eye_" + std::to_string(dearest.accessory->aid) + ".png"));
    EXPECT_FALSE(GameDriver::isShown(saved->getActiveMark())) << "not made active";
    EXPECT_TRUE(GameDriver::isShown(collection->getCards()->getItem(1)->getPlusSign()));
    backToTheMenu(*collection->getBackButton());

    // The achievements from page 0, swiped on to the gems-spent page.
    driver->tapOnMainMenu(*GameDriver::running<Scene_Main>()->getAchievementButton());
    driver->waitUntil([] { return GameDriver::running<Scene_Achievement>() != nullptr; }, 5,
                      "the achievements");
    Scene_Achievement* achievements = GameDriver::running<Scene_Achievement>();
    driver->waitUntil([achievements] { return !achievements->getGrid()->isBusy(); }, 5,
                      "the achievement cards to settle");
    EXPECT_EQ(achievements->getMode(), 0) << "nothing new waits any more";
    // The card objects are reused from page to page: this pointer stays the first card while the
    // achievement it shows changes with each swipe.
    AchievementItem* first = achievements->getCards()->getItem(0);
    for (int page = 1; page <= spentPage; ++page) {
        EXPECT_NE(first->getAchievement(), spender) << "page " << page - 1;
        // A drag to the left brings the next page. The grid must be at rest before the following
        // swipe, or the page number checked below could still be the old one.
        driver->drag({800, 300}, {300, 300});
        driver->waitUntil([achievements] { return !achievements->getGrid()->isBusy(); }, 5,
                          "the next page");
        EXPECT_EQ(achievements->getGrid()->getPage(), page);
    }
    driver->sight("achievements-unlocked");
    EXPECT_EQ(first->getAchievement(), spender);
    EXPECT_EQ(first->getTitle()->getString(), spender->name);
    EXPECT_EQ(first->getTitle()->getColor(), AchievementItem::kUnlockedInk);
    EXPECT_FALSE(GameDriver::isShown(first->getLock()));
    EXPECT_TRUE(GameDriver::isShown(first->getIcon()));
    EXPECT_EQ(achievements->getProgressLabel()->getString(),
              std::to_string(record()->lifetimeGemSpent));
    // A later step of the same series, with a requirement that this one purchase doesn't reach. A
    // locked card shows a fixed title instead of the achievement's name.
    AchievementItem* locked = achievements->getCards()->getItem(4);
    EXPECT_EQ(locked->getTitle()->getString(), "Achievement Locked") << "the last step is far";
    EXPECT_TRUE(GameDriver::isShown(locked->getLock()));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// Goes from the inner screens outwards and leaves the main menu for last, because back on its
// prompt ends the game and the driver can't go on after that.
TEST_F(PlayerWalkScenario, TheBackKeyOnEveryScreenAndDialog) {
    startGame();
    driver->reachMainMenu();
    // The condition is a template parameter, so lambdas and std::function objects both fit. The
    // half second lets the key take effect before the target is polled.
    auto backTo = [this](auto isThere, const std::string& where) {
        driver->backKey();
        driver->waitSeconds(0.5f);
        driver->waitUntil(isThere, 5, where);
    };
    // Back on the menu, which goes straight on to any newly unlocked achievements.
    auto onMenu = [] {
        return GameDriver::running<Scene_Main>() || GameDriver::running<Scene_Achievement>();
    };
    auto onMap = [] { return GameDriver::running<Scene_StageMap>() != nullptr; };

    // The stage map, while its token walks: back to the menu, and no level starts.
    driver->tapPlay();
    backTo(onMenu, "the menu from the map");
    driver->settleMainMenu();
    // Long enough for a level start still pending from the left map to show itself.
    driver->waitSeconds(3);
    EXPECT_NE(GameDriver::running<Scene_Main>(), nullptr) << "no level started behind it";

    // Gameplay: the back key pauses; on the pause dialog it resumes; quitting leads to the map.
    driver->tapPlay();
    driver->enterLevel(false);
    driver->backKey();
    Dialog_Pause* pause = screen().getPauseDialog();
    driver->waitUntil([pause] { return pause->isShown(); }, 5, "the pause dialog by back key");
    driver->backKey();
    driver->waitUntil([] { return !screen().isDialogShown(); }, 5, "the back key to resume");
    // The pause dialog is checked by itself as well, since the wait only says that no dialog is
    // shown.
    EXPECT_FALSE(pause->isVisible());
    driver->waitForReadyBoard();
    driver->backKey();
    driver->waitUntil([pause] { return pause->isShown(); }, 5, "the pause dialog again");
    driver->tap(*pause->getQuitButton());
    driver->waitUntil(onMap, 5, "the map after quitting");
    EXPECT_FALSE(catalogue()->startFromMap) << "quitting shows the map without starting";
    driver->waitSeconds(3);
    EXPECT_NE(GameDriver::running<Scene_StageMap>(), nullptr);
    backTo(onMenu, "the menu from the map");
    driver->settleMainMenu();

    // The shop, the achievements, the collection with its costume room, and about.
    struct Door {
        // Names the button by a member function instead of a pointer to the button, because each
        // round comes back to a menu that has to be looked up again. The name serves as trace,
        // wait text and picture name.
        const char* name;
        ClickSprite* (Scene_Main::*button)() const;
        std::function<bool()> open;
    };
    const Door doors[] = {
        {"shop", &Scene_Main::getShopButton,
         [] { return GameDriver::running<Scene_Shop>() != nullptr; }},
        {"achievements", &Scene_Main::getAchievementButton,
         [] { return GameDriver::running<Scene_Achievement>() != nullptr; }},
        {"collection", &Scene_Main::getKostumButton,
         [] { return GameDriver::running<Scene_Collection>() != nullptr; }},
        {"about", &Scene_Main::getAboutButton,
         [] { return GameDriver::running<Scene_About>() != nullptr; }},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        Scene_Main* menu = GameDriver::running<Scene_Main>();
        // Calls the stored member function on the menu running now and taps the button it returns.
        driver->tapOnMainMenu(*(menu->*door.button)());
        driver->waitUntil(door.open, 5, door.name);
        driver->closeTutorial();
        driver->waitSeconds(1);
        driver->sight(door.name);
        backTo(onMenu, std::string("the menu from ") + door.name);
        driver->settleMainMenu();
    }
    // None of the back presses so far may have ended the game; only the prompt below does.
    EXPECT_FALSE(engine::Director::instance().isEnding());

    // On the main menu itself, a player who has pressed play twice is asked for a rating; the
    // back key on that prompt is its cancel, which ends the game.
    EXPECT_EQ(record()->startButtonPressedCount, 2);
    driver->backKey();
    Scene_Main* menu = GameDriver::running<Scene_Main>();
    driver->waitSeconds(0.6f);
    EXPECT_TRUE(menu->isRatePending());
    driver->sight("main-rate");
    EXPECT_FALSE(engine::Director::instance().isEnding());
    driver->waitSeconds(1);
    // The end of the game reaches the test as an exception from the driver, thrown either by the
    // key press or while the following frames run, so both stand inside the checked block.
    EXPECT_THROW(
        {
            driver->backKey();
            driver->waitSeconds(2);
        },
        player::RunStopped)
        << "the game ends";
    EXPECT_TRUE(engine::Director::instance().isEnding());
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
}  // namespace player_test
