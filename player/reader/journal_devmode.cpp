// The journal's DEVMODEs: one read from its place for the imposition, the
// check that a stored DEVMODE holds its own size, and the first sheet's
// settings patched into the DEVMODE the printer DC is made with.
#include "reader/file_access.h"
#include "reader/journal_reader.h"

#include <win/devmode.h>

#include <cstddef>
#include <cstring>

namespace player {
namespace {

using namespace journal;

// Treats a DEVMODE as plain bytes and copies fields in and out at their DEVMODEW offsets, so a
// buffer needs neither alignment nor a whole struct behind it. Fetching one from elsewhere in the
// journal borrows the file position and puts it back, so it can happen in the middle of other
// reading.
constexpr std::size_t kPublicDevmodeBytes = 220;

template <class T>
void put(std::vector<BYTE>& devmode, std::size_t offset, T value) {
    std::memcpy(devmode.data() + offset, &value, sizeof value);
}
template <class T>
T get(const std::vector<BYTE>& devmode, std::size_t offset) {
    T value;
    std::memcpy(&value, devmode.data() + offset, sizeof value);
    return value;
}

}  // namespace

bool jpDevmodeHolds(std::span<const BYTE> devmode) {
    if (devmode.size() < kPublicDevmodeBytes) return false;
    ByteReader in(devmode.subspan(offsetof(DEVMODEW, dmSize)));
    const WORD size = in.read<WORD>();
    const WORD extra = in.read<WORD>();
    // Added as size_t so the sum cannot wrap: 220 + 65535 is 65755, where a WORD would hold 219.
    const std::size_t own = std::size_t{size} + extra;
    return size >= kPublicDevmodeBytes && own <= devmode.size();
}

// Needs the page table: while it has no sides, the DEVMODE stays as it is.
void jpPatchStartDevmode(PlayerContext& ctx, std::vector<BYTE>& devmode) {
    if (ctx.pages.sides.empty() || devmode.size() < kPublicDevmodeBytes) return;
    const DevmodeRef& sheet = ctx.pages.sides.front().devmode;
    if (get<SHORT>(devmode, offsetof(DEVMODEW, dmOrientation)) == sheet.orientation &&
        get<SHORT>(devmode, offsetof(DEVMODEW, dmCopies)) == sheet.copies &&
        get<SHORT>(devmode, offsetof(DEVMODEW, dmPaperSize)) == sheet.paperSize)
        return;
    put(devmode, offsetof(DEVMODEW, dmOrientation), sheet.orientation);
    put(devmode, offsetof(DEVMODEW, dmCopies), sheet.copies);
    put(devmode, offsetof(DEVMODEW, dmPaperSize), sheet.paperSize);
}

Bytes jpReadJournalDevmode(PlayerContext& ctx, DWORD offset, WORD length) {
    const std::int64_t at = jpTell(ctx.journal, &ctx);
    std::vector<BYTE> devmode;
    bool read = at >= 0 && jpSeek(ctx.journal, &ctx, offset, FILE_BEGIN) == 0;
    // Reading the stored length also moves the position onto the DEVMODE behind it.
    if (read && length == 0) read = jpReadValue(ctx, length);
    read = read && jpReadBytes(ctx, length, devmode);
    // Put back after a failed read too.
    if (at >= 0) jpSeek(ctx.journal, &ctx, at, FILE_BEGIN);
    return read ? devmode : Bytes{};
}

}  // namespace player
