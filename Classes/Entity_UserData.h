#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Entity_Accessories.h"
#include "Entity_MarbleCharacter.h"
#include "Entity_MiniGames.h"
#include "Entity_PowerUp.h"
#include "Entity_UserLevel.h"

class Entity_ShopItem;

// The player's persistent record. Every change is written back whole under "userdata".
// Fields are public because screens change some of them directly and then call saveData().
class Entity_UserData {
public:
    static constexpr int kMaxLife = 5;
    static constexpr int32_t kLifeRegenMs = 3'600'000;
    // The latest lives-clock start a stored record may hold (some 35,000 years on).
    static constexpr int64_t kLatestEpochMs = int64_t(1) << 50;
    static constexpr int kLevelCount = 80;
    static constexpr int kLevelsPerStage = 20;
    static constexpr int kBonusCycle = 7;
    static constexpr int kBonusStepGems = 50;

    static Entity_UserData* getInstance();
    // Drops the singleton so the next getInstance() starts with new-player values.
    static void resetForTests();

    Entity_UserData();

    // --- Storage ---
    void loadData();
    void saveData();
    std::string convertAllToJson() const;
    // The base64 text saveData stores (no disk access).
    std::string encodedSaveText() const;

    // --- Counters (each saves and refreshes the achievements) ---
    void gotGem(int color, int amount);
    void dead();
    void shoot();
    void marbleSaved(int count);
    void usePowerUp(int pid);
    void addPlayingTime(int milliseconds);
    void startClicked();
    void share();
    void destroyObstacle();
    void setTopSpeed(int speed);

    // --- Other changes (each saves) ---
    void useArrow();
    void addPowerUp(int pid, int count);
    void addAccessories(const Entity_Accessories& accessory);
    void setActiveCharacter(std::shared_ptr<Entity_MarbleCharacter> character);
    std::shared_ptr<Entity_MarbleCharacter> createNewMarble();

    int getPowerUpCount(int pid) const;
    // Rebuilds "levelFinishedCount" and "starCount" from the level records; does not save.
    void countForAchievement();

    // --- Lives, daily bonus, buying ---
    bool revive();
    void updateLifeRegen();
    void fullLife();
    int bonusGem();
    void buyItem(const Entity_ShopItem& item);

    // Owned accessories of one type (0 top .. 3 texture), in order of acquisition.
    const std::vector<Entity_Accessories>& accessoriesOfType(int type) const;

    // --- Stored fields, in the order they are written ---
    int32_t life = kMaxLife;
    int32_t lastLifeRegen = 0;
    int32_t lifeTiming = 0;
    int32_t currentGem = 5000;
    int32_t lifeTimeGem = 0;
    int32_t fl = 0;
    std::array<int32_t, 4> lifeTimeGemByColor{};
    int32_t lifetimeGemSpent = 0;
    int32_t deathCount = 0;
    int32_t playingTime = 0;
    int32_t startButtonPressedCount = 0;
    int32_t shareCount = 0;
    int32_t shootCount = 0;
    int32_t powerUpUsedCount = 0;
    int32_t arrowCount = 50;
    std::array<int32_t, 4> levelFinishedCount{};
    int32_t starCount = 0;
    int32_t obstacleDestroyedCount = 0;
    int32_t revivedCount = 0;
    int32_t marbleSavedCount = 0;
    int32_t topSpeed = 0;
    int32_t maxSavedCharacter = 36;
    std::shared_ptr<Entity_MarbleCharacter> activeCharacter;
    int32_t dayMilis = 0;
    int32_t bonusCount = 0;
    std::vector<Entity_Accessories> accessories;
    std::vector<Entity_PowerUp> powerUps;
    std::vector<std::shared_ptr<Entity_MarbleCharacter>> savedMarbleCharacters;
    std::vector<std::shared_ptr<Entity_MiniGames>> miniGamesScore;
    std::vector<Entity_UserLevel> levels;
    // When the lives clock started, in full; "lastLifeRegen" is the same moment wrapped to 32
    // bits, which older versions read and which cannot tell a month's absence from a few days.
    int64_t lastLifeRegenEpochMs = 0;

private:
    void saveAndRefresh();
    void resetToNewPlayer();
    void appendAccessory(const Entity_Accessories& accessory);
    void setLifeClockStart(int64_t epochMs);
    int64_t lifeClockElapsed(int64_t nowEpochMs) const;

    std::array<std::vector<Entity_Accessories>, 4> accessoriesByType_;
};
