/*
 * Builds widget trees and keyframe animations from JSON text and checks where widgets land, which
 * points they accept, how pictures set their size, how animations play and which input is refused.
 * The fixture builds one shared layout and puts its root into the running scene, so animations
 * advance as the runner steps time. Tests find widgets by name and compare them in world
 * coordinates. The picture test builds a second layout of its own and never adds it to a scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "MainMenuFixture.h"
#include "Util_UILayout.h"
#include "engine/Layer.h"

namespace main_menu_test {
namespace {

// Positions count from the parent's corner, so "go" lies at 100 + 20, 50 + 10 in the world. The
// last frame of "slide" is at 0.5 s although it lasts 1.0 s, which separates reaching the target
// from ending. "broken" has no frames and names a widget that does not exist, yet the rest of the
// layout must still load.
constexpr const char* kLayout = R"({
  "widgetTree": { "name": "root", "classname": "Layout", "width": 400, "height": 300,
    "children": [
      { "name": "box", "classname": "Layout", "x": 100, "y": 50, "width": 200, "height": 100,
        "backgroundColor": [10, 20, 30, 200],
        "children": [ { "name": "go", "classname": "Button", "x": 20, "y": 10, "width": 60,
                        "height": 40, "text": "Go" },
                      { "name": "title", "classname": "LabelBMFont", "x": 5, "y": 50,
                        "fntFile": "fonts/newsqz7.fnt", "text": "Hi" } ] } ] },
  "animations": [
    { "name": "slide", "duration": 1.0, "target": "box",
      "frames": [ { "t": 0, "x": 100 }, { "t": 0.5, "x": 300 } ] },
    { "name": "spin", "duration": 1.0, "target": "go",
      "frames": [ { "t": 0, "rotation": 0 }, { "t": 1.0, "rotation": 360 } ] },
    { "name": "broken", "duration": 1.0, "target": "nobody", "frames": [] }
  ]
})";

class UILayoutTest : public MainMenuFixture {
protected:
    // A constructor cannot use the fatal ASSERT macros, so a failed build only leaves the layout
    // null; tests that use it must check it first.
    UILayoutTest() {
        layout = Util_UILayout::createFromText(kLayout);
        auto scene = engine::Scene::create();
        if (layout) scene->addChild(layout->getRoot());
        engine::Director::instance().runWithScene(scene);
        runner.step();
    }
    std::shared_ptr<Util_UILayout> layout;
};

TEST_F(UILayoutTest, BuildsNamedWidgetsWhereTheFilePlacesThem) {
    ASSERT_NE(layout, nullptr);
    engine::Node* box = layout->getWidget("box");
    ClickSprite* go = layout->getButton("go");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(go, nullptr);
    ASSERT_NE(layout->getLabel("title"), nullptr);
    EXPECT_EQ(layout->getLabel("title")->getString(), "Hi");
    EXPECT_EQ(layout->getButtons().size(), 1u);
    // The lookup goes by type as well as name: "title" exists but is a label, so asking for a
    // button gives null.
    EXPECT_EQ(layout->getButton("title"), nullptr);
    EXPECT_EQ(layout->getWidget("missing"), nullptr);
    // {30, 20} is the middle of the 60 x 40 button. In the world it covers x from 120 to 180 and y
    // from 60 to 100, so x = 121 is just inside and x = 119 just outside.
    const engine::Vec2 goCentre = go->convertToWorldSpace({30, 20});
    EXPECT_FLOAT_EQ(goCentre.x, 100 + 20 + 30);
    EXPECT_FLOAT_EQ(goCentre.y, 50 + 10 + 20);
    EXPECT_TRUE(go->isPointContain({121, 61}));
    EXPECT_FALSE(go->isPointContain({119, 61}));
}

TEST_F(UILayoutTest, PicturesKeepTheirSizeAndAMissingPictureFallsBack) {
    // The tab picture is 64 x 150; "width" and "height" give way to it.
    auto pictures = Util_UILayout::createFromText(R"({ "widgetTree": {
      "name": "root", "classname": "Layout", "width": 400, "height": 300, "children": [
        { "name": "tab", "classname": "Button", "x": 10, "y": 20, "width": 5, "height": 5,
          "image": "facebookui/tab.png" },
        { "name": "flat", "classname": "Button", "x": 0, "y": 0, "width": 80, "height": 30,
          "image": "facebookui/none.png" },
        { "name": "picture", "classname": "ImageView", "x": 100, "y": 40, "scale": 0.5,
          "image": "facebookui/tab.png" },
        { "name": "gap", "classname": "ImageView", "x": 0, "y": 0, "width": 7, "height": 9,
          "image": "facebookui/none.png" } ] } })");
    ASSERT_NE(pictures, nullptr);
    ClickSprite* tab = pictures->getButton("tab");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->getContentSize(), engine::Size(64, 150));
    // The tab covers x from 10 to 74 and y from 20 to 170, so the touch area follows the picture
    // too: 73 is inside and 75 is not. The 5 x 5 from the text would have refused the first point.
    EXPECT_TRUE(tab->isPointContain({10 + 63, 20 + 149}));
    EXPECT_FALSE(tab->isPointContain({10 + 65, 20 + 75}));
    // Without its picture the button falls back to the width and height given in the text, so it
    // can still be tapped.
    EXPECT_EQ(pictures->getButton("flat")->getContentSize(), engine::Size(80, 30));

    engine::Node* picture = pictures->getWidget("picture");
    ASSERT_NE(picture, nullptr);
    // The content size stays unscaled and the scale is kept apart. Scaling leaves the lower left
    // corner at 100, 40, where the text puts it.
    EXPECT_EQ(picture->getContentSize(), engine::Size(64, 150));
    EXPECT_FLOAT_EQ(picture->getScale(), 0.5f);
    EXPECT_EQ(picture->convertToWorldSpace({0, 0}), engine::Vec2(100, 40));
    EXPECT_EQ(pictures->getWidget("gap")->getContentSize(), engine::Size(7, 9));
}

TEST_F(UILayoutTest, AnimationsRunTheirKeyframesAndReportTheirEnd) {
    ASSERT_NE(layout, nullptr);
    engine::Node* box = layout->getWidget("box");
    bool ended = false;
    ASSERT_TRUE(layout->playAnimation("slide", false, [&] { ended = true; }));
    // Halfway between the frames at 0 and 0.5 s: 100 + (300 - 100) / 2 = 200.
    runner.runFor(0.25f);
    EXPECT_NEAR(box->getPositionX(), 200, 2);
    runner.runFor(0.5f);
    EXPECT_FLOAT_EQ(box->getPositionX(), 300);
    // At 0.75 s the box has arrived, but the callback waits for the full duration of 1.0 s, not
    // for the last frame.
    EXPECT_FALSE(ended);
    runner.runFor(0.3f);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(layout->isAnimationPlaying("slide"));
}

TEST_F(UILayoutTest, ALoopRunsUntilStoppedAndAWholeTurnTurns) {
    ASSERT_NE(layout, nullptr);
    ClickSprite* go = layout->getButton("go");
    ASSERT_TRUE(layout->playAnimation("spin", true));
    runner.runFor(0.5f);
    // Half of one turn. Rotation has to run through the numbers from 0 to 360; taking the shortest
    // way between two equal angles would leave the button still.
    EXPECT_NEAR(go->getRotation(), 180, 4);
    runner.runFor(2.0f);
    // After 2.5 s the one-second animation has passed its end twice, so only looping can explain
    // that it still plays.
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    layout->stopAnimation("spin");
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
}

TEST_F(UILayoutTest, UnknownAnimationsAndBrokenFilesAreRefused) {
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->playAnimation("none"));
    EXPECT_FALSE(layout->playAnimation("broken"));
    // In turn: no text, a cut-off object, an array at the top, a tree that is not an object, and
    // animations without a tree. Each must give null and not a half-built layout.
    for (const char* text : {"", "{", "[]", R"({"widgetTree": 3})", R"({"animations": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Util_UILayout::createFromText(text), nullptr);
    }
    EXPECT_EQ(Util_UILayout::createFromFile("no/such.ExportJson"), nullptr);
}

}  // namespace
}  // namespace main_menu_test
