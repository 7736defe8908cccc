/*
 * Lets the settings core see a printer's user papers while it converts settings for rendering.
 * Each wrapped slot puts a PaperConversion on the stack, which reads the papers once, links them
 * into a thread-local chain of frames and opens a printer scope. The settings function then runs,
 * and its questions come back through kRenderingPapers, which looks up the frame with the same
 * host and settings buffer. When the wrapper returns, the frame leaves the chain.
 */
#include "user_paper_slots.h"

#include <settings/mapping.h>
#include <settings/merge.h>
#include <settings/model_services.h>
#include <settings/user_paper_reader.h>

#include <optional>

namespace rk {
namespace {

// The papers one conversion sees, read when it starts.
struct PaperFrame {
    const ds::HostObject* host;
    const BYTE* settings;
    ds::UserPaperSet set;
    const PaperFrame* outer;
};

thread_local const PaperFrame* gInnermost = nullptr;

// No papers and a thrown exception both end in an empty set, so the conversion goes on without
// user papers and nothing escapes the noexcept.
ds::UserPaperSet readFor(const ds::HostObject& host, const BYTE* settings) noexcept {
    try {
        if (std::optional<ds::UserPaperSet> set = ds::freshUserPapers(host, settings)) return std::move(*set);
    } catch (...) {
    }
    return ds::UserPaperSet{0, {}};
}

// One paper conversion: its frame and the printer scope that makes the
// settings core ask this module's source for exactly these papers.
class PaperConversion {
public:
    // The frame saves the old gInnermost before the body replaces it, and frame_ is declared ahead
    // of scope_, so the papers are read before the scope opens. Copying is barred because the
    // chain holds frame_'s address.
    PaperConversion(const ds::HostObject& host, BYTE* settings) noexcept
        : frame_{&host, settings, readFor(host, settings), gInnermost}, scope_(host, nullptr, settings) {
        gInnermost = &frame_;
    }
    ~PaperConversion() { gInnermost = frame_.outer; }
    PaperConversion(const PaperConversion&) = delete;
    PaperConversion& operator=(const PaperConversion&) = delete;

private:
    PaperFrame frame_;
    ds::PrinterScope scope_;
};

// Searches from the innermost frame outwards and compares addresses, so a nested conversion of
// another buffer does not hide an outer one.
const ds::UserPaperSet* framePapers(const ds::HostObject& host, const ds::PrinterContext& printer) {
    for (const PaperFrame* f = gInnermost; f != nullptr; f = f->outer)
        if (f->host == &host && f->settings == printer.settings) return &f->set;
    return nullptr;
}

DWORD countPapers(const ds::HostObject& host, const ds::PrinterContext& printer) noexcept {
    const ds::UserPaperSet* set = framePapers(host, printer);
    return set ? static_cast<DWORD>(set->papers.size()) : 0;
}

BOOL getPaper(const ds::HostObject& host, const ds::PrinterContext& printer, DWORD index, ds::OfferedUserPaper& out) {
    const ds::UserPaperSet* set = framePapers(host, printer);
    // An empty entry still counts in countPapers and keeps its index, so later papers keep their
    // ids: with firstId 300, index 2 is 302 even if entry 1 is empty.
    if (set == nullptr || index >= set->papers.size() || !set->papers[index]) return FALSE;
    const ds::UserPaper& paper = *set->papers[index];
    const ds::StoredPaperBlock portrait = paper.block(false);
    // The base index was checked against the model's papers on reading.
    out = ds::OfferedUserPaper{set->firstId + index, paper.name, portrait.width, portrait.length,
                               host.pModelRecord->pPapers[paper.basePaper].paperId};
    return TRUE;
}

constexpr ds::UserPaperSource kRenderingPapers{countPapers, getPaper};

template <LONG (*Map)(const ds::HostObject*, BYTE*) noexcept>
LONG convertingMap(const ds::HostObject* host, BYTE* settings) noexcept {
    // Without a host or buffer there is nothing to read papers for, so the settings function gets
    // the nulls itself.
    if (host == nullptr || settings == nullptr) return Map(host, settings);
    const PaperConversion conversion(*host, settings);
    return Map(host, settings);
}

LONG convertingMerge(const ds::HostObject* host, BYTE* destination, const BYTE* input) noexcept {
    if (host == nullptr || destination == nullptr) return dsMergeDevmode(host, destination, input);
    const PaperConversion conversion(*host, destination);
    return dsMergeDevmode(host, destination, input);
}

template <class F>
ds::HostCallback callback(F f) {
    return reinterpret_cast<ds::HostCallback>(f);
}

}  // namespace

// Must run after the settings callbacks are installed, or they would overwrite the wrappers. The
// wrappers call the ds functions directly, not whatever the slots held before.
void installUserPaperSlots(ds::HostObject& h) noexcept {
    ds::setUserPaperReader(ds::freshUserPapers);
    ds::setUserPaperSource(&kRenderingPapers);
    h.pfnMergeDevmode = callback(convertingMerge);
    h.pfnPublicToPrivate = callback(convertingMap<dsPublicToPrivate>);
    h.pfnPrivateToPublic = callback(convertingMap<dsPrivateToPublic>);
    h.pfnMapPaperSize = callback(convertingMap<dsMapPaperSize>);
    h.pfnMapPaperSource = callback(convertingMap<dsMapPaperSource>);
}

}  // namespace rk
