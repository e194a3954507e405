/*
 * Pins down the saved form of the user record: its base64 coding, the exact JSON text, when it is
 * written and whether it survives a load. The record becomes JSON, then base64, and is stored
 * under "userdata" in the settings file. Many checks compare literal text, so a changed key, order
 * or space fails even where the JSON means the same. The round-trip tests save, load and save
 * again, then compare the two stored texts.
 */
#include <rapidjson/document.h>

#include <fstream>
#include <iterator>

#include "RecordsFixture.h"
#include "engine/UserDefault.h"

namespace {

// Parse copies the strings it needs, so the document does not depend on the argument afterwards.
// Bad text raises no exception; callers have to check the result before looking up members.
rapidjson::Document parse(const std::string& json) {
    rapidjson::Document document;
    document.Parse(json.c_str());
    return document;
}

}  // namespace

TEST(Base64Test, EncodesWithPaddingAndDecodesUpToTheFirstForeignCharacter) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // One leftover byte gives two characters and "==", two give three and "=", and three need no
    // padding. The last case covers a zero byte and the characters "/" and "+"; it passes its
    // length because a plain C string would end at the zero.
    for (const Case& c : std::vector<Case>{{"", ""},
                                           {"f", "Zg=="},
                                           {"fo", "Zm8="},
                                           {"foo", "Zm9v"},
                                           {"foob", "Zm9vYg=="},
                                           {std::string("\xff\x00\xfe", 3), "/wD+"}}) {
        EXPECT_EQ(Base64::encode(c.bytes), c.text);
        EXPECT_EQ(Base64::decode(c.text), c.bytes);
    }
    // Padding ends the decoding just as a foreign character does, and what was decoded so far is
    // returned rather than an error. Missing padding is accepted: "Zm9vYg" still gives "foob".
    EXPECT_EQ(Base64::decode("Zm9v=Zm9v"), "foo");
    EXPECT_EQ(Base64::decode("Zm9v!Zm9v"), "foo");
    EXPECT_EQ(Base64::decode("Zm9v Zm9v"), "foo");
    EXPECT_EQ(Base64::decode("Zm9vYg"), "foob");
    EXPECT_EQ(Base64::decode("!!!!"), "");
}

TEST_F(RecordsTest, NewPlayerRecordWritesNothingUntilItsFirstChange) {
    user().loadData();
    // The fallback text tells a key that was never written from one that holds an empty string.
    EXPECT_EQ(settings().getStringForKey("userdata", "<none>"), "<none>");
    user().useArrow();
    EXPECT_NE(settings().getStringForKey("userdata", "<none>"), "<none>");
}

