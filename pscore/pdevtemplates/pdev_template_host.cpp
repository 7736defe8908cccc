/*
 * Serves a template run from the device record: it answers the run's requests for fragments,
 * procsets, injections, rules, settings snapshots and spool records, and sends their text through
 * pdlWrite. A fragment request copies record fields into a FragmentState, lets writeFragment work
 * on it, stores the changed fields back and passes numbers not handled there to ownFragment.
 * Resources are found through a cache in the template state, which also gathers the names that the
 * page and document lists print later. A false answer can mean that something is absent or that
 * output failed; failed_ marks the second case, and the methods here do not clear it. Spool
 * records depend on order: filters are flushed first, then the spool buffer, then the record
 * follows.
 */
#include "pdevtemplates/pdev_template_host.h"

#include "access/colour_tables.h"
#include "output/compressed_stretch.h"
#include "eval/expression_evaluator.h"
#include "filters/filter_stage.h"
#include "output/output_core.h"
#include "pdevtemplates/pdev_template_state.h"
#include "pdevtemplates/pdev_template_hooks.h"
#include "procsets/procset_resource.h"
#include "access/ps_model_data.h"
#include "templates/settings_reader.h"
#include "templates/shipped_programs.h"
#include "spool/spool_stream.h"
#include "templates/template_dsl.h"
#include "templates/document_resources.h"
#include "templates/pjl_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace pscore {

using tpl::at;

// Fragments write through the record too; a procset they ask for answers
// whether it was sent, so the screen call follows only a sent spot function.
class PdevTemplateHost::Fragments : public FragmentOutput {
public:
    Fragments(PdevTemplateHost& host, const TemplateSettings& settings) : host_(host), settings_(settings) {}
    bool write(std::string_view text) override { return host_.write(text.data(), static_cast<DWORD>(text.size())); }
    bool sendProcset(WORD id) override { return host_.writeProcset(id, settings_); }
    bool formatProcset(WORD id, std::span<const LONG> values) override {
        return host_.writeFormat(id, values, settings_);
    }
    bool injection(DWORD id) override { return host_.injection(id); }

private:
    PdevTemplateHost& host_;
    // Held by reference, as the object lives only within one fragment() call and the caller's
    // settings outlast it.
    const TemplateSettings& settings_;
};

namespace {

const ds::HostObject* hostOf(const PdlPdev& pdev) { return pdev.prefix.pHostObject; }

// Device pixels to 1/256 point, rounded.
LONG pixelsToUnits(LONG pixels, LONG dpi) {
    // A resolution of zero or less gives 0 instead of a division by zero.
    if (dpi <= 0) return 0;
    // 18432 is 72 points times 256 units, the units in an inch. The product is taken in 64 bits,
    // and half the divisor rounds it: 1 pixel at 600 dpi gives (18432 + 300) / 600 = 31, where the
    // exact value is 30.72.
    return static_cast<LONG>((static_cast<LONGLONG>(pixels) * 18432 + dpi / 2) / dpi);
}

bool inside(const TemplateSettings& s, DWORD offset, DWORD width) {
    // The offset is compared first so that the unsigned subtraction cannot wrap. With a size of
    // 100, offset 100 passes for width 0 and fails for width 4.
    return offset <= s.size && s.size - offset >= width;
}

}  // namespace

bool PdevTemplateHost::write(const char* bytes, DWORD count) {
    // Empty text counts as written, so it cannot be mistaken for a failed write.
    if (count == 0) return true;
    return pdlWrite(&pdev_, bytes, count, kModeGenerator) != FALSE;
}

