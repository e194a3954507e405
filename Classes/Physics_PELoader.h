#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Physics_Box2DCompat.h"
#include "engine/Geometry.h"
#include "engine/Value.h"

namespace engine {
class PhysicsSprite;
}

// The stage's shape file: bodies of pits, obstacles and gems by name.
class Physics_PELoader {
public:
    static Physics_PELoader* getInstance();

    // Replaces the bodies held so far; a missing or broken file leaves none (logged). The file
    // is parsed once and its bodies read once, however often a board is rebuilt.
    void loadPEBodies(const std::string& path);
    bool hasBody(const std::string& name) const;

    // Builds the body `name` at `point` (points) in `world`; null when the file has no such
    // body. Polygons Box2D would reject are skipped with a log line.
    b2Body* getPolygonBody(b2World* world, engine::PhysicsSprite* sprite, const std::string& name,
                           engine::Vec2 point, physics::FixtureTag tag, int* kind = nullptr) const;

    // One "{ x,y }" point text in metres; nullopt when it does not read.
    static std::optional<b2Vec2> parsePoint(const std::string& text);
    // Whether Box2D takes these vertices as a polygon without asserting.
    static bool isValidPolygon(const std::vector<b2Vec2>& vertices);

private:
    // A body as read from the file once: values and the polygons Box2D takes.
    struct ShapeBody {
        int id = 0;
        float density = 0, friction = 0, restitution = 0;
        bool sensor = false;
        std::vector<std::vector<b2Vec2>> polygons;
        std::vector<std::pair<int, size_t>> skipped;  // polygon index, its point count
    };
    Physics_PELoader() = default;
    const engine::Value* firstFixture(const std::string& name) const;
    const ShapeBody* shapeBody(const std::string& name) const;

    std::shared_ptr<const engine::ValueMap> file_;
    const engine::ValueMap* bodies_ = nullptr;
    mutable std::unordered_map<std::string, ShapeBody> read_;
    std::string path_;
};
