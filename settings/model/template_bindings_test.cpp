// Every control of the package's page and dialog templates that holds a
// setting, for each of the seven model descriptions: the page's or dialog's
// item on that control is bound to the setting, or the row says why the
// control has no such item (the model layer keeps the setting through the
// item's events, or an image item pictures it).
#include "model/host_strings.h"
#include "settings/dialog_triggers.h"
#include "settings/field_layout.h"
#include "settings/model.h"
#include "settings/setting_codes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Turns a setting's name into its code while compiling, so the table below holds plain numbers and
// a misspelt name stops the build instead of failing a test. The result is cast to LONG because
// the item records compare their setting codes as LONG.
consteval LONG code(std::string_view name) {
    // The blocks are tried in this order and the first one that knows the name wins. A name
    // present in both the Devmode and the Printer block would therefore yield the Devmode code, so
    // changing the order could change what a row expects.
    for (ds::SettingsBlock block : {ds::SettingsBlock::Devmode, ds::SettingsBlock::Printer, ds::SettingsBlock::System})
        if (ds::layout_detail::find(ds::blockLayout(block), name).name != nullptr)
            return static_cast<LONG>(ds::settingCode(block, name));
    // A consteval call that reaches a throw is not a constant expression, so the compiler rejects
    // the row. Nothing is ever thrown at run time.
    throw "not a setting of the settings name table";
}

// How the control's setting is held.
enum Binding {
    // The strictest kind: the item must carry exactly the row's setting code and at least one
    // setting word. These are also the only rows whose reset flag the Defaults test checks.
    kBound,       // an item on the control, bound to the setting
    // Checked by event id. The item may leave its setting out, but it may not name a setting other
    // than the row's.
    kModelLayer,  // the item raises the model layer's events, which keep the setting
    // Checked by item type. The setting may be left out here too, and neither the event id nor the
    // setting words are looked at.
    kPicture,     // an image item: the printer picture or a warning symbol
};

// One expectation about one control. The template id and the control id together are the key for
// the lookup; the control id alone is not enough, since 1029 and 1031 occur on several templates.
struct Row {
    LONG templateId, controlId, settingCode;
    // Used only in the failure messages. The comparison goes by settingCode, so the name and the
    // argument of code() in a row have to be kept the same by hand.
    const char* setting;
    // Selects which of the checks in the first test apply to the row.
    Binding binding;
    // Zero lets the other kinds of row leave it out. A kModelLayer row that omits it would demand
    // an item with event id 0.
    LONG eventId = 0;  // kModelLayer: the item's event id
};

