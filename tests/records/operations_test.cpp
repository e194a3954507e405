/*
 * Runs the user record's operations on gems, counters, power-ups and marbles, and checks the
 * values in memory and often the JSON they have stored. The tests read the stored text without
 * calling saveData(), so the saving done by the operation is itself under test. An operation such
 * as shoot() also recounts stars and finished levels from the level records and unlocks
 * achievements. Table-driven tests reset the record before each case so that counts don't add up
 * across cases.
 */
#include <rapidjson/document.h>

#include <functional>

#include "RecordsFixture.h"

TEST_F(RecordsTest, GemsCountTowardsTotalsAndTheirColour) {
    struct Case {
        int color;
        std::array<int32_t, 4> byColor;
    };
    // Colours 0 and 3 are the ends of the valid range, 4 and -1 lie just outside it. An unknown
    // colour still adds to the current and lifetime totals but must touch none of the four slots.
    for (const Case& c :
         std::vector<Case>{{0, {5, 0, 0, 0}}, {3, {0, 0, 0, 5}}, {4, {0, 0, 0, 0}}, {-1, {}}}) {
        // The next user() starts from new-player values and does not read the settings by itself.
        // If it did, the second case would begin at the stored 5005 and reach 5010.
        Entity_UserData::resetForTests();
        Entity_UserData& record = user();
        record.gotGem(c.color, 5);
        EXPECT_EQ(record.currentGem, 5005) << c.color;
        EXPECT_EQ(record.lifeTimeGem, 5) << c.color;
        EXPECT_EQ(record.lifeTimeGemByColor, c.byColor) << c.color;
        EXPECT_NE(storedRecordJson().find("\"currentGem\":5005"), std::string::npos) << c.color;
    }
}

// Each counter starts 647 below the largest 32-bit value, so adding 1000 or 5000 would overflow,
// which is undefined for signed integers. The sum has to be limited before it is stored.
TEST_F(RecordsTest, CountersStopAtTheTopOfTheirRange) {
    Entity_UserData& record = loadFromJson(
        R"({"currentGem":2147483000,"lifeTimeGem":2147483000,"playingTime":2147483000})");
    record.gotGem(2, 1000);
    record.addPlayingTime(5000);
    EXPECT_EQ(record.currentGem, 2147483647);
    EXPECT_EQ(record.lifeTimeGem, 2147483647);
    EXPECT_EQ(record.playingTime, 2147483647);
}

TEST_F(RecordsTest, EachCounterOperationSavesItsCounter) {
    struct Case {
        const char* key;
        std::function<void(Entity_UserData&)> operation;
        int expected;
    };
    // Expected values follow from a new player's record: most counters start at 0, while
    // arrowCount counts down from 50 to 49. The speed of 42 is stored because it beats 0.
    const std::vector<Case> cases = {
        {"deathCount", [](Entity_UserData& u) { u.dead(); }, 1},
        {"shootCount", [](Entity_UserData& u) { u.shoot(); }, 1},
        {"marbleSavedCount", [](Entity_UserData& u) { u.marbleSaved(3); }, 3},
        {"powerUpUsedCount", [](Entity_UserData& u) { u.usePowerUp(Entity_PowerUp::Bom); }, 1},
        {"playingTime", [](Entity_UserData& u) { u.addPlayingTime(61000); }, 61000},
        {"startButtonPressedCount", [](Entity_UserData& u) { u.startClicked(); }, 1},
        {"shareCount", [](Entity_UserData& u) { u.share(); }, 1},
        {"obstacleDestroyedCount", [](Entity_UserData& u) { u.destroyObstacle(); }, 1},
        {"topSpeed", [](Entity_UserData& u) { u.setTopSpeed(42); }, 42},
        {"arrowCount", [](Entity_UserData& u) { u.useArrow(); }, 49},
    };
    for (const Case& c : cases) {
        Entity_UserData::resetForTests();
        c.operation(user());
        rapidjson::Document stored;
        stored.Parse(storedRecordJson().c_str());
        // Looking up a member needs an object, so unreadable stored text has to end the test here,
        // with the key named.
        ASSERT_TRUE(stored.IsObject()) << c.key;
        EXPECT_EQ(stored[c.key].GetInt(), c.expected) << c.key;
    }
}

// A shot saves the record and the achievement it unlocks in one write of the settings file,
// under the two keys they always had, each readable on its own.
TEST_F(RecordsTest, ACounterAndTheAchievementItUnlocksReachTheFileInOneWrite) {
    Entity_AllAchievement::getInstace();  // stores the default catalogue on first use
    // Taken after the catalogue has been stored, or that write would be counted as part of the
    // shot.
    const size_t before = settings().writeCount();
    user().shoot();
    EXPECT_EQ(settings().writeCount(), before + 1);

    // A second settings object on the same file shows what reached the disk, not what settings()
    // holds in memory.
    engine::UserDefault reread(settings().file());
    EXPECT_EQ(reread.getStringForKey("userdata"), user().encodedSaveText());
    const std::string achievements = Base64::decode(reread.getStringForKey("acvdata"));
    // One unbroken piece of text from name to flag, so the flag found belongs to this achievement.
    // Its requirement of 1 is met by a single shot.
    EXPECT_NE(achievements.find("\"acv_name\":\"First Shooter\",\"acv_desc\":\"Shoot Vorpelin 1 "
                                "times\",\"acv_type\":8,\"acv_req\":1,\"acv_is_achieved\":true"),
              std::string::npos);
    // Both objects are dropped so that the values below must come from the settings. The record
    // needs an explicit loadData(), whereas the achievements restore their state when first
    // fetched.
    Entity_AllAchievement::resetForTests();
    Entity_UserData::resetForTests();
    user().loadData();
    EXPECT_EQ(user().shootCount, 1);
    EXPECT_TRUE(Entity_AllAchievement::getInstace()->getAllAchievements().at(35)->achieved);
}

