/*
 * Checks sprites from single quads up to batches and physics bodies, comparing what would be drawn
 * and needing no screen. Quads are sampled against the texture's pixels and compared with the
 * fixture pictures; batches are visited with a renderer that records its calls, and the result is
 * compared with quads built directly or with the same tree under a plain node. Physics sprites
 * take their place from a Box2D body, so those tests move the body and read the sprite again. The
 * fixtures build on SpriteTest, which starts the runner before it loads atlases into the
 * Director's frame cache.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "AtlasFixture.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/PhysicsSprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace fs = std::filesystem;
using engine::AffineTransform;
using engine::Color3B;
using engine::Color4B;
using engine::Sprite;
using engine::SpritePtr;
using engine::Vec2;
using engine::Vertex;
using services_test::Image;
using services_test::LogCapture;

namespace {

// The texture's bytes are taken four to a pixel in r, g, b, a order; pixel 3 starts at byte 12.
Image imageOf(const engine::Texture& texture) {
    Image image(texture.width(), texture.height());
    const auto& px = texture.pixels();
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = {px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]};
    }
    return image;
}

// Gives the picture a flipped sprite should show. In a picture 4 wide, flipX makes column 0 read
// column 3.
Image mirrored(const Image& image, bool flipX, bool flipY) {
    Image out(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            out.at(x, y) =
                image.at(flipX ? image.width - 1 - x : x, flipY ? image.height - 1 - y : y);
        }
    }
    return out;
}

// Three corners of a parallelogram fix the fourth: corner 2 is corner 1 plus corner 3 minus corner
// 0. When this holds for both positions and uvs, one linear mapping covers the two triangles and
// the picture does not bend along their shared diagonal.
void expectParallelogram(const Vertex quad[4]) {
    Vec2 position = quad[1].position + quad[3].position - quad[0].position;
    Vec2 uv = quad[1].uv + quad[3].uv - quad[0].uv;
    EXPECT_NEAR(quad[2].position.x, position.x, 1e-4);
    EXPECT_NEAR(quad[2].position.y, position.y, 1e-4);
    EXPECT_NEAR(quad[2].uv.x, uv.x, 1e-6);
    EXPECT_NEAR(quad[2].uv.y, uv.y, 1e-6);
}

/// Every pixel of the original picture, looked up through the quad, shows exactly that pixel;
/// the transparent border that trimming removed lies outside the quad.
void expectDrawsPicture(const Sprite& sprite, const Image& expected) {
    Vertex quad[4];
    sprite.buildQuad(quad, AffineTransform::identity(), 255, engine::colors::white);
    expectParallelogram(quad);
    // The frame is used without a null check, so callers pass only sprites that have one.
    const Image atlas = imageOf(*sprite.getSpriteFrame()->texture);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // Samples the pixel's centre, away from edges where rounding could pick a neighbour.
            // Picture rows count down and node space counts up: in a picture 12 high, row 0 is
            // sampled at y 11.5.
            Vec2 point(x + 0.5f, float(expected.height - y) - 0.5f);
            auto shown = services_test::sampleQuad(quad, point, atlas);
            // Alpha 0 in the expected picture is taken to mean trimmed border, so a fixture with a
            // transparent pixel inside its trimmed area would fail here.
            if (expected.at(x, y).a == 0) {
                EXPECT_FALSE(shown.has_value()) << "pixel " << x << "," << y << " is trimmed away";
            } else {
                // An assertion is needed because the value is dereferenced next; it leaves only
                // this helper, not the calling test.
                ASSERT_TRUE(shown.has_value()) << "pixel " << x << "," << y;
                EXPECT_EQ(*shown, expected.at(x, y)) << "pixel " << x << "," << y;
            }
        }
    }
}

// Gives each test both atlases, loaded and ready, plus a small picture on a second texture for the
// cases where a batch has to break.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets = engine::freshTestFolder("sprite_assets");
        ASSERT_TRUE(services_test::writeFixtureAtlases(assets));
        Image other(2, 2, {9, 9, 9, 255});
        ASSERT_TRUE(services_test::writePng(other, assets / "other.png"));
        // The runner gets the asset folder before the Director's cache is used, since the plists
        // below are named relative to it.
        runner = std::make_unique<engine::HeadlessRunner>(engine::freshTestFolder("sprite_data"),
                                                          assets);
        auto& frames = engine::Director::instance().spriteFrameCache();
        ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet2.plist"));
        ASSERT_TRUE(frames.addSpriteFramesWithFile("atlas/sheet3.plist"));
    }

    fs::path assets;
    std::unique_ptr<engine::HeadlessRunner> runner;
};

TEST_F(SpriteTest, FramesOfBothFormatsDrawTheirPicturesPixelForPixel) {
    for (const char* prefix : {"", "f3_"}) {
        for (const auto& fixture : services_test::fixtureFrames()) {
            // The two low bits choose the flips: 0 is none, 1 is flipX, 2 is flipY and 3 is both.
            // Flips must mirror the whole original picture, so an uneven trimmed border changes
            // sides too.
            for (int flips = 0; flips < 4; ++flips) {
                const bool flipX = flips & 1, flipY = flips & 2;
                SCOPED_TRACE(prefix + fixture.name + (flipX ? " flipX" : "") +
                             (flipY ? " flipY" : ""));
                SpritePtr sprite = Sprite::createWithSpriteFrameName(prefix + fixture.name);
                ASSERT_TRUE(sprite->getSpriteFrame());
                // The content size is that of the untrimmed picture, so trimming an atlas does not
                // shift anchors or layout.
                EXPECT_EQ(sprite->getContentSize(),
                          engine::Size(float(fixture.originalW), float(fixture.originalH)));
                EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
                sprite->setFlipX(flipX);
                sprite->setFlipY(flipY);
                expectDrawsPicture(*sprite, mirrored(fixture.original(), flipX, flipY));
            }
        }
    }
}

TEST_F(SpriteTest, ATextureRectShowsThatPartOfTheTexture) {
    SpritePtr sprite = Sprite::create("atlas/sheet.png");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(16, 12));
    // The index and the rect below belong together: the third fixture must be the 4 by 4 picture
    // stored unrotated at (1, 6) in the sheet.
    const auto& plain = services_test::fixtureFrames()[2];
    sprite->setTextureRect(engine::Rect(1, 6, 4, 4));
    EXPECT_EQ(sprite->getContentSize(), engine::Size(4, 4));
    expectDrawsPicture(*sprite, plain.original());
}

// buildQuad takes the final opacity and tint as arguments and writes them to all four corners;
// expectedTriangles relies on this when it passes values already combined with the parents'.
TEST_F(SpriteTest, OpacityAndColourBecomeTheVertexColours) {
    SpritePtr sprite = Sprite::createWithSpriteFrameName("hero.png");
    Vertex quad[4];
    sprite->buildQuad(quad, AffineTransform::identity(), 100, Color3B{10, 20, 30});
    for (const Vertex& v : quad) EXPECT_EQ(v.color, (Color4B{10, 20, 30, 100}));
}

// A missing file or frame still gives a usable sprite object, with no frame, no texture and zero
// size, so callers need no null check on the sprite itself.
TEST_F(SpriteTest, MissingPicturesGiveEmptySpritesAndALogLine) {
    LogCapture log;
    SpritePtr missingFile = Sprite::create("absent.png");
    SpritePtr missingFrame = Sprite::createWithSpriteFrameName("absent_frame.png");
    EXPECT_TRUE(log.mentions("absent.png"));
    EXPECT_TRUE(log.mentions("absent_frame.png"));
    for (const SpritePtr& sprite : {missingFile, missingFrame}) {
        EXPECT_EQ(sprite->getSpriteFrame(), nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), engine::Size());
    }

    SpritePtr hero = Sprite::createWithSpriteFrameName("hero.png");
    auto frame = hero->getSpriteFrame();
    hero->setSpriteFrame("absent_frame.png");
    EXPECT_TRUE(hero->isFrameDisplayed(frame)) << "an unknown frame name keeps the current one";
    // A known name replaces the frame and the content size follows it.
    hero->setSpriteFrame("gem.png");
    EXPECT_EQ(hero->getContentSize(), engine::Size(6, 6));
}

TEST_F(SpriteTest, AnimationFromFrameNamesLeavesMissingFramesOut) {
    LogCapture log;
    auto animation =
        engine::Animation::fromFrameNames({"gem.png", "lost.png", "hero.png"}, 0.1f, 2);
    ASSERT_EQ(animation->frames().size(), 2u);
    auto& frames = engine::Director::instance().spriteFrameCache();
    EXPECT_EQ(animation->frames()[0], frames.getSpriteFrameByName("gem.png"));
    EXPECT_EQ(animation->frames()[1], frames.getSpriteFrameByName("hero.png"));
    // Two frames of 0.1 s played twice last 0.4 s; counting the missing frame as well would give
    // 0.6 s.
    EXPECT_FLOAT_EQ(animation->duration(), 0.4f);
    EXPECT_TRUE(log.mentions("lost.png"));
}

// --- Batches ------------------------------------------------------------------------------

struct DrawnVertex {
    // Used only to compare addresses; the record does not keep the texture alive.
    const engine::Texture* texture;
    engine::BlendMode blend;
    Vertex vertex;
};

// Copies every vertex in index order during the call, because the arrays belong to the caller.
// Once the indices are resolved, one large batch and many small draws give comparable lists, while
// calls keeps how the work was divided.
class RecordingRenderer : public engine::Renderer {
public:
    struct Call {
        const engine::Texture* texture;
        size_t vertexCount;
        size_t indexCount;
    };
    void drawTriangles(const engine::Texture* texture, const Vertex* vertices, size_t vertexCount,
                       const int* indices, size_t indexCount, engine::BlendMode blend) override {
        calls.push_back({texture, vertexCount, indexCount});
        for (size_t i = 0; i < indexCount; ++i) {
            triangles.push_back({texture, blend, vertices[indices[i]]});
        }
    }
    std::vector<Call> calls;
    std::vector<DrawnVertex> triangles;  // three per triangle
};

// Texture, blend mode and colour must match exactly. Positions and uvs get a small tolerance,
// because the two sides may work them out through different chains of float operations.
void expectSameVertex(const DrawnVertex& got, const DrawnVertex& want, size_t index) {
    SCOPED_TRACE("vertex " + std::to_string(index));
    EXPECT_EQ(got.texture, want.texture);
    EXPECT_EQ(got.blend, want.blend);
    EXPECT_NEAR(got.vertex.position.x, want.vertex.position.x, 1e-3);
    EXPECT_NEAR(got.vertex.position.y, want.vertex.position.y, 1e-3);
    EXPECT_NEAR(got.vertex.uv.x, want.vertex.uv.x, 1e-6);
    EXPECT_NEAR(got.vertex.uv.y, want.vertex.uv.y, 1e-6);
    EXPECT_EQ(got.vertex.color, want.vertex.color);
}

// Builds one small tree under any root, so a batch and a plain node can be given identical
// children. It covers nesting, scale, rotation, a flip, tint, opacity and a child drawn behind its
// parent.
class SpriteBatchTest : public SpriteTest {
protected:
    struct Tree {
        std::shared_ptr<engine::Node> root;
        SpritePtr a, b, c, d, e;
    };

    // Sprites in the order they must be drawn: a, c (behind b), b, d, e.
    Tree buildTree(std::shared_ptr<engine::Node> root) {
        // The frames come from both plists but share one sheet, which lets a batch draw all five
        // sprites in a single call.
        Tree tree{std::move(root),
                  Sprite::createWithSpriteFrameName("hero.png"),
                  Sprite::createWithSpriteFrameName("gem.png"),
                  Sprite::createWithSpriteFrameName("f3_plain.png"),
                  Sprite::createWithSpriteFrameName("f3_hero.png"),
                  Sprite::createWithSpriteFrameName("plain.png")};
        tree.root->setPosition(10, 20);
        tree.a->setPosition(100, 100);
        tree.b->setPosition(200, 50);
        tree.b->setScale(2);
        tree.b->setRotation(30);
        // Opacity passes down the tree: c and d keep their own full opacity but must be drawn at
        // 128.
        tree.b->setOpacity(128);
        tree.c->setPosition(5, 5);
        tree.d->setFlipX(true);
        tree.d->setColor(Color3B{255, 0, 0});
        tree.e->setPosition(300, 300);
        // Children are added out of draw order on purpose, so only sorting by z gives the right
        // result. A z counts among siblings alone: d with 2 is still drawn before e with 3 because
        // it belongs to b, and c with -1 goes behind b but after a.
        tree.root->addChild(tree.e, 3);
        tree.root->addChild(tree.a, 0);
        tree.root->addChild(tree.b, 1);
        tree.b->addChild(tree.d, 2);
        tree.b->addChild(tree.c, -1);
        return tree;
    }

    // Pairs go in draw order, each with its final tint. Geometry comes from buildQuad itself, so
    // this checks batching and transforms; the quads are checked against pictures by
    // expectDrawsPicture.
    std::vector<DrawnVertex> expectedTriangles(
        const std::vector<std::pair<SpritePtr, Color4B>>& spritesAndTints) {
        std::vector<DrawnVertex> out;
        for (const auto& [sprite, tint] : spritesAndTints) {
            Vertex quad[4];
            sprite->buildQuad(quad, sprite->nodeToWorldTransform(), tint.a,
                              {tint.r, tint.g, tint.b});
            // Two triangles share the diagonal from corner 0 to corner 2. The order must equal the
            // renderer's own, since the lists are compared entry by entry.
            for (int corner : {0, 1, 2, 0, 2, 3}) {
                out.push_back({sprite->getTexture(), sprite->getBlendMode(), quad[corner]});
            }
        }
        return out;
    }
};

TEST_F(SpriteBatchTest, SpritesOfItsTextureAreDrawnInOneCallInDrawOrder) {
    auto batch = engine::SpriteBatchNode::create("atlas/sheet.png");
    ASSERT_TRUE(batch->getTexture());
    Tree tree = buildTree(batch);
    RecordingRenderer renderer;
    // With an identity parent transform, the visit ends in the same space as nodeToWorldTransform,
    // which the expected vertices use.
    batch->visit(renderer, AffineTransform::identity(), 255, engine::colors::white);

    ASSERT_EQ(renderer.calls.size(), 1u);
    EXPECT_EQ(renderer.calls[0].texture, batch->getTexture().get());
    // Five sprites of four corners make 20 vertices, and their six indices each make 30 recorded
    // entries.
    EXPECT_EQ(renderer.calls[0].vertexCount, 5u * 4u);
    auto expected = expectedTriangles({{tree.a, {255, 255, 255, 255}},
                                       {tree.c, {255, 255, 255, 128}},
                                       {tree.b, {255, 255, 255, 128}},
                                       {tree.d, {255, 0, 0, 128}},
                                       {tree.e, {255, 255, 255, 255}}});
    ASSERT_EQ(renderer.triangles.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        expectSameVertex(renderer.triangles[i], expected[i], i);
    }
}

TEST_F(SpriteBatchTest, ABatchDrawsExactlyWhatPlainNodesWould) {
    auto batch = engine::SpriteBatchNode::create("atlas/sheet.png");
    Tree batched = buildTree(batch);
    Tree plain = buildTree(engine::Node::create());
    // Both trees get the same changes before either is visited. The root's tint must multiply into
    // the children: d's red 255 under the root's 128 becomes 128, and its green and blue stay 0.
    for (Tree* tree : {&batched, &plain}) {
        tree->root->setOpacity(200);
        tree->root->setColor(Color3B{128, 255, 64});
        tree->e->setVisible(false);
    }
    RecordingRenderer batchedRenderer, plainRenderer;
    batch->visit(batchedRenderer, AffineTransform::identity(), 255, engine::colors::white);
    plain.root->visit(plainRenderer, AffineTransform::identity(), 255, engine::colors::white);

    EXPECT_EQ(batchedRenderer.calls.size(), 1u);
    // Plain nodes use one call per visible sprite; with e hidden, four of the five remain.
    EXPECT_EQ(plainRenderer.calls.size(), 4u);
    ASSERT_EQ(batchedRenderer.triangles.size(), plainRenderer.triangles.size());
    for (size_t i = 0; i < plainRenderer.triangles.size(); ++i) {
        expectSameVertex(batchedRenderer.triangles[i], plainRenderer.triangles[i], i);
    }
}

TEST_F(SpriteBatchTest, OtherChildrenAndBlendChangesSplitTheBatchKeepingOrder) {
    auto batch = engine::SpriteBatchNode::create("atlas/sheet.png");
    auto& textures = engine::Director::instance().textureCache();
    auto other = textures.addImage("other.png");
    SpritePtr first = Sprite::createWithSpriteFrameName("hero.png");
    auto holder = engine::Node::create();
    // The sprite with the other texture sits inside a plain node, so the batch has to cope with a
    // child that is no sprite and with a foreign texture below it.
    holder->addChild(Sprite::createWithTexture(other));
    SpritePtr second = Sprite::createWithSpriteFrameName("gem.png");
    SpritePtr glowing = Sprite::createWithSpriteFrameName("plain.png");
    glowing->setBlendMode(engine::BlendMode::Additive);
    SpritePtr last = Sprite::createWithSpriteFrameName("gem.png");
    // All children share the default z, so they are drawn in the order they are added.
    batch->addChild(first);
    batch->addChild(holder);
    batch->addChild(second);
    batch->addChild(glowing);
    batch->addChild(last);

    RecordingRenderer renderer;
    batch->visit(renderer, AffineTransform::identity(), 255, engine::colors::white);
    // The foreign texture ends the first run and the additive sprite separates second from last.
    // Joining equal neighbours across either break would save a call but change what covers what.
    ASSERT_EQ(renderer.calls.size(), 5u);
    const engine::Texture* sheet = batch->getTexture().get();
    const engine::Texture* expectedTextures[] = {sheet, other.get(), sheet, sheet, sheet};
    const size_t expectedQuads[] = {1, 1, 1, 1, 1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(renderer.calls[i].texture, expectedTextures[i]) << "call " << i;
        EXPECT_EQ(renderer.calls[i].vertexCount, expectedQuads[i] * 4) << "call " << i;
    }
    // Each quad has six entries, so entry 18 is the first of the fourth quad, the glowing one.
    EXPECT_EQ(renderer.triangles[18].blend, engine::BlendMode::Additive);

    glowing->setBlendMode(engine::BlendMode::Normal);
    // The recorder only adds to its lists, so it is emptied before the second visit.
    renderer = {};
    batch->visit(renderer, AffineTransform::identity(), 255, engine::colors::white);
    ASSERT_EQ(renderer.calls.size(), 3u);
    EXPECT_EQ(renderer.calls[2].vertexCount, 3u * 4u) << "second, glowing and last share a call";
}

// A sprite without a texture must make no call at all, not an empty one, and hiding a batch hides
// its children with it.
TEST_F(SpriteBatchTest, NothingIsDrawnForEmptyOrHiddenBatches) {
    RecordingRenderer renderer;
    SpritePtr empty = Sprite::create("absent.png");
    empty->visit(renderer, AffineTransform::identity(), 255, engine::colors::white);
    auto batch = engine::SpriteBatchNode::create("atlas/sheet.png");
    batch->addChild(Sprite::createWithSpriteFrameName("hero.png"));
    batch->setVisible(false);
    batch->visit(renderer, AffineTransform::identity(), 255, engine::colors::white);
    EXPECT_TRUE(renderer.calls.empty());
}

// --- Physics sprites ----------------------------------------------------------------------

class PhysicsSpriteTest : public SpriteTest {
protected:
    // The world owns the body and frees it when destroyed. Sprites are locals of a test, so they
    // are gone before the world member is.
    b2Body* makeBody(b2Vec2 position, float angle) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = position;
        def.angle = angle;
        return world.CreateBody(&def);
    }
    // Without gravity a body moves only by the velocities a test gives it, which keeps the
    // expected positions simple.
    b2World world{b2Vec2(0, 0)};
};

TEST_F(PhysicsSpriteTest, PositionAndRotationFollowTheBody) {
    auto sprite = engine::PhysicsSprite::createWithSpriteFrameName("hero.png");
    b2Body* body = makeBody({2, 3}, engine::kPi / 6);
    sprite->setB2Body(body);
    // Set after the body on purpose: the ratio is applied when the position is read, so (2, 3)
    // metres become (64, 96) points.
    sprite->setPTMRatio(32);
    EXPECT_NEAR(sprite->getPositionX(), 64, 1e-4);
    EXPECT_NEAR(sprite->getPositionY(), 96, 1e-4);
    EXPECT_NEAR(sprite->getRotation(), -30, 1e-4) << "counter-clockwise body, clockwise node";

    // The anchor (the centre) sits on the body; a point right of it turns counter-clockwise.
    AffineTransform t = sprite->nodeToParentTransform();
    Vec2 centre = t.apply(sprite->getAnchorPointInPoints());
    Vec2 right = t.apply(sprite->getAnchorPointInPoints() + Vec2(10, 0));
    EXPECT_NEAR(centre.x, 64, 1e-4);
    EXPECT_NEAR(centre.y, 96, 1e-4);
    EXPECT_NEAR(right.x, 64 + 10 * std::cos(engine::kPi / 6), 1e-4);
    EXPECT_NEAR(right.y, 96 + 10 * std::sin(engine::kPi / 6), 1e-4);

    body->SetLinearVelocity({1, 0});
    body->SetAngularVelocity(engine::kPi / 2);
    // Half a second at 1 m/s takes x from 2 to 2.5, which is 80 points, and a quarter turn per
    // second adds 45 degrees to 30. Box2D limits the movement in one step, so a test that uses a
    // single long step must keep its speeds low.
    world.Step(0.5f, 8, 3);
    EXPECT_NEAR(sprite->getPositionX(), 80, 1e-3);
    EXPECT_NEAR(sprite->getRotation(), -75, 1e-3);
}

TEST_F(PhysicsSpriteTest, DrawnLikeAPlainSpriteAtTheSamePlaceInsideItsParent) {
    auto parent = engine::Node::create();
    parent->setPosition(40, -20);
    parent->setScale(0.5f);
    auto bound = engine::PhysicsSprite::createWithSpriteFrameName("gem.png");
    auto plain = Sprite::createWithSpriteFrameName("gem.png");
    parent->addChild(bound);
    parent->addChild(plain);
    bound->setB2Body(makeBody({1.5f, -2}, -1.2f));
    bound->setScaleX(1.5f);
    plain->setScaleX(1.5f);
    // Read from the bound sprite after its body is set, so the plain one gets the body's place in
    // points and its angle in clockwise degrees. The transforms then differ only if the body path
    // handles scale, anchor or parent differently.
    plain->setPosition(bound->getPosition());
    plain->setRotation(bound->getRotation());

    AffineTransform a = bound->nodeToWorldTransform(), b = plain->nodeToWorldTransform();
    for (auto [got, want] :
         {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.tx, b.tx}, {a.ty, b.ty}}) {
        EXPECT_NEAR(got, want, 1e-4);
    }
}

// The body moves under the sprite without any setter being called: its transform is read anew.
TEST_F(PhysicsSpriteTest, TransformFollowsTheBodyBetweenReadsAndComesBackWithoutIt) {
    auto parent = engine::Node::create();
    parent->setPosition(40, -20);
    auto sprite = engine::PhysicsSprite::createWithSpriteFrameName("hero.png");
    parent->addChild(sprite);
    sprite->setPosition(10, 20);
    // Taken before a body is attached, to prove later that the body left the node's own placement
    // alone.
    const AffineTransform own = sprite->nodeToParentTransform();
    b2Body* body = makeBody({1, 1}, 0);
    sprite->setB2Body(body);
    // These reads matter beyond their values: they give any stored transform a chance to be
    // filled, so the reads after the step would show it if it went stale.
    const Vec2 atRest = sprite->nodeToParentTransform().apply({0, 0});
    const Vec2 atRestInWorld = sprite->convertToWorldSpace({0, 0});
    body->SetLinearVelocity({2, 0});
    body->SetAngularVelocity(1);
    world.Step(0.5f, 8, 3);
    const AffineTransform moved = sprite->nodeToParentTransform();
    EXPECT_NE(sprite->convertToWorldSpace({0, 0}), atRestInWorld);
    EXPECT_EQ(sprite->convertToWorldSpace({0, 0}),
              parent->nodeToWorldTransform().concat(moved).apply({0, 0}));
    // The body moved from 1 to 2 metres and no ratio was set, so 64 points also fixes the default
    // at 32 points a metre.
    EXPECT_NEAR(moved.apply(sprite->getAnchorPointInPoints()).x, 64, 1e-3);
    EXPECT_NE(moved.apply({0, 0}), atRest);
    EXPECT_NEAR(moved.b, std::sin(body->GetAngle()), 1e-6);

    // Detaching must bring back exactly the transform saved in own, with no trace of the body's
    // movement or rotation.
    sprite->setB2Body(nullptr);
    const AffineTransform back = sprite->nodeToParentTransform();
    EXPECT_EQ(back.apply({3, 4}), own.apply({3, 4}));
    EXPECT_EQ(back.tx, own.tx);
}

// With a body attached the setters write to it and not to the node, which keeps its earlier values
// for when the body is taken away.
TEST_F(PhysicsSpriteTest, SettersMoveTheBodyAndWithoutABodyItIsAPlainSprite) {
    auto sprite = engine::PhysicsSprite::createWithSpriteFrameName("hero.png");
    sprite->setPosition(10, 20);
    sprite->setRotation(45);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 20));
    EXPECT_EQ(sprite->getRotation(), 45);

    b2Body* body = makeBody({0, 0}, 0);
    sprite->setB2Body(body);
    sprite->setPTMRatio(16);
    sprite->setPosition(32, 48);
    sprite->setRotation(90);
    // Points are divided by the ratio: 32 / 16 is 2 and 48 / 16 is 3. The 90 clockwise degrees
    // become minus a quarter turn, since Box2D counts angles counter-clockwise in radians.
    EXPECT_NEAR(body->GetPosition().x, 2, 1e-6);
    EXPECT_NEAR(body->GetPosition().y, 3, 1e-6);
    EXPECT_NEAR(body->GetAngle(), -engine::kPi / 2, 1e-6);

    sprite->setB2Body(nullptr);
    EXPECT_EQ(sprite->getPosition(), Vec2(10, 20)) << "the node's own position is back";
}

}  // namespace
