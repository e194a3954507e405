#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Vorpelin.h"

class Sprite_PowerBarArrow;
class VorpelinHeroDelegate;

// The player's marble: aiming arrow, accessories, rolling pattern and the armed power-up.
// Flagged as a clone it is the shadow power-up's double, which never dresses or arms.
class VorpelinHero final : public Vorpelin {
public:
    enum PowerUp { kNone = 0, kInvisible = 1, kShadow = 2, kMagnet = 3, kBom = 4 };

    static std::shared_ptr<VorpelinHero> createWithSpriteFrameName(const std::string& frameName);
    static std::shared_ptr<VorpelinHero> createWithSpriteFrame(engine::SpriteFramePtr frame);
    static std::shared_ptr<VorpelinHero> createWithTexture(engine::TexturePtr texture);
    static std::shared_ptr<VorpelinHero> create(const std::string& imageFile);

    void createExpressions() override;
    void expressionIdle() override;
    void expressionHappy() override;
    bool isStop() override {
        // Unarmed, the hero rests like any marble; this is most frames of every shot, and the
        // board asks every frame.
        if (activePowerUp_ == kNone && getB2Body()) {
            if (!Vorpelin::isStop()) return false;
            if (!disarmed()) setActivePowerUp(kNone);
            return true;
        }
        return isStopArmed();
    }
    void expressionReset() override;

    void expressionEnterPit();
    void expressionOutPit();
    void expressionUsePowerUp();
    void expressionAngry();
    void expressionDead();
    void expressionDeadEnd();

    void createAccessories();
    void setTattoo(engine::SpritePtr sprite, std::vector<std::string> frames);
    void reset();
    using Vorpelin::setPosition;
    void setPosition(engine::Vec2 p) override;
    void rotateArrow(float degrees);
    void setLengthArrow(int count);
    void startRunning(float vx, float vy);
    // Every frame: the armed power-up's sprite goes with the hero, and a rolling pattern turns.
    // Most frames have neither, so that test is inline.
    void updatePowerUpPosition() {
        if ((activePowerUp_ != kNone && activePowerUpSprite_) ||
            (texture_ && !textureFrames_.empty()))
            movePowerUpAndPattern();
    }

    void setPowerUpInvisible(engine::SpritePtr sprite);
    void setPowerUpShadow(engine::SpritePtr sprite);
    void setPowerUpMagnet(engine::SpritePtr sprite);
    void setPowerUpBom(engine::SpritePtr sprite);
    void setActivePowerUp(int id);
    void invisibleAnimation();
    void magnetAnimation();
    void shadowAnimation();
    void bomAnimation();
    void rotateInvisible();
    void rotateMagnet();

    int getActivePowerUp() const { return activePowerUp_; }
    void setClone(bool clone) { isClone_ = clone; }
    bool isClone() const { return isClone_; }
    void setDelegate(VorpelinHeroDelegate* delegate) { delegate_ = delegate; }
    Sprite_PowerBarArrow* getPowerBarArrow() const { return powerBarArrow_.get(); }
    engine::Sprite* getStartMarker() const { return startMarker_.get(); }
    engine::Sprite* getHeroShadow() const { return heroShadow_.get(); }
    engine::Sprite* getActivePowerUpSprite() const { return activePowerUpSprite_; }
    engine::Sprite* getPowerUpSprite(int id) const;
    engine::Sprite* getTextureSprite() const { return texture_.get(); }
    const std::vector<std::string>& getTextureFrames() const { return textureFrames_; }
    int getTextureFrameIndex() const { return frameIndex_; }

private:
    void movePowerUpAndPattern();
    bool isStopArmed();
    void startPowerUpAnimation(int id);
    void keepHidden(int id, engine::SpritePtr sprite);
    // The power-up sprite `id`, about to be shown or animated.
    engine::Sprite* animatedPowerUpSprite(int id);
    engine::SpritePtr addAccessory(const std::string& frame, engine::Vec2 anchor, engine::Vec2 at);
    void pitStateChanged(bool inPit) override;
    // Nothing armed, shown or faded: disarming again would change nothing.
    bool disarmed() const {
        return powerUpsSettled_ && activePowerUp_ == kNone && !activePowerUpSprite_ &&
               getOpacity() == 255;
    }

    std::shared_ptr<Sprite_PowerBarArrow> powerBarArrow_;
    engine::SpritePtr startMarker_;
    engine::SpritePtr heroShadow_;
    // Indexed by power-up id (slot 0 unused).
    std::array<engine::SpritePtr, 5> powerUpSprites_;
    engine::Sprite* activePowerUpSprite_ = nullptr;
    engine::SpritePtr texture_;
    std::vector<std::string> textureFrames_;
    int frameIndex_ = 0;
    engine::Vec2 lastFramePoint_;
    engine::Vec2 previousPosition_;
    engine::SpritePtr top_;
    engine::SpritePtr eye_;
    engine::SpritePtr mouth_;
    int activePowerUp_ = kNone;
    // Disarmed, with every power-up sprite hidden and still.
    bool powerUpsSettled_ = false;
    bool isClone_ = false;
    VorpelinHeroDelegate* delegate_ = nullptr;
};
