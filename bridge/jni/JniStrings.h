#pragma once
// Strings across the JNI boundary. They go through UTF-16 (NewString, GetStringRegion): JNI's
// "modified UTF-8" writes NUL and characters outside the BMP differently from UTF-8.
#include <jni.h>

#include <string>
#include <string_view>

namespace bridge::jni {

/// A new local reference, or null (with the Java exception cleared) when the VM is out of memory.
jstring toJavaString(JNIEnv* env, std::string_view text);
/// "" for a null string.
std::string fromJavaString(JNIEnv* env, jstring text);

}  // namespace bridge::jni
