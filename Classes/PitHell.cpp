#include "PitHell.h"

#include "GlobalVariable.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/TextureCache.h"

template <class Source>
std::shared_ptr<PitHell> PitHell::createPit(const Source& source) {
    auto pit = std::make_shared<PitHell>();
    if constexpr (std::is_same_v<Source, engine::TexturePtr>) {
        pit->setTexture(source);
    } else {
        pit->setSpriteFrame(source);
    }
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
    normalFrames_.clear();
    panicFrames_.clear();
    bool known = stage == "land" || stage == "desert" || stage == "ice" || stage == "future";
    if (!known) return;
    normalFrames_ = pitFrames({1, 2, 3});
    panicFrames_ = pitFrames({1, 2, 3});
    if (stage == "ice") {
        panicFrames_ = pitFrames({1, 2, 3, 4});
        panicFrames_.insert(panicFrames_.end(), 7, pitFrame(5));
    } else if (stage == "future") {
        panicFrames_ = pitFrames({1, 2, 3, 4});
        for (int i = 0; i < 7; ++i) {
            panicFrames_.push_back(pitFrame(5));
            panicFrames_.push_back(pitFrame(6));
        }
    }
}

void PitHell::runAnimation() {
    if (!panicking_) return;
    panicking_ = false;
    createAnimation();
    playOnUnderlay(normalFrames_, 2.0f);
}

void PitHell::runPanicAnimation() {
    if (panicking_) return;
    panicking_ = true;
    createAnimation();
    playOnUnderlay(panicFrames_, 0.05f);
}

void PitHell::playOnUnderlay(const std::vector<std::string>& frames, float delay) {
    underlay_->stopAllActions();
    if (frames.empty()) return;
    auto animation = engine::Animation::fromFrameNames(frames, delay);
    underlay_->runAction(engine::repeatForever(engine::animate(animation)));
}
