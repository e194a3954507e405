/*
 * Feeds stored text to the user record's loader and checks what the record holds afterwards. Some
 * tests write raw text under the "userdata" setting and load that, others hand JSON to
 * loadFromJson; both get back a reference to the loaded record and compare it with literals or
 * with a new player's JSON. Text that can't be read leaves the new-player values, while a readable
 * object is taken field by field, with missing or misshapen fields read as 0 or empty. Levels,
 * mini games and the active character fall back to defaults instead.
 */
#include "RecordsFixture.h"

namespace {

// The values a new player starts with, as saved text; loading bad input must give exactly this.
std::string newPlayerText() {
    // Built as a local object rather than taken from user(), so the expected text doesn't come
    // from the record that has just been loaded.
    Entity_UserData fresh;
    return fresh.convertAllToJson();
}

}  // namespace

TEST_F(RecordsTest, UnreadableStoredRecordsKeepTheNewPlayerValues) {
    struct Case {
        const char* what;
        std::string stored;
    };
    // The cases fail at different steps: no text, text whose first character is foreign to base64
    // and so decodes to nothing, JSON cut off after a member, and valid JSON whose root is not an
    // object. The cut-off one carries life 3 while a new player has 5, so taking over fields
    // before the parse has succeeded would show here.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"not base64", "!!!!****"},
        {"base64 of garbage", Base64::encode("{\"life\":3,")},
        {"a JSON array", Base64::encode("[1,2,3]")},
        {"a JSON string", Base64::encode("\"life\"")},
    };
    // Starts before the loop so that messages from the loads are there for the check after it,
    // which is made once for all the cases.
    captureLog();
    for (const Case& c : cases) {
        settings().setStringForKey("userdata", c.stored);
        Entity_UserData& record = loadStored();
        EXPECT_EQ(record.convertAllToJson(), newPlayerText()) << c.what;
    }
    EXPECT_TRUE(logged("userdata"));
}

