// The page list's transformations, in the order they run: repeats, booklet
// signatures, N-up breaks and poster tiles.
#include "imposition/page_table.h"
#include "imposition/placement.h"

#include <algorithm>
#include <cstdint>

namespace player {
namespace {

namespace cfg = journal::cfg;

// A list grown by factor must stay within the page node cap.
bool grows(std::size_t count, std::uint64_t factor) { return count * factor <= kMaxPageNodes; }

std::uint64_t roundUp(std::uint64_t value, std::uint64_t unit) { return unit == 0 ? value : (value + unit - 1) / unit * unit; }

// Each page followed by copies - 1 copies of itself; the copies' tile index
// counts from 1 when tiled.
void followEachPage(PageList& pages, DWORD copies, bool tiled) {
    PageList out;
    out.reserve(pages.size() * copies);
    for (const PageNode& page : pages)
        for (DWORD i = 0; i < copies; ++i) {
            out.push_back(page);
            if (tiled) out.back().tileIndex = static_cast<LONG>(i);
        }
    pages = std::move(out);
}

// pn, p1, p2, pn-1, pn-2, p3, ...: pairs taken alternately from the end and
// the start, the first pair end-first, the second start-first.
void foldSignature(PageList::const_iterator first, std::size_t n, PageList& out) {
    std::size_t low = 0, high = n;
    for (std::size_t pair = 0; low < high; ++pair) {
        if (pair % 2 == 0) {
            out.push_back(first[static_cast<std::ptrdiff_t>(--high)]);
            out.push_back(first[static_cast<std::ptrdiff_t>(low++)]);
        } else {
            out.push_back(first[static_cast<std::ptrdiff_t>(low++)]);
            out.push_back(first[static_cast<std::ptrdiff_t>(--high)]);
        }
    }
}

bool changesSide(const PageNode& before, const PageNode& page, WORD change) {
    return ((change & 0x0002) != 0 && before.devmode.paperSize != page.devmode.paperSize) ||
           ((change & 0x0400) != 0 && before.devmode.orientation != page.devmode.orientation);
}

}  // namespace

bool jpRepeatPages(PageList& pages, DWORD repeat) {
    if (repeat <= 1) return true;
    if (!grows(pages.size(), repeat)) return false;
    followEachPage(pages, repeat, false);
    return true;
}

bool jpRepeatPosterTiles(PageList& pages, DWORD tiles) {
    if (tiles <= 1) return true;
    if (!grows(pages.size(), tiles)) return false;
    followEachPage(pages, tiles, true);
    return true;
}

bool jpOrderBooklet(PageTable& table, const journal::JobFinishingConfig& config) {
    PageList& pages = table.pages;
    const DWORD configured = config.word(cfg::kBookletSignature);
    // Signatures fold sheets of four pages; any other size leaves no whole sheet.
    if (configured % 4 != 0) return false;
    const auto count = static_cast<DWORD>(pages.size());
    table.signatureSize = 0;
    if (count == 0) return true;
    const auto size = static_cast<DWORD>(configured == 0 ? roundUp(count, 4) : configured);
    table.signatureSize = size;
    const DWORD unit = config.hasFlag(journal::kFlagFillSignatures) ? size : 4;
    const std::uint64_t padded = roundUp(count, unit);
    if (padded > kMaxPageNodes) return false;
    jpInsertBlankPages(pages, pages.size(), static_cast<DWORD>(padded - count));
    const bool rightToLeft = config.hasFlag(journal::kFlagRightToLeft);
    if (rightToLeft) std::reverse(pages.begin(), pages.end());
    // With right to left the short signature comes first.
    const auto remainder = static_cast<DWORD>(padded % size);
    PageList out;
    out.reserve(padded);
    std::size_t at = 0;
    if (rightToLeft && remainder != 0) {
        foldSignature(pages.cbegin(), remainder, out);
        at = remainder;
    }
    while (at < padded) {
        const std::size_t n = std::min<std::size_t>(size, padded - at);
        foldSignature(pages.cbegin() + static_cast<std::ptrdiff_t>(at), n, out);
        at += n;
    }
    pages = std::move(out);
    return true;
}

bool jpBreakNupOnPageChange(PageList& pages, const journal::JobFinishingConfig& config) {
    const WORD change = config.word(cfg::kPageChange) & (0x0002 | 0x0400);
    const DWORD cells = cellsPerSide(config);
    if (change == 0 || cells <= 1) return true;
    PageList out;
    for (const PageNode& page : pages) {
        const std::size_t used = out.size() % cells;
        if (used != 0 && changesSide(out.back(), page, change)) {
            if (out.size() + (cells - used) > kMaxPageNodes) return false;
            jpInsertBlankPages(out, out.size(), static_cast<DWORD>(cells - used));
        }
        out.push_back(page);
    }
    const std::uint64_t padded = roundUp(out.size(), cells);
    if (padded > kMaxPageNodes) return false;
    jpInsertBlankPages(out, out.size(), static_cast<DWORD>(padded - out.size()));
    pages = std::move(out);
    return true;
}

bool jpTransformPageList(PageTable& table, const ImpositionSettings& settings, InfoContextHost* host) {
    const journal::JobFinishingConfig& config = settings.config;
    if (!jpRepeatPages(table.pages, settings.repeatCount)) return false;
    if (isBooklet(config) && !jpOrderBooklet(table, config)) return false;
    if (isNup(config) && !isBooklet(config) && !jpBreakNupOnPageChange(table.pages, config)) return false;
    // The tiles of a page depend on its device: without one to ask, a
    // poster cannot be cut.
    if (isPoster(config) && (host == nullptr || !jpSplitPosterTiles(table.pages, config, *host))) return false;
    return true;
}

}  // namespace player
