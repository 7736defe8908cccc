// A document of many pages printed two ways from one table of scenes
// (bench/document_scenes.h): by GDI on a printer DC of the installed
// package, through the spooler into a file, and by cairo's PostScript
// surface into a file of its own (bench/cairo_document.h), each file synced
// at its end as the spooler syncs its job. The model prints in black only,
// so cairo is handed the same content in grey, each colour turned grey with
// the weights the package's job itself uses. The setups: cairo at Level 2
// against the package's default job (what a Level 2 printer can be sent),
// and cairo at Level 3 against the package like for like in compression
// (the package's page text uncompressed, `fLZW` 0, as cairo's, its images
// neither DCT nor run-length coded), and the same with the page text and
// its images deflated (`fLZW` 2), as cairo deflates its images. Each
// comparison is made for the whole document (at Level 2 also without its
// gradient pages, where cairo's fallback images dominate) and for the pages
// of each kind alone, in pairs of runs taken in turn (package, cairo,
// package, ...), in this process with the driver kept loaded by an
// information context (warm, as cairo's library is), and as whole
// processes: the package's this program again (start-up, font table and
// driver loading included), cairo's bench_cairo_job, which links cairo and
// FreeType alone; answered as medians with their least and greatest.
// Beside them: a job of one page against twenty in process (the fixed cost
// of a job); a one-page job as a whole process and the registry statements
// it steps; the journal road (the same pages recorded and played by the
// journal player) against the direct one; the package's and the player's
// peak memory at 10, 100 and 1000 pages (each in a child process); the
// compression floor of the whole document and of its text pages: the very
// bytes the default job deflates, read back from its Flate streams,
// deflated by zlib alone stream by stream at the job's level; and the whole
// document with a stored watermark against the same without, in pairs.
// Text is drawn from the same TrueType files by both: the font engine's
// own, which cairo opens through FreeType.
#include "bench/cairo_document.h"
#include "bench/document_scenes.h"
#include "e2e/printer_devmode.h"
#include "sample_pages.h"

#include <dx/paths.h>
#include <dx/processes.h>
#include <dx/registry.h>
#include <dx/system_fonts.h>
#include <dx/text.h>
#include <settings/field_layout.h>
#include <watermark/watermark_module.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/gdi_text.h>
#include <win/spooler.h>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace e2e = dorvax::e2e;
using Clock = std::chrono::steady_clock;
using namespace dorvax::bench;

constexpr char16_t kPrinter[] = u"NORVA VX-T710 PS";
constexpr char16_t kOutput[] = u"C:\\OUTPUT\\bench.prn";
int g_pairs = 5;  // paired runs of each comparison (--pairs=N, at least 5)

// ---- GDI on the package's printer DC.

