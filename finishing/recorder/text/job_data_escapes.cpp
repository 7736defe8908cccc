// The job data escapes: the journal path, output name, document name and
// printer name handed over by the interface half, and their gets.
#include "job/job_state_life.h"
#include "text/recorder_escapes.h"

#include <dx/text.h>
#include <journal/temporary_names.h>
#include <win/errors.h>
#include <win/files.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace jf {
namespace {

// The input's characters up to a terminator; an odd last byte is no character.
std::u16string_view inputText(const EscapeCall& call) {
    const auto* text = reinterpret_cast<const char16_t*>(call.in);
    const std::size_t most = call.in != nullptr ? call.inSize / sizeof(char16_t) : 0;
    std::size_t n = 0;
    while (n < most && text[n] != 0) ++n;
    return {text, n};
}

}  // namespace

bool isOwnJournalPath(std::u16string_view path) noexcept {
    std::array<WCHAR, MAX_PATH + 1> folder{};
    const DWORD length = GetTempPathW(MAX_PATH, folder.data());
    if (length == 0 || length > MAX_PATH || path.size() <= length) return false;
    if (path.find(u'"') != std::u16string_view::npos) return false;
    if (!dx::equalsNoCase(path.substr(0, length), std::u16string_view(folder.data(), length))) return false;
    const std::u16string_view name = path.substr(length);
    if (name.find_first_of(u"\\/:") != std::u16string_view::npos || !journal::isTemporaryFileName(name)) return false;
    // The path as a terminated string for the file system.
    std::array<WCHAR, MAX_PATH + 1> whole{};
    if (path.size() > MAX_PATH) return false;
    std::copy(path.begin(), path.end(), whole.begin());
    const DWORD attributes = GetFileAttributesW(whole.data());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ULONG setJobDatumEscape(const EscapeCall& call, JobDatumIndex index) noexcept {
    JfJobState& state = *call.state;
    const std::u16string_view text = inputText(call);
    if (index == kDatumJournalPath) {
        // Only the file the interface half made for this job, and only
        // before the engine's StartDoc (the interface half names it just
        // before): no application chooses where the recorder writes, or
        // what the interface half deletes.
        if ((state.flags & (kDocumentRunning | kDocumentStarted)) || !isOwnJournalPath(text)) return refused(0);
    }
    if (text.empty()) {
        clearJobDatum(state, index);
        return call.inSize;
    }
    if (!setJobDatum(state, index, text)) {
        SetLastError(ERROR_OUTOFMEMORY);
        return 0;
    }
    return call.inSize;
}

ULONG getJobDatumEscape(const EscapeCall& call, JobDatumIndex index) noexcept {
    const JobDatum& datum = call.state->data[index];
    if (call.out == nullptr || datum.bytes == 0 || datum.text == nullptr) return datum.bytes;
    const DWORD count = std::min<DWORD>(call.outSize, datum.bytes);
    std::memcpy(call.out, datum.text, count);
    return count;
}

}  // namespace jf