std::optional<std::string_view> PdevTemplateHost::findResource(WORD id, const TemplateSettings& settings) {
    // A job without output finds no resource. Callers see it as absent, and failed_ stays unset.
    if (pdev_.flags & kJobNoOutput) return std::nullopt;
    const ds::HostObject* host = hostOf(pdev_);
    ProcsetModules modules{host ? static_cast<HANDLE>(host->hAuxModule) : nullptr,
                           host ? static_cast<HANDLE>(host->hLangModule) : nullptr,
                           static_cast<HANDLE>(pdev_.hModule)};
    const bool eps = tplEpsOrMacro(settings);
    PdevTemplateState* state = pdevTemplateState(&pdev_);
    // The cache is indexed by ids 0 to 31. Higher ids, or a record without template state, are
    // looked up afresh at each request.
    if (!state || id >= 32) return findProcset(modules, id, eps);
    const std::array<HANDLE, 3> handles{modules.auxiliary, modules.language, modules.own};
    // The cached views belong to the three modules they were found in, so a change of any handle
    // empties the whole cache before it is read.
    if (state->procsetModules != handles) {
        state->foundProcsets.fill({});
        state->procsetModules = handles;
    }
    // Each id has a plain slot and an EPS slot next to it: id 6 uses 12 and 13. An empty slot
    // means not found so far, so a missing resource is searched for again at the next request.
    std::string_view& found = state->foundProcsets[2 * id + (eps ? 1 : 0)];
    if (!found.empty()) return found;
    const std::optional<std::string_view> text = findProcset(modules, id, eps);
    if (text) found = *text;
    return text;
}

// Returns false both for a missing resource and for a failed write; only the second sets failed_,
// which is how sendProcset tells them apart. The resource is noted as supplied only after its text
// has been accepted.
bool PdevTemplateHost::writeProcset(WORD id, const TemplateSettings& settings) {
    std::optional<std::string_view> text = findResource(id, settings);
    if (!text) return false;
    if (!write(text->data(), static_cast<DWORD>(text->size()))) {
        failed_ = true;
        return false;
    }
    noteSuppliedResource(*text);
    return true;
}

void PdevTemplateHost::noteProcsetUse(WORD id, const TemplateSettings& settings) {
    // Drawing asks for its procsets at every call: the lookup runs once a page.
    PdevTemplateState* state = pdevTemplateState(&pdev_);
    // The page's procsets are one bit each in a 32-bit mask, so the id must be below 32 before it
    // is used as a shift count.
    if (!state || id >= 32 || (state->pageProcsets & (1u << id))) return;
    // The bit is set before the lookup, so a resource that is missing or has no bracket comment is
    // not searched for again on this page. pdlClearPageResources resets the mask.
    state->pageProcsets |= 1u << id;
    const std::optional<std::string_view> text = findResource(id, settings);
    const std::optional<std::string> resource = text ? bracketedResource(*text) : std::nullopt;
    if (resource) pdlNotePageResource(&pdev_, *resource);
}

// Text in which bracketedResource finds no resource is left out of both lists. A supplied resource
// also counts as used by the current page.
void PdevTemplateHost::noteSuppliedResource(std::string_view text) {
    PdevTemplateState* state = pdevTemplateState(&pdev_);
    std::optional<std::string> resource = bracketedResource(text);
    if (!state || !resource) return;
    auto& list = state->suppliedResources;
    // This must come before the push_back below, which moves the string away.
    pdlNotePageResource(&pdev_, *resource);
    if (std::find(list.begin(), list.end(), *resource) == list.end()) list.push_back(std::move(*resource));
}

namespace {

const char* mainProcset(const TemplateSettings& settings) {
    return tplEpsOrMacro(settings) ? "procset ZEL_EPS_97" : "procset ZEL_PS_97";
}

}  // namespace

// The trailer's lists: resources always, since the header announces them,
// fonts among them; the font lists of their own with the DSC comments on.
// The supplied list, long in a long job, goes out in pieces as it is walked.
bool PdevTemplateHost::documentLists(const TemplateSettings& settings) {
    std::vector<std::string> needed;
    // With the header switched off the job does not carry the main procset, so it is announced as
    // needed.
    if (tplReadSetting(settings, at("fSendHeader")) == 0) needed.push_back(mainProcset(settings));
    pdlNeededFontResources(&pdev_, needed);
    // The supplied heading is left without a line end: the first entry continues it after a space,
    // and later entries start their own lines with "%%+ ".
    std::string text = resourceListComment("%%DocumentNeededResources:", needed) + "%%DocumentSuppliedResources:";
    bool first = true, written = true;
    auto line = [&](std::string_view kind, std::string_view name) {
        text.append(first ? " " : "%%+ ").append(kind).append(name).append("\n");
        first = false;
        if (text.size() < kTrailerPiece) return;
        // After one failed piece no further piece is written. The walk itself cannot be stopped,
        // so the text is still cleared to keep it from growing.
        written = written && write(text.data(), static_cast<DWORD>(text.size()));
        text.clear();
    };
    if (PdevTemplateState* state = pdevTemplateState(&pdev_)) {
        for (const std::string& resource : state->suppliedResources) line("", resource);
    }
    pdlForEachSuppliedFont(&pdev_, [&](std::string_view name) { line("font ", name); });
    // With no entry at all, the open heading still needs its line end.
    if (first) text += "\n";
    if (!written || !write(text.data(), static_cast<DWORD>(text.size()))) return false;
    return tplReadSetting(settings, at("fDSC")) == 0 || pdlWriteDocumentFonts(&pdev_);
}

