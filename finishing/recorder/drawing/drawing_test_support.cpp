/*
 * Runs drawing hooks against a job state whose output is kept in memory, and reads the result
 * back. Each test starts with a document header already in the journal; what the hooks append
 * after it reaches the sink on a flush. From there drawn() cuts the header off, records() parses
 * the rest with the job's bitmap size table, and the type list and the rebuilt journal are made
 * from those records. The engine bitmaps and palettes are owning wrappers round real engine
 * objects, so they must outlive the translations and brushes made from them.
 */
#include "drawing/drawing_test_support.h"

#include "drawing/bitmap_writer.h"
#include "drawing/colour_tables.h"
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/keeping_sink.h"
#include "job/object_caches.h"

#include <journal/bitmap_code.h>
#include <journal/walker.h>
#include <journaltest/journal_test_data.h>

#include <finishing/private_heap.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace jf_test {
namespace {

// The sink writes here through a pointer, so the buffer outlives the single fixture; SetUp empties
// it for each test.
Bytes sunk;

}  // namespace

EngineBitmap::EngineBitmap(LONG width, LONG height, ULONG format, bool topDown) {
    handle_ = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
    EXPECT_NE(handle_, nullptr);
    so_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
}

// For coded formats the engine takes the byte count where a plain bitmap has its stride. The
// surface points into coded_ and makes no copy, so the bytes live as long as this object.
EngineBitmap::EngineBitmap(LONG width, LONG height, ULONG format, Bytes coded) : coded_(std::move(coded)) {
    handle_ = EngCreateBitmap(SIZEL{width, height}, static_cast<LONG>(coded_.size()), format, 0, coded_.data());
    EXPECT_NE(handle_, nullptr);
    so_ = EngLockSurface(reinterpret_cast<HSURF>(handle_));
}

// Unlocked before it is deleted. The body runs before coded_ is destroyed, so the surface never
// outlasts its bits.
EngineBitmap::~EngineBitmap() {
    if (so_) EngUnlockSurface(so_);
    if (handle_) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
}

// Row 0 is the top line either way: pvScan0 points at it, and lDelta is negative for a bottom-up
// bitmap. The product therefore has to be signed.
BYTE* EngineBitmap::row(LONG y) const { return static_cast<BYTE*>(so_->pvScan0) + std::ptrdiff_t{y} * so_->lDelta; }

