// The journal's tail and pages, checked part by part.
#include <journal/walker.h>

#include <win/devmode.h>

#include <cstddef>

namespace journal {
namespace {

constexpr std::size_t kPublicDevmodeBytes = 220;

bool fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

std::optional<JournalTail> failTail(std::string* why, const char* reason) {
    fail(why, reason);
    return std::nullopt;
}

// Reads what lies in [from, to) of the journal and requires it to end at to.
template <class F>
bool readExactly(std::span<const BYTE> journal, DWORD from, DWORD to, F&& read) {
    if (from > to || to > journal.size()) return false;
    ByteReader in(journal.subspan(from, to - from));
    return read(in) && in.ok() && in.atEnd();
}

bool readDirectory(ByteReader& in, DWORD pageCount, std::vector<DirectoryPage>& pages) {
    std::optional<PageDevmode> devmode;
    while (!in.atEnd()) {
        Record record;
        if (!readRecord(in, {}, record)) return false;
        if (auto* d = std::get_if<PageDevmode>(&record)) {
            if (devmode || !devmodeFits(d->devmode)) return false;  // one per page at most
            devmode = std::move(*d);
        } else if (auto* e = std::get_if<PageEntry>(&record)) {
            if (pages.size() == pageCount) return false;
            pages.push_back({std::move(devmode), *e});
            devmode.reset();
        } else {
            return false;
        }
    }
    return !devmode && pages.size() == pageCount;
}

// Pages lie between the document header's end and the stream's end.
bool visitPage(std::span<const BYTE> journal, DWORD headerEnd, DWORD streamEnd, const JournalTail& tail, DWORD number,
               const DirectoryPage& page, const RecordVisitor& visit, std::string* why) {
    const DWORD first = page.entry.firstRecord;
    if (first < headerEnd || first >= streamEnd || page.entry.pageBytes > streamEnd - first)
        return fail(why, "page outside the record stream");
    ByteReader in(journal.subspan(first, page.entry.pageBytes));
    const ReadContext context{tail.sizeTable};
    while (true) {
        const DWORD offset = first + static_cast<DWORD>(in.position());
        Record record;
        if (in.atEnd()) return fail(why, "page without its end record");
        if (!readRecord(in, context, record)) return fail(why, "malformed record");
        const BYTE type = recordType(record);
        if (type >= kRecordDocumentHeader && type <= kRecordDocumentSettings)
            return fail(why, "tail record inside a page");
        if (!visit(number, offset, record)) return fail(why, "stopped by the visitor");
        if (type == kRecordEndPage) break;
    }
    if (!in.atEnd()) return fail(why, "page length does not end at its end record");
    return true;
}

}  // namespace

bool tailOffsetsFit(const Trailer& t, std::uint64_t journalBytes) {
    if (journalBytes < kTrailerBytes || journalBytes > 0xFFFFFFFFu) return false;
    const std::uint64_t trailerAt = journalBytes - kTrailerBytes;
    const DWORD streamEnd = t.sizeTableOffset != 0 ? t.sizeTableOffset : t.directoryOffset;
    return t.settingsOffset < trailerAt && t.directoryOffset <= t.settingsOffset && streamEnd <= t.directoryOffset &&
           streamEnd != 0;
}

bool pageCountFits(const Trailer& t) {
    return t.directoryOffset <= t.settingsOffset &&
           t.pageCount <= (t.settingsOffset - t.directoryOffset) / (1 + fixedSize<PageEntry>());
}

bool devmodeFits(std::span<const BYTE> devmode) {
    if (devmode.size() < kPublicDevmodeBytes) return false;
    ByteReader in(devmode.subspan(offsetof(DEVMODEW, dmSize)));
    const WORD size = in.read<WORD>();
    const WORD extra = in.read<WORD>();
    return std::size_t{size} + extra == devmode.size() && size >= kPublicDevmodeBytes;
}

std::optional<JournalTail> readJournalTail(std::span<const BYTE> file, std::string* why) {
    JournalTail tail;
    if (file.size() < kTrailerBytes) return failTail(why, "shorter than a trailer");
    ByteReader trailerIn(file.subspan(file.size() - kTrailerBytes));
    readFixed(trailerIn, tail.trailer);
    const Trailer& t = tail.trailer;
    if (t.magic != kTrailerMagic) return failTail(why, "no trailer");
    // A length of 0 takes the whole file as the journal.
    const std::size_t total = t.totalBytes == 0 ? file.size() : t.totalBytes;
    if (total < kTrailerBytes || total > file.size() || total > 0xFFFFFFFFu) return failTail(why, "journal length");
    tail.base = file.size() - total;
    const std::span<const BYTE> journal = file.subspan(tail.base, total);
    const DWORD trailerAt = static_cast<DWORD>(total - kTrailerBytes);
    if (!tailOffsetsFit(t, total)) return failTail(why, "tail offsets");
    if (!readExactly(journal, t.settingsOffset, trailerAt, [&](ByteReader& in) {
            return in.read<BYTE>() == kRecordDocumentSettings && readDocumentSettings(in, tail.settings);
        }))
        return failTail(why, "document settings");
    if (t.sizeTableOffset != 0 &&
        !readExactly(journal, t.sizeTableOffset, t.directoryOffset, [&](ByteReader& in) {
            return readSizeTable(in, tail.sizeTable);
        }))
        return failTail(why, "size table");
    if (!pageCountFits(t)) return failTail(why, "page count");
    if (!readExactly(journal, t.directoryOffset, t.settingsOffset, [&](ByteReader& in) {
            return readDirectory(in, t.pageCount, tail.pages);
        }))
        return failTail(why, "page directory");
    return tail;
}

bool walkJournal(std::span<const BYTE> file, const RecordVisitor& visit, std::string* why) {
    const std::optional<JournalTail> tail = readJournalTail(file, why);
    if (!tail) return false;
    const std::span<const BYTE> journal = file.subspan(tail->base, tail->trailer.totalBytes == 0 ? file.size() : tail->trailer.totalBytes);
    const DWORD streamEnd = tail->trailer.sizeTableOffset != 0 ? tail->trailer.sizeTableOffset : tail->trailer.directoryOffset;
    ByteReader in(journal.first(streamEnd));
    Record header;
    if (!readRecord(in, {}, header) || !std::holds_alternative<DocumentHeader>(header))
        return fail(why, "document header");
    if (!devmodeFits(std::get<DocumentHeader>(header).devmode)) return fail(why, "header DEVMODE");
    if (!visit(0, 0, header)) return fail(why, "stopped by the visitor");
    const auto headerEnd = static_cast<DWORD>(in.position());
    DWORD number = 0;
    for (const DirectoryPage& page : tail->pages)
        if (!visitPage(journal, headerEnd, streamEnd, *tail, ++number, page, visit, why)) return false;
    return true;
}

}  // namespace journal
