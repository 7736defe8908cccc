// Printing to a file: when the job's settings send it to a file and the
// application chose no output of its own, the user names the file in the
// save dialog, every time: a name stored in a DEVMODE, a default or a
// settings set never chooses the file by itself. The name goes into the
// rendering half's settings and, as a copy the document owns, into the
// DOCINFO's output; the copy is freed when the document ends or aborts.
#include "overlay_store.h"

#include "items/model_items.h"

#include <dx/text.h>
#include <pscore/private_escapes.h>
#include <settings/setting_codes.h>
#include <settings/sheet_commands.h>
#include <win/commdlg.h>
#include <win/memory.h>
#include <win/spooler.h>
#include <win/sync.h>
#include <win/user.h>
#include <win/user_windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace ps {
namespace {

// A nonzero value in this field is what makes printToFileStartDoc ask for a file.
constexpr DWORD kDestination = ds::devmodeCode("iOutputDestination");
constexpr DWORD kFileName = ds::devmodeCode("szFileName");
// The terminator comes on top of this, so every path buffer here, including the caller's
// destination, holds 260 WCHARs.
constexpr std::size_t kPathChars = 259;
constexpr int kStringChars = 255;
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                             OFN_NOREADONLYRETURN | OFN_EXPLORER | 0x200000u /* OFN_LONGNAMES */;
static_assert(kSaveFlags == 0x28880E);

// Guards the map below; the frees happen after it is released.
std::mutex outputsLock;
std::map<HDC, HGLOBAL> outputs;  // the output name copies the documents own

std::u16string stringOr(const ds::HostObject& host, UINT id, const char16_t* fallback) {
    const std::u16string text = languageString(host.hLangModule, id, kStringChars);
    return text.empty() ? std::u16string(fallback) : text;
}

// Asks for the size first, then for the data, and answers an empty name if either step fails. The
// final colon is dropped, so "LPT1:" comes back as "LPT1".
std::u16string portOf(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return {};
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // pPortName points into the buffer, so the name is copied out before the buffer goes.
    std::u16string port(dx::wideView(info->pPortName));
    if (!port.empty() && port.back() == u':') port.pop_back();
    return port;
}

// The application named an output of its own: a path, not a port.
bool applicationsOwnOutput(HANDLE printer, const WCHAR* output) {
    if (output == nullptr) return false;
    std::u16string given;
    // The bound stops the scan of an application string that has no terminator.
    for (std::size_t i = 0; i < 32768 && output[i] != 0; ++i) given.push_back(output[i]);
    // A closing colon marks a port such as "FILE:", so the user is still asked.
    if (given.empty() || given.back() == u':') return false;
    const std::u16string port = portOf(printer);
    if (port.empty()) return false;  // unreadable printer: the settings decide
    // Neither side ends in a colon by now. With the port "LPT1:", an output of "lpt1" compares
    // equal and counts as the port, not as the application's own file.
    return !dx::equalsNoCase(given, port);
}

// Takes ownership of the copy. If the DC still has one from an earlier start, that one is replaced
// and freed, so the map holds at most one per DC.
void keepOutput(HDC dc, HGLOBAL copy) {
    HGLOBAL old = nullptr;
    {
        const std::lock_guard guard(outputsLock);
        HGLOBAL& slot = outputs[dc];
        old = slot;
        slot = copy;
    }
    if (old != nullptr) GlobalFree(old);
}

}  // namespace

