/*
 * Plays a board by feeding touches to a headless runner and stepping frames until the board's
 * callbacks tell how the shot went. The callbacks fill current_ and the flags, and the run loops
 * poll them between frames. The constructor builds the board; dropIn has to finish before the
 * first shot, because the board refuses to shoot until then.
 */
#include "Physics_ShotSession.h"

#include "GlobalVariable.h"
#include "Physics_VorpelinWorld.h"
#include "VorpelinHero.h"
#include "engine/Director.h"
#include "engine/Headless.h"

Physics_ShotSession::Physics_ShotSession(engine::HeadlessRunner& runner, const Entity_Level& level)
    : runner_(runner) {
    // Set before mounting, since the world reads the current level during its construction.
    GlobalVariable::getInstance()->currentLevel = std::make_shared<Entity_Level>(level);
    auto mounted = Physics_VorpelinWorld::mountOnNewScene(this, [this] {
        runner_.step();
        return true;
    });
    scene_ = std::move(mounted.scene);
    world_ = std::move(mounted.world);
    world_->createWorldLevel();
}

Physics_ShotSession::~Physics_ShotSession() {
    // The running scene can keep the world alive after this session, and the world holds a plain
    // pointer to it.
    world_->setGameplayDelegate(nullptr);
}

bool Physics_ShotSession::runUntil(const std::function<bool()>& done, int frameBudget,
                                   int* framesUsed) {
    int frames = 0;
    while (!done() && frames < frameBudget) {
        runner_.step(1, kFrame);
        ++frames;
    }
    if (framesUsed) *framesUsed = frames;
    // Asked once more, so that a condition met by the very last frame of the budget still counts.
    return done();
}

bool Physics_ShotSession::dropIn(int frameBudget) {
    dropInDone_ = false;
    world_->reviveHero();
    return runUntil([this] { return dropInDone_ && world_->isReady(); }, frameBudget);
}

bool Physics_ShotSession::armPowerUp(int id, int frameBudget) {
    world_->usePowerUp(id);
    return runUntil([this] { return world_->isReady(); }, frameBudget);
}

engine::Vec2 Physics_ShotSession::toScreen(engine::Vec2 layerPoint) const {
    return world_->convertToWorldSpace(layerPoint);
}

Physics_ShotSession::Outcome Physics_ShotSession::shoot(engine::Vec2 shotDirection,
                                                        float dragLength, int frameBudget) {
    current_ = {};
    evaluated_ = false;
    const float length = shotDirection.length();
    // A zero direction has no unit vector and falls back to +x. The drag goes the opposite way:
    // direction (0, 2) with 150 points releases 150 below the hero.
    const engine::Vec2 unit = length > 0 ? shotDirection / length : engine::Vec2(1, 0);
    const engine::Vec2 hero = world_->getHero()->getPosition();
    runner_.touchDown(toScreen(hero));
    runner_.touchMove(toScreen(hero - unit * dragLength));
    runner_.touchUp(toScreen(hero - unit * dragLength));
    // The board ignores drags of 50 points or less; the outcome then comes back undecided with 0
    // frames.
    if (!world_->isRunning()) return current_;
    return runUntilDecided(frameBudget);
}

Physics_ShotSession::Outcome Physics_ShotSession::revive(int frameBudget) {
    current_ = {};
    evaluated_ = false;
    dropInDone_ = false;
    world_->reviveHero();
    return runUntilDecided(frameBudget);
}

// Decided: the hero died, or the saved marbles have left and the board is ready (or won).
Physics_ShotSession::Outcome Physics_ShotSession::runUntilDecided(int frameBudget) {
    int frames = 0;
    current_.decided = runUntil(
        [this] { return current_.heroDied || (evaluated_ && (current_.won || world_->isReady())); },
        frameBudget, &frames);
    current_.frames = frames;
    return current_;
}

void Physics_ShotSession::gameplaySuccess(void*) {
    current_.won = true;
}
void Physics_ShotSession::gameplayFailed(void*) {
    current_.heroDied = true;
}
void Physics_ShotSession::gameplayShoot() {
    ++shots_;
}
void Physics_ShotSession::gameplayGemCollect(int kind) {
    current_.gemKinds.push_back(kind);
}
void Physics_ShotSession::gameplayMarbleOutside(long value, engine::Vec2) {
    current_.savedValues.push_back(value);
}
void Physics_ShotSession::gameplayYippieEnd() {
    evaluated_ = true;
}
