/*
 * Checks where nodes land in the world and that drawing agrees with the conversion functions. The
 * first cases compare with positions worked out by hand; the middle ones cover the bounding box,
 * drawing order, and inherited opacity and colour. The last ones guard the kept transforms: they
 * read a transform, change something it depends on, and read it again. Most cases attach a
 * recording renderer to the director and step one frame, after which the probe nodes hold the
 * transform, opacity and colour they were drawn with.
 */
#include <cstring>
#include <memory>

#include "CoreFixture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using namespace coretest;

// One placement of a parent, and the world position its child's origin must reach. The anchor is a
// fraction of the content size, so it has an effect only when that size is not zero.
struct ParentPose {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    Size contentSize;
    bool ignoreAnchor;
    float scaleX, scaleY;
    float rotation;
    Vec2 childPosition;
    Vec2 expectedWorld;  // where the child's origin lands, worked out by hand
};

// For perAxisScale, 100 + 10 * 2 = 120 and 50 + 10 * 3 = 80. For anchoredCentreRotated the pivot
// is (100, 50) and the parent's corner lies (-20, -10) from it; half a turn makes that (20, 10),
// so (120, 60). In ignoreAnchorRotated the corner starts at (100, 50), which puts the pivot at
// (120, 60), and the same half turn gives (140, 70).
const ParentPose kPoses[] = {
    {"moved", {100, 50}, {0, 0}, {}, false, 1, 1, 0, {10, 0}, {110, 50}},
    {"scaled", {100, 50}, {0, 0}, {}, false, 2, 2, 0, {10, 0}, {120, 50}},
    {"perAxisScale", {100, 50}, {0, 0}, {}, false, 2, 3, 0, {10, 10}, {120, 80}},
    // Clockwise in a y-up space: +x turns towards -y.
    {"rotatedClockwise", {100, 50}, {0, 0}, {}, false, 1, 1, 90, {10, 0}, {100, 40}},
    {"rotated45Scaled", {0, 0}, {0, 0}, {}, false, 2, 2, 45, {0, 10}, {14.142136f, 14.142136f}},
    // The anchor is the point placed at the position and the pivot of rotation.
    {"anchoredCentre", {100, 50}, {0.5f, 0.5f}, {40, 20}, false, 1, 1, 0, {0, 0}, {80, 40}},
    {"anchoredCentreRotated",
     {100, 50},
     {0.5f, 0.5f},
     {40, 20},
     false,
     1,
     1,
     180,
     {0, 0},
     {120, 60}},
    // Ignoring the anchor, the position is the lower-left corner; rotation still turns about
    // the anchor.
    {"ignoreAnchor", {100, 50}, {0.5f, 0.5f}, {40, 20}, true, 1, 1, 0, {0, 0}, {100, 50}},
    {"ignoreAnchorRotated", {100, 50}, {0.5f, 0.5f}, {40, 20}, true, 1, 1, 180, {0, 0}, {140, 70}},
};

class ParentPoseTest : public EngineTest, public ::testing::WithParamInterface<ParentPose> {};

// Every pose is checked twice: the conversion against the hand-made result, then the drawing
// against the conversion. An error common to both paths is still caught by the first check.
TEST_P(ParentPoseTest, ChildOriginLandsWhereWorkedOutAndWhereDrawn) {
    const ParentPose& pose = GetParam();
    auto scene = runScene();
    auto parent = Node::create();
    parent->setContentSize(pose.contentSize);
    parent->setAnchorPoint(pose.anchor);
    parent->setIgnoreAnchorPointForPosition(pose.ignoreAnchor);
    parent->setPosition(pose.position);
    parent->setScaleX(pose.scaleX);
    parent->setScaleY(pose.scaleY);
    parent->setRotation(pose.rotation);
    auto child = std::make_shared<ProbeNode>();
    child->setPosition(pose.childPosition);
    parent->addChild(child);
    scene->addChild(parent);

    Vec2 world = child->convertToWorldSpace({0, 0});
    EXPECT_NEAR(world.x, pose.expectedWorld.x, 1e-4f);
    EXPECT_NEAR(world.y, pose.expectedWorld.y, 1e-4f);

    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    runner_.step();
    // The recorded transform means something only once the node has been drawn, so the test ends
    // here if it was not drawn exactly once.
    ASSERT_EQ(child->drawCount, 1);
    // Points away from the origin are needed as well: the origin alone would show a wrong offset
    // but not a wrong rotation or scale.
    for (Vec2 p : {Vec2{0, 0}, Vec2{7.5f, -3}, Vec2{-12, 40}}) {
        Vec2 drawn = child->drawnWith.apply(p);
        Vec2 converted = child->convertToWorldSpace(p);
        EXPECT_EQ(drawn, converted) << "point " << p.x << "," << p.y;
    }
}

