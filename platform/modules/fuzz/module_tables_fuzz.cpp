// Feeds arbitrary export and resource tables to the platform's module
// functions, as a module shows them: GetProcAddress by name and by ordinal,
// FindResourceEx, LoadString, EnumResourceNames. The fuzz program is that
// module itself (its own descriptor and resource table, filled anew from each
// input). Layout of an input:
//   count of exports (low 4 bits), then per export: ordinal (2 bytes), name
//   length (1 byte, 0xff for an export by ordinal only), the name;
//   then resources to the end, each: type, id, language (2 bytes each), a key
//   byte (bits 0/1: type/name by string, bits 2-3/4-5: which string), data
//   size (2 bytes), the data.
#include "dx/module.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" __attribute__((visibility("default"))) dx::ModuleDescriptor dxModuleDescriptor = {
    dx::kModuleDescriptorMagic, "FUZZ.EXE", nullptr, nullptr, nullptr, 0};
extern "C" __attribute__((visibility("default"))) dx::ResourceTable dxModuleResources = {0, nullptr};

namespace {

constexpr std::size_t kMaxExports = 16;
constexpr std::size_t kMaxResources = 24;
// Names as the resource compiler stores them, upper-cased.
const char16_t* const kNames[] = {u"PICTURE", u"METAFILE", u"A", u"LONGER_NAME_OF_A_RESOURCE"};

// Fixed places, so that the platform's handles of found entries stay few.
std::array<dx::ModuleExport, kMaxExports> exports;
std::array<std::string, kMaxExports> exportNames;
std::array<char, kMaxExports> exportTargets;  // the addresses exports answer
std::array<dx::ResourceEntry, kMaxResources> entries;
std::array<std::vector<BYTE>, kMaxResources> entryData;

struct Input {
    const uint8_t* p;
    std::size_t left;
    bool take(void* into, std::size_t n) {
        if (left < n) return false;
        if (n) std::memcpy(into, p, n);
        p += n;
        left -= n;
        return true;
    }
};

DWORD readExports(Input& in) {
    uint8_t count = 0;
    if (!in.take(&count, 1)) return 0;
    DWORD n = 0;
    for (; n < (count & 15u); ++n) {
        WORD ordinal = 0;
        uint8_t length = 0;
        if (!in.take(&ordinal, 2) || !in.take(&length, 1)) break;
        std::string& name = exportNames[n];
        name.assign(length == 0xff ? 0 : length, '\0');
        if (!in.take(name.data(), name.size())) break;
        exports[n] = {length == 0xff ? nullptr : name.c_str(), ordinal, &exportTargets[n]};
    }
    return n;
}

DWORD readResources(Input& in) {
    DWORD n = 0;
    for (; n < kMaxResources; ++n) {
        WORD type = 0, id = 0, language = 0, size = 0;
        uint8_t keys = 0;
        if (!in.take(&type, 2) || !in.take(&id, 2) || !in.take(&language, 2) || !in.take(&keys, 1) || !in.take(&size, 2)) break;
        std::vector<BYTE>& data = entryData[n];
        data.assign(std::min<std::size_t>(size, in.left), 0);
        in.take(data.data(), data.size());
        entries[n] = {(keys & 1) ? kNames[(keys >> 2) & 3] : nullptr, type, (keys & 2) ? kNames[(keys >> 4) & 3] : nullptr, id,
                      language, data.data(), static_cast<DWORD>(data.size())};
    }
    return n;
}

// Whether [p, p + bytes) lies within one entry's data.
bool insideAnEntry(const void* p, std::size_t bytes, DWORD count) {
    auto* at = static_cast<const BYTE*>(p);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* begin = entries[i].data;
        if (at >= begin && at <= begin + entries[i].size && bytes <= static_cast<std::size_t>(begin + entries[i].size - at))
            return true;
    }
    return false;
}

void checkExports(DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        const dx::ModuleExport& e = exports[i];
        if (e.name) {
            DWORD first = 0;
            while (!exports[first].name || std::strcmp(exports[first].name, e.name) != 0) ++first;
            if (reinterpret_cast<void*>(GetProcAddress(nullptr, e.name)) != exports[first].address) std::abort();
        }
        FARPROC byOrdinal = GetProcAddress(nullptr, reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(e.ordinal)));
        if (e.ordinal == 0) {
            if (byOrdinal) std::abort();  // no export has ordinal 0
            continue;
        }
        DWORD first = 0;
        while (exports[first].ordinal != e.ordinal) ++first;
        if (reinterpret_cast<void*>(byOrdinal) != exports[first].address) std::abort();
    }
}

LPCWSTR keyOf(const WCHAR* name, WORD id) { return name ? name : MAKEINTRESOURCEW(id); }

void checkResources(DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        const dx::ResourceEntry& e = entries[i];
        // MAKEINTRESOURCE(0) is no key one can ask for.
        if ((!e.typeName && e.typeId == 0) || (!e.name && e.id == 0)) continue;
        HRSRC found = FindResourceExW(nullptr, keyOf(e.typeName, e.typeId), keyOf(e.name, e.id), e.language);
        if (!found) std::abort();  // the entry itself is there
        const void* bytes = LockResource(LoadResource(nullptr, found));
        if (!insideAnEntry(bytes, SizeofResource(nullptr, found), count)) std::abort();
        if (e.typeName || e.typeId != 6 || e.name) continue;
        // Every string of a string table block, copied and as a pointer.
        for (UINT id = (e.id - 1u) * 16; id < e.id * 16u; ++id) {
            WCHAR text[8];
            INT copied = LoadStringW(nullptr, id, text, 8);
            if (copied < 0 || copied > 7 || text[copied] != 0) std::abort();
            const WCHAR* stored = nullptr;
            INT length = LoadStringW(nullptr, id, reinterpret_cast<LPWSTR>(&stored), 0);
            if (length && !insideAnEntry(stored, static_cast<std::size_t>(length) * 2, count)) std::abort();
            char ansi[8];
            INT ansiLength = LoadStringA(nullptr, id, ansi, 8);
            if (ansiLength < 0 || ansiLength > 7 || ansi[ansiLength] != 0) std::abort();
        }
    }
    auto countName = [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR calls) -> BOOL { return ++*reinterpret_cast<DWORD*>(calls) < 64; };
    DWORD calls = 0;
    EnumResourceNamesW(nullptr, RT_STRING, countName, reinterpret_cast<LONG_PTR>(&calls));
    if (calls > count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    DWORD exportCount = readExports(in);
    DWORD resourceCount = readResources(in);
    dxModuleDescriptor.exports = exports.data();
    dxModuleDescriptor.exportCount = exportCount;
    dxModuleResources.entries = entries.data();
    dxModuleResources.count = resourceCount;
    checkExports(exportCount);
    checkResources(resourceCount);
    return 0;
}
