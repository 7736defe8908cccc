/*
 * Takes finished print jobs apart and checks them, both as DSC-commented text and as pages
 * rendered by Ghostscript. For the text checks, a job's PostScript is first unpacked by
 * dscReadableText, then passed through several checks that add plain sentences to one list, where
 * an empty list means no fault was found. For rendering, the PostScript is written to a scratch
 * directory, gs is run through runCommand, and the numbered page files are read back. printPages
 * joins GDI drawing to the text checks: it draws a document, reads the output file under the root
 * and expects no structure faults.
 */
#include "job_checks.h"

#include <dxtest/command.h>
#include <win/errors.h>
#include <win/gdi.h>

#include <gtest/gtest.h>

#include <png.h>

#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <tuple>

namespace dorvax::e2e {
namespace {

// Pages are rendered at this resolution: four points a pixel.
constexpr int kProbeDpi = 18;

// A PNG's width and height from its IHDR chunk; false when it is not one.
bool pngSize(const std::string& png, int& width, int& height) {
    // Width and height end at byte 24: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
    // then two 4-byte numbers at 16 and 20. An empty string, which readFile gives for a missing
    // file, fails here too, and callers use that to find the last page.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return false;
    // PNG numbers are stored high byte first. The casts to unsigned char keep bytes of 0x80 and
    // above from being sign-extended into the higher bits.
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    width = static_cast<int>(word(16));
    height = static_cast<int>(word(20));
    return true;
}

// Erased from a job to make its plain variant, so that a handler the job defines is not called
// there. The array's size counts the closing NUL, hence the "- 1" wherever the text is erased.
constexpr char kErrorHandlerCall[] = "/ErrHandler where {pop ErrHandler} if\n";

// Splits at line feeds and drops one carriage return before each, so LF and CRLF jobs compare
// alike. Blank lines are kept, which keeps the line numbers in fault messages right; a closing
// line feed adds no empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The pattern must agree with the one ghostscriptJobs gives to -sOutputFile: page 12 is
// page-00012.png in both.
std::string pageFileName(int page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%05d.png", page);
    return name;
}

// The batch driver prints these around each run, each on a line of its own
// with the run's index and a value: the pages output so far, or the error.
constexpr char kRunBegin[] = "@@dxrun-begin";
constexpr char kRunError[] = "@@dxrun-error";
constexpr char kRunEnd[] = "@@dxrun-end";

// (file) index dxrun: the file under stopped, inside save and restore. The
// stacks are emptied before the restore, which a job's leftovers would refuse.
constexpr char kBatchDriver[] = R"(/dxpages {currentpagedevice /PageCount get} bind def
/dxmark {(\n) print print ( ) print =string cvs print ( ) print =string cvs print (\n) print flush} bind def
/dxrun {
  /dx_index exch def /dx_file exch def
  dxpages dx_index (@@dxrun-begin) dxmark
  save /dx_save exch def
  dx_file {run} stopped {
    $error /newerror get {$error /errorname get} {/stop} ifelse dx_index (@@dxrun-error) dxmark
    $error /newerror false put
  } if
  clear cleardictstack dx_save restore
  dxpages dx_index (@@dxrun-end) dxmark
} bind def
)";

// Writes text as a PostScript string literal: a(b becomes (a\(b). Without the backslashes, a
// parenthesis or backslash in a path would change where the string ends or what it names.
std::string postScriptString(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// What a run is while the driver's output is read.
struct RunState {
    // Null between runs, when printed text belongs to no job.
    Rendering* rendering = nullptr;
    // Pages the whole batch had put out before this run began, so the run's own pages start one
    // higher.
    int firstPage = 0;
};

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a limit of zero.
// The wait can overrun the limit by one sleep and the time the last test takes.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string runCommand(const std::string& command, int& status) {
    int raw = 0;
    std::string output = dxtest::runCommand(command, raw);
    // A command that could not be started or was ended by a signal gives -1, which no exit code
    // can equal, since those run from 0 to 255.
    status = raw >= 0 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// A file that cannot be opened reads as an empty string, with no error; callers tell the two apart
// by parsing what they get.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string postScriptPart(const std::string& job) {
    std::size_t start = job.find("%!PS-Adobe-3.0");
    // The last "%%EOF" is taken, because an included document can bring its own earlier one. What
    // follows its line, such as closing printer commands, is left out, and a job without both
    // marks gives an empty string.
    std::size_t end = job.rfind("%%EOF");
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    std::size_t lineEnd = job.find('\n', end);
    return job.substr(start, (lineEnd == std::string::npos ? job.size() : lineEnd + 1) - start);
}

std::vector<std::string> pjlHeaderLines(const std::string& job) {
    std::size_t start = job.find("%!PS-Adobe-3.0");
    std::vector<std::string> out;
    for (const std::string& line : lines(job.substr(0, start == std::string::npos ? job.size() : start))) {
        // The mark is looked for anywhere in the line, since the escape sequence that opens a PJL
        // job stands on the same line before the first command. Whatever precedes "@PJL" is cut
        // off.
        std::size_t at = line.find("@PJL");
        if (at != std::string::npos) out.push_back(line.substr(at));
    }
    return out;
}

std::vector<std::string> dscComments(const std::string& postScript) {
    std::vector<std::string> out;
    for (const std::string& line : lines(postScript))
        if (line.rfind("%%", 0) == 0 || line.rfind("%!", 0) == 0) out.push_back(line);
    return out;
}

// Walks the lines once with a stack of open brackets and returns a sentence for each fault, empty
// when there is none. Line numbers count from 1 in the text passed in, which is the unpacked text
// when dscStructureFaults calls it.
std::vector<std::string> dscBracketFaults(const std::string& postScript) {
    // Brackets a reader skips whole: nothing of the job's structure may lie inside them.
    static const char* const kEnclosing[] = {"Resource", "Font", "Document", "Data", "Feature"};
    // These must pair up like the others, but do not count as enclosing. Kinds in neither list are
    // ignored at both their begin and their end.
    static const char* const kSections[] = {"Setup", "PageSetup", "Prolog", "Defaults"};
    std::vector<std::string> faults;
    std::vector<std::string> open;  // kinds, innermost last
    // Cuts the kind out of a bracket line: "%%BeginResource: font A" gives "Resource" and
    // "%%EndSetup" gives "Setup".
    auto kindOf = [](const std::string& line, const char* prefix) -> std::string {
        std::string kind = line.substr(std::strlen(prefix));
        std::size_t end = kind.find_first_of(": ");
        return end == std::string::npos ? kind : kind.substr(0, end);
    };
    auto known = [&](const std::string& kind) {
        for (const char* k : kEnclosing) if (kind == k) return true;
        for (const char* k : kSections) if (kind == k) return true;
        return false;
    };
    auto enclosing = [&] {
        for (const std::string& kind : open)
            for (const char* k : kEnclosing) if (kind == k) return true;
        return false;
    };
    // A page's "%%PageResources: (atend)" is kept by a list in its page trailer.
    struct PagePromise {
        std::string at;  // where it was made; empty: none pending
        bool inTrailer = false;
    } page;
    // Closes the account of one page: a promise still pending is a fault, and the state starts
    // afresh for the next page. It runs at each "%%Page:", at "%%Trailer" and once after the last
    // line, so a job without a trailer has its last page checked too.
    auto pageEnds = [&] {
        if (!page.at.empty()) faults.push_back("%%PageResources: (atend) without its list in a %%PageTrailer" + page.at);
        page = {};
    };
    int lineNumber = 0;
    for (const std::string& line : lines(postScript)) {
        ++lineNumber;
        const std::string at = " (line " + std::to_string(lineNumber) + ")";
        if (line.rfind("%%Page:", 0) == 0 || line == "%%Trailer") {
            pageEnds();
        } else if (line == "%%PageTrailer") {
            page.inTrailer = true;
        } else if (line == "%%PageResources: (atend)") {
            // Only an "(atend)" in the page's header makes a promise. One repeated within the page
            // trailer neither makes a new promise nor, because this branch comes before the next,
            // fulfils the pending one.
            if (!page.inTrailer) page.at = at;
        } else if (line.rfind("%%PageResources:", 0) == 0 && page.inTrailer) {
            page.at.clear();
        }
        if (line.rfind("%%Begin", 0) == 0 && known(kindOf(line, "%%Begin"))) {
            open.push_back(kindOf(line, "%%Begin"));
        } else if (line.rfind("%%End", 0) == 0 && known(kindOf(line, "%%End"))) {
            std::string kind = kindOf(line, "%%End");
            if (kind == "Prolog" && std::find(open.begin(), open.end(), "Prolog") == open.end()) {
                // The prolog's begin is implied by the end of the header comments.
            } else if (open.empty() || open.back() != kind) {
                faults.push_back("%%End" + kind + " without its %%Begin" + kind + at);
                // The stack is left as it was, so one stray end does not make the later, proper
                // ends look wrong. Skipping the rest also keeps a misplaced "%%EndProlog" from
                // being reported twice.
                continue;
            } else {
                open.pop_back();
            }
        }
        const bool header = line == "%%EndProlog" || line == "%%EndComments";
        const bool structural = line.rfind("%%Page:", 0) == 0 || line == "%%Trailer" || header;
        // An included document (an EPS) has header comments of its own.
        const bool includedHeader = header && !open.empty() && open.back() == "Document";
        // The whole stack is searched for an enclosing bracket, while the message names the
        // innermost one, which may be a section opened inside it. The header exception holds only
        // when the included document itself is innermost.
        if (structural && enclosing() && !includedHeader) faults.push_back(line + " inside %%Begin" + open.back() + at);
    }
    pageEnds();
    for (const std::string& kind : open) faults.push_back("%%Begin" + kind + " never ended");
    return faults;
}

namespace {

// The text of the zlib stream at `from`, and where the stream ends; nothing
// when it does not inflate to its end.
bool inflateAt(const std::string& text, std::size_t from, std::string& out, std::size_t& end) {
    // The zeroed structure selects zlib's own allocators, and inflateInit expects a stream with a
    // zlib header.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + from));
    z.avail_in = static_cast<uInt>(text.size() - from);
    char chunk[65536];
    int rc = Z_OK;
    // Each turn offers a fresh chunk and appends just the part that was filled. When the input
    // runs out before the stream's end, inflate returns an error code instead of Z_OK, so a
    // cut-off stream ends the loop.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    // What zlib did not take is still counted in avail_in: from 100 in a text of 1000 bytes with
    // 300 left over, the stream ends at 700. dscReadableText resumes its walk there.
    end = from + (text.size() - from - z.avail_in);
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// The bytes of the ASCII85 text at `from` up to its "~>", and where the
// text ends; false when it has no end.
bool ascii85At(const std::string& text, std::size_t from, std::string& out, std::size_t& end) {
    const std::size_t close = text.find("~>", from);
    if (close == std::string::npos) return false;
    unsigned long long group = 0;
    int digits = 0;
    for (std::size_t i = from; i < close; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // "z" is short for four zero bytes, and only between groups. Other characters outside "!"
        // to "u", such as line breaks, are passed over.
        if (c == 'z' && digits == 0) {
            out.append(4, '\0');
        } else if (c >= '!' && c <= 'u') {
            // Five digits can reach 85^5 - 1, or 4437053124, which is more than 32 bits hold; the
            // wider type keeps the sum from wrapping.
            group = group * 85 + (c - '!');
            if (++digits == 5) {
                for (int k = 3; k >= 0; --k) out += static_cast<char>((group >> (8 * k)) & 0xff);
                group = 0;
                digits = 0;
            }
        }
    }
    // A last group of n digits stands for n - 1 bytes and is filled up with the highest digit, 84.
    // For "5l" the digits 20 and 75 grow to 1090685999, whose top byte is 65, so the output is
    // "A". A single leftover digit gives nothing.
    if (digits > 1) {
        for (int k = digits; k < 5; ++k) group = group * 85 + 84;
        for (int k = 0; k < digits - 1; ++k) out += static_cast<char>((group >> (8 * (3 - k))) & 0xff);
    }
    end = close + 2;
    return true;
}

// The count of a "%%BeginData: N ... Bytes" line, or -1 (none, or lines).
long long dataCount(const std::string& line) {
    long long count = -1;
    char unit[16] = {};
    // The middle word is skipped and not counted by sscanf. "%%BeginData: 4096 Binary Bytes" gives
    // 4096, a unit of "Lines" gives -1, and a line without a unit is taken as bytes.
    if (std::sscanf(line.c_str(), "%%%%BeginData: %lld %*s %15s", &count, unit) < 1) return -1;
    return unit[0] == 0 || std::strcmp(unit, "Bytes") == 0 ? count : -1;
}

// A comment's list: the rest of its line and its "%%+ " lines, as a set.
std::set<std::string> listAt(const std::vector<std::string>& ls, std::size_t i, std::size_t prefix) {
    std::set<std::string> out;
    auto add = [&](std::string item) {
        while (!item.empty() && item.front() == ' ') item.erase(0, 1);
        while (!item.empty() && item.back() == ' ') item.pop_back();
        if (!item.empty()) out.insert(item);
    };
    // Each line is one item, trimmed but not split at blanks: "font A" with a following "%%+ font
    // B" gives two items. Being a set, the result compares without regard to order or repeats.
    add(ls[i].substr(prefix));
    for (std::size_t k = i + 1; k < ls.size() && ls[k].rfind("%%+", 0) == 0; ++k) add(ls[k].substr(3));
    return out;
}

std::string joined(const std::set<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return "{" + out + "}";
}

// The last list a comment gives that is not "(atend)"; false when none.
bool lastList(const std::vector<std::string>& ls, const std::string& comment, std::set<std::string>& out) {
    // The last list wins, so one in the trailer overrides one in the header. An empty list still
    // counts as found, which differs from having no such comment.
    bool found = false;
    for (std::size_t i = 0; i < ls.size(); ++i) {
        if (ls[i].rfind(comment, 0) != 0 || ls[i].find("(atend)") != std::string::npos) continue;
        out = listAt(ls, i, comment.size());
        found = true;
    }
    return found;
}

// DSC keywords that must open a line wherever they stand.
constexpr const char* kCommentWords[] = {"%%Begin", "%%End", "%%Include", "%%Page", "%%Trailer", "%%EOF",
                                         "%%Document"};

// Searches the raw text instead of split lines, to catch a keyword that lost the line break before
// it, for example where unpacked data runs into the text after it. The whole line is quoted in the
// fault.
void midLineFaults(const std::string& text, std::vector<std::string>& faults) {
    for (const char* word : kCommentWords) {
        for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
            if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') continue;
            const std::size_t lineStart = text.rfind('\n', at);
            const std::size_t lineEnd = text.find('\n', at);
            faults.push_back("a DSC comment inside a line: " +
                             text.substr(lineStart == std::string::npos ? 0 : lineStart + 1,
                                         (lineEnd == std::string::npos ? text.size() : lineEnd) -
                                             (lineStart == std::string::npos ? 0 : lineStart + 1)));
        }
    }
}

// Fonts are kept apart because the supplied fonts are checked by bare name; asResources merges
// both for the resource lists.
struct Defined {
    std::set<std::string> fonts, resources;  // names; "type name ..." texts
};

// What the lines define outside included documents: "%%BeginFont:" and
// "%%BeginResource:" brackets, and (with included) "%%IncludeFont:" and
// "%%IncludeResource:" too, as resources.
void definedIn(const std::vector<std::string>& ls, std::size_t from, std::size_t to, Defined& d, bool included) {
    // Depth of nested included documents. What they define is their own affair and must not be
    // counted as the outer job's; an end without a begin leaves the depth at zero.
    int documents = 0;
    for (std::size_t i = from; i < to; ++i) {
        const std::string& l = ls[i];
        if (l.rfind("%%BeginDocument", 0) == 0) ++documents;
        else if (l.rfind("%%EndDocument", 0) == 0 && documents > 0) --documents;
        if (documents > 0) continue;
        // The numbers passed in are the lengths of the keywords with their colon, 12 for
        // "%%BeginFont:". The whole rest of the line is the entry, so a name and its version must
        // both agree with the list.
        auto rest = [&](std::size_t n) {
            std::string r = l.substr(n);
            while (!r.empty() && r.front() == ' ') r.erase(0, 1);
            return r;
        };
        if (l.rfind("%%BeginFont:", 0) == 0) d.fonts.insert(rest(12));
        else if (l.rfind("%%BeginResource:", 0) == 0) d.resources.insert(rest(16));
        else if (included && l.rfind("%%IncludeFont:", 0) == 0) d.fonts.insert(rest(14));
        else if (included && l.rfind("%%IncludeResource:", 0) == 0) d.resources.insert(rest(18));
    }
}

// A font named A becomes "font A", the form in which resource lists name it.
std::set<std::string> asResources(const Defined& d) {
    std::set<std::string> out = d.resources;
    for (const std::string& font : d.fonts) out.insert("font " + font);
    return out;
}

// Compares the job's supplied lists with what its brackets define; a list the job does not give is
// not a fault. The resource list goes back to the caller through supplied, which stays empty when
// there is none.
void suppliedListFaults(const std::vector<std::string>& ls, std::set<std::string>& supplied,
                        std::vector<std::string>& faults) {
    Defined whole;
    definedIn(ls, 0, ls.size(), whole, false);
    std::set<std::string> fonts;
    if (lastList(ls, "%%DocumentSuppliedFonts:", fonts) && fonts != whole.fonts)
        faults.push_back("%%DocumentSuppliedFonts: " + joined(fonts) + " but the job defines " + joined(whole.fonts));
    if (lastList(ls, "%%DocumentSuppliedResources:", supplied) && supplied != asResources(whole))
        faults.push_back("%%DocumentSuppliedResources: " + joined(supplied) + " but the job defines " +
                         joined(asResources(whole)));
}

// Checks both directions for each page that carries a list: what the page defines or includes must
// be listed, and what is listed must be known to the job. Each range runs from one start to the
// next, so the last start only closes the page before it.
void pageResourceFaults(const std::vector<std::string>& ls, const std::set<std::string>& known,
                        std::vector<std::string>& faults) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < ls.size(); ++i)
        if (ls[i].rfind("%%Page:", 0) == 0 || ls[i] == "%%Trailer") starts.push_back(i);
    for (std::size_t p = 0; p + 1 < starts.size(); ++p) {
        if (ls[starts[p]] == "%%Trailer") break;
        std::set<std::string> listed;
        bool found = false;
        for (std::size_t i = starts[p]; i < starts[p + 1]; ++i) {
            // An "(atend)" is passed over, so the list in the page trailer is the one that counts.
            if (ls[i].rfind("%%PageResources:", 0) != 0 || ls[i].find("(atend)") != std::string::npos) continue;
            listed = listAt(ls, i, 16);
            found = true;
        }
        if (!found) continue;
        Defined page;
        // Included resources count as used by the page, unlike in suppliedListFaults, where only
        // what the job carries itself matters.
        definedIn(ls, starts[p], starts[p + 1], page, true);
        for (const std::string& used : asResources(page))
            if (!listed.count(used)) faults.push_back(ls[starts[p]] + " uses " + used + " but its %%PageResources: do not name it");
        // With no job-wide lists there is nothing to compare names with, so an empty known set
        // turns this check off.
        for (const std::string& name : listed)
            if (!known.empty() && !known.count(name))
                faults.push_back(ls[starts[p]] + " names " + name + ", which the job neither supplies nor needs");
    }
}

}  // namespace

