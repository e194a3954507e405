// The collection wall and the achievement pages, in a headless director with the real assets.
#include <gtest/gtest.h>

#include "AchievementItem.h"
#include "CollectionLayer.h"
#include "Entity_AllAchievement.h"
#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "Scene_Achievement.h"
#include "Scene_Collection.h"
#include "Util_SceneController.h"
#include "Util_SoundManager.h"
#include "VorpelinHeroWithoutBody.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/SpriteFrameCache.h"

namespace {

// These objects outlive a single test, so saved characters, counters and the current scene would
// leak into the next one without this.
void resetSingletons() {
    Util_SceneController::resetForTests();
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
    GlobalVariable::resetForTests();
    Util_SoundManager::resetForTests();
}

// Gives each test a fresh folder, a headless director and reset singletons. The reset runs at both
// ends, so a test neither inherits state from earlier tests nor leaves any behind.
class ScreensTest : public ::testing::Test {
protected:
    ScreensTest() : runner(engine::freshTestFolder("collection")) {
        resetSingletons();
        // A toast needs a running scene; these tests look at the screens only.
        Entity_AllAchievement::getInstance()->setToastPresenter([](const std::string&, float) {});
    }
    ~ScreensTest() override {
        // The scenes go first, so that no running screen meets singletons that have been reset
        // under it.
        engine::Director::instance().clearScenes();
        resetSingletons();
    }

    // Puts the screen into a scene of its own, runs it and steps one frame, so that the screen is
    // live before the test looks at it. The returned pointer keeps the screen alive even after a
    // tap has led to another scene.
    template <class Screen>
    std::shared_ptr<Screen> open() {
        auto screen = Screen::create();
        auto scene = engine::Scene::create();
        scene->addChild(screen);
        engine::Director::instance().runWithScene(scene);
        runner.step();
        return screen;
    }

    // Taps the middle of the node: for a size of 100 by 60 that is the local point (50, 30),
    // turned into world coordinates. The quarter second afterwards gives the screen time to act on
    // the tap.
    void tapOn(const engine::Node& node) {
        engine::Size size = node.getContentSize();
        runner.tap(node.convertToWorldSpace({size.width / 2, size.height / 2}));
        runner.runFor(0.25f);
    }

    engine::HeadlessRunner runner;
};

// The sign has its own visible flag, which can stay set inside a hidden card, so both flags are
// checked.
int plusSignsShown(const CollectionLayer& cards) {
    int shown = 0;
    for (int i = 0; i < CollectionLayer::kCardCount; ++i) {
        CollectionItem* item = cards.getItem(i);
        if (item->isVisible() && item->getPlusSign()->isVisible()) ++shown;
    }
    return shown;
}

// The 36 cells fill two pages of 18, and for a new player all 18 on the first page show the plus
// sign.
TEST_F(ScreensTest, NewPlayersWallIsEmptyAndAnEmptyCellMakesACharacterToDress) {
    auto wall = open<Scene_Collection>();
    ASSERT_EQ(wall->getCells().size(), 36u);
    EXPECT_EQ(wall->getGrid()->getPageCount(), 2);
    EXPECT_EQ(plusSignsShown(*wall->getCards()), 18);

    // One tap on an empty cell has three results: a character is saved, it becomes the edited one,
    // and the scene changes.
    tapOn(*wall->getCards()->getItem(0));
    auto* user = Entity_UserData::getInstance();
    ASSERT_EQ(user->savedMarbleCharacters.size(), 1u);
    EXPECT_EQ(GlobalVariable::getInstance()->editedCharacter, user->savedMarbleCharacters[0]);
    EXPECT_EQ(Util_SceneController::getInstance()->getCurrentId(), 4) << "the costume room";

    // A second wall is built from the saved data, which shows that the new character is found
    // there and takes the first cell.
    auto again = Scene_Collection::create();
    CollectionItem* first = again->getCards()->getItem(0);
    EXPECT_FALSE(first->getPlusSign()->isVisible());
    EXPECT_TRUE(first->getPreview()->isVisible());
    EXPECT_EQ(first->getCell()->character, user->savedMarbleCharacters[0]);
    EXPECT_EQ(plusSignsShown(*again->getCards()), 17) << "35 empty cells, 17 on this page";
}

TEST_F(ScreensTest, TheActiveCharactersCellCarriesTheMarkAndTappingItOpensIt) {
    auto* user = Entity_UserData::getInstance();
    // Characters fill the cells in the order they are made, so the second one, made active here,
    // must carry its mark in cell 1. This has to be done before the wall is opened.
    auto first = user->createNewMarble();
    auto second = user->createNewMarble();
    user->setActiveCharacter(second);

    auto wall = open<Scene_Collection>();
    EXPECT_FALSE(wall->getCards()->getItem(0)->getActiveMark()->isVisible());
    EXPECT_TRUE(wall->getCards()->getItem(1)->getActiveMark()->isVisible());

    // The tapped cell is the one without the mark, so the test can tell opening the cell's own
    // character from opening the active one.
    tapOn(*wall->getCards()->getItem(0));
    EXPECT_EQ(GlobalVariable::getInstance()->editedCharacter, first);
    EXPECT_EQ(user->savedMarbleCharacters.size(), 2u) << "an occupied cell makes nothing new";
}

TEST_F(ScreensTest, SwipingTurnsToTheSecondPageOfCells) {
    // The finger moves 300 units to the left at a constant height, and the second that follows
    // lets the page turn finish.
    auto wall = open<Scene_Collection>();
    runner.touchDown({800, 300});
    runner.touchMove({500, 300});
    runner.touchUp({500, 300});
    runner.runFor(1.0f);
    EXPECT_EQ(wall->getGrid()->getPage(), 1);
    EXPECT_EQ(plusSignsShown(*wall->getCards()), 18);
}

// Adds what the achievement tests share: a way to make two achievements new before the screen
// opens, and a count of the stars that the screen shows while it presents them.
class AchievementScreenTest : public ScreensTest {
protected:
    // Sets the counters of kinds 1 and 4 to the first tier's requirement and refreshes, so that
    // exactly the first achievements of pages 0 and 3 wait to be shown.
    void unlockFirstOfPagesZeroAndThree() {
        // A page holds five achievements, so index 15 is the first one of page 3 (15 / 5).
        // Counters equal to the requirement are enough to unlock, and the refresh returns how many
        // became new, here 2.
        const AchievementList& all = Entity_AllAchievement::getInstance()->getAllAchievements();
        auto* user = Entity_UserData::getInstance();
        user->lifeTimeGem = all[0]->requirement;
        user->lifeTimeGemByColor[2] = all[15]->requirement;
        ASSERT_EQ(Entity_AllAchievement::getInstance()->refreshAchievementData(), 2);
    }

