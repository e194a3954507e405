/*
 * Checks the achievement catalogue and its tracker: the default texts and numbers, which counter
 * unlocks which kind, and how the catalogue is stored and loaded. Tests change counters on the
 * player record, then let an action such as shoot() or a direct refresh compare them with the
 * requirements. Results are read from the recorded toasts, the tracker's queue of newly opened
 * achievements and the JSON in the settings. Writing a counter field directly triggers no refresh,
 * which lets a test place a counter just short of a limit.
 */
#include <rapidjson/document.h>

#include <set>

#include "RecordsFixture.h"

namespace {

// The catalogue is kept as Base64 under its own key, apart from the player record.
std::string storedAchievementsJson() {
    return Base64::decode(engine::Director::instance().userDefault().getStringForKey("acvdata"));
}

}  // namespace

TEST_F(RecordsTest, FreshInstallStoresTheDefaultCatalogue) {
    captureLog();
    tracker();
    EXPECT_TRUE(logged("loadDefaultAchievements"));
    const std::string json = storedAchievementsJson();
    // rfind with position 0 can match only at the very start, so a result of 0 means that the JSON
    // begins with this text. That fixes the order of the members as well as their values.
    EXPECT_EQ(
        json.rfind(
            "[{\"acv_id\":1,\"acv_name\":\"Novice Gem Collector\",\"acv_desc\":\"Collect 10 total "
            "gems\",\"acv_type\":1,\"acv_req\":10,\"acv_is_achieved\":false,\"acv_is_new\":false},"
            "{\"acv_id\":2,",
            0),
        0u);
    // No text value may begin with a space, and the next check rules out a space between members,
    // so the stored form stays compact.
    EXPECT_EQ(json.find("\":\" "), std::string::npos);
    EXPECT_EQ(json.find(", \""), std::string::npos);
    rapidjson::Document document;
    document.Parse(json.c_str());
    ASSERT_TRUE(document.IsArray());
    ASSERT_EQ(document.Size(), 100u);
    for (rapidjson::SizeType i = 0; i < 100; ++i) {
        EXPECT_EQ(document[i]["acv_id"].GetInt(), int(i) + 1);
        // Each kind has five achievements in a row: index 4 still gives type 1, and index 5 gives
        // type 2.
        EXPECT_EQ(document[i]["acv_type"].GetInt(), int(i) / 5 + 1);
    }
}

TEST_F(RecordsTest, CatalogueTextsAreTheGamesOwn) {
    struct Case {
        int id;
        const char* name;
        const char* description;
        int requirement;
    };
    // The texts are compared character for character, so any edit in the catalogue shows here.
    // Playing time is in milliseconds: one hour is 3600000, and 100 hours, 360000000, still fits
    // an int.
    const std::vector<Case> cases = {
        {1, "Novice Gem Collector", "Collect 10 total gems", 10},
        {10, "Expert Green Collector", "Collect 500000 green gems", 500000},
        {26, "First Buyer", "Spend 1000 total of gems", 1000},
        {31, "Be Social With Vorpelin!", "Share Vorpelin activities 10 times", 10},
        {36, "First Shooter", "Shoot Vorpelin 1 times", 1},
        {45, "PowerUp Maniac", "Use PowerUp 5000 times", 5000},
        {46, "Little Helper of Vorpelin Forest", "Complete 12 levels in Vorpelin Forest", 12},
        {50, "Vorpelin Forest Savior", "Complete All levels in Vorpenin Forest", 60},
        {51, "The Savior Save Vidir Oruziz!", "Complete 12 levels in Vidir Oruziz", 12},
        {55, "Vidir Oruziz Hero", "Complete All levels in Vidir Oruziz", 60},
        {60, "Master of Dedade Vero", "Complete All levels in Dedade Vero", 60},
        {64, "Honor From Vidor Uvar", "Complete 48 levels in Vidor Uvar", 48},
        {65, "King of Vidor Uvar", "Complete All levels in Vidor Uvar", 60},
        {69, "Gold Star", "Collect 480 stars", 480},
        {70, "Platinum Star", "Collect All stars", 540},
        {71, "Obs' Tucker", "Destroy 15 obstacles", 15},
        {80, "Savior", "Save 1000 total marbles", 1000},
        {81, "Novice Vorpeliners", "Play Vorpelin for 1 hour", 3600000},
        {85, "Expert Vorpeliners", "Play Vorpelin for 100 hours", 360000000},
        {88, "Really Tired Of Playing?", "Vorpelin died 247 times", 247},
        {93, "Deal With The Angble", "Revive 333 times", 333},
        {96, "Press Play Button For Play, Right?", "Press Play Button 10 times", 10},
        {100, "Expert Play Button Presser", "Press Play Button 5000 times", 5000},
    };
    const AchievementList catalogue = Entity_AllAchievement::defaultCatalogue();
    ASSERT_EQ(catalogue.size(), 100u);
    for (const Case& c : cases) {
        // Ids start at 1 and follow the catalogue order, so id 10 is at index 9.
        const Entity_Achievement& achievement = *catalogue[c.id - 1];
        EXPECT_EQ(achievement.id, c.id);
        EXPECT_EQ(achievement.name, c.name) << c.id;
        EXPECT_EQ(achievement.description, c.description) << c.id;
        EXPECT_EQ(achievement.requirement, c.requirement) << c.id;
    }
    // A set drops duplicates, so a size of 100 proves that no two achievements share a name.
    std::set<std::string> names;
    for (const auto& achievement : catalogue) names.insert(achievement->name);
    EXPECT_EQ(names.size(), 100u);
}

