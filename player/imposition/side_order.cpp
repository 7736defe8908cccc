// The sides' print order: every step works on the side list in print order
// and regroups the sheets after it.
#include "imposition/side_order.h"

#include <journal/byte_io.h>
#include <render/private_escapes.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace player {
namespace {

namespace cfg = journal::cfg;
using Sides = std::vector<SheetNode>;

constexpr WORD kChangePaperSize = 0x0004;
constexpr WORD kChangePaperSource = 0x0020;

bool manualDuplex(const journal::JobFinishingConfig& config) { return config.hasFlag(journal::kFlagManualDuplex); }

SheetNode copyOf(const SheetNode& side) {
    SheetNode copy = side;
    copy.flags |= kSideCopy;
    return copy;
}

void setBothTotals(PageTable& table, DWORD sides) { table.totalPhysicalSides = table.totalJobSides = sides; }

bool papersDiffer(const SheetNode& front, const SheetNode& back, WORD change) {
    return ((change & kChangePaperSize) != 0 && front.devmode.paperSize != back.devmode.paperSize) ||
           ((change & kChangePaperSource) != 0 && front.devmode.paperSource != back.devmode.paperSource);
}

// A total multiplied by a factor, within the side cap.
bool multiplyTotal(DWORD& total, std::size_t sides, DWORD factor) {
    if (std::uint64_t{sides} * factor > kMaxSides) return false;
    total = static_cast<DWORD>(std::uint64_t{total} * factor);
    return true;
}

}  // namespace

bool jpPadDuplexSides(PageTable& table, const ImpositionSettings& settings) {
    if (!table.duplex || table.sides.empty()) return true;
    const journal::JobFinishingConfig& config = settings.config;
    if (table.sides.size() == 1 && settings.setCount <= 1 && !config.hasFlag(journal::kFlagCollate)) return true;
    const DWORD cells = cellsPerSide(config);
    const std::size_t coverSides = std::count_if(table.sides.begin(), table.sides.end(),
                                                 [](const SheetNode& s) { return s.cover; });
    const std::size_t n = (table.bodyPages + cells - 1) / cells + coverSides;
    if (n % 2 == 1) {
        jpInsertBlankSide(table, table.sides.size() - 1);
        table.totalPhysicalSides += cells;
        table.totalJobSides += cells;
    }
    jpGroupSheets(table);
    return true;
}

void jpBreakDuplexOnPaperChange(PageTable& table, const journal::JobFinishingConfig& config) {
    const WORD change = config.word(cfg::kPageChange) & (kChangePaperSize | kChangePaperSource);
    if (isBooklet(config) || change == 0 || !table.duplex || table.sides.size() <= 1) return;
    std::size_t front = 0;
    while (front + 1 < table.sides.size()) {
        if (papersDiffer(table.sides[front], table.sides[front + 1], change)) jpInsertBlankSide(table, front);
        front += 2;
    }
    if (front + 1 == table.sides.size()) {  // a lone front
        if (table.sides[front].blank())
            table.sides.pop_back();
        else
            jpInsertBlankSide(table, front);
    }
    jpGroupSheets(table);
}

void jpReverseSheets(PageTable& table) {
    Sides sides;
    sides.reserve(table.sides.size());
    for (auto group = table.groups.rbegin(); group != table.groups.rend(); ++group) jpCopyGroup(table, *group, 0, sides);
    table.sides = std::move(sides);
    jpGroupSheets(table);
}

void jpReverseSides(PageTable& table) {
    std::reverse(table.sides.begin(), table.sides.end());
    jpGroupSheets(table);
}

bool jpApplyPageSelection(PageTable& table, const ImpositionSettings& settings, InfoContextHost& host) {
    if (table.sides.empty()) return true;
    if (!host.hasInfoContext()) {
        const journal::Bytes devmode = host.readDevmode(table.sides[0].devmode.offset, table.sides[0].devmode.length);
        if (devmode.empty() || !host.createInfoContext(devmode)) return false;
    }
    const auto held = static_cast<DWORD>(table.sides.size());
    constexpr std::size_t kHead = journal::fixedSize<rk::PageSelectQuery>();
    auto request = [&](DWORD count, journal::Bytes& block) {
        block.assign(kHead + rk::kPageSelectEntryBytes * count, 0);
        journal::ByteWriter out(block);
        journal::writeFixed(out, rk::PageSelectQuery{rk::kQueryPageSelect, {held, count}});
        return host.escape(rk::HOSTESC_QUERY, block, block);
    };
    journal::Bytes block;
    if (request(0, block) <= 0) return true;
    rk::PageSelectQuery probe;
    journal::ByteReader probed(block);
    journal::readFixed(probed, probe);
    const DWORD asked = probe.head.count;
    if (asked == 0) return true;
    if (asked > kMaxSides) return false;
    if (request(asked, block) <= 0) return true;
    rk::PageSelectQuery answered;
    journal::ByteReader answer(block);
    journal::readFixed(answer, answered);
    const DWORD referred = answered.head.pages;
    // The answer is read only up to the entries the block has room for.
    const DWORD entries = std::min(answered.head.count, asked);
    const DWORD valid = std::min(referred, held);

    Sides selected;
    selected.reserve(entries + 1);
    std::vector<bool> taken(held, false);
    for (DWORD i = 0; i < entries; ++i) {
        const DWORD number = answer.read<DWORD>();
        if (number >= 1 && number <= valid) {
            SheetNode& side = table.sides[number - 1];
            if (!taken[number - 1]) {
                taken[number - 1] = true;
                selected.push_back(side);
            } else {
                SheetNode copy = copyOf(side);
                copy.setNumber = 0;
                selected.push_back(std::move(copy));
            }
        } else {
            selected.push_back(jpBlankCopy(table.sides[0]));
        }
        selected.back().sideNumber = i + 1;
    }
    table.sides = std::move(selected);
    setBothTotals(table, entries);
    const bool pairs = table.sides.size() > 1 || settings.setCount > 1 ||
                       settings.config.hasFlag(journal::kFlagCollate);
    if (table.duplex && pairs && entries % 2 == 1) {
        jpInsertBlankSide(table, table.sides.size() - 1);
        setBothTotals(table, entries + 1);
    }
    jpGroupSheets(table);
    return true;
}

