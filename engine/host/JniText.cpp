#include "host/JniText.h"

#include "host/Utf16.h"

namespace qe {

std::string fromJava(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize length = env->GetStringLength(s);
    std::u16string chars(static_cast<size_t>(length), u'\0');
    if (length > 0) env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(chars.data()));
    return utf8FromUtf16(chars);
}

jstring toJava(JNIEnv* env, const std::string& utf8) {
    std::u16string chars = utf16FromUtf8(utf8);
    return env->NewString(reinterpret_cast<const jchar*>(chars.data()), static_cast<jsize>(chars.size()));
}

}  // namespace qe
