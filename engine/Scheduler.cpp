#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Action.h"
#include "engine/FloatSteps.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

namespace {

// How many slots ahead the tick asks the cache for an action's running part and node.
constexpr size_t kPrefetchAhead = 8;
// Fewer running actions than this stay in the cache from frame to frame: no prefetching then.
constexpr size_t kPrefetchFrom = 256;

bool canRun(const Node* target) {
    return target->isTicking();
}

// Sleepers' times are kept below this (a power of two: see onGrid).
constexpr double kClockLimit = 0x1p9;
constexpr double kNoQuietTime = -std::numeric_limits<double>::infinity();
constexpr float kAwake = -std::numeric_limits<float>::infinity();

// A multiple of 2^-43 in [0, 2^9). Any float step of at least 2^-20 (or 0) is a multiple of
// 2^-43, and sums and differences of such values below 2^10 fit in 53 bits: they are exact, so
// a running time stands for the frame-by-frame sum it replaces.
bool onGrid(double x) {
    // Next to 2^9 the doubles are 2^-43 apart: the sum is exact only for such a multiple.
    return x >= 0 && x < kClockLimit && (x + kClockLimit) - kClockLimit == x;
}

}  // namespace

struct Scheduler::Timer {
    Node* target;
    std::string key;
    // Replaced during a tick, it waits in retiredCallbacks_: it may be the one running.
    std::shared_ptr<Callback> callback;
    float interval;
    unsigned repeat;
    float delay;
    double elapsed = 0;  // double: 60 frames of 1/60 s must add up to a full second
    unsigned runs = 0;
    bool dead = false;
    // The target's own handle, taken once: locking it is cheaper than a fresh one per call.
    std::weak_ptr<Node> handle{};
};

struct Scheduler::RunningAction final : ActionSleep {
    RunningAction(std::shared_ptr<Action> running, Node* node, size_t place, Scheduler* by)
        : action(std::move(running)), target(node), slot(place), owner(by) {}
    std::shared_ptr<Action> action;
    Node* target;
    bool dead = false;
    // The action repeats its timed part alone, so a round that ends needs no composite either.
    bool repeatsLeaf = false;
    size_t slot;  // its place in actions_
    Scheduler* owner;

    // Its running part, while asleep.
    double runningTime() const override { return owner->runningTimeAt(slot); }
    void woken() override;
};

// What the tick reads of a running action, side by side in one array, so that a frame touches
// little more than the action's running part and its node.
struct Scheduler::ActionSlot {
    // The timed part the action ran at the end of its last full step (null when it has none,
    // or once the action is dead), and its run count then.
    IntervalAction* leaf;
    Node* target;
    std::unique_ptr<RunningAction> entry;
    unsigned leafRun = 0;
    // While the leaf sleeps: a float at or below the running time at which its next frame is no
    // longer quiet (a little early at most: it then wakes and sleeps again). In a float the slot
    // stays 32 bytes.
    float wakeAt = kAwake;

    // Steps the running timed part alone when the composites above it would only hand it the
    // frame's time: they act only when a part finishes. A composite that is stopped or detached
    // stops or detaches its running part, and one that restarts marks it abandoned, so the
    // part's own run count tells whether it still is the one running.
    IntervalAction::Advance stepLeafAlone(double dt) const {
        if (!leaf || leaf->runCount() != leafRun || !canRun(target))
            return IntervalAction::kReachesEnd;
        return leaf->advanceWithin(dt);
    }
    void noteLeaf() {
        leaf = entry->action->currentInterval();
        leafRun = leaf ? leaf->runCount() : 0;
    }
    // What noteLeaf() finds after a repeat of `part` alone stepped: the same part, unless the
    // repeat or the part stopped meanwhile.
    void noteRepeatedLeaf(IntervalAction* part) {
        bool running = !entry->action->isStopped() && !part->isDone() && !part->isStopped();
        leaf = running ? part : nullptr;
        leafRun = running ? part->runCount() : 0;
    }
};

void Scheduler::RunningAction::woken() {
    owner->actions_[slot].wakeAt = kAwake;
    --owner->sleepers_;
}

