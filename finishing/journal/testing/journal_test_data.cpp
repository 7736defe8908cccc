#include <journaltest/journal_test_data.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <win/devmode.h>

#include <journal/playback_marker.h>

namespace journal_test {

using namespace journal;

Bytes serialise(const Record& record) {
    ByteWriter counter;
    EXPECT_TRUE(writeRecord(counter, record));
    Bytes out(counter.position());
    ByteWriter w(out);
    EXPECT_TRUE(writeRecord(w, record));
    EXPECT_EQ(w.position(), out.size());
    return out;
}

Bytes testFile(const std::string& name) {
    std::ifstream in(std::string(JOURNAL_TESTDATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes markedDevmode(WORD totalBytes, WORD paper) {
    Bytes dm(totalBytes);
    const WORD size = 220, extra = static_cast<WORD>(totalBytes - 220);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmSize), &size, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmPaperSize), &paper, 2);
    setPlaybackMarker(dm);
    return dm;
}

JournalBuilder::JournalBuilder(DocumentHeader header) { bytes_ = serialise(header); }

DWORD JournalBuilder::add(const Record& record) {
    const auto offset = static_cast<DWORD>(bytes_.size());
    if (pageStart_ == 0) pageStart_ = offset;
    const Bytes b = serialise(record);
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return offset;
}

DWORD JournalBuilder::addBitmapSize(DWORD bytes) {
    sizes_.push_back(bytes);
    return static_cast<DWORD>(sizes_.size() - 1);
}

void JournalBuilder::endPage(const Bytes* devmode) {
    add(EndPage{});
    DirectoryPage page;
    if (devmode) page.devmode = PageDevmode{*devmode};
    page.entry.pageNumber = static_cast<WORD>(pages_.size() + 1);
    page.entry.firstRecord = pageStart_;
    page.entry.pageBytes = static_cast<DWORD>(bytes_.size()) - pageStart_;
    page.entry.paperSize = 9;
    page.entry.orientation = 1;
    pages_.push_back(page);
    pageStart_ = 0;
}

Bytes JournalBuilder::finish(const DocumentSettings& settings) {
    Trailer t;
    t.pageCount = static_cast<DWORD>(pages_.size());
    if (!sizes_.empty()) {
        t.sizeTableOffset = static_cast<DWORD>(bytes_.size());
        ByteWriter counter;
        writeSizeTable(counter, sizes_);
        Bytes table(counter.position());
        ByteWriter w(table);
        writeSizeTable(w, sizes_);
        bytes_.insert(bytes_.end(), table.begin(), table.end());
    }
    t.directoryOffset = static_cast<DWORD>(bytes_.size());
    for (const DirectoryPage& p : pages_) {
        if (p.devmode) add(*p.devmode);
        add(p.entry);
    }
    t.settingsOffset = static_cast<DWORD>(bytes_.size());
    add(settings);
    t.totalBytes = static_cast<DWORD>(bytes_.size() + kTrailerBytes);
    Bytes trailer(kTrailerBytes);
    ByteWriter w(trailer);
    writeFixed(w, t);
    bytes_.insert(bytes_.end(), trailer.begin(), trailer.end());
    return bytes_;
}

}  // namespace journal_test
