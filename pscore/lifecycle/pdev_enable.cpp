// Slots 0, 2 and 3: building, completing and freeing the PdlPdev.
#include "access/colour_tables.h"
#include "access/derived_values.h"
#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "filters/filter_stage.h"
#include <finishing/private_heap.h>
#include "modulestate/module_state.h"
#include "output/output_core.h"
#include "spool/spool_stream.h"
#include "lifecycle/device_info.h"
#include "lifecycle/halftone_state.h"
#include "lifecycle/host_calls.h"
#include "lifecycle/page_metrics.h"
#include "lifecycle/pdev_services.h"
#include "lifecycle/pdl_lifecycle.h"
#include "placement/page_placement.h"
#include "templates/injection_list.h"

#include <win/strings.h>

#include <cstring>

namespace pscore {
namespace {

constexpr DWORD kRecordAlignment = 16;
constexpr LONG kDriverQueryDeviceFontMask = 25;
constexpr LONG kDriverQuerySwitchA = 38;
constexpr LONG kDriverQuerySwitchB = 41;
constexpr COLORREF kNoTextColour = 0xFFFFFF;

// The fixed part, rounded so that the settings copies behind it stay aligned.
constexpr DWORD fixedPartSize() {
    // Adding 15 before the division rounds up to a multiple of 16: a size of 1000 gives 1015 / 16
    // = 63, hence 1008, while 1008 stays 1008.
    return static_cast<DWORD>((sizeof(PdlPdev) + kRecordAlignment - 1) / kRecordAlignment * kRecordAlignment);
}

// One block holds the fixed part, the live settings and the second copy, so a single jfHeapFree
// releases all three. The sum is formed in SIZE_T, and the zero fill lets pdlDisablePDEV tell what
// a failed enable has not yet made.
PdlPdev* allocateRecord(DWORD settingsSize) {
    const SIZE_T bytes = static_cast<SIZE_T>(fixedPartSize()) + 2 * static_cast<SIZE_T>(settingsSize);
    void* memory = jfHeapAlloc(bytes);
    if (!memory) return nullptr;
    std::memset(memory, 0, bytes);
    return static_cast<PdlPdev*>(memory);
}

// Step 2: handles, offsets and sizes, the write function, the second copy all 0xFF.
void placeCopies(PdlPdev* pdev, ds::HostObject* host, HANDLE printer) {
    PdlPdevPrefix& p = pdev->prefix;
    p.pHostObject = host;
    p.hPdevPrinter = printer;
    p.iSettingsOffset = fixedPartSize();
    // The host counts its offsets from the start of the settings, the PDEV from the start of the
    // record: a fixed part of 1008 and a host offset of 500 give 1508.
    p.iPrinterBlockOffset = p.iSettingsOffset + host->iPrinterBlockOffset;
    p.iSettingsSize = host->iSettingsSize;
    p.iSecondCopyOffset = p.iSettingsOffset + p.iSettingsSize;
    p.pfnWriteDev = pdlWriteDev;
    p.pDevmode = reinterpret_cast<BYTE*>(pdev) + p.iSettingsOffset;
    pdev->hModule = pdlResourceModule();
    // The fill makes the second copy differ from the live settings, so that the first comparison
    // between them finds changes to send.
    std::memset(reinterpret_cast<BYTE*>(pdev) + p.iSecondCopyOffset, 0xFF, p.iSettingsSize);
}

// Steps 3-6: the live copy from the defaults, the stored printer block and
// the application's DEVMODE. The whole default buffer goes in first, so that
// every block has its defaults where nothing else is stored.
void fillLiveSettings(PdlPdev* pdev, const DEVMODEW* devmode, HANDLE printer) {
    ds::HostObject* host = pdev->prefix.pHostObject;
    if (host->pDefaults) std::memcpy(pdev->prefix.pDevmode, host->pDefaults, host->iSettingsSize);
    // The result is dropped on purpose: on false the defaults copied above are still in place.
    readStoredPrinterBlock(pdev, printer);
    // This has to follow the copy of the defaults, which covers the whole settings area and would
    // overwrite the handle.
    settings::set_hPrinter(host, pdev->prefix.pDevmode, printer);
    mergeApplicationDevmode(pdev, reinterpret_cast<const BYTE*>(devmode));
}

// The result points at the caller's layout, which must therefore outlive its use. A host without a
// model record gives inputs with no rule and no module name.
SpoolModelInputs spoolInputs(const ds::HostObject* host, const RuleLayout& layout) {
    SpoolModelInputs in{nullptr, &layout, nullptr};
    const ds::ModelRecord* record = host->pModelRecord;
    if (!record) return in;
    if (record->pSpoolRecordMode && record->pSpoolRecordMode->rule) in.recordModeRule = record->pSpoolRecordMode->rule->words;
    const LONG count = dsModelDependentFileCount(record);
    const ds::DependentFileEntry* files = dsModelDependentFileTable(record);
    // The count is compared first, so a model with a shorter file table is not read past its end.
    if (files && count > static_cast<LONG>(ds::kFileOutputHooks)) in.hooksModuleName = files[ds::kFileOutputHooks].fileName;
    return in;
}

// Both 0 and -1 count as unset and give 100; other negative words give 0, so -5 becomes 0 and 80
// stays 80.
LONG percentageOf(LONG word) { return word == 0 || word == -1 ? 100 : word < 0 ? 0 : word; }

// Step 9.
BOOL initialiseRecord(PdlPdev* pdev) {
    const PdevLifecycleServices& services = pdlLifecycleServices();
    const ds::HostObject* host = pdev->prefix.pHostObject;
    const SettingsSource live = liveSettings(pdev);
    pdev->prefix.dwMagic = kPdlPdevMagic;
    pdev->dwMagicEnd = kPdlPdevMagic;
    pdev->flags = 0;
    pdev->iResolution = static_cast<WORD>(settings::iResolution(pdev));
    if (!pdlComputePageMetrics(pdev)) return FALSE;
    pdev->iPrinterMemory = printerMemory(live);
    if (!services.createFontState(pdev)) return FALSE;
    pdev->prefix.iPageCount = 0;
    pdev->iSheetPosition = pdev->iSheetsCompleted = pdev->iPagesEmitted = 0;
    pdev->pageOrigin = PdlPageOrigin{};
    pdev->iCopyLimit = copyLimit(live);
    pdev->iCopyCount = pdev->iCopyLimit;
    if (!services.createGraphicsState(pdev)) return FALSE;
    const LONG scale = pdlDevmodeScale(pdev);
    pdev->iScale = scale / 100 * 256;
    // Multiplying before dividing keeps the fraction of the scale: 50 percent at 600 is 30000 /
    // 100 = 300.
    pdev->iScaledResolution = scale * pdlEffectiveResolution(pdev) / 100;
    // With no defaults both the pointer and its size are zero, so the two agree. The layout is a
    // local that lives through the pdlSpoolInit call below.
    const RuleLayout layout{host->iPrinterBlockOffset, host->iSystemBlockOffset, host->iSettingsSize, host->pDefaults,
                            host->pDefaults ? host->iSettingsSize : 0};
    if (!pdlSpoolInit(pdev, spoolInputs(host, layout))) return FALSE;
    if (!services.templatesEnable(pdev)) return FALSE;
    return TRUE;
}

// Step 10: grey tables and the model record's switches.
void takeModelSwitches(PdlPdev* pdev) {
    const SettingsSource live = liveSettings(pdev);
    fillGreyTables(greyWeights(live), pdev->greyTables);
    const ds::PsModelRecord& model = psModelRecord(pdev->prefix.pHostObject);
    // The switch is 1 when the model names no setting or when the named setting reads 0; a nonzero
    // reading turns it off.
    pdev->fPdevSwitch = model.pdevSwitchCode == 0 || readSettingCode(live, model.pdevSwitchCode) == 0 ? 1 : 0;
    pdev->iPercentage = percentageOf(model.iPercentage);
    pdev->dwOutputMark = kOutputMarkStart;
}

// Step 12: device fonts, DEVINFO and the default palette.
BOOL describeDevice(PdlPdev* pdev, DEVINFO* devInfo, ULONG devInfoSize) {
    const PdevLifecycleServices& services = pdlLifecycleServices();
    DWORD mask = 0;
    // An answer other than 1 selects every font, even if the host wrote something to the mask.
    if (driverQuery(pdev, kDriverQueryDeviceFontMask, &mask) != 1) mask = 0xFFFFFFFF;
    const LONG fonts = services.enumDeviceFonts(pdev, mask);
    // Zero fonts is a valid result; a negative count reports failure.
    if (fonts < 0) return FALSE;
    pdev->iDeviceFonts = fonts;
    // Built in a local and copied out last, so the caller's DEVINFO stays untouched if the palette
    // cannot be made, and the size limit is applied in one place.
    DEVINFO info = pdlBuildDevInfo(pdev, static_cast<ULONG>(fonts), GetACP());
    pdev->hPalette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    if (!pdev->hPalette) return FALSE;
    info.hpalDefault = static_cast<HPALETTE>(pdev->hPalette);
    pdlFillDevInfo(info, devInfo, devInfoSize);
    return TRUE;
}

// The answer itself is the switch, and the block exists just to satisfy the call. Without a
// callback driverQuery returns 0, so the switch is off.
LONG driverSwitch(PdlPdev* pdev, LONG kind) {
    DWORD block = 0;
    return driverQuery(pdev, kind, &block) == 1 ? 1 : 0;
}

// Step 13.
void finalValues(PdlPdev* pdev, ULONG patternCount, HSURF* patterns) {
    const PdevLifecycleServices& services = pdlLifecycleServices();
    pdev->fTextThresholdsKnown = 0;
    pdev->flags2 &= ~kPageSheetBreakPending;
    pdev->placement.externalLayout = pdlQueryExternalLayout(pdev->prefix.pHostObject, pdev, pdev->prefix.pDevmode);
    // The array may be null; otherwise each slot is cleared so that none keeps a handle the caller
    // left there.
    for (ULONG i = 0; patterns && i < patternCount; ++i) patterns[i] = nullptr;
    services.resetPageCounters(pdev);
    pdev->iIdentifyMode = -1;
    pdev->textColourCache = kNoTextColour;
    pdev->hooks.fRequested = 1;
    pdev->fBracketingOn = 1;
    pdev->fPassThroughBracketOpen = 0;
    pdev->fDriverQuery38 = driverSwitch(pdev, kDriverQuerySwitchA);
    pdev->fDriverQuery41 = driverSwitch(pdev, kDriverQuerySwitchB);
    services.bindOutputHooks(pdev);
}

// Settings are complete before anything derives values from them. From the first filter push
// onwards a failure goes through pdlDisablePDEV, as the record may already own parts.
PdlPdev* enable(ds::HostObject* host, const DEVMODEW* devmode, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HANDLE printer) {
    PdlPdev* pdev = allocateRecord(host->iSettingsSize);
    if (!pdev) return nullptr;
    placeCopies(pdev, host, printer);
    fillLiveSettings(pdev, devmode, printer);
    const PdevLifecycleServices& services = pdlLifecycleServices();
    if (settings::fDownloadingFont(pdev)) services.setFontDownloadDefaults(pdev);
    pdev->iOutputProtocol = settings::fOutputProtocol(pdev);

    const FilterStage* empty = pdlPushFilter(pdev, kFilterDeviceSink, nullptr);
    // The order matters: each step runs only if the one before it worked, and the spool stream set
    // up in initialiseRecord comes after the device sink is on the stack.
    const bool ok = pdlPushed(pdev, empty) && pdlHalftoneCreate(pdev) && initialiseRecord(pdev);
    if (!ok) {
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
        return nullptr;
    }
    takeModelSwitches(pdev);
    pdlFillGdiInfo(pdev, gdiInfo, gdiInfoSize);
    // GDIINFO is already filled at this point, so on failure the null return is what tells the
    // caller to ignore it.
    if (!describeDevice(pdev, devInfo, devInfoSize)) {
        pdlDisablePDEV(reinterpret_cast<DHPDEV>(pdev));
        return nullptr;
    }
    finalValues(pdev, patternCount, patterns);
    return pdev;
}

}  // namespace
}  // namespace pscore

