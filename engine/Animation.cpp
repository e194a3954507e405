#include "engine/Animation.h"

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

std::shared_ptr<Animation> Animation::fromFrameNames(const std::vector<std::string>& names,
                                                     float delayPerFrame, unsigned loops) {
    const SpriteFrameCache& cache = Director::instance().spriteFrameCache();
    std::vector<SpriteFramePtr> frames;
    frames.reserve(names.size());
    for (const std::string& name : names) {
        // A missing frame is logged by the cache and left out.
        if (auto frame = cache.getSpriteFrameByName(name)) frames.push_back(std::move(frame));
    }
    return std::make_shared<Animation>(std::move(frames), delayPerFrame, loops);
}

}  // namespace engine
