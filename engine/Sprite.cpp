/*
 * Turns sprite frames into textured triangles, one sprite at a time or gathered per texture by a
 * batch node. Changes of picture end in setSpriteFrame, which keeps the content size equal to the
 * frame's original size. Drawing tries buildMesh first and falls back to buildQuad when the frame
 * has no mesh; the batch path makes the same choice, so a sprite gets the same vertices either
 * way. The batch node walks its sprites with its own recursion, passing transform, opacity and
 * colour down, and leaves whatever it cannot gather to the ordinary visit.
 */
#include "engine/Sprite.h"

#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Rounded like Node::visit, so a batched sprite gets the colour it would get on its own.
uint8_t multiplied(uint8_t a, uint8_t b) {
    // Adding 127 before dividing rounds to nearest: 200 * 200 / 255 is 156.86 and gives 157, where
    // plain division would give 156. Multiplying by 255 returns the other value unchanged.
    return uint8_t((unsigned(a) * unsigned(b) + 127u) / 255u);
}

Color3B multiplied(Color3B a, Color3B b) {
    return {multiplied(a.r, b.r), multiplied(a.g, b.g), multiplied(a.b, b.b)};
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Sprite> Sprite::create(const std::string& imageFile) {
    auto sprite = std::make_shared<Sprite>();
    if (auto texture = Director::instance().textureCache().addImage(imageFile)) {
        sprite->setTexture(std::move(texture));
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return createWithSpriteFrame(
        Director::instance().spriteFrameCache().getSpriteFrameByName(frameName));
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFramePtr frame) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setSpriteFrame(std::move(frame));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(TexturePtr texture) {
    auto sprite = std::make_shared<Sprite>();
    sprite->setTexture(std::move(texture));
    return sprite;
}

void Sprite::setSpriteFrame(const SpriteFramePtr& frame) {
    frame_ = frame;
    // A null frame is allowed: it empties the sprite and resets its content size.
    setContentSize(frame_ ? frame_->originalSize : Size());
}

void Sprite::setSpriteFrame(SpriteFramePtr&& frame) {
    frame_ = std::move(frame);
    // Reads frame_ rather than the parameter, which the move has just emptied.
    setContentSize(frame_ ? frame_->originalSize : Size());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (auto frame = Director::instance().spriteFrameCache().getSpriteFrameByName(frameName)) {
        setSpriteFrame(std::move(frame));
    }
}

void Sprite::setTexture(TexturePtr texture) {
    // No texture means no frame at all, not a frame without a texture. The old frame is replaced
    // whole, so its trim, rotation and mesh go with it.
    setSpriteFrame(texture ? SpriteFrame::wholeTexture(std::move(texture)) : nullptr);
}

void Sprite::setTextureRect(const Rect& rect) {
    if (!frame_ || !frame_->texture) {
        logWarning("setTextureRect on a sprite without a texture");
        return;
    }
    // A new frame is built because the current one may be shared with the frame cache and other
    // sprites, and editing it would change their picture too. Offset, rotation and mesh keep their
    // defaults, so the rectangle counts from the texture's corner, not from the current frame's.
    auto part = std::make_shared<SpriteFrame>();
    part->texture = frame_->texture;
    part->rect = rect;
    part->originalSize = rect.size;
    setSpriteFrame(std::move(part));
}

void Sprite::buildQuad(Vertex out[4], const AffineTransform& toWorld, uint8_t opacity,
                       Color3B color) const {
    const Color4B tint{color.r, color.g, color.b, opacity};
    if (!frame_) {
        makeQuad(out, toWorld, Rect(), nullptr, Rect(), false, tint);
        return;
    }
    // Where the trimmed area starts inside the original picture. With a 10 wide original and a 4
    // wide trim starting at x = 1, flipping moves the start to 10 - 1 - 4 = 5, which keeps the 1
    // point margin on the other side.
    Vec2 origin = frame_->trimmedOrigin();
    const Size trimmed = frame_->rect.size;
    const Size full = frame_->originalSize;
    // Flipping mirrors the whole original picture, so the trimmed area moves too.
    if (flipX_) origin.x = full.width - origin.x - trimmed.width;
    if (flipY_) origin.y = full.height - origin.y - trimmed.height;
    makeQuad(out, toWorld, Rect(origin.x, origin.y, trimmed.width, trimmed.height),
             frame_->texture.get(), frame_->rect, frame_->rotated, tint);
    // The corner positions stay and their texture coordinates trade places. Swapping what the
    // corners show, rather than editing u or v, also holds for a frame stored rotated. With both
    // flips on, corner 0 ends up with the coordinates of corner 2, and 1 with those of 3.
    if (flipX_) {
        std::swap(out[0].uv, out[1].uv);
        std::swap(out[3].uv, out[2].uv);
    }
    if (flipY_) {
        std::swap(out[0].uv, out[3].uv);
        std::swap(out[1].uv, out[2].uv);
    }
}

bool Sprite::buildMesh(std::vector<Vertex>& out, const AffineTransform& toWorld, uint8_t opacity,
                       Color3B color) const {
    // Returns before touching the output, so a caller that gets false must use buildQuad instead.
    if (!frame_ || !frame_->mesh || !frame_->texture) return false;
    const SpriteFrame::Mesh& mesh = *frame_->mesh;
    const Color4B tint{color.r, color.g, color.b, opacity};
    const Size full = frame_->originalSize;
    const Size texture = frame_->texture->contentSize();
    out.clear();
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        Vec2 point = mesh.positions[i];
        // Mesh points are measured in the original picture, so mirroring is about its full size.
        // No texture coordinates are swapped here: each vertex takes its own texel along to its
        // new place.
        if (flipX_) point.x = full.width - point.x;
        if (flipY_) point.y = full.height - point.y;
        const Vec2 uv(mesh.texels[i].x / texture.width, mesh.texels[i].y / texture.height);
        out.push_back({toWorld.apply(point), uv, tint});
    }
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& toWorld, uint8_t opacity,
                  Color3B color) {
    if (!frame_ || !frame_->texture) return;
    std::vector<Vertex> mesh;
    if (buildMesh(mesh, toWorld, opacity, color)) {
        // The frame's indices fit as they are, because buildMesh emits one vertex per mesh
        // position in the same order.
        const auto& indices = frame_->mesh->indices;
        renderer.drawTriangles(frame_->texture.get(), mesh.data(), mesh.size(), indices.data(),
                               indices.size(), blend_);
        return;
    }
    Vertex quad[4];
    buildQuad(quad, toWorld, opacity, color);
    renderer.drawQuad(frame_->texture.get(), quad, blend_);
}

std::shared_ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& imageFile) {
    // If the image cannot be loaded, the batch has no texture and its children are drawn the
    // ordinary way.
    return createWithTexture(Director::instance().textureCache().addImage(imageFile));
}

