// The shop screen: tabs, buying, the running gem counter, the elixir-only shop, the tutorial and
// leaving.
#include <gtest/gtest.h>

#include <algorithm>

#include "Entity_UserData.h"
#include "GlobalVariable.h"
#include "ShopFixture.h"
#include "TutorialDialog.h"
#include "Util_SceneController.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"

namespace shop_test {
namespace {

// Compares pointers, so it finds this very item and not another with equal contents.
bool listHolds(const ShopItemList& list, const std::shared_ptr<Entity_ShopItem>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Type 0 stands for tops here.
bool ownsTop(int aid) {
    for (const auto& owned : Entity_UserData::getInstance()->accessoriesOfType(0)) {
        if (owned.aid == aid) return true;
    }
    return false;
}

// Checks the state a fresh player meets: one tab on, the power-up list, 5000 gems and the music.
TEST_F(ShopTest, OpensOnThePowerUpTabWithShopMusicAtFullVolume) {
    openShop();
    EXPECT_EQ(shop->getCurrentTab(), Scene_Shop::kPowerUpTab);
    EXPECT_FALSE(shop->isSingleListMode());
    EXPECT_EQ(shop->getTab(Scene_Shop::kPowerUpTab)->getActiveIndex(), 1);
    // Starting at 1 relies on the power-up tab having index 0, which was checked as on just above.
    for (int tab = 1; tab < Scene_Shop::kTabCount; ++tab) {
        EXPECT_EQ(shop->getTab(tab)->getActiveIndex(), 0) << "tab " << tab;
    }
    EXPECT_EQ(shop->getItems(), GlobalVariable::getInstance()->getPowerUpItems());
    EXPECT_EQ(shop->getGemLabel()->getString(), "5000");
    EXPECT_FALSE(audio->currentMusic().empty());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1);
    EXPECT_TRUE(shop->isKeypadEnabled());
    // Power-up cards show how many the player holds; a priced card has its buy button.
    ShopItem* card = shop->getShopLayer()->getItem(0);
    EXPECT_TRUE(card->getCountLabel()->isVisible());
    EXPECT_EQ(card->getCountLabel()->getString(),
              std::to_string(Entity_UserData::getInstance()->getPowerUpCount(1)));
    EXPECT_EQ(card->getPriceLabel()->getString(), "200");
    EXPECT_TRUE(card->getBuyButton()->isVisible());
}

// Tapping the tab that is already on must not toggle it off, since one tab has to stay chosen.
// Tapping another must move the mark, swap the list and start at page 0.
TEST_F(ShopTest, TabsSwitchExclusivelyAndTheActiveTabCannotBeSwitchedOff) {
    openShop();
    tapNode(*shop->getTab(Scene_Shop::kPowerUpTab)->getActiveSprite());
    EXPECT_EQ(shop->getCurrentTab(), Scene_Shop::kPowerUpTab);
    EXPECT_EQ(shop->getTab(Scene_Shop::kPowerUpTab)->getActiveIndex(), 1);

    shop->getGrid()->flipTo(0);
    // Gives the cards time to settle, because a tap during a flip is lost.
    runner.runFor(1);
    tapNode(*shop->getTab(Scene_Shop::kEyeTab)->getActiveSprite());
    EXPECT_EQ(shop->getCurrentTab(), Scene_Shop::kEyeTab);
    EXPECT_EQ(shop->getItems(), GlobalVariable::getInstance()->getEyeItems());
    EXPECT_EQ(shop->getGrid()->getPage(), 0);
    for (int tab = 0; tab < Scene_Shop::kTabCount; ++tab) {
        EXPECT_EQ(shop->getTab(tab)->getActiveIndex(), tab == Scene_Shop::kEyeTab ? 1 : 0)
            << "tab " << tab;
    }
    EXPECT_EQ(shop->getShopLayer()->getItem(0)->getIcon()->getSpriteFrame(),
              engine::Director::instance().spriteFrameCache().getSpriteFrameByName("eye_1.png"));
}

// Tries the price limit from both sides: with exactly the price the top is bought and 0 gems
// remain, with one gem less it is refused and the gems stay untouched.
TEST_F(ShopTest, BuyingNeedsThePriceInGemsAndAnOwnedTopLeavesItsList) {
    struct Case {
        int gemsOverPrice;
        bool bought;
    };
    for (const Case& c : {Case{0, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.gemsOverPrice);
        // The first round buys a top, so player and catalogue are renewed for the second to start
        // again with nine tops and none of them owned.
        Entity_UserData::resetForTests();
        GlobalVariable::resetForTests();
        openShop();
        shop->changeActiveTab(Scene_Shop::kTopTab);
        // Buying from page 1 rather than page 0 lets the test tell a purchase, which goes back to
        // the first page, from a refusal, which stays.
        shop->getGrid()->flipTo(1);
        runner.runFor(1);
        // Held as a shared pointer of its own, so the item outlives its removal from the shop's
        // list and can still be looked up afterwards.
        std::shared_ptr<Entity_ShopItem> top = shop->getShopLayer()->getItem(0)->getShopData();
        ASSERT_TRUE(top && top->accessory);
        auto* user = Entity_UserData::getInstance();
        user->currentGem = int32_t(top->gemPrice) + c.gemsOverPrice;
        const int32_t before = user->currentGem;
        // Forgets the sounds made while opening and paging, so that any effect found later comes
        // from the buy itself.
        audio->clearRequests();

        tapBuy(0);
        EXPECT_EQ(ownsTop(top->accessory->aid), c.bought);
        EXPECT_EQ(user->currentGem, c.bought ? 0 : before);
        EXPECT_EQ(listHolds(shop->getItems(), top), !c.bought);
        EXPECT_EQ(!audio->playedEffects().empty(), c.bought) << "the coin sound";
        const auto toasts = toastTexts();
        EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Not Enough Gem"), c.bought ? 0 : 1);
        // A purchase shows the rebuilt tab from its first page; a refusal leaves the page.
        EXPECT_EQ(shop->getGrid()->getPage(), c.bought ? 0 : 1);
        EXPECT_EQ(shop->getItems().size(), c.bought ? 8u : 9u);
    }
}

TEST_F(ShopTest, ATapOnTheCardBesideTheBuyButtonBuysNothing) {
    openShop();
    const int invisibles = Entity_UserData::getInstance()->getPowerUpCount(1);
    ShopItem* card = shop->getShopLayer()->getItem(0);
    engine::Size size = card->getContentSize();
    // The point is near the card's upper left corner, 20 points in from both edges and away from
    // the buy button.
    runner.tap(card->convertToWorldSpace({20, size.height - 20}));
    runner.runFor(0.3f);
    EXPECT_EQ(Entity_UserData::getInstance()->currentGem, 5000);
    EXPECT_EQ(Entity_UserData::getInstance()->getPowerUpCount(1), invisibles);
    EXPECT_TRUE(toastTexts().empty());
}

// The gems are paid at once, but the label follows at ten a frame. The test therefore compares two
// numbers, the player's real count and the one shown.
TEST_F(ShopTest, GemCounterRunsDownTenAFrameAndStopsOnTheRealCount) {
    openShop();
    auto* user = Entity_UserData::getInstance();
    const int invisibles = user->getPowerUpCount(1);
    tapBuy(0);  // Invisible, 200 gems
    ASSERT_EQ(user->currentGem, 4800);
    ASSERT_EQ(user->getPowerUpCount(1), invisibles + 1);
    EXPECT_EQ(shop->getShopLayer()->getItem(0)->getCountLabel()->getString(),
              std::to_string(invisibles + 1));
    // tapBuy() has already run 0.3 seconds, so the counter is somewhere between 5000 and 4800. Its
    // value is read here rather than assumed, and the next step must take exactly ten off it.
    const int shownAfterTap = shop->getShownGems();
    ASSERT_GT(shownAfterTap, 4800) << "the counter has only begun to run";
    runner.step();
    EXPECT_EQ(shop->getShownGems(), shownAfterTap - 10);
    EXPECT_EQ(shop->getGemLabel()->getString(), std::to_string(shownAfterTap - 10));
    // Thirty steps could take off 300, more than the 200 paid, so this also shows that the counter
    // stops at 4800 and does not run past it.
    runner.step(30);
    EXPECT_EQ(shop->getShownGems(), 4800);
    EXPECT_EQ(shop->getGemLabel()->getString(), "4800");

    // A drop that is no multiple of ten lands exactly on the real count.
    user->currentGem = 4785;
    runner.step();
    EXPECT_EQ(shop->getShownGems(), 4790);
    runner.step();
    EXPECT_EQ(shop->getShownGems(), 4785);
    runner.step(3);
    EXPECT_EQ(shop->getGemLabel()->getString(), "4785");
}

TEST_F(ShopTest, ElixirOnlyShopHidesTabsAndKeepsTheElixirAfterBuyingOrRefusing) {
    // The mode has to be set before the shop is opened, as the scene is built for it.
    GlobalVariable::getInstance()->shopMode = 2;
    auto* user = Entity_UserData::getInstance();
    user->life = 2;
    openShop();
    EXPECT_TRUE(shop->isSingleListMode());
    for (int tab = 0; tab < Scene_Shop::kTabCount; ++tab)
        EXPECT_FALSE(shop->getTab(tab)->isVisible());
    ASSERT_EQ(shop->getItems().size(), 1u);
    EXPECT_EQ(shop->getItems()[0]->code, "elixir");

    tapBuy(0);
    EXPECT_EQ(user->life, Entity_UserData::kMaxLife);
    // The elixir takes the whole 5000 a fresh player has.
    EXPECT_EQ(user->currentGem, 0);
    ASSERT_EQ(shop->getItems().size(), 1u);
    EXPECT_EQ(shop->getItems()[0]->code, "elixir");
    EXPECT_TRUE(shop->getShopLayer()->getItem(0)->isVisible());

    // Full lives: refused with its toast, nothing paid.
    user->currentGem = 6000;
    tapBuy(0);
    EXPECT_EQ(user->currentGem, 6000);
    const auto toasts = toastTexts();
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), "Your life already full"), 1);
    EXPECT_TRUE(shop->isSingleListMode());
    EXPECT_EQ(shop->getItems()[0]->code, "elixir");
}

