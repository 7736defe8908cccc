/*
 * Turns setting codes into bounded places in a settings buffer and reads or writes there.
 * settingOffset adds a code's offset to the start of its block and refuses what does not fit in
 * that block; address makes a pointer of it, or null, on which reads give 0 and writes do nothing.
 * The string methods first ask room how far the field reaches, so they need no terminator to stop.
 * A buffer's layout can also be taken from the offsets stored in its own DEVMODE part.
 */
#include "settings/setting_access.h"

#include "settings/bytes.h"

#include <algorithm>

namespace ds {

std::optional<BufferLayout> selfDescribedLayout(const BYTE* blob, std::size_t size) {
    constexpr PlacedField ps = devmodeField("iOffsetPS");
    constexpr PlacedField ss = devmodeField("iOffsetSS");
    // The minimum comes first so that both offset fields can be read; the maximum keeps the cast
    // to DWORD from losing bits.
    if (blob == nullptr || size < kPrivateDevmodeSize || size > 0xffffffffu) return std::nullopt;
    const DWORD printer = loadAt<DWORD>(blob, ps.offset);
    const DWORD system = loadAt<DWORD>(blob, ss.offset);
    const DWORD total = static_cast<DWORD>(size);
    // Each order check stands before the subtraction that relies on it, so neither difference can
    // wrap.
    if (printer < kPrivateDevmodeSize || system < printer || system - printer < kPrinterBlockSize || system > total ||
        total - system < kSystemBlockSize)
        return std::nullopt;
    return BufferLayout{printer, system, total};
}

BlockExtent blockExtent(const BufferLayout& layout, SettingsBlock block) {
    switch (block) {
    case SettingsBlock::Printer: return {layout.printerBlockOffset, layout.systemBlockOffset};
    case SettingsBlock::System: return {layout.systemBlockOffset, layout.size};
    default: return {0, layout.printerBlockOffset};
    }
}

std::optional<DWORD> settingOffset(const BufferLayout& layout, DWORD code, DWORD width) {
    if (!layout.wellFormed()) return std::nullopt;
    const BlockExtent block = blockExtent(layout, codeBlock(code));
    const DWORD at = block.start + codeOffset(code);  // both below 2^31: no wrap
    // The width is compared with the space left, as at + width could wrap. Width 0 passes even at
    // the block's end; room uses it to place a code before any width is known.
    if (at < block.start || at > block.end || width > block.end - at) return std::nullopt;
    return at;
}

BYTE* SettingsView::address(DWORD code, DWORD width) const {
    if (data_ == nullptr) return nullptr;
    std::optional<DWORD> at = settingOffset(layout_, code, width);
    return at ? data_ + *at : nullptr;
}

LONG SettingsView::read32(DWORD code) const {
    const BYTE* p = address(code, 4);
    return p ? loadAt<LONG>(p, 0) : 0;
}

void SettingsView::write32(DWORD code, LONG value) const {
    if (BYTE* p = address(code, 4)) storeAt<LONG>(p, 0, value);
}

WORD SettingsView::read16(DWORD code) const {
    const BYTE* p = address(code, 2);
    return p ? loadAt<WORD>(p, 0) : 0;
}

void SettingsView::write16(DWORD code, WORD value) const {
    if (BYTE* p = address(code, 2)) storeAt<WORD>(p, 0, value);
}

DWORD SettingsView::room(DWORD code) const {
    std::optional<DWORD> at = settingOffset(layout_, code, 0);
    if (data_ == nullptr || !at) return 0;
    const SettingsBlock block = codeBlock(code);
    const DWORD blockRoom = blockExtent(layout_, block).end - *at;
    const PlacedField* field = fieldAt(block, codeOffset(code));
    if (field == nullptr) return blockRoom;
    // From inside a field only its remainder counts: 8 bytes into a 64-byte field leaves 56.
    return std::min(blockRoom, field->offset + field->size - codeOffset(code));
}

DWORD SettingsView::wideLength(DWORD code) const {
    const DWORD units = room(code) / 2;
    const BYTE* p = address(code, units * 2);
    if (p == nullptr) return 0;
    DWORD n = 0;
    while (n < units && loadAt<WCHAR>(p, 2 * n) != 0) ++n;
    return n;
}

std::u16string SettingsView::wideText(DWORD code) const {
    const DWORD n = wideLength(code);
    std::u16string text(n, u'\0');
    if (n != 0) std::memcpy(text.data(), address(code, 2 * n), 2 * n);
    return text;
}

void SettingsView::writeWide(DWORD code, std::u16string_view text) const {
    const DWORD units = room(code) / 2;
    BYTE* p = address(code, units * 2);
    if (p == nullptr || units == 0) return;
    // One unit is kept for the terminator, so longer text is cut. The clamp to 0xffff precedes the
    // cast, or a huge size could shrink to a small one.
    const DWORD n = std::min<DWORD>(static_cast<DWORD>(std::min<std::size_t>(text.size(), 0xffff)), units - 1);
    if (n != 0) std::memcpy(p, text.data(), 2 * n);
    storeAt<WCHAR>(p, 2 * n, 0);
}

}  // namespace ds
