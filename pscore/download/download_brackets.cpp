// The DSC brackets around each font program and section the download
// writes, with the procedures that keep the font across page saves.
#include "access/settings_by_id.h"
#include "download/download_parts.h"
#include "output/ps_formatter.h"

namespace pscore {
namespace {

bool fontDownloadDocument(PdlPdev* pdev) { return settings::fDownloadingFont(pdev) != 0; }

}  // namespace

BOOL pdlDownloadBracketBegin(PdlPdev* pdev, const char* name) noexcept {
    if (!fontDownloadDocument(pdev) && pdlFormat(pdev, "/%s addfontnm tsg", name) < 0) return FALSE;
    return pdlFormat(pdev, "\n%%%%BeginFont: %s\n", name) >= 0;
}

BOOL pdlDownloadBracketEnd(PdlPdev* pdev) noexcept {
    if (pdlFormat(pdev, "%%%%EndFont\n") < 0) return FALSE;
    return fontDownloadDocument(pdev) || pdlFormat(pdev, "fsg\n") >= 0;
}

}  // namespace pscore
