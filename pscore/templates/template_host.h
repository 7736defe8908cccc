// What a template run acts on: the output, the computed fragments, procsets,
// injections, spool records and the model's own hooks. The device record
// implements it; tests implement it over a string.
#pragma once

#include "templates/template_program.h"

#include <span>

namespace pscore {

// One settings buffer a run reads: the whole buffer, bounded by its size.
struct TemplateSettings {
    BYTE* buffer;
    DWORD size;
};

class TemplateHost {
public:
    virtual ~TemplateHost() = default;

    // Writes bytes in the default output mode; false when the write failed.
    virtual bool write(const char* bytes, DWORD count) = 0;
    virtual bool sendProcset(WORD id) = 0;
    virtual bool fragment(DWORD number, const TemplateSettings& settings) = 0;
    // The rule's value against these settings and the second copy.
    virtual LONG evalRule(const LONG* rule, const TemplateSettings& settings) = 0;
    // Emits the application's injections with that id; answers whether any
    // with that id exists (also one skipped for its page).
    virtual bool injection(DWORD id) = 0;
    virtual void modelAction(const TemplateSettings& settings, DWORD code, DWORD flag) = 0;
    virtual void moduleCall(const TemplateSettings& settings, const ModuleCallOperand& call) = 0;
    // Sub-program 0-5, or null.
    virtual const TemplateItem* subProgram(DWORD number) = 0;
    // A spool record item, with the UTF-16 text its locator names (or empty).
    // runSubList runs the item's sub-list against the given settings.
    virtual bool spoolRecord(const TemplateSettings& settings, const SpoolRecordOperand& record,
                             std::span<const WCHAR> text) = 0;
    virtual void modeFlag(DWORD n) = 0;
    // The device record's bytes (locator kind 0) and run texts (kind 4).
    virtual std::span<BYTE> pdevBytes() = 0;
    virtual std::span<const char> runText(LONG which) = 0;
};

}  // namespace pscore
