// Runs the shipped template programs over odd settings: the input fills the
// settings buffer (its two block offsets kept, as the driver lays them out)
// and then the second copy the rules compare with. The first byte picks
// the program. Every run must end with one of the runner's answers.
#include "templates/shipped_programs.h"
#include "templates/test_template_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace pscore;
using namespace pscore::testing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const ShippedPrograms& p = shippedPrograms();
    const TemplateItem* programs[] = {p.jobHeader, p.jobTrailer, p.pageSetup, p.sheetEnd, p.jobControl,
                                      p.jobStart,  p.jobEnd,     p.pageStart, p.pageEnd};
    const TemplateItem* program = programs[data[0] % std::size(programs)];
    SettingsImage image;
    TemplateSettings settings = image.settings();
    size_t first = std::min<size_t>(size - 1, settings.size);
    std::memcpy(settings.buffer, data + 1, first);
    size_t second = std::min<size_t>(size - 1 - first, image.second().size());
    std::memcpy(image.second().data(), data + 1 + first, second);
    image.set(tpl::at("iOffsetPS"), static_cast<LONG>(ds::kPrivateDevmodeSize));
    image.set(tpl::at("iOffsetSS"), static_cast<LONG>(ds::kBaseSystemBlockOffset));
    StringHost host(image);
    for (int i = 0; i < 6; ++i) host.subs[i] = p.subPrograms[i];
    TemplateRunResult result = tplRun(host, program, image.settings());
    if (result != TemplateRunResult::Ended && result != TemplateRunResult::ReturnOverrun &&
        result != TemplateRunResult::BadLocator && result != TemplateRunResult::BadLoop &&
        result != TemplateRunResult::WriteFailed)
        std::abort();
    return 0;
}
