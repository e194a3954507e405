/*
 * Checks that nesting depth is counted from the text alone, ignoring brackets inside strings, and
 * that parseJson refuses text beyond the depth limit with a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/JsonDocument.h"

namespace {

TEST(JsonDocument, NestingIsCountedOutsideStringsOnly) {
    struct Case {
        std::string text;
        int depth;
    };
    // In the second text two braces and two brackets open inside one another, which gives 4. In
    // the fourth the escaped quote keeps the string open, so its brackets do not count. In the
    // last the backslash is itself escaped, the quote closes the string, and the nested arrays
    // make 1 + 2 = 3.
    const Case cases[] = {
        {"3", 0},
        {"{\"a\":[1,{\"b\":[]}]}", 4},
        {"{\"name\":\"[[[[{{{{\"}", 1},
        {"{\"name\":\"quote \\\" [[[[\"}", 1},
        {"{\"name\":\"ends in a backslash \\\\\",\"x\":[[]]}", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::jsonNestingDepth(c.text), c.depth) << c.text;
}

TEST(JsonDocument, TextDeeperThanTheLimitIsRefusedBeforeParsing) {
    const int limit = engine::kMaxJsonDepth;
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    rapidjson::Document document;
    std::string reason;
    EXPECT_TRUE(engine::parseJson(document, nested(limit), &reason)) << reason;
    EXPECT_FALSE(engine::parseJson(document, nested(limit + 1), &reason));
    EXPECT_NE(reason.find("nested deeper"), std::string::npos);
    EXPECT_FALSE(engine::parseJson(document, nested(300'000), &reason));
    // A player's name full of brackets is text, not nesting.
    EXPECT_TRUE(engine::parseJson(document, "{\"cn\":\"" + std::string(5000, '[') + "\"}"));
    EXPECT_FALSE(engine::parseJson(document, "{\"cn\":", &reason));
    EXPECT_NE(reason.find("offset"), std::string::npos);
}

}  // namespace
