// Jobs printed through the installed package and read back: the PostScript
// part through Ghostscript (no error with the job's error handler off or on,
// the pages printed, each at the size of the paper chosen), the DSC comments,
// and the PJL lines of the merged and normalised settings.
#include <dx/paths.h>
#include <dxtest/root.h>
#include "job_checks.h"
#include "printer_devmode.h"
#include "model_host.h"
#include <dorvax/package_printers.h>
#include "sample_document.h"

#include <dx/text.h>
#include <settings/capabilities.h>
#include <settings/field_layout.h>
#include <settings/printer_settings.h>
#include <win/gdi.h>
#include <win/gdi_blits.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dorvax::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kEsc = 0x1B;

std::string dorvaxProgram() { return (dxtest::binaryBuildDirectory() / "dorvax").string(); }

// A machine root with the package installed as `dorvax install` does it.
class InstalledPackage : public ::testing::Test {
protected:
    void SetUp() override {
        int status = 0;
        std::string output = runCommand(dorvaxProgram() + " install --root '" + root.path().string() + "'", status);
        ASSERT_EQ(status, 0) << output;
        scratch = root.path() / "e2e";
        fs::create_directories(scratch);
    }

public:
    // Prints the sample document; the job file's bytes.
    std::string print(const std::string& printer, const std::string& sets, std::string* messages = nullptr) {
        fs::path job = scratch / "job.prn";
        fs::remove(job);
        int status = 0;
        std::string output = runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' print --printer '" +
                                            printer + "' --output '" + job.string() + "' " + sets,
                                        status);
        if (messages) *messages = output;
        EXPECT_EQ(status, 0) << sets << ": " << output;
        return readFile(job);
    }

    dxtest::MachineRoot root;
    fs::path scratch;
};

struct PaperCase {
    WORD paper;
    int widthPoints;
    int heightPoints;
    std::string sets;
};

int toPoints(LONG tenthMm) { return static_cast<int>((tenthMm * 72 * 2 + 254) / (254 * 2)); }

// The model's papers with their sizes; the custom size halfway between its extents.
std::vector<PaperCase> papersOf(INT model) {
    ModelHost host(model);
    std::vector<BYTE> buffer = host.defaults();
    ds::SettingsView view = ds::hostView(host.host(), buffer.data());
    LONG count = ds::deviceCapabilities(host.host(), view, DC_PAPERS, nullptr);
    std::vector<BYTE> ids(static_cast<std::size_t>(std::max<LONG>(count, 0)) * 2 + 16);
    std::vector<BYTE> sizes(static_cast<std::size_t>(std::max<LONG>(count, 0)) * 8 + 16);
    ds::deviceCapabilities(host.host(), view, DC_PAPERS, ids.data());
    ds::deviceCapabilities(host.host(), view, DC_PAPERSIZE, sizes.data());
    LONG minimum = ds::deviceCapabilities(host.host(), view, DC_MINEXTENT, nullptr);
    LONG maximum = ds::deviceCapabilities(host.host(), view, DC_MAXEXTENT, nullptr);
    std::vector<PaperCase> papers;
    for (LONG i = 0; i < count; ++i) {
        WORD id;
        LONG size[2];
        std::memcpy(&id, ids.data() + 2 * i, 2);
        std::memcpy(size, sizes.data() + 8 * i, 8);
        PaperCase c{id, toPoints(size[0]), toPoints(size[1]), "--set dmPaperSize=" + std::to_string(id)};
        if (id == DMPAPER_USER) {
            LONG w = (static_cast<SHORT>(minimum & 0xFFFF) + static_cast<SHORT>(maximum & 0xFFFF)) / 2;
            LONG h = (static_cast<SHORT>(minimum >> 16) + static_cast<SHORT>(maximum >> 16)) / 2;
            c = {id, toPoints(w), toPoints(h),
                 c.sets + " --set dmPaperWidth=" + std::to_string(w) + " --set dmPaperLength=" + std::to_string(h)};
        }
        papers.push_back(c);
    }
    return papers;
}

bool isEnvelope(WORD paper) {
    return (paper >= DMPAPER_ENV_9 && paper <= DMPAPER_ENV_14) ||
           (paper >= DMPAPER_ENV_DL && paper <= DMPAPER_ENV_PERSONAL) || paper == DMPAPER_ENV_INVITE;
}

// Under the sanitizers every job costs many times more: each model prints a
// sample of its papers there unless DORVAX_E2E_PAPERS=all asks for all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
constexpr bool kSanitizerBuild = __has_feature(address_sanitizer);
#else
constexpr bool kSanitizerBuild = false;
#endif

bool everyPaper() {
    const char* papers = std::getenv("DORVAX_E2E_PAPERS");
    return papers ? std::string(papers) == "all" : !kSanitizerBuild;
}

// The sample: the first and the last paper, the custom size and one envelope.
std::vector<PaperCase> samplePapers(const std::vector<PaperCase>& papers) {
    std::vector<PaperCase> sample;
    auto take = [&](auto found) {
        if (found != papers.end() && std::none_of(sample.begin(), sample.end(), [&](const PaperCase& c) {
                return c.paper == found->paper;
            }))
            sample.push_back(*found);
    };
    take(papers.begin());
    take(papers.empty() ? papers.end() : papers.end() - 1);
    take(std::find_if(papers.begin(), papers.end(), [](const PaperCase& c) { return c.paper == DMPAPER_USER; }));
    take(std::find_if(papers.begin(), papers.end(), [](const PaperCase& c) { return isEnvelope(c.paper); }));
    return sample;
}

bool landscapeOffered(INT model) {
    ModelHost host(model);
    std::vector<BYTE> buffer = host.defaults();
    return ds::deviceCapabilities(host.host(), ds::hostView(host.host(), buffer.data()), DC_ORIENTATION, nullptr) != 0;
}

