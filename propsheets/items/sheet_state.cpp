// The model layer's state of each open sheet, found from any of its windows
// by the sheet it belongs to; the state of a sheet that is gone is dropped.
#include "items/model_items.h"

#include <win/user_windows.h>

#include <vector>

namespace ps {

ModelSheetState& sheetStateOf(HWND window) noexcept {
    static std::vector<ModelSheetState> sheets;
    HWND sheet = window ? GetAncestor(window, GA_ROOTOWNER) : nullptr;
    if (sheet == nullptr) sheet = window;
    std::erase_if(sheets, [](const ModelSheetState& s) { return s.sheet != nullptr && !IsWindow(s.sheet); });
    for (ModelSheetState& s : sheets)
        if (s.sheet == sheet) return s;
    sheets.push_back(ModelSheetState{sheet});
    return sheets.back();
}

}  // namespace ps
