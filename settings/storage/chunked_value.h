// Printer-data values larger than one chunk: the first 1024 bytes under the
// value's name, the n-th further chunk under name + "_" + n, the total size
// as a REG_DWORD under name + "Size".
#pragma once

#include "settings/printer_data_store.h"
#include <win/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace ds {

inline constexpr DWORD kChunkSize = 1024;
// Chunk names run to "_99": no stored area is larger than this.
inline constexpr DWORD kMaxChunkedSize = 100 * kChunkSize;

// The name of chunk `index` (0: the value's own name).
std::u16string chunkName(std::u16string_view base, DWORD index);
std::u16string sizeName(std::u16string_view base);

// Writes the size and every chunk as one group of the store: either all of
// them land or none does, so the old area stays whole on any failure.
bool writeChunked(const PrinterDataStore& store, HANDLE printer, std::u16string_view base, const BYTE* data,
                  DWORD size);

// The stored size; none when the size value is missing, not a REG_DWORD of 4
// bytes, 0, or larger than any area can be.
std::optional<DWORD> readChunkedSize(const PrinterDataStore& store, HANDLE printer, std::u16string_view base);

// Reads `size` bytes of chunks into data; false unless every chunk reads
// with exactly its expected length. Never writes more than size bytes.
bool readChunks(const PrinterDataStore& store, HANDLE printer, std::u16string_view base, BYTE* data, DWORD size);

}  // namespace ds
