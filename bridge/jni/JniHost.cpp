#include "bridge/jni/JniHost.h"

#include <mutex>

#include "bridge/jni/JniHostClass.h"

namespace bridge::jni {

namespace {

struct LoadedHost {
    std::mutex mutex;
    std::shared_ptr<JniHostClass> hostClass;  // it keeps the VM for the calls
};

// Never destroyed: at exit the VM may already be gone, and the class's global reference must not
// be released after it.
LoadedHost& loadedHost() {
    static auto* host = new LoadedHost;
    return *host;
}

}  // namespace

std::shared_ptr<HostClassBackend> loadedHostClass() {
    LoadedHost& host = loadedHost();
    std::lock_guard lock(host.mutex);
    return host.hostClass;
}

bool attachLoadedHost(HostClass& hostClass) {
    std::shared_ptr<HostClassBackend> backend = loadedHostClass();
    if (!backend) return false;
    hostClass.setBackend(std::move(backend));
    return true;
}

}  // namespace bridge::jni

extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    void* env = nullptr;
    if (vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    auto hostClass = std::make_shared<bridge::jni::JniHostClass>(vm, static_cast<JNIEnv*>(env),
                                                                 QUORBLY_JNI_HOST_CLASS);
    bridge::jni::LoadedHost& host = bridge::jni::loadedHost();
    std::lock_guard lock(host.mutex);
    // A missing class leaves requests as no-ops instead of refusing to load the game.
    if (hostClass->hasClass()) host.hostClass = std::move(hostClass);
    return JNI_VERSION_1_6;
}