// Returns the job as a DSC reader should see it: compressed sections replaced by their text,
// counted binary data left out. Otherwise chance "%%" bytes in packed data could pass for comments
// and structure inside packed sections would go unseen.
std::string dscReadableText(const std::string& postScript) {
    static const std::string kBinary = "currentfile /FlateDecode filter cvx exec\n";
    static const std::string kAscii = "currentfile /ASCII85Decode filter /FlateDecode filter cvx exec\n";
    std::string out;
    std::size_t at = 0;
    while (at < postScript.size()) {
        const std::size_t lineEnd = postScript.find('\n', at);
        const std::size_t next = lineEnd == std::string::npos ? postScript.size() : lineEnd + 1;
        const std::string_view line(postScript.data() + at, next - at);
        // The line must equal the whole filter call, line feed included, since the packed data
        // starts at the very next byte.
        const bool binary = line == kBinary, ascii = line == kAscii;
        if (binary || ascii) {
            std::string packed, inflated;
            std::size_t end = 0;
            out.append(line);
            const bool read = binary ? inflateAt(postScript, next, inflated, end)
                                     : ascii85At(postScript, next, packed, end) &&
                                           [&] {
                                               std::size_t unused = 0;
                                               return inflateAt(packed, 0, inflated, unused);
                                           }();
            // Data that cannot be unpacked is copied as it stands with everything after it,
            // because without the stream's end there is no place to resume.
            if (!read) {
                out.append(postScript, next, std::string::npos);
                break;
            }
            // Unpacked text can hold packed sections or counted data of its own, hence the
            // recursion. No line break is added after it, so text that follows directly joins its
            // last line and midLineFaults can notice.
            out += dscReadableText(inflated);
            at = end;
            continue;
        }
        out += line;
        at = next;
        // The comment line is kept so that its "%%EndData" still finds a partner, and only the
        // counted bytes are skipped: with a count of 4096 and data from 200, reading goes on at
        // 4296. A count past the end stops at the end.
        const long long count = line.starts_with("%%BeginData:") ? dataCount(std::string(line)) : -1;
        if (count >= 0) at = std::min(postScript.size(), at + static_cast<std::size_t>(count));
    }
    return out;
}

