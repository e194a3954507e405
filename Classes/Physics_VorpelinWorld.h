#pragma once
#include <box2d/box2d.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Entity_Level.h"
#include "VorpelinHeroDelegate.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/PhysicsSprite.h"
#include "engine/Sprite.h"

class GameplayDelegate;
class Gem;
class Obstacle;
class PitHell;
struct Replay;
struct ReplayInput;
class Vorpelin;
class VorpelinHero;
class VorpelinShadow;

// The board of one level: a zoomable, scrollable layer over a zero-gravity Box2D world. It
// steps the physics at a fixed rate while a shot runs, decides the shot when everything rests
// and tells its owner through the gameplay callbacks. A second, reduced world predicts the
// hero's path for the shooting guide.
class Physics_VorpelinWorld final : public engine::Layer,
                                    public b2ContactListener,
                                    public VorpelinHeroDelegate {
public:
    static constexpr float kStep = 1.0f / 30;
    static constexpr float kMaxBacklog = 1.0f / 6;
    static constexpr int kVelocityIterations = 3;
    static constexpr int kPositionIterations = 2;
    static constexpr int kGuideDots = 20;
    static constexpr float kMinScale = 0.5f;
    static constexpr float kMaxScale = 1.5f;

    // Builds the board of the catalogue's current level, without its content.
    static std::shared_ptr<Physics_VorpelinWorld> create();
    Physics_VorpelinWorld();
    ~Physics_VorpelinWorld() override;

    void initWorld();
    void createWorldLevel();
    void reviveHero();
    void usePowerUp(int id);
    void pause();
    void resume();
    void resetAll();
    bool isAllMarblesStop();
    using engine::Node::setScale;
    void setScale(float scale, engine::Vec2 focus);
    void setCenter(engine::Vec2 point, bool animated, std::function<void()> callback = {});
    engine::Vec2 keepOnBoundary(engine::Vec2 candidate) const;
    // Where a board of `extent` points at `scale` goes when asked to go to `candidate`: pulled
    // onto the board so that no band shows, and centred on an axis where it is smaller.
    static engine::Vec2 boundedView(engine::Size extent, float scale, engine::Vec2 candidate);
    void showDust();
    void hideDust();
    void shockAnimation();

    // Bump when a change moves the board's bodies differently: recordings of older boards are
    // then refused by name rather than replayed into a divergence.
    static constexpr int kBoardRevision = 1;

    struct Mounted {
        engine::ScenePtr scene;
        std::shared_ptr<Physics_VorpelinWorld> world;
    };
    // A fresh board of the current level as the layer of a new scene the director runs. An old
    // scene is replaced first and `runFrame` lets it go; false from it mounts nothing.
    static Mounted mountOnNewScene(GameplayDelegate* delegate,
                                   const std::function<bool()>& runFrame);

    void setGameplayDelegate(GameplayDelegate* delegate) { delegate_ = delegate; }
    // Every input the board takes from now on, and its hashes, go to `recording` (not owned).
    void setRecording(Replay* recording) { recording_ = recording; }
    // The player leaves an undecided attempt: its state now ends the recording.
    void closeRecording();

    // Replaying: the release of a drag whose last point was `aimPoint`, and the tap that drops
    // an armed bomb. Both go through the same code as the touches; false when not taken.
    bool releaseAt(engine::Vec2 aimPoint);
    bool dropArmedBomb();
    // A judged touch of the revive challenge that follows a death, for the recording.
    void recordChallengeTouch(int turn, long turnFrame, float target, bool hit);
    // Positions, angles and velocities of every body, with the score and the saved marbles.
    uint64_t stateHash(int score, const std::vector<long>& saved) const;
    // What decides how this board moves: the physics revision, the Box2D release, the stage's
    // shapes and everything the level puts down. Recordings carry it.
    uint64_t boardFingerprint() const;

    // Touches.
    void onTouchesBegan(const engine::Touches& touches) override;
    void onTouchesMoved(const engine::Touches& touches) override;
    void onTouchesEnded(const engine::Touches& touches) override;

    // Contacts of the main world.
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // The hero's callbacks.
    void heroRemovePowerUp(int powerUp) override;
    void deadExpressionFinish() override;

    // Shooting guide.
    void createGuideArrow(float vx, float vy);
    void removeGuideArrow();

    // Saved marbles and the drop-in.
    void removeOutsideMarbles();
    void startRemoveMarbleAnimation();
    void removeAnimation(const std::shared_ptr<Vorpelin>& marble);
    void removeMarble(const std::shared_ptr<Vorpelin>& marble);
    void finishRemoveMarbleAnimation();
    void reviveHeroStart();
    void reviveMarkFinish();
    void reviveHeroEnd();

    // Power-ups.
    void hideParticlePowerUp();
    void createBigHeroBody(engine::Vec2 point);
    void removeBigHeroBody(engine::Vec2 point);
    void createHeroClone(float vx, float vy);
    void dropBom(engine::Vec2 point);
    void explosion(engine::Node& bomb);
    void applyExplosionImpulse(b2Vec2 centre, b2Vec2 point, b2Body* body);
    void explosionFinish(engine::Node& blow);

    // Level building.
    void addVorpelin(int type, engine::Vec2 point);
    void createHeroBody(engine::Vec2 point);
    void setVorpelinHero(std::shared_ptr<VorpelinHero> hero, engine::Vec2 start);
    void addObstacle(const std::string& name, engine::Vec2 point, float rotation);
    void addPitHell(const std::string& name, engine::Vec2 point, float rotation);
    void gemCollectedAnimation(const std::shared_ptr<Gem>& gem);
    void removeNode(engine::Node& node);

    void update(float dt) override;

    // State, for the owning screen, tools and tests.
    bool isBusy() const { return busy_; }
    bool isRunning() const { return running_; }
    bool isAiming() const { return aiming_; }
    bool isTouchDown() const { return touchDown_; }
    bool isHeroDead() const { return heroDead_; }
    bool isGuideActive() const { return guideActive_; }
    // Ready for a shot: nothing scripted runs, no shot runs, the board is updated.
    bool isReady() const;
    engine::Vec2 getAimPoint() const { return aimPoint_; }
    engine::Size getBoardExtent() const { return boardExtent_; }
    const std::string& getStageFolder() const { return stageFolder_; }
    const Entity_Level& getLevel() const { return *level_; }
    b2World* getMainWorld() const { return world_.get(); }
    b2World* getGuideWorld() const { return guideWorld_.get(); }
    b2Body* getGroundBody() const { return ground_; }
    VorpelinHero* getHero() const { return hero_.get(); }
    const std::vector<std::shared_ptr<Vorpelin>>& getMarbles() const { return marbles_; }
    const std::vector<std::shared_ptr<Obstacle>>& getObstacles() const { return obstacles_; }
    const std::vector<std::shared_ptr<PitHell>>& getPits() const { return pits_; }
    const std::vector<std::shared_ptr<Gem>>& getGems() const { return gems_; }
    const std::vector<std::shared_ptr<VorpelinHero>>& getClones() const { return clones_; }
    const std::vector<std::shared_ptr<VorpelinShadow>>& getShadows() const { return shadows_; }
    const std::vector<engine::SpritePtr>& getDots() const { return dots_; }
    engine::Node* getDotBatch() const { return dotBatch_.get(); }
    engine::Node* getDarkOverlay() const { return darkOverlay_.get(); }
    engine::Node* getReviveTarget() const { return reviveTarget_.get(); }
    float getTimeAccumulator() const { return accumulator_; }
    // Physics steps of the main world since the board was built.
    long getStepCount() const { return stepCount_; }
    // Board frames since the first drop-in of this board ended: the clock of its recordings.
    long getFrameCount() const { return frames_; }

private:
    void construct();
    void loadAtlases();
    void buildBorders();
    void createBackground();
    void createBorderPieces();
    engine::SpritePtr addTerrainPiece(const std::string& frame, float x, float y);
    void stepPhysics(float dt);
    void collectQueuedGems();
    void endShot();
    void recordInput(const ReplayInput& input);
    void recordEnd(bool won);
    void startAiming();
    void aimAt(engine::Vec2 layerPoint);
    void releaseShot();
    void pinch(const engine::Touch& a, const engine::Touch& b);
    void pan(const engine::Touch& touch);
    void takeGem(Gem* gem);
    void onMarbleContact(b2Fixture* marble, b2Fixture* other, bool begin);
    // Where the board goes to centre `point` (board space) in the window, within its bounds.
    engine::Vec2 centredOn(engine::Vec2 point) const;
    void followWithCamera(engine::Vec2 point);
    b2Body* makeGuideCopy(b2Body* real, engine::Node* actor);
    b2Body* makeHeroBody(engine::Vec2 point, float radiusPoints, float density);
    void destroyBody(b2Body* body);
    void destroyActorBody(engine::PhysicsSprite& actor);
    void destroyGuideCopy(Vorpelin& marble);
    void stopCameraActions();
    void endSequences();
    // Wraps a callback so that it does nothing once this board is gone.
    std::function<void()> guarded(std::function<void()> callback);

    std::unique_ptr<b2World> world_;
    std::unique_ptr<b2World> guideWorld_;
    b2Body* ground_ = nullptr;
    float accumulator_ = 0;
    long stepCount_ = 0;
    long frames_ = 0;
    Replay* recording_ = nullptr;

    std::vector<std::shared_ptr<Vorpelin>> marbles_;
    std::vector<std::shared_ptr<Obstacle>> obstacles_;
    std::vector<std::shared_ptr<PitHell>> pits_;
    std::vector<std::shared_ptr<Vorpelin>> marblesToRemove_;
    std::vector<std::shared_ptr<Gem>> collectedGems_;
    std::vector<std::shared_ptr<Gem>> gems_;
    std::vector<std::shared_ptr<VorpelinShadow>> shadows_;
    std::shared_ptr<VorpelinHero> hero_;
    std::vector<std::shared_ptr<VorpelinHero>> clones_;

    bool aiming_ = false;
    bool busy_ = false;
    bool running_ = false;
    bool touchDown_ = false;
    bool heroDead_ = false;
    bool guideActive_ = false;
    // A scripted sequence (saved marbles, drop-in) keeps `busy_` through its camera moves.
    bool sequenceHoldsBusy_ = false;
    // The saved-marble sequence waits at its next step while the board is paused.
    bool sequenceHeld_ = false;
    // Bombs dropped and not yet exploded.
    int bombsInFlight_ = 0;
    // Their flight is an action: paused with the board, or the blast lands at another step.
    std::vector<std::weak_ptr<engine::Node>> flyingBombs_;
    float shockBaseScale_ = 1;

    engine::Size boardExtent_;
    engine::Vec2 aimPoint_;
    std::shared_ptr<const Entity_Level> level_;
    std::string stageFolder_;
    GameplayDelegate* delegate_ = nullptr;

    engine::SpritePtr reviveTarget_;
    std::shared_ptr<engine::SpriteBatchNode> terrainBatch_;
    std::shared_ptr<engine::SpriteBatchNode> marbleBatch_;
    std::shared_ptr<engine::SpriteBatchNode> gemBatch_;
    std::shared_ptr<engine::SpriteBatchNode> powerUpBatch_;
    std::shared_ptr<engine::SpriteBatchNode> dotBatch_;
    std::vector<engine::SpritePtr> dots_;
    std::shared_ptr<engine::ParticleSystem> dust_;
    std::shared_ptr<engine::ParticleSystem> powerUpParticle_;
    std::shared_ptr<engine::LayerColor> darkOverlay_;
};
