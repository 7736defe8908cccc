// ADDONFIX.DLL, the add-on module of the add-on tests: it adds one page
// through the services' add-pages slot and runs its dialogs through the
// run-dialog slot, the way the watermark module does, and notes what it
// heard for the tests to read.
#pragma once

#include <win/types.h>

namespace addonfix {

inline constexpr LONG kPageTemplate = 100;
inline constexpr INT kStampBox = 110;       // an auto check box on the page
inline constexpr LONG kDialogTemplate = 200;
inline constexpr LONG kSharedTemplate = 300;  // the tests' program has a template 300 too
inline constexpr INT kOwnControl = 310;       // only in the module's template 300
inline constexpr INT kProgramControl = 390;   // only in the program's template 300
inline constexpr DWORD kStampOffset = 40;     // the byte offset of the module's setting
inline constexpr SIZE_T kPartSize = 100;
inline constexpr int kMessageLog = 512;

struct Log {
    int messages;
    UINT message[kMessageLog];   // what the page procedure heard, in order
    BOOL controlsAtInit;         // the check box stood at WM_INITDIALOG
    const void* hostAtInit;      // read through the creation record's lParam
    void* part;                  // the page's block
    void* linkAtDestroy;         // the page link when the module heard WM_DESTROY
    int destroys;
    int dialogs;                 // WM_INITDIALOG of a dialog
    const void* dialogHost;
    void* dialogPart;
    BOOL ownControl, programControl;
    void* dialogLinkAtDestroy;   // the dialog link when the module heard WM_DESTROY
    LONG_PTR dialogResult;
};

// Exports: the log; the add-pages call of the road (slot 50) for a
// HostObject and its session; a dialog of the module's over `owner`.
using LogFn = Log* (*)() noexcept;
using AddPagesFn = UINT_PTR (*)(const void* host, void* session) noexcept;
using RunDialogFn = LONG_PTR (*)(const void* host, HWND owner, LONG templateId) noexcept;

}  // namespace addonfix
