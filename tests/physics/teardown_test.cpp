#include <box2d/box2d.h>

#include <memory>
#include <vector>

#include "BoardFixture.h"
#include "Vorpelin.h"

using engine::Vec2;

namespace physics_test {
namespace {

class TeardownTest : public BoardTest {
protected:
    // Three marbles that the shot leaves out of the pit, one that stays in it.
    void buildSavingBoard() {
        Entity_Level l = level(2, 2, {300, 400});
        l.pits.push_back({"hole", {1800, 1200}, 0});
        l.marbles.push_back({1, {1200, 700}});
        l.marbles.push_back({2, {1400, 900}});
        l.marbles.push_back({3, {1600, 1100}});
        l.marbles.push_back({1, {1800, 1200}});
        build(l);
        for (const auto& marble : world->getMarbles()) marbles.push_back(marble);
        ASSERT_EQ(marbles.size(), 4u);
    }

    // The board goes while the scene still runs its actions; every actor of it must go too.
    void destroyBoard() {
        engine::Director::instance().clearScenes();
        world.reset();
        runner.step(2);
        for (const auto& marble : marbles) EXPECT_TRUE(marble.expired());
    }

    std::vector<std::weak_ptr<Vorpelin>> marbles;
};

TEST_F(TeardownTest, BoardDestroyedWhileASavedMarbleRisesFreesEveryMarble) {
    buildSavingBoard();
    drag({0, -60});
    runUntil([&] { return delegate.saved.size() == 1; });
    ASSERT_EQ(delegate.saved.size(), 1u) << "the first saved marble is on its way out";
    ASSERT_TRUE(world->isBusy());
    destroyBoard();
}

TEST_F(TeardownTest, BoardDestroyedWhileTheCameraGoesToTheNextSavedMarbleFreesEveryMarble) {
    buildSavingBoard();
    drag({0, -60});
    runUntil([&] { return delegate.saved.size() == 1; });
    ASSERT_EQ(delegate.saved.size(), 1u);
    // The first has left; the camera is on its way to the second.
    const int bodies = world->getMainWorld()->GetBodyCount();
    runUntil([&] { return world->getMainWorld()->GetBodyCount() < bodies; }, 120);
    ASSERT_LT(world->getMainWorld()->GetBodyCount(), bodies);
    ASSERT_EQ(delegate.saved.size(), 1u);
    ASSERT_TRUE(world->isBusy());
    destroyBoard();
}

TEST_F(TeardownTest, BoardDestroyedMidShotFreesEveryMarble) {
    buildSavingBoard();
    drag({0, -60});
    runner.step(10);
    ASSERT_TRUE(world->isRunning());
    destroyBoard();
}

}  // namespace
}  // namespace physics_test
