#pragma once
// Runs timers and actions once per frame in a fixed order:
//   1. timers and per-frame updates, in the order they were first scheduled;
//   2. actions, in the order they were started.
// A node's entries run only while the node is running (in the running scene) and not paused.
// Whatever is added during a tick first runs on the next tick; whatever is removed during a tick
// never runs again, and is released after the tick.
// An animation between two pictures only adds each frame's time to its elapsed time; such an
// action sleeps (is passed over) until its next picture is due, and its elapsed time is kept
// against the scheduler's running time, exactly as the frame-by-frame sum (see runActions).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = ~0u;

    /// `quietActionsSleep` false steps every action on every frame (the plain way, for tests).
    explicit Scheduler(bool quietActionsSleep = true);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Calls `callback(elapsed)` every `interval` seconds (0: every frame), `repeat + 1` times in
    /// all (kRepeatForever: until removed), the first time after `delay` + `interval`. When a
    /// frame is longer than the interval, the callback still runs once, with the whole elapsed
    /// time, and the remainder (less than one interval) carries over. `elapsed` is the time since
    /// the previous call (since scheduling for the first). Scheduling a key the target already
    /// has replaces its callback, interval, repeat and delay; time already waited still counts.
    void schedule(Node* target, const std::string& key, Callback callback, float interval,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    Action* addAction(std::shared_ptr<Action> action, Node* target);
    void removeAction(Action* action);
    void removeAllActions(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t runningActionCount(const Node* target) const;
    /// How many actions sleep through their quiet frames now.
    size_t sleepingActionCount() const { return sleepers_; }

    /// Forgets every entry of a node that is being destroyed (its actions are not stopped: the
    /// node is half gone).
    void forgetTarget(Node* target);

    /// Advances everything by `dt` seconds.
    void tick(float dt);
    /// Removes everything (used when the director is reset).
    void clear();

private:
    struct Timer;
    struct RunningAction;
    struct ActionSlot;
    struct TargetEntries {
        std::vector<Timer*> timers;
        std::vector<RunningAction*> actions;
    };
    Timer* findTimer(const Node* target, const std::string& key) const;
    void retire(Timer* timer);
    void markDead(RunningAction* entry);
    void retire(RunningAction* entry);
    void runTimers(float dt, size_t count);
    void runActions(float dt, size_t count);
    size_t runAwake(size_t count, float dt, double stepTime);
    void runWithSleepers(size_t from, size_t count, float dt, double stepTime);
    bool runAction(size_t index, float dt, double stepTime);
    // Most calls find nothing removed: that test needs no call.
    void compact() {
        if (!ticking_ && dirty_) compactDead();
    }
    void compactDead();
    void startClock(float dt);
    bool trySleep(size_t index);
    void wakeBeforeFrame(size_t index);
    void wakeAll();
    // The running time that a sleeper in `slot` has counted up to now.
    double runningTimeAt(size_t slot) const { return slot < counted_ ? timeNow_ : timeBefore_; }

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<ActionSlot> actions_;
    // Callbacks replaced during a tick, one of which may be running.
    std::vector<std::shared_ptr<Callback>> retiredCallbacks_;
    // Live entries only, so lookups never see what was removed during a tick.
    std::unordered_map<const Node*, TargetEntries> byTarget_;
    bool ticking_ = false;
    bool dirty_ = false;
    // The running time before this tick and with it; the slots below counted_ have had this
    // tick's time. It restarts from 0 whenever no one sleeps on it.
    double timeBefore_ = 0, timeNow_ = 0;
    size_t counted_ = 0;
    size_t sleepers_ = 0;
    // This tick's time keeps the sums exact, so actions may sleep through it.
    bool exactTick_ = false;
    bool letSleep_;
};

}  // namespace engine
