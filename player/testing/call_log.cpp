#include "call_log.h"

#include <win/devmode.h>
#include <win/errors.h>

#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>

namespace player_test {
namespace {

std::mutex logLock;
Log calls;
GdiScript* script = nullptr;
ABORTPROC abortProc = nullptr;

void record(std::string line) {
    std::lock_guard guard(logLock);
    calls.push_back(std::move(line));
}

std::string narrow(LPCWSTR text) {
    if (!text) return "null";
    std::string out;
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

template <class T>
T field(const DEVMODEW* dm, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(dm) + offset, sizeof value);
    return value;
}

std::string describe(const DEVMODEW* dm) {
    if (!dm) return "dm=null";
    return "dm=" + std::to_string(field<WORD>(dm, offsetof(DEVMODEW, dmSize))) + "+" +
           std::to_string(field<WORD>(dm, offsetof(DEVMODEW, dmDriverExtra))) +
           " orientation=" + std::to_string(field<SHORT>(dm, offsetof(DEVMODEW, dmOrientation))) +
           " copies=" + std::to_string(field<SHORT>(dm, offsetof(DEVMODEW, dmCopies))) +
           " paper=" + std::to_string(field<SHORT>(dm, offsetof(DEVMODEW, dmPaperSize)));
}

HDC dcValue() { return reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x7100)); }
HDC icValue() { return reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x7200)); }

HDC createDC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* dm) noexcept {
    record("CreateDCW " + narrow(driver) + " " + narrow(device) + " output=" + narrow(output) + " " + describe(dm));
    return script && script->createDcFails ? nullptr : dcValue();
}
HDC createIC(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* dm) noexcept {
    record("CreateICW " + narrow(driver) + " " + narrow(device) + " output=" + narrow(output) + " " + describe(dm));
    return icValue();
}
HDC resetDC(HDC dc, const DEVMODEW* dm) noexcept {
    record("ResetDCW " + describe(dm));
    return dc;
}
BOOL deleteDC(HDC dc) noexcept { return record(dc == icValue() ? "DeleteDC ic" : "DeleteDC"), TRUE; }
int setAbortProc(HDC, ABORTPROC proc) noexcept {
    {
        std::lock_guard guard(logLock);
        abortProc = proc;
    }
    record(proc ? "SetAbortProc" : "SetAbortProc null");
    return 1;
}
int startDoc(HDC, const DOCINFOW* info) noexcept {
    record("StartDocW name=" + narrow(info->lpszDocName) + " output=" + narrow(info->lpszOutput) +
           " type=" + narrow(info->lpszDatatype) + " size=" + std::to_string(info->cbSize));
    if (script && script->duringStartDoc) script->duringStartDoc();
    const int answer = script ? script->startDocAnswer : 42;
    if (answer <= 0 && script) SetLastError(script->startDocError);
    return answer;
}
int startPage(HDC) noexcept { return record("StartPage"), 1; }
int endPage(HDC) noexcept { return record("EndPage"), 1; }
int endDoc(HDC) noexcept { return record("EndDoc"), 1; }
int extEscape(HDC, int escape, int inBytes, LPCSTR in, int outBytes, LPSTR out) noexcept {
    std::string line = "ExtEscape " + std::to_string(escape) + " in=" + std::to_string(inBytes);
    if (inBytes == 4 && in) {
        DWORD value;
        std::memcpy(&value, in, 4);
        line += ":" + std::to_string(value);
    }
    record(line + " out=" + std::to_string(outBytes));
    if (!script || !script->escape) return 1;
    return script->escape(escape, {reinterpret_cast<const BYTE*>(in), in ? static_cast<std::size_t>(inBytes) : 0},
                          {reinterpret_cast<BYTE*>(out), out ? static_cast<std::size_t>(outBytes) : 0});
}
int setICMMode(HDC, int mode) noexcept { return record("SetICMMode " + std::to_string(mode)), 1; }
// An A4 page at 600 dpi with margins of 100 dots, for every DEVMODE.
int getDeviceCaps(HDC, int index) noexcept {
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 600;
    case HORZRES: return 4760;
    case VERTRES: return 6816;
    case PHYSICALWIDTH: return 4960;
    case PHYSICALHEIGHT: return 7016;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 100;
    default: return 0;
    }
}

constexpr player::PlayerGdi kTable{createDC,   createIC,  resetDC, deleteDC,  setAbortProc, startDoc,
                                   startPage, endPage,   endDoc,  extEscape, setICMMode,   getDeviceCaps};

}  // namespace

const player::PlayerGdi& recordingGdi() { return kTable; }

void useScript(GdiScript* s) {
    std::lock_guard guard(logLock);
    script = s;
}

Log takeCalls() {
    std::lock_guard guard(logLock);
    return std::exchange(calls, {});
}

HDC recordedDc() { return dcValue(); }

ABORTPROC recordedAbortProc() {
    std::lock_guard guard(logLock);
    return abortProc;
}

}  // namespace player_test