void gdiScene(HDC dc, const Scene& s) {
    LOGBRUSH solid{BS_SOLID, s.colour, 0};
    HPEN pen = s.penWidth ? ExtCreatePen(PS_GEOMETRIC | PS_JOIN_ROUND, s.penWidth, &solid, 0, nullptr)
                          : static_cast<HPEN>(GetStockObject(NULL_PEN));
    HBRUSH brush = s.kind == Kind::HatchedRectangle ? CreateHatchBrush(s.hatch, s.colour) : CreateSolidBrush(s.colour);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    const POINT* p = s.points.data();
    switch (s.kind) {
        case Kind::Polygon: Polygon(dc, p, static_cast<int>(s.points.size())); break;
        case Kind::Polyline: Polyline(dc, p, static_cast<int>(s.points.size())); break;
        case Kind::Ellipse: Ellipse(dc, p[0].x, p[0].y, p[1].x, p[1].y); break;
        case Kind::HatchedRectangle: Rectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y); break;
        case Kind::Image: {
            BITMAPINFOHEADER h{static_cast<DWORD>(sizeof h), kImageSide, -kImageSide, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            StretchDIBits(dc, p[0].x, p[0].y, p[1].x - p[0].x, p[1].y - p[0].y, 0, 0, kImageSide, kImageSide,
                          pictures()[s.colour].pixels.data(), reinterpret_cast<const BITMAPINFO*>(&h), DIB_RGB_COLORS, SRCCOPY);
            break;
        }
        default: {
            auto vertex = [](POINT at, COLORREF c) {
                return TRIVERTEX{at.x, at.y, static_cast<COLOR16>(red(c) << 8), static_cast<COLOR16>(green(c) << 8),
                                 static_cast<COLOR16>(blue(c) << 8), 0};
            };
            if (s.kind == Kind::Triangle) {
                TRIVERTEX v[3] = {vertex(p[0], s.colour), vertex(p[1], s.second), vertex(p[2], s.colour)};
                GRADIENT_TRIANGLE t{0, 1, 2};
                GradientFill(dc, v, 3, &t, 1, GRADIENT_FILL_TRIANGLE);
            } else {
                TRIVERTEX v[2] = {vertex(p[0], s.colour), vertex(p[1], s.second)};
                GRADIENT_RECT r{0, 1};
                GradientFill(dc, v, 2, &r, 1, s.kind == Kind::HorizontalGradient ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
            }
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    if (s.penWidth) DeleteObject(pen);
}

HFONT gdiFont(const FaceStyle& f, int height, int escapement) { return dorvax::sampleFont(f.name, height, f.weight, f.italic, escapement); }

void gdiText(HDC dc, const TextLine& l) {
    HFONT font = gdiFont(kFaces[l.face], l.height, l.escapement);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, l.colour);
    ExtTextOutW(dc, l.at.x, l.at.y, 0, nullptr, l.text.data(), static_cast<UINT>(l.text.size()), nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
}

std::string readHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GdiJob {
    double seconds = 0;
    std::string job;  // the job file's bytes, when kept
    size_t postScriptBytes() const {
        const size_t start = job.find("%!PS-Adobe-3.0"), end = job.rfind("%%EOF");
        return start == std::string::npos || end == std::string::npos ? 0 : end + 6 - start;
    }
};

// From CreateDC to DeleteDC: the job through the spooler into its file,
// read back after the timing unless the caller only wants it printed (a
// job read into memory would count in the printer's peak size).
GdiJob printWithGdi(const std::vector<int>& pages, std::vector<BYTE>& devmode, bool keepJob = true) {
    GdiJob out;
    const auto start = Clock::now();
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    if (!dc) return out;
    DOCINFOW doc{sizeof(DOCINFOW), u"Benchmark document", kOutput, nullptr, 0};
    StartDocW(dc, &doc);
    for (int page : pages) {
        StartPage(dc);
        SaveDC(dc);
        dorvax::hundredthsOfAnInch(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
        const Page content = pageContent(page);
        for (const Scene& s : content.scenes) gdiScene(dc, s);
        for (const TextLine& l : content.lines) gdiText(dc, l);
        RestoreDC(dc, -1);
        EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (keepJob) out.job = readHostFile(*dx::hostPath(kOutput));
    return out;
}

// ---- The faces' files: the file the font engine realises each face from,
// opened by FreeType for cairo. A face the engine does not have from a file
// of its own stops the benchmark: nothing is set in a substitute.


std::u16string otmString(const std::vector<BYTE>& metrics, ULONG_PTR offset) {
    std::u16string out;
    for (size_t at = offset; at + 1 < metrics.size(); at += 2) {
        char16_t c;
        std::memcpy(&c, &metrics[at], sizeof c);
        if (!c) break;
        out += c;
    }
    return out;
}

struct RealisedFace {
    std::string family, style;
};

// What the engine matched a face to, or an error.
std::optional<RealisedFace> realise(HDC dc, const FaceStyle& f, std::string& error) {
    HFONT font = gdiFont(f, 100, 0);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<BYTE> metrics(GetOutlineTextMetricsW(dc, 0, nullptr));
    OUTLINETEXTMETRICW otm{};
    const bool outline = metrics.size() >= sizeof otm &&
                         GetOutlineTextMetricsW(dc, static_cast<UINT>(metrics.size()),
                                                reinterpret_cast<LPOUTLINETEXTMETRICW>(metrics.data())) != 0;
    SelectObject(dc, old);
    DeleteObject(font);
    if (!outline) {
        error = "the font engine has no TrueType face for it";
        return std::nullopt;
    }
    std::memcpy(&otm, metrics.data(), sizeof otm);
    RealisedFace out{dx::utf16ToUtf8(otmString(metrics, otm.otmpFamilyName)), dx::utf16ToUtf8(otmString(metrics, otm.otmpStyleName))};
    if (out.family != dx::utf16ToUtf8(f.name)) {
        error = "the font engine set it in \"" + out.family + "\" instead";
        return std::nullopt;
    }
    return out;
}

bool styleMatches(FT_Face face, const FaceStyle& f, const RealisedFace& realised) {
    const bool bold = face->style_flags & FT_STYLE_FLAG_BOLD, italic = face->style_flags & FT_STYLE_FLAG_ITALIC;
    return face->family_name && face->style_name && realised.family == face->family_name &&
           realised.style == face->style_name && bold == (f.weight >= FW_BOLD) && italic == f.italic;
}

// The files of kFaces, in its order, once openFaces found them.
std::vector<std::string> g_faceFiles;

// Each face's file among the engine's own and its cairo face, or false
// with the faces that have none written to stderr.
bool openFaces() {
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "print_document_bench: FreeType does not start\n");
        return false;
    }
    std::vector<BYTE> devmode = e2e::printerDevmode(kPrinter, {});
    HDC dc = CreateDCW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    if (!dc) {
        std::fprintf(stderr, "print_document_bench: no printer DC for the font engine\n");
        return false;
    }
    bool all = true;
    for (const FaceStyle& f : kFaces) {
        const std::string name = dx::utf16ToUtf8(f.name) + (f.weight >= FW_BOLD ? " bold" : "") + (f.italic ? " italic" : "");
        std::string error = "no file of the font engine's has this face";
        FT_Face found = nullptr;
        if (const auto realised = realise(dc, f, error)) {
            for (const std::string& file : dx::gdi::systemFontFiles()) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
                if (styleMatches(face, f, *realised)) {
                    found = face;
                    g_faceFiles.push_back(file);
                    break;
                }
                FT_Done_Face(face);
            }
        }
        if (!found) {
            std::fprintf(stderr, "print_document_bench: font %s: %s (are fonts-dejavu-core and fonts-liberation2 installed?)\n",
                         name.c_str(), error.c_str());
            all = false;
            continue;
        }
        addCairoFace(found);
    }
    DeleteDC(dc);
    return all;
}
// ---- The machine root, installed before any timing.

std::string g_root;

bool installRoot() {
    char dir[] = "/tmp/dorvax-bench-XXXXXX";
    if (!mkdtemp(dir)) return false;
    g_root = dir;
    const std::string command = std::string(DORVAX_PROGRAM) + " install --root '" + g_root + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return false;
    dx::setMachineRoot(g_root);
    return true;
}

std::string cairoOutputPath() { return g_root + "/c/output/cairo.ps"; }

std::vector<BYTE> devmodeWith(const std::vector<e2e::PrivateSetting>& sets) { return e2e::printerDevmode(kPrinter, sets); }

// The setups: cairo restricted to a level, and the package's job against
// it: at Level 2 the default job; at Level 3 like for like, the page text
// uncompressed as cairo's (`fLZW` 0) and the images neither DCT-coded nor
// run-length coded (`iJPEGCompression` 0, `iBitmapCompression` 0), and the
// same with the page text and its images deflated (`fLZW` 2), as cairo
// deflates its images; each job asked for in grey, as cairo is given the page.
struct Configuration {
    const char* name;
    cairo_ps_level_t level;
    std::vector<e2e::PrivateSetting> package;
    bool monochrome = false;
};

const std::vector<Configuration>& configurations() {
    static const std::vector<Configuration> all = {
        {"level2", CAIRO_PS_LEVEL_2, {}},
        {"level3", CAIRO_PS_LEVEL_3,
         {{ds::devmodeField("fLZW").offset, 0}, {ds::devmodeField("iJPEGCompression").offset, 0},
          {ds::devmodeField("iBitmapCompression").offset, 0}},
         true},
        {"level3flate", CAIRO_PS_LEVEL_3,
         {{ds::devmodeField("fLZW").offset, 2}, {ds::devmodeField("iJPEGCompression").offset, 0},
          {ds::devmodeField("iBitmapCompression").offset, 0}},
         true},
    };
    return all;
}

// The package's DEVMODE of a setup.
std::vector<BYTE> devmodeOf(const Configuration& c) {
    std::vector<BYTE> devmode = devmodeWith(c.package);
    if (c.monochrome && !devmode.empty()) {
        e2e::asDevmode(devmode)->dmColor = DMCOLOR_MONOCHROME;
        e2e::asDevmode(devmode)->dmFields |= DM_COLOR;
    }
    return devmode;
}

const Configuration* configurationNamed(const std::string& name) {
    for (const Configuration& c : configurations())
        if (name == c.name) return &c;
    return nullptr;
}

// The median of some figures, with their least and greatest.
struct Spread {
    double median = 0, least = 0, most = 0;
};

Spread spreadOf(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void setSpread(benchmark::State& state, const std::string& name, const Spread& s) {
    state.counters[name] = s.median;
    state.counters[name + "_min"] = s.least;
    state.counters[name + "_max"] = s.most;
}

// Paired runs, in seconds: each side's times (kept in ms) and their ratio,
// pair by pair.
struct Pairs {
    std::vector<double> first, second, ratio;
    void add(double a, double b) {
        first.push_back(a * 1e3);
        second.push_back(b * 1e3);
        ratio.push_back(a / b);
    }
    void report(benchmark::State& state, const std::string& a, const std::string& b, const std::string& over) const {
        setSpread(state, a, spreadOf(first));
        setSpread(state, b, spreadOf(second));
        setSpread(state, over, spreadOf(ratio));
    }
};

// One document in one configuration: g_pairs pairs of runs, the package's
// and cairo's in turn, the ratio taken pair by pair.
// A program run as a child with `args`: the wall time from its start to
// its end, in seconds, and what it wrote; a negative time when it failed.
double runProgram(const char* program, std::vector<std::string> args, std::string* answer = nullptr) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (answer) *answer = out;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// This program run again as a child with `args` (each "--child-...=V").
double runSelf(const std::vector<std::string>& args, std::string* answer = nullptr) {
    std::vector<std::string> all{"print_document_bench", "--child-root=" + g_root};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/proc/self/exe", all, answer);
}

std::string weightsArgument() {
    return "--child-weights=" + std::to_string(g_weights.red) + "," + std::to_string(g_weights.green) + "," +
           std::to_string(g_weights.blue);
}

std::string facesArgument() {
    std::string list;
    for (const std::string& f : g_faceFiles) list += (list.empty() ? "" : "|") + f;
    return "--child-faces=" + list;
}

// The pages of a kind printed by a process of their own: the package's,
// this program again; cairo's, a program that links cairo alone.
double jobProcess(const char* who, const Configuration& c, int kind) {
    if (std::string(who) == "cairo") {
        return runProgram(CAIRO_JOB_PROGRAM, {"bench_cairo_job", "--level=" + std::to_string(c.level == CAIRO_PS_LEVEL_3 ? 3 : 2),
                                              "--kind=" + std::to_string(kind), "--output=" + cairoOutputPath(),
                                              "--" + weightsArgument().substr(std::strlen("--child-")),
                                              "--" + facesArgument().substr(std::strlen("--child-"))});
    }
    return runSelf({std::string("--child-job=") + who, std::string("--child-config=") + c.name,
                    "--child-kind=" + std::to_string(kind)});
}

void BM_AgainstCairo(benchmark::State& state, const Configuration& c, int kind) {
    std::vector<BYTE> devmode = devmodeOf(c);
    const std::vector<int> pages = documentPages(kind);
    Pairs inProcess, processes;
    size_t packageBytes = 0, cairoBytes = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const GdiJob g = printWithGdi(pages, devmode);
            const CairoJob k = printWithCairo(pages, c.level, cairoOutputPath());
            if (g.seconds <= 0 || g.postScriptBytes() == 0) {
                state.SkipWithError("the package printed no job");
                return;
            }
            inProcess.add(g.seconds, k.seconds);
            packageBytes = g.postScriptBytes();
            cairoBytes = k.bytes;
        }
        // The same as whole processes, in turn.
        for (int pair = 0; pair < g_pairs; ++pair) {
            const double p = jobProcess("package", c, kind), k = jobProcess("cairo", c, kind);
            if (p <= 0 || k <= 0) {
                state.SkipWithError("a job process failed");
                return;
            }
            processes.add(p, k);
        }
    }
    inProcess.report(state, "package_ms", "cairo_ms", "time_ratio");
    processes.report(state, "package_process_ms", "cairo_process_ms", "process_ratio");
    state.counters["package_bytes"] = static_cast<double>(packageBytes);
    state.counters["cairo_bytes"] = static_cast<double>(cairoBytes);
    state.counters["size_ratio"] = static_cast<double>(packageBytes) / static_cast<double>(cairoBytes);
    state.counters["pages"] = static_cast<double>(pages.size());
    state.counters["pairs"] = g_pairs;
    state.SetLabel(std::string(c.name) + ", " + documentName(kind) + ", " + std::to_string(pages.size()) + " pages");
}

// ASCII85 text from `at` up to its "~>" decoded; `at` is left after it.
// False on a character that is none of its.
bool ascii85(const std::string& text, size_t& at, std::string& out) {
    uint32_t group = 0;
    int count = 0;
    for (; at < text.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '~') {
            at += 2;
            if (count > 1) {
                for (int i = count; i < 5; ++i) group = group * 85 + 84;
                for (int i = 0; i < count - 1; ++i) out += static_cast<char>(group >> (24 - 8 * i));
            }
            return true;
        }
        if (std::isspace(c)) continue;
        if (c == 'z' && count == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') return false;
        group = group * 85 + (c - '!');
        if (++count == 5) {
            for (int i = 0; i < 4; ++i) out += static_cast<char>(group >> (24 - 8 * i));
            group = 0, count = 0;
        }
    }
    return false;
}

// One zlib stream from the start of `data` inflated into `out`; false
// unless it ends whole. `used` is how many bytes it took.
bool inflateStream(const char* data, size_t size, std::string& out, size_t& used) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(size);
    char buffer[1 << 16];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    used = z.total_in;
    inflateEnd(&z);
    return result == Z_STREAM_END;
}