std::shared_ptr<SpriteBatchNode> SpriteBatchNode::createWithTexture(TexturePtr texture) {
    auto batch = std::make_shared<SpriteBatchNode>();
    batch->setTexture(std::move(texture));
    return batch;
}

namespace {

// Gathers consecutive quads into one draw call; anything drawn another way flushes it first so
// the draw order stays as the scene graph says.
class QuadBatch {
public:
    QuadBatch(Renderer& renderer, const Texture* texture)
        : renderer_(renderer), texture_(texture) {}
    // Sends the last gathered run, so the batch must end before its renderer and texture do.
    ~QuadBatch() { flush(); }
    // A copy would hold the same pending vertices and draw them a second time.
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    void add(const Vertex quad[4], BlendMode blend) {
        // One draw call has one blend mode, so a change ends the current run. An empty batch just
        // takes the new mode.
        if (!vertices_.empty() && blend != blend_) flush();
        blend_ = blend;
        // Indices count from the start of the gathered vertices: the second quad starts at 4 and
        // adds 4, 5, 6, 4, 6, 7.
        int first = int(vertices_.size());
        vertices_.insert(vertices_.end(), quad, quad + 4);
        for (int corner : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + corner);
    }

    void addMesh(const std::vector<Vertex>& vertices, const std::vector<int>& indices,
                 BlendMode blend) {
        if (!vertices_.empty() && blend != blend_) flush();
        blend_ = blend;
        int first = int(vertices_.size());
        vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
        // Mesh indices count from 0 within their own frame, so they are shifted past the vertices
        // already gathered.
        for (int index : indices) indices_.push_back(first + index);
    }

