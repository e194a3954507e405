#include "engine/Action.h"

namespace engine {

void IntervalAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    quietUntil_ = -std::numeric_limits<float>::infinity();
    done_ = false;
}

float IntervalAction::step(float dt) {
    const double span = duration_;
    elapsed_ += dt;
    bool finished = elapsed_ >= span;
    update(finished ? 1.0f : static_cast<float>(elapsed_ / span));
    if (!finished) return 0;
    done_ = true;
    return static_cast<float>(elapsed_ - span);
}

bool IntervalAction::advanceUnlessQuiet(double next) {
    const double span = duration_;
    if (next >= span) return false;
    elapsed_ = next;
    if (next >= quietUntil_) update(static_cast<float>(next / span));
    return true;
}

void InstantAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

float InstantAction::step(float dt) {
    done_ = true;
    execute();
    return dt;
}

}  // namespace engine