// Each row is looked up by itself, so the order of the rows does not matter to the tests. A
// control may be held differently from one template to another: 1029 raises event 6010 on
// templates 1000, 2000, 3000 and 5000, but is bound to iWatermarkFlag on 11500. A setting may also
// sit on two controls of one template, as iPaperWidth does on 2504 and 2506, and then needs a row
// for each.
const Row kRows[] = {
    {1000, 1003, code("iCopies"), "iCopies", kBound},
    {1000, 1006, code("iDuplex"), "iDuplex", kBound},
    {1000, 1010, code("iPamphlet"), "iPamphlet", kBound},
    {1000, 1011, code("iMultiPaperInd"), "iMultiPaperInd", kBound},
    {1000, 1013, code("iUserSettingsHook"), "iUserSettingsHook", kModelLayer, 1028},
    {1000, 1014, code("iUserSettings"), "iUserSettings", kBound},
    {1000, 1015, code("UserSaveButton"), "UserSaveButton", kBound},
    {1000, 1016, code("UserDeleteButton"), "UserDeleteButton", kBound},
    {1000, 1018, code("iMultiImage"), "iMultiImage", kBound},
    {1000, 1019, code("iBorderType"), "iBorderType", kBound},
    {1000, 1021, code("iBindingEdge"), "iBindingEdge", kBound},
    {1000, 1023, code("iStaple"), "iStaple", kBound},
    {1000, 1024, code("iPunch"), "iPunch", kBound},
    {1000, 1026, code("AdvancedConfidential"), "AdvancedConfidential", kBound},
    {1000, 1027, code("iQueryConfidential"), "iQueryConfidential", kBound},
    {1000, 1028, code("MainDefaultsButton"), "MainDefaultsButton", kBound},
    {1000, 1029, code("iWatermarkFlag"), "iWatermarkFlag", kModelLayer, 6010},
    {1000, 1030, code("UpdateCase1"), "UpdateCase1", kModelLayer, 6011},
    {1000, 1031, code("Mimic"), "Mimic", kPicture},
    {1000, 1032, code("fUpdateCheck"), "fUpdateCheck", kModelLayer, 6012},
    {1000, 1033, code("iWarning2Sided"), "iWarning2Sided", kModelLayer, 1001},
    {1000, 1034, code("InforImage2Sided"), "InforImage2Sided", kPicture},
    {1000, 1035, code("iWarningPamphlet"), "iWarningPamphlet", kModelLayer, 1002},
    {1000, 1036, code("InforImagePamphlet"), "InforImagePamphlet", kPicture},
    {1000, 1037, code("iWarningFinishing"), "iWarningFinishing", kModelLayer, 1003},
    {1000, 1038, code("InforImageFinishing"), "InforImageFinishing", kPicture},
    {1000, 1039, code("iWarningStaple"), "iWarningStaple", kModelLayer, 1005},
    {1000, 1040, code("InforImageStaple"), "InforImageStaple", kPicture},
    {1000, 1041, code("iWarningNUp"), "iWarningNUp", kModelLayer, 1004},
    {1000, 1042, code("InforImageNUP"), "InforImageNUP", kPicture},
    {2000, 2003, code("SizeTextHook"), "SizeTextHook", kModelLayer, 2502},
    {2000, 2005, code("iPaperSize"), "iPaperSize", kBound},
    {2000, 2007, code("CustomButton"), "CustomButton", kBound},
    {2000, 2008, code("fFitToPageCheckBox"), "fFitToPageCheckBox", kBound},
    {2000, 2010, code("iMultiPaperInd"), "iMultiPaperInd", kBound},
    {2000, 2012, code("iOrientation"), "iOrientation", kBound},
    {2000, 2016, code("PaperSourceHook"), "PaperSourceHook", kBound},
    {2000, 2017, code("iPaperSource"), "iPaperSource", kBound},
    {2000, 2019, code("iMediaType"), "iMediaType", kBound},
    {2000, 2020, code("SetPaperDetailButton"), "SetPaperDetailButton", kBound},
    {2000, 2022, code("iPaperOutput"), "iPaperOutput", kBound},
    {2000, 2023, code("DiffButton"), "DiffButton", kBound},
    {2000, 2024, code("InterleaveButton"), "InterleaveButton", kBound},
    {2000, 1029, code("iWatermarkFlag"), "iWatermarkFlag", kModelLayer, 6010},
    {2000, 1031, code("Mimic"), "Mimic", kPicture},
    {2000, 2026, code("iWarningDiffFirst"), "iWarningDiffFirst", kModelLayer, 2005},
    {2000, 2027, code("InforImageDiffFirst"), "InforImageDiffFirst", kPicture},
    {2000, 2028, code("iWarningTransparency"), "iWarningTransparency", kModelLayer, 2001},
    {2000, 2029, code("InforImageTransparency"), "InforImageTransparency", kPicture},
    {2000, 2030, code("iWarningPaperSelection"), "iWarningPaperSelection", kModelLayer, 2003},
    {2000, 2031, code("InforImagePaperSelection"), "InforImagePaperSelection", kPicture},
    {2000, 2032, code("iWarningOutput"), "iWarningOutput", kModelLayer, 2004},
    {2000, 2033, code("InforImageOutput"), "InforImageOutput", kPicture},
    {2000, 2034, code("iWarningFitToPage"), "iWarningFitToPage", kModelLayer, 2002},
    {2000, 2035, code("InforImageFitToPage"), "InforImageFitToPage", kPicture},
    {3000, 1029, code("iWatermarkFlag"), "iWatermarkFlag", kModelLayer, 6010},
    {3000, 3003, code("fMirrorVertical"), "fMirrorVertical", kBound},
    {3000, 3004, code("fMirrorHorizontal"), "fMirrorHorizontal", kBound},
    {3000, 3006, code("fErrHandler"), "fErrHandler", kBound},
    {3000, 3007, code("fPassThrough"), "fPassThrough", kBound},
    {3000, 3010, code("iFlateCompressionLevel"), "iFlateCompressionLevel", kBound},
    {3000, 3012, code("iJPEGCompression"), "iJPEGCompression", kBound},
    {3000, 3013, code("iBitmapCompression"), "iBitmapCompression", kBound},
    {3000, 3014, code("fLZW"), "fLZW", kBound},
    {3000, 3015, code("ImageQualityButton"), "ImageQualityButton", kBound},
    {3000, 3016, code("FontButton"), "FontButton", kBound},
    {3000, 3017, code("fNegative"), "fNegative", kBound},
    {3000, 3018, code("iEconomode"), "iEconomode", kBound},
    {3000, 3019, code("fRotate180"), "fRotate180", kBound},
    {3000, 3020, code("fEnableCharSubst"), "fEnableCharSubst", kBound},
    {3000, 3022, code("iMarginShift"), "iMarginShift", kBound},
    {3000, 1031, code("Mimic"), "Mimic", kPicture},
    {3000, 3024, code("iWarningPassthrough"), "iWarningPassthrough", kModelLayer, 3002},
    {3000, 3025, code("InforImagePassthrough"), "InforImagePassthrough", kPicture},
    {3000, 3026, code("iWarningEuroCharacter"), "iWarningEuroCharacter", kModelLayer, 3003},
    {3000, 3027, code("InforImageEuroCharacter"), "InforImageEuroCharacter", kPicture},
    {3000, 3028, code("iDownloadFontFmt"), "iDownloadFontFmt", kBound},
    {3000, 3029, code("fSubstituteFonts"), "fSubstituteFonts", kBound},
    {3000, 3030, code("fUsePrinterFonts"), "fUsePrinterFonts", kBound},
    {4000, 4002, code("MacroListBoxHook"), "MacroListBoxHook", kModelLayer, 4012},
    {4000, 4003, code("MacroListBox"), "MacroListBox", kModelLayer, 355},
    {4000, 4005, code("fMacroQuery"), "fMacroQuery", kBound},
    {4000, 4006, code("MacroLoadButton"), "MacroLoadButton", kModelLayer, 356},
    {4000, 4007, code("MacroCreateButton"), "MacroCreateButton", kModelLayer, 357},
    {4000, 4008, code("MacroDeleteButton"), "MacroDeleteButton", kModelLayer, 358},
    {5000, 5003, code("iDrawerUnit"), "iDrawerUnit", kBound},
    {5000, 5007, code("fBypassUnit"), "fBypassUnit", kBound},
    {5000, 5009, code("iFinisherUnit"), "iFinisherUnit", kBound},
    {5000, 5012, code("fSaddleUnit"), "fSaddleUnit", kBound},
    {5000, 5014, code("fPunchUnit"), "fPunchUnit", kBound},
    {5000, 5015, code("iDuplexUnit"), "iDuplexUnit", kBound},
    {5000, 5016, code("fCopierUnit"), "fCopierUnit", kBound},
    {5000, 5017, code("fScannerUnit"), "fScannerUnit", kBound},
    {5000, 5019, code("iPrinterMemory"), "iPrinterMemory", kBound},
    {5000, 5020, code("SetTrayStatusButton"), "SetTrayStatusButton", kBound},
    {5000, 5021, code("AutoConfigButton"), "AutoConfigButton", kBound},
    {5000, 5022, code("AboutButton"), "AboutButton", kBound},
    {5000, 1029, code("iWatermarkFlag"), "iWatermarkFlag", kModelLayer, 6010},
    {5000, 1031, code("Mimic"), "Mimic", kPicture},
    {5000, 5024, code("WarningAutoConfiguration"), "WarningAutoConfiguration", kModelLayer, 5001},
    {5000, 5025, code("InforImageAutoConfiguration"), "InforImageAutoConfiguration", kPicture},
    {1500, 1502, code("szSettingName"), "szSettingName", kBound},
    {1500, 1505, code("bSettingDummy"), "bSettingDummy", kBound},
    {2500, 2504, code("iPaperWidth"), "iPaperWidth", kBound},
    {2500, 2506, code("iPaperWidth"), "iPaperWidth", kBound},
    {2500, 2512, code("iPaperHeight"), "iPaperHeight", kBound},
    {2500, 2514, code("iPaperHeight"), "iPaperHeight", kBound},
    {2500, 2518, code("iPaperUnits"), "iPaperUnits", kBound},
    {2500, 2520, code("iRecUnitsRadioButton"), "iRecUnitsRadioButton", kBound},
    {2500, 2521, code("iCustomPaperFlag"), "iCustomPaperFlag", kBound},
    {2500, 2523, code("CustomPaperOK"), "CustomPaperOK", kBound},
    {3500, 3506, code("DetailPaperSourceHook"), "DetailPaperSourceHook", kBound},
    {3500, 3507, code("iPaperSource"), "iPaperSource", kBound},
    {3500, 3508, code("DetailGetTrayStatusButton"), "DetailGetTrayStatusButton", kBound},
    {3500, 3511, code("iWarningGetTrayStatus"), "iWarningGetTrayStatus", kBound},
    {3500, 3512, code("InforImageGetTrayStatus"), "InforImageGetTrayStatus", kPicture},
    {5500, 5501, code("fDiffFirstPaperCheckBox"), "fDiffFirstPaperCheckBox", kBound},
    {5500, 5503, code("fDiffFirstDuplex"), "fDiffFirstDuplex", kBound},
    {5500, 5505, code("iDiffFirstPaperType"), "iDiffFirstPaperType", kBound},
    {5500, 5507, code("DIFFOK"), "DIFFOK", kBound},
    {6500, 6501, code("fIleaveCheckBox"), "fIleaveCheckBox", kBound},
    {6500, 6503, code("iInterRadioList"), "iInterRadioList", kBound},
    {6500, 6506, code("iInterleaveType"), "iInterleaveType", kBound},
    {6500, 6509, code("InterOK"), "InterOK", kBound},
    {7500, 7503, code("SetStatusPaperSourceHook"), "SetStatusPaperSourceHook", kBound},
    {7500, 7504, code("iSetStatusPaperSource"), "iSetStatusPaperSource", kBound},
    {7500, 7505, code("SetStatusPaperSourceAfterHook"), "SetStatusPaperSourceAfterHook", kBound},
    {7500, 7507, code("iSetStatusPaperSize"), "iSetStatusPaperSize", kBound},
    {7500, 7508, code("SetDefaultsButton"), "SetDefaultsButton", kBound},
    {7500, 7509, code("iSetStatusBypass"), "iSetStatusBypass", kBound},
    {7500, 7511, code("iSetStatusBypassManual"), "iSetStatusBypassManual", kBound},
    {7500, 7513, code("iSetStatusTray1"), "iSetStatusTray1", kBound},
    {7500, 7515, code("iSetStatusTray2"), "iSetStatusTray2", kBound},
    {7500, 7517, code("iSetStatusTray3"), "iSetStatusTray3", kBound},
    {7500, 7519, code("iSetStatusTray4"), "iSetStatusTray4", kBound},
    {7500, 7521, code("iSetStatusLCT"), "iSetStatusLCT", kBound},
    {8500, 8502, code("fPhotoEnhancement"), "fPhotoEnhancement", kBound},
    {8500, 8504, code("iDSScreenFrequency"), "iDSScreenFrequency", kBound},
    {8500, 8507, code("iDSScreenAngle"), "iDSScreenAngle", kBound},
    {8500, 8509, code("iETech"), "iETech", kBound},
    {9500, 9502, code("iDSFontSource"), "iDSFontSource", kBound},
    {9500, 9504, code("iDSDownloadFontFmt"), "iDSDownloadFontFmt", kBound},
    {9500, 9508, code("FontDlgOKDummy"), "FontDlgOKDummy", kBound},
    {9500, 9511, code("iUseForTrueTypeSub"), "iUseForTrueTypeSub", kBound},
    {9500, 9513, code("iUsePrinterSub"), "iUsePrinterSub", kBound},
    {10500, 10502, code("ModelNameHook"), "ModelNameHook", kBound},
    {4500, 4501, code("iJFOption"), "iJFOption", kBound},
    {4500, 4502, code("fScaleBorders"), "fScaleBorders", kBound},
    {4500, 4503, code("iPageLayout"), "iPageLayout", kBound},
    {4500, 4504, code("fRightToLeft"), "fRightToLeft", kBound},
    {4500, 4505, code("iScalePosition"), "iScalePosition", kBound},
    {4500, 4506, code("iPageChange"), "iPageChange", kBound},
    {4500, 4507, code("iRotationRule"), "iRotationRule", kBound},
    {4500, 4508, code("iFillSignature"), "iFillSignature", kBound},
    {4500, 4509, code("iGutter"), "iGutter", kBound},
    {4500, 4511, code("iCreep"), "iCreep", kBound},
    {4500, 4513, code("iSignature"), "iSignature", kBound},
    {4500, 4514, code("fInstructionPage"), "fInstructionPage", kBound},
    {4500, 4515, code("iFaceUpTray"), "iFaceUpTray", kBound},
    {4500, 4517, code("iSizeUnitsCombo"), "iSizeUnitsCombo", kBound},
    {4500, 4518, code("iSizeUnits"), "iSizeUnits", kBound},
    {4500, 4520, code("iScaleFactor"), "iScaleFactor", kBound},
    {4500, 4522, code("iScaledPageFactor"), "iScaledPageFactor", kBound},
    {4500, 4524, code("iPosterScaleFactor"), "iPosterScaleFactor", kBound},
    {4500, 4526, code("iPosterType"), "iPosterType", kBound},
    {4500, 4527, code("iPosterOverlap"), "iPosterOverlap", kBound},
    {4500, 4529, code("UsePDLForMultiUp"), "UsePDLForMultiUp", kBound},
    {11500, 11501, code("fSmonCheck"), "fSmonCheck", kBound},
    {11500, 11502, code("lpmcb"), "lpmcb", kBound},
    {11500, 11503, code("iProcFlag"), "iProcFlag", kBound},
    {11500, 11505, code("bUntitledFlag"), "bUntitledFlag", kBound},
    {11500, 11506, code("iRetentionList"), "iRetentionList", kBound},
    {11500, 11510, code("szPinNumber"), "szPinNumber", kBound},
    {11500, 11511, code("iJobEndNotify"), "iJobEndNotify", kBound},
    {11500, 11512, code("szAccountNumber"), "szAccountNumber", kBound},
    {11500, 11513, code("szUserName"), "szUserName", kBound},
    {11500, 11514, code("szJobName"), "szJobName", kBound},
    {11500, 11515, code("szIPAddress"), "szIPAddress", kBound},
    {11500, 11516, code("iIPAddressEnable"), "iIPAddressEnable", kBound},
    {11500, 11517, code("szDriverName"), "szDriverName", kBound},
    {11500, 11518, code("szPCName"), "szPCName", kBound},
    {11500, 11519, code("iCurrentTrayPaperSize"), "iCurrentTrayPaperSize", kBound},
    {11500, 11520, code("iCase1Check"), "iCase1Check", kBound},
    {11500, 1029, code("iWatermarkFlag"), "iWatermarkFlag", kBound},
    {11500, 11521, code("iUseIDAlways"), "iUseIDAlways", kBound},
    {11500, 11522, code("PamphletCheck"), "PamphletCheck", kBound},
    {11500, 11523, code("fFirstMerge"), "fFirstMerge", kBound},
    {11500, 11525, code("iDevModeCheck"), "iDevModeCheck", kBound},
    {11500, 11527, code("bRegionCheck"), "bRegionCheck", kBound},
    {11500, 11529, code("szStartTime"), "szStartTime", kBound},
    {11500, 11530, code("hUserSettings"), "hUserSettings", kBound},
    {11500, 11531, code("hPaperSource"), "hPaperSource", kBound},
    {11500, 11532, code("hMimic2"), "hMimic2", kBound},
    {11500, 11533, code("lpfnDetailPaperSource"), "lpfnDetailPaperSource", kBound},
    {11500, 11534, code("lpfnPaperSource"), "lpfnPaperSource", kBound},
    {11500, 11535, code("lpfnSetPaperSource"), "lpfnSetPaperSource", kBound},
    {11500, 11536, code("lpfnDiffPaperSource"), "lpfnDiffPaperSource", kBound},
    {11500, 11537, code("lpfnInterleavePaperSource"), "lpfnInterleavePaperSource", kBound},
    {11500, 11538, code("lpfnUserSettings"), "lpfnUserSettings", kBound},
    {11500, 11539, code("lpfnModelName"), "lpfnModelName", kBound},
    {11500, 11540, code("lpfnMimic"), "lpfnMimic", kBound},
    {11500, 11541, code("bCheckSMON"), "bCheckSMON", kBound},
    {12500, 12501, code("iMDeleteFromLocal"), "iMDeleteFromLocal", kBound},
    {12500, 12502, code("iGammaLevel"), "iGammaLevel", kBound},
    {12500, 12504, code("iSpotFunction"), "iSpotFunction", kBound},
    {12500, 12505, code("iReversePrintJob"), "iReversePrintJob", kBound},
    {12500, 12506, code("iMacroDest"), "iMacroDest", kBound},
    {12500, 12507, code("MacroID"), "MacroID", kBound},
    {12500, 12508, code("ModelID"), "ModelID", kBound},
    {12500, 12509, code("iMacroMode"), "iMacroMode", kBound},
    {12500, 12510, code("iMNumOfOverlays"), "iMNumOfOverlays", kBound},
    {12500, 12511, code("iRepeatCount"), "iRepeatCount", kBound},
    {12500, 12513, code("iPSPaperWidth"), "iPSPaperWidth", kBound},
    {12500, 12514, code("iPSPaperLength"), "iPSPaperLength", kBound},
    {12500, 12515, code("fEdge2Edge"), "fEdge2Edge", kBound},
    {12500, 12516, code("iScale"), "iScale", kBound},
    {12500, 12517, code("wRotation"), "wRotation", kBound},
    {12500, 12521, code("szFileName"), "szFileName", kBound},
    {12500, 12523, code("iOutputDestination"), "iOutputDestination", kBound},
    {12500, 12525, code("fPageProtect"), "fPageProtect", kBound},
    {12500, 12526, code("fOutputProtocol"), "fOutputProtocol", kBound},
    {12500, 12528, code("iBPP"), "iBPP", kBound},
    {12500, 12529, code("fBitmapSmoothing"), "fBitmapSmoothing", kBound},
    {12500, 12530, code("iBright"), "iBright", kBound},
    {12500, 12532, code("iContrast"), "iContrast", kBound},
    {12500, 12534, code("iRedLevel"), "iRedLevel", kBound},
    {12500, 12536, code("iGreenLevel"), "iGreenLevel", kBound},
    {12500, 12538, code("iBlueLevel"), "iBlueLevel", kBound},
    {12500, 12540, code("iColourAtDriver"), "iColourAtDriver", kBound},
    {12500, 12542, code("iColourModel"), "iColourModel", kBound},
    {12500, 12546, code("iTokenisedPS"), "iTokenisedPS", kBound},
    {12500, 12547, code("iPrnOrder"), "iPrnOrder", kBound},
    {12500, 12548, code("JPEGQuality"), "JPEGQuality", kBound},
    {12500, 12550, code("JPEGSpeed"), "JPEGSpeed", kBound},
    {12500, 12551, code("JPEGSmoothing"), "JPEGSmoothing", kBound},
    {12500, 12553, code("iJFWatermarkOnLogical"), "iJFWatermarkOnLogical", kBound},
    {12500, 12554, code("iOrientationSD"), "iOrientationSD", kBound},
    {12500, 12556, code("iPaperSizeSD"), "iPaperSizeSD", kBound},
    {12500, 12557, code("fEdge2EdgeSD"), "fEdge2EdgeSD", kBound},
    {12500, 12558, code("iStartDoc"), "iStartDoc", kBound},
    {12500, 12559, code("iHeaderDestination"), "iHeaderDestination", kBound},
    {12500, 12561, code("szHeaderFilename"), "szHeaderFilename", kBound},
    {12500, 12563, code("iSTR_UPPER_OUTPUT"), "iSTR_UPPER_OUTPUT", kBound},
    {12500, 12564, code("iHiCapFeeder"), "iHiCapFeeder", kBound},
    {12500, 12565, code("iEnvFeed"), "iEnvFeed", kBound},
    {12500, 12566, code("iType1ThresholdMode"), "iType1ThresholdMode", kBound},
    {12500, 12567, code("iType1Threshold"), "iType1Threshold", kBound},
    {12500, 12569, code("fHideJFPlayer"), "fHideJFPlayer", kBound},
    {12500, 12570, code("iPJLCommand"), "iPJLCommand", kBound},
    {12500, 9511, code("iUseForTrueTypeSub"), "iUseForTrueTypeSub", kBound},
    {12500, 9513, code("iUsePrinterSub"), "iUsePrinterSub", kBound},
    {12500, 12571, code("OverlayNameCallback"), "OverlayNameCallback", kBound},
    {12500, 12572, code("iMacroID"), "iMacroID", kBound},
    {12500, 12574, code("EnableMacroQuery"), "EnableMacroQuery", kBound},
    {12500, 12575, code("PostscriptOptions"), "PostscriptOptions", kBound},
    {12500, 12576, code("ColourOptions"), "ColourOptions", kBound},
    {12500, 12577, code("ImageOptions"), "ImageOptions", kBound},
    {12500, 12578, code("iResolution"), "iResolution", kBound},
    {12500, 12579, code("fSendHeader"), "fSendHeader", kBound},
    {12500, 12580, code("fDSC"), "fDSC", kBound},
    {12500, 12581, code("iPageSizePolicy"), "iPageSizePolicy", kBound},
    {12500, 12582, code("fPerPage"), "fPerPage", kBound},
    {12500, 12583, code("iIDC_PRINTQUALITY"), "iIDC_PRINTQUALITY", kBound},
    {12500, 12584, code("ControlD"), "ControlD", kBound},
    {12500, 12585, code("iJobTimeout"), "iJobTimeout", kBound},
    {12500, 12587, code("iWaitTimeout"), "iWaitTimeout", kBound},
    {12500, 12589, code("iScreenFrequency"), "iScreenFrequency", kBound},
    {12500, 12591, code("iScreenAngle"), "iScreenAngle", kBound},
    {12500, 12593, code("fStartDocPost"), "fStartDocPost", kBound},
};

