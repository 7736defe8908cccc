// Printer data: values in keys under the printer's own registry key. A value
// written without a key name lives in "PrinterDriverData". Reading needs a
// handle for use; writing and deleting change the printer for everyone and
// need one opened to administer it.
#include "dx/spooler.h"
#include "dx/text.h"
#include "info_buffer.h"
#include "printer_handle.h"
#include "printer_store.h"
#include "registry_key.h"

#include <algorithm>
#include <cstring>

using namespace dx::spooler;

namespace {

// A key name below the printer: not empty, no empty component.
bool validKeyName(std::u16string_view name) {
    // A leading, trailing or doubled backslash would mean an empty component: "Areas\One" passes,
    // "Areas\" does not.
    if (name.empty() || name.front() == u'\\' || name.back() == u'\\') return false;
    return name.find(u"\\\\") == std::u16string_view::npos;
}

std::u16string dataKeyPath(const PrinterObject& printer, std::u16string_view keyName) {
    return joinKey(printerKeyPath(printer.name), keyName);
}

// Null alone selects the default key. An empty name stays empty and is refused later by
// validKeyName.
std::u16string_view keyOrDefault(LPCWSTR keyName) { return keyName ? dx::wideView(keyName) : dx::kPrinterDriverDataKey; }

// Opens the data key of a call; the answer is a Windows error.
DWORD openDataKey(HANDLE hPrinter, ACCESS_MASK needed, std::u16string_view keyName, bool create, RegistryKey& key) {
    // The checks run in a fixed order: handle and rights, key name, printer, then the key itself.
    // With create set a missing key is made; otherwise its absence comes back as the open's error.
    std::shared_ptr<PrinterObject> printer;
    if (DWORD error = printerForCall(hPrinter, needed, printer)) return error;
    if (!validKeyName(keyName)) return ERROR_INVALID_PARAMETER;
    // A handle can outlive its printer. Without this check a write through such a handle would
    // create keys again for a printer that is gone.
    if (!readPrinter(printer->name)) return ERROR_PRINTER_DELETED;
    LONG status = create ? key.create(dataKeyPath(*printer, keyName)) : key.open(dataKeyPath(*printer, keyName), KEY_ALL_ACCESS);
    return static_cast<DWORD>(status);
}

// A value's type and bytes, read whole even while another process resizes it.
DWORD readValue(HKEY key, const std::u16string& name, DWORD& type, std::vector<BYTE>& bytes) {
    for (;;) {
        // Asks for the size, then reads. If the value grew in between, the read answers
        // ERROR_MORE_DATA and the loop asks again.
        DWORD size = 0;
        LONG status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS) return static_cast<DWORD>(status);
        bytes.resize(size);
        status = RegQueryValueExW(key, name.c_str(), nullptr, &type, bytes.data(), &size);
        if (status == ERROR_MORE_DATA) continue;
        // The value may have shrunk since the size was asked, so the vector is cut to what was
        // really read.
        bytes.resize(size);
        return static_cast<DWORD>(status);
    }
}

// Copies bytes out as the data calls do: the needed size always, ERROR_MORE_DATA when they do not fit.
DWORD answerBytes(const std::vector<BYTE>& bytes, LPBYTE out, DWORD size, LPDWORD needed) {
    if (needed) *needed = static_cast<DWORD>(bytes.size());
    // An empty value succeeds even with a null buffer. A 4-byte value with size 0 answers
    // ERROR_MORE_DATA after *needed has been set to 4, which is how callers ask for the size.
    if (bytes.size() > size || (!out && !bytes.empty())) return ERROR_MORE_DATA;
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

// The exported functions are noexcept, so an exception leaving one would end the process. Their
// bodies run in here and report any exception as an error code.
DWORD guarded(auto body) noexcept {
    try {
        return body();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

struct NamedValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> bytes;
};

std::vector<NamedValue> valuesOf(const RegistryKey& key) {
    std::vector<NamedValue> values;
    for (auto& name : key.valueNames()) {
        NamedValue value;
        value.name = name;
        // A value deleted between the listing and this read is left out, so the result holds just
        // the values that could be read.
        if (readValue(key.get(), name, value.type, value.bytes) == ERROR_SUCCESS) values.push_back(std::move(value));
    }
    return values;
}

}  // namespace

DX_API DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) noexcept {
    return guarded([&]() -> DWORD {
        if (!pcbNeeded) return ERROR_INVALID_PARAMETER;
        RegistryKey key;
        if (DWORD error = openDataKey(hPrinter, PRINTER_ACCESS_USE, keyOrDefault(pKeyName), false, key)) return error;
        DWORD type = 0;
        std::vector<BYTE> bytes;
        // A missing value's registry error is passed on unchanged; neither the type nor the needed
        // size is written then.
        if (DWORD error = readValue(key.get(), std::u16string(dx::wideView(pValueName)), type, bytes)) return error;
        // Set before the size check, so a size query learns the type too.
        if (pType) *pType = type;
        return answerBytes(bytes, pData, nSize, pcbNeeded);
    });
}

