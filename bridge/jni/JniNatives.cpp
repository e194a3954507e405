// The host helper class's native methods, under the names the JVM looks for
// (Java_<mangled class>_<method>). The host should call them on the engine's main thread; one that
// arrives on any other thread is posted to the main thread's next frame, since every receiver
// changes the scene graph and the player record.
#include <jni.h>

#include <exception>
#include <functional>
#include <string>

#include "bridge/HostApplication.h"
#include "bridge/jni/JniStrings.h"
#include "engine/Director.h"
#include "engine/Log.h"

#define QUORBLY_JOIN2(a, b) a##b
#define QUORBLY_JOIN(a, b) QUORBLY_JOIN2(a, b)
#define QUORBLY_HOST_NATIVE(method) \
    QUORBLY_JOIN(QUORBLY_JOIN(QUORBLY_JOIN(Java_, QUORBLY_JNI_CLASS_MANGLED), _), method)

namespace {

/// A C++ exception must never unwind into the JVM or out of a frame's task.
template <typename Body>
void guarded(const char* native, const Body& body) noexcept {
    try {
        body();
    } catch (const std::exception& error) {
        engine::logError("%s: %s", native, error.what());
    } catch (...) {
        engine::logError("%s: unknown exception", native);
    }
}

void deliver(const char* native, std::function<void()> delivery) {
    engine::Director& director = engine::Director::instance();
    if (director.isMainThread())
        guarded(native, delivery);
    else
        director.runOnMainThread([native, delivery] { guarded(native, delivery); });
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL QUORBLY_HOST_NATIVE(socialResponse)(JNIEnv* env, jclass, jint result,
                                                           jstring message) {
    guarded("socialResponse", [&] {
        deliver("socialResponse", [result, text = bridge::jni::fromJavaString(env, message)] {
            bridge::socialResponse(result, text);
        });
    });
}

JNIEXPORT void JNICALL QUORBLY_HOST_NATIVE(standardDelegateResponse)(JNIEnv* env, jclass,
                                                                     jint result, jstring data,
                                                                     jstring extra) {
    guarded("standardDelegateResponse", [&] {
        deliver("standardDelegateResponse", [result, data = bridge::jni::fromJavaString(env, data),
                                             extra = bridge::jni::fromJavaString(env, extra)] {
            bridge::standardDelegateResponse(result, data, extra);
        });
    });
}

JNIEXPORT void JNICALL QUORBLY_HOST_NATIVE(multiplayerDelegateResponse)(JNIEnv* env, jclass,
                                                                        jint result, jstring data,
                                                                        jstring extra) {
    guarded("multiplayerDelegateResponse", [&] {
        deliver("multiplayerDelegateResponse",
                [result, data = bridge::jni::fromJavaString(env, data),
                 extra = bridge::jni::fromJavaString(env, extra)] {
                    bridge::multiplayerDelegateResponse(result, data, extra);
                });
    });
}

JNIEXPORT void JNICALL QUORBLY_HOST_NATIVE(nativeSaveToUserDefaultInteger)(JNIEnv* env, jclass,
                                                                           jstring key,
                                                                           jint value) {
    guarded("nativeSaveToUserDefaultInteger", [&] {
        if (!key) {
            engine::logError("nativeSaveToUserDefaultInteger: no key");
            return;
        }
        deliver("nativeSaveToUserDefaultInteger",
                [key = bridge::jni::fromJavaString(env, key), value] {
                    bridge::nativeSaveToUserDefaultInteger(key, value);
                });
    });
}

}  // extern "C"
