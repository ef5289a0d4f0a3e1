// Text between the game (UTF-8) and a Java host (UTF-16, which JNI hands over as modified UTF-8:
// characters past U+FFFF as two encoded surrogates). Going through UTF-16 keeps those
// characters whole both ways; what is no valid text becomes U+FFFD instead of a wrong name.
#pragma once
#include <string>
#include <string_view>

namespace qe {

std::u16string utf16FromUtf8(std::string_view utf8);
std::string utf8FromUtf16(std::u16string_view utf16);

}  // namespace qe