// The zlib streams each "/FlateDecode filter cvx exec" line of a job
// starts (under ASCII85 where the line decodes that first), inflated: the
// very bytes the job deflated, stream by stream; empty when one is not whole.
std::vector<std::string> deflatedContent(const std::string& job) {
    static constexpr char kStart[] = "/FlateDecode filter cvx exec\n";
    static constexpr char kAscii85[] = "/ASCII85Decode filter /FlateDecode";
    std::vector<std::string> out;
    for (size_t at = job.find(kStart); at != std::string::npos; at = job.find(kStart, at)) {
        const size_t line = job.rfind('\n', at);
        const bool encoded = job.find(kAscii85, line == std::string::npos ? 0 : line) < at + 1;
        at += sizeof kStart - 1;
        std::string zlibBytes;
        if (encoded && !ascii85(job, at, zlibBytes)) return {};
        const char* data = encoded ? zlibBytes.data() : job.data() + at;
        const size_t size = encoded ? zlibBytes.size() : job.size() - at;
        size_t used = 0;
        if (!inflateStream(data, size, out.emplace_back(), used)) return {};
        if (!encoded) at += used;
    }
    return out;
}

// Seconds zlib takes to deflate each stream at `level`, as the job's own
// Flate stage does (one stream each, finished at its end); the bytes made.
double deflateStreams(const std::vector<std::string>& streams, int level, size_t& made) {
    made = 0;
    std::vector<Bytef> out;
    const auto start = Clock::now();
    for (const std::string& in : streams) {
        out.resize(compressBound(static_cast<uLong>(in.size())));
        uLongf length = static_cast<uLongf>(out.size());
        compress2(out.data(), &length, reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()), level);
        made += length;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The generation of the default job (the whole document, or its pages of
// one kind) against zlib deflating, at the job's Flate level, the bytes
// that job deflates; in pairs as above.
void BM_CompressionFloor(benchmark::State& state, int kind) {
    std::vector<BYTE> devmode = devmodeWith({});
    LONG level = 0;
    std::memcpy(&level, devmode.data() + ds::devmodeField("iFlateCompressionLevel").offset, sizeof level);
    const int zlibLevel = level >= 1 && level <= 9 ? static_cast<int>(level) : Z_DEFAULT_COMPRESSION;
    const std::vector<int> pages = documentPages(kind);
    Pairs pairs;
    size_t content = 0, deflated = 0, streams = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const GdiJob job = printWithGdi(pages, devmode);
            const std::vector<std::string> bytes = deflatedContent(job.job);
            if (bytes.empty()) {
                state.SkipWithError("the default job holds no Flate streams");
                return;
            }
            const double zlib = deflateStreams(bytes, zlibLevel, deflated);
            pairs.add(job.seconds, zlib);
            content = 0;
            for (const std::string& b : bytes) content += b.size();
            streams = bytes.size();
        }
    }
    pairs.report(state, "generation_ms", "zlib_ms", "over_floor");
    state.counters["content_bytes"] = static_cast<double>(content);
    state.counters["deflated_bytes"] = static_cast<double>(deflated);
    state.counters["streams"] = static_cast<double>(streams);
    state.counters["flate_level"] = level;
    state.counters["pages"] = static_cast<double>(pages.size());
}

