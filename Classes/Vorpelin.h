#pragma once
#include <box2d/b2_body.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/PhysicsSprite.h"
#include "engine/SameBits.h"

class b2Fixture;
class VorpelinShadow;
namespace engine {
class Animation;
}

// A face's frames, named as the callers write them; the sprite takes them under "expression/".
// The callers keep their lists static, so the full names are made once.
struct ExpressionFrames {
    ExpressionFrames(std::vector<std::string> frames);
    ExpressionFrames(std::initializer_list<std::string> frames)
        : ExpressionFrames(std::vector<std::string>(frames)) {}
    std::vector<std::string> names;  // "expression/" + each frame
};

// An ordinary marble. It keeps the pit and surface fixtures it touches; surfaces change its
// damping once per surface, however many patches of it overlap.
class Vorpelin : public engine::PhysicsSprite {
public:
    static std::shared_ptr<Vorpelin> createWithSpriteFrameName(const std::string& frameName);
    static std::shared_ptr<Vorpelin> createWithSpriteFrame(engine::SpriteFramePtr frame);
    static std::shared_ptr<Vorpelin> createWithTexture(engine::TexturePtr texture);
    static std::shared_ptr<Vorpelin> create(const std::string& imageFile);

    virtual void createExpressions();
    virtual void expressionIdle();
    virtual void expressionHappy();
    virtual void addContactFixture(b2Fixture* fixture);
    virtual void removeContactFixture(b2Fixture* fixture);
    // The rest test: a marble slower than one unit on both axes is braked to a stop, and the
    // next test finds it resting. The board asks every frame, so it is inline.
    virtual bool isStop() {
        b2Body* body = getB2Body();
        if (!body) return true;
        const b2Vec2 v = body->GetLinearVelocity();
        if (engine::sameBits(v, b2Vec2(0, 0))) {
            // Resting (+0, +0): braking would only clear the spin, and the answer is yes.
            if (body->GetType() != b2_staticBody) body->SetAngularVelocity(0);
            return true;
        }
        if (int(v.x) == 0 && int(v.y) == 0 && body->GetType() != b2_staticBody) {
            body->SetAngularVelocity(0);
            body->SetLinearVelocity(b2Vec2(0, 0));
        }
        return v.x == 0 && v.y == 0;
    }
    virtual void expressionReset();

    void setExpression(engine::SpritePtr expression);
    engine::Sprite* getExpression() const { return expression_.get(); }
    engine::Sprite* getWing() const { return wing_.get(); }
    void setShadow(std::shared_ptr<VorpelinShadow> shadow);
    const std::shared_ptr<VorpelinShadow>& getShadow() const { return shadow_; }
    // The copy in the guide world; its user data becomes this marble.
    void setSimulationBody(b2Body* body);
    b2Body* getSimulationBody() const { return simulationBody_; }
    void setType(int type) { type_ = type; }
    int getType() const { return type_; }

    // Most marbles rest through most of a shot, and no frame between two steps moves any: the
    // board asks every marble every frame, so the check is inline.
    void updateExpressionAndShadowPosition() {
        const b2Body* body = getB2Body();
        if (reinterpret_cast<uintptr_t>(body) == placedBody_ && isPlacedAt(body->GetPosition()) &&
            sameRatio())
            return;
        placeExpressionAndShadow();
    }
    bool isTouched(engine::Vec2 point, float worldScale) const;

    bool isOnWater() const;
    bool isOnCrack() const;
    bool isOnGrass() const;
    bool isOnSpeedPad() const;
    bool isStillInPitHell() const;
    const std::vector<b2Fixture*>& getContactFixtures() const { return contactFixtures_; }

protected:
    template <class Actor, class Source>
    static std::shared_ptr<Actor> createActor(const Source& source);

    struct SurfaceState {
        bool inPit, water, crack, grass, speedPad;
    };
    SurfaceState surfaceState() const;
    void applySurfaceChanges(const SurfaceState& before, const SurfaceState& after);
    virtual void pitStateChanged(bool inPit);
    void changeLinearDamping(float delta);
    void placeExpressionAndShadow();
    // The same bits, the usual case, take one integer compare. A NaN ratio with unchanged bits
    // counts as unchanged, where == would place again: from the same bits, to the same bits.
    bool sameRatio() const {
        return engine::sameBits(getPTMRatio(), placedRatio_) || getPTMRatio() == placedRatio_;
    }
    // As == on both coordinates; the same bits, the usual case, take one compare.
    bool isPlacedAt(const b2Vec2& at) const {
        return engine::sameBits(at, placedAt_) || (at.x == placedAt_.x && at.y == placedAt_.y);
    }

    // Plays frames (all under "expression/") on the expression sprite, forever or once
    // followed by `then`. Each list's animation is looked up once per marble: expressions
    // change on every bump and pit contact. The lists are the callers' static ones, known by
    // their address.
    void playExpression(const ExpressionFrames& frames, float delay, bool forever,
                        std::function<void()> then = {});

    engine::SpritePtr expression_;
    engine::SpritePtr wing_;

private:
    struct ExpressionAnimation {
        const ExpressionFrames* frames;
        float delay;
        std::shared_ptr<engine::Animation> animation;
    };
    const std::shared_ptr<engine::Animation>& expressionAnimation(const ExpressionFrames& frames,
                                                                  float delay);

    std::vector<ExpressionAnimation> expressionAnimations_;
    std::vector<b2Fixture*> contactFixtures_;
    std::shared_ptr<VorpelinShadow> shadow_;
    b2Body* simulationBody_ = nullptr;
    // The body position the shadow and the expression were last put at. The body is kept as
    // its address, and as kNothingPlaced (odd: no body's) when there is none, so that the
    // every-frame check needs no test for a missing body.
    static constexpr uintptr_t kNothingPlaced = 1;
    uintptr_t placedBody_ = kNothingPlaced;
    b2Vec2 placedAt_{0, 0};
    float placedRatio_ = 0;
    int type_ = 1;
};

// Frame lists are written as runs: {"a.png", 3} is "a.png" three times.
std::vector<std::string> expandFrameRuns(const std::vector<std::pair<std::string, int>>& runs);

template <class Actor, class Source>
std::shared_ptr<Actor> Vorpelin::createActor(const Source& source) {
    auto actor = std::make_shared<Actor>();
    if constexpr (std::is_same_v<Source, engine::TexturePtr>) {
        actor->setTexture(source);
    } else {
        actor->setSpriteFrame(source);
    }
    actor->createExpressions();
    return actor;
}
