/*
 * Keeps each printer's user papers in a process-wide cache and answers the dsUpm calls from it.
 * Most calls go through withPapers, which takes the lock, lets papersOf find or load the entry and
 * runs a small function on it; dsUpmLoad does the same with a handle from the caller. A paper's id
 * is the first user id plus its place in the list, so refused records keep their places. Entries
 * stay as they were loaded until dsUpmFreeAll, so later changes in the store are not seen before
 * then.
 */
#include "papers/user_papers.h"

#include <dx/text.h>
#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "settings/paper_readers.h"
#include "settings/printer_data_store.h"
#include <win/devmode.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace ds {

namespace {

// Answered when no papers can be had, and also the first id of a model without a paper id above
// DMPAPER_USER (256).
constexpr DWORD kNoUserPapersFirstId = 257;

struct PrinterPapers {
    UserPaperList papers;
    DWORD firstId;
    std::vector<DWORD> modelIds;  // the model's paper ids in list order
};

using PrinterKey = std::pair<INT, std::u16string>;  // model index, printer name folded

// Guards loadedPapers. It is held while a printer is read, so two threads cannot load the same
// entry at once.
std::mutex papersLock;
std::map<PrinterKey, PrinterPapers> loadedPapers;

// Printer names compare without case.
std::u16string printerKeyName(LPCWSTR name) {
    std::u16string folded(dx::wideView(name));
    // Folding makes "Office" and "OFFICE" share one entry.
    for (char16_t& c : folded) c = dx::foldUpper(c);
    return folded;
}

std::optional<PrinterPapers> readPrinterPapers(const HostObject& host, HANDLE printer) {
    const ModelRecord& record = *host.pModelRecord;
    const DWORD count = static_cast<DWORD>(modelPapers(record).size());
    const PrinterDataStore* store = printerDataStore();
    if (store == nullptr) return std::nullopt;
    std::optional<UserPaperList> papers = readStoredUserPapers(*store, printer, kUserPaperCapacity, count);
    if (!papers) return std::nullopt;
    PrinterPapers loaded{std::move(*papers), firstUserPaperId(record), {}};
    // The ids are copied so that dsUpmMapPaperId can turn a base paper index into an id from the
    // entry alone.
    for (const PaperRow& row : modelPapers(record)) loaded.modelIds.push_back(row.paperId);
    return loaded;
}

// The printer's papers, loaded on first use; null when they cannot be had.
// The caller holds papersLock.
const PrinterPapers* papersOf(const HostObject* host, const BYTE* settings, LPCWSTR printerName, HANDLE printer) {
    if (host == nullptr || host->pModelRecord == nullptr || printerName == nullptr || printerName[0] == 0) return nullptr;
    // Settings that are missing or are the host's defaults get no papers, even if the printer's
    // entry is already loaded.
    if (settings == nullptr || settings == host->pDefaults) return nullptr;
    if (!hasCustomPaper(*host->pModelRecord)) return nullptr;
    PrinterKey key{host->iModelIndex, printerKeyName(printerName)};
    // On a hit the handle is not used and the store is not asked.
    if (auto it = loadedPapers.find(key); it != loadedPapers.end()) return &it->second;

    const PrinterDataStore* store = printerDataStore();
    HANDLE opened = nullptr;
    // Opened only if the caller brought no handle. If this stays null too, readStoredUserPapers
    // reports a failure.
    if (printer == nullptr && store != nullptr) opened = store->openPrinter(printerName, kPrinterAccessUse);
    std::optional<PrinterPapers> loaded = readPrinterPapers(*host, printer ? printer : opened);
    // Closes only what was opened here; a handle passed in remains the caller's.
    if (opened != nullptr) store->closePrinter(opened);
    // A failed reading is not cached, so the next call tries again. A printer without stored
    // records is cached, as an empty list.
    if (!loaded) return nullptr;
    return &loadedPapers.emplace(std::move(key), std::move(*loaded)).first->second;
}

template <class F>
auto withPapers(const HostObject* host, const BYTE* settings, LPCWSTR printerName, F&& f) noexcept
    -> decltype(f(static_cast<const PrinterPapers*>(nullptr))) {
    try {
        std::lock_guard<std::mutex> lock(papersLock);
        // The entry is valid only under the lock, so the function must copy out what it needs and
        // not keep the pointer.
        return f(papersOf(host, settings, printerName, nullptr));
    } catch (...) {
        // The lock is already released here. Every function passed in has to accept null and give
        // its "no papers" answer for it.
        return f(nullptr);
    }
}

// The usable record in place `index`, else null.
const UserPaper* paperAt(const PrinterPapers* p, DWORD index) {
    // Covers a missing entry, an index past the end and a place whose record was refused.
    if (p == nullptr || index >= p->papers.size() || !p->papers[index]) return nullptr;
    return &*p->papers[index];
}

}  // namespace

// A model takes user papers only if its own list has the custom paper, DMPAPER_USER.
bool hasCustomPaper(const ModelRecord& record) {
    const auto papers = modelPapers(record);
    return std::any_of(papers.begin(), papers.end(), [](const PaperRow& r) { return r.paperId == DMPAPER_USER; });
}

