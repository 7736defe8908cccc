// Logical fonts: the GDI object CreateFontIndirectW makes (the stock fonts
// too), and the realisation of the one a DC has selected, kept with the
// font for the DC's transform and device.
#pragma once

#include "dc_state.h"
#include "fonts/font_realization.h"

#include <memory>
#include <mutex>
#include <vector>

namespace dx::gdi {

class LogicalFont final : public GdiObject {
public:
    explicit LogicalFont(const LOGFONTW& lf) : GdiObject(OBJ_FONT), logical(lf) {}
    const LOGFONTW logical;

    std::mutex lock;
    // Recent realisations, the latest last, with the font table's generation
    // they were matched in.
    struct Kept {
        std::shared_ptr<FontRealization> realization;
        unsigned generation = 0;
        // The flag of the DC whose list holds the realisation.
        std::shared_ptr<std::atomic<bool>> makerLent;
    };
    std::vector<Kept> realizations;
};

std::shared_ptr<LogicalFont> fontCreate(const LOGFONTW& lf);

// The realisation of the DC's selected font, or null with the last error
// (no font, a singular transform, no face at all).
std::shared_ptr<FontRealization> realizeSelectedFont(DeviceContext& dc);

// The faces a DC matches among: a printer DC's device fonts (asked of its
// driver once) and the process's font table.
std::shared_ptr<const FaceList> deviceFontsOf(DeviceContext& dc);

}  // namespace dx::gdi
