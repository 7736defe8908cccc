// Slot 49: the recorder's check of a job finishing configuration against the
// font download of the job.
#include "access/settings_by_id.h"
#include "module/pdl_func_table.h"
#include "placement/page_placement.h"

#include <cstring>

namespace {

// Bytes of the 80-byte JobFinishingConfig this check touches.
constexpr size_t kLayoutModeOffset = 51;
constexpr size_t kGridFirstOffset = 53;
constexpr size_t kGridSecondOffset = 55;
constexpr size_t kFlagsOffset = 78;
constexpr BYTE kNupFlag = 0x40;

void putWord(BYTE* config, size_t offset, WORD value) { std::memcpy(config + offset, &value, sizeof value); }

}  // namespace

extern "C" LONG pdlCheckFinishingConfig(ds::HostObject* host, BYTE* settings, BYTE* config, INT* fontDownload) noexcept {
    const INT downloading = pscore::settings::fDownloadingFontOf(host, settings) != 0 ? 1 : 0;
    if (fontDownload) *fontDownload = downloading;
    if (!config || (config[kFlagsOffset] & kNupFlag) == 0) return !downloading;
    // Whether the host keeps N-up away from the generator.
    if (pscore::pdlQueryExternalLayout(host, nullptr, settings) != 0) return !downloading;
    config[kFlagsOffset] &= 0x3F;
    putWord(config, kLayoutModeOffset, 1);
    putWord(config, kGridFirstOffset, 0);
    putWord(config, kGridSecondOffset, 0);
    return 0;
}
