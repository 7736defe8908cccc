// Bounded reads from the journal file.
#include "reader/file_access.h"
#include "reader/journal_reader.h"

#include <new>

namespace player {

// Compares each request with the bytes between the file position and the journal's end before a
// buffer grows or the position moves, and records a refusal through ctx.fail(). The trailer read
// stands apart: it goes back from the file's end without a context, because the journal's base and
// length are derived from what it returns.
std::uint64_t jpBytesLeft(PlayerContext& ctx) {
    const std::int64_t at = jpTell(ctx.journal, &ctx);
    if (at < 0 || static_cast<std::uint64_t>(at) >= ctx.journalBytes) return 0;
    return ctx.journalBytes - static_cast<std::uint64_t>(at);
}

std::u16string jpTextOf(std::span<const BYTE> bytes) {
    std::u16string text(bytes.size() / 2, u'\0');
    // The low byte comes first: 0x41 0x00 gives u'A'.
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

bool jpReadBytes(PlayerContext& ctx, std::uint64_t count, std::vector<BYTE>& out) {
    out.clear();
    // The second limit keeps the cast to DWORD below from cutting the count.
    if (count > jpBytesLeft(ctx) || count > 0xFFFFFFFFu) return ctx.fail(), false;
    try {
        out.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return ctx.fail(), false;
    }
    if (count != 0 && jpReadExact(ctx.journal, out.data(), static_cast<DWORD>(count)) != 0) return ctx.fail(), false;
    return true;
}

bool jpSkipBytes(PlayerContext& ctx, std::uint64_t count) {
    if (count > jpBytesLeft(ctx)) return ctx.fail(), false;
    // A move from the current position needs no base, so no context is passed.
    if (count != 0 && jpSeek(ctx.journal, nullptr, static_cast<std::int64_t>(count), FILE_CURRENT) != 0)
        return ctx.fail(), false;
    return true;
}

bool jpReadFileTrailer(PlayerContext& ctx, journal::Trailer& trailer) {
    std::array<BYTE, journal::kTrailerBytes> bytes{};
    if (jpSeek(ctx.journal, nullptr, -static_cast<std::int64_t>(journal::kTrailerBytes), FILE_END) != 0 ||
        jpReadExact(ctx.journal, bytes.data(), journal::kTrailerBytes) != 0)
        return false;
    journal::ByteReader in(bytes);
    journal::readFixed(in, trailer);
    return in.ok();
}

}  // namespace player
