// Template runs on the device record: the job events, the mode flags of item
// type 20, the settings snapshots that spool records keep, the supplied-font
// list of the trailer and the hex-escaped text writer. Job and page control
// calls these; everything here writes through the output core in mode 0.
#pragma once

#include "pdev/pdl_pdev.h"
#include "templates/template_run.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pscore {

// Job events and the programs they run (see pdlEventProgram).
enum TemplateEvent : DWORD {
    kEventJobHeader = 0,       // document setup
    kEventJobTrailer = 1,      // EndDoc
    kEventPageSetup = 2,       // page begin, when the page starts a sheet
    kEventSheetEnd = 3,        // sheet end
    kEventNeverRun = 4,
    kEventJobControl = 32769,  // document setup, when fJobControl is 0
    kEventJobStart = 32770,    // document setup, before everything else
    kEventJobEnd = 32771,      // EndDoc, after the trailer
    kEventPageStart = 32772,   // page begin, after event 2
    kEventPageEnd = 32773,     // SendPage, when the page does not complete a sheet
};

// Index of PdlPdev::templateModeFlags.
enum TemplateModeFlag : int {
    kFlagCopyAtPageBegin = 0,  // A: live settings into the second copy when a page begins
    kFlagCopyAtPageEnd = 1,    // B: the same when a page ends
    kFlagCopyAfterReplay = 2,  // C: the same after a snapshot replay
};

// ---- Life cycle (pdlEnablePDEV, pdlResetPDEV, pdlDisablePDEV) ----

// Allocates the template state behind PdlPdev::pSnapshots: an empty snapshot
// stack, an empty supplied-font list; flags A and C set, B clear. The live
// and second settings copies must be in place (prefix offsets and sizes).
BOOL pdlTemplatesEnable(PdlPdev* pdev) noexcept;
// Frees the snapshots and the supplied-font list.
void pdlTemplatesDisable(PdlPdev* pdev) noexcept;
// pdlResetPDEV: the new record takes the old one's mode flags, rebuilds
// its snapshot stack from the old one's (bottom first) and takes the fonts
// and resources the document supplied so far.
BOOL pdlTemplatesReset(PdlPdev* to, const PdlPdev* from) noexcept;

// ---- Runs ----

// Runs one program against the given settings. Nothing runs while the
// no-output flag is set (the answer is then Ended). Anything but Ended means
// the run stopped: a failed write, or a program that broke its bounds.
TemplateRunResult pdlRunTemplate(PdlPdev* pdev, const TemplateItem* program, const TemplateSettings& settings) noexcept;
// The same with the live settings copy.
TemplateRunResult pdlRunTemplateLive(PdlPdev* pdev, const TemplateItem* program) noexcept;
// Runs the event's program live; an unknown event or a null program does nothing.
TemplateRunResult pdlRunEvent(PdlPdev* pdev, DWORD event) noexcept;
// After a sheet of a page that has no save of its own: returns the device to
// the document's settings (the second copy), so that a page taken alone or
// in another order finds the device the document set up. Writes nothing
// when the sheet's settings changed none of the device's.
TemplateRunResult pdlRunDeviceReturn(PdlPdev* pdev) noexcept;
// The program of an event for the PDEV's model, or null. Events 0-4 are the
// programs of ModelRecord fields 11-15 and 32769-32773 those of PsModelRecord
// words 8 and 25-28; every model ships the same programs, which the
// generator takes by the host object's model index.
const TemplateItem* pdlEventProgram(const PdlPdev* pdev, DWORD event) noexcept;

// ---- Mode flags and the second settings copy ----

bool pdlTemplateFlag(const PdlPdev* pdev, TemplateModeFlag flag) noexcept;
// The second copy: it holds the settings of the last page setup.
BYTE* pdlSecondSettings(PdlPdev* pdev) noexcept;
// Copies the live settings into the second copy.
void pdlCopyToSecondSettings(PdlPdev* pdev) noexcept;
// The same, when the flag is set.
void pdlCopyToSecondSettingsIf(PdlPdev* pdev, TemplateModeFlag flag) noexcept;
// Fills the second copy with 0xFF, so that the next page setup sees every value changed.
void pdlClearSecondSettings(PdlPdev* pdev) noexcept;

// ---- Settings snapshots ----

// Stacks a snapshot of settings (iSettingsSize bytes); an equal existing node
// is shared. FALSE when nothing could be stacked.
BOOL pdlSnapshotPush(PdlPdev* pdev, const BYTE* settings) noexcept;
// n < 1: the top. Null when n is above the count.
BYTE* pdlSnapshotGet(PdlPdev* pdev, LONG n) noexcept;
// n <= 0: the top; n above the count does nothing.
void pdlSnapshotDrop(PdlPdev* pdev, LONG n) noexcept;
void pdlSnapshotFreeAll(PdlPdev* pdev) noexcept;
BOOL pdlSnapshotCopyAll(PdlPdev* to, const PdlPdev* from) noexcept;
LONG pdlSnapshotCount(const PdlPdev* pdev) noexcept;

