// Font faces: what the engine knows of one face of a TrueType file (names,
// style, charsets, metrics in font units) or of a driver's device font, and
// the loading of TrueType files and collections through FreeType.
#pragma once

#include "win/winddi.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace dx::gdi {

// FreeType's faces and library are not thread-safe: every use holds this.
// Recursive: a face is opened on its first use, by callers that may hold it.
std::recursive_mutex& freetypeLock();

// What stat says of a path: whether it is there, its size, its times.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // ns
    std::int64_t changed = 0;   // ns, the inode's change time
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& host);

// A face's metrics in font units, y up, as its tables state them.
struct FaceMetrics {
    int unitsPerEm = 2048;
    int winAscent = 0, winDescent = 0;
    int typoAscender = 0, typoDescender = 0, typoLineGap = 0;
    int hheaAscender = 0, hheaDescender = 0, hheaLineGap = 0;
    int macAscender = 0, macDescender = 0, macLineGap = 0;
    int avgCharWidth = 0, maxAdvance = 0;
    int capHeight = 0, xHeight = 0;
    int underlinePosition = 0, underlineSize = 0;
    int strikeoutPosition = 0, strikeoutSize = 0;
    int subscriptXSize = 0, subscriptYSize = 0, subscriptXOffset = 0, subscriptYOffset = 0;
    int superscriptXSize = 0, superscriptYSize = 0, superscriptXOffset = 0, superscriptYOffset = 0;
    int caretRise = 1, caretRun = 0;
    double italicAngle = 0;  // degrees, counterclockwise from vertical is negative
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int lowestPpem = 0;
    WCHAR firstChar = 0x20, lastChar = 0xff, defaultChar = 0x20, breakChar = 0x20;
};

// A loaded TrueType file: its bytes (handed whole to drivers) and the
// FreeType face of each of its faces. A file of the machine's is mapped
// read-only, so that only the pages FreeType and drivers read are ever
// loaded; bytes handed in (a file added by a program) are kept. A file the
// stored catalogue described is opened on its first use, and only when it
// still has the stamp it was described with (else it stays empty).
struct FontFile {
    FontFile() = default;
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile();

    std::u16string name;  // the path it was loaded from
    ULONG id = 0;  // never reused within the process

    // The whole file and the FreeType face of its face `index`; empty and
    // null when a deferred file cannot be opened as it was described.
    std::span<const BYTE> data();
    FT_FaceRec_* face(size_t index);

    std::span<const BYTE> bytes;
    std::vector<FT_FaceRec_*> faces;

    // A file described but not opened yet: where it is, as it was, and
    // how many faces it held.
    bool deferred = false;
    std::string deferredHost;
    FileStamp deferredStamp;
    size_t deferredFaces = 0;

    std::vector<BYTE> owned;  // the bytes, when handed in
    void* mapped = nullptr;   // the mapping, when mapped
    size_t mappedSize = 0;
};

struct FontFace {
    std::u16string family, style, full, unique;
    int weight = FW_NORMAL;
    bool italic = false;
    bool fixedPitch = false;
    BYTE pitchAndFamily = 0;     // the LOGFONT byte: FIXED_PITCH or VARIABLE_PITCH and FF_*
    std::vector<BYTE> charsets;  // covered, the first the face's own
    std::array<DWORD, 4> unicodeRanges{};
    std::array<DWORD, 2> codePageRanges{};
    USHORT fsSelection = 0;  // FM_SEL_*
    USHORT fsType = 0;
    std::array<BYTE, 10> panose{};
    std::array<BYTE, 4> vendor{};
    FaceMetrics metrics;
    ULONG glyphCount = 0;
    bool symbol = false;  // its characters are in the symbol cmap (U+F000 ...)

    // A TrueType face: its file and index in it, and an id that stays the
    // same for every size of it.
    std::shared_ptr<FontFile> file;
    int index = 0;
    ULONG ttUniq = 0;

    // A device font: its 1-based number at the driver and a copy of the
    // driver's metrics record (checked).
    ULONG deviceIndex = 0;
    std::vector<BYTE> deviceRecord;
    std::map<WCHAR, HGLYPH> deviceGlyphs;  // from the driver's glyph set

    bool device() const { return deviceIndex != 0; }
    bool covers(BYTE charset) const;
    FT_FaceRec_* ft() const { return file ? file->face(static_cast<size_t>(index)) : nullptr; }
};

using FaceList = std::vector<std::shared_ptr<const FontFace>>;

// The faces of a TrueType file or collection, or none when any face is
// malformed (its table directory outside the file, tables missing, no
// usable character map, glyph outlines not TrueType).
FaceList loadFontFile(std::vector<BYTE> bytes, const std::u16string& name);
// The same from a host file, mapped; none (and `error` set to errno) when
// it cannot be opened or mapped.
FaceList loadFontFile(const std::string& host, const std::u16string& name, int& error);

// A machine file the stored catalogue described as holding `faceCount`
// faces, opened on its first use.
std::shared_ptr<FontFile> deferredFontFile(const std::string& host, const std::u16string& name, const FileStamp& stamp, size_t faceCount);
// The file ids and face ids loading has used up so far, and one more of
// each taken, for a described file to use them up alike.
ULONG fontFileIdsUsed();
ULONG trueTypeUniqsUsed();
ULONG takeFontFileId();
ULONG takeTrueTypeUniq();
// FreeType's version, on which what a face is described as depends.
std::string fontEngineVersion();

// A driver's device font, from its IFIMETRICS; null when the record's size,
// offsets or strings are not inside it.
std::shared_ptr<const FontFace> deviceFace(const IFIMETRICS* ifi, ULONG index);

// The charsets a face's code page bits cover.
std::vector<BYTE> charsetsOfCodePages(DWORD codePages1);

}  // namespace dx::gdi
