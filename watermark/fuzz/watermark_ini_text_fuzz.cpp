// Feeds arbitrary bytes, as a watermark file may hold them, to the check
// that decides whether the file is still text or is kept aside as damaged:
// it reads within the bytes it is given, and a file it takes for text in one
// byte a character holds no NUL.
#include "store/ini_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool text = wm::isIniText(data, size);
    const bool marked = (size >= 2 && data[0] == 0xff && data[1] == 0xfe) ||
                        (size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf);
    if (text && !marked && std::memchr(data, 0, size) != nullptr) std::abort();
    return 0;
}