// The whole document with the model's first stored watermark (transparent,
// on every page) against the same document without one, in pairs. The model's watermarks are seeded
// once before, as `dorvax print --set wmItem=1` seeds them; a job that does
// not grow by the watermark reports an error rather than a ratio.
bool seedWatermarks() {
    const std::string command = std::string(DORVAX_PROGRAM) + " --root '" + g_root + "' print --output '" + g_root +
                                "/seed.prn' --set wmItem=1 > /dev/null";
    return std::system(command.c_str()) == 0;
}

// The printer's DEVMODE as the printing preferences give it, the module's
// block behind its private part, with watermark `item` (transparent) or none.
std::vector<BYTE> preferencesDevmode(LONG item) {
    std::u16string name = kPrinter;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) return {};
    const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(std::max<LONG>(size, 0)));
    const LONG answer = size > 0 ? DocumentPropertiesW(nullptr, printer, name.data(), e2e::asDevmode(devmode), nullptr,
                                                       DM_OUT_BUFFER)
                                 : -1;
    ClosePrinter(printer);
    constexpr DWORD kBlock = ds::kPrivateDevmodeSize;
    if (answer < 0 || devmode.size() < kBlock + sizeof(wm::WatermarkBlock)) return {};
    const std::pair<DWORD, LONG> words[] = {{wm::kBlockSelected, item}, {wm::kBlockTransparent, 1}};
    for (const auto& [at, value] : words) std::memcpy(devmode.data() + kBlock + at, &value, sizeof value);
    return devmode;
}