// Runs all the text checks on the unpacked job. The order matters for the last one: known must
// first hold the supplied resources and then the needed ones, or pages would be blamed for naming
// them.
std::vector<std::string> dscStructureFaults(const std::string& postScript) {
    const std::string text = dscReadableText(postScript);
    std::vector<std::string> faults = dscBracketFaults(text);
    midLineFaults(text, faults);
    const std::vector<std::string> ls = lines(text);
    std::set<std::string> known;
    suppliedListFaults(ls, known, faults);
    std::set<std::string> needed;
    if (lastList(ls, "%%DocumentNeededResources:", needed)) known.insert(needed.begin(), needed.end());
    pageResourceFaults(ls, known, faults);
    return faults;
}

Rendering ghostscript(const std::string& postScript, const std::filesystem::path& scratch, bool errorHandlerOff) {
    std::string text = postScript;
    if (errorHandlerOff) {
        // Searches from the start again after each erasure until no call is left.
        for (std::size_t at; (at = text.find(kErrorHandlerCall)) != std::string::npos;) text.erase(at, sizeof kErrorHandlerCall - 1);
    }
    std::filesystem::path file = scratch / (errorHandlerOff ? "job-plain.ps" : "job.ps");
    std::ofstream(file, std::ios::binary) << text;
    Rendering r;
    std::filesystem::path pages = scratch / "pages";
    // Pages left by an earlier run in the same scratch directory would otherwise be counted as
    // this job's.
    std::filesystem::remove_all(pages);
    std::filesystem::create_directories(pages);
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r" + std::to_string(kProbeDpi) +
                          " -sOutputFile='" + (pages / "page-%03d.png").string() + "' '" + file.string() + "'";
    // This variant writes no images, so its result carries only status and output, and pageSizes
    // stays empty.
    if (errorHandlerOff) command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + file.string() + "'";
    r.output = runCommand(command, r.status);
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.png", n);
        int w = 0, h = 0;
        if (!pngSize(readFile(pages / name), w, h)) break;
        // Pixels back to points: 149 pixels at 18 dpi are 596 points. Sizes therefore come in
        // steps of four, and comparisons need that much tolerance.
        r.pageSizes.emplace_back(w * 72 / kProbeDpi, h * 72 / kProbeDpi);
    }
    return r;
}

