// The DCT stage over libjpeg: the DCTDecode format (baseline JPEG), with the
// generator's own destination and error managers.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "filters/stage_buffer.h"

namespace pscore {
namespace {

constexpr DWORD kDestinationSize = 4096;
constexpr int kBlockRows = DCTSIZE;  // one row of blocks of a grey image
constexpr DWORD kRowsACall = 16;     // rows handed to the library in one call
constexpr int kFileWriteError = 37;  // JERR_FILE_WRITE

class DctStage;

struct DctJpeg {
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg_destination_mgr destination;
    std::jmp_buf unwind;
    DctStage* stage;
    JOCTET* buffer;
};

DctJpeg& stateOfJpeg(j_common_ptr jpeg) { return *static_cast<DctJpeg*>(jpeg->client_data); }
DctJpeg& stateOfJpeg(j_compress_ptr jpeg) { return stateOfJpeg(reinterpret_cast<j_common_ptr>(jpeg)); }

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

void failWrite(j_compress_ptr jpeg) {
    jpeg->err->msg_code = kFileWriteError;
    jpeg->err->error_exit(reinterpret_cast<j_common_ptr>(jpeg));
}

void initDestination(j_compress_ptr jpeg) {
    DctJpeg& s = stateOfJpeg(jpeg);
    s.buffer = static_cast<JOCTET*>(
        jpeg->mem->alloc_small(reinterpret_cast<j_common_ptr>(jpeg), JPOOL_IMAGE, kDestinationSize));
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = kDestinationSize;
}

boolean emptyOutputBuffer(j_compress_ptr jpeg);
void termDestination(j_compress_ptr jpeg);

bool validParams(const DctParams* p) {
    return p && p->width > 0 && p->height > 0 && p->width <= JPEG_MAX_DIMENSION && p->height <= JPEG_MAX_DIMENSION &&
           p->quality >= 0 && p->quality <= 100;
}

// A compressor the library cannot start is not ready, and so never pushed:
// no caller announces DCTDecode for data that would never be encoded.
class DctStage final : public Stage {
public:
    DctStage(FilterStage* next, PdlPdev* pdev, const DctParams& params) noexcept
        : Stage(next),
          pdev_(pdev),
          rowBytes_(params.width * (params.colour ? 3 : 1)),
          rows_(params.height) {
        s_.stage = this;
        s_.jpeg.err = jpeg_std_error(&s_.errors);
        s_.errors.error_exit = errorExit;
        s_.errors.emit_message = emitMessage;
        s_.errors.output_message = outputMessage;
        s_.errors.reset_error_mgr = resetErrorMgr;
        s_.destination.init_destination = initDestination;
        s_.destination.empty_output_buffer = emptyOutputBuffer;
        s_.destination.term_destination = termDestination;
        s_.jpeg.client_data = &s_;
        created_ = createCompress();
        started_ = created_ && startCompress(params);
    }
    ~DctStage() override {
        if (created_) jpeg_destroy_compress(&s_.jpeg);
    }

    bool ready() const noexcept { return started_; }

    BOOL write(PdlPdev*, const BYTE* bytes, DWORD count) noexcept override {
        if (failed_ || overflow_) return FALSE;
        if (!writeRows(bytes, count)) {
            failed_ = TRUE;
            return FALSE;
        }
        if (count > 0) {
            overflow_ = TRUE;
            return FALSE;
        }
        return TRUE;
    }

    BOOL finish(PdlPdev*) noexcept override {
        return !failed_ && !overflow_ && rowsWritten_ == rows_ && finishCompress() ? TRUE : FALSE;
    }

    BOOL writeDown(const JOCTET* bytes, DWORD count) { return count == 0 || writeNext(pdev_, bytes, count); }

private:
    bool createCompress() {
        if (setjmp(s_.unwind)) return false;
        jpeg_create_compress(&s_.jpeg);
        return true;
    }

