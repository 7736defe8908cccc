/*
 * Answers questions about user papers, which the stored records describe and which follow the
 * model's own papers in the paper list. dsDriverQuery checks its arguments and dispatches on the
 * kind; both answers read the papers afresh through readUserPapers and turn an id or a list index
 * into a place in that set. dsGetPaperRecord serves model rows directly and sends higher indices
 * through the same record query, with the caller's scratch as destination. Nothing is kept between
 * calls.
 */
#include "papers/driver_query.h"

#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "settings/user_paper_reader.h"

namespace ds {
namespace {

constexpr DWORD kPaperSizeAt = devmodeField("dmPaperSize").offset;
constexpr DWORD kOrientationAt = devmodeField("dmOrientation").offset;
constexpr DWORD kPaperIndexAt = devmodeField("iPaperSize").offset;
constexpr SHORT kLandscape = 2;

LONG modelPaperCount(const HostObject& host) { return static_cast<LONG>(modelPapers(*host.pModelRecord).size()); }

// The usable paper in place `index`, else null.
const UserPaper* userPaperAt(const UserPaperSet& set, LONG index) {
    // The sign test must come before the cast, which would turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= set.papers.size()) return nullptr;
    const std::optional<UserPaper>& paper = set.papers[static_cast<std::size_t>(index)];
    return paper ? &*paper : nullptr;
}

LONG answerBlock(const HostObject& host, BYTE* settings, SizeBlock* destination) {
    if (settings == nullptr || destination == nullptr) return 0;
    const DWORD id = loadAt<WORD>(settings, kPaperSizeAt);
    const std::optional<UserPaperSet> set = readUserPapers(host, settings);
    // The ids are unsigned, so a smaller id has to leave before the subtraction below. With a
    // first id of 259, id 260 gives place 1.
    if (!set || id < set->firstId) return 0;
    const UserPaper* paper = userPaperAt(*set, static_cast<LONG>(id - set->firstId));
    if (paper == nullptr) return 0;
    *destination = toModelSizeBlock(paper->block(loadAt<SHORT>(settings, kOrientationAt) == kLandscape));
    return 1;
}

// The row of a user paper: its id, no string, its two blocks, the envelope
// byte low and the unit byte (1 mm, 2 inch) in the second byte, no rules.
LONG answerRecord(const HostObject& host, BYTE* settings, LONG paperIndex, PaperRow* record) {
    if (settings == nullptr || record == nullptr || record->portrait == nullptr || record->landscape == nullptr) return 0;
    const std::optional<UserPaperSet> set = readUserPapers(host, settings);
    if (!set) return 0;
    // With 20 model papers, index 21 is place 1, and a model index comes out negative and is
    // refused by userPaperAt.
    const LONG n = paperIndex - modelPaperCount(host);
    const UserPaper* paper = userPaperAt(*set, n);
    if (paper == nullptr) return 0;
    record->paperId = set->firstId + static_cast<DWORD>(n);
    record->nameStringId = 0;
    // The caller owns both buffers; the row only names them read-only.
    *const_cast<SizeBlock*>(record->portrait) = toModelSizeBlock(paper->block(false));
    *const_cast<SizeBlock*>(record->landscape) = toModelSizeBlock(paper->block(true));
    // An envelope measured in inches gives 1 | 2 << 8 = 0x201.
    record->flags = DWORD{paper->bytes[upm_layout::kQueryByte1]} | DWORD{paper->bytes[upm_layout::kQueryByte2]} << 8;
    static_assert(kPaperMetric == 1u << 8 && kPaperInch == 2u << 8 && kPaperEnvelope == 1u);
    record->secondCondition = nullptr;
    record->availability = nullptr;
    return 1;
}

LONG driverQuery(const HostObject& host, BYTE* settings, LONG kind, void* block) {
    switch (kind) {
    case kQueryUserPaperBlock: {
        auto* q = static_cast<UserPaperBlockQuery*>(block);
        return answerBlock(host, q->settings ? q->settings : settings, q->destination);
    }
    case kQueryUserPaperRecord: {
        auto* q = static_cast<UserPaperRecordQuery*>(block);
        return answerRecord(host, q->settings ? q->settings : settings, q->paperIndex, q->record);
    }
    default:
        return 0;
    }
}

bool usable(const HostObject* host) { return host != nullptr && host->pModelRecord != nullptr; }

}  // namespace
}  // namespace ds

extern "C" LONG dsDriverQuery(ds::HostObject* host, void*, BYTE* settings, LONG kind, void* block, LONG) noexcept {
    if (!ds::usable(host) || block == nullptr) return 0;
    // Reading papers allocates, and an exception leaving a noexcept function would end the
    // process.
    try {
        return ds::driverQuery(*host, settings, kind, block);
    } catch (...) {
        return 0;
    }
}

extern "C" const ds::PaperRow* dsGetPaperRecord(const ds::HostObject* host, BYTE* settings,
                                                ds::PaperRecordScratch* scratch) noexcept {
    if (!ds::usable(host) || settings == nullptr) return nullptr;
    const LONG index = ds::loadAt<LONG>(settings, ds::kPaperIndexAt);
    if (index < 0) return nullptr;
    // The pointer leads into the model record itself, so the scratch is left untouched and may be
    // null here.
    if (index < ds::modelPaperCount(*host)) return &host->pModelRecord->pPapers[index];
    if (scratch == nullptr) return nullptr;
    scratch->row = ds::PaperRow{};
    // answerRecord writes through these two pointers and refuses a row where either is null, so
    // they are wired before the query.
    scratch->row.portrait = &scratch->portrait;
    scratch->row.landscape = &scratch->landscape;
    ds::UserPaperRecordQuery query{settings, index, &scratch->row};
    try {
        return ds::driverQuery(*host, settings, ds::kQueryUserPaperRecord, &query) == 1 ? &scratch->row : nullptr;
    } catch (...) {
        return nullptr;
    }
}