// The DSC comments of a job of the sample document, in the order they must come.
void expectWellFormedComments(const std::string& postScript, int pages) {
    std::vector<std::string> dsc = dscComments(postScript);
    ASSERT_FALSE(dsc.empty());
    EXPECT_EQ(dsc.front(), "%!PS-Adobe-3.0");
    EXPECT_EQ(dsc.back(), "%%EOF");
    auto position = [&](const std::string& line) {
        return std::find(dsc.begin(), dsc.end(), line) - dsc.begin();
    };
    auto count = [&](const std::string& prefix) {
        return std::count_if(dsc.begin(), dsc.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_LT(position("%%Title: Dorvax sample document"), position("%%EndProlog"));
    EXPECT_LT(position("%%Pages: (atend)"), position("%%EndProlog"));
    EXPECT_LT(position("%%EndProlog"), position("%%BeginSetup"));
    EXPECT_LT(position("%%BeginSetup"), position("%%Trailer"));
    EXPECT_EQ(count("%%BoundingBox:"), 1);
    EXPECT_EQ(count("%%BeginPageSetup"), pages);
    EXPECT_EQ(count("%%EndPageSetup"), pages);
    std::vector<std::string> pageLines;
    for (const std::string& l : dsc)
        if (l.rfind("%%Page:", 0) == 0) pageLines.push_back(l.substr(l.find_first_not_of(' ', 7)));
    ASSERT_EQ(pageLines.size(), static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        std::string ordinal = std::to_string(i + 1);
        EXPECT_EQ(pageLines[i], ordinal + " " + ordinal);
    }
    EXPECT_LT(position("%%Trailer"), position("%%Pages: " + std::to_string(pages)));
    EXPECT_EQ(count("%%Trailer"), 1);
    // The lists the header announced "(atend)" are given after the trailer.
    EXPECT_LT(position("%%Trailer"), position("%%DocumentSuppliedResources: procset ZEL_PS_97"));
    EXPECT_LT(position("%%Trailer"), position("%%+ procset ZEL_ErrHandler"));
    EXPECT_LT(position("%%Trailer"), position("%%DocumentNeededResources:"));
    EXPECT_LT(position("%%Pages: (atend)"), position("%%EndComments"));
    EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
}

// The bounding box in the sheet's default coordinates, inside the sheet.
void expectBoxInsideTheSheet(const std::string& postScript, int width, int height) {
    for (const std::string& line : dscComments(postScript)) {
        if (line.rfind("%%BoundingBox:", 0) != 0) continue;
        int box[4] = {-1, -1, -1, -1};
        ASSERT_EQ(std::sscanf(line.c_str(), "%%%%BoundingBox: %d %d %d %d", &box[0], &box[1], &box[2], &box[3]), 4) << line;
        EXPECT_GE(box[0], 0) << line;
        EXPECT_GE(box[1], 0) << line;
        EXPECT_LT(box[0], box[2]) << line;
        EXPECT_LT(box[1], box[3]) << line;
        EXPECT_LE(box[2], width + 1) << line;
        EXPECT_LE(box[3], height + 1) << line;
    }
}

// No PostScript error with the job's error handler off (its run would stop)
// or on (it would print an error page instead); the pages printed.
std::vector<std::pair<int, int>> expectRendered(const JobRendering& job, int pages, const std::string& what) {
    for (const auto& [run, handler] :
         {std::pair{&job.plain, "error handler off"}, std::pair{&job.handled, "error handler on"}}) {
        const std::string context = what + ", " + handler + ": " + run->output;
        EXPECT_EQ(run->status, 0) << context;
        EXPECT_FALSE(run->errorReported()) << context;
        EXPECT_EQ(run->pageSizes.size(), static_cast<std::size_t>(pages)) << context;
    }
    return job.handled.pageSizes;
}

void expectBatchRan(const JobBatch& batch) {
    EXPECT_EQ(batch.status, 0) << batch.output;
    EXPECT_FALSE(batch.output.find("Error") != std::string::npos) << batch.output;
}

std::vector<std::pair<int, int>> expectRenders(const std::string& postScript, const fs::path& scratch, int pages,
                                               const std::string& what) {
    JobBatch batch = ghostscriptJobs({postScript}, scratch);
    expectBatchRan(batch);
    if (batch.jobs.size() != 1) return {};
    return expectRendered(batch.jobs.front(), pages, what);
}

void expectPageSizes(const std::vector<std::pair<int, int>>& sizes, int width, int height) {
    for (const auto& [w, h] : sizes) {
        EXPECT_NEAR(w, width, 5);
        EXPECT_NEAR(h, height, 5);
    }
}

class EveryModel : public InstalledPackage, public ::testing::WithParamInterface<INT> {};

struct PaperJob {
    std::string sets;
    int widthPoints;
    int heightPoints;
};

// Every paper of the model (a sample of them under the sanitizers) in both
// orientations: each job well formed, then all of them through one
// Ghostscript process, each page at the size of the paper.
TEST_P(EveryModel, EveryPaperPrintsInBothOrientationsAtItsSize) {
    const INT model = GetParam();
    std::string printer = dx::utf16ToUtf8(packagePrinters()[static_cast<std::size_t>(model)].name);
    std::vector<int> orientations = {DMORIENT_PORTRAIT};
    if (landscapeOffered(model)) orientations.push_back(DMORIENT_LANDSCAPE);
    std::vector<PaperCase> papers = papersOf(model);
    ASSERT_FALSE(papers.empty());
    if (!everyPaper()) papers = samplePapers(papers);
    std::vector<PaperJob> jobs;
    std::vector<std::string> postScripts;
    for (const PaperCase& paper : papers) {
        for (int orientation : orientations) {
            std::string sets = paper.sets + " --set dmOrientation=" + std::to_string(orientation);
            SCOPED_TRACE(printer + " " + sets);
            std::string job = print(printer, sets);
            ASSERT_EQ(job.rfind(std::string(1, kEsc) + "%-12345X@PJL JOB", 0), 0u) << "the job starts with its PJL header";
            std::string postScript = postScriptPart(job);
            ASSERT_FALSE(postScript.empty());
            expectWellFormedComments(postScript, kSamplePages);
            expectBoxInsideTheSheet(postScript, paper.widthPoints, paper.heightPoints);
            // iColourAtDriver is on through its remap: the driver corrects colours, the printer does not.
            EXPECT_EQ(postScript.find(" lvsh} /exec load"), std::string::npos);
            jobs.push_back({sets, paper.widthPoints, paper.heightPoints});
            postScripts.push_back(std::move(postScript));
        }
    }
    JobBatch batch = ghostscriptJobs(postScripts, scratch);
    expectBatchRan(batch);
    ASSERT_EQ(batch.jobs.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(printer + " " + jobs[i].sets);
        expectPageSizes(expectRendered(batch.jobs[i], kSamplePages, jobs[i].sets), jobs[i].widthPoints,
                        jobs[i].heightPoints);
        expectPageSizes(batch.jobs[i].plain.pageSizes, jobs[i].widthPoints, jobs[i].heightPoints);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel, ::testing::Range(0, 20),
                         [](const auto& info) { return "model" + std::to_string(info.param); });

struct PjlCase {
    const char* sets;
    std::vector<std::string> lines;  // lines the header holds
    std::vector<std::string> absent;
};

// VX-T710 ships without its duplex unit: the settings rules keep it one-sided.
const PjlCase kPjlCases[] = {
    {"", {"@PJL JOB", "@PJL JOB NAME=\"Dorvax sample document\"", "@PJL SET ORIENTATION=PORTRAIT", "@PJL SET DUPLEX=OFF",
          "@PJL ENTER LANGUAGE = POSTSCRIPT "}, {}},
    {"--set dmOrientation=2", {"@PJL SET ORIENTATION=LANDSCAPE"}, {"@PJL SET ORIENTATION=PORTRAIT"}},
    {"--set dmDuplex=2", {"@PJL SET DUPLEX=OFF"}, {"@PJL SET DUPLEX=ON"}},
    {"--set dmPaperSize=20", {"@PJL SET PAPERTYPE=ENVELOPE"}, {}},
};

TEST_F(InstalledPackage, PjlFollowsTheMergedAndNormalisedSettings) {
    for (const PjlCase& c : kPjlCases) {
        SCOPED_TRACE(c.sets);
        std::string job = print("NORVA VX-T710 PS", c.sets);
        std::vector<std::string> pjl = pjlHeaderLines(job);
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(pjl.begin(), pjl.end(), line), pjl.end()) << line;
        for (const std::string& line : c.absent)
            EXPECT_EQ(std::find(pjl.begin(), pjl.end(), line), pjl.end()) << line;
        EXPECT_NE(job.find(std::string(1, kEsc) + "%-12345X@PJL EOJ\n" + kEsc + "%-12345X"), std::string::npos);
    }
}

int countOf(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
    return count;
}

// The line a job ends with: the pages drawn, and for a layout the sheets
// the journal player printed.
TEST_F(InstalledPackage, TheCountLineSaysThePagesDrawnAndTheSheetsPlayed) {
    const std::string into = " on NORVA VX-T710 PS into " + (scratch / "job.prn").string() + "\n";
    const std::pair<const char*, std::string> cases[] = {
        {"", "printed 8 pages" + into},
        {"--set iJFOption=1 --set iMultiImage=2", "printed 8 pages on 2 sheets by the journal player" + into},
    };
    for (const auto& [sets, line] : cases) {
        SCOPED_TRACE(sets);
        std::string messages;
        print("NORVA VX-T710 PS", sets, &messages);
        EXPECT_EQ(messages, line);
    }
}

// A two-in-one booklet is made by the printer (the job asks for it with
// JOBBOOKLET=ON): the line says so, and how many folded sheets of four pages
// it makes of the eight.
TEST_F(InstalledPackage, TheCountLineSaysThePrinterMakesATwoInOneBooklet) {
    int status = 0;
    const std::string units = runCommand(dorvaxProgram() + " --root '" + root.path().string() +
                                             "' sheet --properties --do page 'Configuración' check 5015 --ok",
                                         status);
    ASSERT_EQ(status, 0) << units;
    std::string messages;
    const std::string job = print("NORVA VX-T710 PS", "--set iJFOption=2", &messages);
    const std::vector<std::string> pjl = pjlHeaderLines(job);
    EXPECT_NE(std::find(pjl.begin(), pjl.end(), "@PJL SET JOBBOOKLET=ON"), pjl.end());
    EXPECT_EQ(messages, "printed 8 pages on NORVA VX-T710 PS into " + (scratch / "job.prn").string() +
                            ": the printer makes them a booklet of 2 sheets\n");
}

// The custom paper fields read numbers as the labels beside them write
// them, in the user's regional settings: a Spanish user's 210,5 x 250,5 mm
// is that size (not the largest), an English user's 210.5 x 250.5 likewise.
TEST_F(InstalledPackage, TheCustomPaperFieldsReadTheUsersDecimalSeparator) {
    const struct {
        const char* locale;
        const char* width;
        const char* height;
    } rows[] = {{"es_ES.UTF-8", "210,5", "250,5"}, {"C.UTF-8", "210.5", "250.5"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        int status = 0;
        const std::string said =
            runCommand("LC_ALL=" + std::string(row.locale) + " " + dorvaxProgram() + " --root '" +
                           root.path().string() + "' sheet --do page Papel click 2007 click 2518 type 2504 '" +
                           row.width + "' type 2512 '" + row.height + "' click 2523 --ok",
                       status);
        ASSERT_EQ(status, 0) << said;
        const std::string job = print("NORVA VX-T710 PS", "");
        EXPECT_NE(job.find("/PageSize [597 710]"), std::string::npos) << "210.5 x 250.5 mm";
    }
}

// Warnings come from the printer the job is printed on: a value is warned
// of exactly when the job carries another one.
TEST_F(InstalledPackage, WarningsFollowThePrinterTheJobIsPrintedOn) {
    struct Case {
        const char* sets;
        const char* warning;  // empty: none
        const char* pjl;
    } cases[] = {
        // VX-T710 is installed without its duplex unit: it keeps printing one-sided.
        {"--set dmDuplex=2", "dorvax: warning: dmDuplex=2 becomes 1: the printer's settings change it",
         "@PJL SET DUPLEX=OFF"},
        {"--set dmOrientation=2", "", "@PJL SET ORIENTATION=LANDSCAPE"},
        {"--set dmDuplex=1", "", "@PJL SET DUPLEX=OFF"},
        // Booklets need the duplex unit: the layout choice falls back to none, and so does the field asked twice.
        {"--set iJFOption=2", "dorvax: warning: iJFOption=2 becomes 0: the printer's settings change it",
         "@PJL SET DUPLEX=OFF"},
        {"--set iJFOption=7", "dorvax: warning: iJFOption=7 becomes 0: the printer's settings change it",
         "@PJL SET DUPLEX=OFF"},
        {"--set iJFOption=2 --set iJFOption=7", "dorvax: warning: iJFOption=7 becomes 0: the printer's settings change it",
         "@PJL SET DUPLEX=OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        std::string messages;
        std::vector<std::string> pjl = pjlHeaderLines(print("NORVA VX-T710 PS", c.sets, &messages));
        EXPECT_NE(std::find(pjl.begin(), pjl.end(), c.pjl), pjl.end());
        if (*c.warning) {
            EXPECT_NE(messages.find(c.warning), std::string::npos) << messages;
            EXPECT_EQ(countOf(messages, "warning"), 1) << "each value changed is warned of once: " << messages;
        } else {
            EXPECT_EQ(messages.find("warning"), std::string::npos) << messages;
        }
    }
}

// The installed printer with its duplex unit: its stored printer area says so.
void installDuplexUnit(const std::u16string& printer, INT model) {
    ModelHost host(model);
    std::vector<BYTE> settings = host.defaults();
    const DWORD first = host.host().iPrinterBlockOffset, end = host.host().iSystemBlockOffset;
    ASSERT_LE(end, settings.size());
    const LONG installed = 1;
    std::memcpy(settings.data() + first + ds::printerField("iDuplexUnit").offset, &installed, 4);
    std::u16string name = printer;
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name.data(), &handle, &administer));
    EXPECT_TRUE(dsWritePrinterSettings(handle, settings.data() + first, end - first));
    ClosePrinter(handle);
}

// One-sided, two-sided (libro, dmDuplex 2) and two-sided (bloc, dmDuplex 3)
// in both orientations by each binding edge, on a printer with its duplex
// unit: the edge chosen reaches the job, in the PJL as the printer names
// it for the sheet (portrait: left SHORTEDGE, top LONGEDGE; a two-sided
// landscape sheet the other way round; right always RIGHTEDGE) and in the
// PostScript's Tumble (false binds the portrait sheet's long edge).
TEST_F(InstalledPackage, DuplexJobsBindTheEdgeChosen) {
    dx::setMachineRoot(root.path().string());
    const std::u16string printer = u"NORVA VX-T710 PS";
    installDuplexUnit(printer, 2);
    constexpr const char* kTumble[] = {"<</Duplex true /Tumble false>> setpagedevice",
                                       "<</Duplex true /Tumble true>> setpagedevice"};
    struct Edge {
        int edge;
        const char* binding[2];  // by orientation
        int tumble[2];           // index into kTumble, by orientation
    } edges[] = {
        {0, {"@PJL SET BINDING=SHORTEDGE", "@PJL SET BINDING=LONGEDGE"}, {0, 1}},
        {1, {"@PJL SET BINDING=RIGHTEDGE", "@PJL SET BINDING=RIGHTEDGE"}, {0, 1}},
        {2, {"@PJL SET BINDING=LONGEDGE", "@PJL SET BINDING=SHORTEDGE"}, {1, 0}},
    };
    constexpr const char* kEdgeEntries[] = {"Izquierda", "Derecha", "Superior"};
    for (const Edge& e : edges) {
        // The edge as a person chooses it, stored as the printer's default.
        int status = 0;
        const std::string said =
            runCommand(dorvaxProgram() + " --root '" + root.path().string() + "' sheet --printer '" +
                           dx::utf16ToUtf8(printer) + "' --do page Principal choose 1021 " + kEdgeEntries[e.edge] + " --ok",
                       status);
        ASSERT_EQ(status, 0) << said;
        for (int duplex : {DMDUP_SIMPLEX, DMDUP_VERTICAL, DMDUP_HORIZONTAL}) {
            for (int orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
                const std::string sets = "--set dmDuplex=" + std::to_string(duplex) + " --set dmOrientation=" +
                                         std::to_string(orientation);
                SCOPED_TRACE(sets + " edge " + kEdgeEntries[e.edge]);
                std::string messages;
                std::string job = print(dx::utf16ToUtf8(printer), sets, &messages);
                EXPECT_EQ(messages.find("warning"), std::string::npos) << messages;
                const std::vector<std::string> pjl = pjlHeaderLines(job);
                // A one-sided job names its edge as on a portrait sheet.
                const bool twoSided = duplex != DMDUP_SIMPLEX;
                const std::size_t turn = twoSided && orientation == DMORIENT_LANDSCAPE ? 1 : 0;
                EXPECT_NE(std::find(pjl.begin(), pjl.end(), twoSided ? "@PJL SET DUPLEX=ON" : "@PJL SET DUPLEX=OFF"),
                          pjl.end());
                EXPECT_NE(std::find(pjl.begin(), pjl.end(), e.binding[turn]), pjl.end());
                const std::string postScript = postScriptPart(job);
                if (!twoSided) {
                    EXPECT_NE(postScript.find("<</Duplex false>> setpagedevice"), std::string::npos);
                    EXPECT_EQ(postScript.find("/Tumble"), std::string::npos);
                    continue;
                }
                EXPECT_NE(postScript.find(kTumble[e.tumble[turn]]), std::string::npos);
                EXPECT_EQ(postScript.find(kTumble[1 - e.tumble[turn]]), std::string::npos);
            }
        }
    }
}

// The journalled 4-up sample two-sided with the instruction page, on a
// printer with its duplex unit: the job starts with the instruction side
// and a blank back, then the two 4-up sheets; without two-sided printing
// no instruction sheet is added.
TEST_F(InstalledPackage, AJournalledDuplexJobStartsWithTheInstructionSheet) {
    dx::setMachineRoot(root.path().string());
    const std::u16string printer = u"NORVA VX-T710 PS";
    installDuplexUnit(printer, 2);
    const std::string layout = "--set iJFOption=1 --set iMultiImage=2 --set fInstructionPage=1 ";
    struct Case {
        const char* sets;
        std::size_t sides;
    } cases[] = {{"--set dmDuplex=2", 4}, {"--set dmDuplex=1", 2}};
    std::vector<std::vector<std::string>> jobs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets);
        std::string messages;
        const std::string job = print(dx::utf16ToUtf8(printer), layout + c.sets, &messages);
        EXPECT_EQ(messages.find("warning"), std::string::npos) << messages;
        const std::string postScript = postScriptPart(job);
        ASSERT_FALSE(postScript.empty()) << messages;
        const Rendering r = ghostscript(postScript, scratch, false);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(r.errorReported()) << r.output;
        ASSERT_EQ(r.pageSizes.size(), c.sides) << messages;
        std::vector<std::string> sides;
        for (std::size_t n = 1; n <= c.sides; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "page-%03zu.png", n);
            sides.push_back(readFile(scratch / "pages" / name));
        }
        jobs.push_back(sides);
        if (c.sides == 4) {
            const fs::path pictures = dxtest::binaryBuildDirectory().parent_path() / "test-output" / "instruction";
            fs::create_directories(pictures);
            std::ofstream(pictures / "instruction-side.png", std::ios::binary) << sides[0];
            EXPECT_NE(sides[0], sides[2]) << "the instruction side is not a 4-up sheet";
            EXPECT_LT(sides[1].size(), sides[0].size()) << "the back of the instruction side is blank";
            EXPECT_LT(sides[1].size(), sides[2].size());
        }
    }
    ASSERT_EQ(jobs.size(), 2u);
    ASSERT_EQ(jobs[0].size(), 4u);
    ASSERT_EQ(jobs[1].size(), 2u);
    // The instruction side comes first, before the first 4-up sheet: behind
    // it and its blank back the two-sided job prints the one-sided job's
    // sheets in their order, and the first side is neither of them.
    EXPECT_EQ(jobs[0][2], jobs[1][0]) << "the first 4-up sheet comes third";
    EXPECT_EQ(jobs[0][3], jobs[1][1]);
    EXPECT_NE(jobs[0][0], jobs[1][0]) << "one-sided, the job starts with its first 4-up sheet";
    EXPECT_NE(jobs[0][0], jobs[1][1]);
}

