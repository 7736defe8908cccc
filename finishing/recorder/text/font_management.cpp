// jfFontManagement: the generator answers; a face it downloads is recorded
// too, so that the player downloads it again. Before the journal header the
// face's font record is captured and travels in the header's escape block.
#include "drawing/drawing_output.h"
#include "text/font_records.h"
#include "job/journal_output.h"
#include "job/pdev_access.h"
#include "job/recorder_entries.h"
#include "text/recorder_escapes.h"

#include <finishing/private_heap.h>
#include <journal/record_parts.h>

#include <array>

namespace jf {
namespace {

constexpr ULONG kFailedMode = 0xFFFFFFFFu;

void endCapture(JfJobState& state) {
    if (state.captureBuffer != nullptr) jfHeapFree(state.captureBuffer);
    state.captureBuffer = nullptr;
    state.captureLength = 0;
    state.captureMode = 0;
}

void recordDownloadFace(const Recording& r, DWORD reference, DWORD capturedBytes) {
    std::array<BYTE, journal::fixedSize<journal::DownloadFaceData>()> data{};
    journal::ByteWriter out(data);
    journal::writeFixed(out, journal::DownloadFaceData{reference, 1, 0, capturedBytes});
    recordEscape(r.pdev, *r.state, journal::kEscapeDownloadFace, data.data(), static_cast<DWORD>(data.size()));
}

// The face's font record: into the journal while it runs, else captured and
// put into the header's escape block after its escape. False when the font
// record could not be made.
bool recordFace(const Recording& r, FONTOBJ* font) {
    JfJobState& state = *r.state;
    DWORD reference = 0;
    if (state.flags & kDocumentRunning) {
        if (fontRecord(r, font, POINTL{0, 0}, reference) != 0) return false;
        recordDownloadFace(r, reference, 0);
        return true;
    }
    endCapture(state);
    state.captureMode = 1;
    const DWORD error = fontRecord(r, font, POINTL{0, 0}, reference);
    state.captureMode = 0;
    if (error == 0) {
        recordDownloadFace(r, 0, state.captureLength);
        recordEscape(r.pdev, state, journal::kEscapeDownloadFace, state.captureBuffer, state.captureLength, true);
    }
    endCapture(state);
    return error == 0;
}

}  // namespace
}  // namespace jf

extern "C" ULONG jfFontManagement(SURFOBJ* surface, FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize,
                                  PVOID out) noexcept {
    jf::Recording r;
    if (!jf::recordingOf(surface, r)) return 0;
    auto generator = jf::generatorSlotAs<PFN_DrvFontManagement>(r.pdev->pHostObject, pscore::kSlotFontManagement);
    if (generator == nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    const ULONG answer = generator(surface, font, mode, inSize, in, outSize, out);
    if (mode != DOWNLOADFACE || answer == 0 || answer == jf::kFailedMode) return answer;
    return jf::recordFace(r, font) ? answer : 0;
}
