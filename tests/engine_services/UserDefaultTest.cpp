/*
 * Checks that UserDefault keeps typed settings in a JSON file and that neither bad input nor a
 * crash costs the player data. A typical test fills one object, flushes it and opens a second
 * object on the same path, so that what is compared has passed through the disk. Files that cannot
 * be used are expected to be moved aside under a numbered name, after which saving works again.
 * The batch tests count writes to see when flushes are merged. The last test kills child processes
 * while they flush and checks that the file still belongs to one single flush.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "ServiceTestSupport.h"
#include "engine/Headless.h"
#include "engine/UserDefault.h"

namespace fs = std::filesystem;
using services_test::LogCapture;
using services_test::writeText;

namespace {

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, so a test expecting empty content has to check existence separately.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(UserDefault, ValuesSurviveAFlushWithTheirTypes) {
    // The test does not create the "nested" folder itself, so the flush has to.
    fs::path file = engine::freshTestFolder("settings_round_trip") / "nested" / "settings.json";
    {
        engine::UserDefault settings(file);
        settings.setStringForKey("userdata", "eyJhIjoxfQ==");
        settings.setStringForKey("quote", "say \"hi\"\n\tand \\ bye");
        settings.setStringForKey("empty", "");
        settings.setBoolForKey("music", false);
        settings.setBoolForKey("sound", true);
        settings.setIntegerForKey("fl", 42);
        // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
        // negating that literal would not be an int expression.
        settings.setIntegerForKey("negative", -2147483647 - 1);
        // Setting the key a second time must replace the 42, so 43 is what is read back below.
        settings.setIntegerForKey("fl", 43);
        ASSERT_TRUE(settings.flush());
    }
    engine::UserDefault reread(file);
    EXPECT_EQ(reread.getStringForKey("userdata"), "eyJhIjoxfQ==");
    EXPECT_EQ(reread.getStringForKey("quote"), "say \"hi\"\n\tand \\ bye");
    // The default "x" tells a stored empty string from a missing key. The boolean reads below
    // likewise pass the opposite of the stored value, so falling back to the default would fail.
    EXPECT_EQ(reread.getStringForKey("empty", "x"), "");
    EXPECT_FALSE(reread.getBoolForKey("music", true));
    EXPECT_TRUE(reread.getBoolForKey("sound", false));
    EXPECT_EQ(reread.getIntegerForKey("fl"), 43);
    EXPECT_EQ(reread.getIntegerForKey("negative"), -2147483647 - 1);

    // Parsed with rapidjson directly, to show that the types are in the file itself and not merely
    // recovered by the conversions of the getters.
    rapidjson::Document json;
    json.Parse(readFile(file).c_str());
    ASSERT_TRUE(json.IsObject());
    EXPECT_TRUE(json["music"].IsBool());
    EXPECT_TRUE(json["fl"].IsInt());
    EXPECT_TRUE(json["userdata"].IsString());
}

TEST(UserDefault, MissingKeysGiveTheDefaultAndOtherTypesConvert) {
    engine::UserDefault settings(engine::freshTestFolder("settings_defaults") / "settings.json");
    EXPECT_EQ(settings.getStringForKey("nothing", "dflt"), "dflt");
    EXPECT_TRUE(settings.getBoolForKey("nothing", true));
    EXPECT_EQ(settings.getIntegerForKey("nothing", 7), 7);

    settings.setStringForKey("number", "12");
    settings.setStringForKey("word", "hello");
    settings.setBoolForKey("flag", true);
    settings.setIntegerForKey("count", 5);
    EXPECT_EQ(settings.getIntegerForKey("number"), 12);
    // Text that is no number counts like a missing key and gives the caller's default, whereas
    // "12" above converts to 12.
    EXPECT_EQ(settings.getIntegerForKey("word", -1), -1);
    EXPECT_EQ(settings.getIntegerForKey("flag"), 1);
    EXPECT_TRUE(settings.getBoolForKey("count"));
    EXPECT_EQ(settings.getStringForKey("count"), "5");
}

TEST(UserDefault, AFileThatCannotBeParsedIsKeptAsideAndNeverOverwritten) {
    fs::path folder = engine::freshTestFolder("settings_corrupt");
    fs::path file = folder / "settings.json";
    // A truncated object, valid JSON whose top level is not an object, and an empty file: all
    // three must be treated as unusable.
    const std::string brokenTexts[] = {"{\"music\": tru", "[1, 2, 3]", ""};
    int n = 0;
    for (const std::string& broken : brokenTexts) {
        ++n;
        SCOPED_TRACE(broken);
        writeText(file, broken);
        LogCapture log;
        engine::UserDefault settings(file);
        EXPECT_TRUE(log.mentions("settings.json"));
        EXPECT_EQ(settings.getIntegerForKey("music", 3), 3);
        // The folder is shared by all passes and earlier copies remain, so the suffix climbs from
        // 1 to 3 with n.
        fs::path aside = folder / ("settings.json.corrupt-" + std::to_string(n));
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(readFile(aside), broken);
        // The bad file has to be moved and not just copied, leaving the path free for the flush
        // below.
        EXPECT_FALSE(fs::exists(file));

        settings.setBoolForKey("music", true);
        ASSERT_TRUE(settings.flush());
        EXPECT_TRUE(engine::UserDefault(file).getBoolForKey("music"));
    }
    // Looked at again after the last pass, to show that later copies did not replace the first
    // one.
    EXPECT_EQ(readFile(folder / "settings.json.corrupt-1"), brokenTexts[0]);
}

// Builds balanced brackets: a depth of 2 gives "[[]]".
std::string nestedArrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(UserDefault, HostileFilesAreKeptAsideAndTheSettingsStartEmpty) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Both texts are well-formed JSON and begin with a true "music", so reading false afterwards
    // proves that nothing was taken from them. The second passes the limit because its string
    // alone is kMaxFileBytes long before the surrounding text is added.
    const Case cases[] = {
        {"nested 150000 deep", "{\"music\": true, \"x\": " + nestedArrays(150'000) + "}"},
        {"larger than the limit", "{\"music\": true, \"junk\": \"" +
                                      std::string(engine::UserDefault::kMaxFileBytes, 'j') + "\"}"},
    };
    for (const Case& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        // Made anew in each pass; both cases expect the suffix -1, which holds as long as no copy
        // from the previous case is left.
        fs::path folder = engine::freshTestFolder("settings_hostile");
        fs::path file = folder / "settings.json";
        writeText(file, hostile.text);
        LogCapture log;
        engine::UserDefault settings(file);
        EXPECT_TRUE(log.mentions("settings.json"));
        EXPECT_FALSE(settings.getBoolForKey("music"));
        EXPECT_EQ(readFile(folder / "settings.json.corrupt-1"), hostile.text);
        settings.setBoolForKey("music", true);
        ASSERT_TRUE(settings.flush());
        EXPECT_TRUE(engine::UserDefault(file).getBoolForKey("music"));
    }
}

// A folder or a FIFO in the settings' place is not ours: it stays as it is, the game plays on
// with its settings in memory and says that nothing can be saved.
TEST(UserDefault, ASettingsPathThatIsNoFileKeepsTheSettingsInMemory) {
    struct Case {
        const char* name;
        // Puts the odd object at the settings path before UserDefault opens it.
        std::function<void(const fs::path&)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
    };
    for (const Case& odd : cases) {
        SCOPED_TRACE(odd.name);
        fs::path folder = engine::freshTestFolder("settings_not_a_file");
        fs::path file = folder / "settings.json";
        odd.make(file);
        LogCapture log;
        // Opening a FIFO for reading normally blocks until a writer appears, and there is none
        // here, so a constructor that simply opened the path would hang on the second case.
        engine::UserDefault settings(file);
        EXPECT_TRUE(log.mentions("progress cannot be saved"));
        EXPECT_FALSE(settings.canSave());
        settings.setIntegerForKey("fl", 7);
        EXPECT_EQ(settings.getIntegerForKey("fl"), 7);
        EXPECT_FALSE(settings.flush());
        // symlink_status looks at the entry without opening it, so the check works on the FIFO
        // too.
        EXPECT_EQ(fs::symlink_status(file).type(), odd.type);
        EXPECT_FALSE(fs::exists(folder / "settings.json.corrupt-1"));
    }
}

TEST(UserDefault, AValueCanBeKeptAsideBesideTheFile) {
    fs::path folder = engine::freshTestFolder("settings_value_aside");
    engine::UserDefault settings(folder / "settings.json");
    settings.setStringForKey("userdata", "not base64 at all");
    // The copy is named after the key and not after the settings file, and a second call picks the
    // next free number instead of overwriting the first copy.
    EXPECT_EQ(settings.keepValueAside("userdata"), folder / "userdata.corrupt-1");
    EXPECT_EQ(settings.keepValueAside("userdata"), folder / "userdata.corrupt-2");
    EXPECT_EQ(readFile(folder / "userdata.corrupt-1"), "not base64 at all");
    // With no value to keep, the empty path tells the caller that nothing was written.
    EXPECT_TRUE(settings.keepValueAside("missing").empty());
}

TEST(UserDefault, EntriesOfOtherTypesAreSkippedNotFatal) {
    fs::path file = engine::freshTestFolder("settings_odd_entries") / "settings.json";
    writeText(file, R"({"fl": 3, "ratio": 0.5, "list": [1], "none": null, "sound": true})");
    LogCapture log;
    engine::UserDefault settings(file);
    EXPECT_EQ(settings.getIntegerForKey("fl"), 3);
    EXPECT_TRUE(settings.getBoolForKey("sound"));
    EXPECT_EQ(settings.getIntegerForKey("ratio", -1), -1);
    EXPECT_TRUE(log.mentions("ratio"));
    // One unsupported entry must not condemn the whole file: "fl" and "sound" still load, and no
    // copy is put aside.
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
}

TEST(UserDefault, FlushReportsAFolderItCannotWrite) {
    fs::path folder = engine::freshTestFolder("settings_unwritable");
    // A regular file stands where the parent folder would have to be, so creating the folder fails
    // even for a user whom permissions would not stop.
    writeText(folder / "blocker", "a file where the folder should be");
    engine::UserDefault settings(folder / "blocker" / "settings.json");
    settings.setIntegerForKey("fl", 1);
    LogCapture log;
    EXPECT_FALSE(settings.flush());
    EXPECT_FALSE(log.lines.empty());
}

// The blob's content depends on the generation, so a file mixing two flushes is detected.
std::string blobFor(int generation) {
    // Length and letter follow different cycles. Generation 30 gives 1048576 + 2 * 4099 = 1056774
    // times 'e', and since 7 and 26 share no factor, the same pair returns only after 182
    // generations. The size of at least 1 MiB also stretches each write, so that a kill can land
    // inside it.
    return std::string(size_t(1 << 20) + size_t(generation % 7) * 4099,
                       char('a' + generation % 26));
}

// Body of the child process; it never returns and ends when the parent kills it. The ready byte is
// sent after the settings have been opened, so the parent's random delay is not used up by
// starting and loading.
[[noreturn]] void flushForever(const fs::path& file, int readyPipe) {
    engine::UserDefault settings(file);
    char ready = 1;
    (void)!::write(readyPipe, &ready, 1);
    for (int generation = 1;; ++generation) {
        // Blob and generation are both set before the flush, so every complete file holds a
        // matching pair.
        settings.setStringForKey("blob", blobFor(generation));
        settings.setIntegerForKey("generation", generation);
        settings.flush();
    }
}

int temporaryFilesIn(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind with position 0 tests for a prefix. The finished settings.json has no leading dot
        // and is therefore not counted.
        if (entry.path().filename().string().rfind(".settings.json.", 0) == 0) ++count;
    }
    return count;
}

// Flushes held back by batches reach the file once, when the outermost batch closes.
TEST(UserDefault, FlushesInsideBatchesBecomeOneWriteAtTheOutermostEnd) {
    struct Case {
        const char* name;
        int flushesInside;
        bool nested;
        size_t writesExpected;
    };
    const Case cases[] = {{"nothing flushed", 0, false, 0},
                          {"one flush", 1, false, 1},
                          {"three flushes", 3, false, 1},
                          {"flushes in a nested batch", 3, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = engine::freshTestFolder("settings_batch") / "settings.json";
        engine::UserDefault settings(file);
        {
            engine::FlushBatch outer(&settings);
            for (int i = 0; i < c.flushesInside; ++i) {
                // The inner batch opens and closes within each pass of the loop, so closing it
                // must not write while the outer one is still open.
                std::optional<engine::FlushBatch> inner;
                if (c.nested) inner.emplace(&settings);
                settings.setIntegerForKey("count", i + 1);
                // Inside a batch, true means that the flush was accepted; the file does not exist
                // yet, as the checks below confirm.
                EXPECT_TRUE(settings.flush());
            }
            EXPECT_EQ(settings.writeCount(), 0u) << "nothing is written while a batch is open";
            EXPECT_EQ(fs::exists(file), false);
        }
        EXPECT_EQ(settings.writeCount(), c.writesExpected);
        EXPECT_FALSE(settings.hasPendingFlush());
        // The one write must carry the latest value: three flushes set 1, 2 and 3, and the file
        // holds 3. With no flush there is no file, and the default 0 matches.
        EXPECT_EQ(engine::UserDefault(file).getIntegerForKey("count", 0), c.flushesInside);
    }
}

TEST(UserDefault, AFlushOutsideABatchOrAskedForPendingIsWrittenAtOnce) {
    fs::path file = engine::freshTestFolder("settings_unbatched") / "settings.json";
    engine::UserDefault settings(file);
    settings.setStringForKey("a", "1");
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(settings.writeCount(), 1u);
    EXPECT_EQ(engine::UserDefault(file).getStringForKey("a"), "1");

    settings.beginBatch();
    settings.setStringForKey("a", "2");
    settings.flush();
    // Writes in spite of the open batch and settles the held flush, so endBatch has nothing left
    // to do and the count stays at 2.
    ASSERT_TRUE(settings.flushPending());  // going to the background does not wait for the end
    EXPECT_EQ(engine::UserDefault(file).getStringForKey("a"), "2");
    EXPECT_EQ(settings.writeCount(), 2u);
    settings.endBatch();
    EXPECT_EQ(settings.writeCount(), 2u) << "what was written already is not written again";
}

TEST(UserDefault, AWriterKilledDuringFlushLeavesACompleteFile) {
    fs::path folder = engine::freshTestFolder("settings_crash");
    fs::path file = folder / "settings.json";
    {
        // Provides a complete generation 0, so that a child killed before its first flush ends
        // still leaves a file that can be checked.
        engine::UserDefault initial(file);
        initial.setStringForKey("blob", blobFor(0));
        initial.setIntegerForKey("generation", 0);
        ASSERT_TRUE(initial.flush());
    }
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> killAfterMicroseconds(0, 40'000);
    // Keep killing until both kinds of moment were hit a few times: inside a flush (its
    // temporary file is left behind) and between flushes.
    int killedInsideFlush = 0, killedBetweenFlushes = 0, newestGeneration = 0;
    // Stops as soon as both kinds of moment were hit four times; the cap of 200 rounds ends the
    // test if one of them never comes up.
    for (int round = 0; round < 200 && (killedInsideFlush < 4 || killedBetweenFlushes < 4);
         ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            flushForever(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking forever.
        char ready = 0;
        ASSERT_EQ(::read(pipeEnds[0], &ready, 1), 1);
        ::close(pipeEnds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone comes before any look at the folder, so nothing can
        // change the files during the checks.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Shows that the child was ended by a signal and did not leave by itself.
        ASSERT_TRUE(WIFSIGNALED(status));
        (temporaryFilesIn(folder) > 0 ? killedInsideFlush : killedBetweenFlushes)++;

        LogCapture log;
        // Opened only after the temporary files were counted, because opening removes them and
        // every round would then look like a kill between flushes.
        engine::UserDefault reread(file);
        ASSERT_TRUE(log.lines.empty()) << log.lines[0].text;
        int generation = reread.getIntegerForKey("generation", -1);
        ASSERT_GE(generation, 0);
        // Rebuilding the blob from the stored generation catches a file with parts of two flushes,
        // whichever generation survived.
        ASSERT_EQ(reread.getStringForKey("blob"), blobFor(generation));
        EXPECT_EQ(temporaryFilesIn(folder), 0) << "opening the settings clears abandoned writes";
        newestGeneration = std::max(newestGeneration, generation);
    }
    EXPECT_GE(killedInsideFlush, 4);
    EXPECT_GE(killedBetweenFlushes, 4);
    // Without this the test could pass on the initial file alone, with every child killed before
    // it finished a write.
    EXPECT_GT(newestGeneration, 0) << "the writers never completed a flush";
}

}  // namespace
