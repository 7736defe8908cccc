// The SheetSession's block and the fixed part a prompted call fills in.
#include "propsheets/property_sheets.h"

#include <dx/text.h>
#include <win/memory.h>
#include <win/modules.h>
#include <win/resources.h>
#include <win/strings.h>
#include <win/version.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ps {
namespace {

// Allocates a SheetSession as one zeroed block, with four settings copies behind its fixed part,
// and fills that part in for one call. newSheetSession only sets the copies' pointers.
// piInitSheetSession sets the rest and needs szPrinterName filled beforehand, since the name copy
// and both captions come from it. Modules and lists are taken from the HostObject, the code page
// from the language library's version resource. freeSheetSession releases the block.
// piGetPrinterInfo works without a session.
static_assert(sizeof(SheetSession) % 8 == 0, "the copies behind the fixed part start 8-byte aligned");

constexpr UINT kCaptionString = 703;
constexpr UINT kAboutCaptionString = 705;
// One less than the buffers hold, which leaves room for the terminator that copyName writes at
// to[n].
constexpr int kMaxFormatted = kSheetNameChars - 1;

// Copies at most 259 characters of text, always terminated.
void copyName(WCHAR (&to)[kSheetNameChars], std::u16string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), kMaxFormatted);
    std::memcpy(to, text.data(), n * sizeof(WCHAR));
    to[n] = 0;
}

// A language string used as a format with the printer name as its one
// argument, formatted bounded and cut at 259 characters; empty when the
// language library lacks the string.
void formatCaption(WCHAR (&to)[kSheetNameChars], HMODULE language, UINT id, const WCHAR* name) {
    // Emptied first, so that both early returns below leave an empty caption and not old text.
    to[0] = 0;
    WCHAR format[kSheetNameChars] = {};
    if (language == nullptr || LoadStringW(language, id, format, kSheetNameChars) <= 0) return;
    // wsprintfW writes at most its limit and a terminator: the buffer holds both.
    WCHAR formatted[DX_WSPRINTF_LIMIT + 1] = {};
    if (wsprintfW(formatted, format, name) <= 0) return;
    copyName(to, dx::wideView(formatted));
}

}  // namespace

SheetSession* newSheetSession(const ds::HostObject& host) {
    // GPTR zeroes the block. Fields not set here start as 0, among them pOwnedSettings, which
    // freeSheetSession tests.
    auto* s = static_cast<SheetSession*>(GlobalAlloc(GPTR, sheetSessionBytes(host.iSettingsSize)));
    if (s == nullptr) return nullptr;
    BYTE* copies = reinterpret_cast<BYTE*>(s) + sheetHeaderBytes();
    const std::size_t stride = sheetCopyStride(host.iSettingsSize);
    // The copies lie 0, 1, 2 and 3 strides behind the header in the same allocation, so none of
    // these four pointers may be freed by itself.
    s->pPrinterCopy = copies;
    s->pWorkingCopy = copies + stride;
    s->pDefaultsCopy = copies + 2 * stride;
    s->pInputCopy = copies + 3 * stride;
    return s;
}

void freeSheetSession(SheetSession* session) {
    if (session == nullptr) return;
    // An allocation of its own whose pointer lives in the session block, so it has to go before
    // the block does.
    if (session->pOwnedSettings != nullptr) GlobalFree(session->pOwnedSettings);
    GlobalFree(session);
}

}  // namespace ps