// The first test runs the whole table against each of these records, so a further model is covered
// only once it is added here. The two tests after it read kModelRecordA directly and do not use
// this array.
const ds::ModelRecord* const kRecords[] = {&ds::kModelRecordA, &ds::kModelRecordB, &ds::kModelRecordC,
                                           &ds::kModelRecordD, &ds::kModelRecordE, &ds::kModelRecordF,
                                           &ds::kModelRecordG};

// A view of one template's items. It owns nothing: the pointer leads into the tables of the model
// record it was taken from, so it is valid only as long as they are.
struct Items {
    // Null means that the record has no page or dialog with the wanted template id, which the
    // first test tells apart from a template that merely lacks one item.
    const uic::ItemDescription* items = nullptr;
    DWORD count = 0;
};

// The item list of a template: a page of the page list or a triggered dialog.
Items itemsOf(const ds::ModelRecord& r, LONG templateId) {
    // Pages are searched before dialogs, and the first match ends the search, so a page would hide
    // a dialog with the same template id. The record's page list pointer must not be null, as it
    // is followed without a check.
    for (DWORD i = 0; i < r.pPageList->pageCount; ++i)
        if (r.pPageList->pages[i].templateId == templateId) return {r.pPageList->pages[i].items, r.pPageList->pages[i].itemCount};
    // Reached only when no page matched, so the trigger list pointer is needed just for those
    // template ids. If several triggers open the same template, the items of the first one are
    // returned.
    for (DWORD i = 0; i < r.pDialogTriggers->triggerCount; ++i)
        if (r.pDialogTriggers->triggers[i].templateId == templateId)
            return {r.pDialogTriggers->triggers[i].items, r.pDialogTriggers->triggers[i].itemCount};
    // The defaults give a null pointer and a count of 0. Passing that on to itemOn is harmless:
    // its loop runs zero times and the caller gets a null item.
    return {};
}

