// libFuzzer over the imposition: document settings, a page directory and the
// driver's page selection answer from the input, through the page table, the
// placement of every layout and the covers on a fixed A4 device, and the
// print order.
#include "imposition/page_table.h"
#include "imposition/placement.h"
#include "imposition/side_order.h"

#include <journal/byte_io.h>

#include <win/devmode.h>
#include <win/gdi.h>

#include <cstring>

namespace {

using journal::Bytes;

constexpr std::size_t kHeadBytes = journal::kJobFinishingConfigSize + 4 + 2 + 1 + 1 + 16;

Bytes devmodeOf(SHORT orientation, SHORT duplex, SHORT copies) {
    Bytes dm(220, 0);
    const WORD size = 220;
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmSize), &size, 2);
    const SHORT paper = 9;
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmPaperSize), &paper, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmOrientation), &orientation, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmDuplex), &duplex, 2);
    std::memcpy(dm.data() + offsetof(DEVMODEW, dmCopies), &copies, 2);
    return dm;
}

// An A4 printer at 600 dpi whose page selection answer comes from the input.
class Host : public player::InfoContextHost {
public:
    Host(const Bytes& start, std::span<const BYTE> directory, std::span<const BYTE> answer)
        : start_(start), directory_(directory), answer_(answer) {}
    bool createInfoContext(std::span<const BYTE> devmode) override {
        SHORT orientation = 0;
        std::memcpy(&orientation, devmode.data() + offsetof(DEVMODEW, dmOrientation), 2);
        landscape_ = orientation == 2;
        return open_ = true;
    }
    bool hasInfoContext() const override { return open_; }
    void deleteInfoContext() override { open_ = false; }
    int deviceCaps(int index) override {
        const LONG w = landscape_ ? 7016 : 4960, h = landscape_ ? 4960 : 7016;
        switch (index) {
        case LOGPIXELSX: case LOGPIXELSY: return 600;
        case HORZRES: return w - 200;
        case VERTRES: return h - 200;
        case PHYSICALWIDTH: return w;
        case PHYSICALHEIGHT: return h;
        case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 100;
        default: return 0;
        }
    }
    int escape(int, std::span<const BYTE>, std::span<BYTE> out) override {
        std::memcpy(out.data(), answer_.data(), std::min(out.size(), answer_.size()));
        return 1;
    }
    Bytes readDevmode(DWORD offset, WORD length) override {
        if (length != 0) return offset + std::size_t{length} <= start_.size() ? Bytes(start_.begin() + offset, start_.begin() + offset + length) : Bytes{};
        if (offset < 4096) return {};
        journal::ByteReader in(directory_.subspan(std::min<std::size_t>(offset - 4096, directory_.size())));
        const WORD size = in.read<WORD>();
        const std::span<const BYTE> body = in.bytes(size);
        return in.ok() ? Bytes(body.begin(), body.end()) : Bytes{};
    }

private:
    const Bytes& start_;
    std::span<const BYTE> directory_;
    std::span<const BYTE> answer_;
    bool open_ = false, landscape_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeadBytes) return 0;
    journal::ByteReader in(std::span<const BYTE>(data, size));
    player::ImpositionSettings settings;
    const std::span<const BYTE> config = in.bytes(journal::kJobFinishingConfigSize);
    std::memcpy(settings.config.data(), config.data(), config.size());
    settings.setCount = in.read<DWORD>() % 8;
    settings.repeatCount = static_cast<WORD>(in.read<WORD>() % 8);
    const BYTE shape = in.read<BYTE>();
    const DWORD pages = in.read<BYTE>();
    const std::span<const BYTE> answer = in.bytes(16);
    const std::span<const BYTE> directory = in.rest();
    if (shape & 0x04) settings.covers.push_back({1, shape & 0x08 ? -1 : 1, shape & 0x10, shape & 0x20});
    if (shape & 0x40) settings.covers.push_back({-1, -1, shape & 0x80, shape & 0x20});
    const WORD columns = settings.config.word(journal::cfg::kGridFirst), rows = settings.config.word(journal::cfg::kGridSecond);
    const std::size_t tableSize = std::size_t{columns} * rows;
    if (tableSize <= 64)
        for (auto& table : settings.orderTables)
            for (std::size_t i = 0; i < tableSize; ++i) table.push_back(static_cast<DWORD>((i * 7 + shape) % (tableSize + 1)));

    Bytes start{journal::kRecordDocumentHeader};
    journal::DocumentHeaderHead head;
    head.devmodeBytes = 220;
    Bytes fixed(22);
    journal::ByteWriter w(fixed);
    journal::writeFixed(w, head);
    start.insert(start.end(), fixed.begin(), fixed.end());
    const Bytes dm = devmodeOf(shape & 1 ? 2 : 1, shape & 2 ? 2 : 1, static_cast<SHORT>(shape >> 4));
    start.insert(start.end(), dm.begin(), dm.end());

    Host host(start, directory, answer);
    player::PageTable table;
    if (player::jpBuildPageTable(table, settings, start, directory, 4096, pages, &host)) {
        if (!player::jpPlaceAllPages(table, settings, host)) player::jpOrderSides(table, settings, host);
    }
    return 0;
}