// The leftmost pixel sits in the highest bits: at 1 bit x = 3 is mask 0x10, at 4 bits an even x is
// the high half of its byte. Wider pixels go low byte first, so 0x123456 at 24 bits is stored as
// 56 34 12.
void EngineBitmap::set(LONG x, LONG y, DWORD value) const {
    BYTE* line = row(y);
    const DWORD bits = jf::bitsPerPixelOf(so_->iBitmapFormat);
    if (bits == 1) {
        const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
        line[x / 8] = static_cast<BYTE>(value ? line[x / 8] | bit : line[x / 8] & ~bit);
    } else if (bits == 4) {
        BYTE& b = line[x / 2];
        b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | (value & 0x0F)) : static_cast<BYTE>((b & 0x0F) | (value << 4));
    } else {
        for (DWORD i = 0; i < bits / 8; ++i) line[std::size_t(x) * (bits / 8) + i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// Reads with the same bit order as set(), so that a value that fits the format comes back
// unchanged.
DWORD EngineBitmap::get(LONG x, LONG y) const {
    const BYTE* line = row(y);
    const DWORD bits = jf::bitsPerPixelOf(so_->iBitmapFormat);
    if (bits == 1) return (line[x / 8] >> (7 - (x & 7))) & 1;
    if (bits == 4) return (x & 1) ? line[x / 2] & 0x0F : line[x / 2] >> 4;
    DWORD value = 0;
    for (DWORD i = 0; i < bits / 8; ++i) value |= DWORD{line[std::size_t(x) * (bits / 8) + i]} << (8 * i);
    return value;
}

EnginePalette::EnginePalette(ULONG mode, std::vector<ULONG> colours, FLONG red, FLONG green, FLONG blue)
    : palette_(EngCreatePalette(mode, static_cast<ULONG>(colours.size()), colours.data(), red, green, blue)) {
    EXPECT_NE(palette_, nullptr);
}
EnginePalette::~EnginePalette() { EngDeletePalette(palette_); }

// Made once and shared by every test that asks; nothing deletes it, so translations may refer to
// it at any time.
HPALETTE devicePalette() {
    static const HPALETTE palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    return palette;
}

HPALETTE monochromePalette() {
    static ULONG colours[2] = {0x000000, 0xFFFFFF};
    static const HPALETTE palette = EngCreatePalette(PAL_INDEXED, 2, colours, 0, 0, 0);
    return palette;
}

// The private heap must exist before the job state is allocated from it. Without a state the
// constructor stops early and SetUp reports it. The surface keeps the address of pdev, which is
// how recordingOf finds the state, so this object must stay where it was built.
RecordedPdev::RecordedPdev(const jf::OutputSink* sink, LONG width, LONG height) {
    jfHeapInit();
    state = jf::newJobState();
    if (state == nullptr) return;
    state->outputSink = sink;
    state->surfaceFormat = BMF_24BPP;
    state->paletteColours[1] = 0xFFFFFF;
    state->documentStamp = 1;
    pdev.dwMagic = pscore::kPdlPdevMagic;
    pdev.pJfJobState = state;
    pdev.hPdevPrinter = reinterpret_cast<HANDLE>(7);
    surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);
    surface.sizlBitmap = SIZEL{width, height};
    surface.iType = STYPE_DEVICE;
    surface.iBitmapFormat = BMF_24BPP;
}

// The state goes back to the heap before the heap itself is closed.
RecordedPdev::~RecordedPdev() {
    jf::freeJobState(state);
    jfHeapTerm();
}

void DrawingTest::SetUp() {
    sunk.clear();
    recorded_ = std::make_unique<RecordedPdev>(&keepingSink(&sunk), kWidth, kHeight);
    state_ = recorded_->state;
    ASSERT_NE(state_, nullptr);

    header_.strings[journal::kStringPrinter] = {'P', 0};
    header_.strings[journal::kStringDocument] = {'D', 0};
    header_.devmode = journal_test::markedDevmode(220, 9);
    const Bytes head = journal_test::serialise(header_);
    headerBytes_ = static_cast<DWORD>(head.size());
    // The header goes in first so that records get offsets as in a real journal. Otherwise the
    // first table would stand at offset 0, which as a reference means no table at all.
    ASSERT_EQ(jf::jfAppend(pdev(), head.data(), headerBytes_), 0u);
}

void DrawingTest::TearDown() {
    // The job state holds the sink, so it goes before the sink lets go of its buffer.
    recorded_.reset();
    keepingSink(nullptr);
}

jf::Recording DrawingTest::recording() {
    jf::Recording r;
    EXPECT_TRUE(jf::recordingOf(device(), r));
    return r;
}

// Nothing is taken out of the buffer, so each call answers all bytes since the header, earlier
// ones included. A test that provoked a failure clears the sticky error before it calls this.
Bytes DrawingTest::drawn() {
    EXPECT_EQ(jf::jfFlush(pdev()), 0u);
    EXPECT_GE(sunk.size(), headerBytes_);
    return Bytes(sunk.begin() + headerBytes_, sunk.end());
}

std::vector<DWORD> DrawingTest::sizes() const {
    return std::vector<DWORD>(state_->bitmapSizes, state_->bitmapSizes + state_->bitmapSizeCount);
}

// A bitmap's coded length is looked up in the size table, so a record whose size was not
// registered cannot be read. Reading stops at the first bad record, as the start of the next one
// is then unknown. Offsets include the header and so compare directly with the references inside
// records.
std::vector<Drawn> DrawingTest::records() {
    const Bytes bytes = drawn();
    const std::vector<DWORD> table = sizes();
    journal::ByteReader in(bytes);
    std::vector<Drawn> out;
    while (!in.atEnd()) {
        const std::size_t at = in.position();
        journal::Record record;
        if (!journal::readRecord(in, journal::ReadContext{table}, record)) {
            ADD_FAILURE() << "unreadable record at " << headerBytes_ + at;
            break;
        }
        // Writing the parsed record again must give the same bytes, which catches fields that the
        // reader accepts but the library would write differently.
        const Bytes again = journal_test::serialise(record);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)) &&
                    again.size() == in.position() - at)
            << "record at " << headerBytes_ + at << " is not written as the library writes it";
        out.push_back({static_cast<DWORD>(headerBytes_ + at), std::move(record)});
    }
    return out;
}

std::vector<BYTE> DrawingTest::types() {
    std::vector<BYTE> out;
    for (const Drawn& d : records()) out.push_back(journal::recordType(d.record));
    return out;
}

Bytes DrawingTest::journal() {
    journal_test::JournalBuilder builder(header_);
    // Records name their own offsets and those of others, so the rebuilt journal is valid only if
    // each one lands exactly where the recorder put it.
    for (const Drawn& d : records()) EXPECT_EQ(builder.add(d.record), d.offset);
    for (DWORD size : sizes()) builder.addBitmapSize(size);
    builder.endPage();
    Bytes whole = builder.finish();
    std::string why;
    EXPECT_TRUE(journal::walkJournal(whole, [](DWORD, DWORD, const journal::Record&) { return true; }, &why)) << why;
    return whole;
}

// Forgets what belongs to one document: sizes, colour tables and object caches. Bytes already
// written stay, so drawn() still answers them.
void DrawingTest::nextDocument() {
    ++state_->documentStamp;
    state_->bitmapSizeCount = 0;
    jf::dropColourTables(*state_);
    jf::freeCaches(*state_);
}

Bytes decodeBitmap(const journal::Bitmap& bitmap) {
    const journal::BitmapHeader& h = bitmap.header;
    // A negative height marks the row order and still counts rows, so its absolute value is taken;
    // the bits come back in the order in which they were stored.
    const journal::TileLayout layout{static_cast<DWORD>(h.width), static_cast<DWORD>(std::abs(h.height)), h.bitsPerPixel};
    Bytes bits(layout.stride() * layout.rows);
    EXPECT_TRUE(journal::decodeBitmap(layout, bitmap.data, bits));
    return bits;
}

void expectGolden(const std::string& name, const Bytes& bytes) {
    const std::string path = std::string(RECORDER_TESTDATA_DIR) + "/" + name;
    // With JF_UPDATE_GOLDEN set the file is rewritten and nothing is compared, so such a run
    // passes whatever the bytes are.
    if (std::getenv("JF_UPDATE_GOLDEN") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const Bytes golden{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(bytes, golden) << name;
}

}  // namespace jf_test
