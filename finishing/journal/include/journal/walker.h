// Reads a finished journal as the player finds it: from the trailer at the
// end of the bytes (a journal may end a larger file), through the tail
// (document settings, size table, page directory), to every record of every
// page. Every offset, count and length is checked against the journal
// before it is used.
#pragma once

#include <journal/records.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace journal {

// A page of the directory: the DEVMODE it changed to, if any, and its entry.
struct DirectoryPage {
    std::optional<PageDevmode> devmode;
    PageEntry entry;
    bool operator==(const DirectoryPage&) const = default;
};

struct JournalTail {
    std::size_t base = 0;  // where offset 0 lies in the bytes given
    Trailer trailer;
    DocumentSettings settings;
    std::vector<DWORD> sizeTable;
    std::vector<DirectoryPage> pages;
};

// Finds the journal from its trailer and reads its tail. On failure, the
// reason in why (when given).
std::optional<JournalTail> readJournalTail(std::span<const BYTE> file, std::string* why = nullptr);

// Called for the document header (page 0) and then for every record of every
// page in directory order, with its journal offset; false stops the walk.
using RecordVisitor = std::function<bool(DWORD page, DWORD offset, const Record& record)>;

// The tail, then every record: false on the first malformed part, with the
// reason in why.
bool walkJournal(std::span<const BYTE> file, const RecordVisitor& visit, std::string* why = nullptr);

// The trailer's offsets lie inside a journal of journalBytes bytes (trailer
// included) in the order the tail is written: the record stream, the size
// table, the page directory, the document settings, the trailer.
bool tailOffsetsFit(const Trailer& trailer, std::uint64_t journalBytes);
// The directory's extent holds the page count's entries (33 bytes at least each).
bool pageCountFits(const Trailer& trailer);

// The DEVMODE's own size (dmSize + dmDriverExtra) matches the bytes stored
// and is at least a public DEVMODE.
bool devmodeFits(std::span<const BYTE> devmode);

}  // namespace journal
