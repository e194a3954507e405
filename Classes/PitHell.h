/*
 * Declares a physics sprite that carries a second sprite, the underlay, which only the create
 * functions fill and which the run methods need in order to loop one of two frame lists.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/PhysicsSprite.h"

namespace engine {
class Animation;
}

// A pit. Its underlay flickers slowly while the hero is away and panics while the hero is in.
class PitHell : public engine::PhysicsSprite {
public:
    static std::shared_ptr<PitHell> createWithSpriteFrameName(const std::string& frameName);
    static std::shared_ptr<PitHell> createWithSpriteFrame(engine::SpriteFramePtr frame);
    static std::shared_ptr<PitHell> createWithTexture(engine::TexturePtr texture);
    static std::shared_ptr<PitHell> create(const std::string& imageFile);

    void createAnimation();
    void runAnimation();
    void runPanicAnimation();

    const engine::SpritePtr& getUnderlay() const { return underlay_; }
    bool isPanicking() const { return panicking_; }
    const std::vector<std::string>& normalFrames() const { return normalFrames_; }
    const std::vector<std::string>& panicFrames() const { return panicFrames_; }

private:
    // Defined in the source file, which is enough because the create functions there are its only
    // users.
    template <class Source>
    static std::shared_ptr<PitHell> createPit(const Source& source);
    void playOnUnderlay(bool panic);

    engine::SpritePtr underlay_;
    // Starts true although nothing plays yet, so that the first runAnimation is not taken for a
    // repeat and does start the slow loop.
    bool panicking_ = true;
    std::string framesStage_;  // the stage the lists below were made for
    std::vector<std::string> normalFrames_;
    std::vector<std::string> panicFrames_;
    // Both are null until first played, and again after createAnimation.
    std::shared_ptr<engine::Animation> normalAnimation_;
    std::shared_ptr<engine::Animation> panicAnimation_;
};
