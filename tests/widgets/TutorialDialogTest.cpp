// The tutorial overlay: page order of every tutorial, taps while a picture moves, skipping, the
// back key, textures let go, and an owner that goes away.
#include <gtest/gtest.h>

#include <functional>

#include "TutorialDialog.h"
#include "Util_Dialog.h"
#include "WidgetFixture.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"

namespace widgets_test {
namespace {

using engine::Vec2;

constexpr Vec2 kScreenCentre{512, 300};
constexpr Vec2 kSkip{924, 80};
constexpr int kTurnFrames = 18;  // 0.3 s

std::string pictureName(int page) {
    return TutorialDialog::pictureFileFor(page);
}

class TutorialDialogTest : public WidgetTest {
protected:
    // The screen is both the owner node and the receiver of the dialog's callbacks; passing it
    // weakly keeps the dialog from prolonging its life.
    std::weak_ptr<DialogDelegate> me() { return screen->asReceiver<DialogDelegate>(); }

    /// The image file of the picture on screen, or "" when none is.
    static std::string showing(const TutorialDialog& dialog) {
        // A missing sprite and a sprite without a texture both count as nothing showing.
        const engine::Sprite* picture = dialog.getPageSprite();
        return picture && picture->getTexture() ? picture->getTexture()->key() : "";
    }
    /// Every picture that shows, frame by frame, until `frames` have run.
    std::vector<std::string> watch(const TutorialDialog& dialog, int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            runner.step();
            const std::string now = showing(dialog);
            // Empty frames are skipped and repeats in a row are merged, so frames showing 1, 1,
            // nothing, 2 give {1, 2}. A page that returns after a different one is listed again.
            if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
        }
        return seen;
    }
    /// Taps each picture once it is open, until the overlay closes; the pictures seen in turn.
    std::vector<std::string> tapThrough(const TutorialDialog& dialog) {
        std::vector<std::string> seen;
        // The guard ends the loop if a dialog never closes. The longest tutorial has 17 pages, so
        // even two passes for each page, 34 in all, fit within 40.
        for (int guard = 0; guard < 40 && record->closed.empty(); ++guard) {
            runner.step(kTurnFrames);
            // A tap now would be ignored, so the pass ends without recording the page, and the
            // next one gives the picture another 18 frames to open.
            if (dialog.animating()) continue;
            seen.push_back(showing(dialog));
            runner.tap(kScreenCentre);
            // Lets the tapped picture fold away, so that the next pass starts with the following
            // page opening or with the dialog closed.
            runner.step(kTurnFrames);
        }
        return seen;
    }
    static std::vector<std::string> names(const std::vector<int>& pages) {
        std::vector<std::string> out;
        for (int page : pages) out.push_back(pictureName(page));
        return out;
    }
};

TEST_F(TutorialDialogTest, EveryTutorialShowsItsPagesInOrderAndClosesAfterTheLastTap) {
    using Opener = std::function<std::shared_ptr<TutorialDialog>(engine::Node*,
                                                                 std::weak_ptr<DialogDelegate>)>;
    auto powerUp = [](int type) {
        // `type` is captured by value because the returned opener is called after `powerUp` has
        // returned.
        return [type](engine::Node* owner, std::weak_ptr<DialogDelegate> delegate) {
            return Util_Dialog::showTutorialPowerUpDialog(owner, type, std::move(delegate));
        };
    };
    // Page numbers are listed in the order they should appear. Repeats count, such as page 14,
    // which comes twice in "all", since `tapThrough` does not merge them.
    struct Case {
        const char* name;
        Opener open;
        std::vector<int> pages;
        bool skippable;
    };
    const Case cases[] = {
        {"how to play", Util_Dialog::showTutorialHowToPlay, {1, 2, 3, 13, 17}, false},
        {"all",
         Util_Dialog::showAllTutorial,
         {1, 2, 3, 13, 17, 18, 14, 6, 7, 14, 8, 5, 11, 16, 9, 15, 10},
         true},
        {"how to revive", Util_Dialog::showTutorialHowToRevive, {18}, false},
        {"stuck", Util_Dialog::showTutorialStuck, {19}, false},
        {"costume room", Util_Dialog::showKostumDialog, {7}, false},
        {"shop", Util_Dialog::showShopDialog, {6}, false},
        {"Invisible", powerUp(1), {14, 8}, false},
        {"Shadow", powerUp(2), {15, 10}, false},
        {"Force Energy", powerUp(3), {5, 11}, false},
        {"Bom", powerUp(4), {16, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->shown.clear();
        // All cases share one record, and `tapThrough` stops as soon as `closed` holds an entry;
        // without this the second case would end before its first tap.
        record->closed.clear();
        auto dialog = c.open(screen.get(), me());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->getParent(), screen.get());
        EXPECT_EQ(dialog->getZOrder(), 5);
        EXPECT_TRUE(dialog->isTouchEnabled());
        EXPECT_TRUE(dialog->isKeypadEnabled());
        EXPECT_EQ(dialog->skippable(), c.skippable);
        EXPECT_EQ(dialog->getSkipButton()->isVisible(), c.skippable);
        // No frame has run yet, so the delegate must have been told during the opening call
        // itself.
        ASSERT_EQ(record->shown, std::vector<engine::Layer*>{dialog.get()});

        EXPECT_EQ(tapThrough(*dialog), names(c.pages));
        ASSERT_EQ(record->closed.size(), 1u);
        EXPECT_EQ(record->closed[0].dialog, dialog.get());
        EXPECT_EQ(record->closed[0].result, 0);
        EXPECT_EQ(record->closed[0].extra, nullptr);
        // The local shared pointer keeps the dialog alive after it has left the screen, which lets
        // its final state be read here.
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(TutorialDialogTest, PictureOpensSidewaysAndFoldsAwayOverThreeTenths) {
    auto dialog = Util_Dialog::showTutorialHowToPlay(screen.get(), me());
    const engine::Sprite* picture = dialog->getPageSprite();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getPosition(), kScreenCentre);
    // The picture starts with no width but full height, so it unfolds sideways around its centre.
    EXPECT_FLOAT_EQ(picture->getScaleX(), 0);
    EXPECT_FLOAT_EQ(picture->getScaleY(), 1);
    runner.step(kTurnFrames / 2);
    // Nine of the 18 frames have run, and the width grows evenly, so it stands at half.
    EXPECT_NEAR(picture->getScaleX(), 0.5f, 1e-4);
    runner.step(kTurnFrames / 2);
    EXPECT_FLOAT_EQ(picture->getScaleX(), 1);
    EXPECT_FALSE(dialog->animating());

    runner.tap(kScreenCentre);
    runner.step(kTurnFrames / 2);
    // Folding runs the same way in reverse: nine frames after the tap the width is back at half.
    EXPECT_NEAR(picture->getScaleX(), 0.5f, 1e-4);
    EXPECT_TRUE(dialog->animating());
}

TEST_F(TutorialDialogTest, TapsWhilePicturesMoveAreIgnored) {
    auto dialog = Util_Dialog::showTutorialHowToPlay(screen.get(), me());
    runner.step(5);
    runner.tap(kScreenCentre);  // while opening
    // Sixty frames are enough for a remembered tap to bring up page 2, so seeing just page 1 shows
    // that the early tap was dropped and not queued.
    EXPECT_EQ(watch(*dialog, 60), names({1}));

    runner.tap(kScreenCentre);
    runner.step(6);
    runner.tap(kScreenCentre);  // while closing: one page only
    // The second tap comes six frames into an 18-frame fold. Had it counted, page 3 would appear
    // within these 120 frames.
    EXPECT_EQ(watch(*dialog, 120), names({1, 2}));
    // The index counts from zero, so 1 is the second page.
    EXPECT_EQ(dialog->getPageIndex(), 1);
}

TEST_F(TutorialDialogTest, NonSkippableTutorialIgnoresTheBackKeyAndHidesSkip) {
    auto dialog = Util_Dialog::showTutorialHowToPlay(screen.get(), me());
    runner.step(kTurnFrames);
    runner.backKey();
    runner.tap(kSkip);  // where the hidden skip button sits: an ordinary tap that advances
    // One step forward comes from the tap alone; had the back key counted too, the dialog would
    // have closed or moved further.
    EXPECT_EQ(watch(*dialog, 60), names({1, 2}));
    runner.backKey();
    runner.runFor(1);
    EXPECT_EQ(showing(*dialog), pictureName(2));
    EXPECT_TRUE(record->closed.empty());
}

TEST_F(TutorialDialogTest, SkipOnTheFirstPageOfAllPagesClosesIt) {
    auto dialog = Util_Dialog::showAllTutorial(screen.get(), me());
    runner.step(kTurnFrames);
    // Drops sounds asked for so far, so the check at the end sees just those that follow the tap
    // on skip.
    audio->clearRequests();
    runner.tap(kSkip);
    EXPECT_EQ(watch(*dialog, 120), names({1})) << "no further picture shows";
    ASSERT_EQ(record->closed.size(), 1u);
    EXPECT_EQ(record->closed[0].result, 0);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(audio->playedEffects(), std::vector<std::string>{"marble/sfx/mp3/button_click.mp3"});
}

TEST_F(TutorialDialogTest, BackKeyOnASkippableTutorialClosesAfterTheCurrentPicture) {
    struct Case {
        const char* name;
        // At 30 the picture has been open for twelve frames; at 4 it still has fourteen frames of
        // opening to go.
        int framesIntoPage3;  // 0..17 opening, 18 on: open
    };
    for (const Case& c : {Case{"page open", 30}, Case{"page still opening", 4}}) {
        SCOPED_TRACE(c.name);
        record->closed.clear();
        auto dialog = Util_Dialog::showAllTutorial(screen.get(), me());
        // Two rounds of opening, tapping and folding use up pages 1 and 2 and leave page 3 about
        // to open.
        for (int i = 0; i < 2; ++i) {
            runner.step(kTurnFrames);
            runner.tap(kScreenCentre);
            runner.step(kTurnFrames);
        }
        runner.step(c.framesIntoPage3);
        ASSERT_EQ(showing(*dialog), pictureName(3));
        runner.backKey();
        runner.step(2);
        runner.backKey();  // a second press while folding changes nothing
        // With the two frames above this reaches 14 frames after the first press, still inside the
        // 18 a fold takes, so the dialog must be busy throughout.
        for (int i = 0; i < 12; ++i) {
            runner.step();
            EXPECT_TRUE(dialog->animating()) << "taps stay ignored until it has closed";
        }
        // Page 4 must not show, although it would have come next had the back key worked like a
        // tap.
        EXPECT_EQ(watch(*dialog, 120), names({3}));
        EXPECT_EQ(record->closed.size(), 1u);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(TutorialDialogTest, FoldedPictureLetsGoOfItsImage) {
    auto& textures = engine::Director::instance().textureCache();
    auto dialog = Util_Dialog::showTutorialHowToPlay(screen.get(), me());
    runner.step(kTurnFrames);
    ASSERT_TRUE(textures.getTextureForKey(pictureName(1)));
    runner.tap(kScreenCentre);
    // The cache has dropped the picture right after the tap, yet the sprite still holds the
    // texture and can draw it until the fold ends.
    EXPECT_FALSE(textures.getTextureForKey(pictureName(1)));
    EXPECT_EQ(showing(*dialog), pictureName(1)) << "still drawn while it folds";
    // The fold takes 18 frames; the extra one lets the next picture take its place.
    runner.step(kTurnFrames + 1);
    EXPECT_EQ(showing(*dialog), pictureName(2));
    EXPECT_TRUE(textures.getTextureForKey(pictureName(2)));
}

TEST_F(TutorialDialogTest, TutorialWithNoPagesOpensAndClosesAtOnce) {
    // No power-up tutorial has type 9, so the page list is empty. Both callbacks arrive within
    // this call, before a frame has run.
    auto dialog = Util_Dialog::showTutorialPowerUpDialog(screen.get(), 9, me());
    EXPECT_EQ(record->shown.size(), 1u);
    ASSERT_EQ(record->closed.size(), 1u);
    EXPECT_EQ(record->closed[0].result, 0);
    EXPECT_EQ(dialog->getParent(), nullptr);
    runner.runFor(0.5f);
    // Running on must not report the closing a second time.
    EXPECT_EQ(record->closed.size(), 1u);
}

TEST_F(TutorialDialogTest, OwnerDestroyedWhileAPictureFoldsIsClean) {
    auto dialog = Util_Dialog::showAllTutorial(screen.get(), me());
    std::weak_ptr<TutorialDialog> watchDialog = dialog;
    std::weak_ptr<RecordingScreen> watchScreen = screen;
    // Drops the test's own strong reference, so that the dialog's life depends on the screen that
    // owns it.
    dialog.reset();
    runner.step(kTurnFrames);
    runner.tap(kSkip);
    // Three frames into the fold, the closing that skip asked for is still pending when the screen
    // goes.
    runner.step(3);
    screen->removeFromParent(false);
    screen.reset();
    runner.runFor(1);
    EXPECT_TRUE(watchDialog.expired());
    EXPECT_TRUE(watchScreen.expired());
    // The receiver died with the screen, so no closing is reported. The record can still be read
    // because the fixture shares it.
    EXPECT_TRUE(record->closed.empty());
}

}  // namespace
}  // namespace widgets_test
