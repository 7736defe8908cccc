// DXGDIUI.DLL: a printer interface DLL whose DrvDocumentEvent records each
// event into the test program and answers what the test asks it to.
#include "dx/handles.h"
#include "dx/module.h"
#include "dx/text.h"
#include "win/winddi.h"

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

using Recorder = void (*)(const char* line);
using Answerer = int (*)(int event, void* pvOut);

void record(const std::string& line) {
    // The line belongs to the caller's string, so a sink that keeps it must copy it. Without a
    // sink the event goes unrecorded.
    if (auto sink = reinterpret_cast<Recorder>(dlsym(RTLD_DEFAULT, "dxgdiTestRecord"))) sink(line.c_str());
}

int answer(int event, void* pvOut) {
    auto ask = reinterpret_cast<Answerer>(dlsym(RTLD_DEFAULT, "dxgdiTestEventAnswer"));
    // With no answerer each event succeeds.
    return ask ? ask(event, pvOut) : DOCUMENTEVENT_SUCCESS;
}

// What pvIn points to depends on the event, so each case reads it in its own way.
std::string detail(int event, ULONG cbIn, PVOID pvIn) {
    switch (event) {
        case DOCUMENTEVENT_CREATEDCPRE: {
            auto* pre = static_cast<DOCEVENT_CREATEDCPRE*>(pvIn);
            return " device=" + dx::utf16ToUtf8(dx::wideView(pre->pszDevice)) + " dm=" + (pre->pdm ? "yes" : "null") +
                   " ic=" + std::to_string(pre->bIC);
        }
        case DOCUMENTEVENT_CREATEDCPOST:
        case DOCUMENTEVENT_RESETDCPRE:
        case DOCUMENTEVENT_RESETDCPOST: {
            DEVMODEW* dm = nullptr;
            // pvIn holds a pointer to the DEVMODEW, so sizeof(dm) is a pointer's size. If cbIn is
            // smaller, pvIn isn't read and "null" is recorded.
            if (cbIn >= sizeof(dm)) std::memcpy(&dm, pvIn, sizeof(dm));
            return std::string(" dm=") + (dm ? std::to_string(dm->dmOrientation) : "null");
        }
        case DOCUMENTEVENT_STARTDOCPRE: {
            DOCINFOW* info = nullptr;
            // Here too pvIn holds a pointer, to the DOCINFOW, while the event after it carries the
            // job number itself.
            std::memcpy(&info, pvIn, sizeof(info));
            return " name=" + dx::utf16ToUtf8(dx::wideView(info->lpszDocName));
        }
        case DOCUMENTEVENT_STARTDOCPOST: {
            LONG job = 0;
            std::memcpy(&job, pvIn, sizeof(job));
            return " job=" + std::to_string(job);
        }
        case DOCUMENTEVENT_ESCAPE: {
            auto* escape = static_cast<DOCEVENT_ESCAPE*>(pvIn);
            return " escape=" + std::to_string(escape->iEscape) + " in=" + std::to_string(escape->cjInput);
        }
        default: return "";
    }
}

extern "C" int DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG, PVOID pvOut) noexcept {
    // The event is in the low word: 0x10005 is event 5.
    int event = iEsc & 0xffff;
    // Recording comes before the answer, so the test sees the event whatever it then replies.
    record("Event " + std::to_string(event) + (hdc ? " dc" : " nodc") + (hPrinter ? "" : " noprinter") + detail(event, cbIn, pvIn));
    return answer(event, pvOut);
}

const dx::ModuleExport kExports[] = {
    {"DrvDocumentEvent", 0, reinterpret_cast<void*>(&DrvDocumentEvent)},
};

}  // namespace

DX_MODULE("DXGDIUI.DLL", nullptr, nullptr, kExports);
