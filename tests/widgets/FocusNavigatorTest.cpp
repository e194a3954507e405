// The focus model of the keyboard and gamepads on a screen of plain buttons: which button each
// step reaches, the reading order of Tab, what cannot take the focus, a dialog taking it over,
// page turns past the edge, and presses that arrive as taps.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FocusNavigator.h"
#include "WidgetFixture.h"
#include "engine/Director.h"

namespace widgets_test {
namespace {

using engine::NavButton;
using engine::NavDevice;

constexpr engine::Size kButton{120, 60};

// Stands in for a screen with pages: it notes each request and answers true, without changing its
// buttons. The same buttons therefore stay reachable after a turn.
class PagedScreen : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    bool turnPage(int direction) override {
        turns.push_back(direction);
        return true;
    }
    std::vector<int> turns;
};

// Builds a known layout in which each node has a letter, so that tests can state a path as text.
// Keys go to the navigator directly, a frame runs, and focus() turns the focused node back into
// its letter.
class FocusNavigatorTest : public WidgetTest {
protected:
    FocusNavigatorTest() {
        // The plain screen is swapped for one that records page turns. The new one writes to the
        // same record, so clicks are read as usual.
        screen->removeFromParent();
        paged = std::make_shared<PagedScreen>(record);
        scene->addChild(paged);
        // Two rows of three (E a little off its row), a switch below, one hidden button and
        // one off the screen.
        const std::map<std::string, engine::Vec2> places = {
            {"A", {200, 400}}, {"B", {500, 400}}, {"C", {800, 400}}, {"D", {200, 200}},
            {"E", {500, 210}}, {"F", {800, 200}}, {"G", {500, 300}}, {"H", {1500, 300}}};
        for (const auto& [name, place] : places) {
            auto button = makeButton(kButton, place);
            button->delegate = paged->asReceiver<ClickSpriteDelegate>();
            paged->addClickedSprite(button);
            // Plain pointers are enough because the screen holds the buttons after this loop
            // iteration ends.
            buttons[name] = button.get();
            names[button.get()] = name;
        }
        // G lies straight between B and E at x 500. Since it is hidden, a step from B down or from
        // E up has to pass over it.
        buttons["G"]->setVisible(false);
        toggle = makeToggle(2, kButton, {500, 50});
        toggle->delegate = paged->asReceiver<ToggleSpriteDelegate>();
        paged->addToggle(toggle);
        names[toggle.get()] = "T";
        navigator.attach();
        frame();
    }

    // One key stroke is a press followed by a release. The frame afterwards lets the navigator
    // bring its state up to date before a test reads the focus.
    void push(NavButton button) {
        navigator.navigationButton(button, true, NavDevice::Keyboard);
        navigator.navigationButton(button, false, NavDevice::Keyboard);
        frame();
    }
    // A node without a letter also gives "none", not just a missing focus. For nodes created
    // later, such as a dialog's button, tests compare the pointers.
    std::string focus() const {
        auto it = names.find(navigator.focusedNode());
        return it == names.end() ? "none" : it->second;
    }
    void focusOn(const std::string& name) {
        // The Tab round has seven stops, so ten steps reach any focusable letter from anywhere. A
        // failed assertion below ends this helper only, not the test that called it.
        for (int i = 0; i < 10 && focus() != name; ++i) push(NavButton::Next);
        ASSERT_EQ(focus(), name);
    }

    FocusNavigator navigator;
    std::shared_ptr<PagedScreen> paged;
    std::shared_ptr<ToggleSprite> toggle;
    std::map<std::string, ClickSprite*> buttons;
    std::map<const engine::Node*, std::string> names;
};

TEST_F(FocusNavigatorTest, TheFirstKeyOnlyShowsTheRingOnTheFirstButtonInReadingOrder) {
    EXPECT_EQ(focus(), "none");
    // The first key starts the focus and does not move it. If it counted as a step from A, Down
    // would end on D.
    push(NavButton::Down);
    EXPECT_EQ(focus(), "A");
    EXPECT_EQ(navigator.ring()->getParent(), scene.get()) << "the ring hangs in the scene";
    EXPECT_EQ(navigator.ring()->getTarget(), buttons["A"]);
}

TEST_F(FocusNavigatorTest, EachStepGoesToTheNearestButtonThatWay) {
    push(NavButton::Down);  // shows the ring
    struct Step {
        const char* from;
        NavButton way;
        const char* to;
    };
    // C to the right and A upwards have nothing further that way and keep the focus. D reaches E
    // although E is 10 units off the row, and E reaches the switch T like a button.
    const Step steps[] = {
        {"A", NavButton::Right, "B"}, {"B", NavButton::Right, "C"}, {"C", NavButton::Right, "C"},
        {"A", NavButton::Down, "D"},  {"B", NavButton::Down, "E"},  {"E", NavButton::Up, "B"},
        {"D", NavButton::Right, "E"}, {"E", NavButton::Down, "T"},  {"T", NavButton::Up, "E"},
        {"F", NavButton::Left, "E"},  {"A", NavButton::Up, "A"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.from) + " -> " + step.to);
        focusOn(step.from);
        push(step.way);
        EXPECT_EQ(focus(), step.to);
    }
}

