// What the end-to-end tests read of a printed job: its PostScript part, its
// PJL lines, its DSC comments, and what Ghostscript makes of it.
#pragma once

#include <win/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dorvax::e2e {

// Runs a shell command line; stdout and stderr together, and the exit status.
std::string runCommand(const std::string& command, int& status);

std::string readFile(const std::filesystem::path& path);

// Polls until done() holds; false when it still does not after `limit`.
// Jobs the player prints arrive after EndDoc, in their own time.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit);

// From "%!PS-Adobe-3.0" to the end of the "%%EOF" line; empty when the job has none.
std::string postScriptPart(const std::string& job);
// The "@PJL" lines before the PostScript part, without their line ends.
std::vector<std::string> pjlHeaderLines(const std::string& job);
// Lines of the PostScript part that start with "%%".
std::vector<std::string> dscComments(const std::string& postScript);

// What a DSC reader finds wrong with the job's brackets: a "%%Begin..."
// without its "%%End..." (or the other way round), a "%%Page:",
// "%%Trailer", "%%EndProlog" or "%%EndComments" inside an open resource,
// font, document, data or feature bracket, and a page's
// "%%PageResources: (atend)" without its list after the page's
// "%%PageTrailer". One line a fault; none for a sound job.
std::vector<std::string> dscBracketFaults(const std::string& postScript);

// The job's text as a DSC reader that decodes it would read it: each
// Flate-compressed stretch ("currentfile /FlateDecode filter cvx exec", or
// its ASCII85 form) replaced by its text, and the data of each "%%BeginData:" of a stated
// length left out.
std::string dscReadableText(const std::string& postScript);

// Everything a DSC reader may rely on, over the readable text: the bracket
// faults above; a DSC comment that does not start its line; the trailer's
// "%%DocumentSuppliedFonts:" and "%%DocumentSuppliedResources:" against the
// fonts ("%%BeginFont:") and resources ("%%BeginResource:") the job
// defines, outside included documents; each page's "%%PageResources:"
// against the fonts and resources the page defines or includes, and
// against what the job supplies or needs. One line a fault; none for a
// sound job.
std::vector<std::string> dscStructureFaults(const std::string& postScript);

struct Rendering {
    int status = -1;
    std::string output;                           // Ghostscript's messages
    std::vector<std::pair<int, int>> pageSizes;   // each page ended, in points
    std::vector<std::string> pageImages;          // each page's image, PNG-coded by one encoder
    bool errorReported() const { return output.find("Error") != std::string::npos; }
};

// Runs the PostScript through Ghostscript, rendering each page to read its size.
// With errorHandlerOff the job's own error handler is not installed, so an
// error ends the run with a failure status instead of an error page; that
// pass renders nothing, so it has no page sizes.
Rendering ghostscript(const std::string& postScript, const std::filesystem::path& scratch, bool errorHandlerOff);

// One job of a batch, run with its error handler off and then on. A run's
// status is 0 when it ended without a PostScript error, 1 after an error
// (its output then holds "Error: /name"), -1 when it never ended (the
// process stopped before it); its pages are the pages rendered during it.
struct JobRendering {
    Rendering plain;
    Rendering handled;
};

struct JobBatch {
    int status = -1;     // Ghostscript's exit status
    std::string output;  // all its messages
    std::vector<JobRendering> jobs;
};

// Runs every job through one Ghostscript process, each run inside its own
// save and restore, rendering every page to read its size. One process for
// many jobs: Ghostscript's start costs far more than rendering a job.
JobBatch ghostscriptJobs(const std::vector<std::string>& postScripts, const std::filesystem::path& scratch);

// A grey page image: one byte a pixel, rows top down.
struct GreyPage {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]); }
};

// A top-down 24-bit DIB section's pixels as the printer's greys (the
// luminance weights 77, 151, 28 of 256), one byte a pixel.
std::vector<unsigned char> dibGreys(const unsigned char* bits, int width, int height);

// Page `page` (from 1) of the PostScript through Ghostscript at dpi; an
// empty page (width 0), Ghostscript's messages in messages, when it fails.
GreyPage renderGreyPage(const std::string& postScript, int page, const std::filesystem::path& scratch, int dpi,
                        std::string* messages = nullptr);

// Every page of the PostScript through one Ghostscript run at dpi, in
// greys; none, Ghostscript's messages in messages, when it fails.
std::vector<GreyPage> renderGreyPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                      std::string* messages = nullptr);

// Every page of the PostScript in greys at dpi, rendered at four times dpi
// and averaged down by Ghostscript, so that glyphs keep their places to a
// quarter pixel (Ghostscript puts each glyph's origin on a whole pixel of
// the resolution it renders at); none, Ghostscript's messages in messages,
// when it fails.
std::vector<GreyPage> renderFineGreyPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                          std::string* messages = nullptr);

// Prints a document of `pages` pages on dc (a printer DC whose output the
// document sends to C:\OUTPUT\file of the machine root), page n drawn by
// draw(dc, n), deletes the DC and answers the job's PostScript.
std::string printPages(HDC dc, const std::filesystem::path& root, const std::u16string& file, int pages,
                       const std::function<void(HDC, int)>& draw);

// A colour page image: red, green and blue bytes a pixel, rows top down.
struct ColourPage {
    int width = 0, height = 0;
    std::string pixels;
    int channel(int x, int y, int c) const {
        return static_cast<unsigned char>(pixels[(static_cast<size_t>(y) * width + x) * 3 + c]);
    }
};

// Every page of the PostScript through one Ghostscript run at dpi, in
// colour; none, Ghostscript's messages in messages, when it fails.
std::vector<ColourPage> renderColourPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                          std::string* messages = nullptr);

}  // namespace dorvax::e2e
