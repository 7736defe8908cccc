// The editor's state: the module's part of the AddOnBlock of the watermark
// page or dialog, found through the window property "WATERMRK", and the
// services of the interface DLL the editor and its preview pane call.
#pragma once

#include <settings/host_object.h>
#include <settings/services_table.h>
#include <watermark/watermark_module.h>
#include <win/types.h>

#include <algorithm>

namespace ps {
struct SheetSession;
}

namespace wm {

inline constexpr char16_t kStateProperty[] = u"WATERMRK";

// Controls of the editor's templates.
enum EditorControl : int {
    kPane = 19001, kTextEdit = 19002, kFontButton = 19003, kSizeBar = 19004, kSizeText = 19005,
    kColourButton = 19006, kGreyLabel = 19007, kGreyBar = 19008, kGreyText = 19009, kAngleBar = 19010,
    kAngleText = 19011, kCentreButton = 19012, kList = 19013, kAddButton = 19014, kDeleteButton = 19015,
    kUpdateButton = 19016, kXBar = 19017, kXText = 19018, kYBar = 19019, kYText = 19020,
    kOutlineBox = 19022, kFirstPageBox = 19023, kTransparentBox = 19024, kInchRadio = 19033,
    kMillimetreRadio = 19034, kHelpButtonId = 306,
};

struct WatermarkEditorState {
    WatermarkEditorRecord edit;  // the edited watermark, the INI file name, dirty
    HCURSOR hoverCursor;
    HCURSOR dragCursor;
    LONG fDragEnabled;
    LONG fGreyMode;
    LONG iFrameStyle;
    COLORREF crBackground;
    LONG fSystemBackground;
    COLORREF crBorder;
    LONG fHasBorder;
    COLORREF crShadow;
    LONG fHasShadow;
    LONG fDialogMode;
    LONG fNewMode;
    LONG fYUpwards;
};

// The block size the module asks the UI control core for: the record's
// 1028 bytes, or the whole state where its pointers make it larger.
inline constexpr UINT_PTR kEditorStateBytes = std::max<UINT_PTR>(1028, sizeof(WatermarkEditorState));

// The HostObject kept in the AddOnBlock's header, the word before the part.
inline const ds::HostObject* hostOfState(const WatermarkEditorState* state) {
    return state ? reinterpret_cast<const ds::HostObject* const*>(state)[-1] : nullptr;
}

// The state of a page or dialog window (its "WATERMRK" property).
WatermarkEditorState* wmStateOf(HWND window) noexcept;

// A service slot of the state's HostObject called with machine words; 0
// when the slot is missing.
template <class... Args>
UINT_PTR callService(const ds::HostObject* host, ds::ServicesSlot slot, Args... args) {
    const auto* table = host ? static_cast<const ds::DriverServicesTable*>(host->pServicesTable) : nullptr;
    void* fn = table ? table->at(slot) : nullptr;
    return fn ? reinterpret_cast<UINT_PTR (*)(const ds::HostObject*, Args...)>(fn)(host, args...) : 0;
}

template <class T>
UINT_PTR asWord(T value) {
    return (UINT_PTR)(value);
}

// Slots 100 and 102 through the state.
ps::SheetSession* wmSessionOf(WatermarkEditorState* state) noexcept;
// The settings the editor edits and the WatermarkBlock inside them; null
// without a state or when the module has no entry.
BYTE* wmFindModuleBlocks(const ds::ModuleFuncTable* table, WatermarkEditorState* state, BYTE** devmodePart,
                         BYTE** printerPart, BYTE** systemPart) noexcept;
WatermarkBlock* wmBlockOf(WatermarkEditorState* state) noexcept;
// The settings the after-write hook is given: the session's working copy.
BYTE* wmWorkingOf(WatermarkEditorState* state) noexcept;

// Language string `id` as a number, and as a colour of three
// comma-separated numbers; false for an empty string.
LONG wmLanguageNumber(UINT id) noexcept;
bool wmLanguageColour(UINT id, COLORREF& colour) noexcept;

// Page and dialog handlers.
INT_PTR wmPageDispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int pairCount,
                       const LONG_PTR (*table)[2]) noexcept;
LONG_PTR wmEditorInit(HWND window, WPARAM wParam, LPARAM lParam) noexcept;
void wmFillEditor(HWND window, WatermarkBlock* block, WatermarkEditorState* state, const ds::HostObject* host) noexcept;
LONG_PTR wmEditorCommand(HWND window, int id, HWND control, int notification) noexcept;
LONG_PTR wmEditorHScroll(HWND window, HWND bar, int code, int position) noexcept;
LONG_PTR wmEditorVScroll(HWND window, HWND bar, int code, int position) noexcept;
LONG_PTR wmEditorKillActive(HWND window, HWND sheet) noexcept;
LONG_PTR wmEditorApply(HWND window, HWND sheet, LPARAM notify) noexcept;

// Writes the state as Item<n>; a failure is told in a message box.
BOOL wmStoreItem(HWND window, UINT n, WatermarkEditorState* state, BYTE* working) noexcept;
// Writes the state as a new watermark at the file's next free key (at most
// Item100); its number, or 0 with the failure told in a message box.
UINT wmStoreNewItem(HWND window, WatermarkEditorState* state, BYTE* working) noexcept;

// The editor's shared steps.
void wmShowPosition(HWND window, LONG units, WatermarkEditorState* state) noexcept;
void wmShowAngle(HWND window, int control, LONG angle) noexcept;
void wmFormatFixed(int decimals, LONG value, WCHAR* out) noexcept;
void wmSetChanged(HWND page, LONG flag) noexcept;
// The state's look in the controls: text, angle, position, size and grey.
void wmShowState(HWND window, WatermarkEditorState* state) noexcept;
// Add only when dirty, Update only when dirty and a watermark is chosen.
void wmEnableStoreButtons(HWND window, WatermarkEditorState* state, const WatermarkBlock* block) noexcept;
// The text in the edit empty: nothing to save.
void wmClearDirtyWhenEmpty(WatermarkEditorState* state) noexcept;
// The help file beside the module: string 19050 in place of its file name.
const WCHAR* wmGetHelpFile() noexcept;
// The help table of the page or dialog.
const DWORD* wmHelpTableOf(WatermarkEditorState* state) noexcept;

// The preview pane.
void wmGetPaperGeometry(const ds::HostObject* host, BYTE* settings, SIZE* paper, POINT* offsets) noexcept;
void wmGetCanvasExtent(const ds::HostObject* host, SIZE* out) noexcept;
void wmGetPreviewGeometry(WatermarkEditorState* state, const RECT* client, RECT* page, SIZE* canvas, SIZE* paper,
                          POINT* offsets) noexcept;
// The geometry itself, for a known paper and canvas side.
RECT wmPagePlacement(const RECT& client, SIZE paper, LONG canvasSide) noexcept;
void wmDrawPreview(HDC dc, HWND pane, WatermarkEditorState* state) noexcept;
void wmRedrawPreview(HWND page, WatermarkEditorState* state) noexcept;
// Puts wmPreviewPaneProc in the static's place.
void wmSubclassPane(HWND pane) noexcept;
LRESULT CALLBACK wmPreviewPaneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void wmMoveToCursor(HDC dc, HWND pane, const RECT* page, SIZE paper, WatermarkEditorState* state) noexcept;

}  // namespace wm
