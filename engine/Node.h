#pragma once
// The scene graph node. Nodes are owned through std::shared_ptr: a parent keeps its children
// alive, the director keeps the running scene alive. Parents are plain back pointers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Action;
class Renderer;

inline constexpr int kNoTag = -1;

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create() { return std::make_shared<Node>(); }

    // --- Tree ---------------------------------------------------------------------------
    /// Adds a child drawn by z (lower first); equal z keeps the order of arrival. A child that
    /// already has a parent is refused with a log line.
    void addChild(std::shared_ptr<Node> child, int z = 0, int tag = kNoTag);
    /// Removes a child; with cleanup its subtree's actions and timers are stopped.
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    /// Changes a child's z; it is then drawn after every other child of that z.
    void reorderChild(Node* child, int z);

    Node* getParent() const { return parent_; }
    Node* getChildByTag(int tag) const;
    /// Children in draw order (z, then order of arrival).
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    /// A shared handle to this node (empty while it is not owned by a shared_ptr).
    std::shared_ptr<Node> self() { return weak_from_this().lock(); }

    int getZOrder() const { return z_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// Any object the game wants to hang on the node; kept alive by it.
    void setUserObject(std::shared_ptr<void> object) { userObject_ = std::move(object); }
    const std::shared_ptr<void>& getUserObject() const { return userObject_; }

    // --- Geometry -------------------------------------------------------------------------
    // The setters actions call every frame are defined here so that calls through the base
    // class can be inlined.
    virtual void setPosition(Vec2 p) {
        position_ = p;
        transformStale_ = kTransformStale;
    }
    void setPosition(float x, float y) { setPosition({x, y}); }
    virtual Vec2 getPosition() const { return position_; }
    float getPositionX() const { return getPosition().x; }
    float getPositionY() const { return getPosition().y; }
    /// Anchor as a fraction of the content size; (0, 0) lower-left, (0.5, 0.5) centre.
    void setAnchorPoint(Vec2 a);
    Vec2 getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const;
    /// When set, the position names the lower-left corner (the anchor stays the pivot of
    /// rotation and scale). Layers and scenes do this.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    void setScale(float s) {
        scaleX_ = scaleY_ = s;
        transformStale_ = kTransformStale;
    }
    void setScaleX(float s) {
        scaleX_ = s;
        transformStale_ = kTransformStale;
    }
    void setScaleY(float s) {
        scaleY_ = s;
        transformStale_ = kTransformStale;
    }
    /// The x scale (the uniform scale when both agree).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    /// Rotation in degrees, clockwise.
    virtual void setRotation(float degrees) {
        rotation_ = degrees;
        transformStale_ = kTransformStale;
    }
    virtual float getRotation() const { return rotation_; }
    virtual void setContentSize(Size s);
    Size getContentSize() const { return contentSize_; }
    /// The node's rectangle in its parent's space.
    Rect boundingBox() const;

    // --- Appearance -----------------------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    /// 0 to 255; multiplies down through the children.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    /// Tint; multiplies down through the children.
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }

    // --- Transforms -----------------------------------------------------------------------
    /// Local to parent space. Built from the node's own position and rotation and kept until a
    /// setter changes one of its inputs: a subclass that reports a position or rotation of its
    /// own (PhysicsSprite) overrides this too, and calls setTransformFollowsElsewhere.
    virtual AffineTransform nodeToParentTransform() const;
    /// Local to world (scene) space, through every ancestor.
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // --- Timers and actions (all tied to the director's scheduler) -------------------------
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    /// Calls `callback` every `interval` seconds (0: every frame) under `key`; rescheduling a
    /// key replaces its callback and interval.
    void schedule(const std::string& key, std::function<void(float)> callback, float interval = 0);
    /// Calls `callback` once after `delay` seconds.
    void scheduleOnce(const std::string& key, std::function<void(float)> callback, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    virtual void update(float /*dt*/) {}

    /// Starts an action on this node; returns it (owned by the scheduler until it ends).
    Action* runAction(std::shared_ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    /// Pauses this node's actions and timers (not its children's) until resume().
    void pause();
    void resume();
    bool isPaused() const { return state_ & kPaused; }
    /// True while the node is part of the running scene. Actions and timers only run then.
    bool isRunning() const { return state_ & kRunning; }
    /// Running and not paused: its actions and timers advance.
    bool isTicking() const { return state_ == kRunning; }
    /// Stops this node's and its subtree's actions and timers.
    void cleanup();

    // --- Lifecycle, drawing ---------------------------------------------------------------
    /// Called when the node becomes part of the running scene (before its children).
    virtual void onEnter();
    /// Called when the node leaves the running scene (after its children).
    virtual void onExit();

    /// Draws the subtree: children with z < 0, this node, then the rest.
    virtual void visit(Renderer& renderer, const AffineTransform& parentToWorld,
                       uint8_t parentOpacity, Color3B parentColor);
    /// Draws this node alone with its final world transform, opacity and colour.
    virtual void draw(Renderer& /*renderer*/, const AffineTransform& /*toWorld*/,
                      uint8_t /*opacity*/, Color3B /*color*/) {}

protected:
    /// The scheduler key used by scheduleUpdate.
    static const std::string kUpdateKey;
    /// For a subclass whose nodeToParentTransform follows something other than these setters
    /// (a body): its world transform is then worked out on every read.
    void setTransformFollowsElsewhere(bool follows) {
        followsElsewhere_ = follows;
        transformStale_ = kTransformStale;
    }

private:
    void insertChild(std::shared_ptr<Node> child, int z);
    AffineTransform buildParentTransform() const;
    const AffineTransform& worldTransform() const;
    const AffineTransform& worldTransformFromRoot() const;
    const AffineTransform& rebuildWorldTransform(const AffineTransform& parentToWorld,
                                                 uint64_t parentBuilds) const;
    void detachChild(size_t index, bool cleanup);

    // First, beside the vtable: what the tick reads and actions change each frame, so that
    // one or two cache lines hold it all. Running and paused share a byte: one test a frame.
    static constexpr uint8_t kRunning = 1, kPaused = 2;
    uint8_t state_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    // Which of parentTransform_ and world_ a setter has made out of date.
    static constexpr uint8_t kLocalStale = 1, kWorldStale = 2, kTransformStale = 3;
    mutable uint8_t transformStale_ = kTransformStale;
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    // Most nodes stand still while their transform is read every frame (drawing, camera).
    mutable AffineTransform parentTransform_;

    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    Color3B color_;
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    int z_ = 0;
    int tag_ = kNoTag;
    std::shared_ptr<void> userObject_;

    // The world transform as last worked out, kept while this node's own inputs, its parent
    // and the parent's world transform (known by how often it was rebuilt) stay the same.
    struct WorldCache {
        AffineTransform toWorld;
        uint64_t parentBuilds = 0;
        uint64_t builds = 0;
    };
    mutable WorldCache world_;
    bool followsElsewhere_ = false;
};

}  // namespace engine