// The name becomes part of the test's name, so each must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Poses, ParentPoseTest, ::testing::ValuesIn(kPoses),
                         [](const auto& info) { return std::string(info.param.name); });

class TransformTest : public EngineTest {};

TEST_F(TransformTest, DeepChainConvertsBothWaysAndMatchesDrawing) {
    auto scene = runScene();
    auto layer = engine::Layer::create();
    layer->setPosition(30, -20);
    layer->setScale(0.75f);
    auto panel = Node::create();
    panel->setContentSize({200, 100});
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(512, 300);
    panel->setRotation(-30);
    panel->setScaleX(1.5f);
    auto button = std::make_shared<ProbeNode>();
    button->setContentSize({64, 32});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(40, 60);
    button->setRotation(12);
    // A negative scale mirrors the button, so the way back to node space also has to work for a
    // transform that flips orientation.
    button->setScaleY(-1);
    panel->addChild(button);
    layer->addChild(panel);
    scene->addChild(layer);

    for (Vec2 p : {Vec2{0, 0}, Vec2{64, 32}, Vec2{-5, 100}}) {
        // There and back again must return the same point. The tolerance allows for rounding
        // through three levels of rotation and scale.
        Vec2 back = button->convertToNodeSpace(button->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // The anchor of the panel sits at its position in the layer, whatever its rotation.
    Vec2 panelAnchor = panel->convertToWorldSpace(panel->getAnchorPointInPoints());
    // (512, 300) is the centre of the layer and thus the fixed point of its scale. It moves only
    // with the layer's position (30, -20), to (542, 280).
    Vec2 expected = layer->convertToWorldSpace({512, 300});
    EXPECT_NEAR(panelAnchor.x, expected.x, 1e-3f);
    EXPECT_NEAR(panelAnchor.y, expected.y, 1e-3f);
    // A layer is placed by its corner but scales about its centre.
    EXPECT_NEAR(expected.x, 30 + 512, 1e-3f);
    EXPECT_NEAR(expected.y, -20 + 300, 1e-3f);
    Vec2 layerOrigin = layer->convertToWorldSpace({0, 0});
    // The corner is 512 by 300 away from that centre and is drawn in to 0.75 of it: 542 - 384 =
    // 158 and 280 - 225 = 55.
    EXPECT_NEAR(layerOrigin.x, 542 - 512 * 0.75f, 1e-3f);
    EXPECT_NEAR(layerOrigin.y, 280 - 300 * 0.75f, 1e-3f);

    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    runner_.step();
    ASSERT_EQ(button->drawCount, 1);
    EXPECT_EQ(button->drawnWith.apply({64, 32}), button->convertToWorldSpace({64, 32}));
}

TEST_F(TransformTest, BoundingBoxCoversTheTurnedContent) {
    auto node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    node->setRotation(90);
    // A box of 40 by 20 around (100, 100), turned by 90 degrees, becomes 20 wide and 40 high, so
    // it spans 90 to 110 across and 80 to 120 upwards.
    engine::Rect box = node->boundingBox();
    EXPECT_NEAR(box.minX(), 90, 1e-4f);
    EXPECT_NEAR(box.minY(), 80, 1e-4f);
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 40, 1e-4f);
}

TEST_F(TransformTest, VisitDrawsByZSkipsHiddenAndMultipliesOpacityAndColour) {
    auto scene = runScene();
    std::vector<std::string> drawn;
    auto parent = std::make_shared<ProbeNode>("parent", &drawn);
    auto back = std::make_shared<ProbeNode>("back", &drawn);
    auto first = std::make_shared<ProbeNode>("first", &drawn);
    auto second = std::make_shared<ProbeNode>("second", &drawn);
    auto front = std::make_shared<ProbeNode>("front", &drawn);
    auto hidden = std::make_shared<ProbeNode>("hidden", &drawn);
    auto underHidden = std::make_shared<ProbeNode>("underHidden", &drawn);
    parent->addChild(front, 5);
    parent->addChild(first, 0);
    parent->addChild(back, -1);
    parent->addChild(second, 0);
    parent->addChild(hidden, 1);
    // This node is visible itself; it must be skipped because its parent is hidden.
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    scene->addChild(parent);

    parent->setOpacity(128);
    parent->setColor({255, 128, 0});
    second->setOpacity(128);
    second->setColor({128, 255, 255});

    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    runner_.step();
    // Children with a negative z come before the parent's own drawing, those from 0 upwards after
    // it. `first` and `second` share z 0 and keep their order of arrival.
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "parent", "first", "second", "front"}));
    // 128 * 128 / 255 is about 64.25, which gives 64. Each colour channel is multiplied in the
    // same way: 255 * 128 / 255 = 128 for red, 128 * 255 / 255 = 128 for green, and 0 for blue.
    EXPECT_EQ(second->drawnOpacity, 64);
    EXPECT_EQ(second->drawnColor, (engine::Color3B{128, 128, 0}));
    EXPECT_EQ(first->drawnOpacity, 128);
    EXPECT_EQ(first->drawnColor, (engine::Color3B{255, 128, 0}));

    // Reordering to an equal z puts the child after the others of that z.
    parent->reorderChild(first.get(), 5);
    // The probes append to this list in every frame, so the first frame's names have to go before
    // the second is compared.
    drawn.clear();
    runner_.step();
    EXPECT_EQ(drawn, (std::vector<std::string>{"back", "parent", "second", "front", "first"}));
}

