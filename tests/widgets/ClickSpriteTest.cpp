// The press pulse, the hit test in world coordinates, and receivers that go away mid-pulse.
#include <gtest/gtest.h>

#include <array>

#include "WidgetFixture.h"
#include "engine/Director.h"
#include "engine/Renderer.h"

namespace widgets_test {
namespace {

using engine::Vec2;

// Each test drives one 100 x 50 button centred at (300, 200). A tap starts the pulse, and only its
// end reports a click through the delegate into the shared record, so tests let frames pass before
// they read clicks.
class ClickSpriteTest : public WidgetTest {
protected:
    ClickSpriteTest() {
        button = makeButton({100, 50}, {300, 200});
        // Delegate and registration are separate: the layer offers taps to registered sprites,
        // while the delegate is told about the click. With either one left out, no click would
        // reach the record.
        button->delegate = screen->asReceiver<ClickSpriteDelegate>();
        screen->addClickedSprite(button);
    }
    std::shared_ptr<ClickSprite> button;
};

// The pulse lasts 12 frames of 1/60 s. Starting from a scale other than 1 shows that it returns to
// the button's own scale and not to 1.
TEST_F(ClickSpriteTest, TapActsWhenThePulseHasEndedAndTheScaleIsBack) {
    button->setScale(1.5f);
    runner.tap({300, 200});
    runner.step(6);  // 0.1 s
    // The pulse adds a fixed 0.1 at its halfway point: 1.5 becomes 1.6. A proportional growth of a
    // tenth would give 1.65 and fail here.
    EXPECT_NEAR(button->getScale(), 1.6f, 1e-4);
    EXPECT_TRUE(record->clicks.empty()) << "no click while the pulse runs";
    // 6 + 5 = 11 frames, one short of the end, so a click delivered even one frame early is
    // caught.
    runner.step(5);
    EXPECT_TRUE(record->clicks.empty());
    runner.step(1);  // 0.2 s
    ASSERT_EQ(record->clicks.size(), 1u);
    EXPECT_EQ(record->clicks[0], button.get());
    EXPECT_FLOAT_EQ(button->getScale(), 1.5f);
    EXPECT_FALSE(button->animating());
}

// The second tap comes 0.15 s into a 0.2 s pulse and must be dropped. If it were queued or
// restarted the pulse with a click of its own, the following 0.5 s would be long enough to show
// it.
TEST_F(ClickSpriteTest, TwoTapsWithinThePulseClickOnce) {
    runner.tap({300, 200});
    runner.runFor(0.15f);
    runner.tap({300, 200});
    runner.runFor(0.5f);
    EXPECT_EQ(record->clicks.size(), 1u);

    runner.tap({300, 200});
    runner.runFor(0.25f);
    EXPECT_EQ(record->clicks.size(), 2u) << "a tap after the pulse counts again";
}

TEST_F(ClickSpriteTest, ButtonPlaysNoSoundOfItsOwn) {
    // Screens decide which buttons click audibly (the stage map's back button does not).
    runner.tap({300, 200});
    // The click has to be seen first, or an empty sound list could simply mean that the tap
    // missed.
    runner.runFor(0.3f);
    ASSERT_EQ(record->clicks.size(), 1u);
    EXPECT_TRUE(audio->playedEffects().empty());
}

TEST_F(ClickSpriteTest, InvisibleButtonOrInvisibleLayerTakesNoTap) {
    struct Case {
        const char* name;
        bool buttonVisible;
        bool layerVisible;
        bool clicks;
    };
    for (const Case& c :
         {Case{"both visible", true, true, true}, Case{"button hidden", false, true, false},
          Case{"layer hidden", true, false, false}}) {
        SCOPED_TRACE(c.name);
        // The record lives through the whole loop, so clicks of the case before would be counted
        // again without this.
        record->clicks.clear();
        // Both flags are set in each round, which undoes whatever the previous case hid.
        button->setVisible(c.buttonVisible);
        screen->setVisible(c.layerVisible);
        runner.tap({300, 200});
        runner.runFor(0.3f);
        EXPECT_EQ(record->clicks.size(), c.clicks ? 1u : 0u);
    }
}

// The corners the renderer draws for a sprite, in world points.
std::array<Vec2, 4> drawnCorners(const engine::Sprite& sprite) {
    // The corners come from the renderer's own quad code with the full node-to-world transform, so
    // the hit test is compared with the drawing and not with a second copy of its arithmetic. Only
    // the positions are used.
    engine::Vertex quad[4];
    sprite.buildQuad(quad, sprite.nodeToWorldTransform(), 255, engine::colors::white);
    return {quad[0].position, quad[1].position, quad[2].position, quad[3].position};
}

// Stacks an offset, an even scale, an uneven scale, a rotation, an off-centre anchor and the
// button's own scale. A hit test that skips one of these ancestors or properties puts the corners
// somewhere else.
TEST_F(ClickSpriteTest, SpriteInAMovedScaledPanelIsHitWhereItIsDrawn) {
    auto outer = engine::Node::create();
    outer->setPosition(120, 40);
    outer->setScale(0.8f);
    auto panel = engine::Sprite::createWithTexture(solidTexture({400, 300}));
    panel->setPosition(300, 260);
    panel->setScaleX(1.5f);
    panel->setScaleY(0.75f);
    panel->setRotation(20);
    outer->addChild(panel);
    screen->addChild(outer);

    auto inPanel = makeButton({60, 30}, {90, 70});
    inPanel->setAnchorPoint({0.2f, 0.7f});
    inPanel->setScale(1.25f);
    inPanel->delegate = screen->asReceiver<ClickSpriteDelegate>();
    panel->addChild(inPanel);
    // The false keeps the button under the panel. Were it moved to the layer, the panel's
    // transforms would no longer apply and the test would prove nothing about nesting.
    screen->addClickedSprite(inPanel, false);
    ASSERT_EQ(inPanel->getParent(), panel.get()) << "registered without becoming the layer's child";

    const auto corners = drawnCorners(*inPanel);
    Vec2 centre;
    // A quarter of each corner adds up to the middle of the drawn shape, whatever the anchor and
    // rotation are.
    for (Vec2 c : corners) centre += c * 0.25f;
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A step of 2% of the way to the centre, tried inwards and outwards, pins each corner
        // closely without depending on rounding exactly at the edge.
        const Vec2 towardCentre = (centre - corners[i]) * 0.02f;
        EXPECT_TRUE(inPanel->isPointContain(corners[i] + towardCentre));
        EXPECT_FALSE(inPanel->isPointContain(corners[i] - towardCentre));
    }
    // Its untransformed rectangle (position and size taken literally) is somewhere else.
    EXPECT_FALSE(inPanel->isPointContain({90 + 30, 70 + 15}));

