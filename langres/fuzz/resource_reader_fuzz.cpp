// Feeds arbitrary bytes to the tests' reader of compiled resources, as a
// version block and as a string table block: either it answers or it throws
// std::runtime_error, and what it answers came from inside the bytes.
#include "resource_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace langres::reader;

void readVersion(std::span<const BYTE> bytes) {
    try {
        VersionBlock block = parseVersionBlock(bytes);
        for (const auto& [key, table] : block.stringTables)
            for (const auto& [name, text] : table)
                if (key.size() + name.size() + text.size() > bytes.size()) std::abort();  // more text than bytes
        if (block.translation.size() * 2 > bytes.size()) std::abort();
    } catch (const std::runtime_error&) {
    }
}

void readStrings(std::span<const BYTE> bytes) {
    // The block read as the one holding strings 0-15 (block 1) and as block 2.
    const dx::ResourceEntry entries[] = {
        {nullptr, kTypeString, nullptr, 1, kLanguageUsEnglish, bytes.data(), static_cast<DWORD>(bytes.size())},
        {nullptr, kTypeString, nullptr, 2, kLanguageUsEnglish, bytes.data(), static_cast<DWORD>(bytes.size())},
    };
    const dx::ResourceTable table{2, entries};
    for (WORD id = 0; id < 32; ++id) {
        try {
            auto text = stringFromTable(table, id);
            if (text && text->size() * 2 + 2 > bytes.size()) std::abort();
        } catch (const std::runtime_error&) {
        }
    }
    if (stringFromTable(table, 48)) std::abort();  // no block 4
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    // A copy of exactly the input's size: a read past it is caught.
    std::vector<BYTE> bytes(data, data + size);
    readVersion(bytes);
    readStrings(bytes);
    return 0;
}
