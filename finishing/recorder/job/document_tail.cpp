// The journal's tail: size table, page directory, the document settings
// after the follow-up questions to the rendering host, and the trailer that
// marks the journal complete.
#include "job/build_config.h"
#include "job/document_recording.h"
#include "job/finishing_settings.h"
#include "job/job_state_life.h"
#include "job/journal_output.h"
#include "job/pdev_access.h"

#include <finishing/private_heap.h>
#include <journal/playback_marker.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace jf {
namespace {

namespace cfg = journal::cfg;
using journal::JobFinishingConfig;

// The kind numbers are agreed with the rendering host, and each goes with one block layout below.
// The two have to change together.
enum FollowUpQuery : LONG {
    kQueryPrintOrder = 3,
    kQueryOrderTables = 5,
    kQueryBooklet = 7,
    kQueryDuplexText = 9,
    kQueryLayoutDefaults = 10,
    kQueryRepeat = 23,
};

// Answers are outside bytes: an order table and a prompt text are kept to
// these sizes, whatever the host says.
constexpr DWORD kMostOrderCells = 0x10000;
constexpr DWORD kMostDuplexTextBytes = 0x10000;
// The only N-up order that has tables behind it. The settings writer takes this value as the
// promise that both tables are filled.
constexpr WORD kCustomOrder = 4;

// The page count goes in; the order and the word come back. Both start at 1, the plain values.
struct PrintOrderBlock {
    DWORD pages;
    DWORD order;
    DWORD word;
};
// The reserved word spells out the gap before the DWORD, so fill sits at offset 8 and the block
// takes 12 bytes.
struct BookletBlock {
    WORD gutter;
    WORD creep;
    WORD signature;
    WORD reserved;
    DWORD fill;
};
static_assert(sizeof(BookletBlock) == 12);
// Used for two calls: with null tables to learn the grid, then with tables of that size to be
// filled.
struct OrderTablesBlock {
    DWORD rows;
    DWORD columns;
    DWORD* first;
    DWORD* second;
};
struct DuplexTextBlock {
    DWORD length;
    DWORD stringId;
    BYTE* text;
};

// The optional parts of the document settings, as the answers gave them.
struct SettingsParts {
    DWORD printOrderWord = 0;
    // Owned here from the moment of allocation, even if the host then refuses to fill them.
    // orderCells stays 0 until both tables are accepted.
    DWORD* orderTables[2] = {};
    DWORD orderCells = 0;
    DWORD duplexTextId = 0;
    BYTE* duplexText = nullptr;
    DWORD duplexTextBytes = 0;
    WORD repeatCount = 0;
    // Frees the buffers on each way out of writeDocumentTail. The struct must not be copied, or
    // both copies would free the same memory.
    ~SettingsParts() {
        for (DWORD* table : orderTables)
            if (table != nullptr) jfHeapFree(table);
        if (duplexText != nullptr) jfHeapFree(duplexText);
    }
};

// The host sees the live DEVMODE with each question. What counts as an answer differs by caller:
// some insist on 1, others take any value but 0.
LONG ask(pscore::PdlPdevPrefix& p, LONG kind, void* block) {
    return renderQuery(p.pHostObject, &p, p.pDevmode, kind, block);
}

// u32 values, little-endian, a stack chunk at a time.
void appendWords(pscore::PdlPdevPrefix& p, const DWORD* words, DWORD count) {
    constexpr DWORD kChunkWords = 256;
    BYTE chunk[kChunkWords * sizeof(DWORD)];
    while (count != 0) {
        // 600 words go out as 256, 256 and 88. A count of 0 writes nothing and never touches the
        // pointer.
        const DWORD n = std::min(count, kChunkWords);
        journal::ByteWriter out(chunk);
        for (DWORD i = 0; i < n; ++i) out(words[i]);
        jfAppend(&p, chunk, n * sizeof(DWORD));
        words += n;
        count -= n;
    }
}

// A page's DEVMODE record comes directly before the entry it belongs to. The count is taken from
// the list and later goes to the host and into the trailer.
void writePageDirectory(pscore::PdlPdevPrefix& p, JfJobState& state, DWORD& pages) {
    pages = 0;
    for (ListNode* node = state.pageListHead; node != nullptr; node = node->next) {
        auto* page = reinterpret_cast<PageNode*>(node);
        if (page->devmode != nullptr) {
            // No fields are kept for restoring, unlike in the header, because this buffer is the
            // page node's and not the live DEVMODE.
            journal::setPlaybackMarker(std::span<BYTE>(page->devmode, page->devmodeBytes));
            jfBeginRecord(&p, journal::kRecordPageDevmode);
            appendScalar(&p, static_cast<WORD>(page->devmodeBytes));
            jfAppend(&p, page->devmode, page->devmodeBytes);
        }
        jfBeginRecord(&p, journal::kRecordPageEntry);
        appendFixed(&p, page->entry);
        ++pages;
    }
}

// Order 5 leaves the choice to the host; only 1 to 4 are accepted, and anything else becomes 1. An
// answer of order 3 with word 7 stores 3 and records the word, while a word of 1 is the default
// and is not written.
void askPrintOrder(pscore::PdlPdevPrefix& p, JobFinishingConfig& c, DWORD pages, SettingsParts& parts) {
    if (c.word(cfg::kPrintOrder) != 5) return;
    PrintOrderBlock block{pages, 1, 1};
    if (ask(p, kQueryPrintOrder, &block) != 1 || block.order < 1 || block.order > 4) {
        c.setWord(cfg::kPrintOrder, 1);
        return;
    }
    c.setWord(cfg::kPrintOrder, static_cast<WORD>(block.order));
    if (block.word != 1) {
        c.setFlag(journal::kFlagPrintOrderFollows, true);
        parts.printOrderWord = block.word;
    }
}

void askBooklet(pscore::PdlPdevPrefix& p, JobFinishingConfig& c) {
    if (c.word(cfg::kBooklet) == 0) return;
    BookletBlock block{};
    const bool answered = ask(p, kQueryBooklet, &block) == 1;
    // A refused question may still have left values in the block, so it is cleared and the booklet
    // words become 0.
    if (!answered) block = {};
    c.setWord(cfg::kBookletGutter, block.gutter);
    c.setWord(cfg::kBookletCreep, block.creep);
    c.setWord(cfg::kBookletSignature, block.signature);
    c.setFlag(journal::kFlagFillSignatures, answered && (block.fill & 1) != 0);
}

// The custom N-up order: both tables of one grid, or the plain order.
void askOrderTables(pscore::PdlPdevPrefix& p, JfJobState& state, SettingsParts& parts) {
    JobFinishingConfig& c = state.config;
    if (!c.hasFlag(journal::kFlagNup) || c.word(cfg::kNupOrder) != kCustomOrder) return;
    OrderTablesBlock block{};
    // Without a usable grid there is no N-up at all: its flags go and the layout falls back to a 1
    // by 1 grid.
    if (ask(p, kQueryOrderTables, &block) == 0 || block.rows == 0 || block.columns == 0) {
        c.setFlag(journal::kFlagNup, false);
        c.setFlag(journal::kFlagBorders, false);
        c.setFlag(journal::kFlagScaledLayout, false);
        c.setWord(cfg::kGridFirst, 1);
        c.setWord(cfg::kGridSecond, 1);
        c.setWord(cfg::kLayoutMode, journal::kLayoutNone);
        return;
    }
    const DWORD rows = block.rows, columns = block.columns;
    // The plain order is set before anything can fail, so each early return below leaves a
    // configuration that promises no tables.
    c.setWord(cfg::kNupOrder, 1);
    // Each side has to fit the configuration's WORD. A grid of 256 by 256 just passes and 257 by
    // 256 is refused, which also keeps the byte count below far from overflowing.
    if (rows > 0xFFFF || columns > 0xFFFF || std::uint64_t{rows} * columns > kMostOrderCells) return;
    const DWORD cells = rows * columns;
    for (DWORD*& table : parts.orderTables) {
        table = static_cast<DWORD*>(jfHeapAlloc(cells * sizeof(DWORD)));
        if (table == nullptr) {
            setStickyError(state, ERROR_OUTOFMEMORY);
            return;
        }
        std::memset(table, 0, cells * sizeof(DWORD));
    }
    block.first = parts.orderTables[0];
    block.second = parts.orderTables[1];
    // The tables were made for the first answer's grid; another grid is no answer.
    if (ask(p, kQueryOrderTables, &block) == 0 || block.rows != rows || block.columns != columns) return;
    c.setWord(cfg::kNupOrder, kCustomOrder);
    c.setWord(cfg::kGridFirst, static_cast<WORD>(rows));
    c.setWord(cfg::kGridSecond, static_cast<WORD>(columns));
    parts.orderCells = cells;
}

// Has to come after askOrderTables, which may have switched N-up off. Any answer but 0 is
// converted; no answer gives the default rule.
void askRotationRule(pscore::PdlPdevPrefix& p, JobFinishingConfig& c) {
    if (!c.hasFlag(journal::kFlagNup) || c.word(cfg::kRuleKind) != 3) return;
    ds::RotationRuleEntry entry{};
    if (ask(p, kQueryLayoutDefaults, &entry) != 0) convertRotationRule(entry, c);
    else defaultRotationRule(c);
}

// The host answers with a string id, when the length is 0, or with the length of a text that a
// second call fetches. Only one of the two is recorded.
void askDuplexText(pscore::PdlPdevPrefix& p, JfJobState& state, SettingsParts& parts) {
    JobFinishingConfig& c = state.config;
    if (!c.hasFlag(journal::kFlagManualDuplex)) return;
    DuplexTextBlock block{};
    if (ask(p, kQueryDuplexText, &block) != 1) return;
    if (block.length == 0) {
        if (block.stringId != 0) {
            c.setFlag(journal::kFlagDuplexTextId, true);
            parts.duplexTextId = block.stringId;
        }
        return;
    }
    if (block.length > kMostDuplexTextBytes) return;
    const DWORD length = block.length;
    BYTE* text = static_cast<BYTE*>(jfHeapAlloc(length));
    if (text == nullptr) {
        setStickyError(state, ERROR_OUTOFMEMORY);
        return;
    }
    std::memset(text, 0, length);
    parts.duplexText = text;
    block = {length, 0, text};
    if (ask(p, kQueryDuplexText, &block) != 1) return;
    c.setFlag(journal::kFlagDuplexTextFollows, true);
    // The length that was allocated, not what the second call left in the block, so the writer
    // can't read past the buffer.
    parts.duplexTextBytes = length;
}

void askRepeat(pscore::PdlPdevPrefix& p, JobFinishingConfig& c, SettingsParts& parts) {
    // Cleared first: a flag left over in the configuration would announce a repeat count that is
    // not written. Counts below 2 repeat nothing and are left out.
    c.setFlag(journal::kFlagRepeatFollows, false);
    if (c.word(cfg::kNupVariant) != 2) return;
    TypedQueryBlock block{sizeof(TypedQueryBlock), kQueryRepeat, 1};
    if (ask(p, kQueryRepeat, &block) != 1 || block.value < 2 || block.value > 0xFFFF) return;
    parts.repeatCount = static_cast<WORD>(block.value);
    c.setFlag(journal::kFlagRepeatFollows, true);
}

// Type 4: the configuration, its optional parts in their order, the covers.
void writeDocumentSettings(pscore::PdlPdevPrefix& p, JfJobState& state, const SettingsParts& parts) {
    // The configuration goes first because its flags and words tell the reader which parts follow.
    // Each test here must match what the questions set, or everything after it is read at the
    // wrong place.
    const JobFinishingConfig& c = state.config;
    jfBeginRecord(&p, journal::kRecordDocumentSettings);
    jfAppend(&p, c.data(), journal::kJobFinishingConfigSize);
    if (c.hasFlag(journal::kFlagPrintOrderFollows)) appendScalar(&p, parts.printOrderWord);
    if (c.hasFlag(journal::kFlagNup) && c.word(cfg::kNupOrder) == kCustomOrder)
        for (const DWORD* table : parts.orderTables) appendWords(p, table, parts.orderCells);
    if (c.hasFlag(journal::kFlagDuplexTextId)) {
        appendScalar(&p, parts.duplexTextId);
    } else if (c.hasFlag(journal::kFlagDuplexTextFollows)) {
        appendScalar(&p, parts.duplexTextBytes);
        jfAppend(&p, parts.duplexText, parts.duplexTextBytes);
    }
    if (c.hasFlag(journal::kFlagRepeatFollows)) appendScalar(&p, parts.repeatCount);
    WORD covers = 0;
    // The count is a WORD, so it stops at 65535, and the loop below writes exactly as many covers
    // as were counted.
    for (const ListNode* node = state.covers; node != nullptr && covers < 0xFFFF; node = node->next) ++covers;
    appendScalar(&p, covers);
    if (covers != 0) appendScalar(&p, journal::kCoverEntryBytes);
    const ListNode* node = state.covers;
    for (WORD i = 0; i < covers; ++i, node = node->next)
        appendFixed(&p, reinterpret_cast<const CoverNode*>(node)->cover);
    freeCovers(state);
}

}  // namespace

