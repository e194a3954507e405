#pragma once
// The concrete actions, made through small factory functions:
//   node->runAction(sequence({moveTo(0.3f, {100, 200}), callFunc([this] { finished(); })}));
// An action object runs in one place at a time; clone() it to run the same thing elsewhere.
// Moves, scales, rotations and fades go from the node's value at their start to their end, and
// land exactly on the end value whatever the frame times were.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"

namespace engine {

class Animation;
class Node;

using ActionPtr = std::shared_ptr<Action>;
using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// Movement, scale, rotation (degrees, clockwise), opacity (0 to 255).
FiniteActionPtr moveTo(float duration, Vec2 position);
FiniteActionPtr moveBy(float duration, Vec2 delta);
FiniteActionPtr scaleTo(float duration, float scale);
FiniteActionPtr scaleTo(float duration, float scaleX, float scaleY);
FiniteActionPtr scaleBy(float duration, float factor);
/// Turns the short way (at most half a turn either side) and ends exactly on `degrees`.
FiniteActionPtr rotateTo(float duration, float degrees);
FiniteActionPtr rotateBy(float duration, float degrees);
FiniteActionPtr fadeIn(float duration);
FiniteActionPtr fadeOut(float duration);
FiniteActionPtr fadeTo(float duration, uint8_t opacity);
FiniteActionPtr delayTime(float duration);

// Composition. A sequence's or spawn's duration is the sum / maximum of its parts.
FiniteActionPtr sequence(std::vector<FiniteActionPtr> steps);
FiniteActionPtr spawn(std::vector<FiniteActionPtr> parts);
/// Runs `inner` `times` times back to back.
FiniteActionPtr repeat(FiniteActionPtr inner, unsigned times);
/// Runs `inner` again and again; never done. Passes left-over time into the next round.
ActionPtr repeatForever(FiniteActionPtr inner);

// Easing of an interval action's progress (the "back" curves overshoot by the usual 1.70158;
// in-out by 1.70158 x 1.525). Only single timed actions (move, scale, rotate, fade, delay,
// animate) can be eased; a sequence, spawn or repeat is run uneased with a log line.
FiniteActionPtr easeBackIn(FiniteActionPtr inner);
FiniteActionPtr easeBackOut(FiniteActionPtr inner);
FiniteActionPtr easeBackInOut(FiniteActionPtr inner);
/// The easing curves themselves, for tests and custom actions: f(0) = 0, f(1) = 1.
float easeBackInCurve(float t);
float easeBackOutCurve(float t);
float easeBackInOutCurve(float t);

/// Shows the frames of an animation in turn (each for its delay), the number of loops the
/// animation names; optionally puts the original frame back at the end. The target must be a
/// Sprite.
FiniteActionPtr animate(std::shared_ptr<Animation> animation);

// Instant actions.
FiniteActionPtr callFunc(std::function<void()> callback);
/// Calls back with the node the action runs on.
FiniteActionPtr callFuncN(std::function<void(Node&)> callback);
FiniteActionPtr show();
FiniteActionPtr hide();
FiniteActionPtr place(Vec2 position);
/// Removes the node from its parent (with cleanup) at that point of the sequence.
FiniteActionPtr removeSelf();

}  // namespace engine