// ResetDC between two pages of one document: one job, one output-hooks
// session, the page ordinals running on.
TEST_F(InstalledPackage, ResetBetweenPagesKeepsTheJob) {
    dx::setMachineRoot(root.path().string());
    const std::u16string printer = u"NORVA VX-T710 PS";
    const std::u16string output = u"C:\\WINDOWS\\TEMP\\reset.prn";
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{sizeof(DOCINFOW), u"Reset", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    DEVMODEW landscape{};
    std::memcpy(landscape.dmDeviceName, printer.c_str(), (printer.size() + 1) * sizeof(WCHAR));
    landscape.dmSpecVersion = 0x401;
    landscape.dmSize = sizeof(DEVMODEW);
    landscape.dmFields = DM_ORIENTATION;
    landscape.dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_EQ(ResetDCW(dc, &landscape), dc);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string job = readFile(*dx::hostPath(output));
    EXPECT_EQ(std::count(job.begin(), job.end(), kEsc), 3) << "one PJL job: its header and its end";
    std::string postScript = postScriptPart(job);
    ASSERT_FALSE(postScript.empty());
    std::vector<std::string> dsc = dscComments(postScript);
    EXPECT_EQ(std::count(dsc.begin(), dsc.end(), "%!PS-Adobe-3.0"), 1);
    auto pageComment = [&](const char* ordinals) {
        return std::any_of(dsc.begin(), dsc.end(), [&](const std::string& l) {
            return l.rfind("%%Page:", 0) == 0 && l.substr(l.find_first_not_of(' ', 7)) == ordinals;
        });
    };
    EXPECT_TRUE(pageComment("1 1"));
    EXPECT_TRUE(pageComment("2 2"));
    EXPECT_NE(std::find(dsc.begin(), dsc.end(), "%%Pages: 2"), dsc.end());
    expectRenders(postScript, scratch, 2, "reset between pages");
}

constexpr DWORD kDsc = ds::devmodeField("fDSC").offset;
constexpr DWORD kPerPage = ds::devmodeField("fPerPage").offset;
constexpr DWORD kReversePrintJob = ds::devmodeField("iReversePrintJob").offset;
constexpr DWORD kSendHeader = ds::devmodeField("fSendHeader").offset;
constexpr DWORD kErrHandler = ds::devmodeField("fErrHandler").offset;
constexpr DWORD kOutputDestination = ds::devmodeField("iOutputDestination").offset;

struct DscMode {
    const char* name;
    std::vector<PrivateSetting> sets;
    bool pageComments;  // the pages' DSC comments are readable
};

// fDSC 0 compresses the whole page stream in one, unless the job is to be
// printed in reverse: then each page is compressed on its own.
const DscMode kDscModes[] = {
    {"fDSC=0", {{kDsc, 0}}, false},
    {"fDSC=0 iReversePrintJob=1", {{kDsc, 0}, {kReversePrintJob, 1}}, true},
    {"fDSC=1", {{kDsc, 1}}, true},
    {"fDSC=2", {{kDsc, 2}}, true},
    {"fPerPage=1", {{kDsc, 1}, {kPerPage, 1}}, true},
};

// Three pages with two copies; with paperChange, A4 by ResetDC from the second page on.
std::string printThreePages(const std::u16string& printer, const DscMode& mode, bool paperChange) {
    std::vector<BYTE> letter = printerDevmode(printer, mode.sets);
    EXPECT_FALSE(letter.empty());
    if (letter.empty()) return {};
    asDevmode(letter)->dmFields |= DM_COPIES | DM_PAPERSIZE;
    asDevmode(letter)->dmCopies = 2;
    asDevmode(letter)->dmPaperSize = DMPAPER_LETTER;
    std::vector<BYTE> a4 = letter;
    asDevmode(a4)->dmPaperSize = DMPAPER_A4;
    const std::u16string output = u"C:\\WINDOWS\\TEMP\\pages.prn";
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, asDevmode(letter));
    EXPECT_NE(dc, nullptr);
    if (!dc) return {};
    DOCINFOW doc{sizeof(DOCINFOW), u"Pages", output.c_str(), nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0);
    for (int page = 0; page < 3; ++page) {
        if (page == 1 && paperChange) {
            EXPECT_EQ(ResetDCW(dc, asDevmode(a4)), dc);
        }
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    return postScriptPart(readFile(*dx::hostPath(output)));
}

// The job as psselect gives it: "-p2" one page, "-r" reversed.
std::string selected(const std::string& postScript, const std::string& selection, const fs::path& scratch) {
    const fs::path in = scratch / "whole.ps", out = scratch / "selected.ps";
    std::ofstream(in, std::ios::binary) << postScript;
    int status = 0;
    std::string messages = runCommand("psselect -q " + selection + " '" + in.string() + "' '" + out.string() + "'", status);
    EXPECT_EQ(status, 0) << messages;
    return readFile(out);
}

struct SelectedJob {
    std::string what;
    std::vector<int> pages;  // the pages of the whole job it must render, in order
};

const SelectedJob kSelections[] = {
    {"-p1", {0}}, {"-p2", {1}}, {"-p3", {2}}, {"-r", {2, 1, 0}},
};

// In every DSC mode the pages render alike whether printed whole, one by
// one or reversed by psselect, also after a paper change by ResetDC: a page
// with its own save gets the document's paper back from its restore, any
// other page returns to it at its end. fDSC 0 without reverse printing
// compresses the whole page stream, so its pages are only rendered whole.
// All jobs go through one Ghostscript process.
TEST_F(InstalledPackage, PagesRenderAloneAndReversedAsInTheWholeJob) {
    dx::setMachineRoot(root.path().string());
    const std::u16string printer = u"NORVA VX-T710 PS";
    struct Job {
        std::string what;
        std::vector<int> pages;
        std::size_t whole;  // index of the whole job it is compared with
    };
    std::vector<Job> jobs;
    std::vector<std::string> postScripts;
    std::vector<std::size_t> changedPaper;  // the whole jobs with A4 from page 2
    for (const DscMode& mode : kDscModes) {
        for (bool paperChange : {false, true}) {
            const std::string what = std::string(mode.name) + (paperChange ? ", A4 from page 2" : "");
            std::string whole = printThreePages(printer, mode, paperChange);
            ASSERT_FALSE(whole.empty()) << what;
            EXPECT_EQ(dscStructureFaults(whole), std::vector<std::string>{}) << what;
            std::vector<std::string> dsc = dscComments(whole);
            // The trailer lists what the document supplied, however often it was reset.
            EXPECT_NE(std::find(dsc.begin(), dsc.end(), "%%DocumentSuppliedResources: procset ZEL_PS_97"), dsc.end())
                << what;
            EXPECT_EQ(std::count(dsc.begin(), dsc.end(), "%%PageTrailer"),
                      std::count(dsc.begin(), dsc.end(), "%%PageResources: (atend)"))
                << what;
            if (mode.pageComments) {
                EXPECT_EQ(std::count_if(dsc.begin(), dsc.end(), [](const std::string& l) { return l.rfind("%%Page:", 0) == 0; }), 3)
                    << what;
            }
            const std::size_t wholeIndex = postScripts.size();
            if (paperChange) changedPaper.push_back(wholeIndex);
            jobs.push_back({what, {0, 1, 2}, wholeIndex});
            postScripts.push_back(whole);
            if (!mode.pageComments) continue;
            for (const SelectedJob& s : kSelections) {
                jobs.push_back({what + " psselect " + s.what, s.pages, wholeIndex});
                postScripts.push_back(selected(whole, s.what, scratch));
            }
        }
    }
    JobBatch batch = ghostscriptJobs(postScripts, scratch);
    expectBatchRan(batch);
    ASSERT_EQ(batch.jobs.size(), jobs.size());
    // Every page is printed as often as the copies ask.
    constexpr std::size_t kCopies = 2;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].what);
        expectRendered(batch.jobs[i], static_cast<int>(jobs[i].pages.size() * kCopies), jobs[i].what);
        const Rendering& whole = batch.jobs[jobs[i].whole].handled;
        const Rendering& run = batch.jobs[i].handled;
        ASSERT_EQ(whole.pageImages.size(), 3 * kCopies);
        ASSERT_EQ(run.pageImages.size(), jobs[i].pages.size() * kCopies);
        for (std::size_t p = 0; p < run.pageImages.size(); ++p) {
            const std::size_t in = jobs[i].pages[p / kCopies] * kCopies + p % kCopies;
            EXPECT_EQ(run.pageSizes[p], whole.pageSizes[in]) << "page image " << p + 1;
            EXPECT_TRUE(run.pageImages[p] == whole.pageImages[in]) << "page image " << p + 1;
        }
    }
    // The paper change reached every job: Letter, then A4 from the second page on.
    for (std::size_t index : changedPaper) {
        SCOPED_TRACE(jobs[index].what);
        const Rendering& changed = batch.jobs[index].handled;
        ASSERT_EQ(changed.pageSizes.size(), 3 * kCopies);
        for (std::size_t p = 0; p < changed.pageSizes.size(); ++p)
            EXPECT_NEAR(changed.pageSizes[p].second, p < kCopies ? 792 : 842, 5) << "page image " << p + 1;
    }
}

