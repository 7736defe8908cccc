// The generator's device record. One is built per device context and every
// generator function receives it. Its life cycle (enable, reset, disable)
// lives with the PDEV functions; the fields are declared here so that every
// part of the generator works on one record. Process-local pointers keep
// their natural types: nothing of this record crosses a process.
#pragma once

#include "pdev/placement_state.h"
#include "pscore/pdev_prefix.h"
#include "pscore/private_escapes.h"
#include <win/types.h>

namespace pscore {

struct FilterStage;
struct PdlGraphicsState;
struct PdlFontState;
struct PdlHalftoneState;

// Job flags (PdlPdev::flags).
enum PdlJobFlag : DWORD {
    kJobInDocument = 1u << 2,
    kJobNoOutput = 1u << 3,
    kJobDocumentSetupSent = 1u << 14,
    kJobPageOutputBegun = 1u << 15,
    kJobEpsPrinting = 1u << 16,
    kJobAppPostScript = 1u << 19,
    kJobResetInDocument = 1u << 20,
    kJobPostScriptIgnore = 1u << 21,
    kJobPageStarted = 1u << 27,
    kJobPageOutputClosed = 1u << 28,
    kJobAppDataPassed = 1u << 29,
};

// Page flags (PdlPdev::flags2).
enum PdlPageFlag : DWORD {
    kPagePageDeviceQueryArmed = 1u << 0,
    kPageSheetBreakPending = 1u << 1,
    kPageDuplexBreakPending = 1u << 2,
    kPagePathEscapeOpen = 1u << 3,
    kPageClipEscapeState = 1u << 4,
    kPageOutputBegun = 1u << 6,
    kPageDocumentEnding = 1u << 7,
    kPageBegunByTemplate = 1u << 8,
    kPageOverlayFormOpen = 1u << 9,
};

// Output-hooks entry points, in the record's order.
using DrvSplAbortFn = BOOL (*)(HANDLE session) noexcept;
using DrvSplCloseFn = void (*)(HANDLE session) noexcept;
using DrvSplEndDocFn = BOOL (*)(HANDLE session) noexcept;
using DrvSplEndPageFn = BOOL (*)(HANDLE session) noexcept;
using DrvSplStartDocFn = HANDLE (*)(HANDLE printer, DWORD jobId) noexcept;
using DrvSplStartPageFn = BOOL (*)(HANDLE session) noexcept;
using DrvSplWritePrinterFn = BOOL (*)(HANDLE session, void* bytes, DWORD count, DWORD* written) noexcept;

struct OutputHooksBinding {
    LONG fRequested;  // requested; once a library is loaded, it means bound
    void* hLibrary;   // the loaded output-hooks module, null when none
    DrvSplAbortFn pfnAbort;
    DrvSplCloseFn pfnClose;
    DrvSplEndDocFn pfnEndDoc;
    DrvSplEndPageFn pfnEndPage;
    DrvSplStartDocFn pfnStartDoc;
    DrvSplStartPageFn pfnStartPage;
    DrvSplWritePrinterFn pfnWritePrinter;
    HANDLE hSession;
    // Set when record mode was wanted but the hooks could not be bound: the
    // document then goes out as a plain stream, and templates that need the
    // hooks must fail instead of printing a broken job.
    LONG fDocumentLacksHooks;
};

// The 32 KB buffer that the spool record stream is built in.
struct SpoolBuffer {
    DWORD capacity;
    BYTE* base;
    BYTE* currentRecord;  // header of the record being filled
    BYTE* writePointer;
    DWORD dataType;       // SpoolRecordType of data records: always 15
    LONG fRecordMode;     // SpoolRecordMode
    LONG fModelRecordMode;  // the mode decided at init, restored after a document without hooks
    LONG recordSwitches[3];
};

// The page origin of PDLESC_SETPAGEORIGIN.
struct PdlPageOrigin {
    LONG x;
    LONG y;
    LONG fActive;  // an origin translation is in force
};

// PdlPdev::escapeRectFlags: the rectangle of PDLESC_SETPAGERECT and the
// transform of PDLESC_SETPAGETRANSFORM.
enum PdlEscapeRectFlag : DWORD {
    kEscapeRectSet = 0x1,        // a rectangle is kept: the pass-through bracket is wanted
    kEscapeRectIsPage = 0x2,     // it is the whole imageable page
    kEscapeTransformSet = 0x4,   // pageTransform holds a transform
};

// PdlPdev::dwOutputMark after enable: step 0, nothing pending.
inline constexpr DWORD kOutputMarkStart = 0x00FFFFFF;

struct PdlPdev {
    PdlPdevPrefix prefix;

    OutputHooksBinding hooks;

    // N-up and page state.
    LONG iSheetPosition;
    LONG iSheetsCompleted;
    LONG iPagesEmitted;
    LONG iInjectionPage;
    LONG iLastDuplexParity;
    LONG iSheetOrientation;
    LONG fPassThroughStart;
    LONG iPostScriptEscape;  // 0 not yet known, 1 allowed, -1 refused
    LONG iOutputProtocol;    // setting 1111: 0 binary, 1 ASCII, 2 BCP, 3 TBCP
    DWORD filterWords[2];
    FilterStage* pFilterTop;  // the stage the output core writes into
    LONG* pSetupDone;
    void* pInjections;  // an InjectionList made with new, deleted with the record
    LONG fSpecialPassThrough;
    LONG iIdentifyMode;  // -1 unset, 0, 1
    LONG iOutputMode;    // current output mode
    LONG iDefaultOutputMode;  // the mode the formatter's writes ask for
    // The output's kept error: set by the first write of an entry point that
    // fails, it refuses the writes after it until the entry point answers.
    LONG fOutputFailed;
    LONG iOutputScopes;  // entry points in progress on this record