// Renders each job twice in a single Ghostscript process, first without and then with its error
// handler call. Job i has runs 2i and 2i + 1, and the markers the driver prints carry that index,
// so the shared output and page files can be dealt out afterwards.
JobBatch ghostscriptJobs(const std::vector<std::string>& postScripts, const std::filesystem::path& scratch) {
    namespace fs = std::filesystem;
    JobBatch batch;
    // Sized before the loop because runs keeps pointers into these elements; growing the vector
    // later would leave them dangling.
    batch.jobs.resize(postScripts.size());
    const fs::path dir = scratch / "batch";
    const fs::path pages = dir / "pages";
    fs::remove_all(dir);
    fs::create_directories(pages);
    std::vector<Rendering*> runs;
    std::string driver = kBatchDriver;
    for (std::size_t i = 0; i < postScripts.size(); ++i) {
        std::string plain = postScripts[i];
        for (std::size_t at; (at = plain.find(kErrorHandlerCall)) != std::string::npos;)
            plain.erase(at, sizeof kErrorHandlerCall - 1);
        const std::string name = std::to_string(i);
        const std::tuple<const std::string*, Rendering*, std::string> variants[] = {
            {&plain, &batch.jobs[i].plain, name + "-plain.ps"}, {&postScripts[i], &batch.jobs[i].handled, name + ".ps"}};
        for (const auto& [text, rendering, file] : variants) {
            // The temporary stream closes at the end of the statement, so the file is complete
            // before gs reads it.
            std::ofstream(dir / file, std::ios::binary) << *text;
            driver += postScriptString((dir / file).string()) + " " + std::to_string(runs.size()) + " dxrun\n";
            runs.push_back(rendering);
        }
    }
    std::ofstream(dir / "driver.ps", std::ios::binary) << driver;
    // Under -dSAFER the driver may open only permitted files, and the jobs are not named on the
    // command line, so their directory is allowed explicitly. Pages are numbered through the whole
    // batch, not per job.
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r" + std::to_string(kProbeDpi) +
                                " -sOutputFile='" + (pages / "page-%05d.png").string() + "' --permit-file-read='" +
                                dir.string() + "/' '" + (dir / "driver.ps").string() + "'";
    batch.output = runCommand(command, batch.status);

    RunState current;
    for (const std::string& line : lines(batch.output)) {
        std::istringstream marker(line);
        std::string label, value;
        std::size_t index = runs.size();
        marker >> label >> index >> value;
        // A job can print a line whose second word is a valid index, so the label has to match as
        // well.
        const bool isMarker = index < runs.size() && (label == kRunBegin || label == kRunError || label == kRunEnd);
        if (!isMarker) {
            // Text printed outside a run stays in the batch's output alone.
            if (current.rendering && !line.empty()) current.rendering->output += line + "\n";
            continue;
        }
        Rendering& run = *runs[index];
        if (label == kRunBegin) {
            current = {&run, std::atoi(value.c_str())};
        } else if (label == kRunError) {
            run.status = 1;
            run.output += "Error: /" + value + "\n";
        } else {
            // Only a status still at -1 becomes 0, so an error noted earlier in the run survives
            // its end marker. A run that never reaches this marker is never given 0.
            if (run.status == -1) run.status = 0;
            // With 3 pages at the beginning and 5 at the end, pages 4 and 5 are this run's. Sizes
            // and images are added together, so the same index in both means the same page.
            for (int page = current.firstPage + 1; page <= std::atoi(value.c_str()); ++page) {
                std::string png = readFile(pages / pageFileName(page));
                int w = 0, h = 0;
                if (!pngSize(png, w, h)) continue;
                run.pageSizes.emplace_back(w * 72 / kProbeDpi, h * 72 / kProbeDpi);
                run.pageImages.push_back(std::move(png));
            }
            current = {};
        }
    }
    return batch;
}