bool writeDocumentTail(pscore::PdlPdevPrefix& p, JfJobState& state) noexcept {
    // A page still open is ended first, so that it counts in pagesEnded and has its directory
    // entry completed.
    if (state.pageOpen) endPage(p, state);
    if (state.pagesEnded == 0) {
        freePageList(state);
        return false;
    }
    DWORD sizeTableOffset = 0;
    if (state.bitmapSizeCount != 0 && state.bitmapSizes != nullptr) {
        // Offsets are taken just before their part is written, since each append moves
        // journalOffset on.
        sizeTableOffset = state.journalOffset;
        appendScalar(&p, state.bitmapSizeCount);
        appendWords(p, state.bitmapSizes, state.bitmapSizeCount);
    }
    const DWORD directoryOffset = state.journalOffset;
    DWORD pages = 0;
    writePageDirectory(p, state, pages);

    SettingsParts parts;
    JobFinishingConfig& c = state.config;
    // The questions come after the directory, which supplies the page count, and before the
    // settings record, because the answers change the configuration it writes.
    askPrintOrder(p, c, pages, parts);
    askBooklet(p, c);
    askOrderTables(p, state, parts);
    askRotationRule(p, c);
    askDuplexText(p, state, parts);
    askRepeat(p, c, parts);
    const DWORD settingsOffset = state.journalOffset;
    writeDocumentSettings(p, state, parts);

    // Only a journal without any error is marked complete.
    if (state.stickyError != 0) return false;
    // The trailer stores the total length in 32 bits, its own bytes included, so there must be
    // room for it below 4 GiB.
    if (state.journalOffset > 0xFFFFFFFFu - journal::kTrailerBytes) {
        setStickyError(state, ERROR_ARITHMETIC_OVERFLOW);
        return false;
    }
    const journal::Trailer trailer{journal::kTrailerMagic, pages, settingsOffset, directoryOffset, sizeTableOffset,
                                   state.journalOffset + journal::kTrailerBytes};
    return appendFixed(&p, trailer) == 0;
}

}  // namespace jf
