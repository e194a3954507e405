// The curve check: a stage that follows the design rules passes, and each way of breaking them
// is named at the level that breaks it.
#include <gtest/gtest.h>

#include <functional>

#include "tools/levels/CurveCheck.h"

namespace {

// Stage 2 by the book: opens at 90 after stage 1's 30, rises 4-10 a level, breathers at 26, 31
// and 36, ends at 30 and 20; power-ups on 34 and 39.
const std::vector<double> kGoodRates{90, 84, 78, 72, 64, 82, 76, 70, 62, 55,
                                     72, 66, 58, 50, 44, 62, 52, 40, 30, 20};

// One checkStage input. The table holds one row more than the sheet, the level before the stage,
// so the indices differ by one: table[5] is level 25 and sheet[5] is level 26.
struct Stage {
    std::vector<levels::MeasuredLevel> table;
    std::vector<levels::DesignedLevel> sheet;
};

// Passes the check as built, so a fault in a later test comes from that test's own edit.
Stage goodStage() {
    Stage stage;
    // Level 20 ends the stage before; its 30% is what the opener's 90% is compared with.
    stage.table.push_back({20, 30, 3, 0});
    for (int i = 0; i < 20; ++i) {
        const int level = 21 + i;
        // Goes into both lists, because the check compares the designed power-up with the recorded
        // win's. 4 is the bomb, 0 none.
        const int powerUp = level == 34 ? 4 : level == 39 ? 1 : 0;
        stage.table.push_back({level, kGoodRates[size_t(i)], 2, powerUp});
        stage.sheet.push_back({level, "idea " + std::to_string(level), "something", powerUp});
    }
    return stage;
}

// Returns a reference into stage.table, so it must not be kept across an erase or push_back. An
// absent level throws, which makes a mistyped number fail the test.
levels::MeasuredLevel& row(Stage& stage, int level) {
    for (auto& r : stage.table)
        if (r.level == level) return r;
    throw std::out_of_range("no row");
}

std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const auto& fault : faults) text += fault + "\n";
    return text;
}

TEST(CurveCheck, AStageByTheBookPasses) {
    const Stage stage = goodStage();
    EXPECT_EQ(joined(levels::checkStage(2, stage.table, stage.sheet)), "");
}

TEST(CurveCheck, EachBrokenRuleIsNamedAtItsLevel) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> breakIt;
        const char* expected;
    };
    // The edits are relative to kGoodRates: 45 at level 24 is 33 points below level 23's 78, and
    // 92 at level 23 is only 8 above level 22's 84, where the accepted breathers rise 17 or 18.
    const std::vector<Case> cases{
        {"a spike", [](Stage& s) { row(s, 24).winRate = 45; }, "level 24: 33 points harder"},
        {"a dip too small for a breather", [](Stage& s) { row(s, 23).winRate = 92; },
         "level 23: easier than level 22"},
        {"an opener harder than the last stage's end", [](Stage& s) { row(s, 20).winRate = 95; },
         "level 21: opens no easier"},
        {"a hard opener", [](Stage& s) { row(s, 21).winRate = 60; },
         "level 21: won 60%, a stage opener"},
        {"an easy finale", [](Stage& s) { row(s, 40).winRate = 60; },
         "level 40: won 60%, a stage's last two"},
        {"an unwinnable finale", [](Stage& s) { row(s, 39).winRate = 0; }, "level 39: won 0%"},
        {"no breather for long",
         [](Stage& s) {
             // Falls from 70 at level 26 to 34 at level 35. Level 26 is still 6 points above level
             // 25's 64, too little for a breather, so the count runs on from level 21.
             for (int level = 26; level <= 35; ++level)
                 row(s, level).winRate = 90 - 4 * (level - 21);
         },
         "level 28: no breather since level 21"},
        {"the same idea twice", [](Stage& s) { s.sheet[5].idea = "Idea 25"; },
         "level 26: the same idea as level 25"},
        {"a power-up the win does not use", [](Stage& s) { row(s, 34).powerUp = 0; },
         "level 34: designed for bomb but its recorded win uses none"},
        {"too few power-up levels",
         [](Stage& s) {
             // Cleared in the sheet and the table alike, so the two still agree and only level 34
             // is left to count.
             s.sheet[18].powerUp = 0;
             row(s, 39).powerUp = 0;
         },
         "stage 2: 1 power-up levels"},
        {"an unsolved level", [](Stage& s) { row(s, 30).solverShots = 0; },
         "level 30: no win recorded"},
        {"a level missing from the table", [](Stage& s) { s.table.erase(s.table.begin() + 5); },
         "level 25: not in the difficulty table"},
    };
    for (const Case& c : cases) {
        Stage stage = goodStage();
        c.breakIt(stage);
        const std::string faults = joined(levels::checkStage(2, stage.table, stage.sheet));
        // Searches for the text instead of comparing the whole, so further faults from the same
        // edit do no harm.
        EXPECT_NE(faults.find(c.expected), std::string::npos)
            << c.what << ": expected \"" << c.expected << "\" in:\n"
            << faults;
    }
}

