// Making the editor's state when the page or dialog is created, and
// filling its controls from the store and the job's WatermarkBlock.
#include "editor/editor_state.h"

#include "module/page_descriptions.h"
#include "params/model_params.h"
#include "params/module_state.h"
#include "store/ini_location.h"
#include "store/watermark_store.h"

#include <controls/item_records.h>
#include <propsheets/sheet_session.h>
#include <win/prsht.h>
#include <win/resources.h>
#include <win/user_controls.h>
#include <win/user_dialogs.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

namespace wm {
namespace {

// Builds the editor's state from the window's creation parameter, hangs it on the window as a
// property, and reads the language strings that set cursors, frame and colours. wmEditorInit does
// this for a page (mode 0) and for a dialog (mode 1), but fills the controls itself only for a
// dialog. wmFillEditor loads the chosen watermark into state->edit and sets the controls from that
// record and from the job's block. The grey flag and the INI name must be in the state before the
// filling, which tests both.
constexpr UINT kDragString = 19051;
constexpr UINT kGreyModeString = 19053;
constexpr UINT kFrameStyleString = 19054;
constexpr UINT kBackgroundString = 19055;
constexpr UINT kBorderString = 19056;
constexpr UINT kShadowString = 19057;
constexpr UINT kModeString = 19058;
constexpr UINT kYUpwardsString = 19060;
constexpr WORD kHoverCursor = 19000;
constexpr WORD kDragCursor = 19001;

// The HostObject in the first word of the record `record` points at.
const ds::HostObject* hostIn(const void* record) {
    return record ? *static_cast<const ds::HostObject* const*>(record) : nullptr;
}

// The service allocates the state and ties it to the window. A null host or an empty slot makes
// callService return 0, so the result is null and the caller must check it.
WatermarkEditorState* createState(HWND window, LONG mode, LPARAM lParam) {
    const ds::HostObject* host = nullptr;
    ds::ServicesSlot slot = ds::ServicesSlot::piCreateAddOnPage;
    // A page gets its PROPSHEETPAGEW in lParam and the record hangs one level deeper, in that
    // structure's own lParam; a dialog gets the record directly. Mixing the two would read the
    // host from the wrong memory.
    if (mode == 0) {
        const auto* creation = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        host = creation ? hostIn(reinterpret_cast<const void*>(creation->lParam)) : nullptr;
    } else {
        host = hostIn(reinterpret_cast<const void*>(lParam));
        slot = ds::ServicesSlot::piCreateAddOnDialog;
    }
    return reinterpret_cast<WatermarkEditorState*>(callService(host, slot, asWord(window), kEditorStateBytes,
                                                               asWord(wmInstance()), asWord(wmLanguage())));
}

void readLook(WatermarkEditorState* state) {
    state->fDragEnabled = wmLanguageNumber(kDragString);
    // The cursors are loaded only for the exact value 1, so other code must test fDragEnabled
    // before it uses them.
    if (state->fDragEnabled == 1) {
        state->hoverCursor = LoadCursorW(wmLanguage(), MAKEINTRESOURCEW(kHoverCursor));
        state->dragCursor = LoadCursorW(wmLanguage(), MAKEINTRESOURCEW(kDragCursor));
    }
    state->fGreyMode = wmLanguageNumber(kGreyModeString);
    state->iFrameStyle = wmLanguageNumber(kFrameStyleString);
    // An empty colour string makes wmLanguageColour return false. For the background that selects
    // the system colour, hence the reversed flag; for border and shadow it means there is none.
    state->fSystemBackground = wmLanguageColour(kBackgroundString, state->crBackground) ? 0 : 1;
    state->fHasBorder = wmLanguageColour(kBorderString, state->crBorder) ? 1 : 0;
    state->fHasShadow = wmLanguageColour(kShadowString, state->crShadow) ? 1 : 0;
    state->fYUpwards = wmLanguageNumber(kYUpwardsString);
}

void enable(HWND window, int id, bool on) {
    if (HWND c = GetDlgItem(window, id)) EnableWindow(c, on);
}

void show(HWND window, int id, bool on) {
    if (HWND c = GetDlgItem(window, id)) {
        ShowWindow(c, on ? SW_SHOW : SW_HIDE);
        EnableWindow(c, on);
    }
}

void setBar(HWND window, int id, LONG low, LONG high, LONG position) {
    HWND bar = GetDlgItem(window, id);
    if (bar == nullptr) return;
    // The range is set without a redraw because SetScrollPos repaints the bar right after, so it
    // is drawn once with both values in place.
    SetScrollRange(bar, SB_CTL, low, high, FALSE);
    SetScrollPos(bar, SB_CTL, position, TRUE);
}

void readChosen(HWND window, WatermarkBlock* block, WatermarkEditorState* state, const ds::HostObject* host) {
    HWND list = GetDlgItem(window, kList);
    const LONG chosen = block ? block->iSelected : 0;
    if (list != nullptr) {
        wmFillWatermarkList(list, host);
        const LONG count = static_cast<LONG>(SendMessageW(list, CB_GETCOUNT, 0, 0));
        // The job may name an entry the list no longer has, so the index is held to the last one:
        // 7 chosen with 4 entries gives 3. An empty list gives -1, which the next line raises to
        // 0.
        LONG k = chosen < count - 1 ? chosen : count - 1;
        if (k < 0) k = 0;
        wmReadItem(static_cast<UINT>(k), state->edit, host, state->fGreyMode);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(k), 0);
    } else {
        // Without a list there is nothing to hold the index against: a dialog for a new watermark
        // starts from entry 0, others from the job's choice.
        wmReadItem(static_cast<UINT>(state->fNewMode ? 0 : chosen), state->edit, host, state->fGreyMode);
    }
}

void showOptions(HWND window, const WatermarkBlock& block) {
    if (GetDlgItem(window, kOutlineBox)) {
        CheckDlgButton(window, kOutlineBox, block.fOutline ? BST_CHECKED : BST_UNCHECKED);
        // Outline and transparent exclude each other, so a checked box greys the other one. If a
        // block has both set to 1, the transparent branch runs last and leaves the outline box
        // disabled.
        if (block.fOutline == 1) {
            enable(window, kTransparentBox, false);
            enable(window, kOutlineBox, true);
        }
    }
    if (GetDlgItem(window, kTransparentBox)) {
        CheckDlgButton(window, kTransparentBox, block.fTransparent ? BST_CHECKED : BST_UNCHECKED);
        if (block.fTransparent == 1) {
            enable(window, kOutlineBox, false);
            enable(window, kTransparentBox, true);
        }
    }
    if (GetDlgItem(window, kFirstPageBox))
        CheckDlgButton(window, kFirstPageBox, block.fFirstPageOnly ? BST_CHECKED : BST_UNCHECKED);
    if (GetDlgItem(window, kInchRadio))
        CheckDlgButton(window, kInchRadio, block.iPositionUnits == 0 ? BST_CHECKED : BST_UNCHECKED);
    if (GetDlgItem(window, kMillimetreRadio))
        CheckDlgButton(window, kMillimetreRadio, block.iPositionUnits != 0 ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

// Returns 1 on each path, also when no state could be made; the window then has no property from
// here, and handlers that look the state up must cope with null.
LONG_PTR wmEditorInit(HWND window, WPARAM, LPARAM lParam) noexcept {
    const LONG mode = wmLanguageNumber(kModeString);
    if (mode != 0 && mode != 1) return 1;
    WatermarkEditorState* state = createState(window, mode, lParam);
    if (state == nullptr) return 1;
    SetPropW(window, kStateProperty, state);
    state->fDialogMode = mode;
    if (mode == 1) {
        const auto* d = reinterpret_cast<const uic::PageDescription*>(
            callService(hostOfState(state), ds::ServicesSlot::piGetAddOnPageDescription, asWord(state)));
        // Only the template tells a new watermark from an existing one; a missing description
        // counts as existing.
        state->fNewMode = d && d->templateId == kNewDialogTemplate ? 1 : 0;
    }
    readLook(state);
    if (HWND pane = GetDlgItem(window, kPane)) wmSubclassPane(pane);
    const ds::HostObject* host = hostOfState(state);
    wmGetIniName(wmLanguage(), state->edit.szIniName, kIniNameChars, host, nullptr);
    // The block is looked up through the state, so this has to come after the state is created. It
    // may be null, and wmFillEditor then shows the default block.
    if (mode == 1) wmFillEditor(window, wmBlockOf(state), state, host);
    return 1;
}

void wmFillEditor(HWND window, WatermarkBlock* block, WatermarkEditorState* state, const ds::HostObject* host) noexcept {
    if (state == nullptr) return;
    RECT client{};
    if (HWND pane = GetDlgItem(window, kPane)) GetClientRect(pane, &client);
    SIZE paper{};
    wmGetPreviewGeometry(state, &client, nullptr, nullptr, &paper, nullptr);
    // Must come before the controls are set: it fills state->edit, and the reference e below reads
    // that same record.
    readChosen(window, block, state, host);
    SendDlgItemMessageW(window, kTextEdit, EM_LIMITTEXT, static_cast<WPARAM>(wmGetTextLimit(host)), 0);
    const WatermarkEditorRecord& e = state->edit;
    SetDlgItemTextW(window, kTextEdit, e.szText);
    // Angles are stored in tenths of a degree without a sign, while the bar runs from -90 to 90.
    // So 450 shows as 45, and 3150 becomes -450 and shows as -45.
    setBar(window, kAngleBar, -90, 90, (e.iAngle > 900 ? e.iAngle - 3600 : e.iAngle) / 10);
    wmShowAngle(window, kAngleText, e.iAngle);
    setBar(window, kSizeBar, 6, wmGetSizeLimit(host), e.iSize);
    SetDlgItemInt(window, kSizeText, static_cast<UINT>(e.iSize), TRUE);
    // The position is kept in hundredths of the paper's units, measured from the middle, so the
    // bar spans half the paper each way and takes x / 100. wmEditorHScroll relies on the same
    // scale.
    setBar(window, kXBar, -(paper.cx / 2), paper.cx / 2, e.x / 100);
    setBar(window, kYBar, -(paper.cy / 2), paper.cy / 2, e.y / 100);
    const WatermarkBlock shown = block ? *block : kDefaultWatermarkBlock;
    wmShowPosition(window, shown.iPositionUnits, state);
    if (state->fDialogMode == 0) {
        wmEnableStoreButtons(window, state, block);
        enable(window, kDeleteButton, shown.iSelected != 0);
    }
    showOptions(window, shown);
    if (state->fGreyMode) {
        setBar(window, kGreyBar, 0, 255, e.iRed);
        SetDlgItemInt(window, kGreyText, static_cast<UINT>(e.iRed), TRUE);
        show(window, kColourButton, false);
        for (int id : {kGreyLabel, kGreyBar, kGreyText}) enable(window, id, true);
        // Grey has one level for all three parts; red is taken as that level and copied, so the
        // record matches what the bar shows.
        state->edit.iGreen = state->edit.iBlue = state->edit.iRed;
    } else {
        for (int id : {kGreyLabel, kGreyBar, kGreyText}) show(window, id, false);
        enable(window, kColourButton, true);
    }
    const ps::SheetSession* session = wmSessionOf(state);
    // Stays last, since earlier steps enable single controls again. Without an INI file or in a
    // read-only session the whole id range is disabled; ids in the range that have no control are
    // skipped by enable.
    if (state->edit.szIniName[0] == 0 || (session && session->fReadOnly))
        for (int id = kPane; id <= kMillimetreRadio; ++id) enable(window, id, false);
}

}  // namespace wm