// The mini game is marked active before the shop opens, so its item is gone when the tab's list is
// built.
TEST_F(ShopTest, OtherGoodsDropTheMiniGamesAlreadyOpen) {
    auto& games = Entity_UserData::getInstance()->miniGamesScore;
    ASSERT_GE(games.size(), 2u);
    games[1]->mgActive = true;
    openShop();
    shop->changeActiveTab(Scene_Shop::kOtherTab);
    for (const auto& item : shop->getItems()) EXPECT_NE(item->miniGame, games[1]) << item->code;
    EXPECT_EQ(shop->getItems().size(), 4u);
    // The catalogue itself has lost it for the rest of the run.
    EXPECT_EQ(GlobalVariable::getInstance()->getOtherGoodsItems().size(), 4u);
}

TEST_F(ShopTest, TutorialOnTheFirstVisitOnly) {
    auto countTutorials = [](const Scene_Shop& screen) {
        return std::count_if(screen.getChildren().begin(), screen.getChildren().end(),
                             [](const auto& child) {
                                 return std::dynamic_pointer_cast<TutorialDialog>(child) != nullptr;
                             });
    };
    openShop(true);
    EXPECT_EQ(countTutorials(*shop), 1);
    EXPECT_TRUE(engine::Director::instance().userDefault().getBoolForKey("tutorshop", false));
    // On disk at once: a player who quits now must not be taught again.
    engine::UserDefault onDisk(engine::Director::instance().userDefault().file());
    EXPECT_TRUE(onDisk.getBoolForKey("tutorshop", false));
    EXPECT_FALSE(shop->isTouchEnabled()) << "the tutorial has the touches";

    // Passing true again leaves the key alone, so the missing dialog is due to what the first
    // visit stored.
    openShop(true);
    EXPECT_EQ(countTutorials(*shop), 0);
    EXPECT_TRUE(shop->isTouchEnabled());
}

