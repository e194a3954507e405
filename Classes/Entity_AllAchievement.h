#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entity_Achievement.h"

class Entity_UserData;

using AchievementList = std::vector<std::shared_ptr<Entity_Achievement>>;

// The achievement tracker: the catalogue with its state, stored under "acvdata".
class Entity_AllAchievement {
public:
    static constexpr int kKinds = 20;
    static constexpr int kTiers = 5;

    static Entity_AllAchievement* getInstace();
    static Entity_AllAchievement* getInstance() { return getInstace(); }
    static void resetForTests();

    // Loads the stored catalogue (or the default one) at once.
    Entity_AllAchievement();

    // Re-checks every achievement against the player record; returns how many it unlocked.
    int refreshAchievementData();
    bool isHaveNewAchivement() const { return !newlyUnlocked_.empty(); }
    // Takes the oldest newly unlocked achievement off the queue; null when none waits.
    std::shared_ptr<Entity_Achievement> getNextOpenAchievement();

    void saveAchievements() const;
    void loadAchievements();
    void loadDefaultAchievements();
    std::string convertAllToJson() const;

    const AchievementList& getAllAchievements() const { return all_; }

    // How a newly reached achievement is announced (the toast by default; tests listen here).
    using ToastPresenter = std::function<void(const std::string& text, float seconds)>;
    void setToastPresenter(ToastPresenter presenter) { toast_ = std::move(presenter); }
    // While held, an announcement waits for the hold to end (a dialog stands where the toast
    // would go); ending it makes the one that waited, unless told not to.
    void holdAnnouncements() { holding_ = true; }
    void releaseAnnouncements(bool announce);

    static AchievementList defaultCatalogue();
    // The record's counter that an achievement kind compares; none for an unknown kind.
    static std::optional<int> counterOfType(const Entity_UserData& user, int type);

private:
    bool parseStoredText(const std::string& json);

    AchievementList all_;
    std::deque<std::shared_ptr<Entity_Achievement>> newlyUnlocked_;
    ToastPresenter toast_;
    bool holding_ = false;
    bool announcementWaits_ = false;
};
