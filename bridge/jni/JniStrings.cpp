/*
 * Both conversions copy through a jchar buffer and clear a Java exception raised on the way, so a
 * failure reaches the caller only as null or an empty string.
 */
#include "bridge/jni/JniStrings.h"

#include <limits>

#include "bridge/Utf16.h"

namespace bridge::jni {

namespace {
using JavaChars = std::basic_string<jchar>;
}

jstring toJavaString(JNIEnv* env, std::string_view text) {
    std::u16string utf16 = utf8ToUtf16(text);
    // NewString counts in jsize; a larger size would not survive the cast below.
    if (utf16.size() > static_cast<size_t>(std::numeric_limits<jsize>::max())) return nullptr;
    JavaChars chars(utf16.begin(), utf16.end());
    jstring result = env->NewString(chars.data(), static_cast<jsize>(chars.size()));
    if (!result) env->ExceptionClear();
    return result;
}

std::string fromJavaString(JNIEnv* env, jstring text) {
    if (!text) return {};
    jsize length = env->GetStringLength(text);
    JavaChars chars(static_cast<size_t>(length), jchar(0));
    // Copies into our own buffer, so there is nothing to release afterwards.
    env->GetStringRegion(text, 0, length, chars.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return utf16ToUtf8(std::u16string(chars.begin(), chars.end()));
}

}  // namespace bridge::jni
