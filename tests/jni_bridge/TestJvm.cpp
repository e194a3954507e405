#include "TestJvm.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace {

// The JVM's print hook takes no user data, so what it captures lives here.
std::mutex outputMutex;
std::string capturedOutput;

jint JNICALL captureOutput(FILE* stream, const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    char line[4096];
    int length = std::vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (length < 0) return length;
    {
        std::lock_guard lock(outputMutex);
        capturedOutput.append(line, std::min<size_t>(length, sizeof line - 1));
    }
    return std::vfprintf(stream, format, arguments);
}

}  // namespace

// Under the sanitizers (./quorbly test --sanitize) the JVM runs inside the instrumented process:
// - its own SIGSEGV handler must replace AddressSanitizer's, since the JIT's null checks and
//   safepoints fault on purpose (the JVM chains other faults on to the sanitizer's handler);
// - LeakSanitizer cannot see the pointers the JVM keeps in its own mapped memory, so what the
//   JVM allocates through its allocator looks leaked. Only those allocations are suppressed:
//   ours, even when Java calls into the library, never pass through os::malloc.
// Both are read only by a sanitizer runtime.
extern "C" const char* __asan_default_options() {
    return "allow_user_segv_handler=1";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:^os::malloc\n"
           "leak:^os::strdup\n"
           "leak:^os::realloc\n";
}

TestJvm& TestJvm::instance() {
    static TestJvm jvm;
    return jvm;
}

TestJvm::TestJvm() {
    std::string classPath = std::string("-Djava.class.path=") + QUORBLY_JNI_TEST_CLASSES;
    std::string library = std::string("-Dquorbly.library=") + QUORBLY_JNI_LIBRARY;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>(library.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        // The game process owns SIGINT and SIGTERM; the JVM keeps only the signals it needs.
        {const_cast<char*>("-Xrs"), nullptr},
        // No hsperfdata file in the shared temp folder.
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
        {const_cast<char*>("-Xmx128m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
    };
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_8;
    arguments.nOptions = static_cast<jint>(std::size(options));
    arguments.options = options;
    arguments.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm_, &env, &arguments) != JNI_OK) {
        ADD_FAILURE() << "the JVM did not start";
        return;
    }
    env_ = static_cast<JNIEnv*>(env);
    // Initialising the class runs its System.load, and with it the library's JNI_OnLoad.
    jclass local = env_->FindClass(QUORBLY_JNI_HOST_CLASS);
    expectNoException();
    if (!local) return;
    host_ = static_cast<jclass>(env_->NewGlobalRef(local));
    env_->DeleteLocalRef(local);
}

std::string TestJvm::takeOutput() {
    std::lock_guard lock(outputMutex);
    std::string out;
    out.swap(capturedOutput);
    return out;
}

std::vector<std::string> TestJvm::warnings(const std::string& output) {
    std::vector<std::string> out;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("WARNING") != std::string::npos || line.find("FATAL") != std::string::npos ||
            line.find("warning") != std::string::npos ||
            line.find("local refs") != std::string::npos)
            out.push_back(line);
    return out;
}

void TestJvm::expectNoException() {
    if (!env_->ExceptionCheck()) return;
    env_->ExceptionDescribe();  // prints and clears
    ADD_FAILURE() << "a Java exception was thrown";
}

void TestJvm::call(const char* name, const char* descriptor, ...) {
    jmethodID method = env_->GetStaticMethodID(host_, name, descriptor);
    expectNoException();
    if (!method) return;
    va_list arguments;
    va_start(arguments, descriptor);
    env_->CallStaticVoidMethodV(host_, method, arguments);
    va_end(arguments);
    expectNoException();
}

bool TestJvm::callBoolean(const char* name, const char* descriptor, ...) {
    jmethodID method = env_->GetStaticMethodID(host_, name, descriptor);
    expectNoException();
    if (!method) return false;
    va_list arguments;
    va_start(arguments, descriptor);
    jboolean result = env_->CallStaticBooleanMethodV(host_, method, arguments);
    va_end(arguments);
    expectNoException();
    return result == JNI_TRUE;
}

int TestJvm::callInt(const char* name, const char* descriptor, ...) {
    jmethodID method = env_->GetStaticMethodID(host_, name, descriptor);
    expectNoException();
    if (!method) return -1;
    va_list arguments;
    va_start(arguments, descriptor);
    jint result = env_->CallStaticIntMethodV(host_, method, arguments);
    va_end(arguments);
    expectNoException();
    return result;
}

std::string TestJvm::callString(const char* name, const char* descriptor, ...) {
    jmethodID method = env_->GetStaticMethodID(host_, name, descriptor);
    expectNoException();
    if (!method) return {};
    va_list arguments;
    va_start(arguments, descriptor);
    auto result = static_cast<jstring>(env_->CallStaticObjectMethodV(host_, method, arguments));
    va_end(arguments);
    expectNoException();
    std::string out = readAscii(result);
    if (result) env_->DeleteLocalRef(result);
    return out;
}

std::vector<std::string> TestJvm::takeCalls() {
    jmethodID method = env_->GetStaticMethodID(host_, "takeCalls", "()[Ljava/lang/String;");
    expectNoException();
    auto calls = static_cast<jobjectArray>(env_->CallStaticObjectMethod(host_, method));
    expectNoException();
    std::vector<std::string> out;
    if (!calls) return out;
    for (jsize i = 0; i < env_->GetArrayLength(calls); ++i) {
        auto call = static_cast<jstring>(env_->GetObjectArrayElement(calls, i));
        out.push_back(readAscii(call));
        env_->DeleteLocalRef(call);
    }
    env_->DeleteLocalRef(calls);
    return out;
}

jstring TestJvm::text(const char* ascii) {
    return env_->NewStringUTF(ascii);
}

jintArray TestJvm::codePoints(const std::u32string& text) {
    jintArray array = env_->NewIntArray(static_cast<jsize>(text.size()));
    std::vector<jint> values(text.begin(), text.end());
    env_->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()), values.data());
    return array;
}

std::string TestJvm::readAscii(jstring text) {
    if (!text) return {};
    const char* chars = env_->GetStringUTFChars(text, nullptr);
    std::string out = chars ? chars : "";
    if (chars) env_->ReleaseStringUTFChars(text, chars);
    return out;
}
