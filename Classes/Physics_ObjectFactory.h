#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"

class b2World;
class Gem;
class Obstacle;
class PitHell;
class Vorpelin;
namespace engine {
class Node;
}

// Makes the board's actors with their bodies, bound at 32 points per metre. An object whose
// body or marble type is unknown is not made (null, logged).
class Physics_ObjectFactory {
public:
    static std::shared_ptr<Vorpelin> createVorpelin(int type, b2World* world, engine::Vec2 point);
    static std::shared_ptr<PitHell> createPit(const std::string& name, b2World* world,
                                              engine::Vec2 point);
    static std::shared_ptr<Obstacle> createObstacle(const std::string& name, b2World* world,
                                                    engine::Vec2 point);
    static std::shared_ptr<Gem> createGem(int kind, b2World* world, engine::Vec2 point);
    // The colour of a gem from its roll of 0 to 99,999.
    static int gemKindForRoll(int roll);
    // Scatters gems over the current level into `parent`.
    static std::vector<std::shared_ptr<Gem>> generateRandomGemToCurrentLevel(b2World* world,
                                                                             engine::Node* parent);

    // Physical values of the marble types 1 to 3.
    struct MarbleValues {
        const char* frame;
        float density;
        float linearDamping;
        float angularDamping;
    };
    static const MarbleValues* marbleValues(int type);
};
