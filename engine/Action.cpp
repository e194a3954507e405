/*
 * Starts, steps and restarts timed and instant actions; a sleeping timed one takes its time back
 * first.
 */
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
    return stepAwake(*this, dt);
}

void IntervalAction::wakeUp() {
    // Asleep, elapsed_ is only an offset: -2 with running time 5 gives 3.
    elapsed_ += sleep_->runningTime();
    ActionSleep* sleep = sleep_;
    sleep_ = nullptr;
    sleep->woken();
}

void IntervalAction::restart(Node* target) {
    stop();
    startWithTarget(target);
}

void InstantAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

float InstantAction::step(float dt) {
    // Set before execute(), whose callback may restart the action and so clear it.
    done_ = true;
    execute();
    return dt;
}

}  // namespace engine
