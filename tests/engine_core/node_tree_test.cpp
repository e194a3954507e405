/*
 * Checks how a node tree orders, owns and runs its children, mostly by stepping a running scene
 * frame by frame and then reading what the callbacks recorded. Many cases hold a weak_ptr to a
 * node and drop their own shared_ptr first, so that the tree is the remaining owner and expiry
 * shows when the node was really destroyed. Nodes reach the scheduler through the running scene,
 * so entering, leaving and clean-up decide whether timers and actions tick, wait or vanish. The
 * later cases change the tree from inside a callback, where a node may lose its last owner while
 * its own code is still being called.
 */
#include <memory>

#include "CoreFixture.h"
#include "engine/Actions.h"

namespace {

using engine::Node;
using namespace coretest;

class NodeTreeTest : public EngineTest {};

// Returns the tags in the order in which getChildren holds the nodes, so one comparison checks
// both which children are left and how they are sorted.
std::vector<int> tagsOf(const Node& parent) {
    std::vector<int> tags;
    for (const auto& child : parent.getChildren()) tags.push_back(child->getTag());
    return tags;
}

// The z values in order of arrival are 2, 0, 2, -3, 0 for tags 1 to 5. Sorting gives tag 4 (-3),
// then 2 and 5 (0), then 1 and 3 (2); equal values keep the order of arrival.
TEST_F(NodeTreeTest, ChildrenSortByZKeepingArrivalOrderAndFindByTag) {
    auto parent = Node::create();
    parent->addChild(Node::create(), 2, 1);
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), 2, 3);
    parent->addChild(Node::create(), -3, 4);
    parent->addChild(Node::create(), 0, 5);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 2, 5, 1, 3}));

    // A reordered child counts as newly arrived at its new z, so tag 2 lands behind 1 and 3, which
    // were at z 2 before it.
    parent->reorderChild(parent->getChildByTag(2), 2);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 5, 1, 3, 2}));
    EXPECT_EQ(parent->getChildByTag(2)->getZOrder(), 2);

    parent->removeChildByTag(1);
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    EXPECT_EQ(tagsOf(*parent), (std::vector<int>{4, 5, 3, 2}));
}

TEST_F(NodeTreeTest, RefusesSecondParentsAndCycles) {
    auto a = Node::create();
    auto b = Node::create();
    auto child = Node::create();
    a->addChild(child);
    // The child already has a parent, so this call must change nothing on either side: the child
    // still points at `a`, and `b` stays empty.
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);

    auto grandChild = Node::create();
    child->addChild(grandChild);
    // This would close the loop a, child, grandChild, a. Here `a` has no parent, so a check for a
    // second parent would not catch it; the refusal has to come from walking up the ancestors.
    grandChild->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(grandChild->getChildrenCount(), 0u);
}

