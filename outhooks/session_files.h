// What the record actions do with the printer, the capture and the stored
// streams. Each write stores its result in the session's last result.
#pragma once

#include "spool_session.h"

#include <string_view>

namespace outhooks {

// A write succeeds only when every byte was taken.
bool writeToPrinter(SpoolSession* s, const BYTE* data, DWORD count) noexcept;
bool writeToCapture(SpoolSession* s, const BYTE* data, DWORD count) noexcept;
// The normal data path: the capture while capturing, else the printer.
bool writeData(SpoolSession* s, const BYTE* data, DWORD count) noexcept;

void beginCapture(SpoolSession* s) noexcept;
void endCapture(SpoolSession* s) noexcept;
// Closes the open capture; a named one is deleted when discard is set.
void closeCapture(SpoolSession* s, bool discard) noexcept;

// Keeps a copy of the name, always terminated.
bool setName(SpoolSession* s, std::u16string_view text) noexcept;

// Stream numbers are checked by the caller; index counts from 0.
void dropStream(SpoolSession* s, DWORD index) noexcept;

// Opens a file a record names for reading: INVALID_HANDLE_VALUE when it is
// not a known file or cannot be opened.
HANDLE openNamedFile(SpoolSession* s, std::u16string_view name) noexcept;

// Copies from the start of the file, to the printer or along the data path.
void copyFile(SpoolSession* s, HANDLE file, bool toPrinter) noexcept;

// The size as decimal 8-bit text, along the data path.
void writeSizeText(SpoolSession* s, LONGLONG size) noexcept;

// Allocation from the session's heap.
void* sessionAlloc(SpoolSession* s, SIZE_T bytes) noexcept;
void* sessionRealloc(SpoolSession* s, void* block, SIZE_T bytes) noexcept;
void sessionFree(SpoolSession* s, void* block) noexcept;

}  // namespace outhooks