// The prolog's brackets balance whether it holds the procset, the error
// handler, both or neither; a procset left out is needed, and named so.
TEST_F(InstalledPackage, PrologBracketsBalanceWhateverTheHeaderHolds) {
    dx::setMachineRoot(root.path().string());
    const std::u16string printer = u"NORVA VX-T710 PS";
    for (LONG sendHeader : {0, 1}) {
        for (LONG errHandler : {0, 1}) {
            const std::string what =
                "fSendHeader=" + std::to_string(sendHeader) + " fErrHandler=" + std::to_string(errHandler);
            SCOPED_TRACE(what);
            const DscMode mode{what.c_str(), {{kSendHeader, sendHeader}, {kErrHandler, errHandler}}, true};
            std::string job = printThreePages(printer, mode, false);
            ASSERT_FALSE(job.empty());
            EXPECT_EQ(dscStructureFaults(job), std::vector<std::string>{});
            std::vector<std::string> dsc = dscComments(job);
            auto has = [&](const std::string& line) { return std::find(dsc.begin(), dsc.end(), line) != dsc.end(); };
            EXPECT_EQ(has("%%BeginResource: procset ZEL_PS_97"), sendHeader != 0);
            EXPECT_EQ(has("%%BeginResource: procset ZEL_ErrHandler"), errHandler != 0);
            EXPECT_EQ(has("%%IncludeResource: procset ZEL_PS_97"), sendHeader == 0);
            EXPECT_EQ(has("%%DocumentNeededResources: procset ZEL_PS_97"), sendHeader == 0);
        }
    }
}