// Writes its name to a shared log when it enters and exits. The log is held by reference, so it
// must be declared before the nodes and outlive them.
class LifecycleNode : public Node {
public:
    LifecycleNode(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}
    // Logged before the base enters the children and after it made them exit.
    void onEnter() override {
        log_.push_back("enter " + name_);
        Node::onEnter();
    }
    void onExit() override {
        Node::onExit();
        log_.push_back("exit " + name_);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST_F(NodeTreeTest, EnterAndExitReachTheWholeSubtree) {
    std::vector<std::string> log;
    auto scene = runScene();
    auto parent = std::make_shared<LifecycleNode>("parent", log);
    auto child = std::make_shared<LifecycleNode>("child", log);
    parent->addChild(child);
    // Joining a parent that is not running does not make the child enter; that waits until the
    // parent itself joins a running scene.
    EXPECT_FALSE(child->isRunning());

    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    auto late = std::make_shared<LifecycleNode>("late", log);
    // The parent is already running, so the newcomer enters during this very call, without waiting
    // for a step.
    parent->addChild(late);
    EXPECT_TRUE(late->isRunning());

    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    // Entering goes from the top down and exiting from the bottom up, because the base onExit has
    // already reached the children when the parent writes its own line.
    EXPECT_EQ(log, (std::vector<std::string>{"enter parent", "enter child", "enter late",
                                             "exit child", "exit late", "exit parent"}));
}

TEST_F(NodeTreeTest, RemovalWithCleanupStopsTheSubtreeWithoutKeepsIt) {
    auto scene = runScene();
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    child->schedule("count", [&](float) { ++ticks; });
    child->runAction(engine::moveBy(1, {60, 0}));

    // Without clean-up the timer and the action stay registered but do not advance, so the ten
    // frames that follow leave no trace in either.
    parent->removeFromParent(false);
    runner_.step(10);
    EXPECT_EQ(ticks, 0) << "a node out of the running scene must not tick";
    scene->addChild(parent);
    runner_.step(6);
    EXPECT_EQ(ticks, 6);
    // The move covers 60 units in a second, one per frame of 1/60 s. Six frames on the stage give
    // 6; had the ten frames off the stage counted, it would be 16.
    EXPECT_NEAR(child->getPositionX(), 6, 1e-3f) << "the action waited while off stage";

    // With clean-up the whole subtree loses its timers and actions, the child's included, so
    // adding the parent back does not revive them and the count stays at 6.
    parent->removeFromParent(true);
    EXPECT_FALSE(child->isScheduled("count"));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    scene->addChild(parent);
    runner_.step(6);
    EXPECT_EQ(ticks, 6);
}

TEST_F(NodeTreeTest, UserObjectLivesAsLongAsTheNode) {
    auto payload = std::make_shared<int>(42);
    std::weak_ptr<int> watch = payload;
    {
        auto node = Node::create();
        // The move leaves the node as the one owner of the payload. The reader has to cast back to
        // the type that was stored, as the node does not keep it.
        node->setUserObject(std::move(payload));
        EXPECT_EQ(*std::static_pointer_cast<int>(node->getUserObject()), 42);
    }
    EXPECT_TRUE(watch.expired());
}

// --- Changes to the tree from inside callbacks (run these under the sanitizers) -------------

TEST_F(NodeTreeTest, TimerRemovingALaterSiblingStopsItThisVeryTick) {
    auto scene = runScene();
    auto first = Node::create();
    auto second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    int secondRuns = 0;
    // A raw pointer, since a shared_ptr captured by the callback would be one more owner. It is
    // used just once, while the scene still holds the node.
    Node* doomed = second.get();
    first->scheduleOnce(
        "remove", [doomed](float) { doomed->removeFromParent(); }, 0);
    // Scheduled after the remover, so its turn comes later in the same tick. A count of zero shows
    // that the tick passes over a timer whose node went away in the middle of it.
    second->schedule("count", [&](float) { ++secondRuns; });
    std::weak_ptr<Node> watch = second;
    second.reset();
    runner_.step(3);
    EXPECT_EQ(secondRuns, 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(NodeTreeTest, NodeRemovingItselfInItsOwnCallbackSurvivesTheCall) {
    auto scene = runScene();
    struct SelfRemover : Node {
        // A member and not a local, so that writing to it touches the node's own memory after the
        // removal.
        std::vector<int> marks;
        void update(float) override {
            removeFromParent();
            // Still alive here (the scheduler holds it for the call); ASan checks this write.
            marks.assign(64, 1);
        }
    };
    auto node = std::make_shared<SelfRemover>();
    std::weak_ptr<Node> watch = node;
    // Scheduled before the node is on the stage; the updates begin once addChild has made it
    // enter.
    node->scheduleUpdate();
    scene->addChild(node);
    node.reset();
    runner_.step(2);
    EXPECT_TRUE(watch.expired());
}

TEST_F(NodeTreeTest, CallbackRemovingItsParentEndsTheSequenceThere) {
    auto scene = runScene();
    auto panel = Node::create();
    auto item = Node::create();
    panel->addChild(item);
    scene->addChild(panel);
    std::vector<std::string> steps;
    item->runAction(engine::sequence({
        engine::callFunc([&] { steps.push_back("first"); }),
        engine::callFunc([&] {
            steps.push_back("remove");
            panel->removeFromParent();
            // The test's last reference to the panel goes here, and with it the item, while the
            // item's own sequence is still being stepped. The step has to outlive its node and
            // must not go on to the third callback.
            panel.reset();
        }),
        engine::callFunc([&] { steps.push_back("never"); }),
    }));
    std::weak_ptr<Node> watchItem = item;
    item.reset();
    runner_.step(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "remove"}));
    EXPECT_TRUE(watchItem.expired());
}

// No clean-up stops the sequence here: the node's destruction inside the step must end it.
TEST_F(NodeTreeTest, CallbackDroppingItsNodeWithoutCleanUpEndsTheSequenceThere) {
    auto scene = runScene();
    auto panel = Node::create();
    auto item = Node::create();
    panel->addChild(item);
    scene->addChild(panel);
    std::vector<std::string> steps;
    item->runAction(engine::repeatForever(engine::sequence({
        engine::callFunc([&] {
            steps.push_back("drop");
            // The child is fetched from the panel because the test has given up its own pointer by
            // now. Passing false skips the clean-up, and the panel held the last lasting reference
            // to the item.
            panel->removeChild(panel->getChildren().front().get(), false);
        }),
        engine::moveBy(0.1f, {5, 0}),
        engine::callFunc([&] { steps.push_back("never"); }),
    })));
    std::weak_ptr<Node> watchItem = item;
    item.reset();
    runner_.step(3);
    // One entry in three frames shows that neither the rest of the sequence nor the next round of
    // repeatForever was started.
    EXPECT_EQ(steps, (std::vector<std::string>{"drop"}));
    EXPECT_TRUE(watchItem.expired());
}

TEST_F(NodeTreeTest, RemoveSelfActionDetachesAndReleasesTheNode) {
    auto scene = runScene();
    auto spark = Node::create();
    scene->addChild(spark);
    bool after = false;
    spark->runAction(engine::sequence(
        {engine::delayTime(0.1f), engine::removeSelf(), engine::callFunc([&] { after = true; })}));
    std::weak_ptr<Node> watch = spark;
    spark.reset();
    // The delay of 0.1 s is six frames of 1/60 s. After five the node must still exist; the two
    // further steps leave one frame to spare for rounding.
    runner_.step(5);
    EXPECT_FALSE(watch.expired());
    runner_.step(2);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(after) << "removal cleans up, so the rest of the sequence does not run";
}

TEST_F(NodeTreeTest, WhatACallbackAddsFirstRunsOnTheNextTick) {
    auto scene = runScene();
    auto spawner = Node::create();
    scene->addChild(spawner);
    std::shared_ptr<Node> born;
    int bornTicks = 0;
    bool bornActionStepped = false;
    spawner->scheduleOnce(
        "spawn",
        [&](float) {
            born = Node::create();
            scene->addChild(born);
            born->schedule("tick", [&](float) { ++bornTicks; });
            born->runAction(engine::callFunc([&] { bornActionStepped = true; }));
        },
        0);
    // The spawner's callback runs in this tick. The timer and the action it creates are registered
    // while the tick is under way and have to wait for the next one, or new work could keep a tick
    // from ending.
    runner_.step();
    ASSERT_TRUE(born);
    EXPECT_EQ(bornTicks, 0);
    EXPECT_FALSE(bornActionStepped);
    runner_.step();
    EXPECT_EQ(bornTicks, 1);
    EXPECT_TRUE(bornActionStepped);
}

TEST_F(NodeTreeTest, DestroyingAScheduledNodeForgetsItsTimersAndActions) {
    auto scene = runScene();
    int ticks = 0;
    {
        auto node = Node::create();
        scene->addChild(node);
        node->schedule("tick", [&](float) { ++ticks; });
        node->runAction(engine::repeatForever(engine::moveBy(0.1f, {1, 0})));
        // Off the stage without cleanup, then dropped: only the destructor can tell the
        // scheduler.
        node->removeFromParent(false);
    }
    // No frame ran while the node existed, so a single call counted here would come from a timer
    // that outlived its node.
    runner_.step(3);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
