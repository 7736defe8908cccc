// A stand-in for the HTML item's host library, which is not part of the
// package. Loaded, it registers the global view class the test templates
// name; its views record each message and value list, answer value
// requests from the form they were sent, draw their fields, and on a click
// change the field under the pointer and report it to their parent as
// WM_NOTIFY code 1. Unloaded, the class goes again.
#include "stand_in_view.h"

#include <controls/html_item.h>
#include <dx/module.h>
#include <win/gdi.h>
#include <win/gdi_drawing.h>
#include <win/modules.h>
#include <win/user.h>
#include <win/user_drawing.h>
#include <win/user_windows.h>

#include <string>

namespace {

using uic::HtmlValueList;

standin::ViewRecord record;

std::u16string textOf(LPCWSTR t) { return t ? std::u16string(t) : std::u16string(u"(null)"); }
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

LRESULT valueMessage(UINT m, HtmlValueList* list) {
    std::string line = std::to_string(m);
    for (INT i = 0; i < list->valueCount; ++i) {
        line += " ";
        if (list->entries[i]->valueKind == uic::kNumberValue) line += std::to_string(list->ops->getNumber(list, i));
        else line += "'" + narrow(textOf(list->ops->getText(list, i))) + "'";
    }
    record.log.push_back(line);
    if (m == uic::kHtmlSetProperty && list->valueCount >= 1)
        record.form[textOf(list->ops->getText(list, 0))] =
            list->valueCount >= 2 ? textOf(list->ops->getText(list, 1)) : std::u16string();
    if (m == uic::kHtmlGetValue && record.answers) {
        auto at = record.form.find(textOf(list->ops->getText(list, 0)));
        if (at != record.form.end()) list->ops->setResultText(list, at->second.c_str());
    }
    return 0;
}

constexpr const char16_t* kRows[] = {u"Copies", u"Tray", u"Name"};

void paint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    int y = standin::kRowTop;
    for (const char16_t* field : kRows) {
        auto at = record.form.find(field);
        std::u16string line = std::u16string(field) + u": " + (at == record.form.end() ? u"" : at->second);
        RECT box{6, y, r.right - 6, y + standin::kRowHeight - 6};
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        RECT inner{box.left + 4, box.top + 2, box.right - 4, box.bottom - 2};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &inner, DT_SINGLELINE | DT_VCENTER);
        y += standin::kRowHeight;
    }
    EndPaint(w, &ps);
}

// A click on the copies row adds one copy; on the tray row it takes the
// other tray. The form changes first, then the parent hears of it.
void click(HWND w, int y) {
    const int row = (y - standin::kRowTop) / standin::kRowHeight;
    if (y < standin::kRowTop || row > 1) return;
    std::u16string name = kRows[row], value;
    if (row == 0) {
        value = std::u16string(u"1");
        auto at = record.form.find(name);
        if (at != record.form.end()) {
            int n = 0;
            for (char16_t c : at->second)
                if (c >= u'0' && c <= u'9') n = n * 10 + (c - u'0');
            const std::string digits = std::to_string(n + 1);
            value.assign(digits.begin(), digits.end());
        }
    } else {
        value = record.form[u"Tray"] == u"Lower" ? u"Upper" : u"Lower";
    }
    record.form[name] = value;
    InvalidateRect(w, nullptr, TRUE);
    uic::HtmlChange change{};
    change.header.hwndFrom = w;
    change.header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(w));
    change.header.code = uic::kHtmlValueChanged;
    change.name = name.c_str();
    change.value = value.c_str();
    SendMessageW(GetParent(w), WM_NOTIFY, change.header.idFrom, reinterpret_cast<LPARAM>(&change));
}

LRESULT CALLBACK viewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) noexcept {
    if (m >= uic::kHtmlSetUrl && m <= uic::kHtmlHostProperty && lp)
        return valueMessage(m, reinterpret_cast<HtmlValueList*>(lp));
    switch (m) {
    case WM_PAINT: paint(w); return 0;
    case WM_LBUTTONDOWN: click(w, static_cast<short>(HIWORD(static_cast<DWORD>(lp)))); return 0;
    default: return DefWindowProcW(w, m, wp, lp);
    }
}

BOOL entryPoint(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        WNDCLASSW c{};
        c.style = CS_GLOBALCLASS;
        c.lpfnWndProc = &viewProc;
        c.hInstance = instance;
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.lpszClassName = standin::kViewClass;
        return RegisterClassW(&c) != 0;
    }
    if (reason == DLL_PROCESS_DETACH) UnregisterClassW(standin::kViewClass, instance);
    return TRUE;
}

standin::ViewRecord* viewRecord() noexcept { return &record; }
int hostVersion() noexcept { return 1; }

const dx::ModuleExport kExports[] = {
    {"dxHtmlHostVersion", 0, reinterpret_cast<void*>(&hostVersion)},
    {standin::kViewRecordExport, 0, reinterpret_cast<void*>(&viewRecord)},
};

}  // namespace

DX_MODULE("MERVANTH.DLL", entryPoint, "entryPoint", kExports);