TEST_F(TransformTest, ColourLayerFillsItsRectangleWithTheFinalColour) {
    auto scene = runScene();
    auto dim = engine::LayerColor::create({10, 20, 30, 200}, {100, 50});
    dim->setPosition(10, 20);
    auto holder = Node::create();
    holder->setOpacity(128);
    holder->addChild(dim);
    scene->addChild(holder);

    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    runner_.step();
    // The scene and the holder draw nothing of their own, so the layer's rectangle is the only
    // call.
    ASSERT_EQ(renderer.calls.size(), 1u);
    const DrawnTriangles& quad = renderer.calls[0];
    // Four corners shared by two triangles of three indices each.
    ASSERT_EQ(quad.vertices.size(), 4u);
    ASSERT_EQ(quad.indices.size(), 6u);
    EXPECT_EQ(quad.vertices[0].position, (Vec2{10, 20}));
    // Vertices 0 and 2 are opposite corners: (10, 20) plus the size of 100 by 50 gives (110, 70).
    EXPECT_EQ(quad.vertices[2].position, (Vec2{110, 70}));
    // The holder's opacity affects alpha alone: 200 * 128 / 255 is about 100.4, so 100. Red, green
    // and blue stay as they were given.
    EXPECT_EQ(quad.vertices[1].color, (engine::Color4B{10, 20, 30, 100}));
}

// A node keeps its transform between reads; every input must drop what was kept. Each case
// changes one input after a read and is compared, bit for bit, with a node that never kept one.
struct TransformInput {
    const char* name;
    void (*change)(Node&);
};

// Gives every input a value that matters. With an empty content size, for instance, changing the
// anchor would not move the node and that case would prove nothing.
void pose(Node& node) {
    node.setContentSize({40, 20});
    node.setAnchorPoint({0.25f, 0.75f});
    node.setPosition(100, 50);
    node.setScaleX(1.5f);
    node.setScaleY(0.5f);
    node.setRotation(30);
}

// The lambdas capture nothing, which lets them convert to the plain function pointers of
// TransformInput. Each must set a value different from the one in pose().
const TransformInput kInputs[] = {
    {"position", [](Node& n) { n.setPosition(-7, 12.5f); }},
    {"rotation", [](Node& n) { n.setRotation(-110); }},
    {"scale", [](Node& n) { n.setScale(3); }},
    {"scaleX", [](Node& n) { n.setScaleX(-2); }},
    {"scaleY", [](Node& n) { n.setScaleY(4); }},
    {"anchor",
     [](Node& n) {
         n.setAnchorPoint({1, 0});
     }},
    {"contentSize",
     [](Node& n) {
         n.setContentSize({64, 8});
     }},
    {"ignoreAnchor", [](Node& n) { n.setIgnoreAnchorPointForPosition(true); }},
};

// Compares raw bytes, which is stricter than == on floats: 0 and -0 differ. It relies on
// AffineTransform having no padding bytes.
bool sameBits(const engine::AffineTransform& x, const engine::AffineTransform& y) {
    return std::memcmp(&x, &y, sizeof x) == 0;
}

class TransformInputTest : public EngineTest,
                           public ::testing::WithParamInterface<TransformInput> {};

