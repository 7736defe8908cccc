/*
 * Appends file and printer writes alike to one vector, in call order, and reports each as
 * complete.
 */
#include "job/keeping_sink.h"

namespace jf_test {
namespace {

std::vector<BYTE>* kept = nullptr;

BOOL keep(const void* bytes, DWORD length, DWORD* written) {
    const auto* b = static_cast<const BYTE*>(bytes);
    kept->insert(kept->end(), b, b + length);
    *written = length;
    return TRUE;
}
BOOL keepFile(HANDLE, const void* bytes, DWORD length, DWORD* written) noexcept { return keep(bytes, length, written); }
BOOL keepPrinter(HANDLE, void* bytes, DWORD length, DWORD* written) noexcept { return keep(bytes, length, written); }
constexpr jf::OutputSink kKeepingSink{keepFile, keepPrinter};

}  // namespace

// The target is shared by the whole process: a new call also redirects sinks handed out earlier.
const jf::OutputSink& keepingSink(std::vector<BYTE>* into) {
    kept = into;
    return kKeepingSink;
}

}  // namespace jf_test
