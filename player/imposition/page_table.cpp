// The page table: the journal's page directory read into PageNodes, the
// instruction pages held back, and the list transformed and cut into sides.
#include "imposition/page_table.h"

#include <journal/byte_io.h>

#include <win/devmode.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace player {
namespace {

using journal::ByteReader;
namespace cfg = journal::cfg;

// Reads the journal's page directory into a page table and prepares the list for printing.
// jpBuildPageTable keeps a strict order: limits, directory, instruction pages held back, covers
// taken, list transformed, sides cut. The directory walk carries the latest DEVMODE along,
// beginning with the header's, and gives it to every page entry that follows. A false answer can
// leave the table partly filled, so it must not be used then.
constexpr std::size_t kPublicDevmodeBytes = 220;
constexpr std::size_t kPageEntryBytes = 32;

SHORT devmodeShort(std::span<const BYTE> devmode, std::size_t offset) {
    SHORT value = 0;
    std::memcpy(&value, devmode.data() + offset, sizeof value);
    return value;
}

DevmodeRef devmodeFields(DWORD offset, WORD length, std::span<const BYTE> first220) {
    return {offset,
            length,
            devmodeShort(first220, offsetof(DEVMODEW, dmPaperSize)),
            devmodeShort(first220, offsetof(DEVMODEW, dmDefaultSource)),
            devmodeShort(first220, offsetof(DEVMODEW, dmOrientation)),
            devmodeShort(first220, offsetof(DEVMODEW, dmCopies))};
}

// The document header at journal offset 0: its DEVMODE's place and fields.
bool readHeaderDevmode(std::span<const BYTE> journalStart, DevmodeRef& devmode, SHORT& duplex) {
    ByteReader in(journalStart);
    in.skip(1);  // the type byte
    journal::DocumentHeaderHead head;
    journal::readFixed(in, head);
    if (!in.ok() || head.version != journal::kHeaderVersion || head.byte2 != journal::kHeaderByte2 ||
        head.byte3 != journal::kHeaderByte3)
        return false;
    // The strings between head and DEVMODE have varying lengths, so the DEVMODE's offset is known
    // only after skipping them.
    for (WORD bytes : head.stringBytes) in.skip(bytes);
    const auto offset = static_cast<DWORD>(in.position());
    if (head.devmodeBytes < kPublicDevmodeBytes) return false;
    const std::span<const BYTE> first = in.bytes(kPublicDevmodeBytes);
    if (!in.ok()) return false;
    devmode = devmodeFields(offset, head.devmodeBytes, first);
    duplex = devmodeShort(first, offsetof(DEVMODEW, dmDuplex));
    return true;
}

}  // namespace

ImpositionSettings impositionSettings(const journal::DocumentSettings& settings) {
    ImpositionSettings s;
    s.config = settings.config;
    // A count holds only when its flag is set. Without the flags there is one set and a repeat of
    // 0, which jpCheckJobLimits counts as 1.
    s.setCount = settings.config.hasFlag(journal::kFlagPrintOrderFollows) ? settings.printOrderWord : 1;
    s.repeatCount = settings.config.hasFlag(journal::kFlagRepeatFollows) ? settings.repeatCount : 0;
    s.orderTables = settings.orderTables;
    s.covers = settings.covers;
    return s;
}

bool isBooklet(const journal::JobFinishingConfig& config) { return config.word(cfg::kBooklet) == 1; }
bool isNup(const journal::JobFinishingConfig& config) { return config.hasFlag(journal::kFlagNup); }

DWORD cellsPerSide(const journal::JobFinishingConfig& config) {
    // A booklet has two cells even when the N-up flag is set too.
    if (isBooklet(config)) return 2;
    // Widened before multiplying: the largest product, 65535 x 65535, still fits a DWORD. A zero
    // in the grid gives 0, which jpCheckJobLimits refuses.
    if (isNup(config)) return DWORD{config.word(cfg::kGridFirst)} * config.word(cfg::kGridSecond);
    return 1;
}

