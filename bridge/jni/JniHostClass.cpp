/*
 * Calls static methods of one Java class by name and descriptor. callStaticMethod first checks the
 * descriptor and arguments in plain C++, then obtains the calling thread's environment, looks up
 * the method, converts the texts and makes the call. An empty optional means the host method was
 * not called; an empty string can also stand for a void result or a thrown exception. The class is
 * held as a global reference, which lets calls come from different threads.
 */
#include "bridge/jni/JniHostClass.h"

#include <vector>

#include "bridge/jni/JniEnvironment.h"
#include "bridge/jni/JniStrings.h"
#include "engine/Log.h"

namespace bridge::jni {

namespace {

constexpr std::string_view kStringType = "Ljava/lang/String;";

enum class JavaType { Float, String, Void, Unsupported };

// Consumes the type it recognises from the front of the descriptor; an unsupported type leaves the
// descriptor as it was.
JavaType readType(std::string_view& descriptor) {
    if (descriptor.starts_with('F')) {
        descriptor.remove_prefix(1);
        return JavaType::Float;
    }
    if (descriptor.starts_with('V')) {
        descriptor.remove_prefix(1);
        return JavaType::Void;
    }
    if (descriptor.starts_with(kStringType)) {
        descriptor.remove_prefix(kStringType.size());
        return JavaType::String;
    }
    return JavaType::Unsupported;
}

/// The shapes the bridge sends: texts and floats in, nothing or a text out.
struct Signature {
    std::vector<JavaType> parameters;
    JavaType result = JavaType::Unsupported;
};

// "(Ljava/lang/String;F)V" gives the parameters String and Float and the result Void. A missing
// ")" ends the loop, since an exhausted descriptor reads as Unsupported, and leftover text after
// the result is refused.
bool parseSignature(std::string_view descriptor, Signature& out) {
    if (!descriptor.starts_with('(')) return false;
    descriptor.remove_prefix(1);
    while (!descriptor.starts_with(')')) {
        JavaType type = readType(descriptor);
        if (type != JavaType::Float && type != JavaType::String) return false;
        out.parameters.push_back(type);
    }
    descriptor.remove_prefix(1);
    out.result = readType(descriptor);
    return descriptor.empty() && (out.result == JavaType::Void || out.result == JavaType::String);
}

// The VM reads each jvalue by the descriptor's type, so a float passed where a text is declared
// would be taken for an object reference.
bool argumentsFit(const Signature& signature, const std::vector<HostArgument>& arguments) {
    if (signature.parameters.size() != arguments.size()) return false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        bool isText = std::holds_alternative<std::string>(arguments[i]);
        if (isText != (signature.parameters[i] == JavaType::String)) return false;
    }
    return true;
}

/// True (and cleared, with a log line) when the host method threw.
bool clearThrown(JNIEnv* env, const std::string& name) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    engine::logError("host method %s threw an exception", name.c_str());
    return true;
}

}  // namespace

JniHostClass::JniHostClass(JavaVM* vm, JNIEnv* env, const char* className) : vm_(vm) {
    LocalRef<jclass> found(env, env->FindClass(className));
    if (!found) {
        // The failed lookup leaves an exception pending, which must be cleared before other JNI
        // calls are made.
        env->ExceptionClear();
        engine::logError("host class %s not found: host requests are not sent", className);
        return;
    }
    // The local reference ends with this constructor and is valid on this thread only, so a global
    // one is kept.
    class_ = static_cast<jclass>(env->NewGlobalRef(found.get()));
}

JniHostClass::JniHostClass(JavaVM* vm, JNIEnv* env, jclass hostClass) : vm_(vm) {
    if (hostClass) class_ = static_cast<jclass>(env->NewGlobalRef(hostClass));
}

JniHostClass::~JniHostClass() {
    if (!class_) return;
    // The last owner may let go on any thread, so the environment is fetched anew instead of being
    // stored.
    if (JNIEnv* env = threadEnvironment(vm_)) env->DeleteGlobalRef(class_);
}

std::optional<std::string> JniHostClass::callStaticMethod(
    const std::string& name, const std::string& descriptor,
    const std::vector<HostArgument>& arguments) {
    if (!class_) return std::nullopt;
    Signature signature;
    if (!parseSignature(descriptor, signature) || !argumentsFit(signature, arguments)) {
        engine::logError("host method %s %s: arguments the bridge cannot pass", name.c_str(),
                         descriptor.c_str());
        return std::nullopt;
    }
    JNIEnv* env = threadEnvironment(vm_);
    if (!env) return std::nullopt;

    jmethodID method = env->GetStaticMethodID(class_, name.c_str(), descriptor.c_str());
    if (!method) {
        env->ExceptionClear();  // NoSuchMethodError: the host does not offer it
        return std::nullopt;
    }

    // Owns the Java strings until the call is over; the entries in values only borrow their
    // references.
    std::vector<LocalRef<jstring>> texts;
    texts.reserve(arguments.size());
    std::vector<jvalue> values(arguments.size());
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (const auto* text = std::get_if<std::string>(&arguments[i])) {
            texts.emplace_back(env, toJavaString(env, *text));
            if (!texts.back()) return std::nullopt;
            values[i].l = texts.back().get();
        } else {
            values[i].f = std::get<float>(arguments[i]);
        }
    }

    if (signature.result == JavaType::Void) {
        env->CallStaticVoidMethodA(class_, method, values.data());
        clearThrown(env, name);
        return std::string();
    }
    LocalRef<jobject> answer(env, env->CallStaticObjectMethodA(class_, method, values.data()));
    // Checked before the answer is used, because the returned value means nothing once the method
    // threw.
    if (clearThrown(env, name)) return std::string();
    // The cast holds because parseSignature admits String as the only result type besides void.
    return fromJavaString(env, static_cast<jstring>(answer.get()));
}

}  // namespace bridge::jni
