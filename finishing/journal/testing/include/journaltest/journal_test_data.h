// Journals for tests: records serialised alone, and whole journals built
// record by record with their tail, as the recorder lays them out.
#pragma once

#include <journal/records.h>
#include <journal/walker.h>

#include <string>
#include <vector>

namespace journal_test {

using journal::Bytes;

// The record's bytes, type byte first; fails the test when it cannot be written.
Bytes serialise(const journal::Record& record);
// A file of testdata/.
Bytes testFile(const std::string& name);
// A public DEVMODE of the given total size (dmDriverExtra the rest), marked.
Bytes markedDevmode(WORD totalBytes = 220, WORD paper = 9);

// Lays out a journal: the header, pages of records, then the tail.
class JournalBuilder {
public:
    explicit JournalBuilder(journal::DocumentHeader header);
    // Appends a record to the open page (opening one); answers its offset.
    DWORD add(const journal::Record& record);
    // A bitmap's coded size, for the size table; answers its index.
    DWORD addBitmapSize(DWORD bytes);
    // Ends the open page with its end record, optionally after a DEVMODE change.
    void endPage(const Bytes* devmode = nullptr);
    Bytes finish(const journal::DocumentSettings& settings = {});

private:
    Bytes bytes_;
    std::vector<journal::DirectoryPage> pages_;
    std::vector<DWORD> sizes_;
    DWORD pageStart_ = 0;
};

}  // namespace journal_test