// A new player owns one of each of four power-ups. Using an unknown pid raises the used count but
// creates no entry; adding one appends it. Shadow goes from 1 to 3.
TEST_F(RecordsTest, PowerUpsAreCountedPerPid) {
    Entity_UserData& record = user();
    record.usePowerUp(Entity_PowerUp::Bom);
    EXPECT_EQ(record.getPowerUpCount(Entity_PowerUp::Bom), 0);
    EXPECT_EQ(record.powerUps.size(), 4u);  // a used-up power-up keeps its record

    record.usePowerUp(9);
    EXPECT_EQ(record.powerUpUsedCount, 2);
    EXPECT_EQ(record.getPowerUpCount(9), 0);
    EXPECT_EQ(record.powerUps.size(), 4u);

    record.addPowerUp(Entity_PowerUp::Shadow, 2);
    record.addPowerUp(9, 5);
    EXPECT_EQ(record.getPowerUpCount(Entity_PowerUp::Shadow), 3);
    ASSERT_EQ(record.powerUps.size(), 5u);
    EXPECT_EQ(record.powerUps.back(), (Entity_PowerUp{9, 5}));
}

TEST_F(RecordsTest, TopSpeedIsOnlyStoredWhenItIsARecord) {
    Entity_UserData& record = user();
    record.setTopSpeed(10);
    // Unsaved in-memory changes show whether the next call saved and refreshed.
    record.shootCount = 1;
    record.setTopSpeed(10);
    record.setTopSpeed(3);
    EXPECT_EQ(record.topSpeed, 10);
    EXPECT_EQ(storedRecordJson().find("\"shootCount\":1"), std::string::npos);
    EXPECT_TRUE(toasts_.empty());

    record.setTopSpeed(11);
    // The comma ends the number, so 10 or 12 would not pass for 1. The absence check above leaves
    // it out and so rules out those as well.
    EXPECT_NE(storedRecordJson().find("\"shootCount\":1,"), std::string::npos);
    EXPECT_EQ(toasts_.size(), 1u);  // "First Shooter"
}

// The planted 999 and 9s must be replaced, not added to. Stars come to 3 + 1 + 2 + 3 + 1 = 10.
// Finished levels are grouped by the st field, not by index: index 40 would belong to stage 3, but
// its st of 7 keeps it out of every slot.
TEST_F(RecordsTest, DerivedCountersFollowTheLevelRecords) {
    Entity_UserData& record = user();
    record.starCount = 999;
    record.levelFinishedCount = {9, 9, 9, 9};
    record.levels[0].s = 3;
    record.levels[5].s = 1;
    record.levels[25].s = 2;
    record.levels[79].s = 3;
    record.levels[40].st = 7;  // a stage outside 1 to 4 adds stars but no finished level
    record.levels[40].s = 1;
    record.shoot();
    EXPECT_EQ(record.starCount, 10);
    EXPECT_EQ(record.levelFinishedCount, (std::array<int32_t, 4>{2, 1, 0, 1}));
}

// The cid is the size of the collection before the marble is added, and creating a marble saves
// the record at once.
TEST_F(RecordsTest, NewMarblesAreNumberedByTheirPlaceInTheCollection) {
    Entity_UserData& record = user();
    auto first = record.createNewMarble();
    auto second = record.createNewMarble();
    EXPECT_EQ(first->cid, 0);
    EXPECT_EQ(second->cid, 1);
    EXPECT_EQ(second->cn, "");
    EXPECT_FALSE(second->top || second->eye || second->mouth || second->texture);
    EXPECT_NE(storedRecordJson().find("\"savedMarbleCharacters\":[{\"cid\":0,"), std::string::npos);

    record.setActiveCharacter(second);
    EXPECT_EQ(record.activeCharacter, second);
    // Null is ignored rather than clearing the active character, so the record still has one to
    // dereference.
    record.setActiveCharacter(nullptr);
    EXPECT_EQ(record.activeCharacter, second);
}

// The order differs from the saved JSON, which writes top, eye, mouth, texture. An empty slot
// gives 0, so there are always four numbers; the four different ids in the last check would reveal
// a swap.
TEST(MarbleCharacterTest, UrlPatternListsEyeMouthTopTexture) {
    Entity_MarbleCharacter character;
    EXPECT_EQ(character.getUrlPattern(), "0.0.0.0");
    character.eye = Entity_Accessories{3, Entity_Accessories::Eye};
    character.texture = Entity_Accessories{12, Entity_Accessories::Texture};
    EXPECT_EQ(character.getUrlPattern(), "3.0.0.12");
    character.top = Entity_Accessories{9, Entity_Accessories::Top};
    character.mouth = Entity_Accessories{29, Entity_Accessories::Mouth};
    EXPECT_EQ(character.getUrlPattern(), "3.29.9.12");
}
