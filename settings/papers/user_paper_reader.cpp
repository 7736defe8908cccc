/*
 * Holds the process-wide choice of how user papers are read, and the two readers to choose from.
 * readUserPapers is the common entry: it calls the chosen reader and turns a missing reader or an
 * exception into nullopt. cachedUserPapers goes through the dsUpm functions and their cache, keyed
 * by printer name; freshUserPapers reads the data store on every call, using the handle kept in
 * the settings.
 */
#include "settings/user_paper_reader.h"

#include <dx/handles.h>
#include "papers/user_papers.h"
#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "settings/model_services.h"
#include "settings/paper_readers.h"
#include "settings/printer_data_store.h"

#include <array>
#include <atomic>

namespace ds {
namespace {

std::atomic<UserPaperReader> gReader{nullptr};

DWORD modelPaperCount(const ModelRecord& record) { return static_cast<DWORD>(modelPapers(record).size()); }

bool servesUserPapers(const HostObject& host) {
    return host.pModelRecord != nullptr && hasCustomPaper(*host.pModelRecord);
}

}  // namespace

UserPaperReader userPaperReader() noexcept { return gReader.load(); }
void setUserPaperReader(UserPaperReader reader) noexcept { gReader.store(reader); }

std::optional<UserPaperSet> readUserPapers(const HostObject& host, const BYTE* settings) noexcept {
    const UserPaperReader reader = userPaperReader();
    if (reader == nullptr) return std::nullopt;
    try {
        return reader(host, settings);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<UserPaperSet> cachedUserPapers(const HostObject& host, const BYTE* settings) {
    const PrinterContext printer = currentPrinter(host);
    // The cache is keyed by name, so a printer without one has no papers to look up.
    if (!servesUserPapers(host) || printer.printerName == nullptr || printer.printerName[0] == 0) return std::nullopt;
    const BYTE* used = settings != nullptr ? settings : printer.settings;
    const DWORD count = dsUpmCount(&host, used, printer.printerName);
    UserPaperSet set{dsUpmFirstId(&host, used, printer.printerName), {}};
    const DWORD models = modelPaperCount(*host.pModelRecord);
    for (DWORD i = 0; i < count; ++i) {
        std::array<BYTE, kUserPaperRecordSize> record{};
        const bool usable = dsUpmGetRecord(&host, used, printer.printerName, i, record.data());
        // An unusable place is kept as an empty entry, so that place i still stands for first id +
        // i.
        set.papers.push_back(usable ? parseUserPaper(record, models) : std::nullopt);
    }
    return set;
}

std::optional<UserPaperSet> freshUserPapers(const HostObject& host, const BYTE* settings) {
    // The defaults buffer gets no papers here, the same rule papersOf applies for the cached
    // reader.
    if (!servesUserPapers(host) || settings == nullptr || settings == host.pDefaults) return std::nullopt;
    constexpr DWORD handleAt = systemField("hPrinter").offset;
    // A settings buffer too short to hold the hPrinter field is turned away before the load below.
    if (host.iSystemBlockOffset + handleAt + sizeof(DWORD) > host.iSettingsSize) return std::nullopt;
    // The settings hold the handle as a 32-bit slot, which has to be converted back before use.
    const HANDLE printer = dx::handleFromSlot(loadAt<DWORD>(settings, host.iSystemBlockOffset + handleAt));
    const PrinterDataStore* store = printerDataStore();
    if (printer == nullptr || store == nullptr) return std::nullopt;
    std::optional<UserPaperList> papers =
        readStoredUserPapers(*store, printer, kMaxStoredUserPapers, modelPaperCount(*host.pModelRecord));
    if (!papers) return std::nullopt;
    return UserPaperSet{firstUserPaperId(*host.pModelRecord), std::move(*papers)};
}

}  // namespace ds