TEST_F(RecordsTest, FirstShotUnlocksFirstShooterWithOneToast) {
    user().shoot();
    ASSERT_EQ(toasts_, std::vector<std::string>{"new achievement unlocked"});
    EXPECT_EQ(toastSeconds_[0], 2.0f);
    ASSERT_TRUE(tracker().isHaveNewAchivement());
    // Each call takes one achievement off the queue, and an empty queue gives null. Draining it
    // here is why isHaveNewAchivement() is false after the second shot.
    auto next = tracker().getNextOpenAchievement();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "First Shooter");
    EXPECT_TRUE(next->achieved);
    EXPECT_TRUE(next->isNew);
    EXPECT_EQ(tracker().getNextOpenAchievement(), nullptr);
    // The stored copy still has the new flag set although the achievement has already been taken
    // from the queue.
    EXPECT_NE(storedAchievementsJson().find(
                  "\"acv_name\":\"First Shooter\",\"acv_desc\":\"Shoot Vorpelin 1 "
                  "times\",\"acv_type\":8,\"acv_req\":1,\"acv_is_achieved\":true,"
                  "\"acv_is_new\":true}"),
              std::string::npos);

    // The requirement is still met, but an achievement that is already achieved is neither
    // announced nor queued again.
    user().shoot();
    EXPECT_EQ(toasts_.size(), 1u);
    EXPECT_FALSE(tracker().isHaveNewAchivement());
}

TEST_F(RecordsTest, GoldGemUnlocksOnlyTheGemTotal) {
    // Thirty gems pass the 10 needed for the gem total, but not the first requirement for gold
    // gems alone.
    user().gotGem(3, 30);
    EXPECT_EQ(toasts_.size(), 1u);
    auto first = tracker().getNextOpenAchievement();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->name, "Novice Gem Collector");
    EXPECT_EQ(tracker().getNextOpenAchievement(), nullptr);
    // Index 20 is id 21, the first of type 5, since 20 / 5 + 1 = 5.
    EXPECT_FALSE(tracker().getAllAchievements()[20]->achieved);  // "Novice Gold Collector"
}

