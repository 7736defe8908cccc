// Property sheets and wizards: a frame dialog holding pages, each a child
// dialog made at its first selection, talking to the frame through PSN_
// notifications and PSM_ messages.
#pragma once

#include "dialog_state.h"

#include "dx/handles.h"
#include "win/image_list.h"
#include "win/prsht.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dx::user {

// A page behind its handle: a copy of the caller's PROPSHEETPAGEW (with any
// data the caller put after it), which the page's WM_INITDIALOG receives.
struct PageObject : KernelObject {
    PageObject() : KernelObject(HandleKind::Other) {}
    ~PageObject();
    std::vector<std::uint64_t> storage;  // aligned for the structure's pointers
    std::u16string title;                // the caller's title string, copied
    PROPSHEETPAGEW* page() { return reinterpret_cast<PROPSHEETPAGEW*>(storage.data()); }
};

std::shared_ptr<PageObject> pageOf(HPROPSHEETPAGE handle);

struct SheetPage {
    HPROPSHEETPAGE handle = nullptr;
    std::shared_ptr<PageObject> object;
    HWND dialog = nullptr;
    bool changed = false;
    HANDLE context = nullptr;  // the activation context the dialog was made in
};

struct Sheet {
    Sheet() = default;
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    ~Sheet();  // releases the pages it still holds
    PROPSHEETHEADERW header{};
    bool wizard = false;
    bool modeless = false;
    std::vector<SheetPage> pages;
    SIZE pageUnits{};  // the largest page template, in dialog units
    HWND window = nullptr;
    HWND tab = nullptr;  // none in a wizard
    HIMAGELIST icons = nullptr;  // the tabs' page icons (PSP_USEHICON)
    int current = -1;
    bool applied = false;
    bool finished = false;  // a wizard's Finish
    INT_PTR restart = 0;
    bool ended = false;
};

// The frames' templates, written as the resource compiler writes one: the
// tabbed frame (tab control, OK, Cancel, Apply, Help) and the wizard's
// (Back, Next, Finish, Cancel, Help below an etched line).
std::vector<BYTE> frameTemplate(short pageCx, short pageCy, std::u16string_view caption, bool help);
std::vector<BYTE> wizardTemplate(short pageCx, short pageCy, std::u16string_view caption, bool help);

std::span<const BYTE> pageTemplate(PROPSHEETPAGEW& p);
std::u16string pageTitle(PROPSHEETPAGEW& p);
std::u16string loadedText(HINSTANCE instance, LPCWSTR textOrId);

LRESULT notifyPage(Sheet& sheet, int index, UINT code, LPARAM lParam = 0);
// Leaving the current page: false when it refuses (PSN_KILLACTIVE answers TRUE).
bool leavePage(Sheet& sheet);
// Shows a page, made first if need be. A wizard moving by `step` (+1 Next,
// -1 Back) passes over pages whose PSN_SETACTIVE answers -1.
bool showPage(Sheet& sheet, int index, int step = 0);
void finish(Sheet& sheet);
void cancel(Sheet& sheet, bool dismissed);

// The wizard's buttons and messages.
void wizardCommand(Sheet& sheet, WORD id);
LRESULT wizardMessage(Sheet& sheet, UINT message, WPARAM wParam, LPARAM lParam);
void wizardShown(Sheet& sheet, int index);

}  // namespace dx::user
