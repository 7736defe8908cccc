// The fixed parts of the journal's records: each lists its fields once, in
// stored order, and states its size by the bytes that list serialises to.
// Offsets are from the first byte of the journal (the document header's
// type byte); an object's own offset names its type byte.
#pragma once

#include <journal/byte_io.h>
#include <win/types.h>

namespace journal {

enum RecordType : BYTE {
    kRecordDebugText = 0,  // read only
    kRecordDocumentHeader = 1,
    kRecordPageDevmode = 2,  // page directory only
    kRecordPageEntry = 3,    // page directory only
    kRecordDocumentSettings = 4,
    kRecordEndPage = 5,
    kRecordDefaultFont = 10,  // read only: no body
    kRecordFont = 11,
    kRecordReserved12 = 12,  // read only: four bytes
    kRecordReserved13 = 13,
    kRecordReserved14 = 14,
    kRecordBrush = 15,
    kRecordCosmeticPen = 16,  // read only
    kRecordLineAttrs = 17,
    kRecordText = 20,
    kRecordBlit = 28,
    kRecordColorTable = 29,
    kRecordPath = 30,
    kRecordTrueTypeFile = 31,
    kRecordGradient = 32,
    kRecordNop39 = 39,  // read only: no body
    kRecordEscape = 40,
    kRecordClip = 41,
    kRecordNop42 = 42,  // read only: no body
};

// A solid colour where a brush is expected: not an object, a reference.
inline constexpr DWORD kSolidBrushBit = 0x80000000u;
inline constexpr DWORD solidBrushReference(DWORD colour) { return colour | kSolidBrushBit; }

struct Rect {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.left), io(s.top), io(s.right), io(s.bottom);
    }
    bool operator==(const Rect&) const = default;
};
static_assert(fixedSize<Rect>() == 16);

// Type 1, the first 22 bytes of its body.
inline constexpr WORD kHeaderVersion = 10;
inline constexpr BYTE kHeaderByte2 = 2;
inline constexpr BYTE kHeaderByte3 = 3;
enum HeaderFlag : WORD {
    kHeaderOpenedByPassThrough = 1u << 0,  // play without StartPage and EndPage
    kHeaderHidePlayer = 1u << 1,
};
// The header's strings, in stored order.
enum HeaderString : int {
    kStringFirst = 0,  // always empty
    kStringPrinter = 1,
    kStringPort = 2,
    kStringOutput = 3,
    kStringDocument = 4,
    kHeaderStringCount = 5,
};
struct DocumentHeaderHead {
    WORD version = kHeaderVersion;
    BYTE byte2 = kHeaderByte2;
    BYTE byte3 = kHeaderByte3;
    WORD flags = 0;
    WORD stringBytes[kHeaderStringCount] = {};
    WORD devmodeBytes = 0;
    DWORD escapeBlockBytes = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.version), io(s.byte2), io(s.byte3), io(s.flags), io(s.stringBytes), io(s.devmodeBytes),
            io(s.escapeBlockBytes);
    }
    bool operator==(const DocumentHeaderHead&) const = default;
};
static_assert(fixedSize<DocumentHeaderHead>() == 22);

// An escape block entry that is not raw.
struct EscapeHead {
    WORD escape = 0;
    DWORD dataBytes = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.escape), io(s.dataBytes);
    }
    bool operator==(const EscapeHead&) const = default;
};
static_assert(fixedSize<EscapeHead>() == 6);

// The data of escape 514 (DOWNLOADFACE) as recorded.
inline constexpr WORD kEscapeDownloadFace = 514;
struct DownloadFaceData {
    DWORD fontReference = 0;  // 0: a font record follows (captured before the header)
    WORD outputValue = 0;     // handed to the driver in its 2-byte output buffer
    WORD unused = 0;
    DWORD fontRecordBytes = 0;  // with reference 0: the bytes of that font record
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.fontReference), io(s.outputValue), io(s.unused), io(s.fontRecordBytes);
    }
    bool operator==(const DownloadFaceData&) const = default;
};
static_assert(fixedSize<DownloadFaceData>() == 12);

// Type 3, in the page directory.
inline constexpr BYTE kPageEntryFlags = 3;
struct PageEntry {
    WORD pageNumber = 0;  // from 1, in the order pages end
    DWORD pageBytes = 0;  // the offset at its end minus firstRecord
    BYTE flags = kPageEntryFlags;
    BYTE reserved = 0;
    DWORD zeros[4] = {};
    DWORD firstRecord = 0;
    WORD paperSize = 0;
    WORD orientation = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.pageNumber), io(s.pageBytes), io(s.flags), io(s.reserved), io(s.zeros), io(s.firstRecord), io(s.paperSize),
            io(s.orientation);
    }
    bool operator==(const PageEntry&) const = default;
};
static_assert(fixedSize<PageEntry>() == 32);