// EPS output defines ZEL_EPS_97 only: its guards bring back that dictionary
// and nothing of the job names ZEL_PS_97; its brackets balance.
TEST_F(InstalledPackage, EpsOutputNamesOnlyWhatItDefines) {
    dx::setMachineRoot(root.path().string());
    const DscMode mode{"EPS", {{kOutputDestination, 1}}, true};
    std::string job = printThreePages(u"NORVA VX-T710 PS", mode, false);
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(job.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u) << job.substr(0, 40);
    EXPECT_EQ(dscStructureFaults(job), std::vector<std::string>{});
    EXPECT_EQ(job.find("ZEL_PS_97"), std::string::npos);
    EXPECT_NE(job.find("ZEL_EPS_97 begin }"), std::string::npos) << "a guard restores the EPS dictionary";
    expectRenders(job, scratch, 1, "EPS output");
}

// Page `page` of the job as a grey image at dpi.
GreyPage renderGrey(const std::string& postScript, int page, const fs::path& scratch, int dpi = 150) {
    std::string messages;
    GreyPage g = renderGreyPage(postScript, page, scratch, dpi, &messages);
    EXPECT_GT(g.width, 0) << "no grey page: " << messages;
    return g;
}

// The sample's vector page, judged at points of its drawing (logical units
// of 1/100 inch from the printable corner, which this model's Letter page
// puts 18 points from the left and 12 from the top).
TEST_F(InstalledPackage, TheVectorPagePrintsItsShapesRulesAndClip) {
    std::string job = postScriptPart(print("NORVA VX-T710 PS", ""));
    ASSERT_FALSE(job.empty());
    GreyPage page = renderGrey(job, kVectorPage, scratch);
    ASSERT_EQ(page.width, 1275);
    auto grey = [&](int x, int y) { return page.at((x + 25) * 3 / 2, (3 * y + 50) / 2); };
    struct Probe {
        const char* what;
        int x, y;
        int low, high;  // grey level bounds
    } probes[] = {
        {"rectangle's fill", 200, 175, 200, 250},
        {"rectangle's pen", 100, 175, 0, 100},
        {"left of the rectangle", 80, 175, 251, 255},
        {"ellipse's fill", 450, 175, 200, 250},
        {"corner of the ellipse's box", 360, 110, 251, 255},
        {"wide zigzag", 175, 600, 0, 127},
        {"first dash", 120, 690, 0, 127},
        {"first gap", 147, 690, 251, 255},
        {"Bezier wave", 250, 800, 0, 127},
        {"alternate star's arm", 250, 910, 0, 127},
        {"alternate star's centre", 250, 975, 251, 255},
        {"winding star's arm", 550, 910, 0, 127},
        {"winding star's centre", 550, 975, 0, 127},
        {"corner outside the elliptic clip", 640, 873, 251, 255},
    };
    for (const Probe& p : probes) {
        int level = grey(p.x, p.y);
        EXPECT_TRUE(level >= p.low && level <= p.high) << p.what << ": " << level;
    }
    // Ink inside the elliptic clip, none in its box outside the ellipse
    // (right of the winding star's arm).
    int inside = 0, outside = 0;
    std::string where;
    for (int y = 860; y < 1060; ++y) {
        for (int x = 640; x < 800; ++x) {
            double dx = (x - 720) / 70.0, dy = (y - 960) / 80.0;
            double r = dx * dx + dy * dy;
            if (r > 0.8 && r < 1.25) continue;
            bool ink = grey(x, y) < 128;
            (r <= 0.8 ? inside : outside) += ink;
            if (ink && r > 1 && where.size() < 80) where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0) << where;
}

// The sample's brush page at the printer's 600 dpi: each pattern brush's
// fill shows its tile pixel for pixel, device pixel (x, y) the brush's pixel
// (x mod width, y mod height) from its top row, as the brush origin (0, 0)
// puts it. The pixels are device pixels from the printable corner, 150 and
// 100 pixels into this model's Letter page.
TEST_F(InstalledPackage, TheBrushPagePrintsEachPatternTileInPlace) {
    std::string job = postScriptPart(print("NORVA VX-T710 PS", ""));
    ASSERT_FALSE(job.empty());
    GreyPage page = renderGrey(job, kBrushPage, scratch, 600);
    ASSERT_EQ(page.width, 5100);
    // The grey levels of the brushes' colours on this grey page.
    constexpr int kWhite = 255, kGreen = 59, kBlue = 22, kYellow = 206;
    auto checker = [](int x, int y) {
        static constexpr unsigned char kRows[8] = {0x33, 0x33, 0xcc, 0xcc, 0x33, 0x33, 0xcc, 0xcc};
        return kRows[y % 8] & (0x80 >> (x % 8)) ? kGreen : kWhite;
    };
    auto bands = [](int, int y) { return y % 16 < 8 ? kYellow : kBlue; };
    auto ramp = [](int x, int y) { return ((x % 16) * 16 * 77 + (y % 16) * 16 * 151 + 128 * 28) >> 8; };
    struct Fill {
        const char* what;
        int (*tile)(int, int);
        RECT inside;  // device pixels well inside the shape
    } fills[] = {
        {"one-bit pattern ellipse", +checker, {2500, 4000, 2900, 4400}},
        {"one-bit pattern PatBlt", +checker, {700, 5200, 1700, 5900}},
        {"two-colour pattern ellipse", +bands, {4000, 4000, 4400, 4400}},
        {"colour pattern rectangle", +ramp, {2200, 5200, 3200, 5900}},
    };
    for (const Fill& f : fills) {
        int wrong = 0;
        std::string first;
        for (int y = f.inside.top; y < f.inside.bottom; ++y) {
            for (int x = f.inside.left; x < f.inside.right; ++x) {
                const int level = page.at(x + 150, y + 100), expected = f.tile(x, y);
                if (std::abs(level - expected) <= 2) continue;
                if (!wrong++) first = "(" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(level) +
                                      " for " + std::to_string(expected);
            }
        }
        EXPECT_EQ(wrong, 0) << f.what << ", first at " << first;
    }
}

// Draws a hatch, a one-bit pattern brush and a 24-bit image: what the
// hatch, pattern and image procedures of a page paint.
void drawImagesAndHatches(HDC dc) {
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 160));
    HGDIOBJ old = SelectObject(dc, hatch);
    Rectangle(dc, 300, 300, 1500, 1500);
    // A 32 x 32 checker of 16-pixel squares, coarse enough to show at 75 dpi.
    struct {
        BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 32, 32, 1, 1, BI_RGB, 128, 0, 0, 2, 2};
        RGBQUAD colors[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
        DWORD rows[32] = {};
    } checker;
    for (int y = 0; y < 32; ++y) checker.rows[y] = y < 16 ? 0x0000ffffu : 0xffff0000u;
    HBRUSH pattern = CreateDIBPatternBrushPt(&checker, DIB_RGB_COLORS);
    SelectObject(dc, pattern);
    Ellipse(dc, 1800, 300, 3000, 1500);
    SelectObject(dc, old);
    DeleteObject(hatch);
    DeleteObject(pattern);
    BITMAPINFOHEADER header{static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    BYTE bits[4 * 12];
    for (int i = 0; i < 48; ++i) bits[i] = static_cast<BYTE>(i * 5);
    StretchDIBits(dc, 300, 1800, 1200, 1200, 0, 0, 4, 4, bits, reinterpret_cast<const BITMAPINFO*>(&header),
                  DIB_RGB_COLORS, SRCCOPY);
}

