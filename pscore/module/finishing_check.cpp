// Slot 49: the recorder's check of a job finishing configuration against the
// font download of the job.
#include "access/settings_by_id.h"
#include "module/pdl_func_table.h"
#include "placement/page_placement.h"

#include <journal/job_finishing_config.h>

#include <cstring>

namespace {

namespace cfg = journal::cfg;

// A copy of the 80 bytes, read and written through the configuration's accessors.
journal::JobFinishingConfig load(const BYTE* config) {
    journal::JobFinishingConfig c;
    std::memcpy(c.data(), config, journal::kJobFinishingConfigSize);
    return c;
}

}  // namespace

extern "C" LONG pdlCheckFinishingConfig(ds::HostObject* host, BYTE* settings, BYTE* config, INT* fontDownload) noexcept {
    const INT downloading = pscore::settings::fDownloadingFontOf(host, settings) != 0 ? 1 : 0;
    if (fontDownload) *fontDownload = downloading;
    if (!config) return !downloading;
    journal::JobFinishingConfig c = load(config);
    if (!c.hasFlag(journal::kFlagNup)) return !downloading;
    // Whether the host keeps N-up away from the generator.
    if (pscore::pdlQueryExternalLayout(host, nullptr, settings) != 0) return !downloading;
    c.put<BYTE>(cfg::kFlags, static_cast<BYTE>(c.get<BYTE>(cfg::kFlags) & 0x3F));
    c.setWord(cfg::kLayoutMode, journal::kLayoutNone);
    c.setWord(cfg::kGridFirst, 0);
    c.setWord(cfg::kGridSecond, 0);
    std::memcpy(config, c.data(), journal::kJobFinishingConfigSize);
    return 0;
}