bool jpReadPageDirectory(PageTable& table, const ImpositionSettings& settings, std::span<const BYTE> journalStart,
                         std::span<const BYTE> directory, DWORD directoryOffset, DWORD pageCount) {
    DevmodeRef recent;  // the most recent DEVMODE of the walk
    SHORT duplex = 0;
    if (!readHeaderDevmode(journalStart, recent, duplex)) return false;
    table.duplex = duplex == 2 || duplex == 3;
    const DWORD held = settings.config.bytes[cfg::kInstructionPages];
    // Every entry takes its type byte and 32 bytes: a count beyond that is no directory.
    if (pageCount > directory.size() / (1 + kPageEntryBytes) || held > pageCount || pageCount > kMaxPageNodes)
        return false;
    // Allocated only once the count is known to fit the bytes present: 330 bytes hold at most 10
    // entries of 33.
    table.pages.assign(pageCount, PageNode{});
    table.totalPhysicalSides = table.totalJobSides = pageCount;
    ByteReader in(directory);
    DWORD index = 0;
    // The walk ends with the last expected entry and ignores bytes after it. DEVMODE records do
    // not count as pages.
    while (index < pageCount) {
        const BYTE type = in.read<BYTE>();
        if (!in.ok()) return false;
        if (type == journal::kRecordPageDevmode) {
            const auto offset = directoryOffset + static_cast<DWORD>(in.position());
            const WORD length = in.read<WORD>();
            // Checked before the subtraction below, which would wrap around for a shorter DEVMODE.
            if (length < kPublicDevmodeBytes) return false;
            const std::span<const BYTE> first = in.bytes(kPublicDevmodeBytes);
            in.skip(length - kPublicDevmodeBytes);
            if (!in.ok()) return false;
            // The offset was taken before the length was read, so it points at the u16 length; the
            // 0 stored as length says so.
            recent = devmodeFields(offset, 0, first);
        } else if (type == journal::kRecordPageEntry) {
            PageNode& page = table.pages[index];
            journal::readFixed(in, page.entry);
            if (!in.ok()) return false;
            page.devmode = recent;
            // With 2 held pages, indexes 0 and 1 get -1 and index 2 becomes logical page 1.
            page.logicalNumber = index >= held ? static_cast<LONG>(index - held + 1) : -1;
            ++index;
        } else {
            return false;
        }
    }
    return true;
}

std::size_t jpInsertBlankPages(PageList& pages, std::size_t at, DWORD count) {
    PageNode blank;
    blank.flags = kPageBlank;
    // The list may reallocate here, so pointers and iterators into it do not survive the call.
    pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(at), count, blank);
    return at + count;
}

bool jpCheckJobLimits(const ImpositionSettings& settings, DWORD pageCount) {
    const journal::JobFinishingConfig& config = settings.config;
    const DWORD held = config.bytes[cfg::kInstructionPages];
    const DWORD cells = cellsPerSide(config);
    if (held > pageCount || cells == 0) return false;
    if (isBooklet(config) && config.word(cfg::kBookletSignature) % 4 != 0) return false;
    // 64 bits keep the product from wrapping, and held is already known not to exceed pageCount.
    // Sides are rounded up: 10 pages at 4 cells need 3.
    const std::uint64_t pages = std::uint64_t{pageCount - held} * std::max<WORD>(settings.repeatCount, 1);
    return pages <= kMaxPageNodes && (pages + cells - 1) / cells <= kMaxSides;
}

bool jpBuildPageTable(PageTable& table, const ImpositionSettings& settings, std::span<const BYTE> journalStart,
                      std::span<const BYTE> directory, DWORD directoryOffset, DWORD pageCount,
                      InfoContextHost* host) {
    if (!jpCheckJobLimits(settings, pageCount)) return false;
    if (!jpReadPageDirectory(table, settings, journalStart, directory, directoryOffset, pageCount)) return false;
    const DWORD held = settings.config.bytes[cfg::kInstructionPages];
    if (held > 0) {
        // Copied out before the erase; from here on the list starts with logical page 1.
        table.held.assign(table.pages.begin(), table.pages.begin() + held);
        table.pages.erase(table.pages.begin(), table.pages.begin() + held);
        table.totalPhysicalSides -= held;
    }
    // Covers leave the list before the transformation, so repeats and booklet order see only the
    // body.
    if (!jpAddCoverPages(table, settings)) return false;
    if (!jpTransformPageList(table, settings, host)) return false;
    // Counted only now, because the transformation can change the number of pages.
    table.bodyPages = static_cast<DWORD>(table.pages.size());
    table.totalPhysicalSides = table.bodyPages;
    return jpBuildSheets(table, settings.config);
}

}  // namespace player
