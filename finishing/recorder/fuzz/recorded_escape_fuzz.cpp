// The escapes of a recorded job with inputs and outputs of any size and
// content: nothing is read past an escape's input or written past its
// output (the inputs and outputs are exactly as long as the call says), and
// every record the escapes write reads back through the journal library.
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/keeping_sink.h"
#include "job/recorder_entries.h"
#include "text/recorder_escapes.h"

#include <finishing/private_heap.h>
#include <journal/records.h>
#include <pscore/pdl_slots.h>
#include <win/devmode.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A generator that offers every escape and answers the others with 1.
ULONG generatorEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) noexcept { return 1; }

// The first input byte modulo the table's length picks the entry, so reordering or resizing the
// table changes which escape a saved input reaches.
constexpr ULONG kEscapes[] = {
    QUERYESCSUPPORT, SETCOPYCOUNT, PASSTHROUGH, GETTECHNOLOGY, EPSPRINTING, POSTSCRIPT_DATA, POSTSCRIPT_IGNORE,
    DOWNLOADFACE, BEGIN_PATH, CLIP_TO_PATH, END_PATH, DOWNLOADHEADER, POSTSCRIPT_PASSTHROUGH, POSTSCRIPT_IDENTIFY,
    GET_PS_FEATURESETTING, SPCLPASSTHROUGH2, pscore::PDLESC_EPSPRINTING, pscore::PDLESC_GETSETTINGS,
    pscore::PDLESC_SETSETTINGS, pscore::PDLESC_GETSETTINGSSIZE, jf::JFESC_CANCEL, pscore::PDLESC_GETPAGECOUNT,
    pscore::PDLESC_WATERMARKMODE, jf::JFESC_DEVICEFONTS, jf::JFESC_GETJOURNALPATH, jf::JFESC_SETJOURNALPATH,
    jf::JFESC_GETOUTPUTPORT, jf::JFESC_SETOUTPUTPORT, jf::JFESC_GETDOCNAME, jf::JFESC_SETDOCNAME,
    jf::JFESC_QUERYJOURNAL, jf::JFESC_GETDEVICENAME, jf::JFESC_SETDEVICENAME, jf::JFESC_SETFILEMODE,
    pscore::PDLESC_DRIVERQUERY,
};
constexpr DWORD kSettingsBytes = 1024;

// Reads record after record until the bytes are used up and aborts on the first that does not
// parse, which the fuzzer reports as a crash. Empty output passes.
void readBack(const std::vector<BYTE>& bytes) {
    journal::ByteReader in(bytes);
    while (!in.atEnd()) {
        journal::Record record;
        if (!journal::readRecord(in, {}, record)) std::abort();
    }
}

}  // namespace

// Four leading bytes steer the call and the rest becomes the escape's input: byte 0 picks the
// escape, bytes 1 and 2 the output size, byte 3 whether a document is running and whether there is
// an output. Shorter inputs are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const ULONG escape = kEscapes[data[0] % std::size(kEscapes)];
    // Thirteen bits, so 0 to 8191: bytes 0x34 and 0xFF give 0x1F34, which is 7988.
    const ULONG outSize = data[1] | (data[2] & 0x1F) << 8;
    const bool running = (data[3] & 1) != 0;
    const bool withOutput = (data[3] & 2) != 0;
    data += 4, size -= 4;

    // A function static, so the heap is set up once for the process and before the first job state
    // is made.
    static const bool heap = (jfHeapInit(), true);
    (void)heap;
    jf::JfJobState* state = jf::newJobState();
    if (state == nullptr) return 0;
    std::vector<BYTE> out;
    state->outputSink = &jf_test::keepingSink(&out);
    state->flags = running ? jf::kDocumentRunning : 0;
    state->pageOpen = running ? 1 : 0;
    state->substitutionAllowed = 1;

    // Slots other than the escape stay null, so an escape can reach the generator through that one
    // entry alone.
    std::array<PFN, pscore::kPdlSlotCount> generator{};
    generator[pscore::kSlotEscape] = reinterpret_cast<PFN>(&generatorEscape);
    ds::HostObject host{};
    host.pPdlFuncTable = generator.data();
    host.iSettingsSize = kSettingsBytes;
    host.iPrinterBlockOffset = kSettingsBytes / 2;
    host.iSystemBlockOffset = kSettingsBytes * 3 / 4;
    std::vector<BYTE> settings(kSettingsBytes, 0);
    const WORD devmodeSize = sizeof(DEVMODEW), extra = 300;
    std::memcpy(settings.data() + offsetof(DEVMODEW, dmSize), &devmodeSize, 2);
    std::memcpy(settings.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);

    pscore::PdlPdevPrefix pdev{};
    pdev.dwMagic = pscore::kPdlPdevMagic;
    pdev.pJfJobState = state;
    pdev.pHostObject = &host;
    pdev.pDevmode = settings.data();
    pdev.iSettingsSize = kSettingsBytes;
    SURFOBJ surface{};
    surface.dhpdev = reinterpret_cast<DHPDEV>(&pdev);

    // Heap blocks of the exact length let an address checker catch an access one byte too far. A
    // length of 0 goes with a null pointer, for the input and the output alike.
    std::unique_ptr<BYTE[]> input(size != 0 ? new BYTE[size] : nullptr);
    if (size != 0) std::memcpy(input.get(), data, size);
    std::unique_ptr<BYTE[]> output(withOutput && outSize != 0 ? new BYTE[outSize] : nullptr);
    jfEscape(&surface, escape, static_cast<ULONG>(size), input.get(), withOutput ? outSize : 0, output.get());
    // Flushed before the read-back, so that records still buffered are checked too.
    jf::jfFlush(&pdev);
    if (running) readBack(out);
    jf::freeJobState(state);
    // The sink was given the address of a local vector, so it is detached before that vector goes
    // out of scope.
    jf_test::keepingSink(nullptr);
    return 0;
}
