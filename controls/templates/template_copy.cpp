// The controlless copy of a template that the property-sheet and dialog
// functions receive: always the standard layout, whatever the resource's.
#include "controls/dialog_templates.h"
#include "controls/tracked_handles.h"

#include "templates/template_walk.h"

#include <win/memory.h>

#include <cstring>

namespace uic {
namespace {

// Walks a template's bytes, writes its header back out in the standard layout with an item count
// of zero, and hands the result over in one block of fixed global memory. A missing or refused
// template, or failed memory, leaves an empty copy, so a null template pointer is the sign of
// failure. An untracked copy belongs to its holder; a tracked one is left alone by the freeing
// call.
constexpr SIZE_T kCopyHeaderBytes = 18;

BYTE* put(BYTE* at, const void* value, SIZE_T bytes) {
    std::memcpy(at, value, bytes);
    return at + bytes;
}

void writeCopy(BYTE* at, const TemplateHeader& h) {
    const WORD noItems = 0;
    at = put(at, &h.style, 4);
    at = put(at, &h.exStyle, 4);
    at = put(at, &noItems, 2);
    for (const short v : {h.x, h.y, h.cx, h.cy}) at = put(at, &v, 2);
    at = put(at, h.menuClassTitle.data(), h.menuClassTitle.size());
    if (!h.hasFont) return;
    at = put(at, &h.pointSize, 2);
    put(at, h.face.data(), h.face.size());
}

}  // namespace

void LoadTemplateCopy(TemplateCopy* copy, HMODULE module, LPCWSTR name, INT track) noexcept {
    copyTemplateBytes(copy, templateResource(module, name), track);
}

void copyTemplateBytes(TemplateCopy* copy, std::span<const BYTE> bytes, INT track) noexcept {
    if (copy == nullptr) return;
    *copy = TemplateCopy{};
    const auto walk = walkTemplate(bytes);
    if (!walk) return;
    const TemplateHeader& h = walk->header;
    // Must match what writeCopy puts: 4 + 4 + 2 + 4 * 2 = 18 bytes, then the raw fields. With no
    // menu, no class, the title "Hi" and no font that is 18 + 2 + 2 + 6 = 28.
    const SIZE_T size = kCopyHeaderBytes + h.menuClassTitle.size() + (h.hasFont ? 2 + h.face.size() : 0);
    HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
    auto* at = memory ? static_cast<BYTE*>(GlobalLock(memory)) : nullptr;
    if (at == nullptr) {
        if (memory) GlobalFree(memory);
        return;
    }
    writeCopy(at, h);
    copy->memory = memory;
    copy->dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(at);
    // If tracking was asked for but did not succeed, the holder still has to free the copy.
    copy->tracked = track && TrackHandle(kTrackedGlobalMemory, memory) == 1;
}

void FreeTemplateCopy(TemplateCopy* copy) noexcept {
    if (copy == nullptr || copy->memory == nullptr || copy->tracked) return;
    GlobalUnlock(copy->memory);
    GlobalFree(copy->memory);
    *copy = TemplateCopy{};
}

const DLGTEMPLATE* loadDialogTemplateCopy(PageData* d, LONG templateId) noexcept {
    if (d == nullptr) return nullptr;
    TemplateCopy copy;
    LoadTemplateCopy(&copy, d->resourceInstance, MAKEINTRESOURCEW(static_cast<WORD>(templateId)), 0);
    // Only the pointer leaves here, which is enough because the copy is untracked:
    // freeDialogTemplateCopy finds the handle again from the address.
    return copy.dialogTemplate;
}

void freeDialogTemplateCopy(const DLGTEMPLATE* prepared) noexcept {
    if (prepared == nullptr) return;
    // An untracked copy is fixed memory: its address is its handle.
    TemplateCopy copy{const_cast<DLGTEMPLATE*>(prepared), GlobalHandle(prepared), FALSE};
    FreeTemplateCopy(&copy);
}

}  // namespace uic