// Reading a record is no change: the stored text and the file stay as they were, even when
// the text is not in the form this version writes.
TEST_F(RecordsTest, LoadingAStoredRecordWritesNothing) {
    // The extra spaces, the different key order and the many absent fields mean that saving this
    // record again would give other text, so a hidden save during the load can't go unnoticed.
    const std::string json =
        R"({ "fl": 3, "life": 2, "currentGem": 70, "lastLifeRegen": 5, "lifeTiming": 9,)"
        R"( "levels": [ {"n": 1, "s": 3, "sc": 200, "st": 1} ] })";
    tracker();  // the achievements store their own list when they are first made
    settings().setStringForKey("userdata", Base64::encode(json));
    // The text must be on disk before the file is read for comparison, or a later flush would look
    // like a change made by the load.
    ASSERT_TRUE(settings().flush());
    // Reads the raw bytes, without the settings class, so that any difference in the file counts.
    auto fileText = [&] {
        std::ifstream in(settings().file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = fileText();
    Entity_UserData& record = loadStored();
    // Shows that the stored record was really taken in; a load that did nothing would leave the
    // file unchanged too.
    ASSERT_EQ(record.fl, 3);
    ASSERT_EQ(record.levels[0].sc, 200);
    EXPECT_EQ(Base64::decode(settings().getStringForKey("userdata")), json);
    EXPECT_EQ(fileText(), before);
}

TEST_F(RecordsTest, FirstSaveTextStartsAsTheGameHasAlwaysWrittenIt) {
    user().saveData();
    const std::string json = storedRecordJson();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(json.rfind("{\"life\":5,\"lastLifeRegen\":0,\"lifeTiming\":0,\"currentGem\":5000,"
                         "\"lifeTimeGem\":0,\"fl\":0,\"lifeTimeGemByColor\":[0,0,0,0],",
                         0),
              0u)
        << json.substr(0, 200);
    // The spacing is part of the format: top-level members have no space after the comma, while
    // most nested ones do. So are the odd spelling of lifetimeGemSpent, with a small t, and the
    // power-up order 1, 3, 4, 2.
    EXPECT_NE(
        json.find(",\"lifetimeGemSpent\":0,\"deathCount\":0,\"playingTime\":0,"
                  "\"startButtonPressedCount\":0,\"shareCount\":0,\"shootCount\":0,"
                  "\"powerUpUsedCount\":0,\"arrowCount\":50,\"levelFinishedCount\":[0,0,0,0],"
                  "\"starCount\":0,\"obstacleDestroyedCount\":0,\"revivedCount\":0,"
                  "\"marbleSavedCount\":0,\"topSpeed\":0,\"maxSavedCharacter\":36,"
                  "\"activeCharacter\":{\"cid\":0,\"cn\":\"Vorpelin\", \"t\":null, \"e\":null, "
                  "\"m\":null, \"tex\":null},\"dayMilis\":0,\"bonusCount\":0,\"accessories\":[],"
                  "\"powerUps\":[{\"pid\":1, \"pc\":1},{\"pid\":3, \"pc\":1},{\"pid\":4, \"pc\":1},"
                  "{\"pid\":2, \"pc\":1}],\"savedMarbleCharacters\":[],\"miniGamesScore\":["
                  "{\"mgId\":1, \"mgScore\":0, \"mgTitle\":\"Keep Running 1\", \"mgDesc\":\"\", "
                  "\"mgPriceGem\":500, \"mgActive\":false},"),
        std::string::npos)
        << json.substr(0, 900);
    EXPECT_NE(json.find(",\"levels\":[{\"n\":1, \"s\":0, \"sc\":0, \"st\":1},{\"n\":2, "),
              std::string::npos);
    // The one key this version adds comes last, where older versions never look.
    EXPECT_TRUE(
        json.ends_with(",{\"n\":80, \"s\":0, \"sc\":0, \"st\":4}],\"lastLifeRegenEpochMs\":0}"));

    // The fragments above don't prove that the text as a whole is valid JSON, so it is parsed as
    // well.
    rapidjson::Document document = parse(json);
    ASSERT_TRUE(document.IsObject());
    EXPECT_EQ(document["powerUps"].Size(), 4u);
    EXPECT_EQ(document["miniGamesScore"].Size(), 4u);
    ASSERT_EQ(document["levels"].Size(), 80u);
    for (rapidjson::SizeType i = 0; i < 80; ++i) {
        EXPECT_EQ(document["levels"][i]["n"].GetInt(), int(i) + 1);
        // Twenty levels make a stage: index 19 gives stage 1, index 20 gives stage 2 and index 79
        // gives stage 4.
        EXPECT_EQ(document["levels"][i]["st"].GetInt(), int(i) / 20 + 1);
    }
    EXPECT_EQ(document["miniGamesScore"][3]["mgPriceGem"].GetInt(), 3000);
}

// Neither saveData() nor flush() is called here, so gotGem alone has to bring the record to disk.
TEST_F(RecordsTest, SavedRecordReachesTheSettingsFileOnDisk) {
    user().gotGem(1, 10);
    const std::string stored = settings().getStringForKey("userdata");
    engine::UserDefault reopened(settings().file());
    EXPECT_EQ(reopened.getStringForKey("userdata"), stored);
    EXPECT_EQ(stored, user().encodedSaveText());
}

// Fills lists, optional slots, a negative number and a flag, so that the comparison covers more
// than default values.
TEST_F(RecordsTest, SaveLoadSaveIsByteIdentical) {
    Entity_UserData& record = user();
    record.gotGem(3, 30);
    record.addAccessories({2, Entity_Accessories::Top});
    record.addAccessories({7, Entity_Accessories::Eye});
    record.addPowerUp(Entity_PowerUp::Bom, 3);
    auto saved = record.createNewMarble();
    saved->eye = Entity_Accessories{7, Entity_Accessories::Eye};
    // The active character wears only a top and the saved one only an eye, so the load keeps them
    // apart. If they matched, the active one would become the saved object with its empty name,
    // and the second text would differ.
    record.activeCharacter->top = Entity_Accessories{2, Entity_Accessories::Top};
    record.levels[0].s = 3;
    record.levels[0].sc = 420;
    record.lastLifeRegen = -123456789;
    record.miniGamesScore[1]->mgActive = true;
    // The fields above were assigned directly, which saves nothing, so the record has to be saved
    // explicitly.
    record.saveData();
    const std::string first = settings().getStringForKey("userdata");

    Entity_UserData& reloaded = loadStored();
    reloaded.saveData();
    EXPECT_EQ(settings().getStringForKey("userdata"), first);
    // Equal texts alone would not reveal a value already lost in the first save, so some contents
    // are checked as well.
    EXPECT_EQ(reloaded.lastLifeRegen, -123456789);
    EXPECT_EQ(reloaded.accessoriesOfType(Entity_Accessories::Eye).size(), 1u);
    EXPECT_NE(
        Base64::decode(first).find("\"accessories\":[{\"aid\":2, \"at\":0},{\"aid\":7, \"at\":1}]"),
        std::string::npos);
    EXPECT_NE(
        Base64::decode(first).find("\"savedMarbleCharacters\":[{\"cid\":0,\"cn\":\"\", \"t\":null, "
                                   "\"e\":{\"aid\":7, \"at\":1}, \"m\":null, \"tex\":null}]"),
        std::string::npos);
}

TEST_F(RecordsTest, NamesWithQuotesFromATamperedSaveStillRoundTrip) {
    // The escapes in the raw string are for the JSON parser; the name itself holds a quote, a
    // backslash and a line break. Saving has to escape them again, since a bare quote would end
    // the string early and make the record unreadable.
    Entity_UserData& record =
        loadFromJson(R"({"life":3,"activeCharacter":{"cid":1,"cn":"a\"b\\c\n"}})");
    EXPECT_EQ(record.activeCharacter->cn, "a\"b\\c\n");
    record.saveData();
    const std::string first = settings().getStringForKey("userdata");
    Entity_UserData& reloaded = loadStored();
    EXPECT_EQ(reloaded.activeCharacter->cn, "a\"b\\c\n");
    // Unreadable text would have left a new player's 5 here, so 3 shows that the saved record was
    // accepted.
    EXPECT_EQ(reloaded.life, 3);
    reloaded.saveData();
    EXPECT_EQ(settings().getStringForKey("userdata"), first);
}
