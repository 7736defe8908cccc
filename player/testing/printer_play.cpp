/*
 * Plays journals through the system's GDI on an installed printer and turns the resulting job into
 * grey pixels that a test can probe. SetUp installs the printers, playOnPrinter runs a journal
 * whose header names an output file, jobPostScript cuts the PostScript out of that file, and
 * renderFirstPage passes it to Ghostscript and reads back the bitmap.
 */
#include "testing/printer_play.h"

#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"
#include "frame/player_frame.h"

#include <dorvax/package_printers.h>
#include <dx/paths.h>
#include <dxtest/command.h>
#include <journal/playback_marker.h>
#include <win/devmode.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace player_test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, which jobPostScript and readPgm both turn
// into an empty result.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first page of a raw PGM file.
GreyPage readPgm(const std::string& data) {
    GreyPage page;
    std::size_t at = 2;
    int values[3] = {};
    if (data.compare(0, 2, "P5") != 0) return {};
    // The three numbers are width, height and the maximum grey value. White space and comment
    // lines starting with # may stand before each of them.
    for (int& value : values) {
        while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#'))
            at = data[at] == '#' ? data.find('\n', at) + 1 : at + 1;
        std::size_t used = 0;
        value = std::stoi(data.substr(at, 12), &used);
        at += used;
    }
    page.width = values[0];
    page.height = values[1];
    const std::size_t size = static_cast<std::size_t>(page.width) * page.height;
    // One white-space byte separates the header from the pixels. For "P5 2 3 255 " the parse stops
    // at 10, the pixels start at 11 and 17 bytes are needed; shorter data gives an empty page.
    // Later pages in the data are ignored.
    if (at + 1 + size > data.size()) return {};
    page.pixels = data.substr(at + 1, size);
    return page;
}

}  // namespace

// The name is copied with its terminator, 17 units of the 32 available. dmFields tells the driver
// which members count, so a new setting needs its flag there too. The marker is set last, on the
// finished bytes.
Bytes printerDevmode() {
    DEVMODEW dm{};
    std::memcpy(dm.dmDeviceName, kPackagePrinter, sizeof kPackagePrinter);
    dm.dmSpecVersion = 0x0401;
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    Bytes bytes(sizeof dm);
    std::memcpy(bytes.data(), &dm, sizeof dm);
    journal::setPlaybackMarker(bytes);
    return bytes;
}

journal::DocumentHeader printerDocumentHeader(std::u16string_view document, std::u16string_view output) {
    journal::DocumentHeader header = documentHeader(document, output);
    header.strings[journal::kStringPrinter] = utf16(kPackagePrinter);
    header.devmode = printerDevmode();
    return header;
}

// The end sequence is looked for after the PostScript has begun, since a job may open with the
// same sequence. If none follows, the result runs to the end of the file.
std::string jobPostScript(const std::u16string& output) {
    const std::string job = readFile(*dx::hostPath(output));
    const std::size_t start = job.find("%!PS-Adobe");
    if (start == std::string::npos) return {};
    return job.substr(start, job.find("\x1B%-12345X", start) - start);
}

// The process id in the names keeps test processes running side by side apart. The output name has
// no page number, so Ghostscript writes its pages one after another into one file, and readPgm
// takes the first. Both files are removed even when rendering fails.
GreyPage renderFirstPage(const std::string& postScript, int dpi, std::string& messages) {
    const fs::path ps = fs::path(::testing::TempDir()) / ("printer_play_" + std::to_string(::getpid()) + ".ps");
    const fs::path pgm = fs::path(ps).replace_extension(".pgm");
    std::ofstream(ps, std::ios::binary) << postScript;
    int status = 0;
    messages = dxtest::runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" +
                                      std::to_string(dpi) + " -sOutputFile='" + pgm.string() + "' '" + ps.string() + "'",
                                  status);
    GreyPage page = status == 0 ? readPgm(readFile(pgm)) : GreyPage{};
    fs::remove(ps);
    fs::remove(pgm);
    return page;
}

// The package files go in before the printers that are made from them. A failed installation ends
// the set-up, and the test body does not run.
void PrinterPlayTest::SetUp() {
    root.installPackageFiles();
    bool changed = false;
    std::string error;
    ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
}

// context() puts in the recording GDI, so the system's table replaces it before the journal is
// opened. Unlike play, this shuts the player down itself, and the context is gone on return; a
// test that wants to look at player state does it in beforeRecord.
int PrinterPlayTest::playOnPrinter(const Bytes& journal, const std::function<void(player::PlayerContext&)>& beforeRecord) {
    auto ctx = context(writeTemp(journal));
    ctx->gdi = &player::systemGdi();
    if (!player::jpOpenJournal(*ctx)) return -1;
    player::jpSetProcessPlayer(ctx.get());
    int code = player::kPlayOk;
    while (code == player::kPlayOk && ctx->stopFlag == 0) {
        if (beforeRecord) beforeRecord(*ctx);
        code = player::jpPlayNextRecord(*ctx);
    }
    player::jpShutdownPlayer(*ctx, true);
    return code;
}

}  // namespace player_test