void BM_WatermarkAgainstNone(benchmark::State& state) {
    if (!seedWatermarks()) {
        state.SkipWithError("the model's watermarks could not be seeded");
        return;
    }
    std::vector<BYTE> plain = preferencesDevmode(0), marked = preferencesDevmode(1);
    if (plain.empty() || marked.empty()) {
        state.SkipWithError("the printer's DEVMODE holds no watermark block");
        return;
    }
    const std::vector<int> pages = documentPages(kWhole);
    GdiJob without, with;
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            with = printWithGdi(pages, marked);
            without = printWithGdi(pages, plain);
            if (without.seconds <= 0 || with.seconds <= 0 || with.postScriptBytes() <= without.postScriptBytes()) {
                state.SkipWithError("the watermarked job was not printed, or holds no more than the plain one");
                return;
            }
            pairs.add(with.seconds, without.seconds);
        }
    }
    pairs.report(state, "watermark_ms", "plain_ms", "watermark_over_plain");
    state.counters["pairs"] = g_pairs;
    state.counters["plain_bytes"] = static_cast<double>(without.postScriptBytes());
    state.counters["watermark_bytes"] = static_cast<double>(with.postScriptBytes());
    state.SetLabel(std::to_string(pages.size()) + " pages, watermark 1 transparent against none");
}
BENCHMARK(BM_WatermarkAgainstNone)->Unit(benchmark::kMillisecond)->Iterations(1);

