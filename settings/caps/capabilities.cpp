/*
 * Answers the Windows device capability queries for a printer from its model record and its
 * current settings. DrvDeviceCapabilities obtains a host through the registered services, fills a
 * settings buffer, lays the caller's own paper sizes over it and passes both to
 * deviceCapabilities, which picks the answer by index. List answers run through a Writer that only
 * counts when there is no output, so a caller can ask for the count first and fetch the entries
 * afterwards. An answer of -1 means that the capability is not offered or the query failed.
 * setCapabilityServices has to run before the first query, or each one gets -1.
 */
#include "settings/capabilities.h"

#include <dx/function_table.h>

#include "devmode/value_lists.h"
#include "settings/bytes.h"
#include "settings/model_services.h"
#include "settings/printer_memory.h"
#include "settings/setting_codes.h"
#include <win/devmode.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace ds {
namespace {

// These three codes are shared: dmFields gates many answers, and the paper sizes are written by
// takePaperSizes and read back by papers.
constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kPaperWidth = devmodeCode("dmPaperWidth");
constexpr DWORD kPaperLength = devmodeCode("dmPaperLength");

// The numbers are the indexes Windows passes in and come from position alone, counted up from 1:
// DC_PAPERNAMES is 16, DC_NUP is 33. A name inserted or removed in the middle would shift all that
// follow.
enum Capability : WORD {
    DC_FIELDS = 1, DC_PAPERS, DC_PAPERSIZE, DC_MINEXTENT, DC_MAXEXTENT, DC_BINS, DC_DUPLEX, DC_SIZE, DC_EXTRA,
    DC_VERSION, DC_DRIVER, DC_BINNAMES, DC_ENUMRESOLUTIONS, DC_FILEDEPENDENCIES, DC_TRUETYPE, DC_PAPERNAMES,
    DC_ORIENTATION, DC_COPIES, DC_BINADJUST, DC_EMF_COMPLIANT, DC_DATATYPE_PRODUCED, DC_COLLATE,
    DC_MANUFACTURER, DC_MODEL, DC_PERSONALITY, DC_PRINTRATE, DC_PRINTRATEUNIT, DC_PRINTERMEM, DC_MEDIAREADY,
    DC_STAPLE, DC_PRINTRATEPPM, DC_COLORDEVICE, DC_NUP,
};

// Characters of one name entry.
constexpr DWORD kBinNameChars = 24;
constexpr DWORD kLongNameChars = 64;
constexpr DWORD kPersonalityChars = 32;
// Upper bound for each walk over a model table, whatever count the record gives.
constexpr int kMaxRows = 256;

// Writes entries one after another; without an output it only counts.
class Writer {
public:
    // The Writer knows no buffer size: the caller must provide count times capabilityEntrySize
    // bytes. A null pointer selects counting.
    explicit Writer(BYTE* out) : out_(out) {}
    LONG count() const { return count_; }
    template <class T>
    void value(T v) {
        if (out_) storeAt<T>(out_, at_, v);
        at_ += sizeof(T);
        ++count_;
    }
    // One entry made of two LONGs, the layout of a POINT, so the count rises by one and the
    // position by eight.
    void point(LONG x, LONG y) {
        if (out_) {
            storeAt<LONG>(out_, at_, x);
            storeAt<LONG>(out_, at_ + 4, y);
        }
        at_ += 8;
        ++count_;
    }
    void name(std::u16string_view text, DWORD chars) {
        if (out_) {
            // The whole entry is cleared first, so a short name is padded with zeros. A name that
            // fills all its characters has no terminator; readers must go by the entry width.
            std::memset(out_ + at_, 0, chars * sizeof(WCHAR));
            std::memcpy(out_ + at_, text.data(), std::min<std::size_t>(text.size(), chars) * sizeof(WCHAR));
        }
        at_ += chars * sizeof(WCHAR);
        ++count_;
    }

private:
    BYTE* out_;
    DWORD at_ = 0;
    LONG count_ = 0;
};

bool holds(const HostObject& h, const RuleProgram* rule, const SettingsView& b) {
    return ruleHolds(h, rule, b, kPrivateToPublic);
}
LONG ruleValue(const HostObject& h, const RuleProgram* rule, const SettingsView& b) {
    return dsEvalRule(&h, rule, b.data(), nullptr, kPrivateToPublic);
}
// With a rule, any result but 0 holds; without one, only the value 1 does, so a plain 2 counts as
// no.
bool conditionHolds(const HostObject& h, const RuleOrValue& c, const SettingsView& b) {
    return c.rule ? ruleValue(h, c.rule, b) != 0 : c.value == 1;
}
bool hasField(const SettingsView& b, DWORD flag) { return (static_cast<DWORD>(b.read32(kFields)) & flag) != 0; }

// Model sizes in 0.1 mm for the extents.
LONG extentTenthMm(LONG v) { return (v * 25400 / 300 + 50) / 100; }
// Height goes into the high word and width into the low word, each masked so that neither spills
// into the other. Model sizes are in 1/300 inch: a height of 1748 gives 1748 * 25400 / 300 =
// 147997, and (147997 + 50) / 100 = 1480, that is 148.0 mm.
LONG packExtent(const Extent& e) {
    return static_cast<LONG>((static_cast<DWORD>(extentTenthMm(e.height)) & 0xffff) << 16 |
                             (static_cast<DWORD>(extentTenthMm(e.width)) & 0xffff));
}

template <class F>
void forAvailablePapers(const HostObject& h, const SettingsView& b, F each) {
    // The record is used without a null check here and in the functions below;
    // DrvDeviceCapabilities tests it before it calls deviceCapabilities.
    const ModelRecord& r = *h.pModelRecord;
    for (LONG i = 0; r.pPapers && i < r.iPaperCount && i < kMaxRows; ++i)
        if (holds(h, r.pPapers[i].availability, b)) each(r.pPapers[i]);
}

template <class F>
void forAvailableTrays(const HostObject& h, const SettingsView& b, F each) {
    const ModelRecord& r = *h.pModelRecord;
    // Availability is asked by tray index, not through a rule in the row as for papers.
    for (LONG i = 0; i < trayCount(r) && i < kMaxRows; ++i)
        if (trayAvailable(h, b, i, kPrivateToPublic)) each(r.pTrays[i]);
}

LONG papers(const HostObject& h, const SettingsView& b, Writer& w, WORD index) {
    if (!hasField(b, DM_PAPERSIZE)) return -1;
    // Ids, sizes and names come from the same walk in the same order, so entry n of one list
    // describes the same paper as entry n of the other two. A change to the selection must hold
    // for all three.
    forAvailablePapers(h, b, [&](const PaperRow& p) {
        if (index == DC_PAPERS) w.value<WORD>(static_cast<WORD>(p.paperId));
        else if (index == DC_PAPERNAMES) w.name(loadModelString(h, p.nameStringId, kLongNameChars + 1), kLongNameChars);
        else if (p.paperId == DMPAPER_USER) w.point(b.read16(kPaperWidth), b.read16(kPaperLength));
        else w.point(toTenthMm(p.portrait->paperWidth), toTenthMm(p.portrait->paperHeight));
    });
    // The place of a record that cannot be used names no paper: it is left out.
    for (DWORD n = 0, count = userPaperCount(h); n < count; ++n) {
        OfferedUserPaper u;
        // The skip does not depend on the index or the output, so the counting call and the
        // writing call still agree.
        if (!userPaper(h, n, u)) continue;
        if (index == DC_PAPERS) w.value<WORD>(static_cast<WORD>(u.id));
        else if (index == DC_PAPERNAMES) w.name(u.name, kLongNameChars);
        else w.point(toTenthMm(u.width), toTenthMm(u.height));
    }
    return w.count();
}

// As with papers, ids and names share one walk, so both lists have the same order and length.
LONG trays(const HostObject& h, const SettingsView& b, Writer& w, bool names) {
    if (!hasField(b, DM_DEFAULTSOURCE)) return -1;
    forAvailableTrays(h, b, [&](const TrayRow& t) {
        if (names) w.name(loadModelString(h, t.nameStringId, kBinNameChars + 1), kBinNameChars);
        else w.value<WORD>(static_cast<WORD>(t.binId));
    });
    return w.count();
}

LONG resolutions(const HostObject& h, const SettingsView& b, Writer& w) {
    const ModelRecord& r = *h.pModelRecord;
    // Either of the two flags is enough to offer the list.
    if (!hasField(b, DM_PRINTQUALITY) && !hasField(b, DM_YRESOLUTION)) return -1;
    for (LONG i = 0; r.pResolutions && i < r.iResolutionCount && i < kMaxRows; ++i)
        if (holds(h, r.pResolutions[i].availability, b)) w.point(r.pResolutions[i].xDpi, r.pResolutions[i].yDpi);
    // An empty list is reported as -1 here and for personalities, while papers and trays return 0.
    return w.count() == 0 ? -1 : w.count();
}

LONG dependentFiles(const HostObject& h, Writer& w) {
    const ModelRecord& r = *h.pModelRecord;
    for (LONG i = 0; r.pDependentFiles && i < r.iDependentFileCount && i < kMaxRows; ++i) {
        const WCHAR* file = r.pDependentFiles[i].fileName;
        // Rows with a null or empty name take no entry and are not counted.
        if (file && *file) w.name(file, kLongNameChars);
    }
    return w.count();
}

// Without its dmFields flag duplex answers 0, while collate answers -1. With the flag, a rule's
// result is passed on as it is, and a row without a rule counts as 1.
LONG offeredValue(const HostObject& h, const SettingsView& b, DWORD flag, const Availability& a) {
    if (!hasField(b, flag)) return flag == DM_DUPLEX ? 0 : -1;
    if (a.available == 0) return 0;
    return a.rule ? ruleValue(h, a.rule, b) : 1;
}

LONG datatypes(const HostObject& h, Writer& w) {
    const ModelRecord& r = *h.pModelRecord;
    // The list ends at the count or at the first null name, whichever comes first.
    for (LONG i = 0; r.pDatatypes && i < r.iDatatypeCount && i < kMaxRows && r.pDatatypes[i].name; ++i)
        w.name(r.pDatatypes[i].name, kLongNameChars);
    return w.count();
}

LONG personalities(const HostObject& h, const SettingsView& b, Writer& w) {
    const ModelRecord& r = *h.pModelRecord;
    for (LONG i = 0; r.pPersonalities && i < r.iPersonalityCount && i < kMaxRows; ++i) {
        const PersonalityRow& p = r.pPersonalities[i];
        // The name is searched for its end within 32 characters only, so one that fills its field
        // needs no terminator.
        if (conditionHolds(h, p.condition, b))
            w.name(std::u16string_view(p.name, std::find(p.name, p.name + kPersonalityChars, u'\0') - p.name), kPersonalityChars);
    }
    return w.count() == 0 ? -1 : w.count();
}

// The member pointer selects which figure to return, so rate, unit and pages per minute share the
// same condition.
LONG printRate(const HostObject& h, const SettingsView& b, LONG PrintRate::*word) {
    const PrintRate* rate = h.pModelRecord->pPrintRate;
    return rate && conditionHolds(h, rate->condition, b) ? rate->*word : -1;
}

LONG mediaReady(const HostObject& h, const SettingsView& b, Writer& w) {
    const ModelRecord& r = *h.pModelRecord;
    if (!conditionHolds(h, r.mediaReady, b)) return -1;
    // Only the model's papers are named; user papers, which papers() appends, do not appear, and
    // dmFields is not consulted.
    forAvailablePapers(h, b, [&](const PaperRow& p) { w.name(loadModelString(h, p.nameStringId, kLongNameChars + 1), kLongNameChars); });
    return w.count();
}

// A value or rule answering 1 or 2, mapped to the capability's answer.
LONG oneOrTwo(const HostObject& h, const SettingsView& b, const RuleOrValue& v, LONG forOne, LONG forTwo, LONG forZero) {
    // For staple, 1 gives 1 and 2 gives 0; for colour, 1 gives 0 and 2 gives 1. A plain 0 gives
    // forZero, whereas a rule that answers 0 gives -1.
    const LONG x = v.rule ? ruleValue(h, v.rule, b) : v.value;
    if (x == 1) return forOne;
    if (x == 2) return forTwo;
    return v.rule ? -1 : (x == 0 ? forZero : -1);
}

// The printer memory in KB, by the model's printer class, from the memory
// table indexed by iPrinterMemory.
LONG printerMemory(const HostObject& h, const SettingsView& b) {
    const RuleOrValue& offered = h.pModelRecord->printerMemory;
    // Without a rule the value must be 0 for the memory to be reported, the reverse of
    // conditionHolds, so that helper cannot be used here.
    if (offered.rule ? !holds(h, offered.rule, b) : offered.value != 0) return -1;
    const LONG m = b.read32(printerCode("iPrinterMemory"));
    const PrinterMemoryTable& table = kPrinterMemory;
    // The sign is tested before the cast, since -1 as a DWORD would be a huge index.
    const bool inTable = m >= 0 && static_cast<DWORD>(m) < table.count;
    // Classes 1 to 4 look the setting up in the table and answer 0 when it lies outside. Classes
    // not listed take the setting itself as the amount: 8 gives 8 * 1024 = 8192.
    switch (h.pModelRecord->iPrinterClass) {
    case 4: return inTable ? table.bytes[m] / 1024 : 0;
    case 1: case 2: case 3: return inTable ? table.bytes[m] * 1024 : 0;
    case 6: return 0;  // the record has no second memory table
    default: return m * 1024;
    }
}

LONG nup(const HostObject& h, const SettingsView& b, Writer& w) {
    const ModelRecord& r = *h.pModelRecord;
    // The end marker stops the walk even when the count would allow more rows.
    for (LONG i = 0; r.pNupList && i < r.iNupCount && i < kMaxRows && r.pNupList[i].value != kListEnd; ++i)
        if (holds(h, r.pNupList[i].rule, b)) w.value<LONG>(r.pNupList[i].value);
    return w.count();
}

}  // namespace

