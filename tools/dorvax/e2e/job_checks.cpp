#include "job_checks.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace dorvax::e2e {
namespace {

// Pages are rendered at this resolution: four points a pixel.
constexpr int kProbeDpi = 18;

// A PNG's width and height from its IHDR chunk; false when it is not one.
bool pngSize(const std::string& png, int& width, int& height) {
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return false;
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    width = static_cast<int>(word(16));
    height = static_cast<int>(word(20));
    return true;
}

constexpr char kErrorHandlerCall[] = "/ErrHandler where {pop ErrHandler} if\n";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

}  // namespace

std::string runCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return status = -1, output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string postScriptPart(const std::string& job) {
    std::size_t start = job.find("%!PS-Adobe-3.0");
    std::size_t end = job.rfind("%%EOF");
    if (start == std::string::npos || end == std::string::npos || end < start) return {};
    std::size_t lineEnd = job.find('\n', end);
    return job.substr(start, (lineEnd == std::string::npos ? job.size() : lineEnd + 1) - start);
}

std::vector<std::string> pjlHeaderLines(const std::string& job) {
    std::size_t start = job.find("%!PS-Adobe-3.0");
    std::vector<std::string> out;
    for (const std::string& line : lines(job.substr(0, start == std::string::npos ? job.size() : start))) {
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

Rendering ghostscript(const std::string& postScript, const std::filesystem::path& scratch, bool errorHandlerOff) {
    std::string text = postScript;
    if (errorHandlerOff) {
        for (std::size_t at; (at = text.find(kErrorHandlerCall)) != std::string::npos;) text.erase(at, sizeof kErrorHandlerCall - 1);
    }
    std::filesystem::path file = scratch / (errorHandlerOff ? "job-plain.ps" : "job.ps");
    std::ofstream(file, std::ios::binary) << text;
    Rendering r;
    std::filesystem::path pages = scratch / "pages";
    std::filesystem::remove_all(pages);
    std::filesystem::create_directories(pages);
    std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r" + std::to_string(kProbeDpi) +
                          " -sOutputFile='" + (pages / "page-%03d.png").string() + "' '" + file.string() + "'";
    if (errorHandlerOff) command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + file.string() + "'";
    r.output = runCommand(command, r.status);
    for (int n = 1;; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "page-%03d.png", n);
        int w = 0, h = 0;
        if (!pngSize(readFile(pages / name), w, h)) break;
        r.pageSizes.emplace_back(w * 72 / kProbeDpi, h * 72 / kProbeDpi);
    }
    return r;
}

}  // namespace dorvax::e2e