TEST_F(RecordsTest, WrongShapesReadAsMissingAndNeverCrash) {
    // The root is an object, so the load goes ahead and judges each member by itself. A number in
    // quotes, a fraction or a value above 2147483647 is not converted, rounded or clamped: "5"
    // gives life 0, 1.5 gives shootCount 0 and 99999999999 gives lifeTimeGem 0.
    Entity_UserData& record = loadFromJson(
        R"({"life":"5","currentGem":{"a":1},"lifeTimeGem":99999999999,"fl":-4,)"
        R"("lifeTimeGemByColor":[1,2],"levelFinishedCount":[1,2,3,4,5,6],"shootCount":1.5,)"
        R"("accessories":{"aid":1},"powerUps":[7,null,{"pid":"x","pc":2}],)"
        R"("activeCharacter":{"cid":3,"t":5,"e":{"aid":4,"at":1},"m":null},)"
        R"("savedMarbleCharacters":[null,[],{"cid":9}],"levels":"none","miniGamesScore":[{"mgActive":1}]})");
    EXPECT_EQ(record.life, 0);
    EXPECT_EQ(record.currentGem, 0);
    EXPECT_EQ(record.lifeTimeGem, 0);
    // A well-formed integer that reads 0 because it is negative. This is not a rule for every
    // field: lastLifeRegen keeps a negative value through a save and load.
    EXPECT_EQ(record.fl, 0);
    EXPECT_EQ(record.shootCount, 0);
    EXPECT_EQ(record.arrowCount, 0);  // missing reads 0, not the new-player 50
    // Arrays are fitted to four slots: [1,2] is filled up with zeros, and the six numbers of
    // levelFinishedCount lose their last two.
    EXPECT_EQ(record.lifeTimeGemByColor, (std::array<int32_t, 4>{1, 2, 0, 0}));
    // The stored counts are kept although all the levels here are unplayed, so loading does not
    // recount them.
    EXPECT_EQ(record.levelFinishedCount, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(record.accessories.empty());
    // List elements that are not objects are dropped, so the third one moves to index 0. A bad
    // field inside a kept element reads 0 and does not cost the element.
    ASSERT_EQ(record.powerUps.size(), 1u);
    EXPECT_EQ(record.powerUps[0], (Entity_PowerUp{0, 2}));
    EXPECT_EQ(record.activeCharacter->cid, 3);
    EXPECT_EQ(record.activeCharacter->cn, "");
    EXPECT_FALSE(record.activeCharacter->top.has_value());
    ASSERT_TRUE(record.activeCharacter->eye.has_value());
    EXPECT_EQ(record.activeCharacter->eye->aid, 4);
    ASSERT_EQ(record.savedMarbleCharacters.size(), 1u);
    EXPECT_EQ(record.savedMarbleCharacters[0]->cid, 9);
    ASSERT_EQ(record.miniGamesScore.size(), 1u);
    EXPECT_FALSE(record.miniGamesScore[0]->mgActive);
    // A record without levels still offers all 80, unplayed, so the stage map has a level to play.
    ASSERT_EQ(record.levels.size(), 80u);
    // Default levels are numbered index + 1 with stage index / 20 + 1, so index 79 gives level 80
    // in stage 4.
    EXPECT_EQ(record.levels[79].n, 80);
    EXPECT_EQ(record.levels[79].st, 4);
}

// An integer outside the range moves to the nearer bound: -2 becomes 0 and 400 becomes 5.
TEST_F(RecordsTest, LifeIsKeptWithinZeroToFive) {
    for (auto [stored, loaded] :
         std::vector<std::pair<int, int>>{{-2, 0}, {0, 0}, {3, 3}, {5, 5}, {400, 5}}) {
        Entity_UserData& record = loadFromJson("{\"life\":" + std::to_string(stored) + "}");
        EXPECT_EQ(record.life, loaded) << stored;
    }
}

TEST_F(RecordsTest, BonusFieldsAreReadOnlyWhenPresent) {
    Entity_UserData& without = loadFromJson(R"({"life":5})");
    EXPECT_EQ(without.dayMilis, 0);
    EXPECT_EQ(without.bonusCount, 0);
    Entity_UserData& with = loadFromJson(R"({"dayMilis":19000,"bonusCount":6})");
    EXPECT_EQ(with.dayMilis, 19000);
    EXPECT_EQ(with.bonusCount, 6);
}

// An empty array counts as none stored and brings the four defaults. One stored game is enough to
// turn them off: a list of two stays at two and is not filled up.
TEST_F(RecordsTest, MiniGamesAreDefaultedOnlyWhenNoneAreStored) {
    Entity_UserData& none = loadFromJson(R"({"miniGamesScore":[]})");
    ASSERT_EQ(none.miniGamesScore.size(), 4u);
    EXPECT_EQ(none.miniGamesScore[0]->mgTitle, "Keep Running 1");
    EXPECT_EQ(none.miniGamesScore[0]->mgPriceGem, 500);

    Entity_UserData& two = loadFromJson(
        R"({"miniGamesScore":[{"mgId":2,"mgScore":7,"mgTitle":"B","mgDesc":"d","mgPriceGem":3,"mgActive":true},)"
        R"({"mgId":4}]})");
    ASSERT_EQ(two.miniGamesScore.size(), 2u);
    EXPECT_EQ(two.miniGamesScore[0]->mgScore, 7);
    EXPECT_EQ(two.miniGamesScore[0]->mgDesc, "d");
    EXPECT_TRUE(two.miniGamesScore[0]->mgActive);
    EXPECT_EQ(two.miniGamesScore[1]->mgId, 4);
}

// The at value picks the list, and stored order is kept within it: aid 2 comes before aid 1. An
// accessory with the unknown type 9 stays in the full collection but appears in no type list.
TEST_F(RecordsTest, AccessoriesAreSortedIntoTheirTypeListsOnLoad) {
    Entity_UserData& record = loadFromJson(
        R"({"accessories":[{"aid":2,"at":0},{"aid":5,"at":2},{"aid":1,"at":0},{"aid":3,"at":9}]})");
    EXPECT_EQ(record.accessories.size(), 4u);
    ASSERT_EQ(record.accessoriesOfType(0).size(), 2u);
    EXPECT_EQ(record.accessoriesOfType(0)[1].aid, 1);
    EXPECT_EQ(record.accessoriesOfType(2).size(), 1u);
    EXPECT_TRUE(record.accessoriesOfType(1).empty());
    EXPECT_TRUE(record.accessoriesOfType(9).empty());
}

// Only the four slots decide the match, not cid or name: saved character 0 shares cid 0 but wears
// another top. Characters 1 and 2 both match, and the first one wins.
TEST_F(RecordsTest, ActiveCharacterDressedLikeASavedOneBecomesThatSavedObject) {
    Entity_UserData& record = loadFromJson(
        R"({"activeCharacter":{"cid":0,"cn":"Vorpelin","t":{"aid":2,"at":0},"e":null,"m":null,"tex":null},)"
        R"("savedMarbleCharacters":[)"
        R"({"cid":0,"cn":"","t":{"aid":3,"at":0},"e":null,"m":null,"tex":null},)"
        R"({"cid":1,"cn":"","t":{"aid":2,"at":0},"e":null,"m":null,"tex":null},)"
        R"({"cid":2,"cn":"","t":{"aid":2,"at":0},"e":null,"m":null,"tex":null}]})");
    ASSERT_EQ(record.savedMarbleCharacters.size(), 3u);
    // Compares the shared pointers, not their contents, so a mouth set through the active
    // character must also appear on the saved one.
    EXPECT_EQ(record.activeCharacter, record.savedMarbleCharacters[1]);
    record.activeCharacter->mouth = Entity_Accessories{4, Entity_Accessories::Mouth};
    EXPECT_EQ(record.savedMarbleCharacters[1]->mouth->aid, 4);

    // Replacing the shared active character leaves the saved one alive and intact.
    record.setActiveCharacter(std::make_shared<Entity_MarbleCharacter>());
    EXPECT_EQ(record.savedMarbleCharacters[1]->mouth->aid, 4);
    // A count of 1 means the record has given up its share and the list is the sole owner.
    EXPECT_EQ(record.savedMarbleCharacters[1].use_count(), 1);
}

// Each saved character differs in one slot that is filled on one side only: the first has an extra
// mouth, the second lacks the eye. With no match the active character stays its own object and
// keeps its name.
TEST_F(RecordsTest, ActiveCharacterMatchingNeedsEverySlotToAgree) {
    Entity_UserData& record = loadFromJson(
        R"({"activeCharacter":{"cid":0,"cn":"V","t":null,"e":{"aid":1,"at":1},"m":null,"tex":null},)"
        R"("savedMarbleCharacters":[{"cid":0,"cn":"","t":null,"e":{"aid":1,"at":1},"m":{"aid":1,"at":2},"tex":null},)"
        R"({"cid":1,"cn":"","t":null,"e":null,"m":null,"tex":null}]})");
    EXPECT_NE(record.activeCharacter, record.savedMarbleCharacters[0]);
    EXPECT_NE(record.activeCharacter, record.savedMarbleCharacters[1]);
    EXPECT_EQ(record.activeCharacter->cn, "V");
}

// Null or an array counts as missing, so the whole default hero stays. An object that merely lacks
// a name is accepted, and its name reads as empty.
TEST_F(RecordsTest, MissingActiveCharacterKeepsTheNewPlayerHero) {
    for (const char* json :
         {R"({"life":1})", R"({"activeCharacter":null})", R"({"activeCharacter":[1]})"}) {
        Entity_UserData& record = loadFromJson(json);
        ASSERT_TRUE(record.activeCharacter) << json;
        EXPECT_EQ(record.activeCharacter->cn, "Vorpelin") << json;
    }
}
