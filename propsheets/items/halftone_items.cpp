// The two halftone colour adjustment dialogs of the system's halftone UI
// library, and the library itself: loaded on the first request of the
// process, kept until the interface DLL detaches.
#include "propsheets/item_commands.h"

#include "propsheets/sheet_session.h"

#include <settings/field_layout.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <settings/ui_func_table.h>
#include <win/htui.h>
#include <win/modules.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace ps {
namespace {

struct HalftoneUi {
    std::mutex lock;
    HMODULE module = nullptr;
    PFN_HTUI_ColorAdjustmentW colour = nullptr;
    PFN_HTUI_DeviceColorAdjustmentW device = nullptr;
};

HalftoneUi& halftoneUi() {
    static HalftoneUi ui;
    return ui;
}

constexpr DWORD kColourAdjustment = ds::devmodeCode("coloradj");
constexpr DWORD kResolution = ds::devmodeCode("iResolution");
constexpr DWORD kDevHtInfo = ds::printerCode("DevHTInfo");
constexpr DWORD kDevHtInfoOffset = ds::printerField("DevHTInfo").offset;
static_assert(ds::printerField("DevHTInfo").type == ds::FieldType::DevHtInfo);

// The sheet the page belongs to may forbid changes; without a sheet to ask
// (a page of no known session) the dialogs may write, as they always did.
bool readOnlySheet(HWND page, const ds::HostObject& host) {
    const auto* s = static_cast<const SheetSession*>(dsUiGetPageObject(page, &host));
    return s != nullptr && s->iTag == kSheetSessionTag && s->fReadOnly != 0;
}

// The model name as the dialogs' caller title, in a buffer of our own: the
// dialogs take a writable pointer.
struct ModelTitle {
    WCHAR text[32] = {};
    explicit ModelTitle(const ds::HostObject& host) {
        if (host.pModelRow == nullptr) return;
        std::copy_n(host.pModelRow->name, 31, text);
    }
};

const void* modelField(const ds::HostObject& host, INT field) {
    return host.pfnGetModelField ? host.pfnGetModelField(host.pModelRecord, field) : nullptr;
}

template <class T>
bool readModelField(const ds::HostObject& host, INT field, T& out) {
    const void* at = modelField(host, field);
    if (at == nullptr) return false;
    std::memcpy(&out, at, sizeof out);
    return true;
}

// The resolution row the settings choose; false when there is none.
bool chosenResolution(const ds::HostObject& host, const ds::SettingsView& v, ds::ResolutionRow& row) {
    LONG count = 0;
    const ds::ResolutionRow* rows = nullptr;
    if (!readModelField(host, 45, count) || !readModelField(host, 46, rows) || rows == nullptr) return false;
    const LONG index = v.read32(kResolution);
    if (index < 0 || index >= count || rows[index].xDpi == ds::kListEnd) return false;
    row = rows[index];
    return row.xDpi > 0 && row.yDpi > 0;
}

// The model's default halftone description, from its default printer block.
bool defaultHalftoneInfo(const ds::HostObject& host, DEVHTINFO& info) {
    const BYTE* block = nullptr;
    if (!readModelField(host, 8, block) || block == nullptr) return false;
    std::memcpy(&info, block + kDevHtInfoOffset, sizeof info);
    return true;
}

}  // namespace

DWORD halftonePatternSize(LONG dpi) noexcept {
    constexpr struct {
        LONG from;
        DWORD size;
    } kSteps[] = {{2400, HT_PATSIZE_16x16_M}, {1800, HT_PATSIZE_14x14_M}, {1200, HT_PATSIZE_12x12_M},
                  {900, HT_PATSIZE_10x10_M},  {400, HT_PATSIZE_8x8_M},    {180, HT_PATSIZE_6x6_M}};
    for (const auto& step : kSteps)
        if (dpi >= step.from) return step.size;
    return HT_PATSIZE_4x4_M;
}

}  // namespace ps