// The page trailer's list: the main procset, whose procedures every page
// calls, then what the page used, in the order it first used it.
bool PdevTemplateHost::pageLists(const TemplateSettings& settings) {
    std::vector<std::string> used{mainProcset(settings)};
    if (PdevTemplateState* state = pdevTemplateState(&pdev_)) {
        // The main procset is already in the list and may also have been noted as used, so names
        // already present are skipped.
        for (const std::string& resource : state->pageResources)
            if (std::find(used.begin(), used.end(), resource) == used.end()) used.push_back(resource);
    }
    // Cleared before the write, so the next page starts with an empty list even when this write
    // fails.
    pdlClearPageResources(&pdev_);
    std::string text = resourceListComment("%%PageResources:", used);
    return write(text.data(), static_cast<DWORD>(text.size()));
}

// False with failed_ unset means that nothing was written, because the format is missing or
// formatProcset gave no text for these values. overlayFormStart relies on this difference. Unlike
// writeProcset, it does not note the resource as supplied.
bool PdevTemplateHost::writeFormat(WORD id, std::span<const LONG> values, const TemplateSettings& settings) {
    std::optional<std::string_view> format = findResource(id, settings);
    if (!format) return false;
    std::optional<std::string> text = formatProcset(*format, values);
    if (!text) return false;
    if (write(text->data(), static_cast<DWORD>(text->size()))) return true;
    failed_ = true;
    return false;
}

bool PdevTemplateHost::sendProcset(WORD id) {
    // A missing resource writes nothing and the run goes on; a failed write ends it.
    TemplateSettings live{pdev_.prefix.pDevmode, pdev_.prefix.iSettingsSize};
    writeProcset(id, live);
    return !failed_;
}

// Builds the copy of record state that a fragment works on. Most of it is input only: a change a
// fragment makes is lost unless keepFragmentState stores that field. Lengths are converted from
// device pixels to 1/256 point.
FragmentState PdevTemplateHost::fragmentState(const TemplateSettings& settings) {
    FragmentState st;
    const ds::HostObject* host = hostOf(pdev_);
    st.epsOutput = tplEpsOrMacro(settings);
    st.epsPrintingPlain = (pdev_.flags & kJobEpsPrinting) && !pdev_.fSpecialPassThrough;
    st.pageDeviceQueryArmed = pdev_.flags2 & kPagePageDeviceQueryArmed;
    st.resetInDocument = pdev_.flags & kJobResetInDocument;
    st.sheetBreakPending = pdev_.flags2 & kPageSheetBreakPending;
    st.duplexBreakPending = pdev_.flags2 & kPageDuplexBreakPending;
    st.endOfSetupWritten = pdev_.fEndOfSetup != 0;
    st.pageHeadWritten = pdev_.fPageHeadWritten != 0;
    st.pagesEmitted = pdev_.iPagesEmitted;
    st.sheetPosition = pdev_.iSheetPosition;
    st.sheetsCompleted = pdev_.iSheetsCompleted;
    st.lastDuplexParity = pdev_.iLastDuplexParity;
    const PdlPageRect& r = pdev_.prefix.pageRect;
    const LONG dpi = pdev_.iResolution;
    st.imageable[0] = pixelsToUnits(r.leftMargin, dpi);
    st.imageable[1] = pixelsToUnits(r.topMargin, dpi);
    st.imageable[2] = pixelsToUnits(r.imageableWidth, dpi);
    st.imageable[3] = pixelsToUnits(r.imageableHeight, dpi);
    st.page[0] = pixelsToUnits(r.width, dpi);
    st.page[1] = pixelsToUnits(r.height, dpi);
    // Without a host object the colour choice and the grey weights keep the values that
    // FragmentState starts with.
    if (host) {
        const SettingsSource source{host, settings.buffer};
        st.colourAtDriver = settings::iColourAtDriver(source) != 0;
        GreyWeights g = greyWeights(source);
        st.greyWeights[0] = g.red;
        st.greyWeights[1] = g.green;
        st.greyWeights[2] = g.blue;
    }
    const ds::PsModelRecord& model = psModelRecord(host);
    st.defaultScreenFrequency = model.iScreenFrequency;
    st.defaultScreenAngle = model.iScreenAngle;
    return st;
}

