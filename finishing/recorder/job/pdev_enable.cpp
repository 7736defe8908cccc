// jfEnablePDEV: the generator builds the PDEV, the recording decision
// chooses, and a recorded PDEV gets the merged table and a job state.
#include "job/build_config.h"
#include "job/device_caps.h"
#include "job/finishing_settings.h"
#include "job/job_state_life.h"
#include "job/pdev_access.h"
#include "job/recorder_entries.h"

#include <dx/text.h>
#include <finishing/private_heap.h>
#include <win/spooler.h>

#include <cstring>

namespace jf {
namespace {

constexpr DWORD kPrinterInfoLevel = 2;
// The palette of a 1 bpp surface: index 0 is black and index 1 white.
constexpr ULONG kMonochrome[2] = {0x000000, 0xFFFFFF};

// The generator's slots are copied first and the recorder's entries laid over them, so a slot the
// recorder does not serve still reaches the generator. An entry with a negative kMergedSlotOf has
// no slot in the table and is left out.
void mergeTable(const ds::HostObject& host, JfJobState& state) {
    const PFN* generator = static_cast<const PFN*>(host.pPdlFuncTable);
    for (int slot = 0; slot < pscore::kPdlSlotCount; ++slot) state.mergedTable[slot] = generator[slot];
    const PFN* entries = recorderEntries();
    for (int entry = 0; entry < kJfEntryCount; ++entry)
        if (kMergedSlotOf[entry] >= 0) state.mergedTable[kMergedSlotOf[entry]] = entries[entry];
}

// The characters of a string inside [text, end), up to its terminator.
std::u16string_view boundedText(const WCHAR* text, const BYTE* begin, const BYTE* end) {
    // A pointer outside the buffer gives an empty view instead of being read. The scan also stops
    // at the buffer's end, so a missing terminator does no harm; 7 bytes left, for example, allow
    // 3 characters.
    const auto* at = reinterpret_cast<const BYTE*>(text);
    if (text == nullptr || at < begin || at >= end) return {};
    const std::size_t most = static_cast<std::size_t>(end - at) / sizeof(WCHAR);
    std::size_t n = 0;
    while (n < most && text[n] != 0) ++n;
    return {text, n};
}

// The printer's own name, from PRINTER_INFO_2 sized by a first call.
bool recordSpoolerName(JfJobState& state, HANDLE printer) {
    DWORD needed = 0;
    // The sizing call is expected to fail and report the size. Success without a buffer, or a size
    // below the fixed structure, counts as having no name.
    if (printer == nullptr || GetPrinterW(printer, kPrinterInfoLevel, nullptr, 0, &needed) || needed < sizeof(PRINTER_INFO_2W))
        return false;
    auto* buffer = static_cast<BYTE*>(jfHeapAlloc(needed));
    if (buffer == nullptr) return false;
    bool recorded = false;
    DWORD written = 0;
    if (GetPrinterW(printer, kPrinterInfoLevel, buffer, needed, &written)) {
        PRINTER_INFO_2W info{};
        // Only the fixed part is copied; pPrinterName still points into buffer, which therefore
        // has to stay allocated until setJobDatum has returned.
        std::memcpy(&info, buffer, sizeof info);
        const std::u16string_view name = boundedText(info.pPrinterName, buffer, buffer + needed);
        // An empty name counts as not recorded, so that recordPrinterName goes on to its other
        // sources.
        recorded = !name.empty() && setJobDatum(state, kDatumPrinterName, name);
    }
    jfHeapFree(buffer);
    return recorded;
}

// Job datum JFESC_SETDEVICENAME: the spooler's name, else the logical address when the
// DEVMODE's name begins it, else the DEVMODE's name.
void recordPrinterName(JfJobState& state, const DEVMODEW* devmode, const BYTE* liveSettings, LPCWSTR logAddress,
                       HANDLE printer) {
    if (recordSpoolerName(state, printer)) return;
    WCHAR deviceName[CCHDEVICENAME] = {};
    // The caller's DEVMODE is preferred to the PDEV's live settings; with neither, no name is
    // recorded.
    const BYTE* source = devmode ? reinterpret_cast<const BYTE*>(devmode) : liveSettings;
    if (source == nullptr) return;
    std::memcpy(deviceName, source + offsetof(DEVMODEW, dmDeviceName), sizeof deviceName);
    // A name that fills all 32 characters has no terminator, so the count is bounded by the array.
    std::size_t n = 0;
    while (n < CCHDEVICENAME && deviceName[n] != 0) ++n;
    const std::u16string_view name(deviceName, n);
    const std::u16string_view address = dx::wideView(logAddress);
    // The DEVMODE field holds a limited number of characters, so a longer name may be cut there
    // while the address has it whole. With "Hall" in the DEVMODE, the address "HALL Printer" is
    // recorded as it stands, but for the address "Lobby" the name stays "Hall".
    const bool prefix = !name.empty() && address.size() >= name.size() && dx::equalsNoCase(address.substr(0, name.size()), name);
    setJobDatum(state, kDatumPrinterName, prefix ? address : name);
}

// Puts the output fields at the start of an empty journal. The surface format chosen here is the
// one jfEnableSurface later creates the surface with, and a 1 bpp format also turns on the
// monochrome palette.
void startOutput(JfJobState& state, ULONG devInfoSize, const DEVINFO* devInfo) {
    state.journalOffset = 0;
    state.stickyError = 0;
    state.outputFill = 0;
    state.journalFile = nullptr;
    state.fileMode = 0;
    state.surfaceFormat = recordedSurfaceFormat(devInfoSize, devInfo);
    state.monochromePalette = state.surfaceFormat == BMF_1BPP ? 1 : 0;
    state.paletteColours[0] = kMonochrome[0];
    state.paletteColours[1] = kMonochrome[1];
    state.substitutionAllowed = 1;
    state.substitutionCapacity = 0;
}

// Used when jfBuildConfig declines: the PDEV keeps the generator's own table, is marked plain and
// gets finish type 0, where a recorded one gets 1.
void leaveToGenerator(ds::HostObject* host, pscore::PdlPdevPrefix& p) {
    p.pDdiTable = host->pPdlFuncTable;
    p.iPdevJfMode = pscore::kJfPlain;
    jfSetJobFinishType(host, p.pDevmode, 0);
}

}  // namespace
}  // namespace jf

