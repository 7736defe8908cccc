// The two substitution lists: the system's TrueType faces by full name, the
// device fonts of the auxiliary resource library after the soft-font entry,
// and the choices a table gives; the table the lists describe; keeping the
// two selections in step.
#include "font_substitution.h"

#include <win/gdi.h>
#include <win/gdi_text.h>
#include <win/resources.h>
#include <win/strings.h>
#include <win/user.h>
#include <win/user_controls.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <cstring>

namespace ps {
namespace {

constexpr UINT kSoftFontString = 28007;
// The integer resource type under which the device font names are stored, one resource for each
// font.
constexpr WORD kDeviceFontListType = 258;
constexpr int kMaxName = 255;
constexpr UINT kLbnSelChange = 1;
// Must equal the dialog's own id for its device list, since the command posted by
// piSyncFontSubSelection is recognised by it.
constexpr int kDeviceListControl = 204;

LRESULT send(HWND list, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(list, message, wParam, lParam);
}

// Starting at -1 searches the whole list. The list box compares without regard to case, so names
// differing only in case count as the same.
LRESULT findExact(HWND list, const WCHAR* text) {
    return send(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

// The reported length leaves out the terminator, so the buffer has one character more, and the
// final resize cuts it off. A bad index gives an empty string.
std::u16string textOf(HWND list, LRESULT index) {
    const LRESULT length = send(list, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length == LB_ERR || length < 0) return {};
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT got = send(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
    return text;
}

// An error counts as an empty list, so loops over it simply do not run.
LRESULT count(HWND list) {
    const LRESULT n = send(list, LB_GETCOUNT);
    return n == LB_ERR ? 0 : n;
}

// Each face of a TrueType family, by full name, once.
int CALLBACK addFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM list) {
    // Returning 1 keeps the enumeration going; 0 would end it at the first font that is not
    // TrueType.
    if ((type & TRUETYPE_FONTTYPE) == 0) return 1;
    // GDI passes an ENUMLOGFONTW whose first member is the LOGFONTW, which is what makes this cast
    // valid.
    const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(font)->elfFullName;
    const auto to = reinterpret_cast<HWND>(list);
    if (full[0] != 0 && findExact(to, full) == LB_ERR) send(to, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(full));
    return 1;
}

// Carries both handles through the single LPARAM of the callback. It can live on the caller's
// stack because the enumeration finishes before EnumFontFamiliesW returns.
struct FamilyWalk {
    HDC dc;
    HWND list;
};

int CALLBACK addFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM walk) {
    if ((type & TRUETYPE_FONTTYPE) == 0) return 1;
    const auto& w = *reinterpret_cast<const FamilyWalk*>(walk);
    // The outer walk gives one font for each family; this second walk by family name reaches the
    // styles, such as a bold face with its own full name.
    EnumFontFamiliesW(w.dc, font->lfFaceName, addFace, reinterpret_cast<LPARAM>(w.list));
    return 1;
}

void fillTrueTypeList(HWND list) {
    send(list, LB_RESETCONTENT);
    // The desktop's DC lists the screen's fonts; a system without a screen to
    // draw on gives none, and a DC compatible with the screen lists the same.
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    // Remembers where the DC came from: a created one must be deleted, one got from a window must
    // be released.
    const bool own = dc == nullptr;
    if (own) dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return;
    FamilyWalk walk{dc, list};
    EnumFontFamiliesW(dc, nullptr, addFamily, reinterpret_cast<LPARAM>(&walk));
    if (own) {
        DeleteDC(dc);
    } else {
        ReleaseDC(desktop, dc);
    }
}

// A device-font list resource's name; empty when there is none.
std::u16string deviceFontName(HMODULE module, WORD id) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kDeviceFontListType));
    if (found == nullptr) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    // fillDeviceList takes an empty name as the end of the fonts.
    if (bytes == nullptr) return {};
    return deviceFontNameOf(std::span<const BYTE>(bytes, SizeofResource(module, found)));
}

void fillDeviceList(HWND list, const ds::HostObject* host) {
    send(list, LB_RESETCONTENT);
    HMODULE aux = host ? host->hAuxModule : nullptr;
    WCHAR soft[kMaxName + 1] = {};
    // The auxiliary library's text comes first; the language library's is used when that library
    // or its string is missing.
    if (aux == nullptr || LoadStringW(aux, kSoftFontString, soft, kMaxName + 1) <= 0) {
        soft[0] = 0;
        if (host && host->hLangModule) LoadStringW(host->hLangModule, kSoftFontString, soft, kMaxName + 1);
    }
    if (soft[0] != 0) send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(soft));
    if (aux == nullptr) return;
    // Ids must run from 1 without a gap: with resources 1, 2 and 4 the walk stops at 3 and never
    // adds 4. The test against 0 ends the loop when the WORD wraps after 65535.
    for (WORD id = 1; id != 0; ++id) {
        const std::u16string name = deviceFontName(aux, id);
        if (name.empty()) return;
        send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
}

