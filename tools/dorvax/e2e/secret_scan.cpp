/*
 * Walks a directory tree and searches the bytes of each regular file not exempted by its mode or
 * by the caller's list, returning the matches as paths relative to the root.
 */
#include "secret_scan.h"

#include "job_checks.h"

#include <algorithm>
#include <sys/stat.h>

namespace dorvax::e2e {

namespace fs = std::filesystem;

bool holdsText(const std::string& bytes, const std::string& text) {
    if (bytes.find(text) != std::string::npos) return true;
    std::string wide;
    // A NUL after each byte gives little-endian UTF-16 for ASCII text only: "12" becomes 31 00 32
    // 00.
    for (char c : text) wide += std::string{c, '\0'};
    return bytes.find(wide) != std::string::npos;
}

namespace {

bool ownerOnly(const fs::path& file) {
    struct stat st {};
    // Mode 0600 leaves 0 under the mask, 0644 leaves 044; a failed stat counts as not owner-only,
    // so the file is still searched.
    return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 077) == 0;
}

}  // namespace

std::vector<std::string> filesHolding(const fs::path& root, const std::string& text, const std::vector<fs::path>& jobs) {
    std::vector<std::string> holders;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path& file = it->path();
        if (!it->is_regular_file(ec) || ownerOnly(file)) continue;
        // Compares file identity, not spelling, so a job named through another path or a link is
        // still skipped.
        if (std::any_of(jobs.begin(), jobs.end(), [&](const fs::path& job) { return fs::equivalent(job, file, ec); }))
            continue;
        if (holdsText(readFile(file), text)) holders.push_back(fs::relative(file, root, ec).string());
    }
    return holders;
}

}  // namespace dorvax::e2e
