/*
 * Turns buffered bytes into LZW codes packed most significant bit first. Each byte either extends
 * the pending prefix, when the hash already knows the pair, or writes the prefix's code and adds
 * the pair as an entry. LzwState carries everything between calls: pdlLzwReset comes first,
 * pdlLzwEncode runs as input arrives, and pdlLzwFinish ends the stream once the input is used up.
 */
#include "filters/lzw_encoder.h"

#include <cstring>

namespace pscore {
namespace {

constexpr WORD kFirstFree = 258;
constexpr WORD kFirstThreshold = 511;
constexpr SHORT kTableFull = 4095;
// One input byte writes at most three codes of up to 12 bits, so 16 free bytes cover them and the
// bits still held.
constexpr DWORD kFreeBytesNeeded = 16;

void clearTable(LzwState& s) {
    s.codeWidth = 9;
    s.threshold = kFirstThreshold;
    // Zero marks a free slot: entry codes start at 258.
    std::memset(s.hash, 0, sizeof s.hash);
}

void moveWholeBytes(LzwState& s) {
    while (s.bitsHeld >= 8) {
        s.output[s.outputCount++] = static_cast<BYTE>(s.accumulator >> 24);
        s.accumulator <<= 8;
        s.bitsHeld = static_cast<WORD>(s.bitsHeld - 8);
    }
}

void addEntryOrRestart(LzwState& s, WORD p, BYTE b, DWORD slot) {
    // Adding entry 511 raises the width to 10 and the threshold to 1023: the code written just
    // before still had 9 bits, the next has 10.
    if (s.nextCode >= static_cast<SHORT>(s.threshold) && s.nextCode < kTableFull) {
        if (s.codeWidth < 12) ++s.codeWidth;
        s.threshold = static_cast<WORD>(2 * s.threshold + 1);
    }
    if (s.nextCode >= kTableFull) {
        if (s.frozen) {
            s.prefix = b;
            return;
        }
        // The pair gets no entry, so b goes out as a code of its own before the clear, and the
        // next byte starts a new prefix.
        pdlLzwPutCode(b, s.codeWidth, s);
        pdlLzwPutCode(kLzwClear, s.codeWidth, s);
        clearTable(s);
        s.nextCode = static_cast<SHORT>(kFirstFree);
        s.prefix = -1;
        return;
    }
    s.table[s.nextCode] = LzwEntry{p, b};
    s.hash[slot] = static_cast<WORD>(s.nextCode);
    ++s.nextCode;
    s.prefix = b;
}

void encodeByte(LzwState& s, BYTE b) {
    if (s.prefix < 0) {
        if (s.nextCode < static_cast<SHORT>(kFirstFree)) {
            pdlLzwPutCode(kLzwClear, s.codeWidth, s);
            clearTable(s);
            s.nextCode = static_cast<SHORT>(kFirstFree);
        }
        s.prefix = b;
        return;
    }
    DWORD slot = pdlLzwFindSlot(s, b);
    if (s.hash[slot] != 0) {
        s.prefix = static_cast<SHORT>(s.hash[slot]);
        return;
    }
    WORD p = static_cast<WORD>(s.prefix);
    pdlLzwPutCode(p, s.codeWidth, s);
    addEntryOrRestart(s, p, b, slot);
}

}  // namespace

void pdlLzwReset(LzwState& s) noexcept {
    clearTable(s);
    // Below 258, which makes the first byte write a clear code.
    s.nextCode = -1;
    s.prefix = -1;
    s.accumulator = 0;
    s.bitsHeld = 0;
    s.earlyChange = 1;
    s.frozen = 0;
}

DWORD pdlLzwFindSlot(const LzwState& s, BYTE byte) noexcept {
    const WORD p = static_cast<WORD>(s.prefix);
    // Byte 66 after prefix 65 starts at (66 * 32 + 65) * 2 = 4354 and probes in steps of 67. The
    // slot count is prime and under 4096 slots are taken, so the search ends at the pair or at a
    // free slot.
    DWORD slot = ((DWORD{byte} * 32 + p) * 2) % LzwState::kHashSlots;
    while (s.hash[slot] != 0) {
        const LzwEntry& e = s.table[s.hash[slot]];
        if (e.prefix == p && e.byte == byte) break;
        slot += DWORD{byte} + 1;
        if (slot >= LzwState::kHashSlots) slot -= LzwState::kHashSlots;
    }
    return slot;
}

void pdlLzwPutCode(DWORD code, DWORD width, LzwState& s) noexcept {
    moveWholeBytes(s);
    // At most 7 bits are held here, so 12 more fit. With none held, 257 in 9 bits shifts by 23 to
    // 0x80800000.
    s.accumulator |= code << (32 - s.bitsHeld - width);
    s.bitsHeld = static_cast<WORD>(s.bitsHeld + width);
}

void pdlLzwEncode(LzwState& s) noexcept {
    DWORD used = 0;
    while (used < s.inputCount && LzwState::kBufferSize - s.outputCount > kFreeBytesNeeded) {
        encodeByte(s, s.input[used++]);
    }
    moveWholeBytes(s);
    std::memmove(s.input, s.input + used, s.inputCount - used);
    s.inputCount -= used;
}

void pdlLzwFinish(LzwState& s) noexcept {
    if (s.prefix >= 0) {
        pdlLzwPutCode(static_cast<WORD>(s.prefix), s.codeWidth, s);
        // The decoder adds an entry for this code and widens as at any
        // entry, so the end code takes the width it then expects.
        if (s.nextCode >= static_cast<SHORT>(s.threshold) && s.nextCode < kTableFull && s.codeWidth < 12) {
            ++s.codeWidth;
        }
    }
    s.prefix = -1;
    s.nextCode = -1;
    pdlLzwPutCode(kLzwEnd, s.codeWidth, s);
    moveWholeBytes(s);
    if (s.bitsHeld > 0) {
        s.output[s.outputCount++] = static_cast<BYTE>(s.accumulator >> 24);
        s.accumulator = 0;
        s.bitsHeld = 0;
    }
}

}  // namespace pscore
