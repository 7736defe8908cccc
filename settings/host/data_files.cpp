/*
 * Keeps a numbered list of paths in the printer's data store: a count, and one string value for
 * each index below it. piRegisterDataFile makes a file name absolute, takes the printer handle
 * from the settings buffer and passes both to piAddDataFile, which reads the whole list for
 * duplicates before it appends. Failures are returned as FALSE with the reason as the last error.
 */
#include "host/data_files.h"

#include <dx/byte_reader.h>
#include <dx/handles.h>
#include <dx/text.h>
#include "settings/bytes.h"
#include "settings/host_cache.h"
#include "settings/printer_data_store.h"
#include "settings/setting_codes.h"
#include <win/errors.h>
#include <win/files.h>
#include <win/registry.h>

#include <algorithm>
#include <string>

namespace ds {
namespace {

constexpr char16_t kCountName[] = u"TLVX_NumDataFiles";
// 259 characters and a NUL make 260 units of 2 bytes, the 520 of kPathBytes; the two limits have
// to change together.
constexpr DWORD kMaxPathUnits = 259;
constexpr DWORD kPathBytes = 520;
constexpr DWORD kErrorAlreadyRegistered = 1242;  // ERROR_ALREADY_REGISTERED
constexpr INT kPrinterHandleId = 3113;

std::u16string entryName(DWORD index) { return u"TLVX_DataFile" + dx::utf8ToUtf16(std::to_string(index)); }

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Path i of the list, read into at most 520 bytes and cut at its first NUL.
bool readEntry(const PrinterDataStore& store, HANDLE printer, DWORD index, std::u16string& path, DWORD& error) {
    BYTE bytes[kPathBytes] = {};
    DWORD type = 0, needed = 0;
    error = store.getData(printer, entryName(index).c_str(), &type, bytes, kPathBytes, &needed);
    if (error != ERROR_SUCCESS) return false;
    // The value may be longer than the bytes read, or end without its NUL.
    path = dx::ByteReader({bytes, std::min(needed, kPathBytes)}).readText16();
    return true;
}

// Appends the path and the new count as one group of the store.
DWORD appendEntry(const PrinterDataStore& store, HANDLE printer, DWORD count, const std::u16string& path) {
    if (DWORD e = store.beginGroup(); e != ERROR_SUCCESS) return e;
    // The old count is the new path's index: with 2 paths listed, the path goes to
    // "TLVX_DataFile2" and the count becomes 3.
    const DWORD next = count + 1;
    // The size is in bytes and includes the NUL: 8 characters are written as 18 bytes.
    DWORD e = store.setData(printer, entryName(count).c_str(), REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                            static_cast<DWORD>((path.size() + 1) * 2));
    if (e == ERROR_SUCCESS) e = store.setData(printer, kCountName, REG_DWORD, reinterpret_cast<const BYTE*>(&next), 4);
    if (e != ERROR_SUCCESS) {
        // Dropping the group also drops a path already set in it, so no entry stands without its
        // count.
        store.abortGroup();
        return e;
    }
    return store.commitGroup();
}

// A name with a drive or a leading "\" stands as it is; any other is
// relative to the Windows directory. Empty when the whole does not fit.
std::u16string absolutePath(std::u16string_view name) {
    // A drive is told by the colon alone, so "C:x.ini" is left unchanged as well as "C:\x.ini";
    // "x.ini" goes below the Windows directory.
    if ((name.size() > 1 && name[1] == u':') || (!name.empty() && name[0] == u'\\')) return std::u16string(name);
    WCHAR dir[kMaxPathUnits + 1] = {};
    const UINT length = GetWindowsDirectoryW(dir, kMaxPathUnits + 1);
    // GetWindowsDirectoryW returns 0 on failure and the size it needs when the buffer is too
    // small; dir holds no usable path in either case.
    if (length == 0 || length > kMaxPathUnits) return {};
    std::u16string path(dir, length);
    // The directory ends in a backslash only when it is the root of a drive.
    if (path.back() != u'\\') path += u'\\';
    path += name;
    return path;
}

}  // namespace
}  // namespace ds

extern "C" BOOL piGetDataFileCount(HANDLE printer, DWORD* count) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (store == nullptr || count == nullptr) return ds::fail(ERROR_INVALID_PARAMETER);
    DWORD value = 0, type = 0, needed = 0;
    const DWORD e = store->getData(printer, ds::kCountName, &type, reinterpret_cast<BYTE*>(&value), 4, &needed);
    // These two errors are taken as an empty list, so a first path can be added; any other error
    // is passed on and leaves *count untouched.
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_CANTREAD) value = 0;
    else if (e != ERROR_SUCCESS) return ds::fail(e);
    *count = value;
    return TRUE;
}

extern "C" BOOL piAddDataFile(HANDLE printer, LPCWSTR path, LPVOID) noexcept {
    const ds::PrinterDataStore* store = ds::printerDataStore();
    if (store == nullptr || path == nullptr || path[0] == 0) return ds::fail(ERROR_INVALID_PARAMETER);
    try {
        const std::u16string wanted(dx::wideView(path));
        // A longer path would be cut when read back by readEntry and then never match itself in
        // the duplicate check.
        if (wanted.size() > ds::kMaxPathUnits) return ds::fail(ERROR_INVALID_PARAMETER);
        DWORD count = 0;
        // The last error is already set by the call.
        if (!piGetDataFileCount(printer, &count)) return FALSE;
        for (DWORD i = 0; i < count; ++i) {
            std::u16string listed;
            DWORD error = 0;
            // One unreadable entry stops the addition, since the path could be the one listed
            // there.
            if (!ds::readEntry(*store, printer, i, listed, error)) return ds::fail(error);
            if (dx::equalsNoCase(listed, wanted)) return ds::fail(ds::kErrorAlreadyRegistered);
        }
        const DWORD e = ds::appendEntry(*store, printer, count, wanted);
        return e == ERROR_SUCCESS ? TRUE : ds::fail(e);
    } catch (...) {
        return ds::fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

extern "C" BOOL piRegisterDataFile(BYTE* settings, LPCWSTR fileName) noexcept {
    if (settings == nullptr || fileName == nullptr) return TRUE;
    // The printer handle lies where this driver's HostObject says, never
    // where the buffer's own header would put it.
    const ds::HostObject* host = dsHostObjectForDevmode(settings);
    if (host == nullptr) return ds::fail(ERROR_INVALID_PARAMETER);
    try {
        const std::u16string path = ds::absolutePath(dx::wideView(fileName));
        // absolutePath bounds the directory but not the joined path, so the total is checked here:
        // 250 characters, a backslash and a name of 12 make 263 and are refused.
        if (path.empty() || path.size() > ds::kMaxPathUnits) return ds::fail(ERROR_INVALID_PARAMETER);
        const DWORD code = dsGetSettingCode(ds::kPrinterHandleId);
        const BYTE* slot = dsSettingAddress(host, settings, code, 4);
        if (slot == nullptr) return ds::fail(ERROR_INVALID_PARAMETER);
        // The slot holds the handle as a 32-bit value, which handleFromSlot turns back into a
        // HANDLE; the last error is left as piAddDataFile sets it.
        return piAddDataFile(dx::handleFromSlot(ds::loadAt<DWORD>(slot, 0)), path.c_str(), nullptr);
    } catch (...) {
        return ds::fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}