namespace {

// A PNM image ("P5" grey or "P6" colour, 255 levels) as width, height and
// pixels; false when it is not one of them or its pixels are short.
bool readPnm(const std::string& bytes, const char* magic, int channels, int& width, int& height, std::string& pixels) {
    // The magic, width, height, 255, each after blanks or comment lines, one blank, the pixels.
    std::istringstream in(bytes);
    std::string word;
    std::vector<int> header;
    while (header.size() < 4 && in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        // The first field is 0 for the expected magic and -1 for another; the numbers follow.
        // Comment lines before the fourth field are dropped above.
        header.push_back(header.empty() ? (word == magic ? 0 : -1) : std::atoi(word.c_str()));
    }
    if (header.size() < 4 || header[0] != 0 || header[1] <= 0 || header[2] <= 0) return false;
    // Exactly one blank separates the header from the pixels. Skipping more would eat pixels whose
    // values happen to look like blanks.
    in.get();
    pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const size_t size = static_cast<size_t>(header[1]) * header[2] * channels;
    if (pixels.size() < size) return false;
    pixels.resize(size);
    width = header[1];
    height = header[2];
    return true;
}

}  // namespace

std::vector<unsigned char> dibGreys(const unsigned char* bits, int width, int height) {
    // DIB rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and fill 16. The
    // result has no padding and keeps the rows in their stored order.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<unsigned char> grey(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bits + stride * y;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = row + 3 * x;  // blue, green, red
            // The weights add up to 256, so the shift keeps the range: white stays 255, and pure
            // red gives 77 * 255 >> 8, or 76.
            grey[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>((77 * p[2] + 151 * p[1] + 28 * p[0]) >> 8);
        }
    }
    return grey;
}

