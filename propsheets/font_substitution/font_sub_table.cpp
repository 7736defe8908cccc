// The stored TrueType font substitution table: its bounded walk, its bytes
// from pairs, and its printer data read and written through the sheet's own
// printer handle.
#include "font_substitution.h"

#include <dx/handles.h>
#include <settings/field_layout.h>
#include <settings/printer_tables.h>
#include <settings/resident_fonts.h>
#include <settings/setting_codes.h>
#include <win/errors.h>
#include <win/registry.h>
#include <win/spooler.h>
#include <win/strings.h>

#include <algorithm>
#include <cstring>

namespace ps {
namespace {

// Packs font name pairs into one flat run of bytes, walks such a run back into pairs, and moves it
// between memory and two printer data values, one holding the bytes and one their count. The
// printer calls take their handle from the hPrinter slot of the settings and give up when that
// yields null. Reading fetches the size first, then the bytes, and keeps what both cover. Writing
// stores the bytes first, then the size, and puts the old bytes back if the size can't follow.
HANDLE printerOf(const FontSubData& data) {
    if (data.host == nullptr || data.settings == nullptr) return nullptr;
    const ds::SettingsView v = ds::hostView(*data.host, data.settings);
    return dx::handleFromSlot(static_cast<DWORD>(v.read32(ds::systemCode("hPrinter"))));
}

// The spooler functions take the value name through a non-const pointer although they only read
// it.
WCHAR* valueName(const WCHAR* name) { return const_cast<WCHAR*>(name); }

// A value's bytes, at most `limit`; false when it is missing or larger.
bool readValue(HANDLE printer, const WCHAR* name, DWORD limit, std::vector<BYTE>& out, DWORD& type) {
    DWORD needed = 0;
    // With no buffer the call only reports the size: a value with bytes answers ERROR_MORE_DATA,
    // an empty one ERROR_SUCCESS. The limit is checked before anything is allocated.
    const DWORD probe = GetPrinterDataW(printer, valueName(name), &type, nullptr, 0, &needed);
    if ((probe != ERROR_SUCCESS && probe != ERROR_MORE_DATA) || needed > limit) return false;
    out.assign(needed, 0);
    if (needed == 0) return true;
    // The value may change between the two calls. One that grew fails here with an error, one that
    // shrank fails the size comparison.
    return GetPrinterDataW(printer, valueName(name), &type, out.data(), needed, &needed) == ERROR_SUCCESS &&
           needed == out.size();
}

DWORD setValue(HANDLE printer, const WCHAR* name, DWORD type, const BYTE* bytes, DWORD size) {
    return SetPrinterDataW(printer, valueName(name), type, const_cast<BYTE*>(bytes), size);
}

}  // namespace

void forEachFontSubPair(std::span<const BYTE> table,
                        const std::function<void(std::u16string_view, std::u16string_view)>& pair) {
    // The bytes are copied because a byte span need not be aligned for char16_t. Halving drops an
    // odd last byte: 7 bytes give 3 units.
    std::u16string units(table.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), table.data(), units.size() * sizeof(char16_t));
    std::u16string_view rest = units;
    // Takes one name off the front of `rest`; without a NUL it takes nothing and returns false.
    auto next = [&rest](std::u16string_view& name) {
        const std::size_t end = rest.find(u'\0');
        if (end == std::u16string_view::npos) return false;
        name = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return true;
    };
    // The order of the tests matters: an empty TrueType name stops the walk before a device name
    // is taken, while an empty device name is still passed on. The views point into `units`, so a
    // callback that keeps a name must copy it.
    std::u16string_view trueType, device;
    while (next(trueType) && !trueType.empty() && next(device)) pair(trueType, device);
}

std::span<const BYTE> storedTableBytes(std::span<const BYTE> value, DWORD sizeValue) {
    return value.first(std::min<std::size_t>(value.size(), sizeValue));
}