namespace {

template <typename T>
void eraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

Scheduler::Scheduler(bool quietActionsSleep) : letSleep_(quietActionsSleep) {}

Scheduler::~Scheduler() {
    // Actions held elsewhere outlive this: they take their time back first.
    wakeAll();
}

Scheduler::Timer* Scheduler::findTimer(const Node* target, const std::string& key) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (Timer* timer : it->second.timers) {
        if (timer->key == key) return timer;
    }
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, Callback callback, float interval,
                         unsigned repeat, float delay) {
    if (!target || !callback) {
        logWarning("scheduler: timer '%s' needs a target and a callback", key.c_str());
        return;
    }
    interval = std::max(interval, 0.0f);
    delay = std::max(delay, 0.0f);
    if (Timer* existing = findTimer(target, key)) {
        // A callback may reschedule its own key: the one running lives until the tick ends.
        if (ticking_) retiredCallbacks_.push_back(std::move(existing->callback));
        existing->callback = std::make_shared<Callback>(std::move(callback));
        existing->interval = interval;
        existing->repeat = repeat;
        existing->delay = delay;
        return;
    }
    auto timer = std::make_unique<Timer>(Timer{
        target, key, std::make_shared<Callback>(std::move(callback)), interval, repeat, delay});
    byTarget_[target].timers.push_back(timer.get());
    timers_.push_back(std::move(timer));
}

void Scheduler::retire(Timer* timer) {
    if (timer->dead) return;
    timer->dead = true;
    auto it = byTarget_.find(timer->target);
    if (it != byTarget_.end()) {
        eraseOne(it->second.timers, timer);
        if (it->second.timers.empty() && it->second.actions.empty()) byTarget_.erase(it);
    }
    dirty_ = true;
}

void Scheduler::markDead(RunningAction* entry) {
    entry->dead = true;
    ActionSlot& slot = actions_[entry->slot];
    if (slot.wakeAt != kAwake) slot.leaf->settle();
    slot.leaf = nullptr;
}

void Scheduler::retire(RunningAction* entry) {
    if (entry->dead) return;
    markDead(entry);
    auto it = byTarget_.find(entry->target);
    if (it != byTarget_.end()) {
        eraseOne(it->second.actions, entry);
        if (it->second.timers.empty() && it->second.actions.empty()) byTarget_.erase(it);
    }
    dirty_ = true;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* timer = findTimer(target, key)) retire(timer);
    compact();
}

void Scheduler::unscheduleAll(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    std::vector<Timer*> timers = it->second.timers;
    for (Timer* timer : timers) retire(timer);
    compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

Action* Scheduler::addAction(std::shared_ptr<Action> action, Node* target) {
    if (!action || !target) {
        logWarning("scheduler: an action needs a target");
        return nullptr;
    }
    Action* raw = action.get();
    auto it = byTarget_.find(target);
    if (it != byTarget_.end()) {
        for (RunningAction* entry : it->second.actions) {
            if (entry->action.get() == raw) {
                logWarning("scheduler: action already runs on this node");
                return raw;
            }
        }
    }
    action->startWithTarget(target);
    auto entry = std::make_unique<RunningAction>(std::move(action), target, actions_.size(), this);
    byTarget_[target].actions.push_back(entry.get());
    entry->repeatsLeaf = raw->repeatedInterval() != nullptr;
    actions_.push_back(ActionSlot{nullptr, target, std::move(entry)});
    return raw;
}

void Scheduler::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    auto it = byTarget_.find(action->getTarget());
    if (it == byTarget_.end()) return;
    for (RunningAction* entry : it->second.actions) {
        if (entry->action.get() == action) {
            retire(entry);
            action->stop();
            break;
        }
    }
    compact();
}

void Scheduler::removeAllActions(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    std::vector<RunningAction*> entries = it->second.actions;
    for (RunningAction* entry : entries) {
        retire(entry);
        entry->action->stop();
    }
    compact();
}

void Scheduler::removeActionByTag(int tag, Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    for (RunningAction* entry : it->second.actions) {
        if (entry->action->getTag() == tag) {
            retire(entry);
            entry->action->stop();
            break;
        }
    }
    compact();
}

Action* Scheduler::getActionByTag(int tag, const Node* target) const {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return nullptr;
    for (RunningAction* entry : it->second.actions) {
        if (entry->action->getTag() == tag) return entry->action.get();
    }
    return nullptr;
}

size_t Scheduler::runningActionCount(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? 0 : it->second.actions.size();
}

void Scheduler::forgetTarget(Node* target) {
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) return;
    TargetEntries entries = std::move(it->second);
    byTarget_.erase(it);
    for (Timer* timer : entries.timers) timer->dead = true;
    for (RunningAction* entry : entries.actions) {
        markDead(entry);
        entry->action->detach();
    }
    dirty_ = true;
    compact();
}

inline void Scheduler::startClock(float dt) {
    const double step = dt;
    const double next = timeBefore_ + step;
    // NaN fails both tests.
    exactTick_ = letSleep_ && (step == 0 || step >= 0x1p-20);
    if (exactTick_ && next < kClockLimit) {
        timeNow_ = next;
        return;
    }
    // Before anything runs in this tick: every sleeper takes its time back, and the running
    // time starts again.
    wakeAll();
    timeBefore_ = 0;
    exactTick_ = exactTick_ && step < kClockLimit;
    timeNow_ = exactTick_ ? step : 0;
}

