// Shape files of any content load, and every body they name either builds in a Box2D world or
// is refused with a log line.
#include <box2d/box2d.h>

#include "FuzzSupport.h"
#include "Physics_PELoader.h"
#include "engine/FileUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz::setUpEngineOnce("shapes");
    fuzz::writeBytes(folder / "shapes.plist", data, size);
    Physics_PELoader& loader = *Physics_PELoader::getInstance();
    loader.loadPEBodies("shapes.plist");
    engine::ValueMap root =
        engine::Director::instance().fileUtils().getValueMapFromFile("shapes.plist");
    b2World world(b2Vec2(0, 0));
    int kind = 0;
    for (const auto& [name, body] : root["bodies"].asDict()) {
        (void)body;
        loader.getPolygonBody(&world, nullptr, name, {100, 100}, physics::FixtureTag::Obstacle,
                              &kind);
    }
    world.Step(1.0f / 30, 8, 3);
    return 0;
}
