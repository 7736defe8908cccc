// The one way every journal byte leaves the recorder: counted into the
// journal offset, buffered, and sent into the spooled job or straight into
// the journal file; or, while a font record is captured before the journal
// exists, kept in memory. The job's sticky error lives here: after the first
// failure nothing more is written.
#pragma once

#include "job/job_state.h"

#include <journal/byte_io.h>
#include <pscore/pdev_prefix.h>
#include <win/types.h>

#include <array>

namespace jf {

inline constexpr DWORD kOutputBufferBytes = 16384;

// Where written bytes go. The system's WriteFile and WritePrinter unless a
// test puts a recording sink into the job state.
struct OutputSink {
    BOOL (*writeFile)(HANDLE file, const void* bytes, DWORD length, DWORD* written) noexcept;
    BOOL (*writePrinter)(HANDLE printer, void* bytes, DWORD length, DWORD* written) noexcept;
};
const OutputSink& systemOutputSink() noexcept;

// Sets the sticky error unless one is set already; answers the sticky error.
DWORD setStickyError(JfJobState& state, DWORD error) noexcept;
// An entry's check before it works: with a sticky error the last error
// becomes it, so the entry's caller (EndPage, EndDoc) sees the cause.
bool jobFailed(const JfJobState& state) noexcept;

// Appends bytes to the journal; answers the sticky error (0 on success).
DWORD jfAppend(pscore::PdlPdevPrefix* pdev, const void* data, DWORD length) noexcept;
// Writes a record's type byte; answers the sticky error. The first record
// of a page (any type but the header and tail types 1 to 4) while the
// journal document runs opens the page first.
DWORD jfBeginRecord(pscore::PdlPdevPrefix* pdev, BYTE type) noexcept;
// Sends the buffered bytes; answers the sticky error.
DWORD jfFlush(pscore::PdlPdevPrefix* pdev) noexcept;
// The sink of the job's mode: TRUE when every byte was written, else the
// error in *error.
BOOL jfWriteOut(pscore::PdlPdevPrefix* pdev, const void* bytes, DWORD length, DWORD* written, DWORD* error) noexcept;

// A record's fixed part or a scalar, little-endian through the journal's
// writer, appended; answers the sticky error.
template <journal::FixedPart T>
DWORD appendFixed(pscore::PdlPdevPrefix* pdev, const T& part) noexcept {
    std::array<BYTE, journal::fixedSize<T>()> bytes{};
    journal::ByteWriter out(bytes);
    journal::writeFixed(out, part);
    return jfAppend(pdev, bytes.data(), static_cast<DWORD>(bytes.size()));
}
template <journal::JournalScalar T>
DWORD appendScalar(pscore::PdlPdevPrefix* pdev, T value) noexcept {
    std::array<BYTE, sizeof(T)> bytes{};
    journal::ByteWriter out(bytes);
    out(value);
    return jfAppend(pdev, bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace jf
