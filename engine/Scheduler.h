#pragma once
// Runs timers and actions once per frame in a fixed order:
//   1. timers and per-frame updates, in the order they were first scheduled;
//   2. actions, in the order they were started.
// A node's entries run only while the node is running (in the running scene) and not paused.
// Whatever is added during a tick first runs on the next tick; whatever is removed during a tick
// never runs again, and is released after the tick.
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

    Scheduler();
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
    void runAction(size_t index, float dt, double stepTime);
    void compact();

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<ActionSlot> actions_;
    // Callbacks replaced during a tick, one of which may be running.
    std::vector<std::shared_ptr<Callback>> retiredCallbacks_;
    // Live entries only, so lookups never see what was removed during a tick.
    std::unordered_map<const Node*, TargetEntries> byTarget_;
    bool ticking_ = false;
    bool dirty_ = false;
};

}  // namespace engine
