#include "bridge/jni/JniEnvironment.h"

namespace bridge::jni {

namespace {

struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};

}  // namespace

JNIEnv* threadEnvironment(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) return nullptr;
    JavaVMAttachArgs arguments{JNI_VERSION_1_6, const_cast<char*>("quorbly native"), nullptr};
    if (vm->AttachCurrentThreadAsDaemon(&env, &arguments) != JNI_OK) return nullptr;
    // Only threads attached here are detached at their end; the host's own threads stay its own.
    thread_local AttachedThread attached;
    attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

}  // namespace bridge::jni
