// An in-memory printer-data store for tests: values per name, grouped writes
// kept aside until the commit, and a write that can be made to fail.
#pragma once

#include "settings/printer_data_store.h"
#include <win/errors.h>
#include <win/registry.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ds::test {

struct StoredValue {
    DWORD type;
    std::vector<BYTE> bytes;
};

class FakeStore {
public:
    FakeStore() { current() = this; setPrinterDataStore(&kTable); }
    ~FakeStore() { setPrinterDataStore(nullptr); current() = nullptr; }

    std::map<std::u16string, StoredValue> values;       // printer "Office"
    std::map<std::u16string, StoredValue> lobbyValues;  // printer "Lobby"
    std::optional<std::u16string> failWriteOf;  // this value's write fails
    std::vector<BYTE> devmode;                  // the printer's DEVMODE; empty: none
    int openCount = 0;
    HANDLE handle = reinterpret_cast<HANDLE>(0x1234);
    HANDLE lobby = reinterpret_cast<HANDLE>(0x5678);
    std::u16string officeDriver = u"NORVA VX-T710 PS", lobbyDriver = u"NORVA QL-6161 PS";

    std::map<std::u16string, StoredValue>& valuesOf(HANDLE printer) { return printer == lobby ? lobbyValues : values; }

    void setDword(const std::u16string& name, DWORD v) { values[name] = {REG_DWORD, bytesOf(&v, sizeof v)}; }
    void setBinary(const std::u16string& name, std::vector<BYTE> b) { values[name] = {REG_BINARY, std::move(b)}; }

private:
    static std::vector<BYTE> bytesOf(const void* p, std::size_t n) {
        const BYTE* b = static_cast<const BYTE*>(p);
        return std::vector<BYTE>(b, b + n);
    }
    static FakeStore*& current() {
        static FakeStore* store = nullptr;
        return store;
    }

    static DWORD get(HANDLE printer, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept {
        auto& values = current()->valuesOf(printer);
        auto it = values.find(name);
        if (it == values.end()) return ERROR_FILE_NOT_FOUND;
        *type = it->second.type;
        *needed = static_cast<DWORD>(it->second.bytes.size());
        if (*needed > size) return ERROR_MORE_DATA;
        if (*needed) std::memcpy(data, it->second.bytes.data(), *needed);
        return ERROR_SUCCESS;
    }
    static DWORD set(HANDLE printer, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) noexcept {
        FakeStore& s = *current();
        if (s.failWriteOf && *s.failWriteOf == name) return ERROR_WRITE_FAULT;
        (s.grouped ? s.pending : s.valuesOf(printer))[name] = {type, bytesOf(data, size)};
        return ERROR_SUCCESS;
    }
    static DWORD begin() noexcept { current()->grouped = true; current()->pending.clear(); return ERROR_SUCCESS; }
    static DWORD commit() noexcept {
        FakeStore& s = *current();
        for (auto& [k, v] : s.pending) s.values[k] = v;
        s.pending.clear();
        s.grouped = false;
        return ERROR_SUCCESS;
    }
    static DWORD abort() noexcept { current()->pending.clear(); current()->grouped = false; return ERROR_SUCCESS; }
    static HANDLE open(LPCWSTR name, DWORD) noexcept {
        const std::u16string_view printer(name);
        if (printer != u"Office" && printer != u"Lobby") return nullptr;
        ++current()->openCount;
        return printer == u"Lobby" ? current()->lobby : current()->handle;
    }
    static void close(HANDLE) noexcept { --current()->openCount; }
    static BOOL devmodeOf(HANDLE, std::vector<BYTE>& out) noexcept {
        if (current()->devmode.empty()) return FALSE;
        out = current()->devmode;
        return TRUE;
    }

    static BOOL driverOf(HANDLE printer, std::u16string& name) noexcept {
        name = printer == current()->lobby ? current()->lobbyDriver : current()->officeDriver;
        return name.empty() ? FALSE : TRUE;
    }

    static BOOL nameOf(HANDLE printer, std::u16string& name) noexcept {
        if (printer != current()->lobby && printer != current()->handle) return FALSE;
        name = printer == current()->lobby ? u"Lobby" : u"Office";
        return TRUE;
    }

    static constexpr PrinterDataStore kTable = {get, set, begin, commit, abort, open, close, devmodeOf, driverOf, nameOf};

    bool grouped = false;
    std::map<std::u16string, StoredValue> pending;
};

// A store whose values come from `getData` alone: writes and groups answer
// ERROR_ACCESS_DENIED, no printer opens and no printer record can be read.
namespace read_only {
inline DWORD refuseSet(HANDLE, LPCWSTR, DWORD, const BYTE*, DWORD) noexcept { return ERROR_ACCESS_DENIED; }
inline DWORD refuseGroup() noexcept { return ERROR_ACCESS_DENIED; }
inline HANDLE noPrinter(LPCWSTR, DWORD) noexcept { return nullptr; }
inline void noClose(HANDLE) noexcept {}
inline BOOL noDevmode(HANDLE, std::vector<BYTE>&) noexcept { return FALSE; }
inline BOOL noName(HANDLE, std::u16string&) noexcept { return FALSE; }
}  // namespace read_only

constexpr PrinterDataStore readOnlyStore(DWORD (*getData)(HANDLE, LPCWSTR, DWORD*, BYTE*, DWORD, DWORD*) noexcept) {
    using namespace read_only;
    return PrinterDataStore{getData,   refuseSet, refuseGroup, refuseGroup, refuseGroup,
                            noPrinter, noClose,   noDevmode,   noName,      noName};
}

}  // namespace ds::test