TEST_F(RecordsTest, TwoUnlocksInOneRefreshShareOneToast) {
    Entity_UserData& record = user();
    // Set directly, so nothing unlocks yet. The value waits one short of the 13 deaths needed
    // until dead() is called below.
    record.deathCount = 12;
    record.shootCount = 999;
    record.shoot();  // 1000 shots: "First Shooter" and "Vorpelin Shooter"
    // The toast belongs to the refresh and not to the single achievement, while the queue still
    // holds both, in catalogue order.
    EXPECT_EQ(toasts_.size(), 1u);
    auto first = tracker().getNextOpenAchievement();
    auto second = tracker().getNextOpenAchievement();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->name, "First Shooter");
    EXPECT_EQ(second->name, "Vorpelin Shooter");
    EXPECT_EQ(tracker().getNextOpenAchievement(), nullptr);

    record.dead();
    EXPECT_EQ(toasts_.size(), 2u);
    EXPECT_EQ(tracker().getNextOpenAchievement()->name, "Getting Tired Of Playing?");
}

TEST_F(RecordsTest, EveryKindReadsItsOwnCounter) {
    struct Case {
        int type;
        std::function<void(Entity_UserData&)> raise;
    };
    // Each entry raises one counter exactly to the first requirement of its kind. Colour counters
    // are set without the gem total, so type 2 does not bring type 1 with it.
    const std::vector<Case> cases = {
        {1, [](Entity_UserData& u) { u.lifeTimeGem = 10; }},
        {2, [](Entity_UserData& u) { u.lifeTimeGemByColor[0] = 50; }},
        {3, [](Entity_UserData& u) { u.lifeTimeGemByColor[1] = 100; }},
        {4, [](Entity_UserData& u) { u.lifeTimeGemByColor[2] = 200; }},
        {5, [](Entity_UserData& u) { u.lifeTimeGemByColor[3] = 500; }},
        {6, [](Entity_UserData& u) { u.lifetimeGemSpent = 1000; }},
        {7, [](Entity_UserData& u) { u.shareCount = 10; }},
        {8, [](Entity_UserData& u) { u.shootCount = 1; }},
        {9, [](Entity_UserData& u) { u.powerUpUsedCount = 10; }},
        {10,
         [](Entity_UserData& u) {
             for (int i = 0; i < 12; ++i) u.levels[i].s = 1;
         }},
        {11,
         [](Entity_UserData& u) {
             // The levels of the four lands start at indices 0, 20, 40 and 60; twelve from the
             // right start must raise that land's count alone.
             for (int i = 20; i < 32; ++i) u.levels[i].s = 1;
         }},
        {12,
         [](Entity_UserData& u) {
             for (int i = 40; i < 52; ++i) u.levels[i].s = 1;
         }},
        {13,
         [](Entity_UserData& u) {
             for (int i = 60; i < 72; ++i) u.levels[i].s = 1;
         }},
        {14, [](Entity_UserData& u) { u.levels[0].s = 180; }},
        {15, [](Entity_UserData& u) { u.obstacleDestroyedCount = 15; }},
        {16, [](Entity_UserData& u) { u.marbleSavedCount = 25; }},
        {17, [](Entity_UserData& u) { u.playingTime = 3600000; }},
        {18, [](Entity_UserData& u) { u.deathCount = 13; }},
        {19, [](Entity_UserData& u) { u.revivedCount = 19; }},
        {20, [](Entity_UserData& u) { u.startButtonPressedCount = 10; }},
    };
    for (const Case& c : cases) {
        resetSingletons();
        // Settings outlive the singletons. Without this the new tracker would load the catalogue
        // stored by the previous case, with that achievement already achieved.
        settings().setStringForKey("acvdata", "");
        // The reset made a new tracker, so the recorder has to be installed again by the next
        // user() call.
        toastInstalled_ = false;
        Entity_UserData& record = user();
        c.raise(record);
        // The return value is the number of unlocks, so 1 also shows that no other kind reacted.
        // The type 14 case puts 180 on a single level, which must not pass for twelve completed
        // levels of type 10.
        EXPECT_EQ(tracker().refreshAchievementData(), 1) << c.type;
        auto unlocked = tracker().getNextOpenAchievement();
        ASSERT_TRUE(unlocked) << c.type;
        EXPECT_EQ(unlocked->type, c.type);
        // First id of a kind: type 8 gives 5 * 7 + 1 = 36, "First Shooter".
        EXPECT_EQ(unlocked->id, 5 * (c.type - 1) + 1);
    }
}

