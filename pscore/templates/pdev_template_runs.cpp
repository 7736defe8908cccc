/*
 * Runs the shipped template programs for a device and writes the document's font lists. An event
 * number is turned into a program, which runs over the live settings through a host built for that
 * run. pdlSetTemplateHooks has to bind the hooks before the font lists ask for the needed fonts.
 * The entry points are noexcept, so those that allocate turn a failed allocation into an answer or
 * drop the item instead of letting the exception out.
 */
#include <settings/host_object.h>
#include "templates/pdev_template_hooks.h"
#include "templates/pdev_template_host.h"
#include "templates/pdev_template_state.h"
#include "output/output_core.h"
#include "templates/settings_reader.h"
#include "templates/shipped_programs.h"
#include "templates/template_dsl.h"

#include <algorithm>
#include <cstring>
#include <dx/function_table.h>
#include <new>

namespace pscore {
namespace {

dx::BoundTable<PdevTemplateHooks> gHooks{"template hooks"};

// A name written into a DSC comment line: printable, without blanks or the
// delimiters that would end the name.
bool safeFontName(std::string_view name) {
    if (name.empty() || name.size() > 127) return false;
    for (char c : name) {
        // Bytes of 0x80 and above are refused with either kind of char: signed ones are negative
        // and fail the first test, unsigned ones the second. NUL also falls to the first test,
        // before strchr could match it with the list's terminator.
        if (c <= 0x20 || c >= 0x7f || std::strchr("()<>[]{}/%", c)) return false;
    }
    return true;
}

}  // namespace

void pdlSetTemplateHooks(const PdevTemplateHooks& hooks) noexcept {
    dx::requireEntries(gHooks.name(), hooks, hooks.writeFragment, hooks.stateReset, hooks.neededDeviceFonts);
    gHooks.set(hooks);
}

const PdevTemplateHooks& pdlTemplateHooks() noexcept { return gHooks.get(); }

const TemplateItem* pdlEventProgram(const PdlPdev* pdev, DWORD event) noexcept {
    if (!pdev) return nullptr;
    const ds::HostObject* host = pdev->prefix.pHostObject;
    // Without a host object the model is not checked; a host with a model index outside 0 to
    // kModelCount - 1 gets no program.
    if (host && (host->iModelIndex < 0 || static_cast<UINT>(host->iModelIndex) >= ds::kModelCount)) return nullptr;
    return shippedEventProgram(event);
}

TemplateRunResult pdlRunTemplate(PdlPdev* pdev, const TemplateItem* program, const TemplateSettings& settings) noexcept {
    // A job without output counts as ended, so callers need not tell it from a finished run.
    if (!pdev || !program || !settings.buffer || (pdev->flags & kJobNoOutput)) return TemplateRunResult::Ended;
    // pdlWriteDev and the formatter ask which run is current.
    const LONG savedDsc = pdev->iDsc;
    // Put back after the try block, also when an allocation fails, so a run started inside another
    // leaves the outer one's values in place.
    const LONG savedEps = pdev->fEpsOrMacroRun;
    pdev->iDsc = tplReadSetting(settings, tpl::at("fDSC"));
    pdev->fEpsOrMacroRun = tplEpsOrMacro(settings) ? 1 : 0;
    TemplateRunResult result;
    try {
        PdevTemplateHost host(*pdev);
        result = tplRun(host, program, settings);
        // The host's failure replaces only Ended; a result such as BadLoop is kept.
        if (result == TemplateRunResult::Ended && host.failed()) result = TemplateRunResult::WriteFailed;
    } catch (const std::bad_alloc&) {
        result = TemplateRunResult::WriteFailed;
    }
    pdev->iDsc = savedDsc;
    pdev->fEpsOrMacroRun = savedEps;
    return result;
}

TemplateRunResult pdlRunTemplateLive(PdlPdev* pdev, const TemplateItem* program) noexcept {
    if (!pdev) return TemplateRunResult::Ended;
    return pdlRunTemplate(pdev, program, {pdev->prefix.pDevmode, pdev->prefix.iSettingsSize});
}

TemplateRunResult pdlRunEvent(PdlPdev* pdev, DWORD event) noexcept {
    if (!pdev || (pdev->flags & kJobNoOutput)) return TemplateRunResult::Ended;
    return pdlRunTemplateLive(pdev, pdlEventProgram(pdev, event));
}

TemplateRunResult pdlRunDeviceReturn(PdlPdev* pdev) noexcept {
    if (!pdev || (pdev->flags & kJobNoOutput)) return TemplateRunResult::Ended;
    BYTE* live = pdev->prefix.pDevmode;
    BYTE* second = pdlSecondSettings(pdev);
    // The page-setup lookup serves only as a test that this device has programs; the program run
    // below is another one.
    if (!live || !second || !pdlEventProgram(pdev, kEventPageSetup)) return TemplateRunResult::Ended;
    // The run compares its live settings with the second copy: exchanged,
    // the document's are the ones to set and the sheet's the ones in effect.
    const DWORD size = pdev->prefix.iSettingsSize;
    // Exchanges the bytes in place, so the second copy must be at least iSettingsSize long and
    // must not overlap the live one.
    std::swap_ranges(live, live + size, second);
    TemplateRunResult result = pdlRunTemplateLive(pdev, shippedDeviceReturnProgram());
    // Puts both copies back whatever the run answered; left out, the document's and the sheet's
    // settings would stay exchanged.
    std::swap_ranges(live, live + size, second);
    return result;
}

BOOL pdlWriteHexText(PdlPdev* pdev, const char* text, DWORD length) noexcept {
    if (!pdev || !text) return FALSE;
    try {
        std::string bytes = tplExpandHex(text, length);
        if (bytes.empty()) return TRUE;
        return pdlWrite(pdev, bytes.data(), static_cast<DWORD>(bytes.size()), kModeGenerator);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void pdlAddSuppliedFont(PdlPdev* pdev, const char* name) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state || !name) return;
    try {
        state->supplied.add(name);
    } catch (const std::bad_alloc&) {
        // The name is left out of the trailer list; nothing else depends on it.
    }
}

// The document's lists of what it supplied: fonts and resources.
void pdlFreeSuppliedFonts(PdlPdev* pdev) noexcept {
    if (PdevTemplateState* state = pdevTemplateState(pdev)) {
        state->supplied.clear();
        state->suppliedResources.clear();
    }
}

BOOL pdlWriteDocumentFonts(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    try {
        std::vector<std::string> needed;
        pdlTemplateHooks().neededDeviceFonts(pdev, needed);
        // A needed font whose name would break the comment line is left out, not rewritten.
        std::erase_if(needed, [](const std::string& n) { return !safeFontName(n); });
        SuppliedFonts supplied;
        if (PdevTemplateState* state = pdevTemplateState(pdev)) {
            const auto& names = state->supplied.newestFirst();
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                if (safeFontName(*it)) supplied.add(*it);
        }
        std::string text = documentFontComments(needed, supplied);
        return pdlWrite(pdev, text.data(), static_cast<DWORD>(text.size()), kModeGenerator);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

}  // namespace pscore