    // The construction steps up to jpeg_start_compress; false when the library failed.
    bool startCompress(const DctParams& p) {
        if (setjmp(s_.unwind)) return false;
        jpeg_compress_struct& c = s_.jpeg;
        c.dest = &s_.destination;
        c.image_width = p.width;
        c.image_height = p.height;
        c.input_components = p.colour ? 3 : 1;
        c.in_color_space = p.colour ? JCS_RGB : JCS_GRAYSCALE;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, p.quality, TRUE);
        c.dct_method = p.fastDct ? JDCT_IFAST : JDCT_ISLOW;
        c.smoothing_factor = p.smoothing;
        c.write_Adobe_marker = TRUE;
        // Grey samples need neither colour conversion nor downsampling,
        // only the edge padding the library would add: the stage gives
        // them as raw data, a row of blocks at a time. Smoothing is the
        // library's own step, so a smoothed image goes row by row.
        c.raw_data_in = !p.colour && p.smoothing == 0 ? TRUE : FALSE;
        jpeg_start_compress(&c, TRUE);
        if (c.raw_data_in) {
            paddedRow_ = c.comp_info[0].width_in_blocks * DCTSIZE;
            block_ = c.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, paddedRow_, kBlockRows);
        }
        return true;
    }

    bool writeRows(const BYTE*& bytes, DWORD& count) {
        if (setjmp(s_.unwind)) return false;
        if (block_) {
            writeBlockRows(bytes, count);
        } else {
            writeScanlines(bytes, count);
        }
        return true;
    }

    void writeScanlines(const BYTE*& bytes, DWORD& count) {
        while (count >= rowBytes_ && rowsWritten_ < rows_) {
            JSAMPROW rows[kRowsACall];
            DWORD n = 0;
            for (; n < kRowsACall && (n + 1) * rowBytes_ <= count && rowsWritten_ + n < rows_; ++n)
                rows[n] = const_cast<JSAMPROW>(bytes + n * rowBytes_);
            const DWORD taken = jpeg_write_scanlines(&s_.jpeg, rows, n);
            bytes += taken * rowBytes_;
            count -= taken * rowBytes_;
            rowsWritten_ += taken;
        }
    }

    // Each row padded on the right with its last sample, and the last row
    // of blocks padded below with the image's last row, as the library
    // pads the samples it converts itself.
    void writeBlockRows(const BYTE*& bytes, DWORD& count) {
        while (count >= rowBytes_ && rowsWritten_ < rows_) {
            JSAMPROW line = block_[filled_++];
            std::memcpy(line, bytes, rowBytes_);
            std::memset(line + rowBytes_, bytes[rowBytes_ - 1], paddedRow_ - rowBytes_);
            bytes += rowBytes_;
            count -= rowBytes_;
            ++rowsWritten_;
            if (filled_ == kBlockRows || rowsWritten_ == rows_) writeBlock();
        }
    }

    void writeBlock() {
        for (int row = filled_; row < kBlockRows; ++row) std::memcpy(block_[row], block_[filled_ - 1], paddedRow_);
        JSAMPARRAY planes[1] = {block_};
        jpeg_write_raw_data(&s_.jpeg, planes, kBlockRows);
        filled_ = 0;
    }

    bool finishCompress() {
        if (setjmp(s_.unwind)) return false;
        jpeg_finish_compress(&s_.jpeg);
        return true;
    }

    DctJpeg s_{};
    PdlPdev* pdev_;
    DWORD rowBytes_;
    DWORD rows_;
    DWORD rowsWritten_ = 0;
    JSAMPARRAY block_ = nullptr;  // the rows of blocks of raw data, in the library's image pool
    DWORD paddedRow_ = 0;
    int filled_ = 0;
    BOOL overflow_ = FALSE;
    BOOL failed_ = FALSE;
    bool created_ = false;
    bool started_ = false;
};

boolean emptyOutputBuffer(j_compress_ptr jpeg) {
    DctJpeg& s = stateOfJpeg(jpeg);
    if (!s.stage->writeDown(s.buffer, kDestinationSize)) failWrite(jpeg);
    s.destination.next_output_byte = s.buffer;
    s.destination.free_in_buffer = kDestinationSize;
    return TRUE;
}

void termDestination(j_compress_ptr jpeg) {
    DctJpeg& s = stateOfJpeg(jpeg);
    if (!s.stage->writeDown(s.buffer, kDestinationSize - static_cast<DWORD>(s.destination.free_in_buffer))) {
        failWrite(jpeg);
    }
}

}  // namespace

BOOL constructDct(PdlPdev* pdev, FilterStage* stage, const void* argument) noexcept {
    const auto* params = static_cast<const DctParams*>(argument);
    if (!validParams(params)) return FALSE;
    return installStage<DctStage>(stage, pdev, *params);
}

}  // namespace pscore