TEST(CurveCheck, TheFirstStageOpensWithThreeEasyLevels) {
    Stage stage = goodStage();
    // The row before the stage becomes level 0. Levels 1 to 3 are then raised to 96, 94 and 92,
    // and the 20-point step down to level 4's 72 still passes.
    for (auto& r : stage.table) r.level -= 20;
    for (auto& r : stage.sheet) r.level -= 20;
    for (int level = 1; level <= 3; ++level) row(stage, level).winRate = 98 - 2 * level;
    EXPECT_EQ(joined(levels::checkStage(1, stage.table, stage.sheet)), "");
    row(stage, 3).winRate = 80;  // and level 4 at 72 is still a fair step
    EXPECT_NE(joined(levels::checkStage(1, stage.table, stage.sheet))
                  .find("level 3: won 80%, an opener wants about 95%"),
              std::string::npos);
}

TEST(CurveCheck, ReadsTheDifficultyToolsTableAndADesignSheet) {
    // The noise line, heading and dashes give no rows. A "-" reads as 0, no power-up, which
    // differs from the -1 of a table without that column.
    const auto table = levels::parseDifficultyTable(
        "aim noise 2.50 degrees\n\n"
        "| level | win rate | mean shots to win | three stars | pit deaths | solver shots | "
        "power-up |\n|---:|---:|---:|---:|---:|---:|---|\n"
        "| 7 | 72% | 2.00 | 10% | 28% | 1 | - |\n"
        "| 19 | 35% | 6.95 | 5% | 50% | 4 | bomb |\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].level, 7);
    EXPECT_DOUBLE_EQ(table[0].winRate, 72);
    EXPECT_EQ(table[0].powerUp, 0);
    EXPECT_EQ(table[1].solverShots, 4);
    EXPECT_EQ(table[1].powerUp, 4);
    // a table from before the power-up column says nothing about power-ups
    EXPECT_EQ(levels::parseDifficultyTable("| 3 | 82% | 1.67 | 32% | 18% | 1 |\n").at(0).powerUp,
              -1);

    std::vector<std::string> errors;
    // Three of the four rows give an entry although two are reported, so a report does not always
    // drop its row.
    const auto sheet = levels::parseDesignSheet(
        "# level | idea | teaches | power-up\n\n"
        "1 | one marble | aim and let go | -\n"
        "18 | walled pit | the magnet's weight | magnet\n"
        "19 | missing a cell\n"
        "20 | a wall | x | rocket\n",
        errors);
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0].idea, "one marble");
    EXPECT_EQ(sheet[0].teaches, "aim and let go");
    EXPECT_EQ(sheet[1].powerUp, 3);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("19 | missing a cell"), std::string::npos);
    EXPECT_NE(errors[1].find("unknown power-up \"rocket\""), std::string::npos);
}

}  // namespace
