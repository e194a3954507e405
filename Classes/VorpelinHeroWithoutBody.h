#pragma once
// The dressed hero as a picture only: no body, no arrow, no power-ups. The main menu, the
// costume room and the collection show it. Given a character it keeps changing faces and now
// and then jumps or rolls while it is on screen; given none it stands still in its default look.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entity_MarbleCharacter.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

class VorpelinHeroWithoutBody : public engine::Sprite {
public:
    /// Reads the character's slots once; null keeps the default look and never moves.
    static std::shared_ptr<VorpelinHeroWithoutBody> create(const Entity_MarbleCharacter* character);

    /// Wears exactly what `character` wears: its texture pattern and its eye, top and mouth.
    void dressAs(const Entity_MarbleCharacter& character);

    /// Shows the looping pattern of texture `textureId` (stops the one that ran).
    void resetTattoo(int textureId);

    /// Starts a random face; it chains itself forever and starts a movement when none runs.
    void nextExpression();
    /// Starts a random movement of the whole marble.
    void nextMove();

    void expressionIdle();
    void expressionEnterPit();
    void expressionOutPit();
    void expressionUsePowerUp();
    void expressionHappy();
    void expressionAngry();
    void expressionDead();

    void jump();
    void roll();
    void idle();
    void moveAnimationEnd();

    bool isMoving = false;

    engine::Sprite* getExpression() const { return expression_.get(); }
    engine::Sprite* getTextureSprite() const { return texture_.get(); }
    engine::Sprite* getEye() const { return eye_.get(); }
    engine::Sprite* getTop() const { return top_.get(); }
    engine::Sprite* getMouth() const { return mouth_.get(); }

    /// The frames of a texture's pattern the frame cache holds: "<id>/tattoo_1.png" onwards.
    static std::vector<std::string> tattooFrames(int textureId);

private:
    void build(const Entity_MarbleCharacter* character);
    engine::SpritePtr addPart(const std::string& frame, engine::Vec2 anchor, engine::Vec2 at,
                              int z = 0);
    static void showSlot(engine::Sprite& part, const std::string& prefix,
                         const std::optional<Entity_Accessories>& slot);
    void playFace(const std::vector<std::string>& frames, float frameSeconds);
    void runMove(engine::FiniteActionPtr move);

    engine::SpritePtr expression_;
    engine::SpritePtr texture_;
    engine::SpritePtr eye_;
    engine::SpritePtr top_;
    engine::SpritePtr mouth_;
};
