// The drawing records' shared output: hook prologue, object records and the
// memory stream.
#include "drawing/drawing_output.h"

#include "job/journal_output.h"
#include "job/pdev_access.h"

#include <finishing/private_heap.h>
#include <win/errors.h>

#include <cstring>
#include <limits>

namespace jf {
namespace {

constexpr std::size_t kStreamStep = 8192;

}  // namespace

// The result counts only when this answers true: a refusal for the job's sake comes after out has
// been filled, possibly with a null state.
bool recordingOf(const SURFOBJ* surface, Recording& out) noexcept {
    if (surface == nullptr) return false;
    out.pdev = prefixOf(surface->dhpdev);
    out.state = jobStateOf(out.pdev);
    out.surfaceSize = surface->sizlBitmap;
    return out.state != nullptr && !jobFailed(*out.state);
}

DWORD appendBytes(const Recording& r, const void* data, std::size_t length) noexcept {
    if (length > std::numeric_limits<DWORD>::max()) return setStickyError(*r.state, ERROR_ARITHMETIC_OVERFLOW);
    return jfAppend(r.pdev, data, static_cast<DWORD>(length));
}

// The four bytes at offset must lie inside bytes; subspan does not check.
void storeDword(std::span<BYTE> bytes, std::size_t offset, DWORD value) noexcept {
    journal::ByteWriter w(bytes.subspan(offset, sizeof(DWORD)));
    w(value);
}

DWORD appendObject(const Recording& r, BYTE type, std::span<BYTE> body, std::size_t ownOffsetAt, DWORD& own) noexcept {
    if (DWORD error = jfBeginRecord(r.pdev, type)) return error;
    // The type byte has just gone out, so the journal stands one past it: at 501, the record began
    // at 500. The body can only be patched now, after jfBeginRecord, which may itself move the
    // offset.
    own = r.state->journalOffset - 1;
    storeDword(body, ownOffsetAt, own);
    return appendBytes(r, body.data(), body.size());
}

// Starts in the job state's single scratch area, so two streams alive on one state would overwrite
// each other until they move to the heap.
MemoryStream::MemoryStream(JfJobState& state) noexcept
    : state_(state), buffer_(state.scratch), capacity_(sizeof state.scratch) {}

MemoryStream::~MemoryStream() {
    if (owned_) jfHeapFree(buffer_);
}

std::span<BYTE> MemoryStream::room(std::size_t count) noexcept {
    if (failed_) return {};
    // Strictly less: with 8000 of 8192 bytes used, 191 more fit and 192 make the block grow.
    if (count < capacity_ - length_) return {buffer_ + length_, count};
    // The capacity becomes the need plus one step, in whole steps.
    const std::size_t need = length_ + count;
    if (count > std::numeric_limits<DWORD>::max() - kStreamStep - length_) {
        failed_ = true;
        setStickyError(state_, ERROR_ARITHMETIC_OVERFLOW);
        return {};
    }
    // A need of 10000 gives 16384. The scratch area is not a heap block and cannot be reallocated,
    // so the first growth allocates.
    const std::size_t grown = (need + kStreamStep) / kStreamStep * kStreamStep;
    void* block = owned_ ? jfHeapRealloc(buffer_, grown) : jfHeapAlloc(grown);
    if (block == nullptr) {
        failed_ = true;
        setStickyError(state_, ERROR_OUTOFMEMORY);
        return {};
    }
    // Reallocation carries the content along; the move out of the scratch area has to copy it.
    if (!owned_ && length_ != 0) std::memcpy(block, buffer_, length_);
    buffer_ = static_cast<BYTE*>(block);
    capacity_ = grown;
    owned_ = true;
    return {buffer_ + length_, count};
}

bool MemoryStream::append(std::span<const BYTE> bytes) noexcept {
    const std::span<BYTE> space = room(bytes.size());
    if (space.size() != bytes.size()) return false;
    if (!bytes.empty()) std::memcpy(space.data(), bytes.data(), bytes.size());
    commit(bytes.size());
    return true;
}

// The content is dropped on failure too, but the block stays for the next record, and so does the
// failed mark.
DWORD MemoryStream::appendTo(const Recording& r) noexcept {
    const DWORD error = failed_ ? setStickyError(state_, ERROR_OUTOFMEMORY) : appendBytes(r, buffer_, length_);
    length_ = 0;
    return error;
}

}  // namespace jf