// A face the printer holds under the same name is not offered for substitution.
void dropDeviceNames(HWND trueType, HWND device) {
    // Runs backwards because a deletion moves the later entries down by one; going forwards would
    // skip the entry after each deleted one. The device list must already be filled.
    for (LRESULT i = count(trueType) - 1; i >= 0; --i) {
        const std::u16string name = textOf(trueType, i);
        if (findExact(device, name.c_str()) != LB_ERR) send(trueType, LB_DELETESTRING, static_cast<WPARAM>(i));
    }
}

void applyTable(HWND trueType, HWND device, const FontSubTable& table) {
    // The item data of a face is the index of its device font. 0, the first entry, is the starting
    // value, and fontSubTableFromLists writes no pair for it.
    for (LRESULT i = 0; i < count(trueType); ++i) send(trueType, LB_SETITEMDATA, static_cast<WPARAM>(i), 0);
    forEachFontSubPair(table, [&](std::u16string_view face, std::u16string_view font) {
        // The views need not end in a null character, which the list box messages require, so both
        // are copied.
        const std::u16string faceText(face), fontText(font);
        const LRESULT at = findExact(trueType, faceText.c_str());
        const LRESULT choice = findExact(device, fontText.c_str());
        // A pair is dropped when either name is missing from its list, and the face keeps 0.
        if (at != LB_ERR && choice != LB_ERR) send(trueType, LB_SETITEMDATA, static_cast<WPARAM>(at), choice);
    });
}

// An error gives 0, so an empty TrueType list selects the first device entry.
LRESULT choiceOf(HWND trueType, LRESULT index) {
    const LRESULT data = send(trueType, LB_GETITEMDATA, static_cast<WPARAM>(index));
    return data == LB_ERR ? 0 : data;
}

}  // namespace

// The order matters: names are dropped by comparing with the filled device list, and the table is
// applied last because it stores indexes that refilling would make meaningless. Redrawing is off
// meanwhile, to avoid painting each step.
void piFillFontSubLists(HWND trueTypeList, HWND deviceList, const FontSubData& data, bool fromPrinter) {
    send(trueTypeList, WM_SETREDRAW, FALSE);
    send(deviceList, WM_SETREDRAW, FALSE);
    fillTrueTypeList(trueTypeList);
    fillDeviceList(deviceList, data.host);
    dropDeviceNames(trueTypeList, deviceList);
    FontSubTable table;
    // The default table serves both when the printer is not to be asked and when reading its table
    // fails.
    if (!fromPrinter || !piReadPrinterTable(ds::kFontSubTableRow, data, table)) table = piBuildDefaultFontSubTable();
    applyTable(trueTypeList, deviceList, table);
    send(trueTypeList, WM_SETREDRAW, TRUE);
    send(deviceList, WM_SETREDRAW, TRUE);
    // Switching redraw back on does not paint what changed in between, so both lists are
    // invalidated.
    InvalidateRect(trueTypeList, nullptr, TRUE);
    InvalidateRect(deviceList, nullptr, TRUE);
    send(trueTypeList, LB_SETCURSEL, 0);
    // Setting a selection by message sends no notification, so the device list is set explicitly.
    // The choice is read now, but the posted message acts only when the message loop runs.
    PostMessageW(deviceList, LB_SETCURSEL, static_cast<WPARAM>(choiceOf(trueTypeList, 0)), 0);
}

FontSubTable fontSubTableFromLists(HWND trueTypeList, HWND deviceList) {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    const LRESULT devices = count(deviceList);
    for (LRESULT i = 0; i < count(trueTypeList); ++i) {
        const LRESULT choice = choiceOf(trueTypeList, i);
        // With 5 device entries, choices 1 to 4 give a pair; 0 means no substitution, and 5 or
        // more points past the list.
        if (choice <= 0 || choice >= devices) continue;
        pairs.emplace_back(textOf(trueTypeList, i), textOf(deviceList, choice));
    }
    return fontSubTableOf(pairs);
}

void piSyncFontSubSelection(HWND dialog, HWND trueTypeList, HWND deviceList, int which) {
    const LRESULT face = send(trueTypeList, LB_GETCURSEL);
    if (face == LB_ERR) return;
    // 1 means the user picked a device font, which is stored with the selected face. Otherwise the
    // face changed, and its stored choice is shown.
    if (which == 1) {
        const LRESULT choice = send(deviceList, LB_GETCURSEL);
        if (choice != LB_ERR) send(trueTypeList, LB_SETITEMDATA, static_cast<WPARAM>(face), choice);
        return;
    }
    send(deviceList, LB_SETCURSEL, static_cast<WPARAM>(choiceOf(trueTypeList, face)));
    // LB_SETCURSEL does not notify the dialog, so the notification is posted by hand. The dialog
    // answers it by calling this function with 1, which stores the same choice and returns, so no
    // loop arises.
    if (dialog != nullptr)
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kDeviceListControl, kLbnSelChange), reinterpret_cast<LPARAM>(deviceList));
}

}  // namespace ps
