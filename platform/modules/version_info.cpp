// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW.
#include "resource_lookup.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/modules.h"
#include "win/version.h"

#include <cstring>
#include <optional>
#include <vector>

using namespace dx::modules;

namespace {

constexpr WORD kVersionType = 16;
constexpr WORD kVersionName = 1;
constexpr size_t kNodeHeader = 6;  // wLength, wValueLength, wType

// The version resource of a module file, copied out while the file is mapped.
std::optional<std::vector<BYTE>> versionResource(LPCWSTR fileName) {
    HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<std::vector<BYTE>> out;
    if (auto m = moduleFromHandle(module)) {
        if (const dx::ResourceEntry* e = findResourceEntry(*m, resourceKey(kVersionType), resourceKey(kVersionName), 0))
            out.emplace(e->data, e->data + e->size);
    }
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
    return out;
}

WORD wordAt(const BYTE* p) {
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

size_t align4(size_t offset) { return (offset + 3) & ~size_t(3); }

// One node of the block, checked against the bytes of its parent.
struct Node {
    size_t offset = 0;  // from the start of the block
    size_t length = 0;  // wLength
    WORD valueLength = 0;
    WORD type = 0;
    std::u16string key;
    size_t valueOffset = 0;
    size_t childrenOffset = 0;
};

std::optional<Node> readNode(const BYTE* block, size_t offset, size_t limit) {
    if (offset + kNodeHeader > limit) return std::nullopt;
    Node n;
    n.offset = offset;
    n.length = wordAt(block + offset);
    n.valueLength = wordAt(block + offset + 2);
    n.type = wordAt(block + offset + 4);
    if (n.length < kNodeHeader || offset + n.length > limit) return std::nullopt;
    size_t end = offset + n.length;
    size_t p = offset + kNodeHeader;
    for (;; p += 2) {
        if (p + 2 > end) return std::nullopt;
        WORD c = wordAt(block + p);
        if (c == 0) break;
        n.key += static_cast<char16_t>(c);
    }
    n.valueOffset = align4(p + 2);
    size_t valueBytes = n.type == 1 ? size_t(n.valueLength) * 2 : n.valueLength;
    if (n.valueOffset + valueBytes > end) {
        if (valueBytes != 0) return std::nullopt;
        n.valueOffset = end;
    }
    n.childrenOffset = align4(n.valueOffset + valueBytes);
    return n;
}

std::optional<Node> findChild(const BYTE* block, const Node& parent, std::u16string_view key) {
    size_t end = parent.offset + parent.length;
    for (size_t p = parent.childrenOffset; p < end;) {
        std::optional<Node> child = readNode(block, p, end);
        if (!child) return std::nullopt;
        if (dx::equalsNoCase(child->key, key)) return child;
        p = align4(p + child->length);
    }
    return std::nullopt;
}

}  // namespace

DX_API DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) noexcept {
    if (lpdwHandle) *lpdwHandle = 0;
    if (!lptstrFilename) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        auto resource = versionResource(lptstrFilename);
        if (!resource) return 0;
        return static_cast<DWORD>(resource->size());
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

// A buffer smaller than the version resource is refused: a truncated block
// would make VerQueryValueW read past it.
DX_API BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) noexcept {
    if (!lptstrFilename || !lpData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        auto resource = versionResource(lptstrFilename);
        if (!resource) return FALSE;
        if (dwLen < resource->size()) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(lpData, resource->data(), resource->size());
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DX_API BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) noexcept {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        const BYTE* block = static_cast<const BYTE*>(pBlock);
        std::optional<Node> node = readNode(block, 0, wordAt(block));
        if (!node || node->key != u"VS_VERSION_INFO") {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::u16string_view path = dx::wideView(lpSubBlock);
        while (node && !path.empty()) {
            size_t start = path.find_first_not_of(u'\\');
            if (start == std::u16string_view::npos) break;
            path.remove_prefix(start);
            size_t end = path.find(u'\\');
            node = findChild(block, *node, path.substr(0, end));
            path.remove_prefix(end == std::u16string_view::npos ? path.size() : end);
        }
        if (!node) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        *lplpBuffer = const_cast<BYTE*>(block + node->valueOffset);
        *puLen = node->valueLength;
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
