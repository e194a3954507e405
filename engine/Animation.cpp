#include "engine/Animation.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

std::shared_ptr<Animation> Animation::fromFrameNames(const std::vector<std::string>& names,
                                                     float delayPerFrame, unsigned loops) {
    const SpriteFrameCache& cache = Director::instance().spriteFrameCache();
    std::vector<SpriteFramePtr> frames;
    frames.reserve(names.size());
    // Expressions name a few frames many times over; each is looked up once.
    std::vector<std::pair<const std::string*, SpriteFramePtr>> found;
    for (const std::string& name : names) {
        auto known = std::find_if(found.begin(), found.end(),
                                  [&](const auto& entry) { return *entry.first == name; });
        if (known != found.end()) {
            frames.push_back(known->second);
            continue;
        }
        // A missing frame is logged by the cache (each time it is named) and left out.
        if (auto frame = cache.getSpriteFrameByName(name)) {
            found.emplace_back(&name, frame);
            frames.push_back(std::move(frame));
        }
    }
    return std::make_shared<Animation>(std::move(frames), delayPerFrame, loops);
}

}  // namespace engine
