// Strings across JNI: each Java string read and made through its UTF-16 characters, so a
// character past U+FFFF (an emoji in a folder name) keeps its native UTF-8 form both ways.
#pragma once
#include <jni.h>

#include <string>

namespace qe {

// The text of `s` as UTF-8; empty for null.
std::string fromJava(JNIEnv* env, jstring s);
// A new Java string holding `utf8`; invalid bytes become U+FFFD. Null only when the VM is out of memory.
jstring toJava(JNIEnv* env, const std::string& utf8);

}  // namespace qe
