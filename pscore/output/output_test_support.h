// A PdlPdev of the tests' own over the real device sink and spool stream,
// with a test WritePrinter and a test output-hooks module.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "filters/filter_stage.h"
#include "filters/test_decoders.h"
#include <finishing/private_heap.h>
#include "spool/output_hooks.h"
#include "spool/spool_stream.h"
#include <win/errors.h>

namespace pscore::testing {

// What reached the printer: one entry per buffer sent.
struct Wire {
    std::vector<Bytes> printerBuffers;  // through WritePrinter
    std::vector<Bytes> hookBuffers;     // through DrvSplWritePrinter
    std::vector<std::string> hookCalls;
    bool failWritePrinter = false;
    bool shortWrite = false;
    bool loadFails = false;
    std::vector<std::string> missingEntries;
    std::u16string loadedPath;

    // The callbacks are plain functions without a context argument and reach the test's Wire
    // through this pointer. A newer OutputPdev takes it over, and an OutputPdev's end sets it to
    // null, so a record must not send once its Wire is no longer current.
    static Wire*& current() {
        static Wire* wire = nullptr;
        return wire;
    }

    static Bytes join(const std::vector<Bytes>& buffers) {
        Bytes all;
        for (const Bytes& b : buffers) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};

inline HANDLE testSession() { return reinterpret_cast<HANDLE>(0x5E55); }

extern "C" inline BOOL testWritePrinter(HANDLE, const void* bytes, DWORD count, DWORD* written) noexcept {
    Wire& w = *Wire::current();
    if (w.failWritePrinter) {
        // Fails with last error 0, the case where a caller finds no error code to pass on.
        SetLastError(0);
        *written = 0;
        return FALSE;
    }
    const BYTE* b = static_cast<const BYTE*>(bytes);
    // With shortWrite the answer is TRUE but one byte fewer than count is reported, so a caller
    // notices only by comparing the counts. The buffer is recorded whole all the same.
    w.printerBuffers.emplace_back(b, b + count);
    *written = w.shortWrite ? count - 1 : count;
    return TRUE;
}

namespace hooks {
inline BOOL abortDoc(HANDLE) noexcept { Wire::current()->hookCalls.push_back("Abort"); return TRUE; }
inline void close(HANDLE) noexcept { Wire::current()->hookCalls.push_back("Close"); }
inline BOOL endDoc(HANDLE) noexcept { Wire::current()->hookCalls.push_back("EndDoc"); return TRUE; }
inline BOOL endPage(HANDLE) noexcept { Wire::current()->hookCalls.push_back("EndPage"); return TRUE; }
inline HANDLE startDoc(HANDLE, DWORD job) noexcept {
    Wire::current()->hookCalls.push_back("StartDoc " + std::to_string(job));
    return testSession();
}
inline BOOL startPage(HANDLE) noexcept { Wire::current()->hookCalls.push_back("StartPage"); return TRUE; }
inline BOOL writePrinter(HANDLE session, void* bytes, DWORD count, DWORD* written) noexcept {
    // Takes bytes only under the handle startDoc answered, so a caller that passes the printer
    // handle instead fails.
    if (session != testSession()) return FALSE;
    const BYTE* b = static_cast<const BYTE*>(bytes);
    Wire::current()->hookBuffers.emplace_back(b, b + count);
    *written = count;
    return TRUE;
}
}  // namespace hooks

// Its address alone matters, as the module handle that testLoadLibrary gives out and
// testGetProcAddress checks.
inline int testModuleAnchor = 0;

inline void* testLoadLibrary(const WCHAR* path) noexcept {
    Wire& w = *Wire::current();
    w.loadedPath = path;
    return w.loadFails ? nullptr : &testModuleAnchor;
}

inline void* testGetProcAddress(void* module, const char* name) noexcept {
    if (module != &testModuleAnchor) return nullptr;
    // An entry listed as missing answers null while the others still resolve, which imitates a
    // module with an incomplete set of exports.
    for (const std::string& missing : Wire::current()->missingEntries) {
        if (missing == name) return nullptr;
    }
    struct Entry {
        const char* name;
        void* address;
    };
    const Entry entries[] = {
        {"DrvSplAbort", reinterpret_cast<void*>(&hooks::abortDoc)},
        {"DrvSplClose", reinterpret_cast<void*>(&hooks::close)},
        {"DrvSplEndDoc", reinterpret_cast<void*>(&hooks::endDoc)},
        {"DrvSplEndPage", reinterpret_cast<void*>(&hooks::endPage)},
        {"DrvSplStartDoc", reinterpret_cast<void*>(&hooks::startDoc)},
        {"DrvSplStartPage", reinterpret_cast<void*>(&hooks::startPage)},
        {"DrvSplWritePrinter", reinterpret_cast<void*>(&hooks::writePrinter)},
    };
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) == 0) return e.address;
    }
    return nullptr;
}