// Bytes per entry, which must match what the Writer stores for that index: a WORD is 2, a point 8,
// a bin name 24 * 2 = 48. 0 means that the answer is the return value alone and the output is not
// used.
DWORD capabilityEntrySize(WORD index) {
    switch (index) {
    case DC_PAPERS: case DC_BINS: return 2;
    case DC_PAPERSIZE: case DC_ENUMRESOLUTIONS: return 8;
    case DC_BINNAMES: return kBinNameChars * 2;
    case DC_PERSONALITY: return kPersonalityChars * 2;
    case DC_FILEDEPENDENCIES: case DC_PAPERNAMES: case DC_DATATYPE_PRODUCED: case DC_MEDIAREADY: return kLongNameChars * 2;
    case DC_NUP: return 4;
    default: return 0;
    }
}

LONG deviceCapabilities(const HostObject& h, const SettingsView& b, WORD index, BYTE* output) {
    const ModelRecord& r = *h.pModelRecord;
    // Only the list capabilities touch the Writer; the others ignore output.
    Writer w(output);
    switch (index) {
    case DC_FIELDS: return b.read32(kFields);
    case DC_PAPERS: case DC_PAPERSIZE: case DC_PAPERNAMES: return papers(h, b, w, index);
    case DC_MINEXTENT: return packExtent(r.smallestPaper);
    case DC_MAXEXTENT: return packExtent(r.largestPaper);
    case DC_BINS: return trays(h, b, w, false);
    case DC_BINNAMES: return trays(h, b, w, true);
    case DC_DUPLEX: return offeredValue(h, b, DM_DUPLEX, r.duplex);
    case DC_SIZE: return b.read16(devmodeCode("dmSize"));
    case DC_EXTRA: return b.read16(devmodeCode("dmDriverExtra"));
    case DC_VERSION: return b.read16(devmodeCode("dmSpecVersion"));
    case DC_DRIVER: return b.read16(devmodeCode("dmDriverVersion"));
    case DC_ENUMRESOLUTIONS: return resolutions(h, b, w);
    case DC_FILEDEPENDENCIES: return dependentFiles(h, w);
    // A model with no TrueType capability bits answers -1, not 0.
    case DC_TRUETYPE: return !hasField(b, DM_TTOPTION) || r.wTrueTypeCaps == 0 ? -1 : r.wTrueTypeCaps;
    case DC_ORIENTATION: return r.wLandscapeRotation;
    case DC_COPIES: return hasField(b, DM_COPIES) ? copiesLimit(h, b) : -1;
    case DC_BINADJUST: return r.iBinAdjustment;
    case DC_EMF_COMPLIANT: return r.iEmfCompliant;
    case DC_DATATYPE_PRODUCED: return datatypes(h, w);
    case DC_COLLATE: return offeredValue(h, b, DM_COLLATE, r.collate);
    case DC_PERSONALITY: return personalities(h, b, w);
    case DC_PRINTRATE: return printRate(h, b, &PrintRate::printRate);
    case DC_PRINTRATEUNIT: return printRate(h, b, &PrintRate::rateUnit);
    case DC_PRINTRATEPPM: return printRate(h, b, &PrintRate::pagesPerMinute);
    case DC_PRINTERMEM: return printerMemory(h, b);
    case DC_MEDIAREADY: return mediaReady(h, b, w);
    case DC_STAPLE: return oneOrTwo(h, b, r.staple, 1, 0, -1);
    case DC_COLORDEVICE: return hasField(b, DM_COLOR) ? oneOrTwo(h, b, r.colourDevice, 0, 1, -1) : -1;
    case DC_NUP: return nup(h, b, w);
    default: return -1;  // DC_MANUFACTURER, DC_MODEL and unknown indexes
    }
}

