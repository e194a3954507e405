// Swiping the shop's pages: how far the cards shrink, when a page turns, and that the grid is
// deaf while the cards move.
#include <gtest/gtest.h>

#include "GlobalVariable.h"
#include "PagedCardGrid.h"
#include "ShopFixture.h"
#include "engine/Director.h"

namespace shop_test {
namespace {

// To the left the scale is 1 - |dx| / 400 and stays at 0 from -400 on. To the right it bounces:
// 400 gives 0, 600 gives 0.5, 800 is full size again and 1000 is back at 0.5. The tolerance of
// 1e-4 is fine enough to tell the 0.0025 at -399 from 0.
TEST(PagedCardGridScale, ShrinksToNothingAt400PointsEitherWayAndGrowsBackBeyondOnTheRight) {
    struct Case {
        float dx, scale;
    };
    const Case cases[] = {{0, 1},       {100, 0.75f}, {-100, 0.75f}, {-200, 0.5f},
                          {400, 0},     {-400, 0},    {600, 0.5f},   {800, 1},
                          {1000, 0.5f}, {-600, 0},    {-1000, 0},    {-399, 0.0025f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(PagedCardGrid::scaleForDrag(c.dx), c.scale, 1e-4) << "dx " << c.dx;
    }
}

// A class of its own gives these tests their own suite name, which testName() also puts into the
// folder name.
class PagedCardGridTest : public ShopTest {};

// The limit is inclusive: 199 points spring back and 200 turn the page. Dragging left goes
// forward, so -200 on page 2 wraps to page 0, and dragging right goes back, so 200 on page 0 wraps
// to page 2.
TEST_F(PagedCardGridTest, SwipesTurnPagesFrom200PointsAndWrapAtBothEnds) {
    struct Case {
        int startPage;
        float dx;
        int endPage;
    };
    // The tops: nine items, three pages.
    const Case cases[] = {{0, -199, 0}, {0, -200, 1}, {1, -200, 2}, {2, -200, 0}, {0, 199, 0},
                          {0, 200, 2},  {2, 200, 1},  {1, 10, 1},   {1, -60, 1}};
    openShop();
    const ShopItemList tops = GlobalVariable::getInstance()->getTopItems();
    ASSERT_EQ(tops.size(), 9u);
    for (const Case& c : cases) {
        // Changing to the tab again puts the grid back on page 0, so flipTo() is needed just for
        // the other start pages. The second that follows lets the cards settle, because a swipe
        // during a flip would be lost.
        shop->changeActiveTab(Scene_Shop::kTopTab);
        PagedCardGrid* grid = shop->getGrid();
        ASSERT_EQ(grid->getPageCount(), 3);
        if (c.startPage != 0) grid->flipTo(c.startPage);
        runner.runFor(1);
        ASSERT_EQ(grid->getPage(), c.startPage);

        swipe(c.dx);
        // The grid is busy after short drags as well, since the cards still have to spring back to
        // full size.
        EXPECT_TRUE(grid->isBusy()) << "dx " << c.dx;
        runner.runFor(1);
        EXPECT_FALSE(grid->isBusy());
        EXPECT_EQ(grid->getPage(), c.endPage) << "from " << c.startPage << " by " << c.dx;
        ShopLayer* cards = shop->getShopLayer();
        // Four cards make a page, so page 2 starts at item 8, the ninth and last top. Its second
        // card therefore has nothing to show, while pages 0 and 1 are full.
        EXPECT_EQ(cards->getItem(0)->getShopData(), tops[size_t(4 * c.endPage)]);
        EXPECT_EQ(cards->getItem(1)->isVisible(), c.endPage < 2) << "the last page has one top";
        for (int i = 0; i < ShopLayer::kCardCount; ++i) {
            EXPECT_FLOAT_EQ(cards->getItem(i)->getScale(), 1) << "card " << i;
        }
        EXPECT_EQ(grid->getMarker()->getPosition(),
                  grid->getDots()[size_t(c.endPage)]->getPosition());
    }
}

TEST_F(PagedCardGridTest, DragShrinksEveryCardOnlyInsideTheSwipeAreaCountsAsASwipe) {
    openShop();
    shop->changeActiveTab(Scene_Shop::kTopTab);
    PagedCardGrid* grid = shop->getGrid();

    runner.touchDown({1014, 300});
    // From x 1014 to 814 is -200, which gives half size. The finger then lifts at 714, a drag of
    // -300, so the page turns to 1.
    runner.touchMove({814, 300});
    for (int i = 0; i < ShopLayer::kCardCount; ++i) {
        EXPECT_FLOAT_EQ(shop->getShopLayer()->getItem(i)->getScale(), 0.5f);
    }
    EXPECT_TRUE(grid->isDragging());
    runner.touchUp({714, 300});
    runner.runFor(1);
    EXPECT_EQ(grid->getPage(), 1);

    // Along the tab row and the gem bar, outside the swipe area, a drag is no swipe: the cards
    // keep their size and the page stays. The finger lifts above the tabs, off every switch.
    struct Case {
        const char* where;
        float y, dx;
    };
    // Both drags are at least 200 points long, enough to turn a page inside the swipe area, so the
    // unchanged page is due to where they run and not to their length.
    for (Case c : {Case{"tab row", 490, -200}, Case{"gem bar", 100, -400}}) {
        runner.touchDown({1014, c.y});
        runner.touchMove({1014 + c.dx / 2, c.y});
        runner.touchMove({1014 + c.dx, c.y});
        EXPECT_FALSE(grid->isDragging()) << c.where;
        for (int i = 0; i < ShopLayer::kCardCount; ++i) {
            EXPECT_FLOAT_EQ(shop->getShopLayer()->getItem(i)->getScale(), 1) << c.where;
        }
        // The tab row drag lifts at (814, 570) and the gem bar drag at (614, 20).
        const engine::Vec2 lift(1014 + c.dx, c.y < 300 ? 20.0f : 570.0f);
        runner.touchMove(lift);
        runner.touchUp(lift);
        runner.runFor(1);
        EXPECT_EQ(grid->getPage(), 1) << c.where;
        EXPECT_FALSE(grid->isBusy()) << c.where;
        for (int i = 0; i < ShopLayer::kCardCount; ++i) {
            EXPECT_FLOAT_EQ(shop->getShopLayer()->getItem(i)->getScale(), 1) << c.where;
        }
    }

    // A drag that starts on the tab row and comes down into the swipe area is a swipe.
    runner.touchDown({1014, 490});
    // The distance is horizontal and counts from where the finger went down: 914 - 1014 is -100,
    // hence 0.75. Lifting at 714 makes it -300 and turns page 1 to page 2.
    runner.touchMove({914, 300});
    EXPECT_TRUE(grid->isDragging());
    EXPECT_FLOAT_EQ(shop->getShopLayer()->getItem(0)->getScale(), 0.75f);
    runner.touchUp({714, 300});
    runner.runFor(1);
    EXPECT_EQ(grid->getPage(), 2);
}

// swipe() returns without waiting, so the grid is still moving when the second swipe and the tap
// arrive. Had the second swipe counted, the grid would end on page 2 and not on page 1.
TEST_F(PagedCardGridTest, TouchesWhileCardsMoveReachNeitherTheGridNorTheWidgets) {
    openShop();
    shop->changeActiveTab(Scene_Shop::kTopTab);
    PagedCardGrid* grid = shop->getGrid();
    swipe(-300);
    ASSERT_TRUE(grid->isBusy());
    // A second swipe and a tap on the back button during the flip are both lost.
    swipe(-300);
    runner.tap(centreOf(*shop->getBackButton()));
    runner.step();
    EXPECT_FALSE(shop->getBackButton()->animating()) << "the tap reached the back button";
    runner.runFor(1);
    EXPECT_EQ(grid->getPage(), 1);
}

TEST_F(PagedCardGridTest, EmptyListHasNoDotsAndLongSwipesOnlySpringBack) {
    openShop();
    shop->changeActiveTab(Scene_Shop::kTopTab);
    // The grid keeps showing what it was given, so the tab is selected again after the list is
    // emptied. With no pages there is nothing to wrap to, and the page must stay 0 for swipes long
    // enough to turn one.
    GlobalVariable::getInstance()->topItems.clear();
    shop->changeActiveTab(Scene_Shop::kTopTab);
    PagedCardGrid* grid = shop->getGrid();
    EXPECT_EQ(grid->getPageCount(), 0);
    for (const auto& dot : grid->getDots()) EXPECT_FALSE(dot->isVisible());
    for (float dx : {-300.0f, 300.0f}) {
        swipe(dx);
        runner.runFor(1);
        EXPECT_FALSE(grid->isBusy());
        EXPECT_EQ(grid->getPage(), 0);
        for (int i = 0; i < ShopLayer::kCardCount; ++i) {
            EXPECT_FALSE(shop->getShopLayer()->getItem(i)->isVisible());
        }
    }
    // Still usable: a list that has pages again pages normally.
    GlobalVariable::resetForTests();
    // The reset gives a new catalogue, which the open shop picks up when the tab is selected
    // again.
    shop->changeActiveTab(Scene_Shop::kTopTab);
    swipe(-300);
    runner.runFor(1);
    EXPECT_EQ(grid->getPage(), 1);
}

// The callback must come once for each movement that ends: once for the flip to page 2, and once
// more for the 50 point drag that turns no page.
TEST_F(PagedCardGridTest, SettledCallbackFollowsEveryFlipAndSpringBack) {
    openShop();
    shop->changeActiveTab(Scene_Shop::kTopTab);
    PagedCardGrid* grid = shop->getGrid();
    int settled = 0;
    grid->setSettledCallback([&settled] { ++settled; });
    grid->flipTo(2);
    runner.runFor(1);
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(shop->getShopLayer()->getItem(0)->getShopData(),
              GlobalVariable::getInstance()->getTopItems()[8]);
    swipe(-50);
    runner.runFor(1);
    EXPECT_EQ(settled, 2);
}

}  // namespace
}  // namespace shop_test
