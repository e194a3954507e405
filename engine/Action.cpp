#include "engine/Action.h"

namespace engine {

void IntervalAction::startWithTarget(Node* target) {
    settle();
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    quietUntil_ = -std::numeric_limits<float>::infinity();
    done_ = false;
}

float IntervalAction::step(float dt) {
    settle();
    return stepAwake(dt);
}

inline float IntervalAction::stepAwake(float dt) {
    const double span = duration_;
    elapsed_ += dt;
    bool finished = elapsed_ >= span;
    update(finished ? 1.0f : static_cast<float>(elapsed_ / span));
    if (!finished) return 0;
    done_ = true;
    return static_cast<float>(elapsed_ - span);
}

void IntervalAction::wakeUp() {
    elapsed_ += sleep_->runningTime();
    ActionSleep* sleep = sleep_;
    sleep_ = nullptr;
    sleep->woken();
}

void IntervalAction::restart(Node* target) {
    stop();
    startWithTarget(target);
}

void IntervalAction::stepRepeating(float dt, const Action& owner) {
    settle();
    unsigned run = owner.runCount();
    float left = dt;
    for (;;) {
        float before = left;
        // Awake: nothing in the loop puts it to sleep.
        left = stepAwake(left);
        if (owner.runCount() != run || !done_) return;
        restart(owner.getTarget());
        // A round that takes no time would spin here for ever: the next one waits a frame.
        if (left >= before) return;
    }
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
