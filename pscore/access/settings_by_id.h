// Reading and writing the generator's settings by SettingId. The host object
// maps the id to its SettingCode; the value is read, checked against its
// block, from a settings copy of the host's layout, and every getter passes
// it through the model record's value remaps.
#pragma once

#include "access/ps_model_data.h"
#include "access/value_remap.h"
#include "pdev/pdl_pdev.h"
#include <settings/host_object.h>

#include <atomic>
#include <string_view>

namespace pscore {

// A settings copy with the host object that lays it out.
struct SettingsSource {
    const ds::HostObject* host;
    BYTE* settings;
};

// The PDEV's live copy.
inline SettingsSource liveSettings(const PdlPdev* pdev) noexcept {
    return pdev ? SettingsSource{pdev->prefix.pHostObject, pdev->prefix.pDevmode} : SettingsSource{nullptr, nullptr};
}

// The SettingCode of an id: 0 for none.
DWORD settingCodeOf(const ds::HostObject* host, INT id) noexcept;
// The checked view of a copy.
ds::SettingsView settingsView(const SettingsSource& source) noexcept;

// The stored value of any SettingCode (0 outside its block or without a copy).
LONG readSettingCode(const SettingsSource& source, DWORD code) noexcept;
// The stored value of an id, not remapped.
LONG readStoredSetting(const SettingsSource& source, INT id) noexcept;
void writeSetting(const SettingsSource& source, INT id, LONG value) noexcept;
// The address of width bytes of an id's setting, or null.
BYTE* settingAddress(const SettingsSource& source, INT id, DWORD width) noexcept;

// The value of an id through the remaps; each id keeps its own answer whether
// it is remapped.
template <INT Id>
LONG getSetting(const SettingsSource& source) noexcept {
    static std::atomic<LONG> remapSlot{kRemapUnknown};
    return remapCached(remapSlot, psModelRecord(source.host).pValueRemaps, Id, readStoredSetting(source, Id));
}
template <INT Id>
LONG getSetting(const PdlPdev* pdev) noexcept {
    return getSetting<Id>(liveSettings(pdev));
}

// The named accessors.
namespace settings {

#define PSCORE_GETTERS(X)                                                                                          \
    X(1001, iOrientation) X(1002, iPaperSize) X(1006, iPaperSource) X(1008, iDuplex) X(1015, iResolution)        \
    X(1016, fEdge2Edge) X(1018, iScalePosition) X(1019, fMirror) X(1020, fNegative) X(1021, wRotation)            \
    X(1023, iMultiImage) X(1027, fMultiSeparatorLines) X(1029, iMacroMode) X(1033, fDownloadingFont)              \
    X(1036, iOutputDestination) X(1100, fSendHeader) X(1101, fErrHandler) X(1102, fPassThrough) X(1103, fDSC)     \
    X(1107, fPerPage) X(1109, fLZW) X(1110, fCompressBitmaps) X(1111, fOutputProtocol) X(1113, fBitmapSmoothing)  \
    X(1114, iRedLevel) X(1115, iGreenLevel) X(1116, iBlueLevel) X(1117, iBright) X(1118, iContrast)               \
    X(1119, iColourAtDriver) X(1120, iColourModel) X(1121, fAllColoursToBlack) X(1122, fRotatedLandscape)         \
    X(1123, iMacroFileSize) X(1124, fPSLev3) X(2003, iPrinterMemory) X(2051, iDownloadFontFmt)                    \
    X(2052, fUsePrinterFonts) X(2053, fSubstituteFonts) X(2058, fUseSystemHalftoning) X(2059, fSlowFonts)         \
    X(2060, iScreenFrequency) X(2061, iScreenAngle) X(2062, iSpotFunction) X(2064, iCtrlD) X(2065, fJobControl)

#define PSCORE_DECLARE_GETTER(id, name)                                                                     \
    inline constexpr INT k_##name = id;                                                                      \
    inline LONG name(const PdlPdev* pdev) noexcept { return getSetting<id>(pdev); }                          \
    inline LONG name(const SettingsSource& source) noexcept { return getSetting<id>(source); }
PSCORE_GETTERS(PSCORE_DECLARE_GETTER)
#undef PSCORE_DECLARE_GETTER

// Setters: the printer block's fUsePrinterFonts on the live copy, and the
// system block's counters on any copy (another PDEV's included).
#define PSCORE_SETTERS(X)                                                                                   \
    X(3204, fOverlayAsForm) X(3101, iSoftFontID) X(3102, iSoftFontDest) X(3103, iSoftFontSize)              \
    X(3104, iSoftFontChar) X(3107, iInstructionPageNumber) X(3108, iRepeatNumber) X(3109, iPhysicalPageNumber) \
    X(3110, iTotalPhysicalPages) X(3111, iJobPageNumber) X(3112, iTotalJobPages) X(3114, iCopyNumber)        \
    X(3115, iInsertedBlankPage)

#define PSCORE_DECLARE_SETTER(id, name)                                                                     \
    inline void set_##name(const ds::HostObject* host, BYTE* buffer, LONG value) noexcept {                 \
        writeSetting({host, buffer}, id, value);                                                             \
    }
PSCORE_SETTERS(PSCORE_DECLARE_SETTER)
#undef PSCORE_DECLARE_SETTER

inline void set_fUsePrinterFonts(const PdlPdev* pdev, LONG value) noexcept { writeSetting(liveSettings(pdev), 2052, value); }
// hPrinter (3113): a handle, pointer-sized.
void set_hPrinter(const ds::HostObject* host, BYTE* buffer, HANDLE printer) noexcept;
// szFontName (3105): the 8-bit name widened into the field, cut to it, with its terminator.
void set_szFontName(const ds::HostObject* host, BYTE* buffer, std::string_view name) noexcept;

// fDownloadingFont of any copy (the finishing configuration check).
inline LONG fDownloadingFontOf(const ds::HostObject* host, BYTE* buffer) noexcept { return getSetting<1033>(SettingsSource{host, buffer}); }

// Addresses: iJobFinishType (3106) of a copy, DevHTInfo (2006) and coloradj (1031) of the live copy.
BYTE* iJobFinishTypeAddress(const ds::HostObject* host, BYTE* buffer) noexcept;
BYTE* devHTInfoAddress(const PdlPdev* pdev, DWORD width) noexcept;
BYTE* colorAdjustmentAddress(const PdlPdev* pdev, DWORD width) noexcept;

}  // namespace settings

// fPassThrough, kept in the PDEV as 1 or -1 after its first read.
bool postScriptEscapesAllowed(PdlPdev* pdev) noexcept;

}  // namespace pscore
