// Pages of the journal: the lazy opening at a page's first record and the
// page end with its directory entry.
#include "job/build_config.h"
#include "job/job_state_life.h"
#include "job/document_recording.h"
#include "job/finishing_settings.h"
#include "job/journal_output.h"
#include "job/page_actions.h"
#include "job/pdev_access.h"

#include <finishing/private_heap.h>
#include <settings/bytes.h>
#include <win/devmode.h>

#include <cstddef>

namespace jf {
namespace {

namespace cfg = journal::cfg;

constexpr LONG kQueryBookletPaper = 24;
// The remap list ends with paper 0xffff; model data is trusted no further than this.
constexpr int kMostRemapEntries = 4096;

const ds::PageActionItem* pageActions(const ds::HostObject* host, bool atEnd) {
    const ds::FinishingModelTable* table = finishingModel(host);
    if (table == nullptr) return nullptr;
    return atEnd ? table->pageEndActions : table->pageStartActions;
}

const ds::PaperRemapEntry* remapEntry(const ds::FinishingModelTable& table, WORD paper, WORD orientation) {
    if (table.paperRemap == nullptr) return nullptr;
    for (int i = 0; i < kMostRemapEntries && table.paperRemap[i].paper != 0xFFFF; ++i)
        if (table.paperRemap[i].paper == paper && table.paperRemap[i].orientation == orientation)
            return &table.paperRemap[i];
    return nullptr;
}

// Whether the host asks for the page paper on a scaled booklet page.
bool bookletTakesPagePaper(pscore::PdlPdevPrefix& p) {
    TypedQueryBlock block{sizeof(TypedQueryBlock), kQueryBookletPaper, 0};
    return renderQuery(p.pHostObject, &p, p.pDevmode, kQueryBookletPaper, &block) == 1 && block.value != 0;
}

// The page's paper and orientation as the player is to lay them out.
void adjustPaper(pscore::PdlPdevPrefix& p, const JfJobState& state, journal::PageEntry& entry) {
    const ds::FinishingModelTable* table = finishingModel(p.pHostObject);
    if (table == nullptr) return;
    const FinishingSettings settings(*p.pHostObject, *table, p.pDevmode);
    const journal::JobFinishingConfig& c = state.config;
    const WORD layoutMode = c.word(cfg::kLayoutMode);
    if (c.word(cfg::kBooklet) == 0) {
        if (layoutMode == journal::kLayoutFitToPage || layoutMode == journal::kLayoutFitToPaper || layoutMode == 8 ||
            layoutMode == journal::kLayoutLast)
            entry.paperSize = settings.pagePaper(layoutMode);
        return;
    }
    const bool scaled = c.hasFlag(journal::kFlagScaledLayout);
    WORD paper = entry.paperSize, orientation = entry.orientation;
    if (const ds::PaperRemapEntry* remap = remapEntry(*table, paper, orientation)) {
        paper = remap->newPaper;
        orientation = remap->newOrientation;
    } else if (scaled) {
        if (orientation == DMORIENT_PORTRAIT) orientation = DMORIENT_LANDSCAPE;
        else if (orientation == DMORIENT_LANDSCAPE) orientation = DMORIENT_PORTRAIT;
    } else {
        return;
    }
    entry.paperSize = scaled && bookletTakesPagePaper(p) ? settings.pagePaper(layoutMode) : paper;
    entry.orientation = orientation;
}

PageNode* currentPage(JfJobState& state) { return reinterpret_cast<PageNode*>(state.pageListTail); }

}  // namespace

LONG openPage(pscore::PdlPdevPrefix& p, JfJobState& state) noexcept {
    auto* page = static_cast<PageNode*>(jfHeapAlloc(sizeof(PageNode)));
    if (page == nullptr) {
        setStickyError(state, ERROR_OUTOFMEMORY);
        return kPageNodeMissing;
    }
    *page = PageNode{};
    page->entry.firstRecord = state.journalOffset;
    page->devmode = state.devmodeSnapshot;
    page->devmodeBytes = state.devmodeSnapshotBytes;
    state.devmodeSnapshot = nullptr;
    state.devmodeSnapshotBytes = 0;
    if (state.pageListTail != nullptr) state.pageListTail->next = &page->link;
    else state.pageListHead = &page->link;
    state.pageListTail = &page->link;
    state.pageOpen = 1;
    runPageActions(p, pageActions(p.pHostObject, false));
    return 0;
}

DWORD endPage(pscore::PdlPdevPrefix& p, JfJobState& state) noexcept {
    // A page with no record yet opens here, so that its type 5 is its first
    // record and its opening actions run before its closing ones.
    if (!state.pageOpen && (state.flags & kDocumentRunning) && state.stickyError == 0) openPage(p, state);
    // Without a node (it could not be allocated) the sticky error is set and no tail follows.
    PageNode* page = state.pageOpen ? currentPage(state) : nullptr;
    runPageActions(p, pageActions(p.pHostObject, true));
    ++p.iPageCount;
    dropColourTables(state);
    jfBeginRecord(&p, journal::kRecordEndPage);
    ++state.pagesEnded;
    state.pageOpen = 0;
    if (page != nullptr) {
        journal::PageEntry& entry = page->entry;
        entry.pageNumber = static_cast<WORD>(state.pagesEnded);
        entry.pageBytes = state.journalOffset - entry.firstRecord;
        entry.paperSize = ds::loadAt<WORD>(p.pDevmode, offsetof(DEVMODEW, dmPaperSize));
        entry.orientation = ds::loadAt<WORD>(p.pDevmode, offsetof(DEVMODEW, dmOrientation));
        adjustPaper(p, state, entry);
    }
    return jfFlush(&p);
}

}  // namespace jf
