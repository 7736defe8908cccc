// An application's DEVMODE of any bytes through a whole print on a machine
// root the package is installed into: the first byte (its low seven bits)
// chooses the printer, the rest is the DEVMODE handed to CreateDC. A print
// that succeeds must be a whole job: its PJL header, one PostScript job from
// "%!PS-Adobe-3.0" to "%%EOF", and the PJL end of job (no PJL at all when
// the settings turn it off); a refused print must say why.
#include <dorvax/package_printers.h>

#include <dx/paths.h>
#include <win/errors.h>
#include <win/gdi.h>
#include <win/gdi_text.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kUel = "\x1b%-12345X";

// One machine root for the whole run, the package installed as `dorvax install` does it.
bool installedRoot() {
    static const bool installed = [] {
        std::string pattern = (fs::temp_directory_path() / "dorvax-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        const std::string command = std::string(DORVAX_PROGRAM) + " install --root '" + pattern + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        fs::create_directories(fs::path(pattern) / "c/output");
        // No player: a recorded job stays a journal in the temporary folder.
        fs::remove(fs::path(pattern) / "c/windows/system32/spool/drivers/w32x86/3/dorvaxq.exe");
        dx::setMachineRoot(pattern);
        return true;
    }();
    return installed;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The faults of a job's framing; null for a whole job. A job is framed by
// PJL (its header first, its end after "%%EOF") unless its settings turn
// PJL commands off; a Ctrl-D may come first.
const char* framingFault(const std::string& job) {
    const std::size_t start = job.rfind("\x04", 0) == 0 ? 1 : 0;
    const bool pjl = job.compare(start, kUel.size() + 8, kUel + "@PJL JOB") == 0;
    const std::size_t ps = job.find("%!PS-Adobe-3.0");
    if (ps == std::string::npos) return "no PostScript header";
    if (!pjl && ps != start) return "text before the PostScript header";
    if (ps != start && job[ps - 1] != '\n') return "the PostScript header is not a line of its own";
    if (job.find("\n%!PS-Adobe-3.0", ps + 1) != std::string::npos) return "two PostScript headers";
    const std::size_t eof = job.find("\n%%EOF", ps);
    if (eof == std::string::npos) return "no %%EOF after the header";
    if (job.find("\n%%EOF", eof + 1) != std::string::npos) return "two %%EOF lines";
    if (pjl && job.find(kUel + "@PJL EOJ", eof) == std::string::npos) return "no PJL end after %%EOF";
    if (!pjl && job.find(kUel) != std::string::npos) return "a UEL in a job without PJL";
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16 || !installedRoot()) return 0;
    static const std::vector<dorvax::PrinterSetup> printers = dorvax::packagePrinters();
    const std::u16string& printer = printers[(data[0] & 0x7f) % printers.size()].name;
    // The caller's promise: dmSize + dmDriverExtra bytes are readable.
    std::vector<BYTE> devmode(data + 1, data + size);
    devmode.resize(std::max<std::size_t>(devmode.size(), 72));
    WORD dmSize, dmDriverExtra;
    std::memcpy(&dmSize, devmode.data() + 68, 2);
    std::memcpy(&dmDriverExtra, devmode.data() + 70, 2);
    devmode.resize(std::max<std::size_t>(devmode.size(), std::size_t{dmSize} + dmDriverExtra));

    const fs::path output = dx::hostPath(u"C:\\OUTPUT\\FUZZ.PRN").value_or("");
    std::error_code ec;
    fs::remove(output, ec);
    SetLastError(0);
    HDC dc = CreateDCW(nullptr, printer.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    if (dc == nullptr) {
        if (GetLastError() == 0) std::abort();  // refused without a reason
        return 0;
    }
    DOCINFOW doc{sizeof(DOCINFOW), u"Fuzz", u"C:\\OUTPUT\\FUZZ.PRN", nullptr, 0};
    bool ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0 && PatBlt(dc, 100, 100, 300, 200, BLACKNESS) &&
              TextOutW(dc, 100, 400, u"(Fuzz) \\", 8) && EndPage(dc) > 0;
    ok = ok ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
    const DWORD error = GetLastError();
    DeleteDC(dc);
    if (!ok) {
        if (error == 0) std::abort();  // a failure reported without its error
        return 0;
    }
    // A job recorded into a journal is the journal player's to print, after
    // EndDoc and in its own time; the player is not installed here.
    if (!fs::exists(output, ec)) return 0;
    const std::string job = readFile(output);
    if (const char* fault = framingFault(job)) {
        std::fprintf(stderr, "printed job broken: %s; it starts:\n%.*s\n", fault, static_cast<int>(std::min<std::size_t>(job.size(), 400)), job.c_str());
        std::abort();
    }
    return 0;
}
