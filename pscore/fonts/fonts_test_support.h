// Test doubles of the font tests: a printer-data store in memory, and
// device-font records and font database files built field by field.
#pragma once

#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fonts/device_font_record.h"
#include "fonts/font_database.h"
#include "fonts/font_state.h"
#include <finishing/private_heap.h>
#include <settingstest/fake_store.h>
#include <settings/printer_data_store.h>
#include <win/errors.h>
#include <win/registry.h>
#include <win/winddi.h>

namespace pscore::testing {

using ByteVector = std::vector<BYTE>;

struct StoredValue {
    DWORD type;
    ByteVector bytes;
};

// Values of one printer, answered as GetPrinterDataW answers.
class MemoryPrinterData {
public:
    // The store's callback is a static function with no object passed to it, so the instance
    // registers itself in current() for getData to find. One instance may live at a time: a second
    // would take over both registrations, and the first destructor to run would clear them.
    MemoryPrinterData() {
        current() = this;
        ds::setPrinterDataStore(&store_);
    }
    // Takes the store out before the values go, so later lookups cannot reach a destroyed object.
    ~MemoryPrinterData() {
        ds::setPrinterDataStore(nullptr);
        current() = nullptr;
    }
    // The installed store points into this object, and a copy's destructor would unregister the
    // original.
    MemoryPrinterData(const MemoryPrinterData&) = delete;
    MemoryPrinterData& operator=(const MemoryPrinterData&) = delete;

    // A second set of the same name replaces the earlier value.
    void set(const std::u16string& name, DWORD type, ByteVector bytes) { values_[name] = {type, std::move(bytes)}; }
    void setDword(const std::u16string& name, DWORD value) {
        ByteVector b(4);
        std::memcpy(b.data(), &value, 4);
        set(name, REG_DWORD, b);
    }
    // Stores UTF-16 with the low byte first and counts the terminating NUL in the size, as
    // registry strings do: "AB" becomes 41 00 42 00 00 00, six bytes.
    void setString(const std::u16string& name, const std::u16string& text) {
        ByteVector b;
        for (char16_t c : text) {
            b.push_back(static_cast<BYTE>(c));
            b.push_back(static_cast<BYTE>(c >> 8));
        }
        b.push_back(0);
        b.push_back(0);
        set(name, REG_SZ, b);
    }

