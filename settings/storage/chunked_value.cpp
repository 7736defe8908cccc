/*
 * Splits a byte area into numbered printer-data values and joins it again. Writer and reader build
 * the value names with the same two functions and cut at the same chunk size, so they agree on the
 * layout without storing a chunk count. A reader first asks for the stored size, allocates that
 * much, then passes the same size to the chunk reader.
 */
#include "storage/chunked_value.h"

#include <win/errors.h>
#include <win/registry.h>

#include <algorithm>

namespace ds {

std::u16string chunkName(std::u16string_view base, DWORD index) {
    std::u16string name(base);
    if (index == 0) return name;
    name += u'_';
    for (char c : std::to_string(index)) name += static_cast<char16_t>(c);
    return name;
}

std::u16string sizeName(std::u16string_view base) { return std::u16string(base) + u"Size"; }

namespace {

// 2500 bytes go out as 1024, 1024 and 452 under base, base_1 and base_2. Chunks left from a longer
// earlier area are not removed; the new size keeps readers from reaching them.
bool writeAll(const PrinterDataStore& store, HANDLE printer, std::u16string_view base, const BYTE* data, DWORD size) {
    const DWORD sizeValue = size;
    if (store.setData(printer, sizeName(base).c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&sizeValue),
                      sizeof sizeValue) != ERROR_SUCCESS)
        return false;
    for (DWORD index = 0, done = 0; done < size; ++index) {
        const DWORD length = std::min(kChunkSize, size - done);
        if (store.setData(printer, chunkName(base, index).c_str(), REG_BINARY, data + done, length) != ERROR_SUCCESS)
            return false;
        done += length;
    }
    return true;
}

}  // namespace

bool writeChunked(const PrinterDataStore& store, HANDLE printer, std::u16string_view base, const BYTE* data,
                  DWORD size) {
    if (data == nullptr || size == 0 || size > kMaxChunkedSize) return false;
    if (store.beginGroup() != ERROR_SUCCESS) return false;
    bool written = false;
    // Building the names can throw, and the group must still be aborted then, so an exception
    // counts as a failed write.
    try {
        written = writeAll(store, printer, base, data, size);
    } catch (...) {
        written = false;
    }
    if (!written) {
        store.abortGroup();
        return false;
    }
    return store.commitGroup() == ERROR_SUCCESS;
}

std::optional<DWORD> readChunkedSize(const PrinterDataStore& store, HANDLE printer, std::u16string_view base) {
    DWORD type = 0, value = 0, needed = 0;
    if (store.getData(printer, sizeName(base).c_str(), &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                      &needed) != ERROR_SUCCESS)
        return std::nullopt;
    // needed is compared as well because a shorter value could be read successfully and fill only
    // part of the DWORD.
    if (type != REG_DWORD || needed != sizeof value || value == 0 || value > kMaxChunkedSize) return std::nullopt;
    return value;
}

// On failure data may already hold the earlier chunks, so the caller must discard it.
bool readChunks(const PrinterDataStore& store, HANDLE printer, std::u16string_view base, BYTE* data, DWORD size) {
    if (data == nullptr || size == 0 || size > kMaxChunkedSize) return false;
    for (DWORD index = 0, done = 0; done < size; ++index) {
        const DWORD length = std::min(kChunkSize, size - done);
        DWORD type = 0, needed = 0;
        if (store.getData(printer, chunkName(base, index).c_str(), &type, data + done, length, &needed) !=
                ERROR_SUCCESS ||
            needed != length)
            return false;
        done += length;
    }
    return true;
}

}  // namespace ds
