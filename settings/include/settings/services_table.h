// The DriverServicesTable: the interface DLL's one table of services for the
// UI control core and add-on modules, 119 entry points in a fixed slot order.
// The first argument of a slot is, by group: the HostObject (0-7, 9-47, 50,
// 51, 97-110; slot 0 as first of a fetch request), the printer name (48,
// 49), a page or add-on window then the HostObject (52-55, 115-118), the
// sheet's session (8, 56-96, 111-114). A slot whose service this build lacks
// holds null; callers test a slot before they call it.
#pragma once

#include "settings/host_object.h"
#include <win/types.h>

namespace ds {

inline constexpr int kServicesTableSlots = 119;

enum class ServicesSlot : int {
    // Host callbacks, also written into UIFuncTable entries 0-8.
    dsFetchSettings = 0,
    dsEvalRule = 1,
    piGetModelTable = 2,
    piSetDuplex = 3,
    piSetCopies = 4,
    piGetBinList = 5,
    piSelectBin = 6,
    piSetOrientation = 7,
    piApplySheet = 8,
    // HostObject queries.
    piQueryFeature = 9,
    piQueryFeatureOption = 10,
    piReloadPrinterSettings = 11,
    piCanReloadPrinterSettings = 12,
    piGetModuleCount = 13,
    piGetModuleListIndex = 14,
    piGetModuleStringId = 15,
    piGetModuleFileName = 16,
    piIsListedModuleKind = 17,
    piIsPortrait = 18,
    piGetMirror = 19,
    piGetNegative = 20,
    piGetEdgeToEdge = 21,
    piGetPaperUnitsWord = 22,
    piGetPaperUnits = 23,
    piIsPaperAvailable = 24,
    piIsOrientationAvailable = 25,
    piGetNupBorders = 26,
    piGetMinPaperWidth = 27,
    piGetMinPaperHeight = 28,
    piGetMaxPaperWidth = 29,
    piGetMaxPaperHeight = 30,
    piGetScale = 31,
    piGetRotation = 32,
    piGetPaperResolution = 33,
    piGetNup = 34,
    piQueryFeature27 = 35,
    piQueryFeature28 = 36,
    piGetTopMargin = 37,
    piGetLeftMargin = 38,
    piGetBottomMargin = 39,
    piGetRightMargin = 40,
    piGetPaperWidth = 41,
    piGetPaperHeight = 42,
    piGetPaperUnitKind = 43,
    piGetPaperCount = 44,
    piGetOrientationCount = 45,
    piGetPaperSizeCode = 46,
    piGetOrientationCode = 47,
    piGetPrinterDataInt = 48,
    piSetPrinterDataInt = 49,
    // Pass-throughs to the UI control core.
    piAddPages = 50,
    piAttachLegacyLook = 51,
    piGetPageSetting = 52,
    piSetPageSetting = 53,
    piGetPageSettingText = 54,
    piCopyPageSettingData = 55,
    // Sheet session entries.
    piItemEvent = 56,
    piCallComPropSheet = 57,
    piEndSheet = 58,
    piGetPageList = 59,
    piGetDialogTriggers = 60,
    piGetConditionMessages1 = 61,
    piGetConditionMessages2 = 62,
    piGetConditionMessages3 = 63,
    piGetHtmlProperties = 64,
    piGetHostObject = 65,
    piGetLanguageModule = 66,
    piGetDriverModule = 67,
    piGetPrinterName = 68,
    piGetSheetCaption = 69,
    piGetSheetCaption2 = 70,
    dsGetField8 = 71,
    piGetSheetUiModule = 72,
    piGetComPropSheetHandle = 73,
    piGetAddedPages = 74,
    piGetAddedPageCount = 75,
    piGetDevmodeSize = 76,
    piGetSystemBlockOffset = 77,
    piGetSettingsSize = 78,
    piGetPrinterBlockBase = 79,
    dsGetField24 = 80,
    piGetWorkingSettings = 81,
    piGetDefaultsCopy = 82,
    piSetSheetResult = 83,
    piSetSheetUiModule = 84,
    piAdjustBusyCount = 85,
    piSetAddedPages = 86,
    piSetAddedPageCount = 87,
    piHasComPropSheet = 88,
    piHasEndSheet = 89,
    piGetSheetResult = 90,
    piIsDocumentSheet = 91,
    piIsDeviceSheet = 92,
    piIsBusy = 93,
    piIsReadOnly = 94,
    piGetSheetVariant = 95,
    piIsDocumentMode = 96,
    // Pass-throughs to the UI control core's add-on services.
    piCreateAddOnPage = 97,
    piCreateAddOnDialog = 98,
    piDestroyAddOn = 99,
    piGetAddOnSession = 100,
    piIsAddOnAttached = 101,
    piGetAddOnSettings = 102,
    piHideAddOn = 103,
    piEnableAddOn = 104,
    piRunAddOnDialog = 105,
    piGetAddOnPageDescription = 106,
    piRegisterItemType = 107,
    piUnregisterItemType = 108,
    piSkipSheetHeader = 109,
    piGetPageCurrentSettings = 110,
    // Sheet session entries.
    piIsMirroringAllowed = 111,
    piIsRightToLeftLanguage = 112,
    piGetSheetPageCount = 113,
    piSetSheetPageCount = 114,
    // Pass-throughs for add-on windows.
    piThemeAddOn = 115,
    piDrawAddOnThemeBackground = 116,
    piIsAddOnRightToLeft = 117,
    piGetAddOnLayoutDirection = 118,
};
static_assert(static_cast<int>(ServicesSlot::piGetAddOnLayoutDirection) == kServicesTableSlots - 1);

struct DriverServicesTable {
    void* slots[kServicesTableSlots];

    void* at(ServicesSlot slot) const { return slots[static_cast<int>(slot)]; }
};
static_assert(sizeof(DriverServicesTable) == kServicesTableSlots * sizeof(void*));

// Slot 1's type: the rule interpreter's.
using ServicesEvalRuleFn = EvalRuleFn;

}  // namespace ds

// The address of the process's DriverServicesTable. The property sheets
// assemble it from the settings core's slot groups (services_slots.h) and
// their own session slots; DORVAXU links them, the rendering half neither
// links nor asks for it.
extern "C" const ds::DriverServicesTable* piGetServicesTable() noexcept;

// Evaluates a rule through slot 1 of the HostObject's services table, with
// the five arguments unchanged; the interpreter itself when the HostObject
// has no table (the rendering half).
extern "C" LONG dsRuleThunk(const ds::HostObject* host, const ds::RuleProgram* program, BYTE* first, BYTE* second,
                            LONG callerValue) noexcept;
