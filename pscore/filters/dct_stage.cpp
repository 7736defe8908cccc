// The DCT stage over libjpeg: the DCTDecode format (baseline JPEG), with the
// generator's own destination and error managers.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kDestinationSize = 4096;
constexpr int kFileWriteError = 37;  // JERR_FILE_WRITE

struct DctState {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg_destination_mgr destination;
    std::jmp_buf unwind;
    PdlPdev* pdev;
    FilterStage* stage;
    JOCTET* buffer;
    DWORD rowBytes;
    DWORD rows;
    DWORD rowsWritten;
    BOOL overflow;
    BOOL failed;
};

DctState& stateOfJpeg(j_common_ptr jpeg) { return *static_cast<DctState*>(jpeg->client_data); }

// Ends the library call in progress; the stage records the failure.
[[noreturn]] void errorExit(j_common_ptr jpeg) { std::longjmp(stateOfJpeg(jpeg).unwind, 1); }

// The library's rule counts warnings; nothing is printed.
void emitMessage(j_common_ptr jpeg, int level) {
    if (level < 0) jpeg->err->num_warnings++;
}

void outputMessage(j_common_ptr) {}

void resetErrorMgr(j_common_ptr jpeg) {
    jpeg->err->num_warnings = 0;
    jpeg->err->msg_code = 0;
}

BOOL writeDown(DctState& s, const JOCTET* bytes, DWORD count) {
    return count == 0 || filterWriteNext(s.pdev, s.stage, bytes, count);
}

void failWrite(j_compress_ptr jpeg) {
    jpeg->err->msg_code = kFileWriteError;
    jpeg->err->error_exit(reinterpret_cast<j_common_ptr>(jpeg));
}

void initDestination(j_compress_ptr jpeg) {
    DctState& s = stateOfJpeg(reinterpret_cast<j_common_ptr>(jpeg));
    s.buffer = static_cast<JOCTET*>(
        jpeg->mem->alloc_small(reinterpret_cast<j_common_ptr>(jpeg), JPOOL_IMAGE, kDestinationSize));
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = kDestinationSize;
}

boolean emptyOutputBuffer(j_compress_ptr jpeg) {
    DctState& s = stateOfJpeg(reinterpret_cast<j_common_ptr>(jpeg));
    if (!writeDown(s, s.buffer, kDestinationSize)) failWrite(jpeg);
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = kDestinationSize;
    return TRUE;
}

void termDestination(j_compress_ptr jpeg) {
    DctState& s = stateOfJpeg(reinterpret_cast<j_common_ptr>(jpeg));
    if (!writeDown(s, s.buffer, kDestinationSize - static_cast<DWORD>(s.destination.free_in_buffer))) failWrite(jpeg);
}

bool createCompress(DctState& s) {
    if (setjmp(s.unwind)) return false;
    jpeg_create_compress(&s.jpeg);
    return true;
}

// The construction steps up to jpeg_start_compress; false when the library failed.
bool startCompress(DctState& s, const DctParams& p) {
    if (setjmp(s.unwind)) return false;
    jpeg_compress_struct& c = s.jpeg;
    c.dest = &s.destination;
    c.image_width = p.width;
    c.image_height = p.height;
    c.input_components = p.colour ? 3 : 1;
    c.in_color_space = p.colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, p.quality, TRUE);
    c.dct_method = p.fastDct ? JDCT_IFAST : JDCT_ISLOW;
    c.smoothing_factor = p.smoothing;
    c.write_Adobe_marker = TRUE;
    jpeg_start_compress(&c, TRUE);
    return true;
}

bool writeRows(DctState& s, const BYTE*& bytes, DWORD& count) {
    if (setjmp(s.unwind)) return false;
    while (count >= s.rowBytes && s.rowsWritten < s.rows) {
        JSAMPROW row = const_cast<JSAMPROW>(bytes);
        jpeg_write_scanlines(&s.jpeg, &row, 1);
        bytes += s.rowBytes;
        count -= s.rowBytes;
        ++s.rowsWritten;
    }
    return true;
}

bool finishCompress(DctState& s) {
    if (setjmp(s.unwind)) return false;
    jpeg_finish_compress(&s.jpeg);
    return true;
}

BOOL dctWrite(PdlPdev*, FilterStage* stage, const BYTE* bytes, DWORD count) noexcept {
    DctState& s = stateOf<DctState>(stage);
    if (s.failed || s.overflow) return FALSE;
    if (!writeRows(s, bytes, count)) {
        s.failed = TRUE;
        return FALSE;
    }
    if (count > 0) {
        s.overflow = TRUE;
        return FALSE;
    }
    return TRUE;
}

BOOL dctClose(PdlPdev*, FilterStage* stage) noexcept {
    DctState& s = stateOf<DctState>(stage);
    bool ok = !s.failed && !s.overflow && s.rowsWritten == s.rows && finishCompress(s);
    jpeg_destroy_compress(&s.jpeg);
    freeStageState<DctState>(stage);
    return ok ? TRUE : FALSE;
}

bool validParams(const DctParams* p) {
    return p && p->width > 0 && p->height > 0 && p->width <= JPEG_MAX_DIMENSION && p->height <= JPEG_MAX_DIMENSION &&
           p->quality >= 0 && p->quality <= 100;
}

}  // namespace

// A compressor the library cannot start is not pushed at all, so no caller
// announces DCTDecode for data that would never be encoded.
BOOL constructDct(PdlPdev* pdev, FilterStage* stage, const void* argument) noexcept {
    const auto* params = static_cast<const DctParams*>(argument);
    if (!validParams(params)) return FALSE;
    auto* s = newStageState<DctState>();
    if (!s) return FALSE;
    s->pdev = pdev;
    s->stage = stage;
    s->rows = params->height;
    s->rowBytes = params->width * (params->colour ? 3 : 1);
    s->jpeg.err = jpeg_std_error(&s->errors);
    s->errors.error_exit = errorExit;
    s->errors.emit_message = emitMessage;
    s->errors.output_message = outputMessage;
    s->errors.reset_error_mgr = resetErrorMgr;
    s->destination.init_destination = initDestination;
    s->destination.empty_output_buffer = emptyOutputBuffer;
    s->destination.term_destination = termDestination;
    s->jpeg.client_data = s;
    bool created = createCompress(*s);
    if (!created || !startCompress(*s, *params)) {
        if (created) jpeg_destroy_compress(&s->jpeg);
        s->~DctState();
        jfHeapFree(s);
        return FALSE;
    }
    stage->state = s;
    stage->write = dctWrite;
    stage->flush = flushPassDown;
    stage->close = dctClose;
    return TRUE;
}

}  // namespace pscore