void Scheduler::tick(float dt) {
    if (ticking_) {
        logError("scheduler: tick called from inside a tick");
        return;
    }
    dt = std::max(dt, 0.0f);
    startClock(dt);
    ticking_ = true;
    // Only what existed before the tick runs in it; additions wait for the next.
    size_t timerCount = timers_.size();
    size_t actionCount = actions_.size();
    runTimers(dt, timerCount);
    runActions(dt, actionCount);
    ticking_ = false;
    compact();
    if (retiredCallbacks_.empty()) return;
    // Released last: what they hold may call back in here.
    std::vector<std::shared_ptr<Callback>> retired;
    retired.swap(retiredCallbacks_);
}

void Scheduler::wakeAll() {
    for (size_t i = 0; sleepers_ > 0 && i < actions_.size(); ++i) {
        if (actions_[i].wakeAt != kAwake) actions_[i].leaf->settle();
    }
}

void Scheduler::runTimers(float dt, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Timer* timer = timers_[i].get();
        if (timer->dead || !canRun(timer->target)) continue;
        timer->elapsed += dt;
        double due = double(timer->interval) + (timer->runs == 0 ? double(timer->delay) : 0.0);
        if (timer->elapsed < due) continue;
        double passed = timer->elapsed;
        double rest = timer->elapsed - due;
        timer->elapsed = timer->interval > 0 ? std::fmod(rest, double(timer->interval)) : 0.0;
        ++timer->runs;
        bool last = timer->repeat != kRepeatForever && timer->runs > timer->repeat;
        // Retire the last run first so the callback may schedule the same key afresh.
        if (last) retire(timer);
        std::shared_ptr<Node> keepAlive = timer->handle.lock();
        if (!keepAlive) {
            timer->handle = timer->target->weak_from_this();
            keepAlive = timer->handle.lock();
        }
        (*timer->callback)(static_cast<float>(passed));
    }
}

// Returns true when the action fell asleep.
[[gnu::always_inline]] inline bool Scheduler::runAction(size_t index, float dt, double stepTime) {
    // By index: what a step starts may grow the array. The entry, and the action it owns, live
    // until compact(), which waits for the tick. A node destroyed by a callback inside the step
    // detaches its actions (forgetTarget), so nothing here holds it alive: that would cost two
    // atomic operations per action.
    const ActionSlot& slot = actions_[index];
    // Not done, since its running part is not.
    if (IntervalAction::Advance advanced = slot.stepLeafAlone(stepTime)) {
        return advanced == IntervalAction::kQuietFrom && exactTick_ && trySleep(index);
    }
    if (slot.entry->dead || !canRun(slot.target)) return false;
    Action* action = slot.entry->action.get();
    if (slot.entry->repeatsLeaf && slot.leaf && slot.leaf->runCount() == slot.leafRun) {
        // The round ends in this frame; the repeat would only restart its part, so that is
        // done here without it.
        IntervalAction* part = slot.leaf;
        part->stepRepeating(dt, *action);
        ActionSlot& after = actions_[index];
        if (!after.entry->dead) after.noteRepeatedLeaf(part);
        return false;
    }
    action->step(dt);
    // The step may have removed the action (or the node) through a callback.
    ActionSlot& after = actions_[index];
    if (after.entry->dead) return false;
    if (action->isDone()) {
        retire(after.entry.get());
        action->stop();
    } else {
        after.noteLeaf();
    }
    return false;
}

// A quiet frame of an animation only adds the frame's time to its elapsed time, until that
// reaches its quiet bound q. Asleep, the elapsed time is kept as e - T (e now, T the running
// time now), and it wakes once the running time reaches q - (e - T). All of these are exact
// (onGrid), so the elapsed time e - T + T' read back at any later running time T' is the sum
// that adding each frame's time would have given, and the frame it wakes on is the first one
// whose sum reaches q. The running time only counts frames on which the node ran: a frame on
// which it does not wakes it first.
bool Scheduler::trySleep(size_t index) {
    ActionSlot& slot = actions_[index];
    IntervalAction& leaf = *slot.leaf;
    const double elapsed = leaf.elapsed_;
    // A float from 2^-20 up is a multiple of 2^-43.
    const float quietFloat = leaf.quietUntil_;
    const double quiet = quietFloat;
    if (!(quietFloat >= 0x1p-20f && quiet < kClockLimit && elapsed < quiet) || !onGrid(elapsed))
        return false;
    // Only an action that watches its quiet time would find the next frame quiet.
    if (leaf.everyFrameUntil_ != kNoQuietTime) return false;
    const double offset = elapsed - timeNow_;
    // Above the running time, so positive: one step down of the bits rounds it down.
    const double wakeAt = quiet - offset;
    float below = static_cast<float>(wakeAt);
    if (below > wakeAt) below = nextFloatDown(below);
    slot.wakeAt = below;
    leaf.elapsed_ = offset;
    leaf.sleep_ = slot.entry.get();
    ++sleepers_;
    // This slot has had this tick's time.
    counted_ = index + 1;
    return true;
}