DX_API DWORD GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) noexcept {
    // The null key name selects PrinterDriverData.
    return GetPrinterDataExW(hPrinter, nullptr, pValueName, pType, pData, nSize, pcbNeeded);
}

DX_API DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) noexcept {
    return guarded([&]() -> DWORD {
        // Null data is accepted for an empty value alone.
        if (!pData && cbData) return ERROR_INVALID_PARAMETER;
        RegistryKey key;
        // Create is true, so the first write to a key makes it. Deleting passes false and leaves
        // no new key behind.
        if (DWORD error = openDataKey(hPrinter, PRINTER_ACCESS_ADMINISTER, keyOrDefault(pKeyName), true, key)) return error;
        std::u16string name(dx::wideView(pValueName));
        return static_cast<DWORD>(RegSetValueExW(key.get(), name.c_str(), 0, Type, pData, cbData));
    });
}

DX_API DWORD SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) noexcept {
    return SetPrinterDataExW(hPrinter, nullptr, pValueName, Type, pData, cbData);
}

DX_API DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) noexcept {
    return guarded([&]() -> DWORD {
        RegistryKey key;
        if (DWORD error = openDataKey(hPrinter, PRINTER_ACCESS_ADMINISTER, keyOrDefault(pKeyName), false, key)) return error;
        std::u16string name(dx::wideView(pValueName));
        return static_cast<DWORD>(RegDeleteValueW(key.get(), name.c_str()));
    });
}

DX_API DWORD DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) noexcept {
    return DeletePrinterDataExW(hPrinter, nullptr, pValueName);
}

DX_API DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName) noexcept {
    return guarded([&]() -> DWORD {
        std::shared_ptr<PrinterObject> printer;
        if (DWORD error = printerForCall(hPrinter, PRINTER_ACCESS_ADMINISTER, printer)) return error;
        std::u16string_view keyName = dx::wideView(pKeyName);
        // An empty name is refused, so this call cannot remove the printer's own key, and no
        // default key is assumed.
        if (!validKeyName(keyName)) return ERROR_INVALID_PARAMETER;
        RegistryKey printerKey;
        // Any failure to open the printer's key is reported as a deleted printer.
        if (printerKey.open(printerKeyPath(printer->name), KEY_ALL_ACCESS) != ERROR_SUCCESS) return ERROR_PRINTER_DELETED;
        std::u16string name(keyName);
        // Removes the named key with all its values and subkeys.
        return static_cast<DWORD>(RegDeleteTreeW(printerKey.get(), name.c_str()));
    });
}

