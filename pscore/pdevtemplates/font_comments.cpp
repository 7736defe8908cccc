// The DSC comments of fonts: the brackets around a downloaded font program,
// the announcement of a device font the job uses, the trailer's lists of
// the fonts the job needs and supplies, and the resources each page uses. Every name goes out in its safe
// form: device-font names come from the font database, downloaded names
// from font files, and a name must not end its comment line or add an
// operator.
#include "fonts/font_names.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"
#include "pdevtemplates/pdev_template_hooks.h"
#include "pdevtemplates/pdev_template_state.h"
#include "templates/settings_reader.h"
#include "templates/template_dsl.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace pscore {
namespace {

struct SafeName {
    explicit SafeName(const char* name) {
        pdlBoundedCopy(text, name ? name : "", sizeof text);
        pdlSanitizeFontName(text);
    }
    char text[kMaxPsFontName + 1];
};

bool write(PdlPdev* pdev, const std::string& text) {
    return pdlWrite(pdev, text.data(), static_cast<DWORD>(text.size()), kModeGenerator) != FALSE;
}

// A font-download document makes the fonts resident: they are not
// remembered for "flushfonts" and not defined in global VM.
bool fontDownloadDocument(const PdlPdev* pdev) {
    const TemplateSettings live{pdev->prefix.pDevmode, pdev->prefix.iSettingsSize};
    return live.buffer && tplReadSetting(live, tpl::at("fDownloadingFont")) != 0;
}

// The names' safe forms, each once, in the names' order.
std::vector<std::string> safeNames(const std::vector<std::string>& names) {
    std::vector<std::string> listed;
    for (const std::string& name : names) {
        SafeName safe(name.c_str());
        if (!safe.text[0] || std::find(listed.begin(), listed.end(), safe.text) != listed.end()) continue;
        listed.emplace_back(safe.text);
    }
    return listed;
}

// "%%+ " lines of the names, in their order.
void appendList(std::string& out, const std::vector<std::string>& names) {
    for (const std::string& name : names) out.append("%%+ ").append(name).append("\n");
}

}  // namespace

void pdlNotePageResource(PdlPdev* pdev, std::string_view resource) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state || resource.empty()) return;
    auto& list = state->pageResources;
    try {
        if (std::find(list.begin(), list.end(), resource) == list.end()) list.emplace_back(resource);
    } catch (const std::bad_alloc&) {
        // The page's list goes without it; nothing else depends on it.
    }
}

void pdlNotePageFont(PdlPdev* pdev, const char* name) noexcept {
    SafeName safe(name);
    if (!safe.text[0]) return;
    char resource[sizeof "font " + kMaxPsFontName];
    std::snprintf(resource, sizeof resource, "font %s", safe.text);
    pdlNotePageResource(pdev, resource);
}

void pdlClearPageResources(PdlPdev* pdev) noexcept {
    if (PdevTemplateState* state = pdevTemplateState(pdev)) {
        state->pageResources.clear();
        state->pageProcsets = 0;
    }
}

void pdlAddSuppliedFont(PdlPdev* pdev, const char* name) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state || !name) return;
    try {
        const SafeName safe(name);
        state->supplied.add(name, safe.text);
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

void pdlForEachSuppliedFont(PdlPdev* pdev, const std::function<void(std::string_view)>& visit) {
    if (PdevTemplateState* state = pdevTemplateState(pdev)) state->supplied.forEachNewestFirst(visit);
}

BOOL pdlWriteDocumentFonts(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    try {
        std::vector<std::string> needed;
        pdlTemplateHooks().neededDeviceFonts(pdev, needed);
        std::string text = "%%DocumentNeededFonts:\n";
        appendList(text, safeNames(needed));
        text += "%%DocumentSuppliedFonts:\n";
        // A long job supplies many fonts: the list goes out in pieces.
        bool written = true;
        pdlForEachSuppliedFont(pdev, [&](std::string_view name) {
            text.append("%%+ ").append(name).append("\n");
            if (text.size() < kTrailerPiece) return;
            written = written && write(pdev, text);
            text.clear();
        });
        return written && write(pdev, text) ? TRUE : FALSE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void pdlNeededFontResources(PdlPdev* pdev, std::vector<std::string>& needed) noexcept {
    if (!pdev) return;
    try {
        std::vector<std::string> deviceFonts;
        pdlTemplateHooks().neededDeviceFonts(pdev, deviceFonts);
        for (const std::string& name : safeNames(deviceFonts)) needed.push_back("font " + name);
    } catch (const std::bad_alloc&) {
        // The list ends with what fitted.
    }
}

BOOL pdlBeginFontBracket(PdlPdev* pdev, const char* name) noexcept {
    if (!pdev) return FALSE;
    SafeName safe(name);
    pdlAddSuppliedFont(pdev, name);
    pdlNotePageFont(pdev, name);
    // A failed write is kept and refuses the rest: the last one answers for all.
    if (!fontDownloadDocument(pdev)) pdlFormat(pdev, "/%s addfontnm tsg", safe.text);
    return pdlFormat(pdev, "\n%%%%BeginFont: %s\n", safe.text) >= 0;
}

BOOL pdlEndFontBracket(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    pdlFormat(pdev, "%%%%EndFont\n");
    if (!fontDownloadDocument(pdev)) pdlFormat(pdev, "fsg\n");
    return pdlOutputOk(pdev) ? TRUE : FALSE;
}

BOOL pdlIncludeFont(PdlPdev* pdev, const char* name) noexcept {
    if (!pdev) return FALSE;
    SafeName safe(name);
    pdlNotePageFont(pdev, name);
    return pdlFormat(pdev, "%%%%IncludeFont: %s\n", safe.text) >= 0;
}

}  // namespace pscore