// A cover of the document settings' cover list.
struct CoverEntry {
    LONG key = 0;  // 1 front cover, -1 back cover
    LONG sourcePage = 0;  // -1 the last page
    LONG blankSide = 0;
    LONG keep = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.key), io(s.sourcePage), io(s.blankSide), io(s.keep);
    }
    bool operator==(const CoverEntry&) const = default;
};
inline constexpr WORD kCoverEntryBytes = 16;
static_assert(fixedSize<CoverEntry>() == kCoverEntryBytes);

// The last 24 bytes of a finished journal.
inline constexpr DWORD kTrailerMagic = 0x5344464A;  // "JFDS"
struct Trailer {
    DWORD magic = kTrailerMagic;
    DWORD pageCount = 0;
    DWORD settingsOffset = 0;
    DWORD directoryOffset = 0;
    DWORD sizeTableOffset = 0;  // 0: no size table
    DWORD totalBytes = 0;       // the trailer's offset + 24
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.magic), io(s.pageCount), io(s.settingsOffset), io(s.directoryOffset), io(s.sizeTableOffset),
            io(s.totalBytes);
    }
    bool operator==(const Trailer&) const = default;
};
inline constexpr DWORD kTrailerBytes = 24;
static_assert(fixedSize<Trailer>() == kTrailerBytes);

// Type 29.
struct ColorTableHead {
    DWORD ownOffset = 0;
    WORD count = 0;
    DWORD masks = 0;  // 1: the entries are the red, green and blue masks
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.ownOffset), io(s.count), io(s.masks);
    }
    bool operator==(const ColorTableHead&) const = default;
};
static_assert(fixedSize<ColorTableHead>() == 10);

// Inside blits and pattern brushes, before the bitmap's coded data.
enum BitmapRunLength : WORD { kBitmapTiled = 0, kBitmapRle8 = 1, kBitmapRle4 = 2 };
struct BitmapHeader {
    DWORD sizeIndex = 0;  // entry of the size table holding the data's byte count
    DWORD colorTable = 0;
    LONG width = 0;
    LONG height = 0;  // negative: rows stored top-down
    WORD bitsPerPixel = 0;
    WORD runLength = kBitmapTiled;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.sizeIndex), io(s.colorTable), io(s.width), io(s.height), io(s.bitsPerPixel), io(s.runLength);
    }
    bool operator==(const BitmapHeader&) const = default;
};
static_assert(fixedSize<BitmapHeader>() == 20);

// Type 15: the part every kind shares.
enum BrushKind : BYTE { kBrushNull = 1, kBrushHatch = 2, kBrushPattern = 3 };
struct BrushHead {
    DWORD ownOffset = 0;
    BYTE kind = 0;
    BYTE zero = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.ownOffset), io(s.kind), io(s.zero);
    }
    bool operator==(const BrushHead&) const = default;
};
struct HatchBrush {
    BrushHead head{0, kBrushHatch, 0};
    DWORD foreground = 0;  // the colour of pattern index 1
    DWORD background = 0;  // the colour of pattern index 0
    WORD style = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        BrushHead::fields(s.head, io), io(s.foreground), io(s.background), io(s.style);
    }
    bool operator==(const HatchBrush&) const = default;
};
static_assert(fixedSize<HatchBrush>() == 16);

// Type 16, read only: a pen of an older recorder.
struct CosmeticPen {
    DWORD ownOffset = 0;
    BYTE style = 0;
    BYTE flags = 0;
    SHORT width = 0;
    DWORD colour = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.ownOffset), io(s.style), io(s.flags), io(s.width), io(s.colour);
    }
    bool operator==(const CosmeticPen&) const = default;
};
static_assert(fixedSize<CosmeticPen>() == 12);

// Type 17, before its style entries and transform.
struct LineAttrsHead {
    DWORD ownOffset = 0;
    DWORD brush = 0;
    DWORD penStyle = 0;  // extended pen style bits, 0 for cosmetic lines
    LONG width = 0;
    DWORD miterLimit = 0;  // a float's bits
    BYTE hasTransform = 0;
    DWORD styleCount = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.ownOffset), io(s.brush), io(s.penStyle), io(s.width), io(s.miterLimit), io(s.hasTransform),
            io(s.styleCount);
    }
    bool operator==(const LineAttrsHead&) const = default;
};
static_assert(fixedSize<LineAttrsHead>() == 25);

// Type 20, before its optional parts.
enum TextFlag : BYTE {
    kTextAdvances = 1u << 0,
    kTextFixedPitch = 1u << 1,
    kTextExtraRects = 1u << 2,
    kTextOpaqueRect = 1u << 3,
};
struct TextHead {
    DWORD font = 0;
    LONG x = 0;
    LONG y = 0;
    DWORD count = 0;  // characters follow exactly when it is not 0; 0 without a font
    DWORD clip = 0;
    WORD mix = 0;
    DWORD foreground = 0;
    DWORD opaque = 0;
    BYTE flags = kTextAdvances;
    WORD accelerators = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.font), io(s.x), io(s.y), io(s.count), io(s.clip), io(s.mix), io(s.foreground), io(s.opaque),
            io(s.flags), io(s.accelerators);
    }
    bool operator==(const TextHead&) const = default;
};
static_assert(fixedSize<TextHead>() == 33);

