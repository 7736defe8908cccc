// Appending, buffering and sending journal bytes.
#include "job/journal_output.h"

#include "job/document_recording.h"
#include "job/pdev_access.h"

#include <finishing/private_heap.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/spooler.h>

#include <cstring>

namespace jf {
namespace {

BOOL systemWriteFile(HANDLE file, const void* bytes, DWORD length, DWORD* written) noexcept {
    return WriteFile(file, bytes, length, written, nullptr);
}
BOOL systemWritePrinter(HANDLE printer, void* bytes, DWORD length, DWORD* written) noexcept {
    return WritePrinter(printer, bytes, length, written);
}
constexpr OutputSink kSystemSink{systemWriteFile, systemWritePrinter};

// A null sink in the state selects the system's functions.
const OutputSink& sinkOf(const JfJobState& state) { return state.outputSink ? *state.outputSink : kSystemSink; }

// A write that failed, or reported fewer bytes than asked: the cause.
DWORD writeError() {
    // A short write can leave the last error at 0. It is replaced here, because 0 would read as
    // success to the callers.
    const DWORD error = GetLastError();
    return error != 0 ? error : ERROR_WRITE_FAULT;
}

bool writeWhole(BOOL ok, DWORD written, DWORD length, DWORD* error) {
    if (ok && written == length) return true;
    *error = writeError();
    return false;
}

// Sends bytes through the sink; a failure becomes the sticky error.
DWORD send(pscore::PdlPdevPrefix* pdev, JfJobState& state, const void* bytes, DWORD length) {
    DWORD written = 0, error = 0;
    if (!jfWriteOut(pdev, bytes, length, &written, &error)) return setStickyError(state, error);
    return 0;
}

// Grows the captured block to the exact new size on each call. The journal offset stays as it is,
// since these bytes are not in the journal yet.
DWORD capture(JfJobState& state, const void* data, DWORD length) {
    // Written as a subtraction because the sum itself could wrap in 32 bits.
    if (length > 0xFFFFFFFFu - state.captureLength) return setStickyError(state, ERROR_ARITHMETIC_OVERFLOW);
    auto* grown = static_cast<BYTE*>(jfHeapAlloc(state.captureLength + length));
    if (grown == nullptr) return setStickyError(state, ERROR_OUTOFMEMORY);
    if (state.captureLength != 0) std::memcpy(grown, state.captureBuffer, state.captureLength);
    std::memcpy(grown + state.captureLength, data, length);
    // The old block goes only after its bytes are in the new one, so a failed allocation above
    // loses nothing already captured.
    if (state.captureBuffer != nullptr) jfHeapFree(state.captureBuffer);
    state.captureBuffer = grown;
    state.captureLength += length;
    return 0;
}

// Copies through the buffer, sending it each time it is full and more is to come.
DWORD buffer(pscore::PdlPdevPrefix* pdev, JfJobState& state, const BYTE* data, DWORD length) {
    // Allocated by the first append that needs it; a job that writes nothing buffered never has
    // one.
    if (state.outputBuffer == nullptr) {
        state.outputBuffer = static_cast<BYTE*>(jfHeapAlloc(kOutputBufferBytes));
        if (state.outputBuffer == nullptr) return setStickyError(state, ERROR_OUTOFMEMORY);
        state.outputFill = 0;
    }
    // The comparison is strict, so data that exactly fills the buffer stays in it until the next
    // append or flush. With 16100 bytes held, an append of 16000 copies 284, sends the full 16384
    // and leaves 15716 for the copy after the loop.
    while (length > kOutputBufferBytes - state.outputFill) {
        const DWORD part = kOutputBufferBytes - state.outputFill;
        std::memcpy(state.outputBuffer + state.outputFill, data, part);
        // The offset counts bytes as they enter the buffer, not as they are sent, so it gives the
        // journal position of the next byte at any moment.
        state.journalOffset += part;
        data += part;
        length -= part;
        state.outputFill = 0;
        if (DWORD error = send(pdev, state, state.outputBuffer, kOutputBufferBytes)) return error;
    }
    std::memcpy(state.outputBuffer + state.outputFill, data, length);
    state.outputFill += length;
    state.journalOffset += length;
    return 0;
}

}  // namespace

const OutputSink& systemOutputSink() noexcept { return kSystemSink; }

DWORD setStickyError(JfJobState& state, DWORD error) noexcept {
    // The first cause is kept; later failures are often only its consequences.
    if (state.stickyError == 0) state.stickyError = error;
    return state.stickyError;
}

bool jobFailed(const JfJobState& state) noexcept {
    if (state.stickyError == 0) return false;
    SetLastError(state.stickyError);
    return true;
}

DWORD jfAppend(pscore::PdlPdevPrefix* pdev, const void* data, DWORD length) noexcept {
    JfJobState* state = jobStateOf(pdev);
    if (state == nullptr) return ERROR_INVALID_PARAMETER;
    // Missing data or a zero length is no error of its own: the answer is whatever the job's state
    // already was.
    if (length == 0 || data == nullptr || state->stickyError != 0) return state->stickyError;
    if (state->captureMode) return capture(*state, data, length);
    // Offsets are u32: a journal never passes 4 GiB, and an offset never wraps.
    if (length > 0xFFFFFFFFu - state->journalOffset) return setStickyError(*state, ERROR_ARITHMETIC_OVERFLOW);
    if (length <= kOutputBufferBytes) return buffer(pdev, *state, static_cast<const BYTE*>(data), length);
    // The buffered bytes come earlier in the journal, so they must leave before this block
    // bypasses the buffer.
    if (DWORD error = jfFlush(pdev)) return error;
    if (DWORD error = send(pdev, *state, data, length)) return error;
    // Unlike the buffered path, a direct write moves the offset only after it has succeeded.
    state->journalOffset += length;
    return 0;
}

DWORD jfBeginRecord(pscore::PdlPdevPrefix* pdev, BYTE type) noexcept {
    JfJobState* state = jobStateOf(pdev);
    if (state == nullptr) return ERROR_INVALID_PARAMETER;
    // The range test relies on the header and tail types having consecutive numbers. These records
    // frame the pages, so they must not open one themselves.
    const bool frameRecord = type >= journal::kRecordDocumentHeader && type <= journal::kRecordDocumentSettings;
    // Drawing before the first StartPage: the journal's header comes first,
    // and the drawing opens the first page, which the StartPage then goes
    // on with, as a job printed directly draws it on its first page.
    if (state->stickyError == 0 && !state->captureMode && !frameRecord && (state->flags & kDocumentStarted) &&
        !(state->flags & kDocumentRunning) && !startJournal(pdev, false))
        return state->stickyError != 0 ? state->stickyError : static_cast<DWORD>(ERROR_WRITE_FAULT);
    // Checked after the journal start above, which can change the flags this test reads. The page
    // must be open before the type byte is appended, or the record would come ahead of its page.
    if (state->stickyError == 0 && (state->flags & kDocumentRunning) && !state->pageOpen && !frameRecord &&
        openPage(*pdev, *state) != 0)
        return state->stickyError;
    return jfAppend(pdev, &type, 1);
}

DWORD jfFlush(pscore::PdlPdevPrefix* pdev) noexcept {
    JfJobState* state = jobStateOf(pdev);
    if (state == nullptr) return ERROR_INVALID_PARAMETER;
    // An empty fill also covers the case where no buffer was ever allocated.
    if (state->stickyError != 0 || state->outputFill == 0) return state->stickyError;
    const DWORD fill = state->outputFill;
    // Emptied before sending, so a failed flush cannot leave bytes behind that a later one would
    // send again.
    state->outputFill = 0;
    return send(pdev, *state, state->outputBuffer, fill);
}

// Reports a failure only through its result and *error; it leaves the sticky error alone, which
// send sets for the append and flush paths.
BOOL jfWriteOut(pscore::PdlPdevPrefix* pdev, const void* bytes, DWORD length, DWORD* written, DWORD* error) noexcept {
    JfJobState* state = jobStateOf(pdev);
    *written = 0;
    if (state == nullptr) {
        *error = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    const OutputSink& sink = sinkOf(*state);
    if (!state->fileMode) {
        // WritePrinter takes a non-const pointer, hence the cast.
        const BOOL ok = sink.writePrinter(pdev->hPdevPrinter, const_cast<void*>(bytes), length, written);
        return writeWhole(ok, *written, length, error) ? TRUE : FALSE;
    }
    if (state->journalFile == nullptr) {
        *error = ERROR_PRINT_CANCELLED;
        return FALSE;
    }
    const BOOL wrote = sink.writeFile(state->journalFile, bytes, length, written);
    if (!writeWhole(wrote, *written, length, error)) return FALSE;
    // The spooler job sees activity, and a cancelled job is noticed.
    DWORD none = 0;
    // Zero bytes are asked for, so success means a TRUE answer with a count of 0. A failure here
    // fails the whole call, although the file already has the bytes.
    const BOOL touched = sink.writePrinter(pdev->hPdevPrinter, const_cast<void*>(bytes), 0, &none);
    return writeWhole(touched, none, 0, error) ? TRUE : FALSE;
}

}  // namespace jf