GreyPage renderGreyPage(const std::string& postScript, int page, const std::filesystem::path& scratch, int dpi,
                        std::string* messages) {
    const std::filesystem::path ps = scratch / "grey.ps", pgm = scratch / "grey.pgm";
    std::ofstream(ps, std::ios::binary) << postScript;
    // An earlier page must not be read as this one when gs writes no file, as for a page number
    // past the end.
    std::filesystem::remove(pgm);
    int status = 0;
    std::string output = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r" + std::to_string(dpi) +
                                        " -dFirstPage=" + std::to_string(page) + " -dLastPage=" + std::to_string(page) +
                                        " -sOutputFile='" + pgm.string() + "' '" + ps.string() + "'",
                                    status);
    // Handed over before the status is looked at, so the caller has Ghostscript's messages when
    // the run fails.
    if (messages) *messages = output;
    GreyPage g;
    if (status != 0) return g;
    // readPnm may have filled the pixels before finding them too few, so the page is reset to an
    // empty one.
    if (!readPnm(readFile(pgm), "P5", 1, g.width, g.height, g.pixels)) g = GreyPage{};
    return g;
}

namespace {

// Every page of the PostScript through one Ghostscript run of the device
// at dpi with the options, each page's file (of the extension) read by
// read; none when the run fails.
template <class Page, class Read>
std::vector<Page> renderAllPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                 const char* device, const std::string& options, const char* extension, Read&& read,
                                 std::string* messages) {
    namespace fs = std::filesystem;
    // Files are named after the device, so renderings by different devices can share a scratch
    // directory.
    const std::string stem = std::string(device);
    const fs::path ps = scratch / (stem + ".ps"), pages = scratch / (stem + "-pages");
    std::ofstream(ps, std::ios::binary) << postScript;
    fs::remove_all(pages);
    fs::create_directories(pages);
    int status = 0;
    std::string output = runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + stem + " -r" + std::to_string(dpi) + options +
                                        " -sOutputFile='" + (pages / ("page-%03d." + std::string(extension))).string() + "' '" +
                                        ps.string() + "'",
                                    status);
    if (messages) *messages = output;
    std::vector<Page> out;
    if (status != 0) return out;
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.%s", n, extension);
        Page page;
        // Reading stops at the first file that is missing or unreadable, so the vector's index
        // plus one is always the page number.
        if (!fs::exists(pages / name) || !read((pages / name).string(), page)) break;
        out.push_back(std::move(page));
    }
    return out;
}