TEST_P(TransformInputTest, ChangeAfterAReadShowsInTheNodeItsChildrenAndTheDrawing) {
    auto scene = runScene();
    auto kept = Node::create();
    pose(*kept);
    auto child = std::make_shared<ProbeNode>();
    child->setPosition(5, -3);
    kept->addChild(child);
    scene->addChild(kept);
    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    // These reads before the change matter: this one, the drawn frame and the child's conversion
    // give the node and its child something to keep, which the change then has to drop.
    const engine::AffineTransform before = kept->nodeToParentTransform();
    runner_.step();
    const Vec2 childBefore = child->convertToWorldSpace({1, 1});

    GetParam().change(*kept);
    // The fresh node gets the same calls in the same order but is not read until all are done, so
    // its transform cannot come from an earlier state.
    auto fresh = Node::create();
    pose(*fresh);
    GetParam().change(*fresh);
    const engine::AffineTransform want = fresh->nodeToParentTransform();
    ASSERT_FALSE(sameBits(want, before)) << "the case must move the node";

    EXPECT_TRUE(sameBits(kept->nodeToParentTransform(), want));
    const Vec2 childAfter = child->convertToWorldSpace({1, 1});
    // The kept node sits directly in the scene, which adds no transform of its own. The child's
    // world transform is therefore the wanted one combined with the child's own, the child's being
    // applied first.
    EXPECT_EQ(childAfter, want.concat(child->nodeToParentTransform()).apply({1, 1}));
    EXPECT_NE(childAfter, childBefore);
    // A second frame is needed, as the transform recorded by the first dates from before the
    // change.
    runner_.step();
    EXPECT_EQ(child->drawnWith.apply({1, 1}), childAfter);
    EXPECT_EQ(kept->boundingBox(), fresh->boundingBox());
}

INSTANTIATE_TEST_SUITE_P(Inputs, TransformInputTest, ::testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A world transform is kept too: a change anywhere above a node, or a new parent, must show.
TEST_F(TransformTest, KeptWorldTransformFollowsAncestorsAndNewParents) {
    auto scene = runScene();
    auto top = Node::create();
    auto middle = Node::create();
    auto leaf = std::make_shared<ProbeNode>();
    pose(*top);
    middle->setPosition(7, 9);
    middle->setRotation(15);
    leaf->setPosition(3, 4);
    middle->addChild(leaf);
    top->addChild(middle);
    scene->addChild(top);
    const engine::AffineTransform first = leaf->nodeToWorldTransform();
    EXPECT_TRUE(sameBits(leaf->nodeToWorldTransform(), first)) << "a second read is the same";

    // The leaf's own values and those of its parent are untouched, so a check that looks one level
    // up would miss this change.
    top->setRotation(-50);  // two levels up, the middle one unchanged
    const engine::AffineTransform turned = leaf->nodeToWorldTransform();
    EXPECT_FALSE(sameBits(turned, first));
    EXPECT_EQ(leaf->convertToWorldSpace({1, 2}), turned.apply({1, 2}));
    RecordingRenderer renderer;
    director().setRenderer(&renderer);
    runner_.step();
    EXPECT_TRUE(sameBits(leaf->drawnWith, turned)) << "where it is drawn";

    // Moved between two parents read equally often, so only the move itself tells them apart.
    auto left = Node::create();
    auto right = Node::create();
    left->setPosition(-100, 0);
    right->setPosition(100, 20);
    right->setRotation(30);
    scene->addChild(left);
    scene->addChild(right);
    auto mover = std::make_shared<ProbeNode>();
    mover->setPosition(5, 5);
    left->addChild(mover);
    (void)right->nodeToWorldTransform();
    const engine::AffineTransform onLeft = mover->nodeToWorldTransform();
    // The local shared_ptr keeps the mover alive between the two parents. Its own position does
    // not change, so only the new parent can make the kept world transform out of date.
    left->removeChild(mover.get(), false);
    right->addChild(mover);
    const engine::AffineTransform onRight = mover->nodeToWorldTransform();
    EXPECT_FALSE(sameBits(onRight, onLeft));
    runner_.step();
    EXPECT_TRUE(sameBits(mover->drawnWith, onRight));

    // Taken out of the tree, it is a root of its own.
    right->removeChild(mover.get(), false);
    // With no parent left, its world position is just its own position, (5, 5); nothing of `right`
    // may remain.
    EXPECT_EQ(mover->convertToWorldSpace({0, 0}), (Vec2{5, 5}));
}

}  // namespace
