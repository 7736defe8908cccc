// Slot 18: QUERYESCSUPPORT, then every other escape through its row of the
// table below once the support test let it in.
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include "escapes/escapes.h"
#include "escapes/pass_through_bracket.h"
#include "filters/filter_stage.h"
#include "gstate/graphics_state.h"
#include "jobctl/job_control.h"
#include "output/output_core.h"
#include "spool/spool_stream.h"
#include "lifecycle/host_calls.h"
#include "pdevtemplates/pdev_templates.h"

#include <string>

namespace pscore {
namespace escapes {
namespace {

// The resource number that pageDeviceQuery hands to pdlSendResource.
constexpr WORD kPageDeviceQuery = 20;

// The surface carries the device record in dhpdev. A null surface gives null here, which pdlEscape
// refuses before any handler runs.
PdlPdev* pdevOf(SURFOBJ* surface) { return surface ? reinterpret_cast<PdlPdev*>(surface->dhpdev) : nullptr; }

bool documentOpen(const PdlPdev* pdev) {
    return (pdev->flags & kJobInDocument) && !(pdev->flags2 & kPageDocumentEnding);
}

ULONG copyCount(EscapeCall& call) {
    const std::optional<DWORD> asked = call.in.read<DWORD>(0);
    // The output is optional, but one that is given must hold the whole count. Both tests come
    // before the record changes, so a refused call leaves the old copy count.
    if (!asked || (call.out.given() && !call.out.holds(sizeof(DWORD)))) return invalidEscape(kEscapeFailed);
    const LONG limit = call.pdev->iCopyLimit > 0 ? call.pdev->iCopyLimit : 1;
    const LONG wanted = static_cast<LONG>(*asked);
    // Clamps to 1..limit: with a limit of 99, a request for 150 gives 99 and 0 gives 1. The signed
    // cast turns 0xFFFFFFFF into -1, which also ends as 1.
    const LONG copies = wanted < 1 ? 1 : (wanted > limit ? limit : wanted);
    call.pdev->iCopyCount = copies;
    if (call.out.given()) call.out.put(&copies, sizeof copies);
    return 1;
}

ULONG technology(EscapeCall& call) {
    static constexpr char kName[] = "PostScript";
    // The size includes the terminating NUL, so 11 bytes go out.
    return call.out.put(kName, sizeof kName) ? 1 : invalidEscape(0);
}

// A u16 switch of a job flag.
ULONG flagSwitch(EscapeCall& call, DWORD flag) {
    const std::optional<WORD> on = call.in.read<WORD>(0);
    if (!on) return invalidEscape(0);
    // Any non-zero word sets the flag and zero clears it; other job flags keep their state.
    if (*on) call.pdev->flags |= flag;
    else call.pdev->flags &= ~flag;
    return 1;
}
// Two rows of the table lead here, EPSPRINTING and PDLESC_EPSPRINTING, so both switch the same
// flag.
ULONG epsPrinting(EscapeCall& call) { return flagSwitch(call, kJobEpsPrinting); }
ULONG postScriptIgnore(EscapeCall& call) { return flagSwitch(call, kJobPostScriptIgnore); }

ULONG deviceUnits(EscapeCall& call) {
    if (!call.out.holds(4 * sizeof(FLOAT))) return invalidEscape(0);
    const PdlPageRect& page = call.pdev->prefix.pageRect;
    // The margins read as zero until page output has begun; the same query can therefore answer
    // differently later in the job. Width and height do not depend on it.
    const bool begun = (call.pdev->flags & kJobPageOutputBegun) != 0;
    const FLOAT units[4] = {static_cast<FLOAT>(page.imageableWidth), static_cast<FLOAT>(page.imageableHeight),
                            begun ? static_cast<FLOAT>(page.leftMargin) : 0.0f,
                            begun ? static_cast<FLOAT>(page.topMargin) : 0.0f};
    call.out.put(units, sizeof units);
    return 1;
}

// The path escapes: between BEGIN_PATH and END_PATH the drawing calls
// collect their paths instead of painting them.
ULONG beginPath(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    // Brackets nest, and only the outermost one raises the flag. Two begins answer 1 and 2; the
    // two ends that follow answer 1 and 0, and the flag drops with the last.
    if (++pdev->iPathEscapeDepth == 1) pdev->flags2 |= kPagePathEscapeOpen;
    return static_cast<ULONG>(pdev->iPathEscapeDepth);
}

ULONG endPath(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    // The depth stops at zero: an END_PATH without its BEGIN_PATH answers 0 and cannot make the
    // next beginPath miss the step to 1 that raises the flag.
    if (pdev->iPathEscapeDepth > 0) --pdev->iPathEscapeDepth;
    if (pdev->iPathEscapeDepth == 0) pdev->flags2 &= ~kPagePathEscapeOpen;
    return static_cast<ULONG>(pdev->iPathEscapeDepth);
}

ULONG clipToPath(EscapeCall& call) {
    enum : WORD { kSave = 0, kRestore = 1, kClip = 2 };
    constexpr WORD kWindingRule = 2;
    PdlPdev* pdev = call.pdev;
    // Both words must be present even for save and restore, which do not use the rule.
    const std::optional<WORD> mode = call.in.read<WORD>(0), rule = call.in.read<WORD>(2);
    if (!mode || !rule) return invalidEscape(0);
    // An unknown mode answers 0 before any output, unlike a known mode outside a started page,
    // which writes nothing and answers 1.
    if (*mode > kClip) return 0;
    // The bracket answers 1 whatever it wrote, as the application's own
    // save, restore and clip do; its levels are kept all the same.
    if ((pdev->flags & kJobPageStarted) && !(pdev->flags & kJobPostScriptIgnore)) {
        if (*mode == kSave) pdlSaveState(pdev, TRUE);
        else if (*mode == kRestore) pdlRestoreState(pdev, TRUE);
        else pdlClipOp(pdev, *rule == kWindingRule);
    }
    return 1;
}

ULONG downloadHeader(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const bool eps = settings::iOutputDestination(pdev) == 2 || settings::iMacroMode(pdev) == 1;
    // The explicit lengths count the terminating NUL: 11 bytes for the EPS name, 10 for the other.
    // A plain string_view would drop it from the reply and from the room check below.
    const std::string_view name = eps ? std::string_view("ZEL_EPS_97", 11) : std::string_view("ZEL_PS_97", 10);
    if (!call.out.holds(static_cast<ULONG>(name.size()))) return invalidEscape(0);
    // Only the sending depends on this test; the procset's name is returned either way.
    if (call.surface->hdev && pdev->prefix.iPdevJfMode != kJfRecorded) {
        // In application PostScript mode this first closes a drawing context that is still open.
        // Were the header sent before that, the context's restore would undo the definitions just
        // downloaded.
        pdlApplicationTakesProcset(pdev);
        pdlSendProcsetHeader(pdev, FALSE);
    }
    call.out.put(name.data(), static_cast<ULONG>(name.size()));
    return 1;
}

ULONG identify(EscapeCall& call) {
    const std::optional<DWORD> mode = call.in.read<DWORD>(0);
    if (!mode || *mode > 1) return invalidEscape(0);
    // Only mode 1 needs the PostScript escapes to be allowed; mode 0 can be set regardless. A
    // refusal leaves the earlier mode in place, which featureSetting reads later.
    if (*mode == 1 && !postScriptEscapesAllowed(call.pdev)) return 0;
    call.pdev->iIdentifyMode = static_cast<LONG>(*mode);
    return 1;
}

// Gives the listed numbers the same answer as an escape that has no row.
ULONG noAction(EscapeCall&) { return kEscapeFailed; }

ULONG settingsSize(EscapeCall& call) { return call.pdev->prefix.iSettingsSize; }
// Reads the running counter, which instructionPage and repeat can overwrite, so it need not equal
// the number of pages drawn.
ULONG pageCount(EscapeCall& call) { return static_cast<ULONG>(call.pdev->iJobPage); }

ULONG startPage(EscapeCall& call) {
    // Raised before the page starts, so it is already in place while pdlStartPageOf runs. Unlike
    // sheetValue, this leaves the matching setting alone.
    call.pdev->fInsertedBlankPage = 1;
    return pdlStartPageOf(call.pdev);
}
ULONG sendPage(EscapeCall& call) { return pdlSendPageOf(call.pdev); }

// A DSC comment straight to the filter stack: no page begins for it.
ULONG comment(EscapeCall& call) {
    constexpr ULONG kLongest = 256;
    PdlPdev* pdev = call.pdev;
    // The order decides the answer: outside an open document the escape fails with 0, while inside
    // one a job without output drops the comment and reports 1.
    if (!documentOpen(pdev)) return 0;
    if (pdev->flags & kJobNoOutput) return 1;
    std::string line = "%";
    // Control bytes and DEL are dropped, so a line break in the input cannot end the comment and
    // let the rest run as PostScript. With the leading "%", the input "%A", CR, LF, "B" becomes
    // "%%AB". Input past 256 bytes is cut off.
    for (BYTE b : call.in.all().first(std::min(call.in.size(), kLongest))) {
        if (b >= 0x20 && b != 0x7F) line += static_cast<char>(b);
    }
    line += '\n';
    // Flushing first puts what the filters still hold ahead of the comment in the job.
    BOOL ok = pdlFlushFilters(pdev) &&
              pdlTopWrite(pdev, reinterpret_cast<const BYTE*>(line.data()), static_cast<DWORD>(line.size()));
    return ok ? 1 : 0;
}

// A u32 escape that sets a counter and its system setting.
template <LONG PdlPdev::*Counter, void (*Setter)(const ds::HostObject*, BYTE*, LONG) noexcept>
ULONG setCounter(EscapeCall& call) {
    // The counter and its setter are template arguments, so one body serves both page totals in
    // the table, and the field and the setting get the same value.
    const std::optional<LONG> value = call.in.read<LONG>(0);
    if (!value) return invalidEscape(0);
    call.pdev->*Counter = *value;
    Setter(call.pdev->prefix.pHostObject, call.pdev->prefix.pDevmode, *value);
    return 1;
}

ULONG padFlush(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    if (pdev->flags & kJobNoOutput) return 1;
    // The block is 128 bytes: 3 up to the "%", 123 spaces and 2 line feeds. The leading line break
    // ends an unfinished line, and the "%" makes the spaces a PostScript comment.
    std::string pad = "\r\n%" + std::string(123, ' ') + "\n\n";
    BOOL ok = pdlTopWrite(pdev, reinterpret_cast<const BYTE*>(pad.data()), static_cast<DWORD>(pad.size()));
    // The earlier result stands last so that a failed write does not skip the flushes. The spool
    // is flushed only after the filters have passed their data down to it.
    ok = pdlFlushFilters(pdev) && pdlSpoolFlush(pdev) && ok;
    return ok ? 1 : 0;
}

// The templates' copy of the job page number: a setting, not output. A value
// the record cannot hold leaves it as it was, and the counter itself stands.
void writeJobPage(PdlPdev* pdev) {
    settings::set_iJobPageNumber(pdev->prefix.pHostObject, pdev->prefix.pDevmode, pdev->iJobPage);
}

ULONG instructionPage(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<LONG> n = call.in.read<LONG>(0);
    if (!n) return invalidEscape(0);
    // A non-zero number parks the job page and restarts the count at 0; zero brings it back. From
    // job page 7, a call with 2 saves 7 and sets the page to 0, and a call with 0 then returns to
    // 7. The calls have to come in such pairs.
    if (*n != 0) {
        pdev->iSavedJobPage = pdev->iJobPage;
        pdev->iInstructionPage = *n;
        pdev->iJobPage = 0;
    } else {
        pdev->iJobPage = pdev->iSavedJobPage;
        pdev->iInstructionPage = 0;
        pdev->iSavedJobPage = -1;
    }
    // Both branches end here, so the settings follow the fields on entering and on leaving an
    // instruction page.
    settings::set_iInstructionPageNumber(pdev->prefix.pHostObject, pdev->prefix.pDevmode, pdev->iInstructionPage);
    writeJobPage(pdev);
    return 1;
}

ULONG repeat(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<RepeatData> given = call.in.payload<RepeatData>();
    if (!given) return invalidEscape(0);
    // The counter replaces the job page itself, so pageCount reports it from now on; the repeat
    // number goes to the settings alone.
    pdev->iJobPage = static_cast<LONG>(given->counter);
    settings::set_iRepeatNumber(pdev->prefix.pHostObject, pdev->prefix.pDevmode, static_cast<LONG>(given->repeat));
    writeJobPage(pdev);
    return 1;
}

ULONG sheetValue(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    const std::optional<SheetValueData> given = call.in.payload<SheetValueData>();
    if (!given) return invalidEscape(0);
    const DWORD kind = given->kind;
    const LONG value = static_cast<LONG>(given->value);
    const ds::HostObject* host = pdev->prefix.pHostObject;
    // Each known kind updates both the field and its setting. An unknown kind answers 0 and
    // changes neither.
    if (kind == kSheetCopyNumber) {
        pdev->iCopyNumber = value;
        settings::set_iCopyNumber(host, pdev->prefix.pDevmode, value);
    } else if (kind == kSheetInsertedBlank) {
        pdev->fInsertedBlankPage = value;
        settings::set_iInsertedBlankPage(host, pdev->prefix.pDevmode, value);
    } else {
        return 0;
    }
    return 1;
}

// The first call arms the query; each later one sends the document setup
// (once) and the query's procedure.
ULONG pageDeviceQuery(EscapeCall& call) {
    PdlPdev* pdev = call.pdev;
    // The arming call writes nothing to the job. Since this function does not clear the flag,
    // repeated calls send the procedure again.
    if (!(pdev->flags2 & kPagePageDeviceQueryArmed)) {
        pdev->flags2 |= kPagePageDeviceQueryArmed;
        return 1;
    }
    // The query answers 1 once armed: the application reads the printer's
    // answer from the job's back channel, not from the escape.
    if (!(pdev->flags & kJobDocumentSetupSent)) pdlSendDocumentSetup(pdev);
    pdlSendResource(pdev, kPageDeviceQuery);
    return 1;
}

// The record of the driver query kind 3: the escape as it came.
struct DriverQueryEscape {
    ULONG escape;
    ULONG inSize;
    PVOID in;
    ULONG outSize;
    PVOID out;
    LONG result;
};

ULONG forwardDriverQuery(EscapeCall& call, PVOID in, PVOID out) {
    constexpr LONG kDriverQueryEscape = 3;
    // The result starts at 1, which is what the escape answers if the query leaves that field
    // untouched.
    DriverQueryEscape query{call.escape, call.in.size(), in, call.out.size(), out, 1};
    driverQuery(call.pdev, kDriverQueryEscape, &query);
    return static_cast<ULONG>(query.result);
}

// Both ends of the range belong to it; a row for a single escape repeats its number.
struct EscapeRow {
    ULONG first;
    ULONG last;
    ULONG (*handler)(EscapeCall&);
};

// A row alone does not let an escape in: pdlEscape applies the support test first, except to the
// range it exempts. PDLESC_DRIVERQUERY has no row because its handler needs the raw buffer
// pointers, which EscapeCall's handlers are not passed.
constexpr EscapeRow kEscapeTable[] = {
    {SETCOPYCOUNT, SETCOPYCOUNT, copyCount},
    {PASSTHROUGH, PASSTHROUGH, passThrough},
    {GETTECHNOLOGY, GETTECHNOLOGY, technology},
    {EPSPRINTING, EPSPRINTING, epsPrinting},
    {POSTSCRIPT_DATA, POSTSCRIPT_DATA, passThrough},
    {POSTSCRIPT_IGNORE, POSTSCRIPT_IGNORE, postScriptIgnore},
    {GETDEVICEUNITS, GETDEVICEUNITS, deviceUnits},
    {520, 520, noAction},
    {BEGIN_PATH, BEGIN_PATH, beginPath},
    {CLIP_TO_PATH, CLIP_TO_PATH, clipToPath},
    {END_PATH, END_PATH, endPath},
    {DOWNLOADHEADER, DOWNLOADHEADER, downloadHeader},
    {POSTSCRIPT_PASSTHROUGH, POSTSCRIPT_PASSTHROUGH, passThrough},
    {POSTSCRIPT_IDENTIFY, POSTSCRIPT_IDENTIFY, identify},
    {POSTSCRIPT_INJECTION, POSTSCRIPT_INJECTION, postScriptInjection},
    {GET_PS_FEATURESETTING, GET_PS_FEATURESETTING, featureSetting},
    {4565, 4567, noAction},
    {SPCLPASSTHROUGH2, SPCLPASSTHROUGH2, specialPassThrough},
    {PDLESC_GETSETTINGS, PDLESC_GETSETTINGS, getSettings},
    {PDLESC_SETSETTINGS, PDLESC_SETSETTINGS, setSettings},
    {PDLESC_GETSETTINGSSIZE, PDLESC_GETSETTINGSSIZE, settingsSize},
    {PDLESC_GETPAGECOUNT, PDLESC_GETPAGECOUNT, pageCount},
    {PDLESC_WATERMARKMODE, PDLESC_WATERMARKMODE, watermarkMode},
    {PDLESC_SETPAGEORIGIN, PDLESC_SETPAGEORIGIN, setPageOrigin},
    {PDLESC_STARTPAGE, PDLESC_STARTPAGE, startPage},
    {PDLESC_SENDPAGE, PDLESC_SENDPAGE, sendPage},
    {PDLESC_COMMENT, PDLESC_COMMENT, comment},
    {PDLESC_SETTOTALPHYSICALPAGES, PDLESC_SETTOTALPHYSICALPAGES,
     setCounter<&PdlPdev::iTotalPhysicalPages, settings::set_iTotalPhysicalPages>},
    {PDLESC_SETTOTALJOBPAGES, PDLESC_SETTOTALJOBPAGES,
     setCounter<&PdlPdev::iTotalJobPages, settings::set_iTotalJobPages>},
    {PDLESC_PADFLUSH, PDLESC_PADFLUSH, padFlush},
    {PDLESC_SETINSTRUCTIONPAGE, PDLESC_SETINSTRUCTIONPAGE, instructionPage},
    {PDLESC_SETREPEAT, PDLESC_SETREPEAT, repeat},
    {PDLESC_SETSHEETVALUE, PDLESC_SETSHEETVALUE, sheetValue},
    {PDLESC_SETPAGERECT, PDLESC_SETPAGERECT, setPageRectangle},
    {PDLESC_SETPAGETRANSFORM, PDLESC_SETPAGETRANSFORM, setPageTransform},
    {PDLESC_PAGEDEVICEQUERY, PDLESC_PAGEDEVICEQUERY, pageDeviceQuery},
    {PDLESC_EPSPRINTING, PDLESC_EPSPRINTING, epsPrinting},
};

const EscapeRow* rowOf(ULONG escape) {
    // The first matching row wins, so overlapping ranges would hide the later one.
    for (const EscapeRow& row : kEscapeTable) {
        if (escape >= row.first && escape <= row.last) return &row;
    }
    return nullptr;
}

}  // namespace
}  // namespace escapes

// Control passes from the device record to the support query, the support test, the driver query
// and last the table. An escape that gets through the test but has no row answers kEscapeFailed.
extern "C" ULONG pdlEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize,
                           PVOID out) noexcept {
    using namespace escapes;
    PdlPdev* pdev = pdevOf(surface);
    if (!pdev) return invalidEscape(0);
    // Each escape answers as its own row says, not through the scope: the
    // rows that ignore a write's answer answer 1 whatever was written (the
    // page origin, the clip bracket, the page-device query, the watermark's
    // end), and some write under the no-output flag, where every write is
    // refused. The scope keeps no failure past the call.
    const OutputScope output(pdev);
    EscapeCall call{pdev, surface, escape, EscapeInput(in, inSize), EscapeOutput(out, outSize)};
    // Answered ahead of the support test, as the number to be tested is the one in the input, not
    // this escape's own.
    if (escape == QUERYESCSUPPORT) {
        const std::optional<WORD> asked = call.in.read<WORD>(0);
        return asked ? queryEscapeSupport(pdev, *asked) : invalidEscape(0);
    }
    // These escapes skip the support test, so they run even where a support query would not report
    // them. The range goes by number: an escape numbered between the two ends is exempt as well.
    const bool runsUnreported = escape >= PDLESC_SETPAGEORIGIN && escape <= PDLESC_COMMENT;
    if (!runsUnreported && !escapeSupported(pdev, escape)) return kEscapeFailed;
    if (escape == PDLESC_DRIVERQUERY) return forwardDriverQuery(call, in, out);
    const EscapeRow* row = rowOf(escape);
    return row ? row->handler(call) : kEscapeFailed;
}

}  // namespace pscore