// A job in the DSC mode that saves each page (fDSC 2), with images,
// patterns and hatches on pages 1 and 3 and none on page 2: each page taken
// alone by psselect renders as it does in the whole job, so a page sends
// again the procedures it uses.
TEST_F(InstalledPackage, PagesOfImagesAndHatchesRenderAloneAsInTheWholeJob) {
    dx::setMachineRoot(root.path().string());
    const std::u16string printer = u"NORVA VX-T710 PS", output = u"C:\\WINDOWS\\TEMP\\drawn.prn";
    std::vector<BYTE> devmode = printerDevmode(printer, {{kDsc, 2}});
    ASSERT_FALSE(devmode.empty());
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, asDevmode(devmode));
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Drawn pages", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    for (int page = 0; page < 3; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        if (page != 1) drawImagesAndHatches(dc);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string whole = postScriptPart(readFile(*dx::hostPath(output)));
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(dscStructureFaults(whole), std::vector<std::string>{});
    for (int page : {1, 3}) {
        SCOPED_TRACE(page);
        GreyPage inJob = renderGrey(whole, page, scratch, 75);
        GreyPage alone = renderGrey(selected(whole, "-p" + std::to_string(page), scratch), 1, scratch, 75);
        ASSERT_GT(inJob.width, 0);
        EXPECT_EQ(alone.width, inJob.width);
        EXPECT_TRUE(alone.pixels == inJob.pixels);
        // The hatch, the pattern and the image all leave ink.
        auto inked = [&](int left, int top) {
            int dark = 0;
            for (int y = top; y < top + 60; ++y)
                for (int x = left; x < left + 60; ++x) dark += inJob.at(x, y) < 200;
            return dark;
        };
        const int corner = 75 * 18 / 72;  // the printable area's left edge in points, at 75 dpi
        EXPECT_GT(inked(corner + 60, 30 + 60), 50) << "hatch";
        EXPECT_GT(inked(corner + 250, 30 + 60), 50) << "pattern";
        EXPECT_GT(inked(corner + 60, 30 + 220), 50) << "image";
    }
}

}  // namespace
}  // namespace dorvax::e2e
