// GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW.
#include "resource_lookup.h"

#include "dx/byte_reader.h"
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
    // Opened as data: only the resources are wanted, not a module ready to run.
    HMODULE module = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return std::nullopt;
    std::optional<std::vector<BYTE>> out;
    if (auto m = moduleFromHandle(module)) {
        if (const dx::ResourceEntry* e = findResourceEntry(*m, resourceKey(kVersionType), resourceKey(kVersionName), 0))
            out.emplace(e->data, e->data + e->size);
    }
    // FreeLibrary may change the last error, so the error of a failed lookup is kept across it for
    // the caller.
    DWORD error = GetLastError();
    FreeLibrary(module);
    SetLastError(error);
    return out;
}

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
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

// Reads the node at offset, which must lie wholly before limit, the end of its parent. All offsets
// in the result count from the start of the block. For a root keyed VS_VERSION_INFO, the 6-byte
// header and 32 bytes of key with its NUL end at 38, so the value starts at 40; with a value of 52
// bytes the children start at 92.
std::optional<Node> readNode(const BYTE* block, size_t offset, size_t limit) {
    const dx::ByteReader parent({block, limit});
    dx::ByteReader header = parent.at(offset);
    Node n;
    n.offset = offset;
    n.length = header.read<WORD>();
    n.valueLength = header.read<WORD>();
    n.type = header.read<WORD>();
    // The minimum length also guarantees that findChild moves forward with each node; a length of
    // 0 would keep it in place forever.
    if (!header.ok() || n.length < kNodeHeader || !parent.holds(offset, n.length)) return std::nullopt;
    size_t end = offset + n.length;
    dx::ByteReader key = parent.window(offset, n.length).at(kNodeHeader);
    n.key = key.readText16();
    if (!key.ok()) return std::nullopt;  // no NUL inside the node
    n.valueOffset = align4(offset + key.position());
    // Type 1 is text, whose length counts UTF-16 units: 8 units take 16 bytes. Other types count
    // bytes.
    size_t valueBytes = n.type == 1 ? size_t(n.valueLength) * 2 : n.valueLength;
    // Alignment alone can step past the end: a node of 38 bytes at offset 0 without a value gets
    // 40. That is accepted and pulled back to 38, but a value that does not fit makes the node
    // invalid.
    if (n.valueOffset + valueBytes > end) {
        if (valueBytes != 0) return std::nullopt;
        n.valueOffset = end;
    }
    n.childrenOffset = align4(n.valueOffset + valueBytes);
    return n;
}

// Walks the direct children in order and returns the first whose key matches, ignoring case. A
// malformed child ends the search, since its length cannot lead to the next one.
std::optional<Node> findChild(const BYTE* block, const Node& parent, std::u16string_view key) {
    size_t end = parent.offset + parent.length;
    for (size_t p = parent.childrenOffset; p < end;) {
        std::optional<Node> child = readNode(block, p, end);
        if (!child) return std::nullopt;
        if (dx::equalsNoCase(child->key, key)) return child;
        // Lengths leave out the padding between siblings: a child of 61 bytes at 40 ends at 101,
        // and the next is read at 104.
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
        // The last error is left as versionResource set it.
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
        // The size to pass is the one GetFileVersionInfoSizeW answers; a larger buffer is
        // accepted, and its tail stays untouched.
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

// The result points into the caller's block, so it is valid only as long as that block. The length
// is the stored one: UTF-16 units for text, bytes otherwise.
DX_API BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) noexcept {
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        const BYTE* block = static_cast<const BYTE*>(pBlock);
        // The block claims its own length in its first WORD.
        const WORD length = dx::ByteReader({block, sizeof(WORD)}).read<WORD>();
        // The root has no parent, so its own claimed length serves as the limit.
        std::optional<Node> node = readNode(block, 0, length);
        if (!node || node->key != u"VS_VERSION_INFO") {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        std::u16string_view path = dx::wideView(lpSubBlock);
        // Takes one name a turn: "\StringFileInfo\040904B0\CompanyName" goes down three levels. An
        // empty path or a lone backslash stays at the root and yields its value. A name that is
        // not found clears node, which ends the loop.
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
