// Stored records that are hostile or damaged: the game starts fresh as it must, but the text it
// could not read is kept beside the settings before anything overwrites it.
#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <limits>

#include "RecordsFixture.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string nestedArrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

struct Unreadable {
    const char* what;
    std::string stored;
};

std::vector<Unreadable> unreadableTexts(const std::string& validStart) {
    return {
        {"nested 200000 deep", Base64::encode(validStart + nestedArrays(200'000) + "}")},
        {"not base64", "!!!!****"},
        {"base64 of cut JSON", Base64::encode(validStart)},
    };
}

}  // namespace

TEST_F(RecordsTest, AnUnreadableRecordIsKeptAsideBeforeTheFreshStartOverwritesIt) {
    for (const Unreadable& bad : unreadableTexts("{\"life\":3,\"x\":")) {
        SCOPED_TRACE(bad.what);
        std::filesystem::remove(folder_ / "data" / "userdata.corrupt-1");
        settings().setStringForKey("userdata", bad.stored);
        Entity_UserData& record = loadStored();
        EXPECT_EQ(record.convertAllToJson(), Entity_UserData().convertAllToJson());
        record.shoot();
        EXPECT_NE(settings().getStringForKey("userdata"), bad.stored);
        EXPECT_EQ(readFile(folder_ / "data" / "userdata.corrupt-1"), bad.stored);
    }
}

TEST_F(RecordsTest, AnUnreadableAchievementListIsKeptAsideBeforeTheDefaultsReplaceIt) {
    for (const Unreadable& bad : unreadableTexts("[{\"acv_id\":1,\"x\":")) {
        SCOPED_TRACE(bad.what);
        resetSingletons();
        toastInstalled_ = false;
        std::filesystem::remove(folder_ / "data" / "acvdata.corrupt-1");
        settings().setStringForKey("acvdata", bad.stored);
        ASSERT_EQ(tracker().getAllAchievements().size(), 100u);
        EXPECT_NE(settings().getStringForKey("acvdata"), bad.stored);
        EXPECT_EQ(readFile(folder_ / "data" / "acvdata.corrupt-1"), bad.stored);
    }
}

// Only what the game uses is loaded, so a swollen record shrinks back at the next save.
TEST_F(RecordsTest, ARecordWithThousandsOfLevelsLoadsAndSavesTheGamesEighty) {
    std::string levels;
    for (int i = 0; i < 5000; ++i) {
        if (i) levels += ',';
        levels += "{\"n\":" + std::to_string(i + 1) + ",\"s\":1,\"sc\":90,\"st\":1}";
    }
    Entity_UserData& record = loadFromJson("{\"life\":2,\"levels\":[" + levels + "]}");
    EXPECT_EQ(record.levels.size(), size_t(Entity_UserData::kLevelCount));
    EXPECT_EQ(record.levels.back().n, Entity_UserData::kLevelCount);
    record.shoot();
    rapidjson::Document saved;
    saved.Parse(storedRecordJson().c_str());
    ASSERT_TRUE(saved.IsObject());
    EXPECT_EQ(saved["levels"].Size(), rapidjson::SizeType(Entity_UserData::kLevelCount));
}

// Only a tampered save holds a position at the very top of int; the cycle restarts there.
TEST_F(RecordsTest, ABonusPositionAtTheTopOfIntRestartsTheCycle) {
    Entity_UserData& record =
        loadFromJson("{\"life\":5,\"dayMilis\":1,\"bonusCount\":" +
                     std::to_string(std::numeric_limits<int32_t>::max()) + "}");
    EXPECT_EQ(record.bonusGem(), Entity_UserData::kBonusStepGems);
    EXPECT_EQ(record.bonusCount, 1);
}
