// What the tests' UI control core (DXUICORE.DLL) saw of the last property
// sheet it built, and how a test steers it. Its entry 10 hands two fixture
// pages to the common property sheet host; the first shows the copies, and
// on OK a changed count is stored as the real core stores a change.
#pragma once

#include <win/types.h>

namespace ds::test {

inline constexpr int kUiCoreRecordChars = 260;
inline constexpr int kUiCoreMaxCloses = 8;
inline constexpr int kUiCoreCopiesEdit = 1001;  // the first page's copies field

struct UiCoreSheetRecord {
    LONG sheets;       // entry 10 calls
    LONG pagesHanded;  // pages the host accepted in the last call
    LONG readOnly;     // slot 94
    LONG documentSheet;  // slot 91
    WCHAR printerName[kUiCoreRecordChars];   // slot 68
    WCHAR caption[kUiCoreRecordChars];       // slot 69
    WCHAR aboutCaption[kUiCoreRecordChars];  // slot 70
    LONG closeCount;
    LONG closeFinal[kUiCoreMaxCloses];
    LONG closeAnswers[kUiCoreMaxCloses];  // slot 58's answers, in order
    LONG liveContexts;  // page contexts not yet released
    // Entry 9 (add pages) and entry 39 (run an add-on dialog): the calls and
    // the words of the last one, the services table first.
    LONG addPagesCalls;
    UINT_PTR addPagesArgs[10];
    LONG addOnDialogCalls;
    UINT_PTR addOnDialogArgs[6];
};

// Called around each close the core makes of a session (after 0 before the
// close, 1 after it), so that a test can see what one close wrote.
using UiCoreCloseHookFn = void (*)(void* session, LONG final, LONG after) noexcept;

// Exports of DXUICORE.DLL.
using UiCoreRecordFn = UiCoreSheetRecord* (*)() noexcept;  // "dxuiSheetRecord": cleared by "dxuiReset"
using UiCoreResetFn = void (*)(BOOL withSheetEntry) noexcept;  // "dxuiReset": entry 10 present or not, no close hook
using UiCoreSetCloseHookFn = void (*)(UiCoreCloseHookFn hook) noexcept;  // "dxuiSetCloseHook"

}  // namespace ds::test