    // A made-up handle that is only compared in getData, never followed.
    static HANDLE printer() { return reinterpret_cast<HANDLE>(0x77); }

private:
    // A function-local static gives the header one shared pointer without a definition in a source
    // file.
    static MemoryPrinterData*& current() {
        static MemoryPrinterData* data = nullptr;
        return data;
    }
    // Type and needed size are filled in before the room is checked, so a call with a short or
    // empty buffer still learns how much to allocate. An unknown printer or name leaves the
    // outputs untouched.
    static DWORD getData(HANDLE printer, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept {
        MemoryPrinterData* self = current();
        if (!self || printer != MemoryPrinterData::printer()) return ERROR_FILE_NOT_FOUND;
        auto found = self->values_.find(name);
        if (found == self->values_.end()) return ERROR_FILE_NOT_FOUND;
        const StoredValue& v = found->second;
        if (type) *type = v.type;
        if (needed) *needed = static_cast<DWORD>(v.bytes.size());
        if (size < v.bytes.size()) return ERROR_MORE_DATA;
        // An empty value may be asked for with a null buffer, which memcpy must not be given even
        // for 0 bytes.
        if (!v.bytes.empty()) std::memcpy(data, v.bytes.data(), v.bytes.size());
        return ERROR_SUCCESS;
    }

    std::map<std::u16string, StoredValue> values_;
    ds::PrinterDataStore store_ = ds::test::readOnlyStore(getData);
};

// Overwrites four bytes in place, first growing the vector with zeros when they would pass its
// end: a write at 12 into 10 bytes makes it 16 long. This lets buildRecord and DatabaseFile patch
// offsets in after the data they point to is placed.
inline void put32(ByteVector& b, size_t at, DWORD v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

// A device-font record built field by field.
struct RecordSpec {
    std::string psName;
    std::u16string face;    // also the style and unique names; empty: the PostScript name
    std::u16string family;  // empty: the face; a list when it holds NULs (FM_INFO_FAMILY_EQUIV)
    IFIMETRICS ifi{};       // the metrics; the name offsets and cjThis are filled in
    std::vector<WORD> widths;
    std::vector<DeviceKerningPair> kerns;
    DWORD flags = 0;
    DWORD modelBit = 0;
    BYTE etm[kExtTextMetricSize] = {};
};

// NULs inside the text are written as they stand and one more follows. A family list whose last
// name carries its own NUL therefore ends in two, which closes the list.
inline void putUtf16(ByteVector& b, const std::u16string& text) {
    for (char16_t c : text) {
        b.push_back(static_cast<BYTE>(c));
        b.push_back(static_cast<BYTE>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}

// Head, name, IFIMETRICS with its names, kerning pairs, widths.
inline ByteVector buildRecord(const RecordSpec& spec) {
    // The head is laid down as zeros and its fields are patched while the parts are appended: each
    // offset is simply the record's size at the moment its part begins. Moving an append without
    // its put32 would make the field point at the wrong part.
    ByteVector r(kDeviceFontRecordHead, 0);
    put32(r, kRecordTagField, kDeviceFontTag);
    put32(r, kRecordModelBitField, spec.modelBit);
    put32(r, kRecordFlagsField, spec.flags);
    std::memcpy(r.data() + kRecordExtTextMetricField, spec.etm, kExtTextMetricSize);
    put32(r, kRecordNameField, static_cast<DWORD>(r.size()));
    for (char c : spec.psName) r.push_back(static_cast<BYTE>(c));
    r.push_back(0);
    while (r.size() % 4) r.push_back(0);
    // The padding after the name keeps the offset a multiple of four, for the IFIMETRICS that is
    // read in place.
    const DWORD ifiAt = static_cast<DWORD>(r.size());
    // Widened character by character, which is right for ASCII names only.
    const std::u16string face = spec.face.empty() ? std::u16string(spec.psName.begin(), spec.psName.end()) : spec.face;
    IFIMETRICS ifi = spec.ifi;
    ByteVector names;
    auto addName = [&](PTRDIFF& field, const std::u16string& text) {
        // Name offsets count from the start of the IFIMETRICS, not of the record. The names follow
        // the structure directly, so the first one lies at sizeof(IFIMETRICS).
        field = static_cast<PTRDIFF>(sizeof(IFIMETRICS) + names.size());
        putUtf16(names, text);
    };
    addName(ifi.dpwszFamilyName, spec.family.empty() ? face : spec.family);
    addName(ifi.dpwszStyleName, face);
    addName(ifi.dpwszFaceName, face);
    addName(ifi.dpwszUniqueName, face);
    while (names.size() % 4) names.push_back(0);
    // Covers the structure, its names and their padding, and so must wait until the last name is
    // added.
    ifi.cjThis = static_cast<ULONG>(sizeof(IFIMETRICS) + names.size());
    r.resize(ifiAt + sizeof(IFIMETRICS));
    // Copied only now, because addName and cjThis changed the local copy after it was taken from
    // the spec.
    std::memcpy(r.data() + ifiAt, &ifi, sizeof ifi);
    r.insert(r.end(), names.begin(), names.end());
    put32(r, kRecordIfiField, ifiAt);
    put32(r, kRecordKernCountField, static_cast<DWORD>(spec.kerns.size()));
    // Without pairs the offset is 0 rather than the place where they would have been.
    put32(r, kRecordKernOffsetField, spec.kerns.empty() ? 0 : static_cast<DWORD>(r.size()));
    for (const DeviceKerningPair& pair : spec.kerns) {
        const size_t at = r.size();
        r.resize(at + sizeof pair);
        std::memcpy(r.data() + at, &pair, sizeof pair);
    }
    while (r.size() % 4) r.push_back(0);
    put32(r, kRecordGlyphCountField, static_cast<DWORD>(spec.widths.size()));
    put32(r, kRecordWidthOffsetField, static_cast<DWORD>(r.size()));
    for (WORD w : spec.widths) {
        r.push_back(static_cast<BYTE>(w));
        r.push_back(static_cast<BYTE>(w >> 8));
    }
    while (r.size() % 4) r.push_back(0);
    // Written last, after the final padding, so that the size spans the whole record.
    put32(r, kRecordSizeField, static_cast<DWORD>(r.size()));
    return r;
}

// A record with a name and glyphs of width 0x1111.
inline ByteVector deviceFontRecord(const std::string& name, DWORD glyphs = 4) {
    RecordSpec spec;
    spec.psName = name;
    spec.widths.assign(glyphs, 0x1111);
    return buildRecord(spec);
}

// A database: entries at increasing offsets chained by their next fields.
struct DatabaseFile {
    ByteVector bytes = ByteVector(kFontDatabaseHeaderSize, 0);
    std::vector<DWORD> entries;

    // Four characters without a terminating NUL; the header's other fields stay 0 until add links
    // the first entry.
    DatabaseFile() { std::memcpy(bytes.data() + 16, "FONT", 4); }
    // Appends an entry at the next multiple of four and returns its offset. The entry's header
    // starts with the offset of the next entry and holds the record's size at 4; the record's
    // bytes follow it.
    DWORD add(const ByteVector& record) {
        DWORD at = static_cast<DWORD>(bytes.size());
        while (at % 4) bytes.push_back(0), ++at;
        bytes.resize(at + kFontEntryHeaderSize, 0);
        put32(bytes, at + 4, static_cast<DWORD>(record.size()));
        bytes.insert(bytes.end(), record.begin(), record.end());
        if (entries.empty()) {
            // The header's field at 12 leads to the first entry. Each later entry is written into
            // the next field of the one before it, so the last entry keeps a next field of 0, and
            // a database without entries keeps 0 here.
            put32(bytes, 12, at);
        } else {
            put32(bytes, entries.back(), at);
        }
        entries.push_back(at);
        return at;
    }
};

// The metrics a Type 1 font's metrics file (AFM) gives: its widths by code
// (0 for codes it has not) and the font-wide values, as a device-font record
// of 1000 units an em named by the file's FontName.
inline RecordSpec afmRecordSpec(const std::string& path, LONG units = 1000) {
    // A file that cannot be opened gives no error: the loop does not run, and the spec comes back
    // with an empty name and 256 widths of 0.
    RecordSpec spec;
    spec.widths.assign(256, 0);
    IFIMETRICS& ifi = spec.ifi;
    ifi.fwdUnitsPerEm = static_cast<FWORD>(units);
    ifi.jWinCharSet = ANSI_CHARSET;
    ifi.jWinPitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    ifi.usWinWeight = 400;
    // Metrics files measure in thousandths of an em.
    auto u = [units](int v) { return static_cast<int>(std::lround(v * static_cast<double>(units) / 1000.0)); };
    std::ifstream in(path);
    std::string line;
    char text[128];
    int a = 0, b = 0, c = 0, d = 0;
    double angle = 0;
    while (std::getline(in, line)) {
        int code = -1, width = 0;
        // Glyphs outside the encoding are listed with code -1, so the range check keeps them from
        // indexing the table.
        if (std::sscanf(line.c_str(), "C %d ; WX %d ;", &code, &width) == 2 && code >= 0 && code < 256) {
            spec.widths[static_cast<size_t>(code)] = static_cast<WORD>(u(width));
        } else if (std::sscanf(line.c_str(), "FontName %127s", text) == 1) {
            spec.psName = text;
        } else if (std::sscanf(line.c_str(), "FontBBox %d %d %d %d", &a, &b, &c, &d) == 4) {
            // The file gives left, bottom, right, top, while RECTL takes left, top, right, bottom.
            // The y axis points up, so top is the larger value.
            ifi.rclFontBox = RECTL{u(a), u(d), u(c), u(b)};
        } else if (std::sscanf(line.c_str(), "Ascender %d", &a) == 1) {
            ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = static_cast<FWORD>(u(a));
        } else if (std::sscanf(line.c_str(), "Descender %d", &a) == 1) {
            // The Win descender is a distance below the baseline and so positive, while the Mac
            // and typographic ones keep the file's sign: -200 becomes 200 here and stays -200
            // there.
            ifi.fwdWinDescender = static_cast<FWORD>(-u(a));
            ifi.fwdMacDescender = ifi.fwdTypoDescender = static_cast<FWORD>(u(a));
        } else if (std::sscanf(line.c_str(), "CapHeight %d", &a) == 1) {
            ifi.fwdCapHeight = static_cast<FWORD>(u(a));
        } else if (std::sscanf(line.c_str(), "XHeight %d", &a) == 1) {
            ifi.fwdXHeight = static_cast<FWORD>(u(a));
        } else if (std::sscanf(line.c_str(), "UnderlinePosition %d", &a) == 1) {
            ifi.fwdUnderscorePosition = static_cast<FWORD>(u(a));
        } else if (std::sscanf(line.c_str(), "UnderlineThickness %d", &a) == 1) {
            ifi.fwdUnderscoreSize = ifi.fwdStrikeoutSize = static_cast<FWORD>(u(a));
        } else if (std::sscanf(line.c_str(), "ItalicAngle %lf", &angle) == 1) {
            // lItalicAngle is in tenths of a degree: -15.5 becomes -155.
            ifi.lItalicAngle = static_cast<LONG>(angle * 10);
        } else if (line == "IsFixedPitch true") {
            ifi.jWinPitchAndFamily = FIXED_PITCH | FF_MODERN;
            spec.flags |= kDeviceFontFixedPitch;
        } else if (line.rfind("Weight Bold", 0) == 0) {
            ifi.usWinWeight = 700;
        }
    }
    // Derived after the loop, since XHeight may stand anywhere in the file; without one it is 0.
    ifi.fwdStrikeoutPosition = static_cast<FWORD>(ifi.fwdXHeight / 2);
    // Files that give no ascender and descender have the font box.
    if (ifi.fwdWinAscender == 0) ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = static_cast<FWORD>(ifi.rclFontBox.top);
    // The box's bottom is negative below the baseline, so the sign is turned for the Win field
    // just as for a given Descender.
    if (ifi.fwdWinDescender == 0) {
        ifi.fwdWinDescender = static_cast<FWORD>(-ifi.rclFontBox.bottom);
        ifi.fwdMacDescender = ifi.fwdTypoDescender = static_cast<FWORD>(ifi.rclFontBox.bottom);
    }
    WORD widest = 0;
    LONG sum = 0, counted = 0;
    for (WORD w : spec.widths) {
        widest = w > widest ? w : widest;
        // Codes without a glyph are left out of the average: widths 500, 0 and 700 give 600, not
        // 400.
        if (w) sum += w, ++counted;
    }
    ifi.fwdMaxCharInc = static_cast<FWORD>(widest);
    ifi.fwdAveCharWidth = static_cast<FWORD>(counted ? sum / counted : 0);
    // Repeats the record's fixed-pitch flag in the metrics, so that both tell a reader the same.
    if (spec.flags & kDeviceFontFixedPitch) ifi.flInfo |= FM_INFO_CONSTANT_WIDTH;
    ifi.chFirstChar = 0x20;
    ifi.chLastChar = 0xFF;
    ifi.wcFirstChar = 0x20;
    ifi.wcLastChar = 0xFF;
    ifi.wcDefaultChar = ifi.wcBreakChar = 0x20;
    ifi.chDefaultChar = ifi.chBreakChar = 0x20;
    return spec;
}

// The widths of a metrics file by code.
inline std::vector<WORD> afmWidths(const std::string& path) { return afmRecordSpec(path).widths; }

// Where the metrics of Ghostscript's resident fonts lie.
inline const std::string kResidentMetrics = "/usr/share/fonts/type1/urw-base35/";

// A database of three fonts named as Ghostscript's resident fonts, with the
// metrics of the fonts Ghostscript prints for them, in the 2048 units an em
// the generator takes database fonts to be designed in.
inline DatabaseFile residentFontsDatabase() {
    DatabaseFile db;
    const std::pair<const char*, const char*> fonts[] = {{"Times-Roman", "NimbusRoman-Regular.afm"},
                                                         {"Helvetica-Bold", "NimbusSans-Bold.afm"},
                                                         {"Courier", "NimbusMonoPS-Regular.afm"}};
    for (auto [name, file] : fonts) {
        // The metrics are scaled from thousandths and rounded: Courier's 600 becomes 1229, from
        // 1228.8.
        RecordSpec spec = afmRecordSpec(kResidentMetrics + file, 2048);
        // Replaces the FontName read from the file, so that the record carries the resident font's
        // name with the other font's metrics.
        spec.psName = name;
        spec.face = spec.family = std::u16string(name, name + std::strlen(name));
        db.add(buildRecord(spec));
    }
    return db;
}

// A PDEV holding device fonts built from records, in order (no database).
struct DeviceFontsPdev {
    PdlPdev pdev{};
    PdlFontState fonts{};
    std::vector<ByteVector> records;
    std::vector<const BYTE*> list;

    // The first resourceFonts records count as resource fonts and the rest as database fonts. The
    // number must not exceed the records given, or the unsigned difference wraps.
    explicit DeviceFontsPdev(std::vector<ByteVector> built, DWORD resourceFonts = 0) : records(std::move(built)) {
        // Once: a second init forgets the blocks of a PDEV still alive.
        static const bool heapReady = (jfHeapInit(), true);
        (void)heapReady;
        // The list holds pointers into the records' own buffers, so neither vector may change once
        // this loop has run.
        for (const ByteVector& r : records) list.push_back(r.data());
        fonts.ppDeviceFonts = list.data();
        fonts.cDeviceFonts = static_cast<DWORD>(list.size());
        fonts.cResourceFonts = resourceFonts;
        fonts.cDatabaseFonts = fonts.cDeviceFonts - resourceFonts;
        pdev.pFontState = &fonts;
        pdev.iResolution = 600;
    }
    ~DeviceFontsPdev() {
        // The name index is a block of the private heap that may be made while the PDEV is in use;
        // it is null when none was.
        if (fonts.pNameIndex) jfHeapFree(fonts.pNameIndex);
    }
    // pdev points to fonts and fonts to list inside this same object, so a copy would refer to the
    // original's members and free its index twice.
    DeviceFontsPdev(const DeviceFontsPdev&) = delete;
    DeviceFontsPdev& operator=(const DeviceFontsPdev&) = delete;
    DHPDEV dhpdev() { return reinterpret_cast<DHPDEV>(&pdev); }
};

}  // namespace pscore::testing