// The counterpart of fragmentState. A fragment that must change another field of the record needs
// that field added here as well.
void PdevTemplateHost::keepFragmentState(const FragmentState& st) {
    pdev_.fEndOfSetup = st.endOfSetupWritten ? 1 : 0;
    pdev_.fPageHeadWritten = st.pageHeadWritten ? 1 : 0;
    pdev_.iLastDuplexParity = st.lastDuplexParity;
}

bool PdevTemplateHost::ownFragment(DWORD number, const TemplateSettings& settings) {
    switch (number) {
    case 10:
        return overlayFormStart(settings);
    case 14:
        return documentLists(settings);
    case kFragmentPageResources:
        return pageLists(settings);
    case 15:
        // Filters go first, since bytes they still hold must reach the spool buffer before it is
        // flushed.
        return pdlFlushFilters(&pdev_) && pdlSpoolFlush(&pdev_);
    case 16: {
        // Compression is allowed from here on even when no stretch begins now.
        pdev_.fCompressionAllowed = 1;
        const LONG lzw = tplReadSetting(settings, at("fLZW"));
        // A stretch begins only for binary or ASCII output, protocols 0 and 1, and never inside
        // one that is already open.
        const bool wanted = lzw != 0 && (pdev_.iOutputProtocol == 0 || pdev_.iOutputProtocol == 1) && !pdev_.fStretchOpen;
        if (!wanted) return true;
        return pdlBeginCompressedStretch(&pdev_, lzw, tplReadSetting(settings, at("iFlateCompressionLevel"))) != FALSE;
    }
    case 17:
        // With no stretch open there is nothing to end, and the fragment succeeds.
        return !pdev_.fStretchOpen || pdlEndCompressedStretch(&pdev_);
    default: {
        const PdevTemplateHooks& hooks = pdlTemplateHooks();
        return hooks.writeFragment(&pdev_, number, settings.buffer);
    }
    }
}

// The overlay form's reader: 16000-byte blocks, as many as the overlay needs
// and two more, and the form's size.
bool PdevTemplateHost::overlayFormStart(const TemplateSettings& settings) {
    constexpr LONG kBlock = 16000;
    if (pdev_.iPagesEmitted != 0 || pdev_.iSheetsCompleted != 0) return true;  // only before the first sheet
    const LONG size = tplReadSetting(settings, at("iMacroFileSize"));
    if (size == 0) return true;
    // Rounds the size up to whole blocks and adds two: 40000 bytes give (40000 + 15999) / 16000 =
    // 3, plus 2, so 5 blocks. A negative size counts as 0 and gives 2.
    const LONG blocks = static_cast<LONG>((static_cast<LONGLONG>(std::max<LONG>(size, 0)) + kBlock - 1) / kBlock + 2);
    const PdlPageRect& r = pdev_.prefix.pageRect;
    const LONG dpi = pdev_.iResolution;
    // Turns 1/256 point into whole points; adding 128 rounds to the nearest.
    auto points = [](LONG units) { return static_cast<LONG>((static_cast<LONGLONG>(units) + 128) / 256); };
    const LONG values[] = {kBlock, blocks, 0, 0, points(pixelsToUnits(r.imageableWidth, dpi)),
                           points(pixelsToUnits(r.imageableHeight, dpi))};
    const bool written = writeFormat(13, values, settings);
    if (failed_) return false;
    if (!written) return true;  // a missing or mismatched format: no overlay form
    // The setting and the flag change only once the form's start has been written, so neither
    // reports a form that was not opened.
    tplWriteSetting(settings, at("fOverlayAsForm"), 1);
    pdev_.flags2 |= kPageOverlayFormOpen;
    return true;
}

