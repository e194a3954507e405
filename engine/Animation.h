#pragma once
// A list of frames shown in turn, used by the animate action.
#include <string>
#include <vector>

#include "engine/SpriteFrame.h"

namespace engine {

class Animation {
public:
    Animation(std::vector<SpriteFramePtr> frames, float delayPerFrame, unsigned loops = 1)
        : frames_(std::move(frames)), delay_(delayPerFrame), loops_(loops) {}

    /// Frames looked up by name in the frame cache; names that are missing are left out (logged).
    static std::shared_ptr<Animation> fromFrameNames(const std::vector<std::string>& names,
                                                     float delayPerFrame, unsigned loops = 1);

    const std::vector<SpriteFramePtr>& frames() const { return frames_; }
    float delayPerFrame() const { return delay_; }
    unsigned loops() const { return loops_; }
    float duration() const { return delay_ * float(frames_.size()) * float(loops_); }
    /// Put the sprite's frame from before the animation back when it ends.
    void setRestoreOriginalFrame(bool restore) { restoreOriginal_ = restore; }
    bool restoreOriginalFrame() const { return restoreOriginal_; }

private:
    std::vector<SpriteFramePtr> frames_;
    float delay_;
    unsigned loops_;
    bool restoreOriginal_ = false;
};

}  // namespace engine
