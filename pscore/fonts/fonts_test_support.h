// Test doubles of the font tests: a printer-data store in memory, and
// device-font records and font database files built field by field.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fonts/device_font_record.h"
#include "fonts/font_database.h"
#include <settings/fake_store.h>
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
    MemoryPrinterData() {
        current() = this;
        ds::setPrinterDataStore(&store_);
    }
    ~MemoryPrinterData() {
        ds::setPrinterDataStore(nullptr);
        current() = nullptr;
    }
    MemoryPrinterData(const MemoryPrinterData&) = delete;
    MemoryPrinterData& operator=(const MemoryPrinterData&) = delete;

    void set(const std::u16string& name, DWORD type, ByteVector bytes) { values_[name] = {type, std::move(bytes)}; }
    void setDword(const std::u16string& name, DWORD value) {
        ByteVector b(4);
        std::memcpy(b.data(), &value, 4);
        set(name, REG_DWORD, b);
    }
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

    static HANDLE printer() { return reinterpret_cast<HANDLE>(0x77); }

private:
    static MemoryPrinterData*& current() {
        static MemoryPrinterData* data = nullptr;
        return data;
    }
    static DWORD getData(HANDLE printer, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept {
        MemoryPrinterData* self = current();
        if (!self || printer != MemoryPrinterData::printer()) return ERROR_FILE_NOT_FOUND;
        auto found = self->values_.find(name);
        if (found == self->values_.end()) return ERROR_FILE_NOT_FOUND;
        const StoredValue& v = found->second;
        if (type) *type = v.type;
        if (needed) *needed = static_cast<DWORD>(v.bytes.size());
        if (size < v.bytes.size()) return ERROR_MORE_DATA;
        if (!v.bytes.empty()) std::memcpy(data, v.bytes.data(), v.bytes.size());
        return ERROR_SUCCESS;
    }

    std::map<std::u16string, StoredValue> values_;
    ds::PrinterDataStore store_ = ds::test::readOnlyStore(getData);
};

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
    ByteVector r(kDeviceFontRecordHead, 0);
    put32(r, kRecordTagField, kDeviceFontTag);
    put32(r, kRecordModelBitField, spec.modelBit);
    put32(r, kRecordFlagsField, spec.flags);
    std::memcpy(r.data() + kRecordExtTextMetricField, spec.etm, kExtTextMetricSize);
    put32(r, kRecordNameField, static_cast<DWORD>(r.size()));
    for (char c : spec.psName) r.push_back(static_cast<BYTE>(c));
    r.push_back(0);
    while (r.size() % 4) r.push_back(0);
    const DWORD ifiAt = static_cast<DWORD>(r.size());
    const std::u16string face = spec.face.empty() ? std::u16string(spec.psName.begin(), spec.psName.end()) : spec.face;
    IFIMETRICS ifi = spec.ifi;
    ByteVector names;
    auto addName = [&](PTRDIFF& field, const std::u16string& text) {
        field = static_cast<PTRDIFF>(sizeof(IFIMETRICS) + names.size());
        putUtf16(names, text);
    };
    addName(ifi.dpwszFamilyName, spec.family.empty() ? face : spec.family);
    addName(ifi.dpwszStyleName, face);
    addName(ifi.dpwszFaceName, face);
    addName(ifi.dpwszUniqueName, face);
    while (names.size() % 4) names.push_back(0);
    ifi.cjThis = static_cast<ULONG>(sizeof(IFIMETRICS) + names.size());
    r.resize(ifiAt + sizeof(IFIMETRICS));
    std::memcpy(r.data() + ifiAt, &ifi, sizeof ifi);
    r.insert(r.end(), names.begin(), names.end());
    put32(r, kRecordIfiField, ifiAt);
    put32(r, kRecordKernCountField, static_cast<DWORD>(spec.kerns.size()));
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

    DatabaseFile() { std::memcpy(bytes.data() + 16, "FONT", 4); }
    DWORD add(const ByteVector& record) {
        DWORD at = static_cast<DWORD>(bytes.size());
        while (at % 4) bytes.push_back(0), ++at;
        bytes.resize(at + kFontEntryHeaderSize, 0);
        put32(bytes, at + 4, static_cast<DWORD>(record.size()));
        bytes.insert(bytes.end(), record.begin(), record.end());
        if (entries.empty()) {
            put32(bytes, 12, at);
        } else {
            put32(bytes, entries.back(), at);
        }
        entries.push_back(at);
        return at;
    }
};

}  // namespace pscore::testing