    runner.tap(centre);
    runner.runFor(0.3f);
    ASSERT_EQ(record->clicks.size(), 1u);
    EXPECT_EQ(record->clicks[0], inPanel.get());
}

TEST_F(ClickSpriteTest, BordersAreInsideAndAncestorVisibilityIsIgnored) {
    // (300, 200) with the centre anchor: the picture spans x 250..350, y 175..225.
    EXPECT_TRUE(button->isPointContain({250, 175}));
    // Together with the opposite corner above, this shows that the borders themselves count as
    // hits. The next two points lie half a unit outside, past x 350 and below y 175.
    EXPECT_TRUE(button->isPointContain({350, 225}));
    EXPECT_FALSE(button->isPointContain({350.5f, 200}));
    EXPECT_FALSE(button->isPointContain({300, 174.5f}));

    // The panel stands at the origin, so the 10 x 10 button at (5, 5) covers 0..10 both ways.
    // isClicked looks at the button's own visible flag only, so the refusal of taps on a hidden
    // layer does not come from this call.
    auto hiddenPanel = engine::Node::create();
    hiddenPanel->setVisible(false);
    auto inside = makeButton({10, 10}, {5, 5});
    hiddenPanel->addChild(inside);
    EXPECT_TRUE(inside->isClicked({5, 5}));
    inside->setVisible(false);
    EXPECT_FALSE(inside->isClicked({5, 5}));
}

TEST_F(ClickSpriteTest, MissingFrameGivesAnEmptySpriteThatIsNeverHit) {
    auto missing = ClickSprite::createWithSpriteFrameName("no_such_frame.png");
    auto missingFile = ClickSprite::create("no/such/file.png");
    for (auto* sprite : {missing.get(), missingFile.get()}) {
        EXPECT_EQ(sprite->getContentSize(), engine::Size());
        // The probe is one unit away from the position because borders are inclusive: a picture of
        // zero size might still contain its own anchor point.
        sprite->setPosition(10, 10);
        EXPECT_FALSE(sprite->isClicked({11, 11}));
    }
}

// A pulse that outlives its screen must not reach the screen. The button is kept alive by the
// test and later shown in another layer, where the rest of its pulse runs.
TEST_F(ClickSpriteTest, PulseOutlivingItsScreenDoesNotCallIt) {
    struct Case {
        const char* name;
        bool cleanup;
    };
    // The screen must stay unreachable whichever way it is removed, so both values of the clean-up
    // flag are tried.
    for (const Case& c : {Case{"removed with clean-up", true}, Case{"removed without", false}}) {
        SCOPED_TRACE(c.name);
        auto doomed = std::make_shared<RecordingScreen>(record);
        scene->addChild(doomed);
        auto kept = makeButton({100, 50}, {700, 400});
        kept->delegate = doomed->asReceiver<ClickSpriteDelegate>();
        doomed->addClickedSprite(kept);
        record->clicks.clear();

        runner.tap({700, 400});
        runner.runFor(0.1f);
        ASSERT_TRUE(kept->animating());
        doomed->removeFromParent(c.cleanup);
        // The weak pointer is taken before the last strong one is dropped. Its expiry proves that
        // neither the scene nor the button's delegate keeps the screen alive.
        std::weak_ptr<RecordingScreen> watch = doomed;
        doomed.reset();
        ASSERT_TRUE(watch.expired());

        // The false asks for no clean-up here, so what is left of the pulse can go on in the new
        // layer. The 0.3 s below outlasts the remaining 0.1 s.
        kept->removeFromParent(false);
        screen->addChild(kept);
        runner.runFor(0.3f);
        EXPECT_TRUE(record->clicks.empty());
        // Takes the button off the shared screen so that the next round starts without it.
        kept->removeFromParent();
    }
}

TEST_F(ClickSpriteTest, ReplacingTheSceneDuringAPulseIsClean) {
    std::weak_ptr<RecordingScreen> watch = screen;
    std::weak_ptr<ClickSprite> watchButton = button;
    runner.tap({300, 200});
    runner.runFor(0.05f);
    // The fixture's own references must go before the swap, or the weak pointers could not expire
    // and the old scene would outlive its replacement.
    screen.reset();
    button.reset();
    scene.reset();
    engine::Director::instance().replaceScene(engine::Scene::create());
    runner.runFor(0.3f);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(watchButton.expired());
    EXPECT_TRUE(record->clicks.empty());
}

TEST_F(ClickSpriteTest, ReceiverThatIsNotANodeGoesAwayMidPulse) {
    auto receiver = std::make_shared<RecordingReceiver>(record);
    // The receiver is owned by the test alone, so resetting it mid-pulse leaves the button with
    // nobody to call.
    button->delegate = receiver;
    runner.tap({300, 200});
    runner.runFor(0.1f);
    receiver.reset();
    runner.runFor(0.2f);
    EXPECT_TRUE(record->clicks.empty());
    // The pulse must finish its bookkeeping even without a receiver. A button stuck in the
    // animating state would ignore later taps, as it does with a second tap during a pulse.
    EXPECT_FALSE(button->animating()) << "the button is ready for the next tap";
}

}  // namespace
}  // namespace widgets_test