// The grey weights from the default job printed without page compression,
// whose text says them; false when it says none.
bool readGreyWeights() {
    std::vector<BYTE> devmode = devmodeWith({{ds::devmodeField("fLZW").offset, 0}});
    const GdiJob job = printWithGdi(documentPages(kWhole, 1), devmode);
    bool found = false;
    for (size_t at = job.job.find("/r2G "); at != std::string::npos; at = job.job.find("/r2G ", at + 1)) {
        GreyWeights w;
        if (std::sscanf(job.job.c_str() + at, "/r2G %u def /g2G %u def /b2G %u def", &w.red, &w.green, &w.blue) == 3) {
            g_weights = w;  // the last the job sets holds
            found = true;
        }
    }
    if (!found) std::fprintf(stderr, "print_document_bench: the package's job sets no grey weights\n");
    greyPictures();
    return found;
}

void registerComparisons() {
    for (const Configuration& c : configurations()) {
        for (int kind = kWithoutGradients; kind < kKinds; ++kind) {
            if (kind == kWithoutGradients && std::string(c.name) != "level2") continue;
            const std::string name = std::string("BM_AgainstCairo/") + c.name + "/" + documentName(kind);
            benchmark::RegisterBenchmark(name.c_str(), [&c, kind](benchmark::State& state) { BM_AgainstCairo(state, c, kind); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    for (int kind : {kWhole, 4}) {
        const std::string name = "BM_CompressionFloor/" + documentName(kind);
        benchmark::RegisterBenchmark(name.c_str(), [kind](benchmark::State& state) { BM_CompressionFloor(state, kind); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

// A job's fixed cost in process: the document's first page against its
// first twenty but the gradient pages (cairo's fallback images would
// swamp its share), the package's default job and cairo at Level 2, in
// pairs (package one, package twenty, cairo one, cairo twenty).
void BM_FixedCost(benchmark::State& state) {
    std::vector<BYTE> devmode = devmodeWith({});
    const std::vector<int> one = documentPages(kWhole, 1), twenty = documentPages(kWithoutGradients, 25);
    Pairs package, cairo, ones;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const GdiJob p1 = printWithGdi(one, devmode, false), p20 = printWithGdi(twenty, devmode, false);
            const CairoJob k1 = printWithCairo(one, CAIRO_PS_LEVEL_2, cairoOutputPath());
            const CairoJob k20 = printWithCairo(twenty, CAIRO_PS_LEVEL_2, cairoOutputPath());
            if (p1.seconds <= 0 || p20.seconds <= 0 || k1.bytes == 0 || k20.bytes == 0) {
                state.SkipWithError("a job of the fixed cost failed");
                return;
            }
            package.add(p1.seconds, p20.seconds);
            cairo.add(k1.seconds, k20.seconds);
            ones.add(p1.seconds, k1.seconds);
        }
    }
    package.report(state, "package_one_ms", "package_twenty_ms", "package_one_over_twenty");
    cairo.report(state, "cairo_one_ms", "cairo_twenty_ms", "cairo_one_over_twenty");
    setSpread(state, "one_ratio", spreadOf(ones.ratio));
}
BENCHMARK(BM_FixedCost)->Unit(benchmark::kMillisecond)->Iterations(1);

// A one-page job of the default setup as a whole process (the platform,
// the registry, the font table and the driver loaded, the page printed,
// all unloaded) against a process that does nothing, in pairs; and the
// registry statements the job stepped.
void BM_OnePageJob(benchmark::State& state) {
    Pairs pairs;
    double steps = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            std::string answer;
            const double j = runSelf({"--child-job=package", "--child-config=level2", "--child-kind=-1", "--child-count=1"}, &answer);
            const double t = runSelf({"--child-nothing"});
            if (j <= 0 || t <= 0) {
                state.SkipWithError("the one-page job failed");
                return;
            }
            pairs.add(j, t);
            steps = std::atof(answer.c_str());
        }
    }
    pairs.report(state, "job_ms", "trivial_ms", "over_trivial");
    state.counters["registry_steps"] = steps;
}
BENCHMARK(BM_OnePageJob)->Unit(benchmark::kMillisecond)->Iterations(1);

// `dorvax print` of the sample document (eight pages) against `dorvax
// printers` on the same root, the program's own start-up, in pairs.
void BM_DorvaxPrint(benchmark::State& state) {
    Pairs pairs;
    const std::string output = g_root + "/c/output/sample.prn";
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const double p = runProgram(DORVAX_PROGRAM, {"dorvax", "--root", g_root, "print", "--output", output});
            const double q = runProgram(DORVAX_PROGRAM, {"dorvax", "--root", g_root, "printers"});
            if (p <= 0 || q <= 0) {
                state.SkipWithError("dorvax print failed");
                return;
            }
            pairs.add(p, q);
        }
    }
    pairs.report(state, "print_ms", "printers_ms", "over_printers");
}
BENCHMARK(BM_DorvaxPrint)->Unit(benchmark::kMillisecond)->Iterations(1);

// The DEVMODE of the journal road: the job recorded for the player, which
// prints it four pages a side after EndDoc in a process of its own.
std::vector<BYTE> journalDevmode() { return devmodeWith({{ds::devmodeField("iJFOption").offset, 1}, {ds::devmodeField("iMultiImage").offset, 2}}); }

// A job through the journal: from CreateDC to the player's end.
GdiJob printThroughJournal(const std::vector<int>& pages, std::vector<BYTE>& devmode, bool keepJob) {
    std::error_code ignored;
    fs::remove(*dx::hostPath(kOutput), ignored);  // the job file the player writes, not an older one
    const auto start = Clock::now();
    GdiJob job = printWithGdi(pages, devmode, false);
    if (job.seconds <= 0 || !dx::waitForStartedProcesses(120000)) return {};
    job.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (keepJob) job.job = readHostFile(*dx::hostPath(kOutput));
    return job;
}

// 10 pages through the journal and its player (four a side) against the
// same printed directly, each as a whole process (the one from its start
// to the player's end), in pairs.
void BM_JournalRoad(benchmark::State& state) {
    Pairs pairs;
    for (auto _ : state) {
        for (int pair = 0; pair < g_pairs; ++pair) {
            const double d = runSelf({"--child-job=package", "--child-config=level2", "--child-kind=-1", "--child-count=10"});
            const double j = runSelf({"--child-journal-pages=10"});
            if (d <= 0 || j <= 0) {
                state.SkipWithError("a job of the journal road failed");
                return;
            }
            pairs.add(j, d);
        }
    }
    pairs.report(state, "journal_ms", "direct_ms", "journal_over_direct");
}
BENCHMARK(BM_JournalRoad)->Unit(benchmark::kMillisecond)->Iterations(1);

// A child prints `pages` pages through the journal and answers the player's
// peak resident size (the largest of the children it waited for, kB).
void BM_PlayerPeak(benchmark::State& state) {
    double kb = 0;
    for (auto _ : state) {
        std::string answer;
        if (runSelf({"--child-journal-pages=" + std::to_string(state.range(0))}, &answer) > 0) kb = std::atof(answer.c_str());
    }
    if (kb <= 0) state.SkipWithError("the journal job failed");
    state.counters["peak_kb"] = kb;
    state.SetLabel(std::to_string(state.range(0)) + " pages");
}
BENCHMARK(BM_PlayerPeak)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A child process prints `pages` pages and answers its peak resident size (VmHWM, kB).
double childPeakKb(int pages) {
    std::string answer;
    return runSelf({"--child-pages=" + std::to_string(pages)}, &answer) > 0 ? std::atof(answer.c_str()) : 0;
}

void BM_PeakMemory(benchmark::State& state) {
    double kb = 0;
    for (auto _ : state) kb = childPeakKb(static_cast<int>(state.range(0)));
    state.counters["peak_kb"] = kb;
    state.SetLabel(std::to_string(state.range(0)) + " pages");
}
BENCHMARK(BM_PeakMemory)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

long peakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// What a child was asked: "--child-NAME=VALUE", or null.
const char* childArgument(int argc, char** argv, const char* name) {
    const std::string prefix = std::string("--child-") + name;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == prefix) return "";
        if (std::strncmp(argv[i], (prefix + "=").c_str(), prefix.size() + 1) == 0) return argv[i] + prefix.size() + 1;
    }
    return nullptr;
}

