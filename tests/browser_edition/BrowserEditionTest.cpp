// The browser edition in headless Chromium, played through the page as a player plays it: the
// driver (platform/web/tools/drive.mjs) serves the built site on 127.0.0.1, clicks and drags
// with real mouse events and reports each step. Level 1 is won with its recorded solution.
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tools/levels/SolutionFile.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 means that the driver could not be started or did not exit normally; otherwise it
// is the exit code. The output includes what the driver wrote to its error stream.
struct DriverRun {
    int status = -1;
    std::string output;
    std::map<std::string, std::string> steps;  // step name -> "ok ..." or "FAILED: ..."
};

DriverRun runDriver(const fs::path& shotsFile, const fs::path& pictures) {
    // The quotes keep paths with spaces in one piece, and joining the error stream to the output
    // lets a failed test show the driver's own messages.
    const std::string command = std::string("node '") + QUORBLY_WEB_DRIVER + "' --site '" +
                                QUORBLY_WEB_SITE + "' --shots '" + shotsFile.string() +
                                "' --pictures '" + pictures.string() + "' 2>&1";
    DriverRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    // The pipe has been read to its end by now, so the driver cannot be stuck on a full pipe while
    // pclose waits for it.
    const int status = pclose(pipe);
    // pclose returns a wait status, from which the exit code has to be extracted.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        // For "step win ok" the name starts at 5 and ends before the space at 8, which stores "ok"
        // under "win". Other lines, and step lines with nothing after the name, stay in the output
        // but give no entry.
        if (line.rfind("step ", 0) != 0) continue;
        const size_t nameEnd = line.find(' ', 5);
        if (nameEnd == std::string::npos) continue;
        run.steps[line.substr(5, nameEnd - 5)] = line.substr(nameEnd + 1);
    }
    return run;
}

// Gives an array in shooting order, such as [{"aim":[1.5,2.0]}]. Nothing but the aim is written,
// so the caller must first make sure that every input is a shot.
std::string shotsJson(const Replay& solution) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartArray();
    for (const ReplayInput& input : solution.inputs) {
        out.StartObject();
        out.Key("aim");
        out.StartArray();
        out.Double(input.aim.x);
        out.Double(input.aim.y);
        out.EndArray();
        out.EndObject();
    }
    out.EndArray();
    return buffer.GetString();
}

// A missing file gives an empty string, which the caller's size check catches.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BrowserEdition, WinsLevelOneWithRealClicksAndKeepsTheWinAfterAReload) {
    ASSERT_TRUE(fs::exists(fs::path(QUORBLY_WEB_SITE) / "quorbly.wasm"))
        << "the browser edition is not built in " << QUORBLY_WEB_SITE
        << ": ./quorbly web builds it (./quorbly test does too)";
    const ReplayReadResult solution =
        levels::readSolution(fs::path(QUORBLY_SOURCE_DIR) / "assets" / "solutions", 1);
    ASSERT_TRUE(solution.replay && !solution.replay->inputs.empty())
        << "no recorded solution of level 1: " << solution.problem;
    for (const ReplayInput& input : solution.replay->inputs)
        ASSERT_EQ(input.kind, ReplayInput::Kind::Shot)
            << "the driver only shoots; level 1 needs no more";

    const fs::path scratch = fs::path(QUORBLY_TEST_SCRATCH) / "browser";
    // Pictures left by an earlier run would otherwise pass for those of this one.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path shotsFile = scratch / "shots.json";
    // The temporary stream is closed at the end of this statement, before the driver is started to
    // read the file.
    std::ofstream(shotsFile) << shotsJson(*solution.replay);
    const fs::path pictures = scratch / "pictures";

    const DriverRun run = runDriver(shotsFile, pictures);
    // In order: each needs the one before it.
    for (const char* step :
         {"load", "main-menu", "level-1", "audio", "win", "saved", "reload", "fullscreen"}) {
        // A missing step ends the test, since the later ones depend on it; a step reported as
        // failed is noted and the loop goes on, so the log shows the later results too.
        auto found = run.steps.find(step);
        ASSERT_NE(found, run.steps.end()) << "the driver never reached step " << step << ":\n"
                                          << run.output;
        EXPECT_EQ(found->second.rfind("ok", 0), 0u) << "step " << step << " " << found->second;
    }
    EXPECT_EQ(run.status, 0) << run.output;

    // Every step's picture is there and shows something new: a stuck canvas repeats itself.
    std::set<std::string> distinct;
    const char* shots[] = {"1-load", "2-main-menu",    "3-level-1",
                           "4-won",  "5-after-reload", "6-square-page"};
    for (const char* name : shots) {
        const std::string png = fileBytes(pictures / (std::string(name) + ".png"));
        // This must stop the test, because substr(1, 3) throws on an empty string. A PNG file
        // starts with one byte before the letters PNG, hence the 1.
        ASSERT_GT(png.size(), 1000u) << name << ".png is missing or empty";
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
        // Identical files collapse into one entry of the set, so six pictures must leave six
        // entries.
        distinct.insert(png);
    }
    EXPECT_EQ(distinct.size(), std::size(shots)) << "two steps left the same picture";
    std::cout << run.output;
}

}  // namespace
