/*
 * Writes small journals into memory, answers for the printer and turns finished sides into text,
 * so the imposition runs without files or devices. testJournal lays out the document header and
 * page directory; FakeHost keeps a reference to that journal and serves readDevmode from the same
 * bytes, so the journal has to outlive the host. A context must be created before deviceCaps is
 * asked, since paper and orientation come from the DEVMODE passed then.
 */
#include "imposition/imposition_test_support.h"

#include "imposition/placement.h"

#include <journal/byte_io.h>

#include <render/private_escapes.h>
#include <win/devmode.h>
#include <win/gdi.h>

#include <gtest/gtest.h>

#include <cstring>

namespace player_test {
namespace {

using journal::ByteWriter;

// memcpy allows offsets that are not aligned for T. The caller names T to fit the field's width
// and keeps offset plus size inside the buffer.
template <class T>
void put(Bytes& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}
template <class T>
T get(std::span<const BYTE> bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Compares the fields that testDevmode takes from a page. If one were left out, a change in it
// would get no DEVMODE record and the page would refer to the wrong one.
bool sameFields(const TestPage& a, const TestPage& b) {
    return a.paperSize == b.paperSize && a.orientation == b.orientation && a.paperSource == b.paperSource &&
           a.copies == b.copies;
}

// Writes the record twice: a writer without a buffer counts the bytes, then out grows by that much
// and a second writer fills the new part. The span is taken after the resize, which may move the
// storage.
void append(Bytes& out, const journal::Record& record) {
    ByteWriter counter;
    journal::writeRecord(counter, record);
    const std::size_t at = out.size();
    out.resize(at + counter.position());
    ByteWriter writer(std::span<BYTE>(out).subspan(at));
    journal::writeRecord(writer, record);
}

std::string pageText(const player::PageNode& page) {
    if (page.blank()) return "_";
    if (page.logicalNumber < 0) return "h";
    return std::to_string(page.logicalNumber);
}

}  // namespace

Bytes testDevmode(const TestPage& page, SHORT duplex) {
    Bytes devmode(220, 0);
    put<WORD>(devmode, offsetof(DEVMODEW, dmSize), 220);
    put<SHORT>(devmode, offsetof(DEVMODEW, dmPaperSize), page.paperSize);
    put<SHORT>(devmode, offsetof(DEVMODEW, dmOrientation), page.orientation);
    put<SHORT>(devmode, offsetof(DEVMODEW, dmDefaultSource), page.paperSource);
    put<SHORT>(devmode, offsetof(DEVMODEW, dmCopies), page.copies);
    put<SHORT>(devmode, offsetof(DEVMODEW, dmDuplex), duplex);
    return devmode;
}

std::vector<TestPage> plainPages(std::size_t count) { return std::vector<TestPage>(count); }

TestJournal testJournal(const std::vector<TestPage>& pages, SHORT duplex) {
    TestJournal journal;
    const TestPage first = pages.empty() ? TestPage{} : pages.front();
    journal.start.push_back(journal::kRecordDocumentHeader);
    journal::DocumentHeaderHead head;
    // Must equal the length of the DEVMODE appended below. With the type byte and the 22 fixed
    // bytes the start is 1 + 22 + 220 = 243 bytes long.
    head.devmodeBytes = 220;
    Bytes fixed(22);
    ByteWriter w(fixed);
    journal::writeFixed(w, head);
    journal.start.insert(journal.start.end(), fixed.begin(), fixed.end());
    const Bytes header = testDevmode(first, duplex);
    journal.start.insert(journal.start.end(), header.begin(), header.end());
    // Lies beyond the 243 bytes of the start, so readDevmode can tell from an offset alone which
    // of the two buffers is meant.
    journal.directoryOffset = 4096;
    // The header already carries the first page's DEVMODE, so page 1 gets no record. A4, A3, A3
    // gives one record, before page 2.
    TestPage recent = first;
    DWORD number = 0;
    for (const TestPage& page : pages) {
        if (!sameFields(page, recent)) append(journal.directory, journal::PageDevmode{testDevmode(page, duplex)});
        recent = page;
        journal::PageEntry entry;
        entry.pageNumber = static_cast<WORD>(++number);
        entry.firstRecord = 1000 + 100 * number;
        entry.pageBytes = 10;
        entry.paperSize = static_cast<WORD>(page.paperSize);
        entry.orientation = static_cast<WORD>(page.orientation);
        append(journal.directory, entry);
    }
    journal.pageCount = number;
    return journal;
}

// The printable size is the paper less the margin on both sides: 4960 - 200 = 4760 and 7016 - 200
// = 6816.
player::DeviceGeometry a4At600() { return {600, 600, 4760, 6816, 4960, 7016, 100, 100, 100, 100}; }
player::DeviceGeometry a3At600() { return {600, 600, 6816, 9720, 7016, 9920, 100, 100, 100, 100}; }

player::DeviceGeometry a5At600() { return {600, 600, 3296, 4761, 3496, 4961, 100, 100, 100, 100}; }

player::DeviceGeometry turned(player::DeviceGeometry g) {
    std::swap(g.printableWidth, g.printableHeight);
    std::swap(g.physicalWidth, g.physicalHeight);
    std::swap(g.marginLeft, g.marginTop);
    std::swap(g.marginRight, g.marginBottom);
    return g;
}

player::PageNode fixedPage(const player::DeviceGeometry& geometry, SHORT orientation) {
    player::PageNode page;
    page.geometry = geometry;
    page.devmode.orientation = orientation;
    page.logicalNumber = 1;
    return page;
}

player::SheetNode fixedSide(const player::DeviceGeometry& geometry, std::vector<player::PageNode> pages,
                            SHORT orientation) {
    player::SheetNode side;
    side.geometry = geometry;
    side.devmode.orientation = orientation;
    side.pages = std::make_shared<player::PageList>(std::move(pages));
    return side;
}

bool placeFixedSide(const player::ImpositionSettings& settings, player::PageTable& table, player::SheetNode& side) {
    const TestJournal journal = testJournal({}, 1);
    FakeHost host(journal);
    player::PlacementJob job{table, settings, host, {}};
    return player::jpPlaceSidePages(job, side);
}

PlacedJob placedJob(const player::ImpositionSettings& settings, const std::vector<TestPage>& pages, SHORT duplex,
                    FakeHost* host) {
    const TestJournal journal = testJournal(pages, duplex);
    FakeHost local(journal);
    // A host passed in reads from the journal it was made with, so that journal must hold the same
    // pages as the one built here.
    FakeHost& printer = host ? *host : local;
    PlacedJob placed;
    // Placement starts only from a table that was built. jpOrderSides is not called here, so a
    // test that needs its ordering has to run it separately.
    placed.ok = player::jpBuildPageTable(placed.table, settings, journal.start, journal.directory,
                                         journal.directoryOffset, journal.pageCount, &printer) &&
                player::jpPlaceAllPages(placed.table, settings, printer);
    return placed;
}

void expectPlacement(const player::Placement& p, const ExpectedPlacement& e) {
    EXPECT_EQ(p.windowOrigin.x, e.windowOrigin.x);
    EXPECT_EQ(p.windowOrigin.y, e.windowOrigin.y);
    EXPECT_EQ(p.windowExtent.cx, e.windowExtent.cx);
    EXPECT_EQ(p.windowExtent.cy, e.windowExtent.cy);
    EXPECT_EQ(p.viewportOrigin.x, e.viewportOrigin.x);
    EXPECT_EQ(p.viewportOrigin.y, e.viewportOrigin.y);
    EXPECT_EQ(p.viewportExtent.cx, e.viewportExtent.cx);
    EXPECT_EQ(p.viewportExtent.cy, e.viewportExtent.cy);
    const player::Box viewport{e.viewportOrigin.x, e.viewportOrigin.y, e.viewportExtent.cx, e.viewportExtent.cy};
    EXPECT_EQ(p.clip, viewport);
    EXPECT_EQ(p.viewportCopy, viewport);
    EXPECT_EQ(p.pageRect.left, e.pageRect.left);
    EXPECT_EQ(p.pageRect.top, e.pageRect.top);
    EXPECT_EQ(p.pageRect.right, e.pageRect.right);
    EXPECT_EQ(p.pageRect.bottom, e.pageRect.bottom);
    EXPECT_EQ(p.scaleX, e.scale);
    EXPECT_EQ(p.scaleY, e.scale);
}

bool FakeHost::createInfoContext(std::span<const BYTE> devmode) {
    ++contextsCreated;
    current_.assign(devmode.begin(), devmode.end());
    contextDevmodes.push_back(current_);
    open_ = true;
    return true;
}

int FakeHost::deviceCaps(int index) {
    const SHORT paper = get<SHORT>(current_, offsetof(DEVMODEW, dmPaperSize));
    const bool landscape = get<SHORT>(current_, offsetof(DEVMODEW, dmOrientation)) == 2;
    auto found = geometries.find(paper);
    // A geometry given by the test comes first, then A3 for paper 8, and other papers count as A4.
    // The geometry found is taken as upright and turned afterwards for landscape.
    player::DeviceGeometry g = found != geometries.end() ? found->second : paper == 8 ? a3At600() : a4At600();
    if (landscape) g = turned(g);
    switch (index) {
    case LOGPIXELSX: return g.resolutionX;
    case LOGPIXELSY: return g.resolutionY;
    case HORZRES: return g.printableWidth;
    case VERTRES: return g.printableHeight;
    case PHYSICALWIDTH: return g.physicalWidth;
    case PHYSICALHEIGHT: return g.physicalHeight;
    case PHYSICALOFFSETX: return g.marginLeft;
    case PHYSICALOFFSETY: return g.marginTop;
    default: return 0;
    }
}

int FakeHost::escape(int code, std::span<const BYTE> in, std::span<BYTE> out) {
    constexpr std::size_t kHead = journal::fixedSize<rk::PageSelectQuery>();
    if (code != rk::HOSTESC_QUERY || in.size() != out.size() || in.size() < kHead) return 0;
    // Noted before the scripted failure, so a test also sees the queries that went unanswered.
    escapeSizes.push_back(in.size());
    if (!answerSelection) return 0;
    ByteWriter w(out);
    // The bare head gets the true count and a longer block gets it raised by overstatedCount: two
    // entries and 1000 give 2, then 1002.
    const auto count = static_cast<DWORD>(selection.size() + (out.size() > kHead ? overstatedCount : 0));
    journal::writeFixed(w, rk::PageSelectQuery{rk::kQueryPageSelect, {selectionReferred, count}});
    for (DWORD entry : selection) w(entry);  // stops where the block ends
    return 1;
}

// A range that reaches past its buffer gives an empty result, not a partial DEVMODE.
Bytes FakeHost::readDevmode(DWORD offset, WORD length) {
    if (offset < journal_.directoryOffset) {
        if (offset + std::size_t{length} > journal_.start.size()) return {};
        return Bytes(journal_.start.begin() + offset, journal_.start.begin() + offset + length);
    }
    const std::size_t at = offset - journal_.directoryOffset;
    if (at + 2 > journal_.directory.size()) return {};
    // A length of 0 means that the offset points to a length word with the DEVMODE behind it:
    // offset 4130 is place 34, the word there says 220 and the bytes start at 36. Other lengths
    // are used as given, with the bytes at the offset itself.
    const WORD size = length != 0 ? length : get<WORD>(journal_.directory, at);
    const std::size_t from = length != 0 ? at : at + 2;
    if (from + size > journal_.directory.size()) return {};
    return Bytes(journal_.directory.begin() + static_cast<std::ptrdiff_t>(from),
                 journal_.directory.begin() + static_cast<std::ptrdiff_t>(from + size));
}

std::string describe(const player::PageTable& table) {
    std::string text;
    for (const player::SheetNode& side : table.sides) {
        if (!text.empty()) text += ' ';
        text += '(';
        // A side without pages stays (), as a duplex blank does, while an empty place on a shared
        // side is written as _.
        bool firstPage = true;
        for (const player::PageNode& page : *side.pages) {
            if (!firstPage) text += ',';
            firstPage = false;
            text += pageText(page);
        }
        text += ')';
        if (side.flags & player::kSideBlank) text += 'B';
        if (side.flags & player::kSideInstruction) text += 'I';
        if (side.flags & player::kSideDuplexPrompt) text += 'P';
        if (side.flags & player::kSideCopy) text += 'C';
        if (side.cover) text += 'V';
        if (side.setNumber != 0) text += "s" + std::to_string(side.setNumber);
        if (side.copyNumber != 0) text += "c" + std::to_string(side.copyNumber);
    }
    // The totals are the table's own fields, not counts made here, so comparing the text checks
    // them too.
    return text + " = " + std::to_string(table.totalPhysicalSides) + "/" + std::to_string(table.totalJobSides);
}

}  // namespace player_test