extern "C" BOOL piLoadHalftoneUi() noexcept {
    ps::HalftoneUi& ui = ps::halftoneUi();
    std::lock_guard guard(ui.lock);
    if (ui.module == nullptr) ui.module = LoadLibraryW(u"HTUI.DLL");
    if (ui.module == nullptr) return FALSE;
    ui.colour = reinterpret_cast<PFN_HTUI_ColorAdjustmentW>(GetProcAddress(ui.module, kHtuiColorAdjustment));
    ui.device = reinterpret_cast<PFN_HTUI_DeviceColorAdjustmentW>(GetProcAddress(ui.module, kHtuiDeviceColorAdjustment));
    return ui.colour != nullptr && ui.device != nullptr;
}

extern "C" void piFreeHalftoneUi() noexcept {
    ps::HalftoneUi& ui = ps::halftoneUi();
    std::lock_guard guard(ui.lock);
    if (ui.module != nullptr) FreeLibrary(ui.module);
    ui.module = nullptr;
    ui.colour = nullptr;
    ui.device = nullptr;
}

extern "C" LONG piColorAdjustmentItem(HWND page, uic::ItemEvent* event, const ds::HostObject* host,
                                      BYTE* settings) noexcept {
    if (event == nullptr || host == nullptr || event->code != uic::IE_VALUECHANGED) return 0;
    const ds::SettingsView v = ds::hostView(*host, settings);
    BYTE* stored = v.address(ps::kColourAdjustment, sizeof(COLORADJUSTMENT));
    if (stored == nullptr || !piLoadHalftoneUi()) return 0;
    // The dialog edits a copy; a read-only sheet's dialog may not update it,
    // and the copy is kept only where the sheet may change.
    const bool writable = !ps::readOnlySheet(page, *host);
    COLORADJUSTMENT adjustment;
    std::memcpy(&adjustment, stored, sizeof adjustment);
    ps::ModelTitle title(*host);
    const LONG answer = ps::halftoneUi().colour(title.text, nullptr, nullptr, &adjustment, TRUE, writable ? TRUE : FALSE);
    if (writable) std::memcpy(stored, &adjustment, sizeof adjustment);
    if (answer > 0) event->result = 1;
    return 0;
}

extern "C" LONG piDeviceColorAdjustmentItem(HWND page, uic::ItemEvent* event, const ds::HostObject* host,
                                            BYTE* settings) noexcept {
    if (event == nullptr || host == nullptr || event->code != uic::IE_VALUECHANGED) return 0;
    const ds::SettingsView v = ds::hostView(*host, settings);
    // The block is found through the HostObject's layout, never through an
    // offset the settings carry (which an application's DEVMODE may set).
    BYTE* stored = v.address(ps::kDevHtInfo, sizeof(DEVHTINFO));
    ds::ResolutionRow resolution{};
    DEVHTINFO defaults{};
    if (stored == nullptr || !ps::chosenResolution(*host, v, resolution) || !ps::defaultHalftoneInfo(*host, defaults))
        return 0;
    defaults.HTPatternSize = ps::halftonePatternSize(std::min(resolution.xDpi, resolution.yDpi));
    if (!piLoadHalftoneUi()) return 0;
    // A read-only sheet's dialog edits a copy that is thrown away.
    const bool writable = !ps::readOnlySheet(page, *host);
    DEVHTINFO adjusted;
    std::memcpy(&adjusted, stored, sizeof adjusted);
    DEVHTADJDATA data{0, static_cast<DWORD>(resolution.xDpi), static_cast<DWORD>(resolution.yDpi), &defaults, &adjusted};
    ps::ModelTitle title(*host);
    const LONG answer = ps::halftoneUi().device(title.text, &data);
    if (writable) std::memcpy(stored, &adjusted, sizeof adjusted);
    if (answer > 0) event->result = 1;
    return 0;
}
