/*
 * Checks the shop lists, stage names, tips and hint texts held by the GlobalVariable singleton,
 * then the random and number helpers in Function. The fixture prepares a user record first,
 * because hints and shop lists depend on its gems, lives and owned accessories. Tests change that
 * record and then ask the catalogue again, so each expected text or list size follows from the
 * state set just before it. Sampling tests depend on a fixed lrand48 seed, so their results repeat
 * from run to run.
 */
#include <cstdlib>
#include <map>
#include <set>

#include "../support/RandomDraws.h"
#include "Function.h"
#include "RecordsFixture.h"

class CatalogueTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        user();
        // A fixed seed makes the sampling loops below see the same draws on every run; without it
        // their coverage checks would depend on chance.
        srand48(20240601);
    }
    GlobalVariable& catalogue() { return *GlobalVariable::getInstance(); }
};

TEST_F(CatalogueTest, CreationValues) {
    GlobalVariable& global = catalogue();
    EXPECT_EQ(global.currentStage, 1);
    EXPECT_EQ(global.getCurrentStageName(), "Vorpelin Forest");
    EXPECT_EQ(global.getStageName(3), "Dedade Vero");
    EXPECT_EQ(global.getStageName(4), "Vidor Uvar");
    // Stage numbers start at 1, so 0 names no stage and gives an empty string instead of the first
    // name.
    EXPECT_EQ(global.getStageName(0), "");
    EXPECT_EQ(global.stageKeys, (std::vector<std::string>{"land", "desert", "ice", "future"}));
    EXPECT_EQ(global.currentStageKey, "land");
    EXPECT_EQ(global.labelFont, "fonts/VTC-GarageSale.ttf");
    EXPECT_EQ(global.titleFont, "fonts/tittle_startqz7.fnt");
    EXPECT_EQ(global.shopItemDescFont, "fonts/shopitemdescqz7.fnt");
    EXPECT_FALSE(global.dontRate);
    EXPECT_FALSE(global.isLogin);
    EXPECT_FALSE(global.startFromMap);
    EXPECT_EQ(global.shopMode, 0);
    EXPECT_EQ(global.bonusToShow, 0);
    EXPECT_EQ(global.currentLevelIndex, 0);
    EXPECT_EQ(global.currentLevelNumber, 0);
    EXPECT_EQ(global.editedCharacter, nullptr);
    ASSERT_EQ(global.tips.size(), 13u);
    EXPECT_EQ(global.tips[0], "Use \"Invisible\" to pass through all obstacles.");
    EXPECT_EQ(global.tips[12], ".");

    global.setTerrain(2);
    EXPECT_EQ(global.getCurrentStageName(), "Vidir Oruziz");
}

TEST_F(CatalogueTest, StoredFlagsAreReadAtCreation) {
    // Both flags must be stored before the first catalogue() call in this test, since the values
    // are picked up when the object is created.
    settings().setBoolForKey("dontrate", true);
    settings().setBoolForKey("islogin", true);
    EXPECT_TRUE(catalogue().dontRate);
    EXPECT_TRUE(catalogue().isLogin);
}