    // Compressed stretches.
    LONG fCompressionAllowed;
    LONG fStretchOpen;
    FilterStage* pStretchMark;

    // Page transform state.
    LONG fPassThroughBracketOpen;
    LONG fBracketingOn;  // the output bracketing switch, set at enable
    LONG fBracketProcsSent;
    PageTransformData pageTransform;  // of PDLESC_SETPAGETRANSFORM
    LONG fIdentityTransform;
    LONG escapeRect[4];  // rectangle of PDLESC_SETPAGERECT
    DWORD escapeRectFlags;  // PdlEscapeRectFlag

    LONG fBinaryTokens;  // iTokenisedPS, taken at StartDoc
    LONG fPageOpen;      // between StartPage and SendPage
    LONG iDsc;           // fDSC of the current template run
    LONG fEpsOrMacroRun; // the current template run is EPS-or-macro

    WORD greyTables[3][256];
    HMODULE hModule;

    DWORD flags;   // PdlJobFlag
    DWORD flags2;  // PdlPageFlag

    HANDLE hEngineDevice;
    HANDLE hSurface;
    HANDLE hPalette;
    WORD iResolution;

    LONG templateModeFlags[3];
    void* pSnapshots;

    SpoolBuffer spool;

    LONG fEndOfSetup;
    LONG fPageHeadWritten;  // the page's DSC comment is out (for the page being begun)
    LONG fDataBracketOpen;  // a "%%BeginData:" is out and waits for its "%%EndData"
    LONG textDownloadThresholds[2];

    // Page counters.
    LONG iPhysicalPage;
    LONG iJobPage;
    LONG iInstructionPage;
    LONG iSavedJobPage;
    LONG iTotalJobPages;
    LONG iTotalPhysicalPages;
    LONG iCopyNumber;
    LONG fInsertedBlankPage;
    COLORREF textColourCache;

    // Begins the page when output is not yet allowed; bound by job and page
    // control. Null: the page cannot begin here and such writes fail.
    BOOL (*pfnBeginPage)(PdlPdev* pdev) noexcept;
    // Writes the pass-through bracket procedures for the kept page rectangle
    // and transform; bound with pfnBeginPage. Null: no bracket can open.
    BOOL (*pfnWriteBracketProcs)(PdlPdev* pdev) noexcept;
    // Opens (open TRUE) or closes the context of the driver's own drawing
    // amid an application's PostScript job; bound with pfnBeginPage. Null:
    // the drawing goes out as it is.
    BOOL (*pfnApplicationDrawing)(PdlPdev* pdev, BOOL open) noexcept;
    LONG fApplicationDrawingOpen;  // that context is open
    LONG fApplicationOwnsProcset;  // the application downloaded the procset (DOWNLOADHEADER) and begins it itself
    LONG fApplicationLineOpen;     // the application's last data did not end its line

    // Job and page control.
    LONG fSetupDone;         // the document setup ran in this document
    LONG fHeaderGuard;       // set while the document setup runs outside a page begin
    LONG fCapturingOutput;   // output goes into the document setup's injections, not the job
    LONG iApplicationPage;   // StartPage calls of the document
    LONG fEncoderSwitch;     // ASCII output without an open compression filter, taken at StartDoc
    LONG fDocumentRefused;   // the document cannot print: nothing more of it goes out

    // Page metrics, set at enable and at each StartDoc: the page rectangle in
    // 1/256 point as the settings orient it (prefix.pageRect holds it in
    // device pixels), and the saved copy, which in landscape exchanges the
    // widths and heights and the left and top margins.
    PdlPageRect pagePoints;
    PdlPageRect savedPagePoints;
    PlacementState placement;  // metrics in 1/256 point, the external-layout answer
    PdlPageOrigin pageOrigin;
    LONG iPathEscapeDepth;  // BEGIN_PATH escapes not yet ended

    // Values taken at enable.
    LONG iPrinterMemory;     // bytes
    LONG iCopyLimit;         // the copy limit of SETCOPYCOUNT
    LONG iCopyCount;
    LONG iScale;             // (dmScale / 100) x 256, 24.8
    LONG iScaledResolution;  // dmScale x resolution / 100
    LONG fPdevSwitch;        // the setting of PsModelRecord word 55 is 0 or absent
    LONG iPercentage;        // PsModelRecord word 57: 0 or -1 read as 100, other negatives as 0
    LONG fDriverQuery38;     // the driver query answered 1 for kind 38
    LONG fDriverQuery41;     // ... and for kind 41
    LONG fTextThresholdsKnown;  // textDownloadThresholds computed for this document
    LONG iDeviceFonts;       // device fonts counted at enable
    DWORD dwOutputMark;      // the text output's mark: step counter and pending characters

    // State owned by the graphics-state, font and halftone code; each is
    // allocated at enable and freed at disable by its owner's functions.
    PdlGraphicsState* pGraphicsState;
    PdlFontState* pFontState;
    PdlHalftoneState* pHalftone;

    DWORD dwMagicEnd;
};

}  // namespace pscore