// Finds the item on a control, or returns null when there is none, so callers must test the result
// before reading through it. The pointer belongs to the model's table and must not be freed.
const uic::ItemDescription* itemOn(const Items& list, LONG controlId) {
    // The first item on the control is the one that gets checked. If a list held two items on the
    // same control, the second would not be seen by these tests, and swapping them could change
    // the outcome.
    for (DWORD i = 0; i < list.count; ++i)
        if (list.items[i].controlId == controlId) return &list.items[i];
    return nullptr;
}

// Must stay equal to kImageItem in printer_picture.h, the value that printerPicture() and
// warningSymbol() give their items. If that one changes alone, every kPicture row fails.
constexpr LONG kImageType = 12;

}  // namespace

// Takes each model through the whole table: itemsOf finds the template's items, itemOn the
// control's item, and the row's binding decides what that item must hold. Only a missing template
// ends the test early; other mismatches are recorded and the loop goes on, so one run shows all
// the rows that disagree.
TEST(TemplateBindings, EveryControlWithASettingHasItsItemOrItsReason) {
    // The same rows hold for every model, so a control, binding or event id that differs in a
    // single model cannot be described by the table as it stands and would fail here for that
    // model.
    for (const ds::ModelRecord* r : kRecords) {
        for (const Row& row : kRows) {
            // Adds the template, control and setting to each failure reported in the rest of this
            // iteration. The expectations below print only the values they compare, which would
            // not tell which row they came from.
            SCOPED_TRACE(testing::Message() << row.templateId << " " << row.controlId << " " << row.setting);
            const Items list = itemsOf(*r, row.templateId);
            // Fatal on purpose of the check's scope: without it an absent template would be
            // reported as a missing item once for each of its rows. Being an ASSERT, it leaves the
            // whole test, so later rows and models are not run.
            ASSERT_NE(list.items, nullptr) << "the template's page or dialog";
            const uic::ItemDescription* item = itemOn(list, row.controlId);
            // There is no default case. A new Binding value needs its own case here, or its rows
            // would be checked for nothing more than the presence of their template.
            switch (row.binding) {
            case kBound:
                // ADD_FAILURE does not stop the test, so the break is what keeps the null item
                // from being read below. It leaves the switch only, and the loop continues with
                // the next row.
                if (item == nullptr) {
                    ADD_FAILURE() << "no item";
                    break;
                }
                // Unlike the two other kinds, kNoSetting is not accepted here: the item has to
                // name the very setting that the control holds.
                EXPECT_EQ(item->settingCode, row.settingCode);
                // The right code alone is not enough, because an item without setting words stores
                // nothing. The pictures rely on exactly that: they name a setting but have no
                // words for it.
                EXPECT_GE(item->settingWords, 1);
                break;
            case kModelLayer:
                // The null check is repeated in each case, as each one reads the item in its own
                // way. A missing item counts as a failure here too, although the setting itself is
                // kept elsewhere.
                if (item == nullptr) {
                    ADD_FAILURE() << "no item";
                    break;
                }
                // The event id is what ties the item to the model layer, since its setting may be
                // absent. For control 1033 of template 1000, for example, the item must raise
                // event 1001.
                EXPECT_EQ(item->eventId, row.eventId);
                // Both ways of filling the item are valid: no setting at all, or the one that
                // belongs to this control. Any other code means that the item was tied to the
                // wrong setting.
                EXPECT_TRUE(item->settingCode == uic::kNoSetting || item->settingCode == row.settingCode);
                break;
            case kPicture:
                // The printer picture and the warning symbols are image items,
                // drawn from the settings they picture rather than bound to one.
                if (item == nullptr) {
                    ADD_FAILURE() << "no image item";
                    break;
                }
                // Tells an image item from some other item placed on the same control, which the
                // setting check alone could not do when the setting is left out.
                EXPECT_EQ(item->typeId, kImageType);
                // Naming the setting is allowed because the item builders do so: printerPicture()
                // names Mimic, and warningSymbol() names the symbol's own setting. Neither gives
                // the item any setting words, so none are demanded here.
                EXPECT_TRUE(item->settingCode == uic::kNoSetting || item->settingCode == row.settingCode);
                break;
            }
        }
    }
}