TEST_F(CatalogueTest, ShopCatalogueHoldsEveryItem) {
    GlobalVariable& global = catalogue();
    ASSERT_EQ(global.powerUpItems.size(), 4u);
    // Columns are code, name, gem price and power-up type. The type does not follow the shop
    // position: the third entry has type 4 and the fourth has type 2, so neither can be computed
    // from the other.
    const std::vector<std::tuple<const char*, const char*, float, int>> powerUps = {
        {"powerup_1", "Invisible", 200, 1},
        {"powerup_2", "Force Energy", 500, 3},
        {"powerup_3", "Bom", 500, 4},
        {"powerup_4", "Shadow", 600, 2}};
    for (size_t i = 0; i < powerUps.size(); ++i) {
        const Entity_ShopItem& item = *global.powerUpItems[i];
        EXPECT_EQ(item.id, int(i) + 1);
        EXPECT_EQ(item.type, 4);
        EXPECT_EQ(item.code, std::get<0>(powerUps[i]));
        EXPECT_EQ(item.name, std::get<1>(powerUps[i]));
        EXPECT_EQ(item.gemPrice, std::get<2>(powerUps[i]));
        ASSERT_TRUE(item.powerUp);
        EXPECT_EQ(*item.powerUp, (Entity_PowerUp{std::get<3>(powerUps[i]), 0}));
    }
    EXPECT_EQ(global.powerUpItems[2]->description, "Break it");

    ASSERT_EQ(global.otherGoodsItems.size(), 5u);
    EXPECT_EQ(global.otherGoodsItems[0]->code, "elixir");
    EXPECT_EQ(global.otherGoodsItems[0]->id, 5);
    EXPECT_EQ(global.otherGoodsItems[0]->description, "Refill your life");
    for (int k = 1; k <= 4; ++k) {
        const Entity_ShopItem& item = *global.otherGoodsItems[k];
        // These ids run from 12 to 15, while the last hat is 14 and the first pair of glasses is
        // 15. An id is therefore not unique across lists; the code string tells the items apart.
        EXPECT_EQ(item.id, 11 + k);
        EXPECT_EQ(item.name, "Keep Running " + std::to_string(k));
        EXPECT_EQ(item.description, "Use 5 Bom to keep marble run");
        EXPECT_EQ(item.gemPrice, 5000);
        // Index 0 of this list is the elixir, so item k belongs to score entry k - 1. The item
        // refers to the record's own entry, which is how a purchase can switch that game on.
        EXPECT_EQ(item.miniGame, user().miniGamesScore[k - 1]);
    }

    ASSERT_EQ(global.topItems.size(), 9u);
    EXPECT_EQ(global.topItems[0]->name, "Caplin Hat");
    EXPECT_EQ(global.topItems[8]->id, 14);
    EXPECT_EQ(global.topItems[8]->name, "Polisi Hat");
    EXPECT_EQ(global.topItems[8]->gemPrice, 3000);
    EXPECT_EQ(*global.topItems[8]->accessory, (Entity_Accessories{9, 0}));

    // Describes a list whose entries follow a counting pattern: code and name are a prefix plus
    // the position counted from 1, and ids rise by one from firstId. The list is held by
    // reference, so the catalogue must stay alive while a row is in use.
    struct Generated {
        const ShopItemList& list;
        size_t count;
        int type;
        int firstId;
        const char* code;
        const char* name;
    };
    // Ids are not continuous between lists: glasses end at 15 + 21 = 36 and mouths start at 47,
    // but mouths end at 75 and textures follow directly at 76.
    for (const Generated& g : {Generated{global.eyeItems, 22, 1, 15, "eye_", "Glasses "},
                               Generated{global.mouthItems, 29, 2, 47, "mouth_", "Style "},
                               Generated{global.textureItems, 15, 3, 76, "texture_", "Texture "}}) {
        ASSERT_EQ(g.list.size(), g.count) << g.code;
        for (size_t i = 0; i < g.count; ++i) {
            const Entity_ShopItem& item = *g.list[i];
            const int k = int(i) + 1;
            EXPECT_EQ(item.id, g.firstId + int(i));
            EXPECT_EQ(item.type, g.type);
            EXPECT_EQ(item.code, g.code + std::to_string(k));
            EXPECT_EQ(item.name, g.name + std::to_string(k));
            EXPECT_EQ(item.description, "");
            // Price depends on position only: the first item costs 500, the second to fifth 1500,
            // and the rest 2500, so eye_5 is 1500 and eye_6 is 2500.
            EXPECT_EQ(item.gemPrice, k == 1 ? 500 : k <= 5 ? 1500 : 2500) << item.code;
            EXPECT_EQ(*item.accessory, (Entity_Accessories{k, g.type}));
        }
    }
}

TEST_F(CatalogueTest, OwnedAccessoriesLeaveTheShopOnce) {
    // Ownership arrives in two ways, by purchase and by a direct grant, and both must take the
    // item off sale. The mouth and texture lists keep their full size because nothing of those
    // types is owned.
    user().buyItem(*catalogue().topItems[1]);
    user().addAccessories({3, Entity_Accessories::Eye});
    const ShopItemList& hats = catalogue().getTopItems();
    ASSERT_EQ(hats.size(), 8u);
    for (const auto& hat : hats) EXPECT_NE(hat->name, "Magician Hat");
    // Asking again must not shrink the list further: 9 hats minus the one owned stays 8.
    EXPECT_EQ(catalogue().getTopItems().size(), 8u);
    EXPECT_EQ(catalogue().getEyeItems().size(), 21u);
    EXPECT_EQ(catalogue().getBottomItems().size(), 29u);
    EXPECT_EQ(catalogue().getTextureItems().size(), 15u);
}

