// The job state's life: allocation, the per-job buffers it owns, and what a
// reset moves between two of them.
#include "job_state_life.h"

#include "object_caches.h"

#include <finishing/private_heap.h>
#include <win/handleapi.h>

#include <cstring>
#include <new>
#include <utility>

namespace jf {
namespace {

void freeBlock(auto*& pointer) {
    if (pointer != nullptr) jfHeapFree(const_cast<void*>(static_cast<const void*>(pointer)));
    pointer = nullptr;
}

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
    return new (memory) JfJobState{};
}

void freeJobState(JfJobState*& state) noexcept {
    if (state == nullptr) return;
    JfJobState& s = *state;
    if (s.journalFile != nullptr) CloseHandle(s.journalFile);
    s.journalFile = nullptr;
    for (JobDatum& datum : s.data) freeBlock(datum.text);
    s.journalPath = nullptr;
    freeBlock(s.deviceFonts);
    freeBlock(s.embeddedFonts);
    freeBlock(s.colourTableCache);
    freeBlock(s.devmodeSnapshot);
    freeList(s.pageListHead);
    s.pageListTail = nullptr;
    freeBlock(s.bitmapSizes);
    freeBlock(s.outputBuffer);
    freeCaches(s);
    freeBlock(s.lineBuffer);
    freeBlock(s.substitutionBuffer);
    freeBlock(s.captureBuffer);
    freeList(s.earlyEscapes);
    freeList(s.covers);
    jfHeapFree(state);
    state = nullptr;
}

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
    state.journalPath = state.data[kDatumJournalPath].text;
    return true;
}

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

void exchangeSurfaces(JfJobState& a, JfJobState& b) noexcept {
    std::swap(a.surface, b.surface);
    std::swap(a.hdev, b.hdev);
    std::swap(a.surfaceFormat, b.surfaceFormat);
    std::swap(a.monochromePalette, b.monochromePalette);
    std::swap(a.paletteColours, b.paletteColours);
}

}  // namespace jf