    void flush() {
        if (vertices_.empty()) return;
        renderer_.drawTriangles(texture_, vertices_.data(), vertices_.size(), indices_.data(),
                                indices_.size(), blend_);
        vertices_.clear();
        indices_.clear();
    }

private:
    Renderer& renderer_;
    const Texture* texture_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    BlendMode blend_ = BlendMode::Normal;
};

struct DrawState {
    AffineTransform toWorld;
    uint8_t opacity;
    Color3B color;
};

DrawState stateOf(const Node& node, const DrawState& parent) {
    return {parent.toWorld.concat(node.nodeToParentTransform()),
            multiplied(parent.opacity, node.getOpacity()),
            multiplied(parent.color, node.getColor())};
}

// Lives on the stack of one SpriteBatchNode::visit; its references must not be kept longer.
struct BatchContext {
    const Texture* texture;
    QuadBatch& batch;
    Renderer& renderer;
};

using ChildIterator = std::vector<std::shared_ptr<Node>>::const_iterator;

// Declared early because collectRange and collectSprite call each other, one level of recursion
// per generation of sprites.
void collectSprite(const Sprite& sprite, const DrawState& parent, BatchContext& context);

void collectRange(ChildIterator from, ChildIterator to, const DrawState& state,
                  BatchContext& context) {
    // The iterators point into the parent's own child list, so that list must not change during
    // the walk.
    for (auto child = from; child != to; ++child) {
        // Skipping the child skips its whole subtree.
        if (!(*child)->isVisible()) continue;
        auto* sprite = dynamic_cast<const Sprite*>(child->get());
        // A sprite taken here bypasses its own visit and draw; collectSprite supplies its vertices
        // and handles its children. Without a batch texture, no child matches.
        if (sprite && context.texture && sprite->getTexture() == context.texture) {
            collectSprite(*sprite, state, context);
        } else {
            context.batch.flush();
            (*child)->visit(context.renderer, state.toWorld, state.opacity, state.color);
        }
    }
}

// Same order as an ordinary visit: children behind (z < 0), the sprite, the rest.
void collectSprite(const Sprite& sprite, const DrawState& parent, BatchContext& context) {
    const DrawState state = stateOf(sprite, parent);
    const auto& children = sprite.getChildren();
    // The scan stops at the first child with z of 0 or more, so the split relies on the children
    // being sorted by z.
    auto firstInFront = children.begin();
    while (firstInFront != children.end() && (*firstInFront)->getZOrder() < 0) ++firstInFront;

    collectRange(children.begin(), firstInFront, state, context);
    std::vector<Vertex> mesh;
    if (sprite.buildMesh(mesh, state.toWorld, state.opacity, state.color)) {
        context.batch.addMesh(mesh, sprite.getSpriteFrame()->mesh->indices, sprite.getBlendMode());
    } else {
        Vertex quad[4];
        sprite.buildQuad(quad, state.toWorld, state.opacity, state.color);
        context.batch.add(quad, sprite.getBlendMode());
    }
    collectRange(firstInFront, children.end(), state, context);
}

}  // namespace

void SpriteBatchNode::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                            uint8_t parentOpacity, Color3B parentColor) {
    if (!isVisible()) return;
    const DrawState state = stateOf(*this, {parentToWorld, parentOpacity, parentColor});
    // Emptied by its destructor on return, which draws whatever is still pending after the last
    // child.
    QuadBatch batch(renderer, texture_.get());
    BatchContext context{texture_.get(), batch, renderer};
    // One range is enough, with no split at z = 0, since the batch node draws nothing of its own
    // between its children.
    collectRange(getChildren().begin(), getChildren().end(), state, context);
}

}  // namespace engine
