// A toast's timing: in over 0.5 s, shown for its duration, out over 0.5 s, then gone.
#include <gtest/gtest.h>

#include "Toast.h"
#include "Util_Dialog.h"
#include "WidgetFixture.h"
#include "engine/Director.h"
#include "engine/Log.h"

namespace widgets_test {
namespace {

// Toasts are looked up as direct children of the scene, and the frame counts in these tests take
// sixty frames to a second.
class ToastTest : public WidgetTest {
protected:
    // The shared pointers handed back keep their toasts alive, so a test must clear the list
    // before it expects a toast to be gone.
    std::vector<std::shared_ptr<Toast>> toastsInScene() const {
        std::vector<std::shared_ptr<Toast>> toasts;
        for (const auto& child : scene->getChildren()) {
            if (auto toast = std::dynamic_pointer_cast<Toast>(child)) toasts.push_back(toast);
        }
        return toasts;
    }
};

TEST_F(ToastTest, TwoSecondToastIsFullyShownFromHalfASecondAndGoneAtThree) {
    Util_Dialog::showToast("new achievement unlocked", 2);
    auto toasts = toastsInScene();
    ASSERT_EQ(toasts.size(), 1u);
    // A weak pointer lets the test see the toast being freed, while the raw `box` pointer may be
    // read only as long as the toast lives.
    std::weak_ptr<Toast> toast = toasts[0];
    const engine::Sprite* box = toasts[0]->getToastBox();
    EXPECT_EQ(toasts[0]->getZOrder(), 1);
    EXPECT_FALSE(toasts[0]->isTouchEnabled());
    EXPECT_EQ(box->getPosition(), engine::Vec2(512, -100));
    EXPECT_EQ(box->getOpacity(), 200);
    toasts.clear();

    // Fifteen frames are 0.25 s, halfway through the entry, so the box is between its start at
    // -100 and its place at 100.
    runner.step(15);
    EXPECT_GT(box->getPositionY(), -100);
    EXPECT_LT(box->getPositionY(), 100);
    for (int second = 0; second < 4; ++second) {
        runner.step(second == 0 ? 15 : 30);  // 0.5, 1.0, 1.5, 2.0 s
        EXPECT_FLOAT_EQ(box->getPositionY(), 100) << "at " << 0.5 + 0.5 * second << " s";
    }
    runner.step(30);  // 2.5 s
    EXPECT_FLOAT_EQ(box->getPositionY(), 100);
    runner.step(15);
    EXPECT_LT(box->getPositionY(), 100);
    EXPECT_GT(box->getPositionY(), -100);
    // 165 frames have run by now; fourteen more make 179, one short of the 180 that 0.5 + 2 + 0.5
    // s take.
    runner.step(14);
    EXPECT_FALSE(toast.expired()) << "still leaving just before 3 s";
    runner.step(1);  // 3.0 s
    EXPECT_TRUE(toast.expired());
    EXPECT_TRUE(toastsInScene().empty());
}

TEST_F(ToastTest, ToastsShownTogetherStackAboveEachOtherAndAFreedPlaceIsTakenAgain) {
    Util_Dialog::showToast("first", 1);
    // With the time to enter and leave, the first toast lasts 2 s and the second 4 s, so at 2.1 s
    // the second is alone.
    Util_Dialog::showToast("second", 3);
    auto toasts = toastsInScene();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0]->getText(), "first");
    EXPECT_EQ(toasts[1]->getText(), "second");
    const engine::Sprite* box = toasts[1]->getToastBox();
    ASSERT_EQ(box->getChildrenCount(), 1u);
    EXPECT_EQ(box->getChildren()[0]->getPosition(), engine::Vec2(150, 30));

    // The 60-high boxes sit 8 apart: the second wholly above the first.
    runner.runFor(0.6f);
    EXPECT_FLOAT_EQ(toasts[0]->getToastBox()->getPositionY(), 100);
    // 100 for the lowest place, plus 60 for the box and 8 for the gap.
    EXPECT_FLOAT_EQ(box->getPositionY(), 168);

    // Once the first has gone, a new toast takes the lowest place again.
    toasts.clear();
    runner.runFor(1.5f);
    ASSERT_EQ(toastsInScene().size(), 1u);
    Util_Dialog::showToast("third", 1);
    runner.runFor(0.6f);
    toasts = toastsInScene();
    ASSERT_EQ(toasts.size(), 2u);
    // The newer toast comes later among the children, so index 1 is "third", below the older
    // "second", which has kept its place.
    EXPECT_FLOAT_EQ(toasts[1]->getToastBox()->getPositionY(), 100);
    EXPECT_FLOAT_EQ(toasts[0]->getToastBox()->getPositionY(), 168);
    toasts.clear();
    runner.runFor(3.0f);
    EXPECT_TRUE(toastsInScene().empty());
}

TEST_F(ToastTest, NoRunningSceneDropsTheToastWithALogLine) {
    engine::Director::instance().clearScenes();
    std::vector<std::string> lines;
    auto previous = engine::setLogSink(
        [&lines](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    Util_Dialog::showToast("nobody sees this", 1);
    // The old sink goes back before the assertions, because a failed ASSERT returns at once and
    // the temporary sink refers to the local `lines`.
    engine::setLogSink(previous);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("nobody sees this"), std::string::npos);
}

}  // namespace
}  // namespace widgets_test
