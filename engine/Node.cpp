/*
 * Implements a scene graph node: a z-sorted list of children, cached transforms, timers and
 * actions handed to the director's scheduler, and the walks that enter, leave and draw a subtree.
 * Setters only mark transforms stale; the matrices are rebuilt when next read, and a count of
 * rebuilds tells children that their parent has moved. Drawing instead passes the world transform,
 * opacity and colour down as arguments. Lifecycle callbacks may change the tree while it is being
 * walked, so the walks over children use copies or re-read the list, and hold shared handles.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"

namespace engine {

// Goes through the same scheduler call as the keys given to schedule(), with the same target, so a
// game timer on this node needs a different key.
const std::string Node::kUpdateKey = "engine.update";

namespace {

Scheduler& sharedScheduler() {
    return Director::instance().scheduler();
}

// Adding 127 before the division rounds to nearest: 200 * 200 gives 40127 / 255 = 157, where plain
// truncation gives 156. 255 leaves the other factor unchanged.
uint8_t multiply(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a * b + 127) / 255);
}

Color3B multiply(Color3B a, Color3B b) {
    return {multiply(a.r, b.r), multiply(a.g, b.g), multiply(a.b, b.b)};
}

}  // namespace

Node::Node() = default;

Node::~Node() {
    if (Scheduler* scheduler = Director::instance().schedulerIfAny()) scheduler->forgetTarget(this);
    // Children held elsewhere outlive this node, so their back pointers are cleared and their
    // world transforms, built through this node, are marked stale.
    for (auto& child : children_) {
        child->parent_ = nullptr;
        child->transformStale_ |= kWorldStale;
    }
}

// --- Tree ---------------------------------------------------------------------------------

void Node::addChild(std::shared_ptr<Node> child, int z, int tag) {
    if (!child) {
        logWarning("node: addChild with no child");
        return;
    }
    if (child->parent_ || child.get() == this) {
        logWarning("node: child already has a parent; not added");
        return;
    }
    // Walking up the ancestors prevents a cycle, which would make the ownership circular and the
    // upward loops endless. The node itself was ruled out above.
    for (const Node* up = parent_; up; up = up->parent_) {
        if (up == child.get()) {
            logWarning("node: a node cannot become a child of its own descendant");
            return;
        }
    }
    if (tag != kNoTag) child->tag_ = tag;
    child->parent_ = this;
    // The cache recognises a parent only by its rebuild count, and two parents can have equal
    // counts, so a new parent has to mark the child explicitly.
    child->transformStale_ |= kWorldStale;
    // The handle is moved into the list on the next line, so the pointer is taken first.
    Node* raw = child.get();
    insertChild(std::move(child), z);
    if (isRunning()) raw->onEnter();
}

// Keeps children_ sorted by z_, which visit relies on. With z values 0, 0, 1 a new child of z 0
// lands at index 2.
void Node::insertChild(std::shared_ptr<Node> child, int z) {
    child->z_ = z;
    // After every child of the same z: equal z keeps the order of arrival.
    auto at =
        std::upper_bound(children_.begin(), children_.end(), z,
                         [](int value, const std::shared_ptr<Node>& n) { return value < n->z_; });
    children_.insert(at, std::move(child));
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::shared_ptr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return;
    detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(size_t index, bool cleanup) {
    // This handle keeps the child alive through onExit, cleanup and the erase, even if the list
    // held the last other one.
    std::shared_ptr<Node> child = children_[index];
    if (child->isRunning()) child->onExit();
    if (cleanup) child->cleanup();
    // onExit may have changed the children, so the child is looked up again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->transformStale_ |= kWorldStale;
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        logWarning("node: no child with tag %d to remove", tag);
    }
}

void Node::removeAllChildren(bool cleanup) {
    // Removal edits children_, so the loop runs over a copy. The parent check skips children that
    // an earlier onExit has already taken away.
    std::vector<std::shared_ptr<Node>> leaving = children_;
    for (auto& child : leaving) {
        if (child->parent_ == this) removeChild(child.get(), cleanup);
    }
}

// The parent may hold the last handle, in which case this node is destroyed before the call
// returns. A caller that goes on using it must hold its own handle.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const std::shared_ptr<Node>& n) { return n.get() == child; });
    if (it == children_.end()) return;
    // The move leaves a null slot, which must be erased before insertChild compares z values
    // through the pointers. The child keeps its parent and running state, so no onExit or onEnter
    // is called.
    std::shared_ptr<Node> moving = std::move(*it);
    children_.erase(it);
    insertChild(std::move(moving), z);
}

// Looks at direct children only; when several share a tag, the first in draw order is returned.
Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

// --- Geometry -----------------------------------------------------------------------------

void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
    transformStale_ = kTransformStale;
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformStale_ = kTransformStale;
}

void Node::setContentSize(Size s) {
    contentSize_ = s;
    // The pivot is the anchor times the size, so a resize changes the matrix too.
    transformStale_ = kTransformStale;
}

// All four corners are transformed because rotation can make any of them the extreme one: a 10 by
// 20 node turned 90 degrees has a box 20 wide and 10 high. Children do not enlarge it.
Rect Node::boundingBox() const {
    AffineTransform t = nodeToParentTransform();
    Vec2 corners[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                       t.apply({contentSize_.width, contentSize_.height}),
                       t.apply({0, contentSize_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// --- Transforms ---------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    if (transformStale_ & kLocalStale) {
        parentTransform_ = buildParentTransform();
        // Clears only the local bit; the world bit stays set until the world transform has been
        // rebuilt as well.
        transformStale_ &= ~kLocalStale;
    }
    return parentTransform_;
}

AffineTransform Node::buildParentTransform() const {
    Vec2 pivot = getAnchorPointInPoints();
    Vec2 position = position_;
    if (ignoreAnchor_) position += pivot;
    // Clockwise rotation in a y-up space.
    float radians = degreesToRadians(rotation_);
    // Most nodes never turn: cos(±0) is 1 and sin(±0) is ±0, exactly as the library gives them.
    float cosine = radians == 0 ? 1.0f : std::cos(radians);
    float sine = radians == 0 ? radians : std::sin(radians);
    AffineTransform t;
    t.a = cosine * scaleX_;
    t.b = -sine * scaleX_;
    t.c = sine * scaleY_;
    t.d = cosine * scaleY_;
    // Chosen so that the pivot lands on the position. With pivot x 50, scale 2, no rotation and
    // position x 200, tx is 100, and 50 * 2 + 100 gives 200 again.
    t.tx = position.x - (t.a * pivot.x + t.c * pivot.y);
    t.ty = position.y - (t.b * pivot.x + t.d * pivot.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    return worldTransform();
}

const AffineTransform& Node::worldTransform() const {
    // The usual case, nothing changed up the chain, takes one loop rather than a call per level.
    for (const Node* n = this;; n = n->parent_) {
        if ((n->transformStale_ & kWorldStale) || n->followsElsewhere_) break;
        const Node* up = n->parent_;
        // A differing count means the parent was rebuilt after this cache was filled: a child that
        // stored 4 is out of date once its parent reaches 5. A root compares with 0.
        if (n->world_.parentBuilds != (up ? up->world_.builds : 0)) break;
        // Getting to the root without a break shows that every cache on the chain is current.
        if (!up) return world_.toWorld;
    }
    return worldTransformFromRoot();
}

const AffineTransform& Node::worldTransformFromRoot() const {
    // Built from the root down, in the same order as visit, so that a point converted here lands
    // bit for bit where it is drawn.
    static constexpr AffineTransform kRoot = AffineTransform::identity();
    // Must come before the parent's count is read, since this call may rebuild the parent and
    // raise that count.
    const AffineTransform& parentToWorld = parent_ ? parent_->worldTransform() : kRoot;
    const uint64_t parentBuilds = parent_ ? parent_->world_.builds : 0;
    if (!(transformStale_ & kWorldStale) && !followsElsewhere_ &&
        world_.parentBuilds == parentBuilds) {
        return world_.toWorld;
    }
    return rebuildWorldTransform(parentToWorld, parentBuilds);
}

// Apart, so that the walk up an unchanged chain needs no stack frame of its own.
[[gnu::noinline]] const AffineTransform& Node::rebuildWorldTransform(
    const AffineTransform& parentToWorld, uint64_t parentBuilds) const {
    world_.toWorld = parentToWorld.concat(nodeToParentTransform());
    world_.parentBuilds = parentBuilds;
    // Children compare against this count, so raising it makes each of them rebuild on its next
    // read without being visited now.
    ++world_.builds;
    transformStale_ &= ~kWorldStale;
    return world_.toWorld;
}

AffineTransform Node::worldToNodeTransform() const {
    return worldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return worldTransform().apply(nodePoint);
}

// --- Timers and actions -------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The lambda holds a bare pointer and does not keep the node alive. update is virtual, so a
    // subclass's override is what runs.
    sharedScheduler().schedule(
        this, kUpdateKey, [this](float dt) { update(dt); }, 0);
}

void Node::unscheduleUpdate() {
    sharedScheduler().unschedule(this, kUpdateKey);
}

void Node::schedule(const std::string& key, std::function<void(float)> callback, float interval) {
    sharedScheduler().schedule(this, key, std::move(callback), interval);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> callback, float delay) {
    sharedScheduler().schedule(this, key, std::move(callback), 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    sharedScheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return sharedScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    sharedScheduler().unscheduleAll(this);
}

Action* Node::runAction(std::shared_ptr<Action> action) {
    return sharedScheduler().addAction(std::move(action), this);
}

void Node::stopAllActions() {
    sharedScheduler().removeAllActions(this);
}
void Node::stopAction(Action* action) {
    sharedScheduler().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    sharedScheduler().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return sharedScheduler().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return sharedScheduler().runningActionCount(this);
}

// Only this bit changes, and isTicking needs state_ to equal kRunning exactly. As onExit clears
// just kRunning, a paused node is still paused when it enters again.
void Node::pause() {
    state_ |= kPaused;
}
void Node::resume() {
    state_ &= ~kPaused;
}

// Neither detaches anything nor changes the running state, so it can be called on a subtree that
// stays in the scene.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<std::shared_ptr<Node>> children = children_;
    for (auto& child : children) child->cleanup();
}

// --- Lifecycle, drawing -------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so that a child added during the walk is entered by addChild
    // at once; the isRunning test below then keeps it from entering twice.
    state_ |= kRunning;
    // A callback may remove this node from its parent, and the loop still needs its members.
    std::shared_ptr<Node> keepAlive = self();
    // A copy: an onEnter may add or remove siblings.
    std::vector<std::shared_ptr<Node>> children = children_;
    for (auto& child : children) {
        if (child->parent_ == this && !child->isRunning()) child->onEnter();
    }
}

void Node::onExit() {
    std::shared_ptr<Node> keepAlive = self();
    std::vector<std::shared_ptr<Node>> children = children_;
    for (auto& child : children) {
        if (child->isRunning()) child->onExit();
    }
    // Cleared last, so children still see a running parent in their own onExit.
    state_ &= ~kRunning;
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
                 Color3B parentColor) {
    // Hides the whole subtree, not just this node.
    if (!visible_) return;
    AffineTransform toWorld = parentToWorld.concat(nodeToParentTransform());
    uint8_t opacity = multiply(parentOpacity, opacity_);
    Color3B color = multiply(parentColor, color_);
    size_t i = 0;
    // The list is sorted, so negative z values form its front. For z -1, 0, 2 this loop draws the
    // first child, then the node draws itself, and the second loop continues from index 1.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) {
        std::shared_ptr<Node> child = children_[i];
        child->visit(renderer, toWorld, opacity, color);
    }
    draw(renderer, toWorld, opacity, color);
    for (; i < children_.size(); ++i) {
        // The handle keeps the child alive if its visit removes it from the list, and the size is
        // read again on each pass.
        std::shared_ptr<Node> child = children_[i];
        child->visit(renderer, toWorld, opacity, color);
    }
}

}  // namespace engine
