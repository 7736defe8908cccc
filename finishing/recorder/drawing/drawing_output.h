// What every drawing record shares: the hook's way to its PDEV and job
// state, object records that name their own offset, fixed parts written
// field by field, and the memory stream records are built in before they
// reach the journal whole.
#pragma once

#include "job/job_state.h"

#include <journal/byte_io.h>
#include <pscore/pdev_prefix.h>
#include <win/types.h>
#include <win/winddi.h>

#include <array>
#include <cstddef>
#include <span>

namespace jf {

// The PDEV and job state a drawing hook records into.
struct Recording {
    pscore::PdlPdevPrefix* pdev = nullptr;
    JfJobState* state = nullptr;
    SIZEL surfaceSize{};  // the device surface drawn on
};
// False without a job state or with a sticky error (the last error then
// becomes it): the hook answers FALSE at once.
bool recordingOf(const SURFOBJ* surface, Recording& out) noexcept;

// Writes an object record built whole in body: its type byte, then the body
// with the record's own offset (where the type byte went) stored as a u32
// at ownOffsetAt. Answers the sticky error; own is the offset on success.
DWORD appendObject(const Recording& r, BYTE type, std::span<BYTE> body, std::size_t ownOffsetAt, DWORD& own) noexcept;

// Bytes built in memory: first in the job state's scratch area, then in a
// private-heap block that grows in 8 KB steps. A block that cannot grow sets
// the sticky error ERROR_OUTOFMEMORY and fails every later write.
class MemoryStream {
public:
    explicit MemoryStream(JfJobState& state) noexcept;
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Room for count more bytes after the content, or an empty span when
    // the block cannot grow (or failed before).
    std::span<BYTE> room(std::size_t count) noexcept;
    // The first count bytes of the room become content.
    void commit(std::size_t count) noexcept { length_ += count; }
    bool append(std::span<const BYTE> bytes) noexcept;
    // Writes what a fixed part or a writer function produces: counted first,
    // then written into room of exactly that size.
    template <class Write>
    bool write(Write&& write) noexcept;

    std::span<BYTE> content() noexcept { return {buffer_, length_}; }
    std::size_t length() const noexcept { return length_; }
    bool failed() const noexcept { return failed_; }
    // Hands the content to the journal and empties the stream.
    DWORD appendTo(const Recording& r) noexcept;
    void reset() noexcept { length_ = 0; }

private:
    JfJobState& state_;
    BYTE* buffer_;
    std::size_t length_ = 0;
    std::size_t capacity_;
    bool owned_ = false;
    bool failed_ = false;
};

// A colour value the engine gives for the device surface: on a one-bit
// surface an index into the monochrome palette, replaced by its colour.
inline DWORD deviceColour(const JfJobState& state, DWORD value) noexcept {
    return state.monochromePalette ? state.paletteColours[value != 0 ? 1 : 0] : value;
}

// The u32 of a record field at offset, little-endian, in built bytes.
void storeDword(std::span<BYTE> bytes, std::size_t offset, DWORD value) noexcept;

// ---- templates -------------------------------------------------------------

DWORD appendBytes(const Recording& r, const void* data, std::size_t length) noexcept;

template <class Write>
bool MemoryStream::write(Write&& write) noexcept {
    journal::ByteWriter counter;
    if (!write(counter)) return false;
    const std::span<BYTE> space = room(counter.position());
    if (space.size() != counter.position()) return false;
    journal::ByteWriter w(space);
    if (!write(w) || w.position() != space.size()) return false;
    commit(space.size());
    return true;
}

}  // namespace jf