void Scheduler::runActions(float dt, size_t count) {
    // The timed parts sum their time in double; converted once here rather than per action.
    const double stepTime = dt;
    size_t i = sleepers_ == 0 ? runAwake(count, dt, stepTime) : 0;
    if (i < count) runWithSleepers(i, count, dt, stepTime);
    // Every slot has had this tick's time.
    timeBefore_ = timeNow_;
    counted_ = 0;
}

// With no one asleep; returns where the first action fell asleep (after it), or count.
size_t Scheduler::runAwake(size_t count, float dt, double stepTime) {
    size_t i = 0;
    // Asked for early, the running part and the node of a later slot are at hand by then.
    for (; count >= kPrefetchFrom && i + kPrefetchAhead < count; ++i) {
        const ActionSlot& later = actions_[i + kPrefetchAhead];
        __builtin_prefetch(later.leaf);
        __builtin_prefetch(later.target);
        if (runAction(i, dt, stepTime)) return i + 1;
    }
    for (; i < count; ++i) {
        if (runAction(i, dt, stepTime)) return i + 1;
    }
    return count;
}

// What the leaf's own wake-up would do, with the running time before this tick.
void Scheduler::wakeBeforeFrame(size_t index) {
    ActionSlot& slot = actions_[index];
    IntervalAction& leaf = *slot.leaf;
    leaf.elapsed_ += timeBefore_;
    leaf.sleep_ = nullptr;
    slot.wakeAt = kAwake;
    --sleepers_;
}

void Scheduler::runWithSleepers(size_t from, size_t count, float dt, double stepTime) {
    // The running time rounded up to a float (it is not negative): below a sleeper's bound,
    // which is rounded down, it is below the exact one.
    float now = static_cast<float>(timeNow_);
    if (now < timeNow_) now = nextFloatUp(now);
    // Only a step may add actions (and move the array): read again after each.
    const ActionSlot* slots = actions_.data();
    for (size_t i = from; i < count; ++i) {
        const ActionSlot& slot = slots[i];
        // A sleeper's frame is quiet while the running time stays below its bound, as long as
        // its node runs at this point of the tick (as the plain step would find it).
        if (now < slot.wakeAt && canRun(slot.target)) continue;
        // Its time before this frame; then it steps as any other.
        if (slot.wakeAt != kAwake) wakeBeforeFrame(i);
        counted_ = i + 1;
        runAction(i, dt, stepTime);
        slots = actions_.data();
    }
}

// Keeps the order of both the live and the dead; returns the index of the first entry that moved
// (the entries before it keep their places).
template <typename Entry, typename IsDead>
static size_t moveDeadInto(std::vector<Entry>& live, std::vector<Entry>& graveyard, IsDead isDead) {
    auto firstDead = std::find_if(live.begin(), live.end(), isDead);
    size_t moved = size_t(firstDead - live.begin());
    if (firstDead == live.end()) return moved;
    graveyard.reserve(size_t(std::count_if(firstDead, live.end(), isDead)));
    auto kept = firstDead;
    for (auto it = firstDead; it != live.end(); ++it) {
        if (isDead(*it)) {
            graveyard.push_back(std::move(*it));
        } else {
            *kept++ = std::move(*it);
        }
    }
    live.erase(kept, live.end());
    return moved;
}

void Scheduler::compactDead() {
    dirty_ = false;
    // Released actions and callbacks may own nodes whose destructors call back in here, so the
    // lists are made consistent before anything is destroyed.
    std::vector<std::unique_ptr<Timer>> deadTimers;
    std::vector<ActionSlot> deadActions;
    moveDeadInto(timers_, deadTimers, [](const std::unique_ptr<Timer>& t) { return t->dead; });
    size_t moved =
        moveDeadInto(actions_, deadActions, [](const ActionSlot& a) { return a.entry->dead; });
    for (size_t i = moved; i < actions_.size(); ++i) actions_[i].entry->slot = i;
}

void Scheduler::clear() {
    byTarget_.clear();
    for (auto& timer : timers_) timer->dead = true;
    for (auto& slot : actions_) markDead(slot.entry.get());
    dirty_ = true;
    compact();
}

}  // namespace engine