// Answers 1 with the full path in the destination, which must hold 260 WCHARs, and 0 on cancel, a
// dialog error or an exception. The destination is written only when the answer is 1.
LONG askOutputFile(const ds::HostObject& host, WCHAR* destination) noexcept {
    try {
        const std::u16string title = stringOr(host, 806, u"Print To File");
        const std::u16string extension = stringOr(host, 807, u"prn");
        std::u16string filter = stringOr(host, 808, u"Prn Files|*.prn|All Files|*.*|");
        // The dialog wants pairs of strings ending in nulls and one more null after the last. Each
        // bar becomes a null, and the one pushed below closes the list.
        std::replace(filter.begin(), filter.end(), u'|', u'\0');
        filter.push_back(u'\0');
        const std::u16string initial = languageString(host.hLangModule, 809, kStringChars);
        BOOL own = FALSE;
        HWND owner = piFindOwnerWindow(&own);
        DWORD attachedTo = 0;
        if (owner != nullptr && own) {
            attachedTo = GetWindowThreadProcessId(owner, nullptr);
            // A thread can't be attached to itself, so that case is skipped. A zero in attachedTo
            // then means there is nothing to detach after the dialog.
            if (attachedTo == GetCurrentThreadId() || !AttachThreadInput(GetCurrentThreadId(), attachedTo, TRUE))
                attachedTo = 0;
            owner = nullptr;
        }
        WCHAR file[kPathChars + 1] = {};
        // At most 259 characters are copied into the zeroed array, so the last WCHAR stays the
        // terminator.
        std::copy_n(initial.begin(), std::min(initial.size(), kPathChars), file);
        WCHAR fileTitle[256] = {};
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.lpstrFile = file;
        ofn.nMaxFile = kPathChars + 1;
        ofn.lpstrFileTitle = fileTitle;
        ofn.nMaxFileTitle = 256;
        ofn.lpstrTitle = title.c_str();
        ofn.lpstrDefExt = extension.c_str();
        ofn.Flags = kSaveFlags;
        const BOOL chosen = GetSaveFileNameW(&ofn);
        // Zero after a refused dialog means the user cancelled. The code is read at once, before
        // any other call can change it.
        const DWORD error = chosen ? 0 : CommDlgExtendedError();
        if (attachedTo != 0) AttachThreadInput(GetCurrentThreadId(), attachedTo, FALSE);
        if (chosen) {
            file[kPathChars] = 0;
            std::copy_n(file, kPathChars + 1, destination);
            return 1;
        }
        // A cancel is silent; only a dialog that failed shows the box.
        if (error != 0) {
            const std::u16string text = languageString(host.hLangModule, 810, kStringChars);
            const std::u16string caption = languageString(host.hLangModule, 811, kStringChars);
            MessageBoxW(piGetErrorOwner(), text.c_str(), caption.c_str(), MB_ICONERROR);
        }
        return 0;
    } catch (...) {
        return 0;
    }
}

// Answers 1 to let the document start and -1 to stop it. A missing settings blob, an unreadable
// layout or a destination of zero lets it start unasked. Without a DOCINFO the user is still asked
// and the name reaches the settings only.
int printToFileStartDoc(HANDLE printer, HDC dc, const ds::HostObject& host, DOCINFOW* doc) {
    if (doc != nullptr && applicationsOwnOutput(printer, doc->lpszOutput)) return 1;
    std::optional<std::vector<BYTE>> blob = fetchJobSettings(dc);
    if (!blob) return 1;
    const std::optional<ds::BufferLayout> layout = ds::selfDescribedLayout(blob->data(), blob->size());
    if (!layout) return 1;
    // The view works on the blob itself, so the name written through it is in the bytes sent by
    // the escape.
    const ds::SettingsView s(blob->data(), *layout);
    if (s.read32(kDestination) == 0) return 1;
    WCHAR chosen[kPathChars + 1] = {};
    // Nothing has been changed yet, so a refusal leaves both the settings and the DOCINFO as they
    // were.
    if (!askOutputFile(host, chosen)) return -1;
    s.writeWide(kFileName, dx::wideView(chosen));
    ExtEscape(dc, pscore::PDLESC_SETSETTINGS, static_cast<int>(blob->size()), reinterpret_cast<LPCSTR>(blob->data()), 0,
              nullptr);
    if (doc == nullptr) return 1;
    // Read back from the settings, so that the DOCINFO gets the name as the field holds it.
    const std::u16string name = s.wideText(kFileName).substr(0, kPathChars);
    // GPTR memory is fixed and its handle is also its address, which the memcpy and the cast below
    // rely on. A name of 5 characters takes 12 bytes with its terminator.
    const HGLOBAL copy = GlobalAlloc(GPTR, (name.size() + 1) * sizeof(WCHAR));
    if (copy == nullptr) return 1;
    std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    // The DOCINFO only borrows this memory, which must last until piPrintToFileEndDoc is called
    // for the same DC.
    keepOutput(dc, copy);
    doc->lpszOutput = static_cast<const WCHAR*>(copy);
    return 1;
}

}  // namespace ps

extern "C" LONG piAskOutputFile(const ds::HostObject* host, WCHAR* destination) noexcept {
    if (host == nullptr || destination == nullptr) return 0;
    return ps::askOutputFile(*host, destination);
}

extern "C" int piPrintToFileStartDoc(HANDLE printer, HDC dc, const ds::HostObject* host, DOCINFOW* doc) noexcept {
    if (host == nullptr) return 1;
    try {
        return ps::printToFileStartDoc(printer, dc, *host, doc);
    } catch (...) {
        // No exception may leave a noexcept C entry point, and a failure here does not stop the
        // document.
        return 1;
    }
}

// The entry leaves the map under the lock before its memory is freed, so a second call for the
// same DC, or one for a DC that never had a copy, does nothing.
extern "C" void piPrintToFileEndDoc(HDC dc) noexcept {
    HGLOBAL copy = nullptr;
    {
        const std::lock_guard guard(ps::outputsLock);
        const auto found = ps::outputs.find(dc);
        if (found == ps::outputs.end()) return;
        copy = found->second;
        ps::outputs.erase(found);
    }
    GlobalFree(copy);
}
