/*
 * Creates obstacle sprites and links a simulation body both ways; the body holds only a raw
 * pointer back.
 */
#include "Obstacle.h"

#include "Physics_Box2DCompat.h"

std::shared_ptr<Obstacle> Obstacle::createWithSpriteFrameName(const std::string& frameName) {
    auto obstacle = std::make_shared<Obstacle>();
    obstacle->setSpriteFrame(frameName);
    return obstacle;
}

void Obstacle::setSimulationBody(b2Body* body) {
    simulationBody_ = body;
    if (body) physics::setBodyActor(body, this);
}