// Type 28, before its optional parts.
enum BlitFlag : BYTE {
    kBlitCallMask = 0x03,  // 1 CopyBits, 2 BitBlt, 3 StretchBlt
    kBlitSource = 1u << 2,
    kBlitMask = 1u << 3,
    kBlitColorAdjust = 1u << 4,
    kBlitStretchModeShift = 5,
};
struct BlitHead {
    WORD rop4 = 0;
    BYTE flags = 0;
    DWORD clip = 0;
    DWORD brush = 0;
    LONG destination[4] = {};  // left, top, width, height
    LONG source[4] = {};
    LONG maskOrigin[2] = {};
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.rop4), io(s.flags), io(s.clip), io(s.brush), io(s.destination), io(s.source), io(s.maskOrigin);
    }
    bool operator==(const BlitHead&) const = default;
};
static_assert(fixedSize<BlitHead>() == 51);
inline constexpr std::size_t kColorAdjustmentBytes = 24;

// Type 30, before its path code.
enum PathFlag : BYTE { kPathStroke = 1, kPathFill = 2 };
struct PathHead {
    BYTE flags = 0;
    WORD mix = 0;  // low byte the foreground ROP2, high byte the background ROP2
    DWORD lineAttrs = 0;
    DWORD brush = 0;
    DWORD clip = 0;
    WORD fillMode = 0;  // 2 winding, 1 alternate, 0 stroke only
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.flags), io(s.mix), io(s.lineAttrs), io(s.brush), io(s.clip), io(s.fillMode);
    }
    bool operator==(const PathHead&) const = default;
};
static_assert(fixedSize<PathHead>() == 17);

// Type 31, before the font file.
struct TrueTypeFileHead {
    DWORD ownOffset = 0;
    DWORD bytesPlusOne = 1;  // the file's size + 1
    BYTE trueType = 1;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.ownOffset), io(s.bytesPlusOne), io(s.trueType);
    }
    bool operator==(const TrueTypeFileHead&) const = default;
};
static_assert(fixedSize<TrueTypeFileHead>() == 9);

// Type 32, before its origin, vertices and mesh.
enum GradientMode : DWORD { kGradientHorizontal = 0, kGradientVertical = 1, kGradientTriangles = 2 };
struct GradientHead {
    DWORD vertexCount = 0;
    DWORD meshCount = 0;
    DWORD mode = 0;
    DWORD clip = 0;
    BYTE hasOrigin = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.vertexCount), io(s.meshCount), io(s.mode), io(s.clip), io(s.hasOrigin);
    }
    bool operator==(const GradientHead&) const = default;
};
static_assert(fixedSize<GradientHead>() == 17);
struct GradientVertex {
    LONG x = 0, y = 0;
    WORD red = 0, green = 0, blue = 0, alpha = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.x), io(s.y), io(s.red), io(s.green), io(s.blue), io(s.alpha);
    }
    bool operator==(const GradientVertex&) const = default;
};
static_assert(fixedSize<GradientVertex>() == 16);

// Type 41, before its shape. Its kind comes before its own offset.
enum ClipKind : BYTE { kClipRect = 1, kClipRects = 3, kClipPath = 5 };
struct ClipHead {
    BYTE kind = 0;
    DWORD ownOffset = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.kind), io(s.ownOffset);
    }
    bool operator==(const ClipHead&) const = default;
};
static_assert(fixedSize<ClipHead>() == 5);

// Type 11, before its names, substitutions and transform.
struct FontHead {
    DWORD ownOffset = 0;  // 0 when captured in memory
    DWORD trueTypeFile = 0;
    LONG emHeight = 0;
    LONG averageWidth = 0;
    LONG baseline[2] = {};
    LONG averageVector[2] = {};
    WORD weight = 0;
    WORD style = 0;
    BYTE charSet = 0;
    BYTE outPrecision = 0;
    BYTE clipPrecision = 0;
    BYTE quality = 2;
    BYTE pitchAndFamily = 0;
    BYTE familyChars = 0;
    BYTE deviceFont = 0;
    BYTE hasTransform = 0;
    BYTE substitutionCount = 0;
    BYTE uniqueNameChars = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.ownOffset), io(s.trueTypeFile), io(s.emHeight), io(s.averageWidth), io(s.baseline),
            io(s.averageVector), io(s.weight), io(s.style), io(s.charSet), io(s.outPrecision), io(s.clipPrecision),
            io(s.quality), io(s.pitchAndFamily), io(s.familyChars), io(s.deviceFont), io(s.hasTransform),
            io(s.substitutionCount), io(s.uniqueNameChars);
    }
    bool operator==(const FontHead&) const = default;
};
static_assert(fixedSize<FontHead>() == 46);

// Type 0, read only: two lengths, then that many bytes of text.
struct DebugTextHead {
    WORD first = 0;
    WORD second = 0;
    template <class S, class IO>
    static constexpr void fields(S& s, IO& io) {
        io(s.first), io(s.second);
    }
};
// Types 12 to 14, read only.
inline constexpr std::size_t kReservedRecordBytes = 4;

}  // namespace journal