// Page needs width, height and pixels; channels is 1 for "P5" and 3 for "P6", and must match both
// the magic and the device.
template <class Page>
std::vector<Page> renderPnmPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                 const char* device, const char* magic, int channels, std::string* messages) {
    auto read = [&](const std::string& file, Page& page) {
        return readPnm(readFile(file), magic, channels, page.width, page.height, page.pixels);
    };
    return renderAllPages<Page>(postScript, scratch, dpi, device, "", "pnm", read, messages);
}

// A greyscale PNG file's pixels.
bool readGreyPng(const std::string& file, GreyPage& page) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    // The format is set between the two libpng calls: it makes the second deliver one grey byte a
    // pixel, and PNG_IMAGE_SIZE below computes the buffer from it.
    image.format = PNG_FORMAT_GRAY;
    page.width = static_cast<int>(image.width);
    page.height = static_cast<int>(image.height);
    page.pixels.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, page.pixels.data(), 0, nullptr)) return true;
    png_image_free(&image);
    return false;
}

}  // namespace

std::vector<ColourPage> renderColourPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                          std::string* messages) {
    return renderPnmPages<ColourPage>(postScript, scratch, dpi, "ppmraw", "P6", 3, messages);
}

std::vector<GreyPage> renderGreyPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                      std::string* messages) {
    return renderPnmPages<GreyPage>(postScript, scratch, dpi, "pgmraw", "P5", 1, messages);
}