// A child's job: the pages of a kind (or the first `count` of the
// document) printed by the package in one setup.
int childJob(int argc, char** argv, const std::string& who) {
    const Configuration* c = configurationNamed(childArgument(argc, argv, "config") ? childArgument(argc, argv, "config") : "");
    const char* kindArgument = childArgument(argc, argv, "kind");
    const char* count = childArgument(argc, argv, "count");
    if (!c || !kindArgument) return 2;
    const int kind = std::atoi(kindArgument);
    const std::vector<int> pages = count ? documentPages(kWhole, std::atoi(count)) : documentPages(kind);
    if (who != "package") return 2;
    std::vector<BYTE> devmode = devmodeOf(*c);
    const unsigned long long before = dx::registryStatementSteps();
    const GdiJob job = printWithGdi(pages, devmode, false);
    std::printf("%llu\n", dx::registryStatementSteps() - before);
    return job.seconds > 0 ? 0 : 1;
}

// The child's side of the whole-process figures; -1 when this is not a child.
int runChild(int argc, char** argv) {
    const char* root = childArgument(argc, argv, "root");
    if (!root) return -1;
    if (childArgument(argc, argv, "nothing")) return 0;
    g_root = root;
    dx::setMachineRoot(g_root);
    if (const char* who = childArgument(argc, argv, "job")) return childJob(argc, argv, who);
    if (const char* pages = childArgument(argc, argv, "journal-pages")) {
        std::vector<BYTE> devmode = journalDevmode();
        const GdiJob job = printThroughJournal(documentPages(kWhole, std::atoi(pages)), devmode, false);
        std::error_code error;
        if (fs::file_size(*dx::hostPath(kOutput), error) == 0 || error) return 1;
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        std::printf("%ld\n", children.ru_maxrss);
        return job.seconds > 0 ? 0 : 1;
    }
    const char* pages = childArgument(argc, argv, "pages");
    if (!pages) return 2;
    std::vector<BYTE> devmode = devmodeWith({});
    const GdiJob job = printWithGdi(documentPages(kWhole, std::atoi(pages)), devmode, false);
    std::error_code error;
    if (job.seconds == 0 || fs::file_size(*dx::hostPath(kOutput), error) == 0) return 1;
    std::printf("%ld\n", peakResidentKb());
    return 0;
}

}  // namespace

