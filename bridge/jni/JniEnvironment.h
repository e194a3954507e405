#pragma once
// The JNI environment of the calling thread, and local references that release themselves.
#include <jni.h>

namespace bridge::jni {

/// The calling thread's environment. A thread the VM does not know yet is attached (as a daemon,
/// so it never holds up the VM's shutdown) and detached again when it ends. Null when the VM
/// refuses.
JNIEnv* threadEnvironment(JavaVM* vm);

/// A local reference, deleted when it goes out of scope: threads that the library attached
/// never return to Java, so nothing else would ever free their local references.
template <typename T>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(other.ref_) {
        other.ref_ = nullptr;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    LocalRef& operator=(LocalRef&&) = delete;

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_;
    T ref_;
};

}  // namespace bridge::jni
