// Journals and printers for the imposition tests: a journal start and page
// directory laid out as the recorder writes them, an information context
// with fixed geometries and scripted escape answers, and the sides written
// out as a line of text that a table row can hold.
#pragma once

#include "imposition/page_table.h"
#include "imposition/side_order.h"

#include <map>
#include <string>
#include <vector>

namespace player_test {

using journal::Bytes;

struct TestPage {
    SHORT paperSize = 9;  // A4
    SHORT orientation = 1;
    SHORT paperSource = 7;
    SHORT copies = 1;
};

struct TestJournal {
    Bytes start;      // the document header with its DEVMODE
    Bytes directory;  // the page directory
    DWORD directoryOffset = 0;
    DWORD pageCount = 0;
};

// A 220-byte DEVMODE with these fields.
Bytes testDevmode(const TestPage& page, SHORT duplex);
// A DEVMODE record (type 2) before every page whose fields differ from the last.
TestJournal testJournal(const std::vector<TestPage>& pages, SHORT duplex);
std::vector<TestPage> plainPages(std::size_t count);

// The journal and printer as the imposition reads them.
class FakeHost : public player::InfoContextHost {
public:
    explicit FakeHost(const TestJournal& journal) : journal_(journal) {}
    bool createInfoContext(std::span<const BYTE> devmode) override;
    bool hasInfoContext() const override { return open_; }
    void deleteInfoContext() override { open_ = false; }
    int deviceCaps(int index) override;
    int escape(int code, std::span<const BYTE> in, std::span<BYTE> out) override;
    Bytes readDevmode(DWORD offset, WORD length) override;

    // The answer to the page selection: the sides it refers to and its entries.
    DWORD selectionReferred = 0;
    std::vector<DWORD> selection;
    bool answerSelection = true;
    // Added to the entry count of an answer with room for entries.
    DWORD overstatedCount = 0;
    // Geometry by paper size; A4 at 600 dpi unless given.
    std::map<SHORT, player::DeviceGeometry> geometries;
    int contextsCreated = 0;
    std::vector<Bytes> contextDevmodes;
    std::vector<std::size_t> escapeSizes;

private:
    const TestJournal& journal_;
    bool open_ = false;
    Bytes current_;
};

// A4 at 600 dpi: 4960 x 7016 printable, 100-unit margins.
player::DeviceGeometry a4At600();
player::DeviceGeometry a3At600();
// A5 at 600 dpi: 3296 x 4761 printable, 100-unit margins.
player::DeviceGeometry a5At600();
// A geometry turned to landscape.
player::DeviceGeometry turned(player::DeviceGeometry g);

// A page or a side of a fixed geometry, placed without asking a printer.
player::PageNode fixedPage(const player::DeviceGeometry& geometry, SHORT orientation = 1);
player::SheetNode fixedSide(const player::DeviceGeometry& geometry, std::vector<player::PageNode> pages,
                            SHORT orientation = 1);
// The side's pages placed by the layout of the settings.
bool placeFixedSide(const player::ImpositionSettings& settings, player::PageTable& table, player::SheetNode& side);
// The job built and placed on the fake printer (a host of its own when none is given).
struct PlacedJob {
    player::PageTable table;
    bool ok = false;
};
PlacedJob placedJob(const player::ImpositionSettings& settings, const std::vector<TestPage>& pages, SHORT duplex,
                    FakeHost* host = nullptr);

// A placement as a table row states it; the clip and the saved viewport
// are the viewport.
struct ExpectedPlacement {
    POINT windowOrigin;
    SIZE windowExtent;
    POINT viewportOrigin;
    SIZE viewportExtent;
    RECT pageRect;
    LONG scale;
};
void expectPlacement(const player::Placement& placement, const ExpectedPlacement& expected);

// The sides in print order: "(1,2,_)" a side's pages by logical number, "_"
// a blank page, "h" an instruction page; after it B blank side, I
// instruction, P duplex prompt, C copy, V cover, s<k> set, c<i> copy number; then
// " = physical/job" totals.
std::string describe(const player::PageTable& table);

}  // namespace player_test