// The last row above 256 in list order decides, which need not be the largest id. A list of 9,
// 256, 258 gives 259; a list with nothing above 256 gives 257.
DWORD firstUserPaperId(const ModelRecord& record) {
    DWORD first = kNoUserPapersFirstId;
    for (const PaperRow& row : modelPapers(record))
        if (row.paperId > DMPAPER_USER) first = row.paperId + 1;
    return first;
}

}  // namespace ds

using ds::PrinterPapers;

// Loads the entry ahead of use. TRUE also covers a printer with no stored papers, since its empty
// list is an entry too.
extern "C" BOOL dsUpmLoad(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName,
                          HANDLE printer) noexcept {
    try {
        std::lock_guard<std::mutex> lock(ds::papersLock);
        return ds::papersOf(host, settings, printerName, printer) != nullptr ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

extern "C" DWORD dsUpmCount(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName) noexcept {
    // Counts places, refused records included, so a caller can walk every index below the count
    // and must expect some to fail.
    return ds::withPapers(host, settings, printerName,
                          [](const PrinterPapers* p) -> DWORD { return p ? static_cast<DWORD>(p->papers.size()) : 0; });
}

extern "C" BOOL dsUpmGetName(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName, DWORD index,
                             LPWSTR destination, DWORD max) noexcept {
    return ds::withPapers(host, settings, printerName, [&](const PrinterPapers* p) -> BOOL {
        const ds::UserPaper* paper = ds::paperAt(p, index);
        if (paper == nullptr || destination == nullptr || max == 0) return FALSE;
        // max counts units including the NUL: a name of 10 units with max 5 is cut to 4 and then
        // terminated.
        const std::size_t n = std::min<std::size_t>(paper->name.size(), max - 1);
        std::copy_n(paper->name.data(), n, destination);
        destination[n] = 0;
        return TRUE;
    });
}

extern "C" BOOL dsUpmGetRecord(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName, DWORD index,
                               BYTE* destination) noexcept {
    return ds::withPapers(host, settings, printerName, [&](const PrinterPapers* p) -> BOOL {
        const ds::UserPaper* paper = ds::paperAt(p, index);
        if (paper == nullptr || destination == nullptr) return FALSE;
        std::memcpy(destination, paper->bytes.data(), ds::kUserPaperRecordSize);
        // The id is written over whatever the stored record holds there, because it depends on the
        // model and on the place in the list.
        ds::storeAt<DWORD>(destination, ds::upm_layout::kPaperId, p->firstId + index);
        return TRUE;
    });
}

extern "C" DWORD dsUpmMapPaperId(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName,
                                 DWORD value) noexcept {
    return ds::withPapers(host, settings, printerName, [&](const PrinterPapers* p) -> DWORD {
        // Ids below the first user id are returned unchanged, which also keeps the subtraction
        // below from wrapping. With a first id of 259, value 260 is place 1 and becomes the model
        // id of that record's base paper.
        if (p == nullptr || value < p->firstId) return value;
        const ds::UserPaper* paper = ds::paperAt(p, value - p->firstId);
        return paper ? p->modelIds[paper->basePaper] : value;  // the base index was checked on reading
    });
}

extern "C" DWORD dsUpmFirstId(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName) noexcept {
    return ds::withPapers(host, settings, printerName,
                          [](const PrinterPapers* p) -> DWORD { return p ? p->firstId : ds::kNoUserPapersFirstId; });
}

extern "C" BOOL dsUpmGetBlock(const ds::HostObject* host, const BYTE* settings, LPCWSTR printerName, DWORD index,
                              ds::SizeBlock* destination) noexcept {
    return ds::withPapers(host, settings, printerName, [&](const PrinterPapers* p) -> BOOL {
        const ds::UserPaper* paper = ds::paperAt(p, index);
        if (paper == nullptr || destination == nullptr) return FALSE;
        constexpr DWORD orientationAt = ds::devmodeField("dmOrientation").offset;
        // settings cannot be null here: papersOf gives no entry for null settings, so the test
        // above has already returned.
        const bool landscape = ds::loadAt<SHORT>(settings, orientationAt) == 2;
        *destination = ds::toModelSizeBlock(paper->block(landscape));
        return TRUE;
    });
}

// Drops the entries of all printers; the next call for a printer reads its records again.
extern "C" void dsUpmFreeAll() noexcept {
    std::lock_guard<std::mutex> lock(ds::papersLock);
    ds::loadedPapers.clear();
}

extern "C" BOOL dsUpmFilePath(LPWSTR destination, DWORD capacity, LPCWSTR name) noexcept {
    if (destination == nullptr || capacity == 0 || name == nullptr) return FALSE;
    try {
        std::optional<std::u16string> path = ds::userPaperFilePath(dx::wideView(name));
        // The path needs one unit more for its NUL. Unlike a name, it is never shortened, since a
        // cut path would name another file.
        if (!path || path->size() >= capacity) return FALSE;
        std::copy(path->begin(), path->end(), destination);
        destination[path->size()] = 0;
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}
