// The drawing hooks on a bare recorded PDEV: a job state whose journal
// bytes go to memory, a device surface to draw on, engine bitmaps and
// palettes to draw from, and the records read back through the journal
// library as the player reads them.
#pragma once

#include "drawing/drawing_output.h"
#include "job/job_state.h"

#include <journal/records.h>
#include <pscore/pdev_prefix.h>
#include <win/types.h>
#include <win/winddi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace jf_test {

using journal::Bytes;

// A record of the journal with the offset of its type byte.
struct Drawn {
    DWORD offset;
    journal::Record record;
};

// The record's alternative, failing the test when it holds another.
template <class T>
const T& as(const Drawn& drawn) {
    static const T none{};
    const T* held = std::get_if<T>(&drawn.record);
    EXPECT_NE(held, nullptr) << "record type " << int(journal::recordType(drawn.record));
    return held ? *held : none;
}

// An engine bitmap, locked for as long as it lives.
class EngineBitmap {
public:
    EngineBitmap(LONG width, LONG height, ULONG format, bool topDown = false);
    // A run-length coded bitmap over coded bytes (kept alive here).
    EngineBitmap(LONG width, LONG height, ULONG format, Bytes coded);
    ~EngineBitmap();
    EngineBitmap(const EngineBitmap&) = delete;
    EngineBitmap& operator=(const EngineBitmap&) = delete;

    SURFOBJ* so() const { return so_; }
    BYTE* row(LONG y) const;
    // Sets a pixel's value as the format stores it.
    void set(LONG x, LONG y, DWORD value) const;
    DWORD get(LONG x, LONG y) const;

private:
    Bytes coded_;
    HBITMAP handle_ = nullptr;
    SURFOBJ* so_ = nullptr;
};

// An engine palette, deleted with it.
class EnginePalette {
public:
    EnginePalette(ULONG mode, std::vector<ULONG> colours, FLONG red = 0, FLONG green = 0, FLONG blue = 0);
    ~EnginePalette();
    EnginePalette(const EnginePalette&) = delete;
    EnginePalette& operator=(const EnginePalette&) = delete;
    HPALETTE get() const { return palette_; }

private:
    HPALETTE palette_;
};

// A recorded PDEV of its own heap and job state, nothing else: its journal
// bytes go to sink, and its device surface is width x height pixels of 24
// bits.
class RecordedPdev {
public:
    RecordedPdev(const jf::OutputSink* sink, LONG width, LONG height);
    ~RecordedPdev();
    RecordedPdev(const RecordedPdev&) = delete;
    RecordedPdev& operator=(const RecordedPdev&) = delete;

    pscore::PdlPdevPrefix pdev{};
    SURFOBJ surface{};
    jf::JfJobState* state = nullptr;
};

class DrawingTest : public ::testing::Test {
protected:
    static constexpr LONG kWidth = 4960, kHeight = 7016;

    void SetUp() override;
    void TearDown() override;

    SURFOBJ* device() { return &recorded_->surface; }
    pscore::PdlPdevPrefix* pdev() { return &recorded_->pdev; }
    jf::Recording recording();
    // The journal bytes recorded after the document header.
    Bytes drawn();
    // Those bytes as records, read with the job's size table; every record
    // written again by the journal library gives the same bytes.
    std::vector<Drawn> records();
    // The types of those records, in order.
    std::vector<BYTE> types();
    // The job's size list.
    std::vector<DWORD> sizes() const;
    // The header, the records as one page, and the tail: a whole journal.
    Bytes journal();
    // A new document on the same PDEV: its stamp changes and its size list
    // starts empty, as document framing leaves them.
    void nextDocument();

    journal::DocumentHeader header_;
    std::unique_ptr<RecordedPdev> recorded_;
    jf::JfJobState* state_ = nullptr;
    DWORD headerBytes_ = 0;
};

// The device colour palette the generator gives (red in the low byte), and
// the monochrome one of a one-bit device.
HPALETTE devicePalette();
HPALETTE monochromePalette();

// Decodes a recorded bitmap into rows of its stride, in storage order.
Bytes decodeBitmap(const journal::Bitmap& bitmap);

// A golden file of testdata/: compared with bytes; written instead when
// JF_UPDATE_GOLDEN is set.
void expectGolden(const std::string& name, const Bytes& bytes);

}  // namespace jf_test