    // Star bursts are the screen's only children at z 1.
    static int starsOn(const Scene_Achievement& screen) {
        // The count is taken from the live children, so it falls back to 0 once a burst has been
        // removed.
        int count = 0;
        for (const auto& child : screen.getChildren())
            if (child->getZOrder() == 1 && dynamic_cast<engine::Sprite*>(child.get())) ++count;
        return count;
    }
};

// The achievements are unlocked first because the walk starts when the screen opens. The waits add
// up to 0.65, 1.4, 2.05 and 2.85 seconds: first star, second achievement chosen, second star, walk
// over. A change to the length of an animation can move these moments and needs new waits here.
TEST_F(AchievementScreenTest, WalksThroughTheNewAchievementsOneStarEach) {
    unlockFirstOfPagesZeroAndThree();
    const AchievementList& all = Entity_AllAchievement::getInstance()->getAllAchievements();
    auto screen = open<Scene_Achievement>();
    EXPECT_EQ(screen->getMode(), Scene_Achievement::kWalkRunning);
    EXPECT_EQ(screen->getCelebrated(), all[0].get());

    runner.runFor(0.65f);  // cards shrink and grow back
    EXPECT_EQ(screen->getGrid()->getPage(), 0);
    EXPECT_EQ(starsOn(*screen), 1);

    runner.runFor(0.75f);  // the burst ends, the walk goes on to page 3
    EXPECT_EQ(screen->getCelebrated(), all[15].get());
    runner.runFor(0.65f);
    EXPECT_EQ(screen->getGrid()->getPage(), 3);
    EXPECT_EQ(starsOn(*screen), 1);
    // The achievement is the first of its page, so its place is that of card 0, whatever its index
    // in the whole list.
    EXPECT_EQ(screen->getCards()->getNewAchievementItemPosition(all[15].get()),
              screen->getCards()->getItem(0)->getPosition());

    // Once the walk is over nothing may be left marked as new, or the same achievements would be
    // celebrated on the next visit.
    runner.runFor(0.8f);
    EXPECT_EQ(screen->getMode(), 0);
    EXPECT_EQ(starsOn(*screen), 0);
    EXPECT_FALSE(screen->getGrid()->isBusy()) << "swipes are free after the walk";
    EXPECT_FALSE(Entity_AllAchievement::getInstance()->isHaveNewAchivement());
}

// With no walk to run, mode 0 and a free grid are expected after the first frame, with no waiting.
TEST_F(AchievementScreenTest, WithNothingNewThePagesAreFreeAtOnce) {
    auto screen = open<Scene_Achievement>();
    EXPECT_EQ(screen->getMode(), 0);
    EXPECT_FALSE(screen->getGrid()->isBusy());
    EXPECT_EQ(screen->getGrid()->getPageCount(), 20);
    // Five cards, the fifth alone in its row and centred.
    EXPECT_TRUE(screen->getCards()->getItem(4)->isVisible());
    EXPECT_FALSE(screen->getCards()->getItem(5)->isVisible());
    EXPECT_FLOAT_EQ(screen->getCards()->getItem(4)->getPositionX(), 512);
}

TEST_F(AchievementScreenTest, LockedCardsKeepTheLastKindsSecret) {
    auto screen = open<Scene_Achievement>();
    struct Case {
        int type;
        bool achieved;
        std::string title;
        std::string description;
        engine::Color3B ink;
    };
    // The title depends on the lock alone, the description on lock and kind: kind 2 shows its
    // description while locked, whereas kind 18 hides it until achieved.
    for (const Case& c : std::vector<Case>{
             {18, false, "Achievement Locked", "You'll know soon", AchievementItem::kLockedInk},
             {2, false, "Achievement Locked", "described", AchievementItem::kLockedInk},
             {18, true, "named", "described", AchievementItem::kUnlockedInk}}) {
        Entity_Achievement achievement;
        achievement.type = c.type;
        achievement.achieved = c.achieved;
        achievement.name = "named";
        achievement.description = "described";
        AchievementItem* card = screen->getCards()->getItem(0);
        card->setAchievementData(&achievement);
        EXPECT_EQ(card->getTitle()->getString(), c.title) << c.type;
        EXPECT_EQ(card->getDescription()->getString(), c.description) << c.type;
        EXPECT_EQ(card->getTitle()->getColor(), c.ink);
        EXPECT_EQ(card->getLock()->isVisible(), !c.achieved);
        EXPECT_EQ(card->getGlobe()->isVisible(), c.achieved);
        // The achievement is a local of this pass, so the card is cleared before the object goes
        // out of scope.
        card->setAchievementData(nullptr);
    }
}

// Every text of the catalogue stays inside its card, clear of the other text: a long one is set
// smaller, a short one keeps its size.
TEST_F(AchievementScreenTest, EveryCardsTextsFitTheirPlacesInTheCard) {
    auto screen = open<Scene_Achievement>();
    AchievementItem* card = screen->getCards()->getItem(0);
    const float cardHeight = card->getContentSize().height;
    // Starts at the normal size of 25 and can only fall, so the check after the loop proves that
    // at least one description really was set smaller.
    float smallestDescription = 25;
    for (const auto& stored : Entity_AllAchievement::getInstance()->getAllAchievements()) {
        for (bool achieved : {false, true}) {
            // Works on a copy, so that switching the achieved flag leaves the catalogue as it was.
            Entity_Achievement achievement = *stored;
            achievement.achieved = achieved;
            card->setAchievementData(&achievement);
            const engine::LabelTTF* title = card->getTitle();
            const engine::LabelTTF* description = card->getDescription();
            for (const engine::LabelTTF* label : {title, description}) {
                SCOPED_TRACE(label->getString());
                EXPECT_LE(label->getTextHeight(), label->getContentSize().height) << "cut off";
            }
            // Positions are the middles of the labels and y grows upwards. A title at 100 with a
            // height of 40 ends at 80, so the top of the description may be at 80 at most.
            const float titleBottom = title->getPositionY() - title->getContentSize().height / 2;
            const float descriptionTop =
                description->getPositionY() + description->getContentSize().height / 2;
            const float descriptionBottom = descriptionTop - description->getContentSize().height;
            EXPECT_LE(descriptionTop, titleBottom);
            EXPECT_GE(descriptionBottom, 0);
            EXPECT_LE(title->getPositionY() + title->getContentSize().height / 2, cardHeight);
            smallestDescription = std::min(smallestDescription, description->getRenderedFontSize());
            if (description->getString() == "You'll know soon") {
                EXPECT_EQ(description->getRenderedFontSize(), 25) << "short texts keep their size";
            }
        }
    }
    EXPECT_LT(smallestDescription, 25) << "the longest descriptions need a smaller size";
    card->setAchievementData(nullptr);
}

TEST_F(AchievementScreenTest, ProgressShowsThePageKindsCounter) {
    auto* user = Entity_UserData::getInstance();
    // The time is in milliseconds: 9,000,000 / 3,600,000 is 2.5, and the label shows whole hours,
    // cut down to 2.
    user->playingTime = 9'000'000;  // 2.5 hours
    user->shootCount = 7;
    auto screen = open<Scene_Achievement>();
    // Calling refreshData directly picks the kind to show without swiping through the pages before
    // it.
    screen->refreshData(16);
    EXPECT_EQ(screen->getProgressLabel()->getString(), "2");
    screen->refreshData(7);
    EXPECT_EQ(screen->getProgressLabel()->getString(), "7");
}

}  // namespace
