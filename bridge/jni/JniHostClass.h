#pragma once
// The host helper class as a Java class: every call looks the static method up by name and
// descriptor at that moment, converts the arguments, calls, and converts the answer back.
#include <jni.h>

#include <string>

#include "bridge/HostClass.h"

namespace bridge::jni {

class JniHostClass : public HostClassBackend {
public:
    /// Finds `className` ("com/example/Host") through `env`; when it is missing every call is a
    /// no-op. Destroy it while the VM still runs: it holds a global reference to the class.
    JniHostClass(JavaVM* vm, JNIEnv* env, const char* className);
    /// Over a class the caller found (a local or global reference; a global one of our own is
    /// taken).
    JniHostClass(JavaVM* vm, JNIEnv* env, jclass hostClass);
    ~JniHostClass() override;
    JniHostClass(const JniHostClass&) = delete;
    JniHostClass& operator=(const JniHostClass&) = delete;

    bool hasClass() const { return class_ != nullptr; }

    std::optional<std::string> callStaticMethod(
        const std::string& name, const std::string& descriptor,
        const std::vector<HostArgument>& arguments) override;

private:
    JavaVM* vm_;
    jclass class_ = nullptr;
};

}  // namespace bridge::jni
