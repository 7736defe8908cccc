// jfEscape: every printer escape of a recorded job is answered here,
// recorded for the player, or passed to the generator.
#include "job/document_recording.h"
#include "job/finishing_settings.h"
#include "text/font_records.h"
#include "job/journal_output.h"
#include "job/pdev_access.h"
#include "job/recorder_entries.h"
#include "text/recorder_escapes.h"

#include <finishing/private_heap.h>
#include <journal/job_finishing_config.h>
#include <pscore/settings_blob.h>
#include <win/errors.h>

#include <algorithm>
#include <cstring>

namespace jf {
namespace {

// Recorded as the generator reads it.
constexpr ULONG kWatermarkModeBytes = journal::fixedSize<pscore::WatermarkModeData>();
constexpr ULONG kEpsFlagBytes = 2;
constexpr ULONG kClipModeBytes = 4;
constexpr ULONG kPassThroughCountBytes = 2;
constexpr ULONG kSpecialCountAt = 4;
constexpr ULONG kSpecialHeadBytes = 6;

// ---- private escapes -------------------------------------------------------

ULONG getSettings(const EscapeCall& call) {
    const pscore::PdlPdevPrefix& p = *call.pdev;
    if (call.out != nullptr && p.pDevmode != nullptr)
        std::memcpy(call.out, p.pDevmode, std::min(call.outSize, p.iSettingsSize));
    return 1;
}

// The blob replaces the live settings only when it is one of this PDEV's own.
ULONG setSettings(const EscapeCall& call) {
    pscore::PdlPdevPrefix& p = *call.pdev;
    const ULONG size = std::min(call.inSize, p.iSettingsSize);
    if (call.in == nullptr || !pscore::isOwnSettingsBuffer(p, {call.in, size})) return refused(0);
    std::memcpy(p.pDevmode, call.in, size);
    return 1;
}

ULONG watermarkMode(const EscapeCall& call) {
    if (call.in == nullptr || call.inSize < kWatermarkModeBytes) return refused(kEscapeNotHandled);
    recordEscape(call.pdev, *call.state, pscore::PDLESC_WATERMARKMODE, call.in, kWatermarkModeBytes);
    return 1;
}

// The printer's device fonts, which TrueType fonts of the same face need not be embedded for.
ULONG setDeviceFonts(const EscapeCall& call) {
    JfJobState& state = *call.state;
    const DWORD count = call.in != nullptr ? static_cast<DWORD>(call.inSize / kDeviceFontEntryBytes) : 0;
    BYTE* copy = nullptr;
    if (count != 0) {
        copy = static_cast<BYTE*>(jfHeapAlloc(std::size_t{count} * kDeviceFontEntryBytes));
        if (copy == nullptr) {
            SetLastError(ERROR_OUTOFMEMORY);
            return 0;
        }
        std::memcpy(copy, call.in, std::size_t{count} * kDeviceFontEntryBytes);
    }
    if (state.deviceFonts != nullptr) jfHeapFree(state.deviceFonts);
    state.deviceFonts = copy;
    state.deviceFontCount = count;
    return 1;
}

void writePageCounters(const EscapeCall& call) {
    const pscore::PdlPdevPrefix& p = *call.pdev;
    const JfJobState& state = *call.state;
    jfSetInstructionPageNumber(p.pHostObject, p.pDevmode, state.instructionPage);
    jfSetJobPageNumber(p.pHostObject, p.pDevmode, state.jobPage);
    jfSetPhysicalPageNumber(p.pHostObject, p.pDevmode, state.physicalPage);
}

// Ends an instruction page; with a count, that many pages before it are
// held back as instruction pages and the job's pages count from after them.
ULONG sendInstructionPage(const EscapeCall& call) {
    std::optional<DWORD> held;
    if (call.in != nullptr && call.inSize != 0) {
        held = call.read<DWORD>(0);
        if (!held) return refused(kEscapeNotHandled);
    }
    jfSendPage(call.surface);
    if (held) {
        JfJobState& state = *call.state;
        state.jobPage = state.jobPage > *held ? state.jobPage - *held : 0;
        state.instructionPage = *held;
        state.config.put<BYTE>(journal::cfg::kInstructionPages, static_cast<BYTE>(*held));
        writePageCounters(call);
    }
    return 0;
}

ULONG setFileMode(const EscapeCall& call) {
    // The journal goes one way for its whole life.
    if (call.state->flags & kDocumentRunning) return refused(0);
    if (call.inSize == sizeof(DWORD))
        if (const std::optional<DWORD> mode = call.read<DWORD>(0)) call.state->fileMode = *mode;
    return 1;
}

bool privateEscape(const EscapeCall& call, ULONG& answer) {
    pscore::PdlPdevPrefix& p = *call.pdev;
    switch (call.escape) {
    case pscore::PDLESC_GETSETTINGS: answer = getSettings(call); return true;
    case pscore::PDLESC_SETSETTINGS: answer = setSettings(call); return true;
    case pscore::PDLESC_GETSETTINGSSIZE:
        answer = p.pHostObject != nullptr ? p.pHostObject->iSettingsSize : 0;
        return true;
    case JFESC_CANCEL: p.fCancelled = 1, answer = 1; return true;
    case pscore::PDLESC_GETPAGECOUNT: answer = call.state->physicalPage; return true;
    case pscore::PDLESC_WATERMARKMODE: answer = watermarkMode(call); return true;
    case JFESC_DEVICEFONTS: answer = setDeviceFonts(call); return true;
    case JFESC_GETJOURNALPATH: answer = getJobDatumEscape(call, kDatumJournalPath); return true;
    case JFESC_SETJOURNALPATH: answer = setJobDatumEscape(call, kDatumJournalPath); return true;
    case JFESC_GETOUTPUTPORT: answer = getJobDatumEscape(call, kDatumOutputName); return true;
    case JFESC_SETOUTPUTPORT: answer = setJobDatumEscape(call, kDatumOutputName); return true;
    case JFESC_GETDOCNAME: answer = getJobDatumEscape(call, kDatumDocumentName); return true;
    case JFESC_SETDOCNAME: answer = setJobDatumEscape(call, kDatumDocumentName); return true;
    case JFESC_GETDEVICENAME: answer = getJobDatumEscape(call, kDatumPrinterName); return true;
    case JFESC_SETDEVICENAME: answer = setJobDatumEscape(call, kDatumPrinterName); return true;
    case JFESC_STARTPAGE: jfStartPage(call.surface), answer = 0; return true;
    case JFESC_SENDPAGE: answer = sendInstructionPage(call); return true;
    case JFESC_SETFILEMODE: answer = setFileMode(call); return true;
    case pscore::PDLESC_DRIVERQUERY: answer = generatorEscape(call); return true;
    default: return false;
    }
}

// ---- standard escapes ------------------------------------------------------

// The first bytes of the input recorded; -1 when the input is shorter.
ULONG recordInput(const EscapeCall& call, ULONG bytes, ULONG answer) {
    if (bytes != 0 && (call.in == nullptr || call.inSize < bytes)) return refused(kEscapeNotHandled);
    recordEscape(call.pdev, *call.state, static_cast<WORD>(call.escape), call.in, bytes);
    return answer;
}

// {u16 n, n bytes}, recorded whole; the journal starts here when no page did.
ULONG passThrough(const EscapeCall& call) {
    const std::optional<WORD> count = call.read<WORD>(0);
    if (!count || call.inSize - kPassThroughCountBytes < *count) return refused(kEscapeNotHandled);
    if (!(call.state->flags & kDocumentRunning)) startJournal(call.pdev, true);
    recordInput(call, *count + kPassThroughCountBytes, 0);
    return *count;
}

// {4 bytes, u16 m at byte 4, m bytes}, recorded whole.
ULONG specialPassThrough(const EscapeCall& call) {
    const std::optional<WORD> count = call.read<WORD>(kSpecialCountAt);
    if (!count || call.inSize - kSpecialHeadBytes < *count) return refused(kEscapeNotHandled);
    const ULONG bytes = *count + kSpecialHeadBytes;
    return recordInput(call, bytes, bytes);
}

// A standard escape that passed the support check.
ULONG standardEscape(const EscapeCall& call) {
    switch (call.escape) {
    case SETCOPYCOUNT: return setCopyCount(call);
    case PASSTHROUGH:
    case POSTSCRIPT_DATA:
    case POSTSCRIPT_PASSTHROUGH: return passThrough(call);
    case EPSPRINTING:
    case POSTSCRIPT_IGNORE:
    case pscore::PDLESC_EPSPRINTING: return recordInput(call, kEpsFlagBytes, 1);
    case BEGIN_PATH:
    case END_PATH: return recordInput(call, 0, 1);
    case CLIP_TO_PATH: return recordInput(call, kClipModeBytes, 1);
    case DOWNLOADHEADER:
        recordInput(call, 0, 0);
        return generatorEscape(call);
    case POSTSCRIPT_IDENTIFY:
        recordInput(call, call.inSize, 0);
        return generatorEscape(call);
    case SPCLPASSTHROUGH2: return specialPassThrough(call);
    default: return generatorEscape(call);  // GETTECHNOLOGY, GET_PS_FEATURESETTING
    }
}

}  // namespace
}  // namespace jf

extern "C" ULONG jfEscape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) noexcept {
    pscore::PdlPdevPrefix* p = surface != nullptr ? jf::prefixOf(surface->dhpdev) : nullptr;
    jf::JfJobState* state = jf::jobStateOf(p);
    if (state == nullptr) return jf::refused(0);
    const jf::EscapeCall call{surface,
                              p,
                              state,
                              escape,
                              in != nullptr ? inSize : 0,
                              static_cast<const BYTE*>(in),
                              out != nullptr ? outSize : 0,
                              static_cast<BYTE*>(out)};
    ULONG answer = 0;
    if (jf::privateEscape(call, answer)) return answer;
    if (escape == QUERYESCSUPPORT) return jf::queryEscapeSupport(call);
    // DOWNLOADFACE comes through the font management entry.
    if (escape == DOWNLOADFACE || !jf::supportCheckedEscape(escape)) return jf::kEscapeNotHandled;
    // An escape the generator or the rendering host turns down is neither
    // recorded nor passed on.
    if (jf::supportCheck(call, escape) == 0) return 0;
    return jf::standardEscape(call);
}
