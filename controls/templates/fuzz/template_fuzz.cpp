// Arbitrary bytes as a dialog template resource of exactly that size: the
// core's copy of it and the controls it makes from it, in a window, right to
// left when the first byte is odd. Every read must stay inside the bytes; a
// damaged template gives an empty copy and no control.
#include "controls/dialog_templates.h"
#include "controls/pool.h"
#include "controls/rtl_layout.h"
#include "controls/tracked_handles.h"

#include "templates/template_walk.h"

#include <win/memory.h>
#include <win/user.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

LRESULT CALLBACK frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

HWND frame() {
    static HWND window = [] {
        uic::InitPool();
        uic::InitTrackedHandles();
        WNDCLASSW wc{};
        wc.lpfnWndProc = frameProc;
        wc.lpszClassName = u"TemplateFuzzFrame";
        RegisterClassW(&wc);
        return CreateWindowExW(0, u"TemplateFuzzFrame", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }();
    return window;
}

// A reading-order sheet block on the frame.
HGLOBAL readingOrderBlock() {
    static uic::RtlState state{0, 1, 5};
    HGLOBAL block = GlobalAlloc(GHND, sizeof(uic::SheetBlock));
    auto* b = static_cast<uic::SheetBlock*>(GlobalLock(block));
    b->tag = uic::kSheetBlockTag;
    b->layout = &state;
    GlobalUnlock(block);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    std::vector<BYTE> bytes(data, data + size);  // exactly the resource's bytes
    bytes.shrink_to_fit();
    uic::TemplateCopy copy;
    uic::copyTemplateBytes(&copy, bytes, 0);
    const bool whole = uic::walkTemplate(bytes).has_value();
    if (whole != (copy.dialogTemplate != nullptr)) std::abort();
    uic::FreeTemplateCopy(&copy);

    HWND window = frame();
    HGLOBAL block = size > 0 && (data[0] & 1) ? readingOrderBlock() : nullptr;
    if (block) SetPropW(window, reinterpret_cast<LPCWSTR>(uic::kSheetBlockProperty), block);
    static const auto items = [] {
        std::vector<uic::ItemDescription> list(4, uic::ItemDescription{});
        const LONG types[] = {8, 7, 9, 24};
        for (size_t i = 0; i < list.size(); ++i) {
            list[i].typeId = types[i];
            list[i].controlId = static_cast<LONG>(i + 1);
        }
        return list;
    }();
    uic::PageDescription page{};
    page.itemCount = static_cast<DWORD>(items.size());
    page.items = items.data();
    const INT made = uic::createControlsFromBytes(window, bytes, nullptr, nullptr, &page);
    if (made != (whole ? 1 : 0)) std::abort();
    if (!whole && GetWindow(window, GW_CHILD) != nullptr) std::abort();
    while (HWND child = GetWindow(window, GW_CHILD)) DestroyWindow(child);
    if (block) {
        RemovePropW(window, reinterpret_cast<LPCWSTR>(uic::kSheetBlockProperty));
        GlobalFree(block);
    }
    return 0;
}
