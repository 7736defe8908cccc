// Lays out an info level the way the spooler answers it: the fixed
// structures at the start of the caller's buffer, the strings (and other
// variable data) they point at packed from its end. A first pass over a
// buffer too small only counts, so the answer's size is known either way.
#pragma once

#include "win/types.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace dx::spooler {

class InfoBuffer {
public:
    // `count` records of `recordSize` bytes each.
    InfoBuffer(LPBYTE buffer, DWORD size, DWORD recordSize, DWORD count);

    // True when everything counted so far fits the caller's buffer.
    bool fits() const { return !failed_; }
    DWORD needed() const { return static_cast<DWORD>(fixed_ + variable_); }

    // The record at `index` (a scratch record when the buffer is too small);
    // copy it in with storeRecord once its pointers are set.
    template <class T>
    void storeRecord(DWORD index, const T& record) {
        if (!failed_) std::memcpy(buffer_ + index * recordSize_, &record, sizeof(T));
    }

    // Packs a string (with its terminator) from the end; answers where it went,
    // or null while the buffer is too small. Null strings stay null.
    LPWSTR string(std::u16string_view text, bool present = true);
    // Packs a list of strings, each ended by a null and the list by another.
    LPWSTR multiString(const std::vector<std::u16string>& values);
    // Packs raw bytes, aligned for pointer-sized access.
    LPBYTE bytes(const void* data, size_t size);

private:
    LPBYTE place(const void* data, size_t size, size_t alignment);

    LPBYTE buffer_;
    DWORD size_;
    DWORD recordSize_;
    size_t fixed_;
    size_t variable_ = 0;
    bool failed_ = false;
};

// The answer of an info call: TRUE, or FALSE with ERROR_INSUFFICIENT_BUFFER,
// the needed size stored either way.
BOOL finishInfo(const InfoBuffer& info, LPDWORD pcbNeeded);

}  // namespace dx::spooler