namespace {
// Holds a pointer and no copy, so the services must stay alive as long as they are registered.
std::atomic<const CapabilityServices*> gServices{nullptr};

// A DEVMODE's own paper sizes, clamped to the model's extents, from any
// DEVMODE of at least 220 bytes; a field counts only when its public part
// reaches it, as an earlier, shorter one may not.
void takePaperSizes(const HostObject& h, const SettingsView& b, const DEVMODEW& dm) {
    // Both sizes are WORDs, but the sum is formed as int and cannot wrap at 65536.
    if (dm.dmSize + dm.dmDriverExtra < kPublicDevmodeSize) return;
    const ModelRecord& r = *h.pModelRecord;
    // std::clamp needs low <= high, so the limits are put in order first. With extents of 984 and
    // 2970, a width of 500 becomes 984.
    auto clampTo = [](LONG v, LONG low, LONG high) { return std::clamp(v, std::min(low, high), std::max(low, high)); };
    auto carries = [&](PlacedField f) { return dm.dmSize >= f.offset + f.size; };
    constexpr PlacedField kFieldsAt = devmodeField("dmFields"), kWidthAt = devmodeField("dmPaperWidth"),
                          kLengthAt = devmodeField("dmPaperLength");
    // dmFields itself must lie within the public part before its flags can be read.
    if (!carries(kFieldsAt)) return;
    if ((dm.dmFields & DM_PAPERWIDTH) && carries(kWidthAt))
        b.write16(kPaperWidth, static_cast<WORD>(clampTo(dm.dmPaperWidth, extentTenthMm(r.smallestPaper.width), extentTenthMm(r.largestPaper.width))));
    if ((dm.dmFields & DM_PAPERLENGTH) && carries(kLengthAt))
        b.write16(kPaperLength, static_cast<WORD>(clampTo(dm.dmPaperLength, extentTenthMm(r.smallestPaper.height), extentTenthMm(r.largestPaper.height))));
}
}  // namespace