// Defaults puts back every job and printer setting a page or dialog shows;
// click counters and the system block's state words stay, and so does the
// chosen user settings set, which the model layer keeps.
TEST(TemplateBindings, DefaultsResetTheSettingsThePagesShow) {
    // Runs over the same table, but on kModelRecordA alone, and compares one flag for each bound
    // item with the value worked out from its type, block and control.
    for (const Row& row : kRows) {
        // Other rows are passed over because their items need not hold a setting of their own, so
        // a reset flag on them would say nothing about the row's setting.
        if (row.binding != kBound) continue;
        const uic::ItemDescription* item = itemOn(itemsOf(ds::kModelRecordA, row.templateId), row.controlId);
        // The flag and the type are read through this pointer, so a null one has to end the test
        // here. The first test is the one that goes on and lists every missing item.
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(testing::Message() << row.templateId << " " << row.controlId << " " << row.setting);
        // The block is recovered from the code itself, so the row does not have to state it. The
        // cast undoes the one made in code().
        const bool state = ds::codeBlock(static_cast<DWORD>(row.settingCode)) == ds::SettingsBlock::System;
        // Any one of the three reasons is enough to keep the value: items of type 24, settings of
        // the system block, and control 1014. The control is compared without its template, which
        // works because 1014 stands in just one row, the iUserSettings one on template 1000. A
        // second template using that id would be exempt as well.
        const bool kept = item->typeId == 24 || state || row.controlId == 1014;
        // An exact comparison catches both errors: a shown setting that Defaults would leave
        // alone, and a kept one that it would overwrite. For control 1014 kept is true whatever
        // its type and block are, so 0 is expected; a row to which none of the three reasons
        // applies expects 1.
        EXPECT_EQ(item->resetsToDefault, kept ? 0 : 1);
    }
}