extern "C" DHPDEV jfEnablePDEV(ds::HostObject* host, DEVMODEW* devmode, LPWSTR logAddress, ULONG patternCount,
                               HSURF* patterns, ULONG gdiInfoSize, ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo,
                               HDEV hdev, LPWSTR deviceName, HANDLE printer) noexcept {
    auto enable = jf::generatorSlotAs<pscore::PdlEnablePdevFn>(host, pscore::kSlotEnablePDEV);
    if (enable == nullptr) return nullptr;
    DHPDEV pdev = enable(host, devmode, logAddress, patternCount, patterns, gdiInfoSize, gdiInfo, devInfoSize, devInfo,
                         hdev, deviceName, printer);
    pscore::PdlPdevPrefix* p = jf::prefixOf(pdev);
    // A null PDEV, or one without the expected magic, goes back to the caller untouched, because
    // its prefix cannot be relied on.
    if (p == nullptr) return pdev;

    journal::JobFinishingConfig config;
    DWORD embeddingOverride = 0;
    // Decided before the job state is allocated, so declining leaves nothing to free.
    if (!jfBuildConfig(host, p->pDevmode, &config, &embeddingOverride)) {
        jf::leaveToGenerator(host, *p);
        return pdev;
    }
    jf::JfJobState* state = jf::newJobState();
    if (state == nullptr) {
        // The caller never sees this PDEV, so nobody else would disable it.
        if (auto disable = jf::generatorSlotAs<PFN_DrvDisablePDEV>(host, pscore::kSlotDisablePDEV)) disable(pdev);
        return nullptr;
    }
    // The state's own address serves as the function table, so mergedTable has to stay at the
    // start of JfJobState. The table is then valid only as long as the state, which is why
    // jfDisablePDEV resets this pointer.
    p->pDdiTable = state;
    p->pJfJobState = state;
    jf::mergeTable(*host, *state);
    jf::recordPrinterName(*state, devmode, p->pDevmode, logAddress, printer);
    jf::adjustDeviceCaps(gdiInfoSize, gdiInfo, devInfoSize, devInfo);
    state->hdev = hdev;
    state->config = config;
    state->embeddingOverride = embeddingOverride;
    p->iPdevJfMode = pscore::kJfRecorded;
    p->pfnWriteDev = jfWriteDev;
    jfSetJobFinishType(host, p->pDevmode, 1);
    // Comes after adjustDeviceCaps, because the surface format is taken from the devInfo passed to
    // it.
    jf::startOutput(*state, devInfoSize, devInfo);
    return pdev;
}

// The WriteDev a recorded PDEV is given: every count is answered as written.
extern "C" BOOL jfWriteDev(pscore::PdlPdev*, DWORD, const void*, DWORD count) noexcept {
    // The data is neither read nor kept.
    return static_cast<BOOL>(count);
}