bool PdevTemplateHost::fragment(DWORD number, const TemplateSettings& settings) {
    FragmentState st = fragmentState(settings);
    const bool pageHeadBefore = st.pageHeadWritten;
    Fragments out(*this, settings);
    FragmentResult r = writeFragment(number, settings, st, out);
    // The state is stored whatever the result, because a fragment may have changed it before it
    // failed.
    keepFragmentState(st);
    // The page's "%%Page:" opens its section: nothing of it is used yet.
    if (!pageHeadBefore && st.pageHeadWritten) pdlClearPageResources(&pdev_);
    if (r == FragmentResult::NotHere) return ownFragment(number, settings);
    // A failed write makes the answer false even when the fragment itself reports Written.
    return r == FragmentResult::Written && !failed_;
}

LONG PdevTemplateHost::evalRule(const LONG* rule, const TemplateSettings& settings) {
    // The run's own settings lay the blocks out, as its locators read them.
    LONG ps = tplReadSetting(settings, {kLocDevmode, ds::devmodeField("iOffsetPS").offset, 4});
    LONG ss = tplReadSetting(settings, {kLocDevmode, ds::devmodeField("iOffsetSS").offset, 4});
    const ds::HostObject* host = hostOf(pdev_);
    RuleLayout layout{static_cast<DWORD>(ps), static_cast<DWORD>(ss), settings.size,
                      host ? host->pDefaults : nullptr, host ? host->iSettingsSize : 0};
    BYTE* second = pdlSecondSettings(&pdev_);
    // The second settings are used only when the run's block has the record's size. Otherwise one
    // layout would not fit both blocks, and the rule is evaluated without them.
    if (!second || pdev_.prefix.iSettingsSize != settings.size) second = nullptr;
    // The qualified name reaches the free function; unqualified, the call would resolve to this
    // member.
    return pscore::evalRule(layout, rule, settings.buffer, second, pdev_.prefix.iPageCount);
}

bool PdevTemplateHost::injection(DWORD id) {
    PdevTemplateState* state = pdevTemplateState(&pdev_);
    // The first injection request, whatever its id, decides on the Acrobat definition. The mark is
    // set even when special pass-through is off, so the question is settled once per template
    // state.
    if (state && !state->acrobatWritten) {
        state->acrobatWritten = true;
        if (pdev_.fSpecialPassThrough) {
            constexpr char kAcrobat[] = "\n/Acrobat true def\n";
            if (!write(kAcrobat, sizeof kAcrobat - 1)) failed_ = true;
        }
    }
    const auto* list = static_cast<const InjectionList*>(pdev_.pInjections);
    // The list takes 16-bit ids. A larger one would be cut to a different id, 0x10001 to 1 for
    // example, so it is answered as having no injection.
    if (!list || id > 0xFFFF) return false;
    bool writeFailed = false;
    bool any = list->emit(static_cast<WORD>(id), pdev_.iInjectionPage,
                          [this](std::string_view t) { return write(t.data(), static_cast<DWORD>(t.size())); },
                          &writeFailed);
    // The return value tells only whether something was emitted; a write failure travels through
    // failed_.
    if (writeFailed) failed_ = true;
    return any;
}

void PdevTemplateHost::modelAction(const TemplateSettings& settings, DWORD code, DWORD flag) {
    const ds::HostObject* host = hostOf(pdev_);
    if (!host || !host->pfnModelAction) return;
    auto action = reinterpret_cast<HostModelActionFn>(host->pfnModelAction);
    action(host, &pdev_, settings.buffer, code, flag, pdev_.prefix.iPageCount);
}

