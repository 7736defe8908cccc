// The generator's private escapes: their numbers and the layouts of their
// inputs. The package's own modules send them (the interface half, the
// journal player, the recorder, the watermark module) and the generator
// answers them; both sides name them from here, so neither keeps a copy.
//
// A contract of bytes, not of code: it includes nothing but the platform's
// types and the journal's byte coding, so a sender below the generator may
// include it without depending on it. Each layout lists its fields once, in
// stored order; the sender writes and the generator reads through that list.
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

#include <cstdint>

namespace pscore {

enum PdlEscape : ULONG {
    PDLESC_GETSETTINGS = 15000,      // out: the live SettingsBuffer
    PDLESC_SETSETTINGS = 15001,      // in: SettingsBuffer bytes
    PDLESC_GETSETTINGSSIZE = 15002,  // answers the SettingsBuffer size
    PDLESC_GETPAGECOUNT = 15004,     // answers the job page number (the recorder: the physical page)
    PDLESC_WATERMARKMODE = 15005,    // in: WatermarkModeData
    PDLESC_SETPAGEORIGIN = 15020,    // in: PageOriginData
    PDLESC_STARTPAGE = 15021,
    PDLESC_SENDPAGE = 15022,
    PDLESC_COMMENT = 15023,  // in: text
    PDLESC_SETTOTALPHYSICALPAGES = 15200,  // in: u32
    PDLESC_SETTOTALJOBPAGES = 15201,       // in: u32
    PDLESC_PADFLUSH = 15202,
    PDLESC_SETINSTRUCTIONPAGE = 15203,  // in: u32
    PDLESC_SETREPEAT = 15204,           // in: RepeatData
    PDLESC_SETSHEETVALUE = 15208,       // in: SheetValueData
    PDLESC_SETPAGERECT = 15209,         // in: PageRectData, or none
    // Asked by the journal player; no module of the package answers it.
    PDLESC_QUERYPATHSPLIT = 15210,
    PDLESC_SETPAGETRANSFORM = 15232,  // in: PageTransformData, or none
    PDLESC_PAGEDEVICEQUERY = 25089,
    PDLESC_DRIVERQUERY = 30001,  // any in and out, handed to the host object's driver query
    // EPSPRINTING (33) with bit 15 set: the interface half passes the
    // application's escape on under this number. in: u16 on.
    PDLESC_EPSPRINTING = 32801,
};

// PDLESC_WATERMARKMODE: the watermark module's drawing mode, exactly these 12 bytes.
struct WatermarkModeData {
    DWORD on = 0;
    LONG penWidth = 0;  // in 1/300 inch
    LONG rop2 = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.on), io(s.penWidth), io(s.rop2);
    }
    bool operator==(const WatermarkModeData&) const = default;
};
static_assert(journal::fixedSize<WatermarkModeData>() == 12);

// PDLESC_SETPAGEORIGIN: exactly these 8 bytes, in device units.
struct PageOriginData {
    LONG x = 0, y = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.x), io(s.y);
    }
    bool operator==(const PageOriginData&) const = default;
};
static_assert(journal::fixedSize<PageOriginData>() == 8);

// PDLESC_SETREPEAT: the set number from 1 and the side number of the set.
struct RepeatData {
    DWORD repeat = 0;
    DWORD counter = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.repeat), io(s.counter);
    }
    bool operator==(const RepeatData&) const = default;
};
static_assert(journal::fixedSize<RepeatData>() == 8);

// PDLESC_SETSHEETVALUE: a value of the sheet by its kind.
enum SheetValueKind : DWORD {
    kSheetCopyNumber = 0,
    kSheetInsertedBlank = 1,
};
struct SheetValueData {
    DWORD kind = 0;  // SheetValueKind
    DWORD value = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.kind), io(s.value);
    }
    bool operator==(const SheetValueData&) const = default;
};
static_assert(journal::fixedSize<SheetValueData>() == 8);

// PDLESC_SETPAGERECT: the page's rectangle on the side, in device units.
struct PageRectData {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.left), io(s.top), io(s.right), io(s.bottom);
    }
    bool operator==(const PageRectData&) const = default;
};
static_assert(journal::fixedSize<PageRectData>() == 16);

// PDLESC_SETPAGETRANSFORM: the page's place on the side. The factors are
// 32.32 fixed point (a u32 fraction, then an i32 integer part), the offset
// is in device units.
struct PageTransformData {
    std::int64_t m11 = 0, m12 = 0, m21 = 0, m22 = 0;
    std::int32_t dx = 0, dy = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.m11), io(s.m12), io(s.m21), io(s.m22), io(s.dx), io(s.dy);
    }
    bool operator==(const PageTransformData&) const = default;
};
static_assert(journal::fixedSize<PageTransformData>() == 40);

}  // namespace pscore
