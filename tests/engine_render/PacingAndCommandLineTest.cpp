// Frame pacing on displays of different speeds, and the desktop command line.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/sdl/CommandLine.h"
#include "engine/sdl/FramePacer.h"

namespace {

using engine::sdl::CommandLine;
using engine::sdl::FramePacer;

// Runs about ten seconds of frames at each rate and allows two steps of error, since a run may end
// partway through a step and 59.94 Hz gives 599 whole frames.
TEST(FramePacerTest, TheGameStepsSixtyTimesASecondWhateverTheDisplay) {
    const struct {
        double refreshHz;
        double jitter;  // alternating early / late, seconds
    } displays[] = {{60, 0},       {60, 0.0015}, {59.94, 0}, {75, 0},
                    {120, 0.0005}, {144, 0},     {30, 0},    {24, 0.001}};
    for (const auto& display : displays) {
        FramePacer pacer;
        long steps = 0;
        const int frames = int(10 * display.refreshHz);
        for (int i = 0; i < frames; ++i) {
            // Even frames come early and odd ones late by the same amount, so the jitter cancels
            // over each pair and the expected total stays 600.
            const double jitter = (i % 2 ? 1 : -1) * display.jitter;
            // A call may owe no step or several: at 30 Hz a frame is worth two steps, at 120 Hz
            // half a step, at 24 Hz two and a half.
            steps += pacer.advance(1.0 / display.refreshHz + jitter);
        }
        EXPECT_NEAR(double(steps), 600.0, 2.0) << display.refreshHz << " Hz";
    }
}

// The frames alternate between about 15.2 and 18.2 ms around a 16.7 ms step. Simply adding up time
// would give 0 on the first short frame, so the pacer has to absorb the jitter.
TEST(FramePacerTest, SteadySixtyHertzWithJitterIsOneStepEveryFrame) {
    FramePacer pacer;
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(pacer.advance(1.0 / 60 + (i % 2 ? 0.0015 : -0.0015)), 1) << "frame " << i;
    }
}

// One pacer goes through the whole sequence, so the order of the calls matters.
TEST(FramePacerTest, AStallRunsAFewStepsAndDropsTheRest) {
    FramePacer pacer;
    EXPECT_EQ(pacer.advance(1.0), FramePacer::kMaxStepsPerFrame);
    // The stall was worth 60 steps. A single step here shows that the surplus was not carried into
    // the next frame.
    EXPECT_EQ(pacer.advance(1.0 / 60), 1);
    EXPECT_EQ(pacer.advance(0), 0);
    EXPECT_EQ(pacer.advance(-1), 0);
    // Without the reset, 0.01 + 0.01 s would pass the 1/60 s step and the next call would return
    // 1.
    pacer.advance(0.01);
    pacer.reset();
    EXPECT_EQ(pacer.advance(0.01), 0);
    EXPECT_NEAR(pacer.secondsUntilNextStep(), 1.0 / 60 - 0.01, 1e-9);
}

struct Parsed {
    CommandLine::Outcome outcome;
    std::string out;
    std::string err;
};

// Gives the parser fresh streams so normal output and errors can be checked apart. The caller
// keeps the CommandLine, and can read its options afterwards.
Parsed parse(CommandLine& commandLine, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const auto outcome = commandLine.parse(args, out, err);
    return {outcome, out.str(), err.str()};
}

TEST(CommandLineTest, StandardFlagsFillTheOptions) {
    CommandLine commandLine("quorbly", "1.2.3");
    // Mixes the "--flag value" and "--flag=value" forms, and names frame 10 twice.
    const Parsed parsed =
        parse(commandLine, {"--data-dir", "/tmp/save", "--assets=/srv/art", "--fullscreen",
                            "--headless", "--screenshot", "10:a.png", "--screenshot=10:b.png",
                            "--screenshot", "3:c.png", "--frames", "12"});
    ASSERT_EQ(parsed.outcome, CommandLine::Outcome::Run) << parsed.err;
    const auto& options = commandLine.options();
    EXPECT_EQ(options.dataFolder, "/tmp/save");
    EXPECT_EQ(options.assetRoot, "/srv/art");
    EXPECT_EQ(options.display, engine::sdl::DesktopOptions::Display::Fullscreen);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frameLimit, 12u);
    // Three files but two keys: files for the same frame gather under it in the order given.
    ASSERT_EQ(options.screenshots.size(), 2u);
    EXPECT_EQ(options.screenshots.at(10), (std::vector<std::filesystem::path>{"a.png", "b.png"}));
    EXPECT_EQ(options.screenshots.at(3), (std::vector<std::filesystem::path>{"c.png"}));
}

TEST(CommandLineTest, HelpAndVersionExitCleanly) {
    CommandLine help("quorbly", "1.2.3");
    Parsed parsed = parse(help, {"--help"});
    EXPECT_EQ(parsed.outcome, CommandLine::Outcome::Exit);
    EXPECT_NE(parsed.out.find("--screenshot FRAME:FILE"), std::string::npos);
    EXPECT_NE(parsed.out.find("--data-dir DIR"), std::string::npos);

    CommandLine version("quorbly", "1.2.3");
    parsed = parse(version, {"--version"});
    EXPECT_EQ(parsed.outcome, CommandLine::Outcome::Exit);
    EXPECT_EQ(parsed.out, "quorbly 1.2.3\n");
}

TEST(CommandLineTest, BadArgumentsPrintTheUsage) {
    // The cases cover an unknown flag, a stray word, a missing value, counts that are zero,
    // negative or have trailing text, malformed screenshot pairs, a value given to a switch and an
    // empty folder. No list may be empty, because args[0] labels the failures.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"play"},
        {"--frames"},
        {"--frames", "0"},
        {"--frames", "-3"},
        {"--frames", "1x"},
        {"--screenshot", "x"},
        {"--screenshot", "5:"},
        {"--screenshot", "0:a.png"},
        {"--headless=yes"},
        {"--data-dir", ""},
    };
    for (const auto& args : bad) {
        // A new parser per case keeps one bad argument from affecting the next.
        CommandLine commandLine("quorbly", "1");
        const Parsed parsed = parse(commandLine, args);
        EXPECT_EQ(parsed.outcome, CommandLine::Outcome::UsageError) << args[0];
        EXPECT_NE(parsed.err.find("Usage: quorbly"), std::string::npos) << args[0];
    }
    EXPECT_EQ(CommandLine::kUsageErrorStatus, 2);
}

TEST(CommandLineTest, LaterCodeAddsItsOwnFlags) {
    CommandLine commandLine("quorbly", "1");
    int level = 0;
    bool cheat = false;
    // The callback accepts or refuses the value through its result: false becomes a usage error,
    // as 81 shows below. It captures by reference, so level must outlive the parsing.
    commandLine.addOption("--level", "N", "start at level N", [&](const std::string& value) {
        return engine::sdl::parseCount(value, level) && level >= 1 && level <= 80;
    });
    commandLine.addSwitch("--cheat", "all levels open", [&] { cheat = true; });
    EXPECT_EQ(parse(commandLine, {"--level", "12", "--cheat", "--windowed"}).outcome,
              CommandLine::Outcome::Run);
    EXPECT_EQ(level, 12);
    EXPECT_TRUE(cheat);
    EXPECT_NE(commandLine.usage().find("--level N"), std::string::npos);
    EXPECT_EQ(parse(commandLine, {"--level", "81"}).outcome, CommandLine::Outcome::UsageError);
}

}  // namespace
