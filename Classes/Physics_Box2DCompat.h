#pragma once
// Box2D 2.4 keeps user data as integers and calls activation "enabled". The game talks to
// bodies and fixtures through these helpers so that those details live in one place.
#include <box2d/box2d.h>

#include <cstdint>
#include <string_view>

#include "engine/Geometry.h"

namespace engine {
class Node;
}

namespace physics {

inline constexpr float kPointsPerMetre = 32.0f;

// What a fixture is, as the contact listener and the surface tests see it. None: untagged.
enum class FixtureTag : uintptr_t {
    None = 0,
    Marble,
    Ground,
    Pit,
    Obstacle,
    Gem,
    Water,
    Grass,
    Crack,
    SpeedPad,
};

constexpr std::string_view fixtureTagName(FixtureTag tag) {
    switch (tag) {
        case FixtureTag::Marble:
            return "marble";
        case FixtureTag::Ground:
            return "ground";
        case FixtureTag::Pit:
            return "pit";
        case FixtureTag::Obstacle:
            return "obstacle";
        case FixtureTag::Gem:
            return "gem";
        case FixtureTag::Water:
            return "water";
        case FixtureTag::Grass:
            return "grass";
        case FixtureTag::Crack:
            return "crack";
        case FixtureTag::SpeedPad:
            return "speedpad";
        case FixtureTag::None:
            break;
    }
    return "";
}

inline void setFixtureTag(b2Fixture* fixture, FixtureTag tag) {
    fixture->GetUserData().pointer = static_cast<uintptr_t>(tag);
}

inline FixtureTag fixtureTag(b2Fixture* fixture) {
    uintptr_t value = fixture->GetUserData().pointer;
    return value <= static_cast<uintptr_t>(FixtureTag::SpeedPad) ? static_cast<FixtureTag>(value)
                                                                 : FixtureTag::None;
}

inline void clearFixtureTags(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        setFixtureTag(f, FixtureTag::None);
}

// The actor sprite a body belongs to (not owned).
inline void setBodyActor(b2Body* body, engine::Node* actor) {
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(actor);
}

inline engine::Node* bodyActor(b2Body* body) {
    return reinterpret_cast<engine::Node*>(body->GetUserData().pointer);
}

inline void setBodyActive(b2Body* body, bool active) {
    body->SetEnabled(active);
}
inline bool isBodyActive(const b2Body* body) {
    return body->IsEnabled();
}

inline b2Vec2 toMetres(engine::Vec2 points) {
    return {points.x / kPointsPerMetre, points.y / kPointsPerMetre};
}

inline engine::Vec2 toPoints(b2Vec2 metres) {
    return {metres.x * kPointsPerMetre, metres.y * kPointsPerMetre};
}

}  // namespace physics
