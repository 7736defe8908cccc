// The one write path of the generator: it begins the page when output is not
// yet allowed, switches the output mode that brackets application PostScript,
// and hands the bytes to the top of the output filter stack.
#pragma once

#include "pdev/pdl_pdev.h"

namespace pscore {

enum OutputMode : LONG {
    kModeGenerator = 0,
    kModeApplication = 1,
    kModePathInApplication = 2,
    kModeTransformReset = 3,
    kModeKeep = -1,
};

inline constexpr DWORD kWriteDevSkipInEpsOrMacro = 0x400;

// Every write below keeps its failure on the record (PdlPdev::fOutputFailed)
// and refuses to write while one is kept, so a writer need not check each
// call: its entry point answers the kept failure once, through an
// OutputScope. The writes still answer false when they fail or are refused.
BOOL pdlWrite(PdlPdev* pdev, const void* bytes, DWORD count, LONG mode) noexcept;
BOOL pdlWriteString(PdlPdev* pdev, const char* text, LONG mode) noexcept;
// Keeps a failure that comes before pdlWrite (the formatter's buffer that
// cannot be had) as pdlWrite keeps its own.
inline void pdlKeepOutputFailure(PdlPdev* pdev) { pdev->fOutputFailed = 1; }
// No write of the entry point in progress has failed.
inline bool pdlOutputOk(const PdlPdev* pdev) { return pdev->fOutputFailed == 0; }

// The output of one entry point: the outermost scope on a record starts and
// leaves it with no failure kept, so that a failure never outlives the call
// it happened in; nested entry points share their caller's.
class OutputScope {
public:
    explicit OutputScope(PdlPdev* pdev) noexcept : pdev_(pdev) {
        if (pdev_ && pdev_->iOutputScopes++ == 0) pdev_->fOutputFailed = 0;
    }
    ~OutputScope() {
        if (pdev_ && --pdev_->iOutputScopes == 0) pdev_->fOutputFailed = 0;
    }
    OutputScope(const OutputScope&) = delete;
    OutputScope& operator=(const OutputScope&) = delete;

    // The entry point's answer: failure once a write failed, else result.
    template <typename T>
    T answer(T result, T failure) const {
        return pdev_ && !pdlOutputOk(pdev_) ? failure : result;
    }
    BOOL answer(BOOL result) const { return answer<BOOL>(result, FALSE); }

private:
    PdlPdev* pdev_;
};

// Switches the output mode, emitting the bracket and document comments.
BOOL pdlSetOutputMode(PdlPdev* pdev, LONG mode) noexcept;
// Begins the page when neither page output nor document ending is flagged.
BOOL pdlEnsurePageBegun(PdlPdev* pdev) noexcept;

// _pdlWriteDev@16.
extern "C" BOOL pdlWriteDev(PdlPdev* pdev, DWORD flags, const void* buffer, DWORD count) noexcept;

// Two upper-case digits a byte, in lines of 128 characters; no line end after the last.
BOOL pdlWriteHex(PdlPdev* pdev, const BYTE* bytes, DWORD count, LONG mode) noexcept;

// Unit conversions of the drawing code: lengths in 1/256 point.
LONG pdlToDevice(LONG length, LONG dpi) noexcept;
LONG pdlToMicrometres(LONG length) noexcept;
LONG pdlFromModelUnits(LONG value, LONG unitsPerInch) noexcept;
// The resolution lengths convert at: 72 in EPS mode without the special pass-through.
LONG pdlEffectiveResolution(const PdlPdev* pdev) noexcept;

}  // namespace pscore
