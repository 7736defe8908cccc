// LoadStringW and LoadStringA over RT_STRING blocks.
#include "ansi.h"
#include "resource_lookup.h"

#include "dx/byte_reader.h"
#include "win/errors.h"
#include "win/resources.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace dx::modules;

namespace {

constexpr WORD kStringType = 6;
// Blocks are numbered from 1 and hold sixteen consecutive ids, so id 35 lies in block 35 / 16 + 1
// = 3, at slot 35 % 16 = 3.
constexpr UINT kStringsPerBlock = 16;

// The stored (unterminated) text of string `id`, bounded by its block's size;
// nothing when the module has no such string.
std::optional<std::u16string_view> storedString(HINSTANCE instance, UINT id) {
    auto m = moduleFromHandle(instance);
    // With ids capped at 0xffff the highest block number is 4096, so the cast to WORD below loses
    // nothing.
    if (!m || id > 0xffff) return std::nullopt;
    const dx::ResourceEntry* block = findResourceEntry(*m, resourceKey(kStringType), resourceKey(static_cast<WORD>(id / kStringsPerBlock + 1)), 0);
    if (!block) return std::nullopt;
    dx::ByteReader in({block->data, block->size});
    // Strings are stored back to back, each behind its length, with no index, so every earlier
    // slot has to be read to reach the wanted one.
    for (UINT slot = 0;; ++slot) {
        const WORD length = in.read<WORD>();
        const std::span<const BYTE> text = in.array(length, sizeof(char16_t));
        if (!in.ok()) return std::nullopt;  // a malformed block, or no such slot
        if (slot == id % kStringsPerBlock) {
            // An unused slot is stored with length zero, so an empty string and an absent one give
            // the same answer.
            if (length == 0) return std::nullopt;
            // RT_STRING data is 2-aligned (the compiler aligns each resource).
            return std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), length);
        }
    }
}

}  // namespace

DX_API INT LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, INT cchBufferMax) noexcept {
    if (!lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::optional<std::u16string_view> text = storedString(hInstance, uID);
        // Here lpBuffer is the address of a pointer variable. The text it receives is not
        // terminated, so the caller must rely on the returned length.
        if (cchBufferMax == 0) {  // a read-only pointer to the stored text instead of a copy
            const WCHAR* pointer = text ? text->data() : nullptr;
            std::memcpy(static_cast<void*>(lpBuffer), &pointer, sizeof pointer);
            return text ? static_cast<INT>(text->size()) : 0;
        }
        if (cchBufferMax < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // One place is kept for the terminator: a buffer of 5 takes at most 4 characters. A string
        // that isn't found leaves an empty buffer and returns 0.
        size_t count = text ? std::min(text->size(), static_cast<size_t>(cchBufferMax - 1)) : 0;
        if (text) std::copy_n(text->data(), count, lpBuffer);
        lpBuffer[count] = 0;
        return static_cast<INT>(count);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

DX_API INT LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, INT cchBufferMax) noexcept {
    // The pointer form of LoadStringW has no counterpart here, because the converted text is a
    // local string; a size of zero is therefore refused.
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::optional<std::u16string_view> text = storedString(hInstance, uID);
        std::string ansi = text ? ansiFromWide(*text) : std::string();
        size_t count = std::min(ansi.size(), static_cast<size_t>(cchBufferMax - 1));
        std::memcpy(lpBuffer, ansi.data(), count);
        lpBuffer[count] = 0;
        return static_cast<INT>(count);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