void PdevTemplateHost::moduleCall(const TemplateSettings& settings, const ModuleCallOperand& call) {
    ds::HostObject* host = pdev_.prefix.pHostObject;
    if (!host) return;
    for (const ds::ModuleEntry& entry : ds::hostModules(*host)) {
        if (!entry.pFuncTable || entry.pFuncTable->iModuleId != call.moduleId) continue;
        // Only the first module with the id is tried.
        void* templateCall = ds::moduleEntry(entry.pFuncTable, &ds::ModuleFuncTable::pfnTemplateCall);
        if (!templateCall) return;
        // Both offsets must lie within the run's settings, the end included, because the hook
        // receives pointers formed from them.
        if (!inside(settings, entry.iDevmodeOffset, 0) || !inside(settings, entry.iPrinterOffset, 0)) return;
        auto hook = reinterpret_cast<ModuleTemplateCallFn>(templateCall);
        hook(host, &pdev_, settings.buffer, call.word0, call.moduleId, call.word2, pdev_.prefix.iPageCount,
             settings.buffer + entry.iDevmodeOffset, settings.buffer + entry.iPrinterOffset);
        return;
    }
}

const TemplateItem* PdevTemplateHost::subProgram(DWORD number) {
    // Only numbers 0 to 5 name a sub-program, and a job without output runs none.
    if (number > 5 || (pdev_.flags & kJobNoOutput)) return nullptr;
    const ds::HostObject* host = hostOf(pdev_);
    // A host must have a model index in range. Having no host at all is accepted.
    if (host && (host->iModelIndex < 0 || static_cast<UINT>(host->iModelIndex) >= ds::kModelCount)) return nullptr;
    return shippedPrograms().subPrograms[number];
}

void PdevTemplateHost::stateReset() {
    const PdevTemplateHooks& hooks = pdlTemplateHooks();
    hooks.stateReset(&pdev_);
}

