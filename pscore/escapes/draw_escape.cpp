// Slot 19: ENCAPSULATED_POSTSCRIPT places EPS data so that its bounding box
// fills the parallelogram of three corners the application gives.
#include "access/ps_model_data.h"
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include "escapes/escapes.h"
#include "escapes/eps_bounding_box.h"
#include "gstate/graphics_state.h"
#include "output/output_core.h"
#include "output/ps_formatter.h"

#include <cmath>

namespace pscore {
namespace escapes {
namespace {

constexpr ULONG kEpsHeader = sizeof(EPSDATA);

// Converts to fixed point with eight fraction bits, rounding to the nearest 1/256 and clamping to
// the LONG range: 1.5 becomes 384.
LONG fixed24_8(double v) {
    const double scaled = std::round(v * 256);
    if (scaled >= 2147483647.0) return 0x7FFFFFFF;
    if (scaled <= -2147483648.0) return static_cast<LONG>(0x80000000u);
    return static_cast<LONG>(scaled);
}

struct Corner {
    double x, y;
};

// Coordinates arrive in sixteenths, so a stored 40 reads as 2.5. Both reads are dereferenced
// unchecked, so the caller must already have proved that the input covers the header.
Corner cornerOf(const EscapeInput& in, ULONG at) {
    return {*in.read<LONG>(at) / 16.0, *in.read<LONG>(at + 4) / 16.0};
}

// "[a b c d tx ty] concat": the box's upper left, upper right and lower left
// corners onto the three given.
bool writePlacement(PdlPdev* pdev, const EpsBoundingBox& box, Corner ul, Corner ur, Corner ll) {
    // w and h are divisors, so the caller rejects a box with no width or height. With box 0 0 100
    // 200 and corners ul (10,20), ur (60,20), ll (10,120), a is 0.5, d is -0.5, b and c are 0, and
    // the translation is (10,120). The box's top left (0,200) then lands on (10,20).
    const double w = box.urx - box.llx, h = box.ury - box.lly;
    const double a = (ur.x - ul.x) / w, b = (ur.y - ul.y) / w;
    const double c = (ul.x - ll.x) / h, d = (ul.y - ll.y) / h;
    const double tx = ll.x - a * box.llx - c * box.lly, ty = ll.y - b * box.llx - d * box.lly;
    return pdlFormat(pdev, "[%f %f %f %f %f %f] concat\n", fixed24_8(a), fixed24_8(b), fixed24_8(c), fixed24_8(d),
                     fixed24_8(tx), fixed24_8(ty)) >= 0;
}

ULONG encapsulatedPostScript(PdlPdev* pdev, CLIPOBJ* clip, RECTL* bounds, const EscapeInput& in) {
    const std::optional<DWORD> size = in.read<DWORD>(0);
    // The size field counts header and data together. Every later unchecked read, of the version,
    // the corners and the data, relies on this test.
    if (!size || *size < kEpsHeader || *size > in.size()) return invalidEscape(0);
    const DWORD version = *in.read<DWORD>(4);
    const DWORD supported = psModelRecord(pdev->prefix.pHostObject).dwPostScriptVersion;
    // A recorded level of 0 refuses only data of version 2 or above; otherwise data newer than the
    // recorded level is refused.
    if (supported < version && (supported != 0 || version >= 2)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    const std::span<const BYTE> data = *in.bytes(kEpsHeader, *size - kEpsHeader);
    const std::optional<EpsBoundingBox> box = findEpsBoundingBox(data);
    if (!box || box->urx == box->llx || box->ury == box->lly) return invalidEscape(0);
    // Reports success without output, but only after validation, so malformed input still fails
    // here.
    if ((pdev->flags & kJobNoOutput) || applicationDataMuted(pdev)) return 1;
    RECTL clipped{};
    const LONG level = pdlSetClip(pdev, clip, &clipped, bounds);
    if (level < 0) return 0;
    // The first failing step skips those after it, so data is never written without its placement.
    BOOL ok = pdlBeginEPSF(pdev) &&
              writePlacement(pdev, *box, cornerOf(in, 8), cornerOf(in, 16), cornerOf(in, 24)) &&
              writeApplicationData(pdev, data);
    // The call stands before && so that it runs even after a failure above. The restore below
    // follows it for the same reason, and only when the clip call returned 1.
    ok = pdlEndEPSF(pdev) && ok;
    if (level == 1) ok = pdlRestoreState(pdev, TRUE) && ok;
    return ok ? 1 : 0;
}

}  // namespace
}  // namespace escapes

extern "C" ULONG pdlDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* bounds, ULONG inSize,
                               PVOID in) noexcept {
    using namespace escapes;
    PdlPdev* pdev = surface ? reinterpret_cast<PdlPdev*>(surface->dhpdev) : nullptr;
    if (!pdev) return invalidEscape(0);
    const OutputScope output(pdev);
    const EscapeInput input(in, inSize);
    // Support queries are answered before the permission check, so the reply doesn't depend on
    // that setting.
    if (escape == QUERYESCSUPPORT) {
        const std::optional<WORD> asked = input.read<WORD>(0);
        if (!asked) return invalidEscape(0);
        return *asked == QUERYESCSUPPORT || *asked == ENCAPSULATED_POSTSCRIPT ? 1 : 0;
    }
    if (escape != ENCAPSULATED_POSTSCRIPT || !postScriptEscapesAllowed(pdev)) return kEscapeFailed;
    return output.answer<ULONG>(encapsulatedPostScript(pdev, clip, bounds, input), 0);
}

}  // namespace pscore