inline BOOL testFreeLibrary(void*) noexcept { return TRUE; }

struct OutputPdev {
    Wire wire;
    PdlPdev pdev{};
    std::vector<BYTE> settings = std::vector<BYTE>(0x100);
    RuleLayout layout{0x40, 0x80, 0x100, nullptr, 0};
    std::vector<LONG> rule{1, -10};

    // recordMode: the model names the hooks and its rule holds.
    explicit OutputPdev(bool recordMode = true, bool withName = true) {
        // The order counts: heap, wire and service table are set up before the spool and the
        // device sink that work on them.
        jfHeapInit();
        Wire::current() = &wire;
        pdlSetSpoolerServices({testWritePrinter, testLoadLibrary, testGetProcAddress, testFreeLibrary});
        pdev.prefix.dwMagic = kPdlPdevMagic;
        pdev.prefix.pDevmode = settings.data();
        pdev.prefix.hPdevPrinter = reinterpret_cast<HANDLE>(0x77);
        // A plain-stream PdlPdev stands as after a document start without
        // hooks: its buffers go to WritePrinter.
        pdev.hooks.fRequested = recordMode ? 1 : 0;
        pdev.fBracketingOn = 1;
        // Stands for a page already begun, so a write does not first need pfnBeginPage, which is
        // null here. Tests of that step clear flags2.
        pdev.flags2 = kPageOutputBegun;
        if (!recordMode) rule = {0, -10};
        SpoolModelInputs model{rule.data(), &layout, withName ? u"DORVAXS.DLL" : u""};
        pdlSpoolInit(&pdev, model);
        pdlPushFilter(&pdev, kFilterDeviceSink, nullptr);
    }
    ~OutputPdev() {
        // Undone in reverse: the stages leave while the spool buffer still exists, the wire stays
        // current until both are gone, and the heap goes last.
        pdlPopAllFilters(&pdev);
        pdlSpoolFree(&pdev);
        Wire::current() = nullptr;
        jfHeapTerm();
    }
    OutputPdev(const OutputPdev&) = delete;
    OutputPdev& operator=(const OutputPdev&) = delete;

    BOOL bind(DWORD job = 7) { return pdlBindSpoolerDll(&pdev, job, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\", u"DORVAXS.DLL"); }
    // Pushes everything out of the stack and the spool buffer.
    bool flushAll() { return pdlFlushFilters(&pdev) && pdlSpoolFlush(&pdev); }
    // The job bytes as the printer received them on either route, headers removed.
    Bytes printed() { return Wire::join(wire.printerBuffers); }
};

// Splits a buffer into its records; false when the chain is not whole.
struct Record {
    SpoolHeader header;
    Bytes payload;
};
// Walks a chain of headers and payloads and appends to records, which is not cleared; on false the
// records found so far stay in it. An empty buffer is a whole chain of none. headerAlone is for
// headers with no payload behind them, whatever their length says.
inline bool parseRecords(const Bytes& buffer, std::vector<Record>& records, bool headerAlone = false) {
    size_t at = 0;
    while (at < buffer.size()) {
        if (buffer.size() - at < kSpoolHeaderSize) return false;
        SpoolHeader h = getSpoolHeader(buffer.data() + at);
        if (h.tag != kSpoolTag) return false;
        at += kSpoolHeaderSize;
        bool hasPayload = h.type == kSpoolData || h.type == kSpoolSetName || h.type == kSpoolFileReplay ||
                          h.type == kSpoolFileInsert;
        // Only the four payload types use length as a byte count; for other types, and for a
        // length of 0 or less, the next header follows at once. A data header with length 10 has
        // the next header 10 bytes after its own end.
        size_t length = hasPayload && h.length > 0 ? static_cast<size_t>(h.length) : 0;
        if (headerAlone) length = 0;
        if (buffer.size() - at < length) return false;
        records.push_back({h, Bytes(buffer.begin() + static_cast<long>(at), buffer.begin() + static_cast<long>(at + length))});
        at += length;
    }
    return true;
}

}  // namespace pscore::testing
