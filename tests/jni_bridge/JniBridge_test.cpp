/*
 * Drives the native side of the JNI bridge against a Java test host in a real JVM and checks what
 * crosses in both directions. Requests go from the application or ZBM_Function through the
 * attached host class to Java, which records each call for the test to take. Replies come back at
 * once, when the test releases them or from another Java thread, and end in a Receiver. The JVM is
 * shared between tests, so the fixture resets the host and attaches it to a new application before
 * each one. Afterwards it fails the test on a pending Java exception or a JVM warning.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "TestApplication.h"
#include "TestJvm.h"
#include "bridge/ZBM_Function.h"
#include "bridge/jni/JniHost.h"
#include "bridge/jni/JniHostClass.h"
#include "engine/Director.h"
#include "engine/Headless.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"

namespace {

// Reply modes of the Java test host.
constexpr jint kNoReply = 0;
// The reply is made while the request is still being handled, so the receiver has it when the call
// returns.
constexpr jint kImmediate = 1;
// The host keeps the reply until the test calls deliverQueued, which leaves room to replace or
// destroy the receiver in between.
constexpr jint kQueued = 2;
constexpr jint kFromThread = 3;

// Writes each reply down as outcome, message and number, such as "success:posted:0", so that a
// single comparison checks all three and their order. The thread at the same index is the one that
// delivered it.
struct Receiver : SocialDelegate {
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    void socialSuccessed(const std::string& message, int number) override {
        calls.push_back("success:" + message + ":" + std::to_string(number));
        threads.push_back(std::this_thread::get_id());
    }
    void socialFailed(const std::string& message, int number) override {
        calls.push_back("failed:" + message + ":" + std::to_string(number));
        threads.push_back(std::this_thread::get_id());
    }
};

// Gives text a form that is readable in failures and comparable with the host's: a, NUL, b becomes
// "U+0061 U+0000 U+0062". Four digits are a minimum, so U+1F600 keeps five.
std::string hexCodePoints(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        char point[16];
        std::snprintf(point, sizeof point, "%sU+%04X", out.empty() ? "" : " ",
                      static_cast<unsigned>(c));
        out += point;
    }
    return out;
}

class JniBridgeTest : public ::testing::Test {
protected:
    JniBridgeTest() : jvm(TestJvm::instance()), runner(engine::freshTestFolder("jni_bridge")) {}

    void SetUp() override {
        ASSERT_NE(jvm.host(), nullptr);
        jvm.call("reset", "()V");
        // Each test has a new application whose host class starts without a backend, so the class
        // kept by JNI_OnLoad is attached again.
        ASSERT_TRUE(bridge::jni::attachLoadedHost(app.hostClass()))
            << "JNI_OnLoad did not keep the host class";
    }

    void TearDown() override {
        EXPECT_FALSE(jvm.env()->ExceptionCheck());
        EXPECT_EQ(TestJvm::warnings(jvm.takeOutput()), std::vector<std::string>{});
    }

    // The reply text travels as an array of code points, so setting it up does not depend on the
    // string conversion that the tests examine.
    void answerWith(jint mode, jint result, const std::u32string& text) {
        JNIEnv* env = jvm.env();
        jintArray points = jvm.codePoints(text);
        jvm.call("answerWith", "(II[I)V", mode, result, points);
        env->DeleteLocalRef(points);
    }

    // With echo set, a command returns its own argument instead of the fixed answer.
    void answerCommands(const char* answer, bool echo) {
        jstring text = jvm.text(answer);
        jvm.call("answerCommands", "(Ljava/lang/String;Z)V", text, jboolean(echo));
        jvm.env()->DeleteLocalRef(text);
    }

    // The host spells out the argument it received as code points, so the check does not need the
    // text converted back to native form.
    std::string argumentCodePoints(int index) {
        return jvm.callString("argumentCodePoints", "(I)Ljava/lang/String;", jint(index));
    }

    // Declared before the runner and the application, so it is initialised first; the application
    // is destroyed before the runner.
    TestJvm& jvm;
    engine::HeadlessRunner runner;
    TestApplication app;
};

// Each recorded call reads as method name, JNI descriptor and then the arguments, separated by
// bars. Matching the whole list also proves the order and that no extra call was made.
TEST_F(JniBridgeTest, RequestsReachTheJavaMethodsByNameAndDescriptorWithTheirArguments) {
    Receiver receiver;
    // The host answers commands with "true", which isFileExist() below has to turn into a true
    // result.
    answerCommands("true", false);
    app.openUrl("https://example.org/a?b=c");
    app.shareToFacebook("message", "name", "caption", "description", "https://link",
                        "https://picture", &receiver);
    app.shareToTwitter("tweet", &receiver);
    app.vibrate(0.05f);
    EXPECT_TRUE(ZBM_Function::isFileExist("save.dat"));  // the immediate answer comes back
    ZBM_Function::submitFacebookScore(12);
    EXPECT_EQ(jvm.takeCalls(),
              (std::vector<std::string>{
                  "openUrl (Ljava/lang/String;)V|https://example.org/a?b=c",
                  "shareToFacebook (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
                  "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V|message|name|caption|"
                  "description|https://link|https://picture",
                  "shareToTwitter (Ljava/lang/String;)V|tweet",
                  "vibrate (F)V|0.05",
                  "callNativeFunction (Ljava/lang/String;)Ljava/lang/String;|"
                  R"({"action":"is_file_exist","file":"save.dat"})",
                  "callNativeFunction (Ljava/lang/String;)Ljava/lang/String;|"
                  R"({"action":"fb_submit_score","score":12})",
              }));
    EXPECT_TRUE(receiver.calls.empty()) << "this host did not reply";
}

TEST_F(JniBridgeTest, MethodsThatTheHostLacksAreNotCalledAndLeaveNoJavaException) {
    JNIEnv* env = jvm.env();
    jclass partial = env->FindClass("com/quorbly/test/PartialHost");
    ASSERT_NE(partial, nullptr);
    jfieldID calls = env->GetStaticFieldID(partial, "calls", "I");
    // Replaces the full host with one whose methods do not fit, so each request below has to cope
    // with a failed lookup.
    app.hostClass().setBackend(std::make_shared<bridge::jni::JniHostClass>(jvm.vm(), env, partial));

    // Absent, a static method of another descriptor, an instance method, another return type.
    Receiver receiver;
    app.shareToFacebook("m", "n", "c", "d", "l", "p", &receiver);
    app.vibrate(0.05f);
    app.shareToTwitter("t", &receiver);
    EXPECT_EQ(app.callNativeFunction(R"({"action":"rate"})", nullptr), "");
    EXPECT_EQ(env->GetStaticIntField(partial, calls), 0);
    // A failed method lookup leaves a NoSuchMethodError pending in JNI, and few JNI functions may
    // be called in that state, so the bridge has to clear it.
    EXPECT_FALSE(env->ExceptionCheck());

    // Found but throwing: the exception is cleared and the next request goes out as usual.
    app.openUrl("https://example.org");
    // The count of 1 shows that the Java method was really entered before it threw, unlike the
    // four requests above.
    EXPECT_EQ(env->GetStaticIntField(partial, calls), 1);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(partial);

    // A host class that does not exist at all.
    auto missing =
        std::make_shared<bridge::jni::JniHostClass>(jvm.vm(), env, "com/quorbly/test/Missing");
    // Looking up an unknown class also raises a Java error; the object must still be usable, with
    // no class and nothing pending.
    EXPECT_FALSE(missing->hasClass());
    EXPECT_FALSE(env->ExceptionCheck());
    app.hostClass().setBackend(missing);
    EXPECT_EQ(app.callNativeFunction(R"({"action":"rate"})", nullptr), "");

    ASSERT_TRUE(bridge::jni::attachLoadedHost(app.hostClass()));
    app.openUrl("https://example.org/after");
    // The earlier requests went to the other backends, so the full host has recorded just this
    // one.
    EXPECT_EQ(jvm.takeCalls(),
              std::vector<std::string>{"openUrl (Ljava/lang/String;)V|https://example.org/after"});
}

TEST_F(JniBridgeTest, RepliesReachTheReceiverThatAskedWhetherImmediateOrLater) {
    for (jint mode : {kImmediate, kQueued}) {
        SCOPED_TRACE(mode == kImmediate ? "immediate" : "queued");
        Receiver dialog, panel;
        answerWith(mode, 0, U"cancelled");
        app.shareToTwitter("t", &dialog);
        // Success is any result other than 0 here: 0 gave "failed:cancelled:0" above, while 2
        // gives "success:posted:0".
        answerWith(mode, 2, U"posted");
        app.shareToFacebook("m", "n", "c", "d", "l", "p", &dialog);
        answerWith(mode, 1, U"{\"data\":[]}");
        // Commands and shares keep separate receivers, so the panel's request must not take
        // replies away from the dialog.
        ZBM_Function::getFacebookLeaderboard("1480273455536921", &panel);
        // Releases the held replies in queued mode; in immediate mode they have already arrived.
        // Both modes must end with the same lists.
        jvm.call("deliverQueued", "()V");
        EXPECT_EQ(dialog.calls,
                  (std::vector<std::string>{"failed:cancelled:0", "success:posted:0"}));
        EXPECT_EQ(panel.calls, std::vector<std::string>{"success:{\"data\":[]}:0"});

        // A command without a receiver clears the slot: the panel's late reply is dropped.
        panel.calls.clear();
        answerWith(kQueued, 1, U"late");
        ZBM_Function::getFacebookLeaderboard("1480273455536921", &panel);
        ZBM_Function::inviteFacebookFriends("I beat 0 scores. Can you ?");
        jvm.call("deliverQueued", "()V");
        EXPECT_TRUE(panel.calls.empty());
        jvm.takeCalls();
    }
}

TEST_F(JniBridgeTest, RepliesFromAnotherJavaThreadAreDeliveredOnTheMainThreadNextFrame) {
    Receiver dialog;
    answerWith(kFromThread, 1, U"shared");
    app.shareToTwitter("t", &dialog);
    // Waits until the Java thread has replied. Without this, an empty list would only mean that
    // the reply was not there yet.
    jvm.call("awaitReplyThread", "()V");
    EXPECT_TRUE(dialog.calls.empty()) << "delivered off the main thread";
    // The reply was put aside for the main thread, and this frame hands it over.
    runner.step();
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"success:shared:0"});
    ASSERT_EQ(dialog.threads.size(), 1u);
    EXPECT_EQ(dialog.threads[0], std::this_thread::get_id());
}

TEST_F(JniBridgeTest, DestroyedReceiverIsNeverCalled) {
    auto dialog = std::make_unique<Receiver>();
    answerWith(kQueued, 1, U"late");
    app.shareToTwitter("t", dialog.get());
    // The same receiver now waits for both a share and a command, so two replies are due when it
    // is destroyed.
    ZBM_Function::getFacebookLeaderboard("id", dialog.get());
    dialog.reset();
    // Under the sanitizers a call into the freed receiver would be reported here.
    jvm.call("deliverQueued", "()V");
    jstring data = jvm.text("data");
    jvm.call("multiplayerReply", "(ILjava/lang/String;Ljava/lang/String;)V", jint(1), data, data);
    jvm.env()->DeleteLocalRef(data);
    // Neither the share slot nor the command slot may still point to the destroyed receiver.
    EXPECT_EQ(app.socialReceiver(), nullptr);
    EXPECT_EQ(app.commandReceiver(), nullptr);
}

TEST_F(JniBridgeTest, SavedIntegerIsOnDiskAtOnce) {
    auto saveAndReread = [this](const char* name, int value) {
        jstring key = jvm.text(name);
        jvm.call("saveInteger", "(Ljava/lang/String;I)V", key, jint(value));
        jvm.env()->DeleteLocalRef(key);
        // Reads the file through a separate UserDefault, because the live one would return the
        // value from memory even if it had not been written.
        engine::UserDefault reread(engine::Director::instance().userDefault().file());
        // The default of -1 differs from both saved values, so a missing key cannot pass for a
        // saved one.
        return reread.getIntegerForKey(name, -1);
    };
    EXPECT_EQ(saveAndReread("hostValue", 5), 5) << "between frames";
    // Within a frame the engine holds settings writes back until the frame ends; a kill before
    // then must not lose what the host saved.
    int inFrame = -1;
    // The lambda runs inside the next step() and reads the file back before that frame ends. If it
    // never ran, inFrame would stay -1 and fail the check.
    engine::Director::instance().runOnMainThread(
        [&] { inFrame = saveAndReread("hostValueInFrame", 7); });
    runner.step();
    EXPECT_EQ(inFrame, 7) << "within a frame";
}

// JNI's own string functions use modified UTF-8, which differs from standard UTF-8 for NUL and for
// code points above U+FFFF. U+1F600 is F0 9F 98 80 in standard form but ED A0 BD ED B8 80 in the
// modified one, so passing bytes through unconverted would damage these texts.
TEST_F(JniBridgeTest, TextsOutsideAsciiArriveIntactBothWays) {
    using namespace std::string_literals;
    // Both fields hold the same text, so each direction is checked against an independent form.
    // The text with a NUL needs the s suffix: its std::string has three characters, where a plain
    // literal would stop after the a.
    struct Case {
        std::string utf8;
        std::u32string codePoints;
    };
    const std::vector<Case> cases = {
        {R"(say "hi" \ {"a":1})", UR"(say "hi" \ {"a":1})"},
        {"\U0001F600 \U0001F3C6\U0001F44D\U0001F3FD", U"\U0001F600 \U0001F3C6\U0001F44D\U0001F3FD"},
        {"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \u0645\u0631\u062d\u0628\u0627 "
         "\u00e9\u00df",
         U"\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \u0645\u0631\u062d\u0628\u0627 "
         U"\u00e9\u00df"},
        {"a\0b"s, U"a\0b"s},
        {"", U""},
    };
    answerCommands("", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(hexCodePoints(c.codePoints));
        Receiver receiver;
        answerWith(kImmediate, 1, c.codePoints);
        app.shareToTwitter(c.utf8, &receiver);
        EXPECT_EQ(argumentCodePoints(0), hexCodePoints(c.codePoints)) << "library to host";
        EXPECT_EQ(receiver.calls, std::vector<std::string>{"success:" + c.utf8 + ":0"})
            << "host to library";
        // The command's echo takes the text to Java and back in one call, this time as a return
        // value instead of a reply.
        EXPECT_EQ(app.callNativeFunction(c.utf8, nullptr), c.utf8) << "there and back";
        jvm.takeCalls();
    }
}

TEST_F(JniBridgeTest, NoLocalReferenceLeaksOver100000Calls) {
    // Each social reply logs a line; 50,000 of them would only bury the test's output.
    engine::LogSink shown = engine::setLogSink([](engine::LogLevel, const std::string&) {});
    // Puts the previous log sink back when the test is left, also when an ASSERT returns early
    // from the loop.
    struct RestoreLog {
        engine::LogSink sink;
        ~RestoreLog() { engine::setLogSink(sink); }
    } restore{shown};
    Receiver receiver;
    answerWith(kImmediate, 1, U"ok \U0001F600");
    answerCommands("", true);
    constexpr int kCalls = 100000;
    for (int i = 0; i < kCalls; ++i) {
        // The four kinds of call take turns, 25,000 each. Cases 0 and 3 pass the receiver and get
        // a reply, which makes the 50,000 replies expected at the end.
        switch (i % 4) {
            case 0:
                app.shareToFacebook("m", "n", "c", "d", "l", "p", &receiver);
                break;
            case 1:
                app.vibrate(0.05f);
                break;
            case 2:
                app.openUrl("https://example.org");
                break;
            case 3:
                app.callNativeFunction("{\"action\":\"rate\"}", &receiver);
                break;
        }
        // This thread's frame is never popped, so a leaked reference stays in it: it keeps its
        // text reachable, and -Xcheck:jni (on the JDKs that still warn) reports the frame
        // outgrowing its capacity.
        if (i % 1000 == 999) {
            ASSERT_EQ(TestJvm::warnings(jvm.takeOutput()), std::vector<std::string>{})
                << "after " << i + 1 << " calls";
            // Taking the list also empties it, so it never holds more than 1000 calls, and the
            // exact size shows that none went missing.
            ASSERT_EQ(jvm.takeCalls().size(), 1000u);
        }
        // Each of these points, such as i = 19999, also satisfies the test above, so the recorded
        // calls have just been taken before reachable texts are counted.
        if (i % 20000 == 19999) {
            ASSERT_EQ(jvm.callInt("reachableArguments", "()I"), 0) << "after " << i + 1 << " calls";
        }
    }
    EXPECT_EQ(receiver.calls.size(), size_t(kCalls / 2));
}

TEST_F(JniBridgeTest, TheLeakCheckSeesALeak) {
    // The check the 100,000 calls rely on, shown to fire: a request whose text's local
    // reference is kept, as a leaking bridge would keep it.
    jstring kept = jvm.text("https://example.org/kept");
    jmethodID openUrl =
        jvm.env()->GetStaticMethodID(jvm.hostClass(), "openUrl", "(Ljava/lang/String;)V");
    ASSERT_NE(openUrl, nullptr);
    // Calls Java directly, past the bridge, so that the test itself decides how long the local
    // reference lives.
    jvm.env()->CallStaticVoidMethod(jvm.hostClass(), openUrl, kept);
    ASSERT_FALSE(jvm.env()->ExceptionCheck());
    jvm.takeCalls();
    EXPECT_EQ(jvm.callInt("reachableArguments", "()I"), 1);
    jvm.env()->DeleteLocalRef(kept);
    app.openUrl("https://example.org/released");
    jvm.takeCalls();
    // With the kept reference deleted, and a bridge call made since, the count must be back at 0:
    // the check reacts to a leak and not to every call.
    EXPECT_EQ(jvm.callInt("reachableArguments", "()I"), 0);
}

TEST_F(JniBridgeTest, AThreadThatIsNotAttachedIsAttachedForTheCallAndDetachedAtItsEnd) {
    // A thread started by C++ is unknown to the JVM and has no JNIEnv of its own, so the bridge
    // must attach it before it can call Java.
    std::thread worker([this] { app.vibrate(0.05f); });
    worker.join();
    EXPECT_EQ(jvm.callString("lastCallThread", "()Ljava/lang/String;"), "quorbly native");
    EXPECT_EQ(jvm.takeCalls(), std::vector<std::string>{"vibrate (F)V|0.05"});
    jstring name = jvm.text("quorbly native");
    // After the join, a Java thread of that name still alive would mean that the worker was never
    // detached.
    EXPECT_FALSE(jvm.callBoolean("threadAlive", "(Ljava/lang/String;)Z", name));
    jvm.env()->DeleteLocalRef(name);
}

}  // namespace