// Its own suite name keeps this test's folder apart from those of the plain ShopTest cases.
class ShopOverGameTest : public ShopTest {};

// Opens the shop over a running game, leaves it once by button and once by key, and checks that
// the same scene object returns with its one child in place, and that the controller's id, history
// and over-game flag are as before.
TEST_F(ShopOverGameTest, BackButtonAndBackKeyReturnToTheGameAsItWas) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        auto game = engine::Scene::create();
        auto board = engine::Layer::create();
        // An offset other than zero, so that a board moved or reset by the shop would be noticed.
        board->setPosition(37, 11);
        game->addChild(board);
        engine::Director::instance().runWithScene(game);
        runner.step();
        auto* controller = Util_SceneController::getInstance();
        const int currentId = controller->getCurrentId();
        // Taken as a copy, so that changes the controller makes later cannot alter the value
        // compared against.
        const std::vector<int> history = controller->getHistory();

        GlobalVariable::getInstance()->shopMode = 2;
        // openShop() is not used here, so the tutorial key is set by hand; the dialog would
        // otherwise hold the touches that the back button needs.
        engine::Director::instance().userDefault().setBoolForKey("tutorshop", true);
        controller->showShopSceneFromGameplay();
        runner.step();
        engine::Scene* shopScene = engine::Director::instance().getRunningScene();
        ASSERT_NE(shopScene, game.get());
        // The controller opened this scene itself, so the fixture's pointer has to be filled from
        // the running scene before the back button can be reached.
        shop = shopIn(*shopScene);
        ASSERT_TRUE(shop);
        EXPECT_TRUE(shop->isSingleListMode());

        if (byKey) {
            runner.backKey();
        } else {
            tapNode(*shop->getBackButton());
        }
        // Gives the director a step to bring the game scene back before it is examined.
        runner.step();
        EXPECT_EQ(engine::Director::instance().getRunningScene(), game.get());
        ASSERT_EQ(game->getChildrenCount(), 1u);
        EXPECT_EQ(game->getChildren()[0], board);
        EXPECT_EQ(board->getPosition(), engine::Vec2(37, 11));
        EXPECT_FALSE(controller->isShopOverGame());
        EXPECT_EQ(controller->getCurrentId(), currentId);
        EXPECT_EQ(controller->getHistory(), history);
        EXPECT_EQ(GlobalVariable::getInstance()->shopMode, 0);
        // Lets go of the closed shop and renews the controller, so the second way out starts from
        // the same state as the first.
        shop.reset();
        Util_SceneController::resetForTests();
    }
}

}  // namespace
}  // namespace shop_test
