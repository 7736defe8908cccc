// How the generator's bytes leave: the 32 KB spool buffer, record mode, and
// the route to the output hooks or to WritePrinter.
#pragma once

#include "eval/expression_evaluator.h"
#include "pdev/pdl_pdev.h"
#include "pscore/spool_record.h"

namespace pscore {

// The platform calls the spool stream needs, bound by the module (tests bind
// their own).
struct SpoolerServices {
    BOOL (*writePrinter)(HANDLE printer, const void* bytes, DWORD count, DWORD* written) noexcept;
    void* (*loadLibrary)(const WCHAR* path) noexcept;
    void* (*getProcAddress)(void* module, const char* name) noexcept;
    BOOL (*freeLibrary)(void* module) noexcept;
};
// Every entry is set: a table with one missing stops the process here, and
// the stream used before any binding stops it too.
void pdlSetSpoolerServices(const SpoolerServices& services) noexcept;
const SpoolerServices& pdlSpoolerServices() noexcept;

// What the record-mode decision reads from the model: the rule program that
// ModelRecord field 66 points to (null when none) and the file name of
// DependentFileTable entry 14 (null or empty when none).
struct SpoolModelInputs {
    const LONG* recordModeRule;
    const RuleLayout* layout;
    const WCHAR* hooksModuleName;
};

// Allocates the buffer and decides SpoolRecordMode; false without a buffer.
BOOL pdlSpoolInit(PdlPdev* pdev, const SpoolModelInputs& model) noexcept;
void pdlSpoolFree(PdlPdev* pdev) noexcept;

// Sends one buffer on the bound route.
BOOL pdlSpoolWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept;
// Record mode: adds count bytes to the current data record; answers count, 0 on failure.
DWORD pdlSpoolData(PdlPdev* pdev, DWORD count, const BYTE* bytes) noexcept;
BOOL pdlSpoolFlush(PdlPdev* pdev) noexcept;
// A typed record with an optional UTF-16 payload of length bytes; answers the
// payload bytes written. A payload longer than the buffer or than its text
// (including the NUL) is refused with ERROR_INVALID_PARAMETER and writes nothing.
LONG pdlSpoolRecord(PdlPdev* pdev, DWORD type, LONG length, const WCHAR* text) noexcept;
// The device sink's block writer.
BOOL pdlDeviceWrite(PdlPdev* pdev, const BYTE* bytes, DWORD count) noexcept;

}  // namespace pscore
