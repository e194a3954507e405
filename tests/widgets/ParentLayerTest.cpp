// Which registered widget a touch belongs to, the toggle cycle, and the default back key.
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "engine/Actions.h"
#include "engine/Director.h"

namespace widgets_test {
namespace {

using engine::Vec2;

// The helpers create a widget, name the screen as its receiver and register it, in the order the
// tests need. Buttons answer after a pulse and compete for a tap, while toggles answer at once and
// independently.
class ParentLayerTest : public WidgetTest {
protected:
    std::shared_ptr<ClickSprite> registerButton(engine::Size size, Vec2 position) {
        auto button = makeButton(size, position);
        button->delegate = screen->asReceiver<ClickSpriteDelegate>();
        screen->addClickedSprite(button);
        return button;
    }
    std::shared_ptr<ToggleSprite> registerToggle(int looks, Vec2 position) {
        auto toggle = makeToggle(looks, {40, 40}, position);
        toggle->delegate = screen->asReceiver<ToggleSpriteDelegate>();
        screen->addToggle(toggle);
        return toggle;
    }
    void tapAndSettle(Vec2 point) {
        runner.tap(point);
        // 0.3 s outlasts the 0.2 s pulse, so the click is in the record and the button is free for
        // another tap.
        runner.runFor(0.3f);
    }
};

// Button a covers x 150..250 and b covers 550..650. A press needs its start and its end on the
// same button, so sliding from one to the other gives none.
TEST_F(ParentLayerTest, DownOnOneButtonAndUpOnAnotherPressesNeither) {
    auto a = registerButton({100, 100}, {200, 300});
    auto b = registerButton({100, 100}, {600, 300});
    runner.touchDown({200, 300});
    runner.touchMove({400, 300});
    runner.touchUp({600, 300});
    runner.runFor(0.3f);
    EXPECT_TRUE(record->clicks.empty());
    EXPECT_FALSE(a->animating());
    EXPECT_FALSE(b->animating());

    runner.touchDown({900, 500});  // outside everything, then slid onto b
    runner.touchUp({600, 300});
    runner.runFor(0.3f);
    EXPECT_TRUE(record->clicks.empty());

    runner.touchDown({580, 320});  // moving within one button still presses it
    runner.touchUp({620, 280});
    runner.runFor(0.3f);
    ASSERT_EQ(record->clicks.size(), 1u);
    EXPECT_EQ(record->clicks[0], b.get());
}

// The two buttons share x 260..400. A tap at 350 is 50 from the first anchor and 10 from the
// second, so the second wins; at 330 both are 30 away and the earlier registration wins.
TEST_F(ParentLayerTest, OverlappingButtonsGoToTheNearerAnchorAndTiesToTheEarlier) {
    struct Case {
        const char* name;
        Vec2 first;
        Vec2 second;
        Vec2 tap;
        int expected;  // 0 first, 1 second
    };
    // Both are 200 x 200 and cover the tap point in every case.
    const Case cases[] = {
        {"second nearer", {300, 300}, {360, 300}, {350, 300}, 1},
        {"first nearer", {300, 300}, {360, 300}, {320, 300}, 0},
        {"tie goes to the earlier registration", {300, 300}, {360, 300}, {330, 300}, 0},
        {"tie on one spot", {300, 300}, {300, 300}, {310, 310}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = registerButton({200, 200}, c.first);
        auto second = registerButton({200, 200}, c.second);
        record->clicks.clear();
        tapAndSettle(c.tap);
        ASSERT_EQ(record->clicks.size(), 1u);
        EXPECT_EQ(record->clicks[0], c.expected == 0 ? first.get() : second.get());
        // Buttons left over from one case would cover the same spots in the next and win its ties
        // by being registered earlier.
        screen->removeClickedSprite(first.get(), true);
        screen->removeClickedSprite(second.get(), true);
    }
}

TEST_F(ParentLayerTest, NearestIsJudgedByRawPositionsEvenInsideAPanel) {
    // The panel draws its child at (260, 260), right by the tap, but its position value is
    // (10, 10); the other button's anchor (350, 350) is the nearer value, and it wins.
    auto panel = engine::Node::create();
    // The tap at (270, 270) lies on both buttons. It is about 14 from where the panel's button is
    // drawn, but about 368 from its raw position (10, 10), and about 113 from the other button's
    // (350, 350).
    panel->setPosition(250, 250);
    screen->addChild(panel);
    auto inPanel = makeButton({200, 200}, {10, 10});
    inPanel->delegate = screen->asReceiver<ClickSpriteDelegate>();
    panel->addChild(inPanel);
    screen->addClickedSprite(inPanel, false);
    auto direct = registerButton({200, 200}, {350, 350});

    tapAndSettle({270, 270});
    ASSERT_EQ(record->clicks.size(), 1u);
    EXPECT_EQ(record->clicks[0], direct.get());
}

TEST_F(ParentLayerTest, TwoLookToggleTappedThreeTimesReports101) {
    auto toggle = registerToggle(2, {500, 100});
    // The taps follow each other without a wait, since a toggle has no pulse that would swallow
    // the second one.
    for (int i = 0; i < 3; ++i) runner.tap({500, 100});
    EXPECT_EQ(record->toggleIndices, (std::vector<int>{1, 0, 1})) << "at once, with no pulse";
    EXPECT_EQ(toggle->getActiveIndex(), 1);
    EXPECT_FALSE(toggle->getStates()[0]->isVisible());
    EXPECT_TRUE(toggle->getStates()[1]->isVisible());
}

// Toggles do not compete by distance as buttons do: each one under the tap changes. The button
// starts a pulse with the first tap and ignores the other three, hence one click.
TEST_F(ParentLayerTest, ThreeLookToggleWrapsAndEveryToggleDecidesForItself) {
    auto three = registerToggle(3, {500, 100});
    auto overlapping = registerToggle(2, {510, 100});
    auto button = registerButton({100, 100}, {505, 100});
    for (int i = 0; i < 4; ++i) runner.tap({505, 100});
    runner.runFor(0.3f);
    EXPECT_EQ(three->getActiveIndex(), 1);  // 1, 2, 0, 1
    EXPECT_EQ(overlapping->getActiveIndex(), 0);
    // Read in pairs, one per tap, with the earlier registered toggle first: (1, 1), (2, 0), (0,
    // 1), (1, 0).
    EXPECT_EQ(record->toggleIndices, (std::vector<int>{1, 1, 2, 0, 0, 1, 1, 0}));
    EXPECT_EQ(record->clicks.size(), 1u) << "the button under them still takes the tap";
}

TEST_F(ParentLayerTest, ToggleIgnoresTapsWhenHiddenOrOffItsActiveLook) {
    auto toggle = registerToggle(2, {500, 100});
    toggle->setVisible(false);
    runner.tap({500, 100});
    toggle->setVisible(true);
    // The look spans x 480..520, so this tap is 40 units past its right edge.
    runner.tap({560, 100});  // beside the 40 x 40 look
    EXPECT_TRUE(record->toggleIndices.empty());
    EXPECT_EQ(toggle->getActiveIndex(), 0);
}

TEST_F(ParentLayerTest, ToggleRefusesOutOfRangeIndicesAndEmptyTogglesDoNothing) {
    auto toggle = makeToggle(2, {40, 40}, {0, 0});
    // Starting from index 1 tells a refused index apart from a silent fall back to 0.
    toggle->setActiveIndex(1);
    for (int bad : {-1, 2, 7}) {
        toggle->setActiveIndex(bad);
        EXPECT_EQ(toggle->getActiveIndex(), 1);
        EXPECT_TRUE(toggle->getStates()[1]->isVisible());
    }
    // Opacity goes to the active look alone; the hidden one keeps its full 255.
    toggle->setOpacity(100);
    EXPECT_EQ(toggle->getStates()[1]->getOpacity(), 100);
    EXPECT_EQ(toggle->getStates()[0]->getOpacity(), 255);

    auto empty = ToggleSprite::create();
    empty->setOpacity(10);
    // With no look to run it on, the action is not started and null comes back, so callers must
    // not use the result unchecked.
    EXPECT_EQ(empty->runAction(engine::fadeOut(1)), nullptr);
    EXPECT_EQ(empty->getActiveSprite(), nullptr);
    EXPECT_FALSE(empty->clicked({0, 0}));
}

TEST_F(ParentLayerTest, LookAddedLaterStaysHiddenBehindTheActiveOne) {
    auto toggle = makeToggle(1, {40, 40}, {0, 0});
    // A child added to a toggle becomes another look. It must be hidden on arrival, or two looks
    // would be drawn on top of each other.
    toggle->addChild(makeButton({40, 40}, {0, 0}));
    EXPECT_TRUE(toggle->getStates()[0]->isVisible());
    EXPECT_FALSE(toggle->getStates()[1]->isVisible());
}

TEST_F(ParentLayerTest, UnregisteredButtonNoLongerTakesTaps) {
    auto button = registerButton({100, 100}, {200, 200});
    auto panel = engine::Node::create();
    screen->addChild(panel);
    auto inPanel = makeButton({100, 100}, {600, 200});
    inPanel->delegate = screen->asReceiver<ClickSpriteDelegate>();
    panel->addChild(inPanel);
    screen->addClickedSprite(inPanel, false);

    // The true also takes the button out of the layer, while the false below only ends the
    // registration and leaves the other button in its panel.
    screen->removeClickedSprite(button.get(), true);
    screen->removeClickedSprite(inPanel.get(), false);
    EXPECT_EQ(button->getParent(), nullptr);
    EXPECT_EQ(inPanel->getParent(), panel.get());
    EXPECT_TRUE(screen->getClickSpriteList().empty());
    tapAndSettle({200, 200});
    // This button is still visible in its panel at the tapped point, so only the missing
    // registration keeps it quiet.
    tapAndSettle({600, 200});
    EXPECT_TRUE(record->clicks.empty());
}

TEST_F(ParentLayerTest, CancelledTouchPressesNothing) {
    registerButton({100, 100}, {200, 200});
    auto toggle = registerToggle(2, {600, 200});
    for (Vec2 point : {Vec2{200, 200}, Vec2{600, 200}}) {
        runner.touchDown(point);
        // The touch ends by cancellation with no finger lifted. The toggle is the sharper check,
        // since it would otherwise have changed at once.
        engine::Director::instance().touchesCancelled({{0, point}});
    }
    runner.runFor(0.3f);
    EXPECT_TRUE(record->clicks.empty());
    EXPECT_EQ(toggle->getActiveIndex(), 0);
}

TEST_F(ParentLayerTest, ReceiverClosingTheLayerDuringDispatchIsClean) {
    // A toggle whose change removes the whole screen, as a screen switching away would.
    struct Closer : ToggleSpriteDelegate {
        // A weak pointer, so that the receiver itself does not keep the screen alive and spoil the
        // expiry check.
        std::weak_ptr<RecordingScreen> target;
        void toggleSpriteValueChange(ToggleSprite*, int) override {
            if (auto screen = target.lock()) screen->removeFromParent(true);
        }
    };
    auto closer = std::make_shared<Closer>();
    closer->target = screen;
    auto toggle = registerToggle(2, {500, 100});
    toggle->delegate = closer;
    // The button lies under the same tap. Once the toggle's receiver has removed the screen, the
    // rest of the dispatch must not produce a click.
    registerButton({100, 100}, {500, 100});
    std::weak_ptr<RecordingScreen> watch = screen;
    // With the fixture's references gone, the scene is the last lasting owner. Removing the screen
    // inside the callback can then destroy it while its touch is being handled, which is the
    // situation under test.
    screen.reset();
    toggle.reset();
    runner.tap({500, 100});
    runner.runFor(0.3f);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(record->clicks.empty());
}

TEST_F(ParentLayerTest, DefaultBackKeyLeavesTheSceneOnlyWhenKeysAreOn) {
    auto upper = engine::Scene::create();
    // A plain ParentLayer is used so that its default back key handling is what runs.
    auto layer = std::make_shared<ParentLayer>();
    upper->addChild(layer);
    engine::Director::instance().pushScene(upper);
    // The running scene is checked after a frame, both when the scene is pushed and when it is
    // left.
    frame();
    ASSERT_EQ(engine::Director::instance().getRunningScene(), upper.get());
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeypadEnabled());

    // Keys are off by default, so the first press must leave the upper scene running. After they
    // are enabled the same press returns to the fixture's scene.
    runner.backKey();
    frame();
    EXPECT_EQ(engine::Director::instance().getRunningScene(), upper.get());

    layer->setKeypadEnabled(true);
    runner.backKey();
    frame();
    EXPECT_EQ(engine::Director::instance().getRunningScene(), scene.get());
}

}  // namespace
}  // namespace widgets_test
