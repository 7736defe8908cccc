// Pages and dialogs from template copies. The core hands the property-sheet
// and dialog functions a copy of a template's header that declares no
// controls, and builds the controls itself when the empty window is
// initialised: so it can resolve "#" texts, give bordered controls a sunken
// edge and lay them out from right to left.
#pragma once

#include "controls/item_records.h"
#include "controls/page_data.h"

#include <win/user_dialogs.h>

namespace uic {

// The caller keeps one on its stack.
struct TemplateCopy {
    DLGTEMPLATE* dialogTemplate = nullptr;  // standard layout, no items; null when missing
    HGLOBAL memory = nullptr;
    BOOL tracked = FALSE;  // lives in the tracked handles until the core unloads
};

// The copy of dialog template `name` of `module`: header with item count 0,
// menu, class and title as stored, point size and face. Empty when the
// template cannot be found, is damaged or is an extended one of a version
// other than 1. With `track` the copy's memory enters the tracked handles.
void LoadTemplateCopy(TemplateCopy* copy, HMODULE module, LPCWSTR name, INT track) noexcept;
// Frees an untracked copy; a tracked one stays for the sweep at unload.
void FreeTemplateCopy(TemplateCopy* copy) noexcept;

// Creates the controls of template `name` of `module` in `window`. "#<id>"
// titles resolve through `textSource` (its overrides, then its string
// table) or, without one, through `module`; `pageItems` drives the
// right-to-left style rules. 1 when the template was read whole, else 0
// with no control made.
INT CreateTemplateControls(HWND window, LPCWSTR name, HMODULE module, PageData* textSource,
                           const PageDescription* pageItems) noexcept;

// The template preparation of triggered dialogs: an untracked copy from the
// sheet's resource instance, freed after the modal loop.
const DLGTEMPLATE* loadDialogTemplateCopy(PageData* d, LONG templateId) noexcept;
void freeDialogTemplateCopy(const DLGTEMPLATE* prepared) noexcept;

}  // namespace uic
