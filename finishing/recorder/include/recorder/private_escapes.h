// The recorder's private escapes: the interface half hands a recorded job
// its journal, output and document names by these, and the recorder answers
// them itself. The generator's escapes that reach a recorded job keep the
// generator's numbers (<pscore/private_escapes.h>).
//
// A contract of bytes, not of code: it includes nothing but the platform's
// types and the journal's byte coding, so a sender below the recorder may
// include it without depending on it. Each layout lists its fields once.
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

#include <cstddef>

namespace jf {

enum JfEscape : ULONG {
    JFESC_CANCEL = 15003,       // the PDEV's cancelled flag
    JFESC_DEVICEFONTS = 15010,  // in: DeviceFontEntry after DeviceFontEntry
    JFESC_GETJOURNALPATH = 15220,
    JFESC_SETJOURNALPATH = 15221,
    JFESC_GETOUTPUTPORT = 15222,
    JFESC_SETOUTPUTPORT = 15223,
    JFESC_GETDOCNAME = 15224,
    JFESC_SETDOCNAME = 15225,
    JFESC_QUERYJOURNAL = 15226,  // only asked through QUERYESCSUPPORT
    JFESC_GETDEVICENAME = 15227,
    JFESC_SETDEVICENAME = 15228,
    JFESC_STARTPAGE = 15230,  // the instruction page starts
    JFESC_SENDPAGE = 15231,   // it ends; in (optional): u32 pages
    JFESC_SETFILEMODE = 15233,  // in: u32
};

// One entry of the device-font list of JFESC_DEVICEFONTS: a font of the
// printer's system, which the recorder then does not embed.
struct DeviceFontEntry {
    char16_t face[32] = {};  // ends with a 0 inside the field
    WORD weight = 0;         // the low 16 bits of the font's weight
    BYTE charSet = 0;
    BYTE pitchAndFamily = 0;
    // The interface half sends bit 0 italic, bit 1 underline, bit 2
    // strike-out; the recorder compares bits 0-2 with the face's technology
    // and arbitrary-transform bits.
    BYTE flags = 0;
    BYTE reserved = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.face), io(s.weight), io(s.charSet), io(s.pitchAndFamily), io(s.flags), io(s.reserved);
    }
    bool operator==(const DeviceFontEntry&) const = default;
};
inline constexpr std::size_t kDeviceFontEntryBytes = journal::fixedSize<DeviceFontEntry>();
static_assert(kDeviceFontEntryBytes == 70);

}  // namespace jf
