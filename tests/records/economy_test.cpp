/*
 * Exercises the parts of the user record that depend on time and gems: regrowing lives, the daily
 * bonus, and purchases. Tests set an artificial clock, change the record, advance the clock and
 * call the update, then compare both the fields and the stored JSON. Lives are timed by a 32-bit
 * millisecond clock that wraps, backed by a full 64-bit time, so many cases sit near a wrap or
 * beyond its span. Purchases take their items from the GlobalVariable catalogue and charge the
 * record.
 */
#include <rapidjson/document.h>

#include <cstdlib>

#include "Entity_ShopItem.h"
#include "Function.h"
#include "RecordsFixture.h"

namespace {

constexpr int64_t kHour = 3'600'000;
constexpr int64_t kMinute = 60'000;

}  // namespace

TEST_F(RecordsTest, MillisecondClockWrapsIn32Bits) {
    setTime(1'700'000'000, 999'999);
    // Microseconds are cut, not rounded, so 999,999 becomes 999 ms. The total 1,700,000,000,999
    // leaves 3,487,919,079 modulo 2^32, which reads as -807,048,217 in a signed 32-bit value.
    const uint64_t expected = (1'700'000'000ull * 1000 + 999) % (1ull << 32);
    EXPECT_EQ(Function::millisecondsNow(), int32_t(uint32_t(expected)));
    // 2,147,483 s plus 647 ms is exactly the largest int32 value; one millisecond later the clock
    // jumps to the smallest. That value is written as a subtraction because 2147483648 does not
    // fit an int literal.
    setTime(2'147'483, 647'000);
    EXPECT_EQ(Function::millisecondsNow(), 2'147'483'647);
    setTime(2'147'483, 648'000);
    EXPECT_EQ(Function::millisecondsNow(), -2'147'483'647 - 1);
}

TEST_F(RecordsTest, ReviveFromFullLivesStartsTheClock) {
    Entity_UserData& record = user();
    const int32_t start = Function::millisecondsNow();
    ASSERT_TRUE(record.revive());
    EXPECT_EQ(record.life, 4);
    // Losing a life from the full five starts the countdown, so the start time is now and a whole
    // hour remains.
    EXPECT_EQ(record.lastLifeRegen, start);
    EXPECT_EQ(record.lifeTiming, kHour);
    EXPECT_EQ(record.revivedCount, 1);

    advanceMs(kHour / 2);
    record.updateLifeRegen();
    EXPECT_EQ(record.life, 4);
    EXPECT_EQ(record.lifeTiming, kHour / 2);

    advanceMs(kHour / 2);
    record.updateLifeRegen();
    EXPECT_EQ(record.life, 5);
}

TEST_F(RecordsTest, LivesComeBackOnePerHourFromTheClockStart) {
    struct Case {
        int64_t after;
        int life;
        int64_t lastLifeRegenOffset;
        int32_t lifeTiming;
    };
    // All cases start with 2 lives. After 2 h 10 min two whole hours give 2 lives, and the start
    // moves by 2 h and not to the present, so the spare 10 minutes still count and 50 remain.
    // After 4 h 10 min only three of the four hours can be used: lives stop at 5 and the countdown
    // is 0. At 59 minutes nothing is granted and the start stays put.
    const std::vector<Case> cases = {
        {2 * kHour + 10 * kMinute, 4, 2 * kHour, 50 * kMinute},
        {3 * kHour + 10 * kMinute, 5, 3 * kHour, 50 * kMinute},
        {4 * kHour + 10 * kMinute, 5, 4 * kHour, 0},
        {59 * kMinute, 2, 0, kMinute},
    };
    for (const Case& c : cases) {
        // The record is shared between iterations, so it is reset to keep lives and start time
        // from leaking into the next case.
        Entity_UserData::resetForTests();
        Entity_UserData& record = user();
        setTime(1'700'000'000);
        record.life = 2;
        record.lastLifeRegen = Function::millisecondsNow();
        const int32_t start = record.lastLifeRegen;
        advanceMs(c.after);
        record.updateLifeRegen();
        EXPECT_EQ(record.life, c.life) << c.after;
        // The sum is done unsigned because it may pass the 32-bit limit, where signed addition
        // would be undefined behaviour.
        EXPECT_EQ(record.lastLifeRegen, int32_t(uint32_t(start) + uint32_t(c.lastLifeRegenOffset)))
            << c.after;
        EXPECT_EQ(record.lifeTiming, c.lifeTiming) << c.after;
        // The trailing comma ends the number, so a life of 5 cannot match a longer value such as
        // 50. The 59-minute case must be stored as well, although it grants no life.
        EXPECT_NE(storedRecordJson().find("\"life\":" + std::to_string(c.life) + ","),
                  std::string::npos);
    }
}

TEST_F(RecordsTest, LivesScheduleSurvivesTheWrapOfTheClock) {
    setTime(2'145'683, 647'000);  // half an hour before the clock wraps
    Entity_UserData& record = user();
    ASSERT_TRUE(record.revive());
    EXPECT_GT(record.lastLifeRegen, 0);
    advanceMs(kHour + 10 * kMinute);
    // Proves that the clock really wrapped between the two moments; without it the test could pass
    // without touching the wrap.
    ASSERT_LT(Function::millisecondsNow(), 0);
    record.updateLifeRegen();
    EXPECT_EQ(record.life, 5);
    EXPECT_EQ(record.lifeTiming, 50 * kMinute);
}

TEST_F(RecordsTest, ClockTurnedBackGrantsNothing) {
    Entity_UserData& record = user();
    record.revive();
    advanceMs(-90 * kMinute);
    record.updateLifeRegen();
    EXPECT_EQ(record.life, 4);
    // The value fits a remainder that keeps its sign: -90 minutes leaves -30 after the whole hour,
    // and 60 + 30 = 90.
    EXPECT_EQ(record.lifeTiming, 90 * kMinute);  // above an hour until the clock catches up
}

// The 32-bit clock cannot tell a month from a few days; the record keeps the full time too.
TEST_F(RecordsTest, ALongAbsenceRefillsTheLives) {
    constexpr int64_t kDay = 24 * kHour;
    // The spans surround the limits of a 32-bit millisecond difference, which turns negative after
    // about 24.9 days and repeats after about 49.7. By that clock alone, 25, 30 and 49 days would
    // look like time running backwards and grant nothing.
    for (int64_t away : {25 * kDay, 30 * kDay, 49 * kDay, 50 * kDay, 400 * kDay}) {
        SCOPED_TRACE(std::to_string(away / kDay) + " days");
        Entity_UserData::resetForTests();
        setTime(1'700'000'000);
        ASSERT_TRUE(user().revive());
        // Four lives are missing, so a full refill needs at least four whole hours to be
        // recognised. The field is set directly, hence the explicit save before the record is
        // loaded again.
        user().life = 1;
        user().saveData();
        // Closed and started again later.
        Entity_UserData& record = loadStored();
        advanceMs(away);
        record.updateLifeRegen();
        EXPECT_EQ(record.life, 5);
        EXPECT_EQ(record.lifeTiming, 0);
        EXPECT_EQ(Function::hourFormat(record.lifeTiming), "00:00");
    }
}

TEST_F(RecordsTest, TheLivesClockStaysReadableForOlderAndNewerVersions) {
    setTime(1'700'000'000);
    const int32_t wrapped = Function::millisecondsNow();
    ASSERT_TRUE(user().revive());
    rapidjson::Document stored;
    stored.Parse(storedRecordJson().c_str());
    ASSERT_TRUE(stored.IsObject());
    EXPECT_EQ(stored["lastLifeRegen"].GetInt(), wrapped) << "what older versions read";
    EXPECT_EQ(stored["lifeTiming"].GetInt(), kHour);
    ASSERT_TRUE(stored.HasMember("lastLifeRegenEpochMs"));
    EXPECT_EQ(stored["lastLifeRegenEpochMs"].GetInt64(), 1'700'000'000'000);

    // Written by an older version: no full time, or a full time it did not keep up to date.
    // Both read as the 32-bit clock, within its 24 days.
    const std::string older = "{\"life\":2,\"lastLifeRegen\":" + std::to_string(wrapped);
    // The second text carries a full time of 12345, which does not match the 32-bit value beside
    // it, so it must be ignored just as if it were absent.
    for (const std::string& json : {older + "}", older + ",\"lastLifeRegenEpochMs\":12345}"}) {
        SCOPED_TRACE(json);
        setTime(1'700'000'000);
        Entity_UserData& record = loadFromJson(json);
        advanceMs(2 * kHour + 10 * kMinute);
        record.updateLifeRegen();
        EXPECT_EQ(record.life, 4);
        EXPECT_EQ(record.lifeTiming, 50 * kMinute);
        EXPECT_EQ(record.lastLifeRegen, int32_t(uint32_t(wrapped) + uint32_t(2 * kHour)));
        // From now on the full time is kept again.
        advanceMs(40 * 24 * kHour);
        // Forty days is beyond what the 32-bit difference can express, so reaching 5 lives shows
        // that the earlier update restored the full time.
        record.updateLifeRegen();
        EXPECT_EQ(record.life, 5);
    }

    // A full time no clock could give reads as absent.
    for (const char* value : {"-1", "-9223372036854775808", "4611686018427387904"}) {
        SCOPED_TRACE(value);
        setTime(1'700'000'000);
        Entity_UserData& record =
            loadFromJson(older + ",\"lastLifeRegenEpochMs\":" + std::string(value) + "}");
        EXPECT_EQ(record.lastLifeRegenEpochMs, 0);
        record.updateLifeRegen();
        EXPECT_EQ(record.lastLifeRegen, wrapped);
    }
}

TEST_F(RecordsTest, ReviveWithoutLivesIsRefused) {
    Entity_UserData& record = user();
    record.life = 0;
    record.lastLifeRegen = 77;
    EXPECT_FALSE(record.revive());
    EXPECT_EQ(record.life, 0);
    EXPECT_EQ(record.lastLifeRegen, 77);
    EXPECT_EQ(record.revivedCount, 0);
    // The default comes back only if nothing was stored, so a refused revive must not save.
    EXPECT_EQ(settings().getStringForKey("userdata", "<none>"), "<none>");
}

TEST_F(RecordsTest, UpdateWithFullLivesChangesNothing) {
    Entity_UserData& record = user();
    // An arbitrary marker: if the update touched the countdown with full lives, 123 would be gone.
    record.lifeTiming = 123;
    record.updateLifeRegen();
    EXPECT_EQ(record.lifeTiming, 123);
    EXPECT_EQ(settings().getStringForKey("userdata", "<none>"), "<none>");
}

TEST_F(RecordsTest, DailyBonusRunsASevenDayCycle) {
    Entity_UserData& record = user();
    std::vector<int> amounts;
    for (int day = 0; day < 8; ++day) {
        // Gaps between days neither reset nor skip the cycle.
        setTime(int64_t(19'000 + day * 3) * 86'400 + 43'200);
        // The first call on a day pays and the second pays 0, so payment is tied to the day number
        // and not to the number of calls.
        amounts.push_back(record.bonusGem());
        EXPECT_EQ(record.bonusGem(), 0) << "second call on day " << day;
    }
    EXPECT_EQ(amounts, (std::vector<int>{50, 100, 150, 200, 250, 300, 350, 50}));
    // Despite its name the field holds days since the epoch: the last visit is on day 19,000 + 21
    // = 19,021.
    EXPECT_EQ(record.dayMilis, 19'000 + 7 * 3);
    // One cycle pays 50 + 100 + ... + 350 = 1400, and the eighth visit starts again with 50,
    // giving 1450.
    EXPECT_EQ(record.lifeTimeGemByColor[0], 1450);
    EXPECT_EQ(record.currentGem, 5000 + 1450);
    EXPECT_NE(storedRecordJson().find("\"dayMilis\":19021,\"bonusCount\":1,"), std::string::npos);
}

TEST_F(RecordsTest, DailyBonusStartsOverFromATamperedCyclePosition) {
    Entity_UserData& record = loadFromJson(R"({"dayMilis":1,"bonusCount":-40})");
    // A position outside the cycle pays the first day's amount and leaves the count at 1, as a
    // first visit would.
    EXPECT_EQ(record.bonusGem(), 50);
    EXPECT_EQ(record.bonusCount, 1);
}

TEST_F(RecordsTest, BuyingChargesThePriceAndGrantsTheItem) {
    Entity_UserData& record = user();
    GlobalVariable& catalogue = *GlobalVariable::getInstance();
    const Entity_ShopItem& hat = *catalogue.topItems[1];
    ASSERT_EQ(hat.code, "hat_2");
    record.buyItem(hat);
    EXPECT_EQ(record.currentGem, 3500);
    EXPECT_EQ(record.lifetimeGemSpent, 1500);
    ASSERT_EQ(record.accessoriesOfType(Entity_Accessories::Top).size(), 1u);
    EXPECT_EQ(record.accessories.back(), (Entity_Accessories{2, Entity_Accessories::Top}));

    record.buyItem(*catalogue.powerUpItems[3]);  // Shadow
    EXPECT_EQ(record.getPowerUpCount(Entity_PowerUp::Shadow), 2);
    EXPECT_EQ(record.currentGem, 2900);

    // Gems set directly do not count as spent; only purchases raise lifetimeGemSpent, which ends
    // at 1500 + 600 + 5000 = 7100.
    record.currentGem = 6000;
    record.buyItem(*catalogue.otherGoodsItems[2]);  // minigames_2
    EXPECT_TRUE(record.miniGamesScore[1]->mgActive);
    EXPECT_FALSE(record.miniGamesScore[0]->mgActive);
    EXPECT_EQ(record.currentGem, 1000);
    EXPECT_EQ(record.lifetimeGemSpent, 1500 + 600 + 5000);
    EXPECT_NE(storedRecordJson().find("\"lifetimeGemSpent\":7100,"), std::string::npos);
    // The first purchase already passes 1000, and the later ones must not show the toast again.
    EXPECT_EQ(toasts_.size(), 1u);  // "First Buyer" at 1000 spent
}

TEST_F(RecordsTest, ElixirRefillsLivesAndIsAlwaysCharged) {
    Entity_UserData& record = user();
    const Entity_ShopItem& elixir = *GlobalVariable::getInstance()->getElixir().at(0);
    record.life = 2;
    // Small marker values that the elixir must clear when it refills the lives, because no
    // countdown runs at full lives.
    record.lastLifeRegen = 5;
    record.lifeTiming = 7;
    record.currentGem = 6000;
    record.buyItem(elixir);
    EXPECT_EQ(record.life, 5);
    EXPECT_EQ(record.lifeTiming, 0);
    EXPECT_EQ(record.lastLifeRegen, 0);
    EXPECT_EQ(record.currentGem, 1000);
    EXPECT_EQ(record.lifetimeGemSpent, 5000);

    // With full lives the price is still taken, but the countdown marker 7 stays, so the reset
    // happens only when there are lives to refill.
    record.currentGem = 5000;
    record.lifeTiming = 7;
    record.buyItem(elixir);
    EXPECT_EQ(record.life, 5);
    EXPECT_EQ(record.lifeTiming, 7);
    EXPECT_EQ(record.currentGem, 0);
    EXPECT_EQ(record.lifetimeGemSpent, 10000);
}

TEST(FunctionTest, HourFormatWritesTwoDigitMinutesAndSeconds) {
    struct Case {
        int32_t ms;
        const char* text;
    };
    // Milliseconds are cut, so 999 still shows zero seconds. Minutes do not roll over into hours:
    // 3,600,000 ms is written as 60:00.
    for (const Case& c : std::vector<Case>{{0, "00:00"},
                                           {999, "00:00"},
                                           {65'000, "01:05"},
                                           {3'000'000, "50:00"},
                                           {3'599'000, "59:59"},
                                           {3'600'000, "60:00"}}) {
        EXPECT_EQ(Function::hourFormat(c.ms), c.text) << c.ms;
    }
}