// A null host or an empty settings area is refused before anything is allocated. The unnamed
// parameters are not used.
extern "C" DHPDEV pdlEnablePDEV(ds::HostObject* host, DEVMODEW* devmode, LPWSTR, ULONG patternCount, HSURF* patterns,
                                ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV, LPWSTR,
                                HANDLE printer) noexcept {
    if (!host || host->iSettingsSize == 0) return nullptr;
    return reinterpret_cast<DHPDEV>(
        pscore::enable(host, devmode, patternCount, patterns, gdiInfoSize, gdiInfo, devInfoSize, devInfo, printer));
}

// Keeps the engine's handle, without which pdlEnableSurface gives no surface.
extern "C" void pdlCompletePDEV(DHPDEV handle, HDEV hdev) noexcept {
    if (pscore::PdlPdev* pdev = pscore::pdevOf(handle)) pdev->hEngineDevice = hdev;
}

// Frees finished and partly built records alike, so the release services also run for parts whose
// create was not reached or failed.
extern "C" void pdlDisablePDEV(DHPDEV handle) noexcept {
    using namespace pscore;
    PdlPdev* pdev = pdevOf(handle);
    if (!pdev) return;
    const PdevLifecycleServices& services = pdlLifecycleServices();
    // Set before the filters are popped, as their closes can still produce output.
    pdev->flags |= kJobNoOutput;
    if (pdev->hPalette) EngDeletePalette(static_cast<HPALETTE>(pdev->hPalette));
    pdev->hPalette = nullptr;
    // The stages' closes flush into the spool stream; with the printer handle
    // gone nothing of them reaches a printer whose job has ended.
    pdev->prefix.hPdevPrinter = nullptr;
    pdev->hooks.hLibrary = nullptr;
    pdlPopAllFilters(pdev);
    pdlSpoolFree(pdev);
    // The cast restores the type so that the destructor runs; deleting a null list does nothing.
    delete static_cast<InjectionList*>(pdev->pInjections);
    pdev->pInjections = nullptr;
    services.templatesDisable(pdev);
    services.freeFontState(pdev);
    services.freeGraphicsState(pdev);
    pdlHalftoneFree(pdev);
    // Comes last, because the settings copies lie in this block and the releases above still take
    // the record.
    jfHeapFree(pdev);
}