extern "C" void piInitSheetSession(ps::SheetSession* s, const ds::HostObject* host, HWND parent, HANDLE printer,
                                   HANDLE hComPropSheet, PFNCOMPROPSHEET pfnComPropSheet, LPARAM, LONG fDeviceSheet,
                                   LONG fNoPermission, LONG iSheetVariant) noexcept {
    if (s == nullptr || host == nullptr) return;
    s->iTag = ps::kSheetSessionTag;
    s->iHeaderSize = sizeof(ps::SheetSession);
    s->hwndParent = parent;
    s->pfnItemEvent = piDispatchItemEvent;
    s->hComPropSheet = hComPropSheet;
    s->pfnComPropSheet = pfnComPropSheet;
    s->pfnCloseSheet = piCloseSheet;
    s->iSheetResult = 0;
    s->hPrinter = printer;
    s->hDriverModule = host->hDriverModule;
    s->hLangModule = host->hLangModule;
    s->hSheetUiModule = nullptr;
    // One of the two sheet flags is 1 and the other 0, and any nonzero fDeviceSheet counts.
    // fReadOnly below is stricter: fNoPermission must be exactly 1.
    s->fDocumentSheet = fDeviceSheet ? 0 : 1;
    s->fDeviceSheet = fDeviceSheet ? 1 : 0;
    s->iSheetVariant = iSheetVariant;
    s->fReadOnly = fNoPermission == 1 ? 1 : 0;
    s->pPageList = static_cast<const ds::PageList*>(piGetModelList(host, 17));
    s->pConditionMessages1 = static_cast<const ds::ConditionMessageList*>(piGetModelList(host, 18));
    s->pConditionMessages2 = static_cast<const ds::ConditionMessageList*>(piGetModelList(host, 19));
    s->pConditionMessages3 = static_cast<const ds::ConditionMessageList*>(piGetModelList(host, 20));
    s->pDialogTriggers = static_cast<const ds::DialogTriggerList*>(piGetModelList(host, 22));
    s->iLangCodePage = static_cast<LONG>(piGetResourceCodePage(host->hLangModule));
    s->fMirroringAllowed = 1;
    ps::copyName(s->szPrinterNameCopy, dx::wideView(s->szPrinterName));
    ps::formatCaption(s->szCaption, host->hLangModule, ps::kCaptionString, s->szPrinterName);
    ps::formatCaption(s->szAboutCaption, host->hLangModule, ps::kAboutCaptionString, s->szPrinterName);
}

extern "C" void* piGetPrinterInfo(HANDLE printer, DWORD level) noexcept {
    DWORD needed = 0;
    // Cleared so that the error read after the sizing call cannot be one left by an earlier call.
    SetLastError(0);
    const BOOL first = GetPrinterW(printer, level, nullptr, 0, &needed);
    const DWORD error = GetLastError();
    const bool retry = !first && (error == ERROR_INSUFFICIENT_BUFFER || (needed != 0 && error == 1411));
    if (!retry || needed == 0) return nullptr;
    // On success the block passes to the caller, who frees it with GlobalFree. If the second
    // GetPrinterW fails, it is freed here and the answer is null.
    void* block = GlobalAlloc(GPTR, needed);
    if (block == nullptr) return nullptr;
    if (GetPrinterW(printer, level, static_cast<LPBYTE>(block), needed, &needed)) return block;
    GlobalFree(block);
    return nullptr;
}

extern "C" DWORD piGetResourceCodePage(HMODULE module) noexcept {
    if (module == nullptr) return 0;
    WCHAR path[ps::kSheetNameChars] = {};
    const DWORD length = GetModuleFileNameW(module, path, ps::kSheetNameChars);
    // A length equal to the buffer size means the path was cut, and a cut path would not name the
    // module's file.
    if (length == 0 || length >= ps::kSheetNameChars) return 0;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (size == 0) return 0;
    void* block = GlobalAlloc(GPTR, size);
    if (block == nullptr) return 0;
    DWORD codePage = 0;
    void* value = nullptr;
    UINT valueLength = 0;
    if (GetFileVersionInfoW(path, handle, size, block) &&
        VerQueryValueW(block, u"\\VarFileInfo\\Translation", &value, &valueLength) && value != nullptr && valueLength >= 4) {
        // The Translation value holds pairs of WORDs, language first and code page second. The
        // bytes 09 04 B0 04 give words[1] = 0x04B0, which is 1200. Only the first pair is used.
        WORD words[2];
        std::memcpy(words, value, sizeof words);
        codePage = words[1];
    }
    GlobalFree(block);
    return codePage;
}