std::u16string deviceFontNameOf(std::span<const BYTE> resource) {
    constexpr std::size_t kMaxName = 255;
    // The offset is the fourth word, bytes 12 to 15, so a shorter resource has none to read.
    if (resource.size() < 4 * sizeof(DWORD)) return {};
    DWORD at = 0;
    std::memcpy(&at, resource.data() + 3 * sizeof(DWORD), sizeof at);
    if (at >= resource.size()) return {};
    const std::span<const BYTE> rest = resource.subspan(at);
    const auto end = std::find(rest.begin(), rest.end(), BYTE{0});
    if (end == rest.end()) return {};
    // Cut before the conversion, so that the result fits `name`: 300 bytes become the first 255.
    const auto length = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(end - rest.begin()), kMaxName));
    if (length == 0) return {};
    WCHAR name[kMaxName] = {};
    const int converted = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(rest.data()), length, name,
                                              static_cast<int>(kMaxName));
    // `name` has no room for a NUL at full length, so the count is passed; a failed conversion
    // gives 0 and an empty string.
    return std::u16string(name, static_cast<std::size_t>(converted > 0 ? converted : 0));
}

FontSubTable fontSubTableOf(const std::vector<std::pair<std::u16string, std::u16string>>& pairs) {
    std::u16string units;
    for (const auto& [trueType, device] : pairs) {
        units.append(trueType).push_back(u'\0');
        units.append(device).push_back(u'\0');
    }
    // The pair {A, B} becomes A 0 B 0 0, five units or 10 bytes; no pairs at all give two zero
    // bytes.
    units.push_back(u'\0');
    FontSubTable table(units.size() * sizeof(char16_t));
    std::memcpy(table.data(), units.data(), table.size());
    return table;
}

bool piReadPrinterTable(DWORD row, const FontSubData& data, FontSubTable& table) {
    table.clear();
    const HANDLE printer = printerOf(data);
    if (printer == nullptr || row >= std::size(ds::kPrinterTables)) return false;
    std::vector<BYTE> sizeBytes;
    DWORD type = 0;
    if (!readValue(printer, ds::kPrinterTables[row].size, sizeof(DWORD), sizeBytes, type) || sizeBytes.size() != sizeof(DWORD))
        return false;
    DWORD size = 0;
    std::memcpy(&size, sizeBytes.data(), sizeof size);
    // A stored size of 0 counts as no table, so the caller gets false and not an empty success.
    if (size == 0 || !readValue(printer, ds::kPrinterTables[row].value, ds::kPrinterTableMaxBytes, table, type)) {
        table.clear();
        return false;
    }
    // A size value that disagrees with the value: only the bytes both cover.
    table.resize(storedTableBytes(table, size).size());
    return !table.empty();
}

DWORD piWritePrinterTable(std::span<const BYTE> table, DWORD row, const FontSubData& data) {
    const HANDLE printer = printerOf(data);
    if (printer == nullptr) return ERROR_INVALID_HANDLE;
    if (row >= std::size(ds::kPrinterTables) || table.size() > ds::kPrinterTableMaxBytes) return ERROR_INVALID_PARAMETER;
    const ds::PrinterTableNames& names = ds::kPrinterTables[row];
    // The old table is kept so that a size value that cannot follow the new
    // one does not leave a table its size value does not describe.
    std::vector<BYTE> old;
    DWORD oldType = REG_BINARY;
    const bool hadOld = readValue(printer, names.value, ds::kPrinterTableMaxBytes, old, oldType);
    const auto size = static_cast<DWORD>(table.size());
    // If this first write fails, the size value has not been touched yet and nothing needs
    // undoing.
    DWORD rc = setValue(printer, names.value, REG_BINARY, table.data(), size);
    if (rc != ERROR_SUCCESS) return rc;
    rc = setValue(printer, names.size, REG_DWORD, reinterpret_cast<const BYTE*>(&size), sizeof size);
    if (rc == ERROR_SUCCESS) return rc;
    if (hadOld) {
        // The old bytes go back under their old type, and the caller still gets the error of the
        // size write.
        setValue(printer, names.value, oldType, old.data(), static_cast<DWORD>(old.size()));
    } else {
        DeletePrinterDataW(printer, valueName(names.value));
    }
    return rc;
}

FontSubTable piBuildDefaultFontSubTable() {
    // `bytes` counts bytes, so the cast must come before the addition for the end pointer to be
    // right.
    const auto* bytes = reinterpret_cast<const BYTE*>(ds::kResidentFonts.pairs);
    return FontSubTable(bytes, bytes + ds::kResidentFonts.bytes);
}

}  // namespace ps
