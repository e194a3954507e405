#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Entity_Level.h"
#include "Entity_MarbleCharacter.h"
#include "Entity_ShopItem.h"

using ShopItemList = std::vector<std::shared_ptr<Entity_ShopItem>>;

// The game's fixed content (stages, fonts, tips, shop) plus the current level and the values
// screens hand to one another. Create it only after the player record has been loaded.
class GlobalVariable {
public:
    static GlobalVariable* getInstance();
    static void resetForTests();

    GlobalVariable();

    /// Sets the current stage (1 to 4) and its key; other numbers are ignored.
    void setTerrain(int stage);
    std::string getStageName(int stage) const;
    std::string getCurrentStageName() const { return getStageName(currentStage); }

    std::string getRandomNews() const;
    std::string getRandomCanBuyShopItems() const;
    ShopItemList getElixir() const;

    // Catalogue lists with the accessories the player owns taken out (for good).
    const ShopItemList& getTopItems();
    const ShopItemList& getEyeItems();
    const ShopItemList& getBottomItems();  // the mouth list
    const ShopItemList& getTextureItems();

    const ShopItemList& getPowerUpItems() const { return powerUpItems; }
    const ShopItemList& getOtherGoodsItems() const { return otherGoodsItems; }

    // Loads level file index + 1 as the current level; a missing or broken file keeps the old.
    // Returns whether a new level was loaded.
    bool parseLevel(int index);
    /// Makes the level at the 0-based `index` the one being played: its index, its number
    /// (index + 1), the stage of its record and its board. False, changing nothing, when the
    /// level cannot be loaded.
    bool selectLevel(int index);
    std::shared_ptr<const Entity_Level> getCurrentLevel() const { return currentLevel; }

    int currentStage = 1;
    std::string labelFont = "fonts/VTC-GarageSale.ttf";
    std::string gemFont = "fonts/gem_mainqz7.fnt";
    std::string lifeFont = "fonts/life_mainqz7.fnt";
    std::string scoreFont = "fonts/scoreqz7.fnt";
    std::string titleFont = "fonts/tittle_startqz7.fnt";
    std::string newsFont = "fonts/newsqz7.fnt";
    std::string shopItemTitleFont = "fonts/shopitemtitleqz7.fnt";
    std::string shopItemDescFont = "fonts/shopitemdescqz7.fnt";
    bool dontRate = false;
    int shopMode = 0;  // 0 the tabbed shop, 2 the elixir only
    int bonusToShow = 0;
    std::string currentStageKey = "land";
    std::vector<std::string> stageNames;
    std::vector<std::string> tips;
    std::vector<std::string> stageKeys;
    bool isLogin = false;
    bool startFromMap = false;
    int currentLevelIndex = 0;
    int currentLevelNumber = 0;  // the number players see, counted from 1
    // Set by whoever plays a recorded attempt through the screens (the headless player): the
    // seed of the next attempt the gameplay screen starts, instead of a fresh one. Taken once.
    std::optional<long> nextAttemptSeed;
    std::shared_ptr<Entity_MarbleCharacter> editedCharacter;

    ShopItemList powerUpItems;
    ShopItemList otherGoodsItems;
    ShopItemList topItems;
    ShopItemList eyeItems;
    ShopItemList mouthItems;
    ShopItemList textureItems;

    std::shared_ptr<const Entity_Level> currentLevel;

private:
    void buildShopCatalogue();
    ShopItemList& withoutOwned(ShopItemList& list, int accessoryType);
};