void setCapabilityServices(const CapabilityServices* services) noexcept {
    // Null is allowed and withdraws the services; a table is checked for its three entries before
    // it is stored.
    if (services) {
        const CapabilityServices& s = *services;
        dx::requireEntries("capability services", s, s.hostFor, s.releaseHost, s.fetchSettings);
    }
    gServices.store(services);
}

}  // namespace ds

extern "C" DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD index, void* output,
                                       DEVMODEW* devmode) noexcept {
    // Loaded once, so that host, settings and release all come from the same services even if
    // another set is registered meanwhile.
    const ds::CapabilityServices* s = ds::gServices.load();
    // The return type is DWORD, so -1 reaches the caller as 0xffffffff.
    if (deviceName == nullptr || s == nullptr) return -1;
    const ds::HostObject* host = s->hostFor(printer, deviceName, devmode);
    if (host == nullptr) return -1;
    LONG answer = -1;
    try {
        if (host->pModelRecord != nullptr) {
            // The buffer starts zeroed and has the size the host asks for. An allocation failure
            // lands in the catch below, so the host is still released.
            std::vector<BYTE> settings(host->iSettingsSize, 0);
            const ds::PrinterScope scope(*host, deviceName, settings.data());
            if (s->fetchSettings(host, printer, settings.data(), deviceName, devmode)) {
                const ds::SettingsView view = ds::hostView(*host, settings.data());
                // This must come after fetchSettings, so that the caller's sizes replace the
                // fetched ones, and before the query, which reports them for the custom paper.
                if (devmode != nullptr) ds::takePaperSizes(*host, view, *devmode);
                answer = ds::deviceCapabilities(*host, view, index, static_cast<BYTE*>(output));
            }
        }
    } catch (...) {
        answer = -1;
    }
    // Reached on every path once a host was obtained. The buffer and the scope, which refer to the
    // host's use, are already gone at this point.
    s->releaseHost(host);
    return answer;
}