TEST_F(FocusNavigatorTest, TabReadsRowByRowAndSkipsWhatCannotBeSeen) {
    push(NavButton::Next);  // shows the ring on A
    std::string order = focus();
    // Seven more steps after A give B, C, D, E, F, T and A again. E at y 210 must count as part of
    // the row at 200: sorting strictly by height would read E before D.
    for (int i = 0; i < 7; ++i) {
        push(NavButton::Next);
        order += focus();
    }
    EXPECT_EQ(order, "ABCDEFTA") << "G is hidden and H is off the screen";
    // Going back from the first stop wraps round to the last.
    push(NavButton::Previous);
    EXPECT_EQ(focus(), "T");
}

TEST_F(FocusNavigatorTest, SidewaysPastTheLastButtonAsksTheScreenForAPage) {
    push(NavButton::Down);
    focusOn("C");
    push(NavButton::Right);
    // The way from C to A goes by Tab through D, E, F and T. It must ask for no page, or the list
    // of turns would hold more than the two sideways steps.
    focusOn("A");
    push(NavButton::Left);
    push(NavButton::Up);
    EXPECT_EQ(paged->turns, (std::vector<int>{1, -1})) << "up past the top turns nothing";
}

TEST_F(FocusNavigatorTest, APressIsATapOnTheButtonWithItsPulse) {
    push(NavButton::Down);
    focusOn("B");
    push(NavButton::Press);
    EXPECT_TRUE(record->clicks.empty()) << "the delegate hears at the end of the pulse";
    EXPECT_TRUE(buttons["B"]->animating());
    // The pulse lasts 0.2 s, so after 0.25 s the click has been reported.
    runner.runFor(0.25f);
    EXPECT_EQ(record->clicks, (std::vector<ClickSprite*>{buttons["B"]}));

    focusOn("T");
    push(NavButton::Charge);  // Space presses like Enter off the board
    // The toggle reports its new index at once, so no frames need to run for a pulse here.
    EXPECT_EQ(record->toggleIndices, (std::vector<int>{1}));
    EXPECT_EQ(focus(), "T") << "the switch keeps the focus";
    // The focus belongs to the toggle as a whole, but the ring surrounds its active look. After
    // the change from index 0 to 1 it has to follow to the second one.
    EXPECT_EQ(navigator.ring()->getTarget(), toggle->getStates()[1].get())
        << "the ring goes round the look that shows now";
}

TEST_F(FocusNavigatorTest, ADialogOverTheScreenTakesTheFocusAndGivesItBack) {
    push(NavButton::Down);
    focusOn("E");
    auto dialog = std::make_shared<RecordingScreen>(record);
    auto ok = makeButton(kButton, {512, 300});
    ok->delegate = dialog->asReceiver<ClickSpriteDelegate>();
    dialog->addClickedSprite(ok);
    paged->addChild(dialog);
    paged->setTouchEnabled(false);  // as screens do while their dialog shows
    // No key is pressed: one frame is enough for the focus to move to the dialog.
    frame();
    EXPECT_EQ(navigator.focusedNode(), ok.get());
    // A and D lie to the left of x 512, so a search that still included the screen below would
    // leave the dialog here.
    push(NavButton::Left);
    EXPECT_EQ(navigator.focusedNode(), ok.get()) << "the screen under the dialog is out of reach";

    // The local pointer keeps the dialog and its button alive after removal, so the navigator has
    // to let go of them by itself. The focus was on E before, but that place is not restored.
    dialog->removeFromParent();
    paged->setTouchEnabled(true);
    frame();
    EXPECT_EQ(focus(), "A") << "back on the screen, from its start";
}

}  // namespace
}  // namespace widgets_test