// --keep-job=FILE: the job file the last run printed is copied to FILE,
// for Ghostscript or for comparing the bytes of two builds' jobs.
std::string keptJobPath(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--keep-job=", 11) == 0) return argv[i] + 11;
    return {};
}

// --pairs=N: the paired runs of each comparison and of the floor, at least 5.
int pairsWanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pairs=", 8) == 0) return std::max(5, std::atoi(argv[i] + 8));
    return 5;
}

int main(int argc, char** argv) {
    if (const int child = runChild(argc, argv); child >= 0) return child;
    const std::string keep = keptJobPath(argc, argv);
    if (!installRoot()) {
        std::fprintf(stderr, "print_document_bench: could not install the package into a machine root\n");
        return 1;
    }
    g_pairs = pairsWanted(argc, argv);
    if (!openFaces() || !readGreyWeights()) {
        std::error_code ignored;
        fs::remove_all(g_root, ignored);
        return 1;
    }
    registerComparisons();
    // The driver kept loaded for the in-process runs, as cairo's library is.
    std::vector<BYTE> devmode = devmodeWith({});
    HDC loaded = CreateICW(u"WINSPOOL", kPrinter, nullptr, e2e::asDevmode(devmode));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (loaded) DeleteDC(loaded);
    std::error_code error;
    if (!keep.empty()) fs::copy_file(*dx::hostPath(kOutput), keep, fs::copy_options::overwrite_existing, error);
    if (error) std::fprintf(stderr, "print_document_bench: the job could not be kept in %s: %s\n", keep.c_str(), error.message().c_str());
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return error ? 1 : 0;
}