DX_API DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) noexcept {
    return guarded([&]() -> DWORD {
        if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
        RegistryKey key;
        DWORD error = openDataKey(hPrinter, PRINTER_ACCESS_USE, dx::kPrinterDriverDataKey, false, key);
        // The default key need not exist before the first value is written, so its absence means
        // an empty enumeration, not an error.
        if (error == ERROR_FILE_NOT_FOUND) return ERROR_NO_MORE_ITEMS;
        if (error) return error;
        // The list is read anew on each call, so dwIndex counts into the values as they are now.
        // Adding or deleting values during an enumeration can shift the ones that follow.
        std::vector<NamedValue> values = valuesOf(key);
        if (values.empty()) return ERROR_NO_MORE_ITEMS;
        // Both sizes 0 make this a size query, and dwIndex is ignored.
        if (cbValueName == 0 && cbData == 0) {
            // The sizes that serve every value of the enumeration.
            DWORD longestName = 0, largestData = 0;
            for (const auto& value : values) {
                // Name sizes are in bytes and include the terminator: "Plain" needs (5 + 1) * 2 =
                // 12.
                longestName = std::max(longestName, static_cast<DWORD>((value.name.size() + 1) * sizeof(WCHAR)));
                largestData = std::max(largestData, static_cast<DWORD>(value.bytes.size()));
            }
            *pcbValueName = longestName;
            *pcbData = largestData;
            return ERROR_SUCCESS;
        }
        if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
        const NamedValue& value = values[dwIndex];
        DWORD nameBytes = static_cast<DWORD>((value.name.size() + 1) * sizeof(WCHAR));
        *pcbValueName = nameBytes;
        *pcbData = static_cast<DWORD>(value.bytes.size());
        if (pType) *pType = value.type;
        // Name and data are both checked before either is copied, so a buffer too small for one
        // leaves both untouched. The needed sizes are already stored at this point.
        if (!pValueName || cbValueName < nameBytes || (value.bytes.size() > cbData) || (!pData && !value.bytes.empty()))
            return ERROR_MORE_DATA;
        std::memcpy(pValueName, value.name.c_str(), nameBytes);
        return answerBytes(value.bytes, pData, cbData, pcbData);
    });
}

DX_API DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                LPDWORD pcbEnumValues, LPDWORD pnEnumValues) noexcept {
    return guarded([&]() -> DWORD {
        if (!pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
        *pnEnumValues = 0;
        RegistryKey key;
        // The key name is taken as given here; PrinterDriverData has to be named to be listed.
        if (DWORD error = openDataKey(hPrinter, PRINTER_ACCESS_USE, dx::wideView(pKeyName), false, key)) return error;
        std::vector<NamedValue> values = valuesOf(key);
        DWORD count = static_cast<DWORD>(values.size());
        InfoBuffer info(pEnumValues, cbEnumValues, sizeof(PRINTER_ENUM_VALUESW), count);
        // The loop runs through all values whatever the buffer's size, and the needed size is read
        // afterwards.
        for (DWORD i = 0; i < count; ++i) {
            PRINTER_ENUM_VALUESW record{};
            record.pValueName = info.string(values[i].name);
            // Counts bytes with the terminator, as in EnumPrinterDataW.
            record.cbValueName = static_cast<DWORD>((values[i].name.size() + 1) * sizeof(WCHAR));
            record.dwType = values[i].type;
            record.pData = info.bytes(values[i].bytes.data(), values[i].bytes.size());
            record.cbData = static_cast<DWORD>(values[i].bytes.size());
            info.storeRecord(i, record);
        }
        *pcbEnumValues = info.needed();
        // The count is still 0 here, so a caller whose buffer was too small sees no records.
        if (!info.fits()) return ERROR_MORE_DATA;
        *pnEnumValues = count;
        return ERROR_SUCCESS;
    });
}

DX_API DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey) noexcept {
    return guarded([&]() -> DWORD {
        if (!pcbSubkey) return ERROR_INVALID_PARAMETER;
        std::shared_ptr<PrinterObject> printer;
        if (DWORD error = printerForCall(hPrinter, PRINTER_ACCESS_USE, printer)) return error;
        // An empty key name lists the printer's top keys.
        std::u16string_view keyName = dx::wideView(pKeyName);
        // The empty name is let through before validKeyName, which would refuse it.
        if (!keyName.empty() && !validKeyName(keyName)) return ERROR_INVALID_PARAMETER;
        RegistryKey key;
        if (LONG status = key.open(dataKeyPath(*printer, keyName))) return static_cast<DWORD>(status);
        // Each name ends with a null and one more null ends the list: "One" and "Two" make 9
        // characters, 18 bytes.
        std::u16string list = toMultiString(key.subkeys());
        DWORD bytes = static_cast<DWORD>(list.size() * sizeof(WCHAR));
        *pcbSubkey = bytes;
        // The needed size is already stored, so a null pSubkey serves as a size query.
        if (!pSubkey || cbSubkey < bytes) return ERROR_MORE_DATA;
        std::memcpy(pSubkey, list.data(), bytes);
        return ERROR_SUCCESS;
    });
}
