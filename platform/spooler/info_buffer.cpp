/*
 * Fills a caller's buffer from both ends, records in front and their data behind, until something
 * does not fit. From then on it only adds up sizes, and finishInfo turns the outcome into the
 * call's result.
 */
#include "info_buffer.h"

#include "win/errors.h"

namespace dx::spooler {

InfoBuffer::InfoBuffer(LPBYTE buffer, DWORD size, DWORD recordSize, DWORD count)
    : buffer_(buffer), size_(buffer ? size : 0), recordSize_(recordSize), fixed_(static_cast<size_t>(recordSize) * count) {
    failed_ = fixed_ > size_;
}

// The alignment must be a power of two and applies to the offset in the buffer. With 100 bytes
// free, 5 bytes aligned to 8 start at 95 rounded down to 88 and use 12.
LPBYTE InfoBuffer::place(const void* data, size_t size, size_t alignment) {
    if (buffer_ && !failed_) {
        size_t end = size_ - variable_;
        if (end >= size) {
            size_t start = (end - size) & ~(alignment - 1);
            if (start >= fixed_) {
                if (size) std::memcpy(buffer_ + start, data, size);
                variable_ = size_ - start;
                return buffer_ + start;
            }
        }
    }
    // Counted only: as much as any aligned placement can take.
    failed_ = true;
    // Padding never exceeds alignment - 1, so a retry with the counted size has room: 5 bytes
    // aligned to 8 count as 12.
    variable_ += size + alignment - 1;
    return nullptr;
}

LPWSTR InfoBuffer::string(std::u16string_view text, bool present) {
    if (!present) return nullptr;
    std::u16string copy(text);
    return reinterpret_cast<LPWSTR>(place(copy.c_str(), (copy.size() + 1) * sizeof(WCHAR), alignof(WCHAR)));
}

LPWSTR InfoBuffer::multiString(const std::vector<std::u16string>& values) {
    std::u16string text;
    for (const auto& value : values) text.append(value).push_back(u'\0');
    text.push_back(u'\0');
    return reinterpret_cast<LPWSTR>(place(text.data(), text.size() * sizeof(WCHAR), alignof(WCHAR)));
}

LPBYTE InfoBuffer::bytes(const void* data, size_t size) { return place(data, size, alignof(void*)); }

BOOL finishInfo(const InfoBuffer& info, LPDWORD pcbNeeded) {
    if (pcbNeeded) *pcbNeeded = info.needed();
    if (!info.fits()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

}  // namespace dx::spooler