// ---- Text ----

// Hex-escaped text ("<0D><0A>" style), length 0 meaning up to the NUL,
// written in mode 0.
BOOL pdlWriteHexText(PdlPdev* pdev, const char* text, DWORD length) noexcept;

// ---- Injections ----
// PdlPdev::pInjections, when set, points at the job's InjectionList
// (injection_list.h); the escapes fill it. The first injection item run on a
// record writes "\n/Acrobat true def\n" when the special pass-through is on.

// ---- Resources ----

// A ProcsetResource's text in mode 0; a missing resource writes nothing.
// FALSE only when the write failed.
BOOL pdlSendResource(PdlPdev* pdev, WORD id) noexcept;
// The main procset for an application that downloads it: resource 1 (2 for
// EPS output) when fSendHeader is set and the document setup was not sent,
// with resource 6 when errorHandler and fErrHandler are set, closed by
// "end" and "%%EndResource"; then, in every case, the colour space selection
// inside the procset's dictionary.
BOOL pdlSendProcsetHeader(PdlPdev* pdev, BOOL errorHandler) noexcept;

// ---- Supplied fonts and the trailer's font comments ----

// Names of fonts the job downloads: newest first, each once.
void pdlAddSuppliedFont(PdlPdev* pdev, const char* name) noexcept;
void pdlFreeSuppliedFonts(PdlPdev* pdev) noexcept;
// "%%DocumentNeededFonts:" with the needed device fonts, then
// "%%DocumentSuppliedFonts:" with the supplied list; each name in its safe
// form, once.
BOOL pdlWriteDocumentFonts(PdlPdev* pdev) noexcept;
// The needed device fonts as resources ("font Name", safe forms, each
// once) for the trailer's resource lists.
void pdlNeededFontResources(PdlPdev* pdev, std::vector<std::string>& needed) noexcept;
// Each supplied font's safe form, newest first, each once: the trailer's
// lists, written as they are walked. What the visitor throws passes on.
void pdlForEachSuppliedFont(PdlPdev* pdev, const std::function<void(std::string_view)>& visit);
// The trailer's lists go out in pieces of about this many bytes.
inline constexpr std::size_t kTrailerPiece = 16u << 10;

// The brackets of a downloaded font program: "%%BeginFont:" and "%%EndFont",
// with the font remembered for "flushfonts" and defined in global VM
// ("addfontnm tsg", "fsg") unless the document is a font download.
BOOL pdlBeginFontBracket(PdlPdev* pdev, const char* name) noexcept;
BOOL pdlEndFontBracket(PdlPdev* pdev) noexcept;
// "%%IncludeFont:" for a device font the job uses.
BOOL pdlIncludeFont(PdlPdev* pdev, const char* name) noexcept;

// ---- The page's resources ----
// What the page being written uses, for its trailer's "%%PageResources:":
// a resource by its "type name ..." text, a font by its name (in its safe
// form); each once a page.
void pdlNotePageResource(PdlPdev* pdev, std::string_view resource) noexcept;
void pdlNotePageFont(PdlPdev* pdev, const char* name) noexcept;
// A new page begins: nothing of it is used yet.
void pdlClearPageResources(PdlPdev* pdev) noexcept;

// ---- What the owners of the device record's other state bind ----

// Process-wide, like the spooler services. Every entry is set: hooks bound
// with one missing stop the process at the binding, and template runs
// before any binding stop it too.
struct PdevTemplateHooks {
    // Fragments that need page placement or the font state: 8 (page
    // metrics), 11 (font flush), 20 (overlay layout).
    // FALSE when a write failed.
    BOOL (*writeFragment)(PdlPdev* pdev, DWORD number, BYTE* settings) noexcept;
    // The spool records' state reset: graphics-state tracking, downloaded
    // fonts, the drawing bits of the job flags and the font download state.
    void (*stateReset)(PdlPdev* pdev) noexcept;
    // Appends the PostScript names of the device fonts the job used.
    void (*neededDeviceFonts)(PdlPdev* pdev, std::vector<std::string>& names) noexcept;
};
void pdlSetTemplateHooks(const PdevTemplateHooks& hooks) noexcept;

// The host object's model action slot (pfnModelAction) has this type:
// (host, PdlPdev, settings, code, flag, iPageCount).
using HostModelActionFn = void (*)(const ds::HostObject* host, void* pdev, BYTE* settings, DWORD code, DWORD flag,
                                   LONG extra) noexcept;
// An add-on module's page hook (ModuleFuncTable::pfnTemplateCall).
using ModuleTemplateCallFn = LONG (*)(const ds::HostObject* host, void* pdev, BYTE* settings, DWORD word0,
                                      DWORD moduleId, DWORD word2, LONG pageCount, BYTE* devmodeBlock,
                                      BYTE* printerBlock) noexcept;

}  // namespace pscore
