// Feeds arbitrary version blocks to VerQueryValueW, as an application hands
// it one: the block is as long as its first word says (what
// GetFileVersionInfoW copies), every answer lies within it.
#include "win/version.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What applications and the package ask of a version block.
const char16_t* const kPaths[] = {
    u"\\",
    u"",
    u"\\VarFileInfo\\Translation",
    u"\\StringFileInfo",
    u"\\StringFileInfo\\040904E4\\FileVersion",
    u"\\StringFileInfo\\040904e4\\ProductVersion",
    u"\\StringFileInfo\\040904b0\\FileVersion",
    u"\\StringFileInfo\\040904B0\\ProductName",
    u"\\\\StringFileInfo\\\\040904E4\\\\CompanyName\\",
    u"\\StringFileInfo\\040904E4\\NoSuchValue",
    u"\\NoSuchBlock",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0xffff) return 0;
    WORD length;
    std::memcpy(&length, data, 2);
    if (length > size) length = static_cast<WORD>(size);
    if (length < 2) length = 2;
    // Exactly the block's bytes, its length word made to fit: a read past it is caught.
    std::vector<BYTE> block(data, data + length);
    std::memcpy(block.data(), &length, 2);
    for (const char16_t* path : kPaths) {
        LPVOID value = nullptr;
        UINT units = 0;
        if (!VerQueryValueW(block.data(), path, &value, &units)) continue;
        auto* at = static_cast<const BYTE*>(value);
        if (at < block.data() || at > block.data() + block.size()) std::abort();
        // Text values count UTF-16 units, others bytes: at least the bytes are there.
        if (units > static_cast<std::size_t>(block.data() + block.size() - at)) std::abort();
        volatile BYTE sum = 0;
        for (UINT i = 0; i < units; ++i) sum = sum + at[i];
    }
    return 0;
}