std::vector<GreyPage> renderFineGreyPages(const std::string& postScript, const std::filesystem::path& scratch, int dpi,
                                          std::string* messages) {
    // Pages are drawn at four times the resolution and scaled down by the device: a dpi of 75 runs
    // gs at 300 and still gives 75 dpi pages, with edges as intermediate greys.
    constexpr int kFactor = 4;
    return renderAllPages<GreyPage>(postScript, scratch, dpi * kFactor, "pnggray",
                                    " -dDownScaleFactor=" + std::to_string(kFactor), "png", readGreyPng, messages);
}

// Prints the given number of pages through draw, which gets page numbers from 1, and returns the
// job's PostScript. It takes over the device context and deletes it, so the caller must not use it
// afterwards. Failures are noted with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::string printPages(HDC dc, const std::filesystem::path& root, const std::u16string& file, int pages,
                       const std::function<void(HDC, int)>& draw) {
    const std::u16string path = u"C:\\OUTPUT\\" + file;
    DOCINFOW doc{sizeof(DOCINFOW), u"Pages", path.c_str(), nullptr, 0};
    EXPECT_GT(StartDocW(dc, &doc), 0) << GetLastError();
    for (int page = 1; page <= pages; ++page) {
        EXPECT_GT(StartPage(dc), 0);
        draw(dc, page);
        EXPECT_GT(EndPage(dc), 0);
    }
    // The document must be ended before its output file is read below.
    EXPECT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    std::string postScript = postScriptPart(readFile(root / "c/output" / file));
    // Comparing with an empty list makes a failing test print the faults themselves.
    EXPECT_EQ(dscStructureFaults(postScript), std::vector<std::string>{});
    return postScript;
}

}  // namespace dorvax::e2e
