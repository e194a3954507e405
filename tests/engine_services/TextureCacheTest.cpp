/*
 * Checks how encoded images become textures, and how TextureCache hands them out at once or
 * through callbacks. The plain Texture tests build small images in memory, decode them and compare
 * size, pixels and logged failures. The fixture tests share a folder of four small PNGs and each
 * builds its own cache. addImageAsync just queues a request; its callback runs inside a later
 * deliverCompletions, so a test must keep calling that, or step the headless runner, until the
 * loads it waits for are done. Order, thread and timing of those callbacks are what the
 * asynchronous tests pin down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "ServiceTestSupport.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Headless.h"
#include "engine/TextureCache.h"

namespace fs = std::filesystem;
using engine::TexturePtr;
using services_test::Image;
using services_test::LogCapture;

namespace {

TEST(Texture, DecodesToStraightRgbaRowsFromTheTop) {
    fs::path folder = engine::freshTestFolder("texture_decode");
    Image image(3, 2);
    image.at(0, 0) = {255, 0, 0, 255};
    image.at(2, 0) = {0, 0, 255, 255};
    image.at(0, 1) = {10, 200, 30, 128};  // half transparent: colour must not be premultiplied
    image.at(1, 1) = {1, 2, 3, 0};
    ASSERT_TRUE(services_test::writePng(image, folder / "tiny.png"));

    engine::FileUtils files;
    files.setAssetRoot(folder);
    TexturePtr texture = engine::Texture::fromEncoded(files.getDataFromFile("tiny.png"), "tiny");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->key(), "tiny");
    const auto& px = texture->pixels();
    ASSERT_EQ(px.size(), 3u * 2u * 4u);
    auto pixel = [&](int x, int y) {
        // Rows are packed without padding, four bytes to a pixel, top row first: pixel (0, 1) of
        // this three-wide image starts at byte (1 * 3 + 0) * 4 = 12.
        size_t i = size_t(y * 3 + x) * 4;
        return engine::Color4B{px[i], px[i + 1], px[i + 2], px[i + 3]};
    };
    EXPECT_EQ(pixel(0, 0), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(pixel(2, 0), (engine::Color4B{0, 0, 255, 255}));
    EXPECT_EQ(pixel(0, 1), (engine::Color4B{10, 200, 30, 128}));
    // Just the alpha is compared here, so the test does not demand that colour under a fully
    // transparent pixel survives.
    EXPECT_EQ(pixel(1, 1).a, 0);
}

// Boards built without drawing never decode; what is drawn decodes once, on first use.
TEST(Texture, APngIsSizedAtOnceAndDecodedWhenItsPixelsAreFirstRead) {
    fs::path folder = engine::freshTestFolder("texture_deferred");
    Image image(5, 3, {9, 8, 7, 255});
    ASSERT_TRUE(services_test::writePng(image, folder / "five.png"));
    engine::FileUtils files;
    files.setAssetRoot(folder);
    // Kept as a mutable copy because the later steps first shorten these bytes and then corrupt
    // them.
    engine::ByteBuffer bytes = files.getDataFromFile("five.png");

    TexturePtr texture = engine::Texture::fromEncoded(bytes, "five");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->contentSize(), engine::Size(5, 3));
    // Must be asked before the first pixels() call, since reading the pixels is what triggers the
    // decode.
    EXPECT_FALSE(texture->isDecoded());
    ASSERT_EQ(texture->pixels().size(), 5u * 3u * 4u);
    EXPECT_TRUE(texture->isDecoded());
    EXPECT_EQ(texture->pixels()[0], 9);
    EXPECT_EQ(texture->pixels()[3], 255);

    // Header intact, image data cut off: the size stands, the picture is transparent, logged.
    bytes.resize(bytes.size() - 20);
    TexturePtr damaged = engine::Texture::fromEncoded(bytes, "damaged");
    ASSERT_TRUE(damaged);
    // Capturing starts after fromEncoded has returned, so the line looked for below has to come
    // from the deferred decode inside pixels().
    LogCapture log;
    // Even a failed decode must yield a full buffer of 5 * 3 * 4 = 60 bytes, so code that indexes
    // by width and height stays within it.
    ASSERT_EQ(damaged->pixels().size(), 5u * 3u * 4u);
    EXPECT_TRUE(std::all_of(damaged->pixels().begin(), damaged->pixels().end(),
                            [](uint8_t byte) { return byte == 0; }));
    EXPECT_TRUE(log.mentions("damaged"));

    // A header whose checksum does not match is no PNG header: decoded (and refused) at once.
    bytes[20] ^= 0xFF;
    // In a PNG, byte 20 is the high byte of the height field: 8 signature bytes, 4 of length, 4 of
    // chunk type and 4 of width come before it. Flipping it without updating the chunk's checksum
    // makes the two disagree.
    LogCapture refused;
    EXPECT_EQ(engine::Texture::fromEncoded(bytes, "bad header"), nullptr);
    EXPECT_TRUE(refused.mentions("bad header"));
}

TEST(Texture, UndecodableBytesGiveNullAndALogLine) {
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}}) {
        // A new capture for each input, so the empty buffer and the non-PNG text must each produce
        // their own log line.
        LogCapture log;
        EXPECT_EQ(engine::Texture::fromEncoded(bytes, "junk"), nullptr);
        EXPECT_TRUE(log.mentions("junk"));
    }
}

TEST(Texture, SmoothingChangesBumpTheRevision) {
    engine::Texture texture(1, 1, {1, 2, 3, 4});
    // The revision is compared with this starting value rather than a fixed number, so the test
    // depends on change alone. A new texture is already smooth, which makes setSmooth(true) a call
    // that must leave the revision as it was.
    unsigned start = texture.revision();
    texture.setSmooth(true);
    EXPECT_EQ(texture.revision(), start) << "already smooth";
    texture.setSmooth(false);
    EXPECT_FALSE(texture.isSmooth());
    EXPECT_NE(texture.revision(), start);
}

// Gives each test a fresh asset folder holding small0.png to small3.png, and a FileUtils rooted
// there. Tests create their caches as locals, so a cache is destroyed before the FileUtils it was
// built with.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = engine::freshTestFolder("texture_cache");
        files.setAssetRoot(folder);
        for (int i = 0; i < 4; ++i) {
            // Widths run from 2 to 5, so the width alone tells which file was loaded: small1.png
            // is 3 wide and small3.png is 5.
            Image image(2 + i, 2, {uint8_t(i * 40), 0, 0, 255});
            ASSERT_TRUE(
                services_test::writePng(image, folder / ("small" + std::to_string(i) + ".png")));
        }
    }

    // Random pixels do not compress, so this one takes far longer to decode than the others.
    void writeSlowImage(const std::string& name) {
        Image image(1400, 1400);
        // The fixed seed gives the same picture on every run, and one 32-bit draw supplies the
        // three colour bytes of a pixel.
        std::mt19937 random(7);
        for (auto& p : image.pixels) {
            uint32_t bits = random();
            p = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), 255};
        }
        ASSERT_TRUE(services_test::writePng(image, folder / name));
    }

    void deliverUntilIdle(engine::TextureCache& cache) {
        // The deadline turns a load that never completes into a failed assertion after 20 seconds
        // instead of a hung test run.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (cache.pendingLoads() > 0 && std::chrono::steady_clock::now() < deadline) {
            cache.deliverCompletions();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A fatal failure here leaves this helper but not the test that called it, which is why a
        // caller that indexes its results checks their number again first.
        ASSERT_EQ(cache.pendingLoads(), 0u);
    }

    fs::path folder;
    engine::FileUtils files;
};

TEST_F(TextureCacheTest, SynchronousLoadsAreCachedByNormalisedName) {
    engine::TextureCache cache(files);
    TexturePtr first = cache.addImage("small1.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 3);
    // Comparing pointers shows that both spellings reach one cache entry; a second decode would
    // give an equal picture in a different object.
    EXPECT_EQ(cache.addImage("./small1.png"), first);
    EXPECT_EQ(cache.getTextureForKey("small1.png"), first);

    LogCapture log;
    EXPECT_EQ(cache.addImage("absent.png"), nullptr);
    EXPECT_TRUE(log.mentions("absent.png"));
}

TEST_F(TextureCacheTest, RemovingOneOrAllTexturesForgetsThem) {
    engine::TextureCache cache(files);
    TexturePtr a = cache.addImage("small0.png");
    TexturePtr b = cache.addImage("small1.png");
    TexturePtr c = cache.addImage("small2.png");
    cache.removeTextureForKey("small0.png");
    EXPECT_EQ(cache.getTextureForKey("small0.png"), nullptr);
    cache.removeTexture(b);
    EXPECT_EQ(cache.getTextureForKey("small1.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("small2.png"), c);
    // The old texture is still held by a, so its address cannot be reused and unequal pointers
    // really do mean a new object.
    EXPECT_NE(cache.addImage("small0.png"), a) << "reloaded after removal";

    // This entry has no file behind it, so removeAllTextures is also checked against textures that
    // were added directly.
    cache.addTexture("made", std::make_shared<engine::Texture>(1, 1, std::vector<uint8_t>(4)));
    cache.removeAllTextures();
    for (const char* key : {"small0.png", "small2.png", "made"}) {
        EXPECT_EQ(cache.getTextureForKey(key), nullptr) << key;
    }
}

TEST_F(TextureCacheTest, AsyncCompletionsRunOnTheMainThreadInRequestOrder) {
    writeSlowImage("slow.png");
    engine::TextureCache cache(files);
    TexturePtr cached = cache.addImage("small3.png");
    const auto mainThread = std::this_thread::get_id();

    struct Completed {
        std::string name;
        TexturePtr texture;
        std::thread::id thread;
    };
    std::vector<Completed> completed;
    // The slow file goes first so that the quick ones behind it could overtake it if completions
    // followed decoding speed. The list also mixes in a missing file and one that is already
    // cached, and both have to keep their place.
    const std::vector<std::string> requests = {"slow.png", "small0.png", "missing.png",
                                               "small3.png", "small1.png"};
    for (const auto& name : requests) {
        // The name is captured by value because the loop variable is gone by the time the callback
        // runs.
        cache.addImageAsync(name, [&completed, name](TexturePtr texture) {
            completed.push_back({name, std::move(texture), std::this_thread::get_id()});
        });
    }
    EXPECT_TRUE(completed.empty()) << "nothing completes inside the request";
    EXPECT_EQ(cache.pendingLoads(), requests.size());

    // Since capturing begins after the requests, the line about missing.png must be logged later
    // than its addImageAsync call.
    LogCapture log;
    deliverUntilIdle(cache);
    // Fatal on purpose, because the checks below index completed by position.
    ASSERT_EQ(completed.size(), requests.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(completed[i].name, requests[i]);
        EXPECT_EQ(completed[i].thread, mainThread) << requests[i];
    }
    EXPECT_EQ(completed[0].texture->width(), 1400);
    EXPECT_EQ(completed[2].texture, nullptr) << "a missing file completes with null";
    EXPECT_TRUE(log.mentions("missing.png"));
    EXPECT_EQ(completed[3].texture, cached);
    EXPECT_EQ(cache.getTextureForKey("small0.png"), completed[1].texture) << "loads are cached";
}

// Linux lists one directory per thread under /proc/self/task, so the number of entries is the
// number of threads alive right now.
size_t threadsOfThisProcess() {
    size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

TEST_F(TextureCacheTest, EachFrameLoadingDecodesOneImagePerDeliveryWithoutAThread) {
    writeSlowImage("slow.png");
    // Counted before the cache exists, so a thread started by its constructor would show up as
    // well as one started by a request.
    const size_t threadsBefore = threadsOfThisProcess();
    engine::TextureCache cache(files, engine::TextureLoading::EachFrame);
    TexturePtr cached = cache.addImage("small3.png");
    std::vector<std::string> completed;
    const std::vector<std::string> requests = {"slow.png", "small0.png", "missing.png",
                                               "small3.png", "small1.png"};
    for (const auto& name : requests) {
        cache.addImageAsync(name, [&completed, name](TexturePtr) { completed.push_back(name); });
    }
    LogCapture log;
    // However long a picture takes, one decode per delivery; a cached one rides along with the
    // decode before it.
    const size_t completedAfterDelivery[] = {1, 2, 4, 5};
    for (size_t delivery = 0; delivery < std::size(completedAfterDelivery); ++delivery) {
        EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "delivery " << delivery;
        cache.deliverCompletions();
        EXPECT_EQ(completed.size(), completedAfterDelivery[delivery]) << "delivery " << delivery;
    }
    EXPECT_EQ(completed, requests);
    EXPECT_EQ(cache.pendingLoads(), 0u);
    EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "no loader thread was started";
    EXPECT_EQ(cache.getTextureForKey("slow.png")->width(), 1400);
    EXPECT_TRUE(log.mentions("missing.png"));
}

TEST_F(TextureCacheTest, ACachedTextureCompletesAtTheNextDeliveryOneStepPerDelivery) {
    engine::TextureCache cache(files);
    cache.addImage("small0.png");
    cache.addImage("small1.png");
    std::vector<std::string> order;
    cache.addImageAsync("small0.png", [&](TexturePtr texture) {
        ASSERT_TRUE(texture);
        order.push_back("first");
        // A load asked for from a completion waits for the next delivery, even when cached.
        cache.addImageAsync("small1.png", [&](TexturePtr) { order.push_back("second"); });
    });
    EXPECT_TRUE(order.empty());
    // The nested request is queued while this delivery is running. If the delivery kept going
    // until its queue was empty, "second" would already be in the list at the next check.
    cache.deliverCompletions();
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    cache.deliverCompletions();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(cache.pendingLoads(), 0u);
}

TEST_F(TextureCacheTest, ShuttingDownWithLoadsPendingIsSafe) {
    writeSlowImage("slow.png");
    // Declared outside the block so that it outlives the cache; a callback run by the cache's
    // destructor would still have a valid counter to raise and would be noticed.
    int completions = 0;
    {
        engine::TextureCache cache(files);
        for (int i = 0; i < 3; ++i) {
            // Neither file is cached, and each is requested three times, so six callbacks are
            // outstanding when the block ends and the cache is destroyed.
            cache.addImageAsync("slow.png", [&](TexturePtr) { ++completions; });
            cache.addImageAsync("small0.png", [&](TexturePtr) { ++completions; });
        }
    }
    EXPECT_EQ(completions, 0) << "completions only ever run from deliverCompletions";
}

TEST_F(TextureCacheTest, TheDirectorDeliversAChainOfLoadsOneFramePerStep) {
    engine::HeadlessRunner runner(engine::freshTestFolder("texture_cache_data"), folder);
    auto& cache = engine::Director::instance().textureCache();
    cache.addImage("small2.png");
    // Like a loading screen: each completion asks for the next file.
    const std::vector<std::string> files = {"small0.png", "small2.png", "small1.png"};
    std::vector<uint64_t> completedInFrame;
    // The function captures itself by reference, so that a completion can start the next request;
    // it has to stay alive until the chain has ended. The size of completedInFrame doubles as the
    // index of the next file.
    std::function<void()> loadNext = [&] {
        size_t next = completedInFrame.size();
        // The index is copied into the callback, because completedInFrame has grown by the time
        // later steps look at it.
        cache.addImageAsync(files[next], [&, next](TexturePtr texture) {
            EXPECT_TRUE(texture) << files[next];
            completedInFrame.push_back(engine::Director::instance().getTotalFrames());
            if (completedInFrame.size() < files.size()) loadNext();
        });
    };
    loadNext();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (completedInFrame.size() < files.size() && std::chrono::steady_clock::now() < deadline) {
        // deliverCompletions is not called here; stepping the runner has to make the director do
        // it.
        runner.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(completedInFrame.size(), files.size());
    // Strictly less matters: two completions within one frame would record the same frame number.
    // The middle file, small2.png, was cached beforehand, so both checks cover it.
    EXPECT_LT(completedInFrame[0], completedInFrame[1]);
    EXPECT_LT(completedInFrame[1], completedInFrame[2]) << "a cached file still waits a frame";
}

}  // namespace
