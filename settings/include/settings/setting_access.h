// The one checked accessor of settings in a SettingsBuffer. A SettingCode
// reaches up to 16 383 bytes into its block, further than any block is long,
// so every access checks that the setting, offset plus width, lies inside
// its block and inside the buffer: outside, reads give 0 and writes do
// nothing. A missing buffer (null) behaves the same way.
#pragma once

#include "settings/field_layout.h"
#include "settings/setting_codes.h"
#include <win/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ds {

// Where the blocks of a SettingsBuffer lie: the DEVMODE part (with its add-on
// blocks) at 0, the printer-settings block at printerBlockOffset, the
// system-settings block at systemBlockOffset, and the buffer's total size.
struct BufferLayout {
    DWORD printerBlockOffset;
    DWORD systemBlockOffset;
    DWORD size;

    constexpr bool wellFormed() const { return printerBlockOffset <= systemBlockOffset && systemBlockOffset <= size; }
};

// The layout without add-on blocks.
inline constexpr BufferLayout kBaseBufferLayout{kPrivateDevmodeSize, kBaseSystemBlockOffset, kBaseSettingsSize};

// Where a settings blob of `size` bytes (escape 15000's copy, a journal's
// buffer) has its blocks by its own header: none when the header's offsets
// do not fit the size and the base layout's block sizes.
std::optional<BufferLayout> selfDescribedLayout(const BYTE* blob, std::size_t size);

// [start, end) of a code's block in the buffer.
struct BlockExtent {
    DWORD start;
    DWORD end;
};
BlockExtent blockExtent(const BufferLayout& layout, SettingsBlock block);

// The buffer offset of `width` bytes at `code`, when they lie inside the
// code's block; nothing otherwise (or for a malformed layout).
std::optional<DWORD> settingOffset(const BufferLayout& layout, DWORD code, DWORD width);

// A SettingsBuffer with its layout; data may be null (a missing buffer).
class SettingsView {
public:
    SettingsView() = default;
    SettingsView(BYTE* data, BufferLayout layout) : data_(data), layout_(layout) {}

    bool present() const { return data_ != nullptr; }
    BYTE* data() const { return data_; }
    const BufferLayout& layout() const { return layout_; }

    // The address of `width` bytes at `code`, or null outside the block.
    BYTE* address(DWORD code, DWORD width) const;

    LONG read32(DWORD code) const;
    void write32(DWORD code, LONG value) const;
    WORD read16(DWORD code) const;
    void write16(DWORD code, WORD value) const;

    // A UTF-16 string setting: its length in characters up to the terminating
    // 0, never beyond the field that holds it (nor its block).
    DWORD wideLength(DWORD code) const;
    // The text of a UTF-16 string setting, bounded the same way.
    std::u16string wideText(DWORD code) const;
    // Writes text with its terminating 0, cut to the field; nothing outside.
    void writeWide(DWORD code, std::u16string_view text) const;

private:
    // Bytes from code to the end of the field that holds it, or to the end of
    // the block where no field of the layout does (an add-on block).
    DWORD room(DWORD code) const;

    BYTE* data_ = nullptr;
    BufferLayout layout_{0, 0, 0};
};

}  // namespace ds
