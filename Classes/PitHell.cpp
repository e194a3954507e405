/*
 * Builds pits from a frame name, a frame, a texture or an image file, and switches the looping
 * animation of each pit's underlay sprite. The public factories share one template, which also
 * makes the frame lists for the stage that is current at that moment. Afterwards runAnimation and
 * runPanicAnimation compare and set one flag and hand over to playOnUnderlay, which remakes the
 * lists if the stage has changed and builds an animation when it is first played.
 */
#include "PitHell.h"

#include "GlobalVariable.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"

template <class Source>
std::shared_ptr<PitHell> PitHell::createPit(const Source& source) {
    auto pit = std::make_shared<PitHell>();
    // Source decides the branch at compile time: a texture goes to setTexture, a frame name or a
    // frame to setSpriteFrame.
    if constexpr (std::is_same_v<Source, engine::TexturePtr>) {
        pit->setTexture(source);
    } else {
        pit->setSpriteFrame(source);
    }
    // The underlay gets no parent and no action here; it stays a still picture until a run method
    // starts a loop.
    pit->underlay_ = engine::Sprite::createWithSpriteFrameName("pitanim_1.png");
    pit->createAnimation();
    return pit;
}

std::shared_ptr<PitHell> PitHell::createWithSpriteFrameName(const std::string& frameName) {
    return createPit(frameName);
}
std::shared_ptr<PitHell> PitHell::createWithSpriteFrame(engine::SpriteFramePtr frame) {
    return createPit(frame);
}
std::shared_ptr<PitHell> PitHell::createWithTexture(engine::TexturePtr texture) {
    return createPit(texture);
}
std::shared_ptr<PitHell> PitHell::create(const std::string& imageFile) {
    return createPit(engine::Director::instance().textureCache().addImage(imageFile));
}

namespace {
std::string pitFrame(int n) {
    return "pitanim_" + std::to_string(n) + ".png";
}

std::vector<std::string> pitFrames(std::initializer_list<int> numbers) {
    std::vector<std::string> frames;
    for (int n : numbers) frames.push_back(pitFrame(n));
    return frames;
}
}  // namespace

// Frame lists follow the catalogue's current stage; an unknown stage animates nothing.
void PitHell::createAnimation() {
    const std::string& stage = GlobalVariable::getInstance()->currentStageKey;
    framesStage_ = stage;
    // The cached animations go together with the lists, otherwise playOnUnderlay would find them
    // set and keep looping the frames of the previous stage.
    normalAnimation_.reset();
    panicAnimation_.reset();
    normalFrames_.clear();
    panicFrames_.clear();
    bool known = stage == "land" || stage == "desert" || stage == "ice" || stage == "future";
    if (!known) return;
    normalFrames_ = pitFrames({1, 2, 3});
    panicFrames_ = pitFrames({1, 2, 3});
    if (stage == "ice") {
        panicFrames_ = pitFrames({1, 2, 3, 4});
        // Repeating an entry holds its picture: 1, 2, 3, 4 and then 5 seven times, eleven entries
        // in all.
        panicFrames_.insert(panicFrames_.end(), 7, pitFrame(5));
    } else if (stage == "future") {
        panicFrames_ = pitFrames({1, 2, 3, 4});
        // Frames 5 and 6 alternate seven times after the first four, which gives 4 + 14 = 18
        // entries.
        for (int i = 0; i < 7; ++i) {
            panicFrames_.push_back(pitFrame(5));
            panicFrames_.push_back(pitFrame(6));
        }
    }
}

void PitHell::runAnimation() {
    if (!panicking_) return;
    panicking_ = false;
    playOnUnderlay(false);
}

void PitHell::runPanicAnimation() {
    // A new pit already counts as panicking, so this does nothing until runAnimation has been
    // called once.
    if (panicking_) return;
    panicking_ = true;
    playOnUnderlay(true);
}

// The hero going in and out of a pit switches its underlay each time: the lists and their
// animations are kept until the stage changes.
void PitHell::playOnUnderlay(bool panic) {
    if (framesStage_ != GlobalVariable::getInstance()->currentStageKey) createAnimation();
    // Stopping comes before the empty check, so a stage without frames leaves the underlay still
    // instead of running the old endless loop.
    underlay_->stopAllActions();
    const std::vector<std::string>& frames = panic ? panicFrames_ : normalFrames_;
    if (frames.empty()) return;
    // A reference to the member, so that the animation built on the next line is kept for later
    // switches.
    std::shared_ptr<engine::Animation>& animation = panic ? panicAnimation_ : normalAnimation_;
    if (!animation) animation = engine::Animation::fromFrameNames(frames, panic ? 0.05f : 2.0f);
    underlay_->runAction(engine::repeatForever(engine::animate(animation)));
}
