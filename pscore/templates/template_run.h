// The interpreter of TemplatePrograms.
#pragma once

#include "templates/template_host.h"

#include <string>
#include <string_view>

namespace pscore {

enum class TemplateRunResult {
    Ended,          // TplEnd reached
    ReturnOverrun,  // calls nested deeper than the return stack
    BadLocator,     // a locator outside its region
    BadLoop,        // a loop whose step cannot end it
    WriteFailed,    // the output refused bytes
};

// Runs one program against the settings. A null program does nothing.
TemplateRunResult tplRun(TemplateHost& host, const TemplateItem* program, const TemplateSettings& settings);

// Emits one record as the run would (flags, guards, hex text, resource id).
bool tplEmitRecord(TemplateHost& host, const EmitRecord& record, bool dsc, bool epsOrMacro);

// The run's switches read from the stored settings.
bool tplDscSwitch(const TemplateSettings& settings);
bool tplEpsOrMacro(const TemplateSettings& settings);

// Hex-escaped text: "<" opens a run of hex pairs, ">" closes it; a non-digit
// inside a run counts as 0. length 0 reads up to the NUL.
std::string tplExpandHex(const char* text, DWORD length);

// The DSC guard around records that a printer may refuse. Its close brings
// back the job's own procset dictionary, the EPS one in EPS output.
inline constexpr char kDscGuardOpen[] = "/DSC cdd def { ";
inline constexpr char kDscGuardClose[] =
    "}stopped { cdd DSC lt { ZEL_PS_97 begin }\n{1 1 cdd DSC sub {pop end } for } ifelse } if \n";
inline constexpr char kDscGuardCloseEps[] =
    "}stopped { cdd DSC lt { ZEL_EPS_97 begin }\n{1 1 cdd DSC sub {pop end } for } ifelse } if \n";
inline std::string_view tplDscGuardClose(bool epsOutput) { return epsOutput ? kDscGuardCloseEps : kDscGuardClose; }

}  // namespace pscore