void jpCopyGroup(const PageTable& table, const SheetGroup& group, DWORD set, std::vector<SheetNode>& out) {
    auto add = [&](const SheetNode& side) {
        out.push_back(set == 0 ? side : copyOf(side));
        if (set != 0) out.back().setNumber = set;
    };
    add(table.sides[group.front]);
    for (std::size_t back : group.backs) add(table.sides[back]);
}

bool jpAddSets(PageTable& table, DWORD sets) {
    if (sets <= 1) return true;
    if (!multiplyTotal(table.totalPhysicalSides, table.sides.size(), sets)) return false;
    Sides sides;
    sides.reserve(table.sides.size() * sets);
    for (const SheetGroup& group : table.groups) {
        jpCopyGroup(table, group, 0, sides);
        for (DWORD k = 1; k < sets; ++k) jpCopyGroup(table, group, k, sides);
    }
    table.sides = std::move(sides);
    jpGroupSheets(table);
    return true;
}

bool jpAddCollatedCopies(PageTable& table, const journal::JobFinishingConfig& config) {
    if (!config.hasFlag(journal::kFlagCollate) || table.sides.empty()) return true;
    // A copy count below one still prints the job once.
    const DWORD copies = std::max<SHORT>(table.sides[0].devmode.copies, 1);
    if (copies == 1) return true;
    if (!multiplyTotal(table.totalPhysicalSides, table.sides.size(), copies)) return false;
    for (SheetNode& side : table.sides) side.devmode.copies = 1;
    const std::size_t once = table.sides.size();
    table.sides.reserve(once * copies);
    for (DWORD i = 1; i < copies; ++i)
        for (std::size_t s = 0; s < once; ++s) {
            table.sides.push_back(copyOf(table.sides[s]));
            table.sides.back().copyNumber = static_cast<WORD>(i);
        }
    jpGroupSheets(table);
    return true;
}

void jpOrderManualDuplex(PageTable& table, const journal::JobFinishingConfig& config) {
    if (!manualDuplex(config) || table.sides.size() <= 1) return;
    Sides fronts, backs;
    for (std::size_t i = 0; i < table.sides.size(); ++i) (i % 2 == 0 ? fronts : backs).push_back(table.sides[i]);
    if (config.hasFlag(journal::kFlagFaceUp)) std::reverse(backs.begin(), backs.end());
    backs.front().flags |= kSideDuplexPrompt;
    fronts.insert(fronts.end(), backs.begin(), backs.end());
    table.sides = std::move(fronts);
    jpGroupSheets(table);
}

void jpAddInstructionSides(PageTable& table, const journal::JobFinishingConfig& config) {
    if (table.held.empty()) return;
    Sides instructions;
    for (const PageNode& page : table.held) {
        SheetNode side;
        side.pages = std::make_shared<PageList>(1, page);
        side.flags = kSideInstruction;
        side.sideNumber = 0;
        jpTakePageDevmode(side, page);
        instructions.push_back(std::move(side));
    }
    if (table.duplex && !manualDuplex(config) && table.held.size() % 2 == 1) {
        instructions.push_back(jpBlankCopy(instructions.back()));
    }
    table.totalPhysicalSides += static_cast<DWORD>(instructions.size());
    table.sides.insert(table.sides.begin(), instructions.begin(), instructions.end());
    jpGroupSheets(table);
}

void jpDropTrailingBlank(PageTable& table, const journal::JobFinishingConfig& config) {
    if (!config.hasFlag(journal::kFlagExtra) || manualDuplex(config) || config.word(cfg::kPrintOrder) == 4 ||
        table.totalJobSides == 1 || !table.duplex || table.sides.empty() || !table.sides.back().blank())
        return;
    table.sides.pop_back();
    --table.totalPhysicalSides;
    --table.totalJobSides;
    jpGroupSheets(table);
}

bool jpOrderSides(PageTable& table, const ImpositionSettings& settings, InfoContextHost& host) {
    const journal::JobFinishingConfig& config = settings.config;
    jpGroupSheets(table);  // covers join here with the next layout modes
    if (!jpPadDuplexSides(table, settings)) return false;
    jpBreakDuplexOnPaperChange(table, config);
    setBothTotals(table, static_cast<DWORD>(table.sides.size()));
    switch (config.word(cfg::kPrintOrder)) {
    case 2: jpReverseSheets(table); break;
    case 3: jpReverseSides(table); break;
    case 4:
        if (!jpApplyPageSelection(table, settings, host)) return false;
        break;
    default: break;
    }
    for (std::size_t i = 0; i < table.sides.size(); ++i) table.sides[i].sideNumber = static_cast<DWORD>(i + 1);
    setBothTotals(table, static_cast<DWORD>(table.sides.size()));
    if (!jpAddSets(table, settings.setCount)) return false;
    if (!jpAddCollatedCopies(table, config)) return false;
    jpOrderManualDuplex(table, config);
    jpAddInstructionSides(table, config);
    jpDropTrailingBlank(table, config);
    return true;
}

}  // namespace player
