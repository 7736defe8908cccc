// The job state's life: allocation, the per-job buffers it owns, and what a
// reset moves between two of them.
#include "job/job_state_life.h"

#include "job/journal_file.h"
#include "job/object_caches.h"

#include <finishing/private_heap.h>
#include <win/handleapi.h>

#include <cstring>
#include <new>
#include <utility>

namespace jf {
namespace {

// Takes the pointer by reference and leaves it null, so a second call does nothing. The casts let
// one template serve pointers to const and to any block type.
void freeBlock(auto*& pointer) {
    if (pointer != nullptr) jfHeapFree(const_cast<void*>(static_cast<const void*>(pointer)));
    pointer = nullptr;
}

// Reads next before the node is freed and leaves the head null. It suits nodes that are a single
// block; page nodes own a DEVMODE block too and need freePageList.
void freeList(ListNode*& head) {
    while (head != nullptr) {
        ListNode* next = head->next;
        jfHeapFree(head);
        head = next;
    }
}

}  // namespace

JfJobState* newJobState() noexcept {
    void* memory = jfHeapAlloc(sizeof(JfJobState));
    if (memory == nullptr) return nullptr;
    // The empty braces zero every member, so the lists start empty and freeJobState can take a
    // state at any stage of being filled.
    return new (memory) JfJobState{};
}

void freeJobState(JfJobState*& state) noexcept {
    if (state == nullptr) return;
    JfJobState& s = *state;
    // A journal still being written is unfinished: it never reaches the journal path.
    discardJournalFile(s);
    for (JobDatum& datum : s.data) freeBlock(datum.text);
    // journalPath only borrows the text of its datum, which the loop above has freed, so it is
    // cleared and not freed again.
    s.journalPath = nullptr;
    freeBlock(s.deviceFonts);
    freeBlock(s.embeddedFonts);
    freeList(s.colourTables);
    freeBlock(s.devmodeSnapshot);
    freePageList(s);
    freeBlock(s.bitmapSizes);
    freeBlock(s.outputBuffer);
    freeCaches(s);
    freeBlock(s.lineBuffer);
    freeBlock(s.substitutionBuffer);
    freeBlock(s.captureBuffer);
    freeEarlyEscapes(s);
    freeCovers(s);
    // The state's own block goes last, since s refers to it until here.
    jfHeapFree(state);
    state = nullptr;
}

void freePageList(JfJobState& state) noexcept {
    ListNode* node = state.pageListHead;
    while (node != nullptr) {
        auto* page = reinterpret_cast<PageNode*>(node);
        // Steps on before the page is freed, because the link lies inside the page's block.
        node = node->next;
        freeBlock(page->devmode);
        jfHeapFree(page);
    }
    state.pageListHead = state.pageListTail = nullptr;
}

void freeEarlyEscapes(JfJobState& state) noexcept {
    freeList(state.earlyEscapes);
    // The length is the sum over the list's entries, so it has to return to 0 together with the
    // list.
    state.escapeBlockLength = 0;
}

void freeCovers(JfJobState& state) noexcept { freeList(state.covers); }

void dropColourTables(JfJobState& state) noexcept {
    while (state.colourTables != nullptr) {
        ListNode* next = state.colourTables->next;
        jfHeapFree(state.colourTables);
        state.colourTables = next;
    }
}

bool appendEarlyEscape(JfJobState& state, WORD escape, const void* data, DWORD length, bool raw) noexcept {
    // Counts what the entry will take in the journal: a raw entry is its data alone, any other has
    // an EscapeHead in front.
    const DWORD entryBytes = raw ? length : length + DWORD{journal::fixedSize<journal::EscapeHead>()};
    // All the sums are tested before anything changes, so a refusal leaves the state as it was. A
    // length of 0xFFFFFFFF plus the head wraps to a small number, which the first test catches.
    if (entryBytes < length || entryBytes > 0xFFFFFFFFu - state.escapeBlockLength ||
        length > 0xFFFFFFFFu - sizeof(EarlyEscape))
        return false;
    auto* node = static_cast<EarlyEscape*>(jfHeapAlloc(sizeof(EarlyEscape) + length));
    if (node == nullptr) return false;
    *node = EarlyEscape{{nullptr}, escape, static_cast<BYTE>(raw ? 1 : 0), length};
    if (length != 0) std::memcpy(node->data(), data, length);
    // Walking the links themselves keeps the escapes in recorded order and needs no special case
    // for an empty list.
    ListNode** end = &state.earlyEscapes;
    while (*end != nullptr) end = &(*end)->next;
    *end = &node->link;
    state.escapeBlockLength += entryBytes;
    return true;
}

// The new copy is made before the old text is freed, so a failed allocation keeps the old datum,
// and text may even view the string being replaced. The stored length leaves out the terminator:
// three characters count 6 bytes in a block of 8.
bool setJobDatum(JfJobState& state, JobDatumIndex index, std::u16string_view text) noexcept {
    const std::size_t bytes = text.size() * sizeof(WCHAR);
    if (bytes > 0xFFFFFFFFu - sizeof(WCHAR)) return false;
    auto* copy = static_cast<WCHAR*>(jfHeapAlloc(bytes + sizeof(WCHAR)));
    if (copy == nullptr) return false;
    std::memcpy(copy, text.data(), bytes);
    copy[text.size()] = 0;
    JobDatum& datum = state.data[index];
    freeBlock(datum.text);
    datum = {static_cast<DWORD>(bytes), copy};
    // Refreshed whatever the index, as the text just freed may be the one journalPath pointed at.
    state.journalPath = state.data[kDatumJournalPath].text;
    return true;
}

void clearJobDatum(JfJobState& state, JobDatumIndex index) noexcept {
    JobDatum& datum = state.data[index];
    freeBlock(datum.text);
    datum.bytes = 0;
    state.journalPath = state.data[kDatumJournalPath].text;
}

// Swaps the pointers without copying, so each block keeps exactly one owner. Counts and lengths
// move with their blocks, and journalPath is derived again from the exchanged data.
void exchangeJobData(JfJobState& a, JfJobState& b) noexcept {
    std::swap(a.data, b.data);
    a.journalPath = a.data[kDatumJournalPath].text;
    b.journalPath = b.data[kDatumJournalPath].text;
    std::swap(a.deviceFontCount, b.deviceFontCount);
    std::swap(a.deviceFonts, b.deviceFonts);
    std::swap(a.covers, b.covers);
    std::swap(a.earlyEscapes, b.earlyEscapes);
    std::swap(a.escapeBlockLength, b.escapeBlockLength);
}

// The surface, its device handle, format and palette describe one another and so move as a set.
void exchangeSurfaces(JfJobState& a, JfJobState& b) noexcept {
    std::swap(a.surface, b.surface);
    std::swap(a.hdev, b.hdev);
    std::swap(a.surfaceFormat, b.surfaceFormat);
    std::swap(a.monochromePalette, b.monochromePalette);
    std::swap(a.paletteColours, b.paletteColours);
}

}  // namespace jf