TEST_F(CatalogueTest, ElixirListIsTheElixirOnly) {
    ShopItemList elixirs = catalogue().getElixir();
    ASSERT_EQ(elixirs.size(), 1u);
    EXPECT_EQ(elixirs[0]->name, "Elixir");
    EXPECT_EQ(elixirs[0]->gemPrice, 5000);
}

TEST_F(CatalogueTest, NewsVisitsEveryTipAndTheLastOnlyOnARoundedUpDraw) {
    std::map<std::string, int> seen;
    // With 12 reachable tips, 5000 draws give each about 416 hits, so a tip with none points to a
    // wrong range and not to bad luck.
    for (int i = 0; i < 5000; ++i) ++seen[catalogue().getRandomNews()];
    EXPECT_EQ(seen.size(), 12u);
    EXPECT_EQ(seen.count("."), 0u);
    for (size_t i = 0; i + 1 < catalogue().tips.size(); ++i)
        EXPECT_GT(seen[catalogue().tips[i]], 0) << i;

    // The largest lrand48 value, 2^31 - 1, rounds up to 2^31 as a float, so the scaled draw
    // becomes exactly 1.0 and the index becomes 12, the last tip. The second draw is the one to
    // force because Function::random discards its first.
    test_support::makeSecondDrawTheLargest();
    EXPECT_EQ(catalogue().getRandomNews(), ".");
}

TEST_F(CatalogueTest, SuggestionsDependOnGemsAndLives) {
    Entity_UserData& record = user();
    // At 450 gems only Invisible, at 200, is affordable; the next cheapest items cost 500. The
    // random choice then has a single outcome, so repeated calls must agree.
    record.currentGem = 450;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(catalogue().getRandomCanBuyShopItems(),
                  "Use Invisible to help. Available on shop. 200 Gem.");
    }
    record.currentGem = 100;
    EXPECT_EQ(catalogue().getRandomCanBuyShopItems(), "Collect more Gem to buy items.");
    // With a life missing and the elixir's full price in hand, the elixir hint takes precedence
    // over the random ones.
    record.life = 4;
    record.currentGem = 5000;
    EXPECT_EQ(catalogue().getRandomCanBuyShopItems(),
              "Elixir is available on shop. Refill your life.");
    // One gem short of the elixir price, so the choice goes back to random items costing at most
    // 4999.
    record.currentGem = 4999;
    std::set<std::string> texts;
    for (int i = 0; i < 2000; ++i) texts.insert(catalogue().getRandomCanBuyShopItems());
    EXPECT_TRUE(texts.count("Buy Caplin Hat on shop. 500 Gem."));
    EXPECT_TRUE(texts.count("Buy Texture 15 on shop. 2500 Gem."));
    EXPECT_TRUE(texts.count("Use Force Energy to help. Available on shop. 500 Gem."));
    EXPECT_FALSE(texts.count("Buy Elixir on shop. 5000 Gem."));
}

TEST(FunctionTest, RandomDrawsOnceBeforeItsResult) {
    srand48(7);
    // Equal bounds still use up one draw: after reseeding, the value that follows the call matches
    // the second of the sequence. Dropping that draw would shift every later random result.
    EXPECT_EQ(Function::random(5, 5), 5);
    const long afterEqual = lrand48();
    srand48(7);
    lrand48();
    EXPECT_EQ(lrand48(), afterEqual);

    srand48(7);
    const int value = Function::random(10, 20);
    srand48(7);
    lrand48();
    // Scales the second draw to a fraction of the range: a draw of 2^30 gives 0.5, hence int(10 +
    // 5) = 15.
    const float unit = float(lrand48()) * 0x1p-31f;
    EXPECT_EQ(value, int(10.0f + unit * 10.0f));

    srand48(99);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int draw = Function::random(0, 6);
        ASSERT_GE(draw, 0);
        ASSERT_LT(draw, 6);
        seen.insert(draw);
    }
    // Draws are asserted to lie in 0 to 5, so six distinct values means that each one occurred.
    EXPECT_GE(seen.size(), 6u);
}

TEST(FunctionTest, ToStringWritesPlainDecimal) {
    EXPECT_EQ(Function::toString(0), "0");
    EXPECT_EQ(Function::toString(-42), "-42");
    EXPECT_EQ(Function::toString(2147483647), "2147483647");
}
