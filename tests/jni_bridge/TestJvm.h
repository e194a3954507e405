#pragma once
// One JVM per test process, started in-process on first use, with -Xcheck:jni. The Java test
// host's class loads libquorbly_jni when it is first used, as a Java host's class does.
#include <jni.h>

#include <string>
#include <vector>

class TestJvm {
public:
    static TestJvm& instance();

    JavaVM* vm() const { return vm_; }
    /// The main thread's environment.
    JNIEnv* env() const { return env_; }
    jclass hostClass() const { return host_; }
    /// The Java test host (the host helper class under its configured name).
    jclass host() const { return host_; }

    /// What the JVM printed since the last call: its warnings, -Xcheck:jni's among them.
    std::string takeOutput();
    /// The lines of `output` that report a JNI misuse or a VM warning.
    static std::vector<std::string> warnings(const std::string& output);

    // Calls of the test host's static control methods; a Java exception fails the test.
    void call(const char* name, const char* descriptor, ...);
    bool callBoolean(const char* name, const char* descriptor, ...);
    int callInt(const char* name, const char* descriptor, ...);
    /// A String result, read as (ASCII) modified UTF-8, independently of the bridge's converter.
    std::string callString(const char* name, const char* descriptor, ...);
    std::vector<std::string> takeCalls();

    /// A Java text for the controls; ASCII only (modified UTF-8).
    jstring text(const char* ascii);
    jintArray codePoints(const std::u32string& text);
    std::string readAscii(jstring text);

    /// Fails the running test, with the stack, when a Java exception is pending.
    void expectNoException();

private:
    TestJvm();
    JavaVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
    jclass host_ = nullptr;
};