TEST_F(RecordsTest, StoredCatalogueIsLoadedAsStored) {
    settings().setStringForKey(
        "acvdata",
        Base64::encode(
            R"([null,{"acv_id":7,"acv_name":"Mine","acv_desc":"d","acv_type":8,"acv_req":2,)"
            R"("acv_is_achieved":false,"acv_is_new":true},5,)"
            R"({"acv_id":8,"acv_name":"Done","acv_type":8,"acv_req":1,"acv_is_achieved":true,"acv_is_new":1},)"
            R"({"acv_id":9,"acv_type":99,"acv_req":0}])"));
    captureLog();
    Entity_AllAchievement& achievements = tracker();
    EXPECT_TRUE(logged("loadUserAchievements"));
    const AchievementList& all = achievements.getAllAchievements();
    // Five array elements give three achievements: the null and the bare number 5 are skipped, and
    // objects with missing members are kept.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name, "Mine");
    EXPECT_TRUE(all[0]->isNew);
    EXPECT_TRUE(all[1]->achieved);
    // The stored value is the number 1, not a JSON boolean, and is read as false.
    EXPECT_FALSE(all[1]->isNew);
    // "Mine" was loaded with its new flag set, yet the queue is empty: only an unlock in this
    // session fills it, not a stored flag.
    EXPECT_FALSE(achievements.isHaveNewAchivement());

    user().shootCount = 2;
    user().shoot();  // 3 shots: "Mine" unlocks; "Done" stays as it was; type 99 never unlocks
    EXPECT_TRUE(all[0]->achieved);
    // A requirement of 0 would be met by any counter, so this stays locked because type 99 has no
    // counter at all.
    EXPECT_FALSE(all[2]->achieved);
    // Compares pointers: the queue hands out the very object held in the list, not a copy.
    EXPECT_EQ(achievements.getNextOpenAchievement(), all[0]);
    EXPECT_EQ(achievements.getNextOpenAchievement(), nullptr);
}

TEST_F(RecordsTest, UnreadableStoredCatalogueFallsBackToTheDefaultOne) {
    // Three ways to fail: text that is not Base64, JSON cut off in the middle, and valid JSON that
    // is an object instead of an array.
    for (std::string stored :
         {std::string("***"), Base64::encode("[{\"acv_id\":1,"), Base64::encode("{}")}) {
        resetSingletons();
        toastInstalled_ = false;
        // Lines from the previous round would otherwise satisfy the log checks of this one.
        logLines_.clear();
        settings().setStringForKey("acvdata", stored);
        captureLog();
        ASSERT_EQ(tracker().getAllAchievements().size(), 100u) << stored;
        EXPECT_TRUE(logged("loadDefaultAchievements"));
        EXPECT_TRUE(std::any_of(logLines_.begin(), logLines_.end(),
                                [](const auto& e) { return e.first == engine::LogLevel::Error; }));
        // The fallback also overwrites the unreadable text in the settings, so the next start
        // finds a good catalogue. The prefix compared is exactly 12 characters long.
        EXPECT_EQ(storedAchievementsJson().substr(0, 12), "[{\"acv_id\":1");
    }
    // The next refresh unlocks again what the counters have reached.
    user().shootCount = 5;
    // Five shots meet the requirement of 1 but not the next one of that kind, so exactly one
    // achievement unlocks.
    EXPECT_EQ(tracker().refreshAchievementData(), 1);
}

TEST_F(RecordsTest, AchievedStaysAchievedWhenACounterFalls) {
    user().shoot();
    user().shootCount = 0;
    tracker().refreshAchievementData();
    // Index 35 is id 36, "First Shooter". The refresh with the counter back at 0 neither takes it
    // away nor shows another toast.
    EXPECT_TRUE(tracker().getAllAchievements()[35]->achieved);
    EXPECT_EQ(toasts_.size(), 1u);
}