bool PdevTemplateHost::replay(const TemplateSettings& settings, const SpoolRecordOperand& record) {
    BYTE* snapshot = pdlSnapshotGet(&pdev_, record.value);
    // A missing snapshot is not an error: nothing is replayed and the run goes on.
    if (!snapshot) return true;
    // A sub-list that replays again nests; the nesting is bounded like calls.
    if (replayDepth_ >= kTemplateReturnDepth) return false;
    stateReset();
    // The snapshot is a copy: the run may not move it while it reads it.
    std::vector<BYTE> copy;
    try {
        copy.assign(snapshot, snapshot + pdev_.prefix.iSettingsSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++replayDepth_;
    // The sub-list runs on this same host with the snapshot's copy as its settings, so its output
    // goes to the same record and a write failure inside it also sets failed_ for the outer run.
    TemplateRunResult r = tplRun(*this, record.subList, {copy.data(), static_cast<DWORD>(copy.size())});
    --replayDepth_;
    if (r != TemplateRunResult::Ended) return false;
    if (pdlTemplateFlag(&pdev_, kFlagCopyAfterReplay)) {
        BYTE* second = pdlSecondSettings(&pdev_);
        // The outer run's settings are copied, not the snapshot's. The sizes must agree because
        // the copy is as long as the run's block.
        if (second && settings.size == pdev_.prefix.iSettingsSize) std::memmove(second, settings.buffer, settings.size);
    }
    return true;
}

// Puts one control record into the spool stream at the point the template has reached. Output
// already produced is pushed out first, and most subtypes end with a flush. A false answer stops
// the run.
bool PdevTemplateHost::spoolRecord(const TemplateSettings& settings, const SpoolRecordOperand& record,
                                   std::span<const WCHAR> text) {
    const bool writesRecord = record.subtype <= SpoolFileReplay || record.subtype == SpoolFileInsert;
    // Without the output hooks a record-driven job would print wrong; it stops instead.
    if (writesRecord && pdev_.hooks.fDocumentLacksHooks) return false;
    // Text still held in the filters belongs before the record, so it has to leave them first.
    if (!pdlFlushFilters(&pdev_)) return false;
    // In record mode, the data gathered so far must go out before another record starts.
    if (pdev_.spool.fRecordMode && !pdlSpoolFlush(&pdev_)) return false;

    std::u16string name(text.begin(), text.end());  // with its NUL, whatever the field held
    // Bytes of the text plus one terminator: three two-byte characters give 3 x 2 + 2 = 8.
    const LONG nameBytes = static_cast<LONG>(name.size() * sizeof(WCHAR) + sizeof(WCHAR));
    switch (record.subtype) {
    case SpoolSetName:
        // A negative offset stands for no name: the record then carries that value and no bytes.
        // With a name, a short count stops the run only in record mode.
        if (record.at.offset < 0) pdlSpoolRecord(&pdev_, kSpoolSetName, record.at.offset, nullptr);
        else if (pdlSpoolRecord(&pdev_, kSpoolSetName, nameBytes, name.c_str()) != nameBytes && pdev_.spool.fRecordMode)
            return false;
        break;
    case SpoolCaptureBegin:
        // The settings are saved before the state is reset, and nothing is recorded if they cannot
        // be kept. SpoolStreamReplay later fetches such a snapshot by its value.
        if (!pdlSnapshotPush(&pdev_, settings.buffer)) return false;
        stateReset();
        pdlSpoolRecord(&pdev_, kSpoolCaptureBegin, 0, nullptr);
        break;
    case SpoolCaptureEnd:
        // The reset comes before another filter flush, so any bytes it produces still precede the
        // end record.
        stateReset();
        if (!pdlFlushFilters(&pdev_)) return false;
        pdlSpoolRecord(&pdev_, kSpoolCaptureEnd, 0, nullptr);
        break;
    case SpoolStreamDrop:
        pdlSnapshotDrop(&pdev_, record.value);
        pdlSpoolRecord(&pdev_, kSpoolStreamDrop, record.value, nullptr);
        break;
    case SpoolStreamReplay:
        // The sub-list's text is written first, then flushed as above, so that it stands ahead of
        // the replay record in the stream.
        if (!replay(settings, record)) return false;
        if (!pdlFlushFilters(&pdev_)) return false;
        if (pdev_.spool.fRecordMode && !pdlSpoolFlush(&pdev_)) return false;
        pdlSpoolRecord(&pdev_, kSpoolStreamReplay, record.value, nullptr);
        break;
    case SpoolFileReplay:
    case SpoolFileInsert:
        // The interpreter ran the sub-list already; its text precedes the record.
        if (!pdlFlushFilters(&pdev_)) return false;
        if (pdev_.spool.fRecordMode && !pdlSpoolFlush(&pdev_)) return false;
        if (pdlSpoolRecord(&pdev_, record.subtype, nameBytes, name.c_str()) != nameBytes && pdev_.spool.fRecordMode)
            return false;
        break;
    case SpoolStateReset:
        stateReset();
        // No record was made, so the closing flush is skipped.
        return true;
    default:
        return true;  // 11-14 and unknown subtypes have no effect
    }
    return pdlSpoolFlush(&pdev_) != FALSE;
}

void PdevTemplateHost::modeFlag(DWORD n) {
    LONG* flags = pdev_.templateModeFlags;
    if (n <= 5) {
        // Numbers 0 to 5 form on and off pairs for three flags: 4 sets flags[2] to 1, and 3 sets
        // flags[1] to 0. Numbers above 7 do nothing.
        flags[n / 2] = (n % 2 == 0) ? 1 : 0;
    } else if (n == 6) {
        pdlCopyToSecondSettings(&pdev_);
    } else if (n == 7) {
        flags[0] = flags[1] = flags[2] = 0;
    }
}

std::span<BYTE> PdevTemplateHost::pdevBytes() {
    // The record's fields are pointers and counters of this process; no
    // shipped program reads them, and a program may not write them.
    return {};
}

std::span<const char> PdevTemplateHost::runText(LONG which) {
    const char* title = pdev_.prefix.szTitle;
    // The length is bounded, so a title that fills its field without a terminator is not read past
    // kPdlTitleChars.
    std::span<const char> escaped{title, strnlen(title, kPdlTitleChars)};
    if (which == kRunTextTitle) return escaped;
    if (which != kRunTextPlainTitle) return {};
    // The unescaped title is kept in a member because the returned span points into it. The span
    // holds until the next request for the plain title.
    plainTitle_ = unescapedStringText(escaped);
    return {plainTitle_.data(), plainTitle_.size()};
}

}  // namespace pscore