// A list's entries name the interface DLL's aliases, each of a language
// string, so that the sheets read the host's strings as the lists show them.
TEST(TemplateBindings, ListEntriesAreAliasesOfTheInterfaceDll) {
    // All kinds of row are visited, not just the bound ones, because the choice is made by item
    // type further down. A list on two templates is checked on both.
    for (const Row& row : kRows) {
        const uic::ItemDescription* item = itemOn(itemsOf(ds::kModelRecordA, row.templateId), row.controlId);
        // The null test has to come first, as the others read the item. A missing item is skipped
        // rather than reported, since the first test covers that. Only types 5 and 6 with at least
        // one entry go on; an empty list has nothing to check.
        if (item == nullptr || (item->typeId != 5 && item->typeId != 6) || item->entryCount == 0) continue;
        SCOPED_TRACE(row.controlId);
        // The entries are stored without a type, so this cast is right only for items whose
        // entries are EntryPair records. The type filter above ensures that: the printer picture,
        // for one, has ImageZoneList records in their place, which would be misread here.
        const auto* entries = static_cast<const uic::EntryPair*>(item->entries);
        // An entry's value is the string id under test, and 0 from languageOf counts as having no
        // language string behind it. The expectation is not fatal and prints the entry's index, so
        // every bad entry of a list is shown, next to the control id from the trace.
        for (DWORD e = 0; e < item->entryCount; ++e) EXPECT_NE(ds::host_strings::languageOf(entries[e].value), 0) << e;
    }
}
