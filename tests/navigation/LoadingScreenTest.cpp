// The five-piece bar over preload lists of any length, the random tutorial picture, and a
// delegate that may go away while files are loading.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../support/RandomDraws.h"
#include "NavigationFixture.h"
#include "Scene_Loading.h"
#include "engine/TextureCache.h"

namespace navigation_test {
namespace {

// Counts the calls instead of setting a flag, so that a second call would be noticed.
struct FinishCounter : LoadingDelegate {
    void loadingFinish() override { ++finished; }
    int finished = 0;
};

// Takes the first files of the real preload list. The count must not exceed the length of that
// list, or the end iterator would run past it.
std::vector<std::string> someFiles(size_t count) {
    const auto all = Util_SceneController::mainPreloadFiles();
    return {all.begin(), all.begin() + static_cast<long>(count)};
}

class LoadingScreenTest : public NavigationTest {
protected:
    // Uses EXPECT because a fatal ASSERT cannot return from a function that gives back a
    // reference. The screen belongs to the running scene, so the reference holds only while that
    // scene does.
    Scene_Loading& open(std::vector<std::string> files) {
        engine::Director::instance().runWithScene(Scene_Loading::scene(counter, std::move(files)));
        auto* screen = running<Scene_Loading>();
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    static int piecesShown(const Scene_Loading& screen) {
        int shown = 0;
        for (int piece = 1; piece <= Scene_Loading::kBarPieces; ++piece)
            shown += screen.isBarPieceShown(piece) ? 1 : 0;
        return shown;
    }

    // Steps one frame at a time until the load index moves on; returns the seconds it took.
    float untilNextIndex(const Scene_Loading& screen) {
        const int index = screen.getLoadIndex();
        float waited = 0;
        // Three ways out: the index moved, the delegate was told, or 10 s passed, so a stuck load
        // fails a check instead of hanging. If the delegate was told before the call, the result
        // is 0.
        while (screen.getLoadIndex() == index && counter->finished == 0 && waited < 10) {
            frame();
            waited += 1.0f / 60;
        }
        return waited;
    }

    // The test holds the only lasting reference; dropping it is how a delegate goes away.
    std::shared_ptr<FinishCounter> counter = std::make_shared<FinishCounter>();
};

TEST_F(LoadingScreenTest, ThreeFilesFillTheLastTwoPiecesWithShortWaits) {
    Scene_Loading& screen = open(someFiles(3));
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(screen.getLoadIndex(), index);
        EXPECT_EQ(piecesShown(screen), index + 1) << "a piece per file while files load";
        untilNextIndex(screen);
    }
    EXPECT_EQ(screen.getLoadIndex(), 3);
    EXPECT_TRUE(screen.isBarPieceShown(4));
    EXPECT_FALSE(screen.isBarPieceShown(5));
    // With fewer files than pieces, the rest of the bar is filled by timed waits of 0.1 s, about
    // six frames; the tolerance allows roughly one frame either way.
    EXPECT_NEAR(untilNextIndex(screen), 0.1f, 0.02f);
    EXPECT_TRUE(screen.isBarPieceShown(5));
    EXPECT_EQ(counter->finished, 0);
    EXPECT_NEAR(untilNextIndex(screen), 0.1f, 0.02f);
    EXPECT_EQ(counter->finished, 1);
    runner.runFor(0.5f);
    EXPECT_EQ(counter->finished, 1) << "the delegate hears once";
}

TEST_F(LoadingScreenTest, FifteenFilesShowTheLastPieceFromTheFifthFileOn) {
    Scene_Loading& screen = open(Util_SceneController::mainPreloadFiles());
    for (int index = 0; index < 15; ++index) {
        ASSERT_EQ(screen.getLoadIndex(), index);
        // Index 4 shows all five pieces, and later ones, up to index 14, add nothing: min(14 + 1,
        // 5) = 5.
        EXPECT_EQ(piecesShown(screen), std::min(index + 1, 5));
        untilNextIndex(screen);
    }
    EXPECT_EQ(counter->finished, 1) << "no extra waits once every file is in";
    for (const auto& file : Util_SceneController::mainPreloadFiles())
        EXPECT_NE(engine::Director::instance().textureCache().getTextureForKey(file), nullptr)
            << file;
}

TEST_F(LoadingScreenTest, EmptyAndBrokenListsStillFinish) {
    // An empty list has only the timed waits to go through. In the second list the missing picture
    // comes first, so a load that fails must still let the next one start.
    const std::vector<std::vector<std::string>> lists = {
        {}, {"marble/no_such_picture.png", "scene/mainscene.png"}};
    for (const auto& files : lists) {
        // One counter serves both lists, so without this the second would look finished before it
        // began.
        counter->finished = 0;
        open(files);
        EXPECT_TRUE(runUntil([this] { return counter->finished == 1; }, 10)) << files.size();
    }
}

TEST_F(LoadingScreenTest, ADelegateThatWentAwayIsNotCalled) {
    std::weak_ptr<FinishCounter> gone = counter;
    open(someFiles(2));
    counter.reset();
    // Proves that the screen keeps no owning reference to its delegate; if it did, the object
    // would still be alive here.
    EXPECT_TRUE(gone.expired());
    // Loads complete and the waits run out without a receiver.
    EXPECT_TRUE(runUntil([this] { return running<Scene_Loading>()->getLoadIndex() == 5; }, 10));
}

TEST_F(LoadingScreenTest, TutorialPictureIsOneOfTheNineAndLeavesWithTheScreen) {
    std::set<int> seen;
    for (long seed = 0; seed < 120; ++seed) {
        // Fixed seeds make the draws repeatable, so seeing all nine numbers in 120 tries does not
        // depend on luck.
        srand48(seed);
        const int number = Scene_Loading::create()->getTutorialNumber();
        ASSERT_GE(number, 1);
        ASSERT_LE(number, 9);
        seen.insert(number);
    }
    EXPECT_EQ(seen.size(), 9u) << "every picture can come up";
    // The generator's largest draw rounds up to 1 in single precision.
    test_support::makeSecondDrawTheLargest();
    // A draw of exactly 1, scaled to nine pictures and counted from 1, would ask for a tenth, so
    // the number has to be held at 9.
    EXPECT_EQ(Scene_Loading::create()->getTutorialNumber(), 9);

    auto& textures = engine::Director::instance().textureCache();
    auto screen = Scene_Loading::create();
    const std::string file =
        "marble/tutorial/tutorial_" + std::to_string(screen->getTutorialNumber()) + ".png";
    EXPECT_NE(textures.getTextureForKey(file), nullptr);
    // Releasing the screen must also take its picture out of the texture cache, or each visit
    // could leave another one behind.
    screen.reset();
    EXPECT_EQ(textures.getTextureForKey(file), nullptr);
}

TEST_F(LoadingScreenTest, ATapTurnsToTheNextPictureWhileLoadingGoesOn) {
    auto& textures = engine::Director::instance().textureCache();
    auto& screen = open(someFiles(3));
    const int first = screen.getTutorialNumber();
    const auto fileOf = [](int number) {
        return "marble/tutorial/tutorial_" + std::to_string(number) + ".png";
    };
    // Nine taps go once round the pictures, from 9 back to 1, keeping only the one shown.
    for (int tap = 1; tap <= 9; ++tap) {
        const int before = screen.getTutorialNumber();
        runner.tap({512, 300});
        const int after = screen.getTutorialNumber();
        // The remainder does the wrap: 8 % 9 + 1 = 9, and 9 % 9 + 1 = 1.
        ASSERT_EQ(after, before % 9 + 1) << "tap " << tap;
        EXPECT_EQ(textures.getTextureForKey(fileOf(before)), nullptr) << "tap " << tap;
        EXPECT_NE(textures.getTextureForKey(fileOf(after)), nullptr) << "tap " << tap;
    }
    EXPECT_EQ(screen.getTutorialNumber(), first);
    // Turning pictures must neither stop the load nor make it report more than once.
    EXPECT_TRUE(runUntil([this] { return counter->finished == 1; }, 10));
}

}  // namespace
}  // namespace navigation_test
