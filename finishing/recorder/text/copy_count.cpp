// SETCOPYCOUNT in a recorded job: the count, kept to the model's limits,
// becomes the DEVMODE's, and the next page of the journal carries it.
#include "job/journal_output.h"
#include "job/pdev_access.h"
#include "text/recorder_escapes.h"

#include <finishing/private_heap.h>
#include <settings/model.h>
#include <settings/settings_callbacks.h>

#include <algorithm>

namespace jf {
namespace {

constexpr int kTrayCopiesField = 24;
constexpr int kCopiesListField = 35;

template <class Row>
const Row* modelList(const ds::HostObject& host, int field) {
    const void* at = host.pfnGetModelField ? host.pfnGetModelField(host.pModelRecord, field) : nullptr;
    return at != nullptr ? *static_cast<const Row* const*>(at) : nullptr;
}

bool holds(const ds::HostObject& host, const ds::RuleProgram* rule, BYTE* settings) {
    if (rule == nullptr) return true;
    auto eval = generatorSlotAs<pscore::PdlEvalRuleFn>(&host, pscore::kSlotEvalRule);
    return eval != nullptr && eval(&host, rule, settings, nullptr, 0) != 0;
}

// The model's copies limit for the job: the first copies row whose rule
// holds, then the limit of the DEVMODE's paper source, if it has one.
LONG copiesLimit(const ds::HostObject& host, BYTE* settings) {
    LONG limit = 1;
    if (const ds::RuleRow* row = modelList<ds::RuleRow>(host, kCopiesListField)) {
        for (; row->value != ds::kListEnd; ++row) {
            if (holds(host, row->rule, settings)) {
                limit = row->value;
                break;
            }
        }
    }
    const LONG source = ds::loadAt<SHORT>(settings, offsetof(DEVMODEW, dmDefaultSource));
    if (const ds::ValuePair* pair = modelList<ds::ValuePair>(host, kTrayCopiesField)) {
        for (; pair->first != ds::kListEnd; ++pair) {
            if (pair->first == source) {
                limit = std::min(limit, pair->second);
                break;
            }
        }
    }
    return std::clamp(limit, LONG{1}, LONG{0x7FFF});  // dmCopies is 16-bit
}

// The DEVMODE snapshot the next page's directory entry takes.
bool snapshotBuffer(const pscore::PdlPdevPrefix& p, JfJobState& state) {
    const DWORD bytes = journalDevmodeBytes(p);
    if (bytes == 0) return false;
    if (state.devmodeSnapshot != nullptr && state.devmodeSnapshotBytes == bytes) return true;
    auto* block = static_cast<BYTE*>(jfHeapAlloc(bytes));
    if (block == nullptr) return false;
    if (state.devmodeSnapshot != nullptr) jfHeapFree(state.devmodeSnapshot);
    state.devmodeSnapshot = block;
    state.devmodeSnapshotBytes = bytes;
    return true;
}

void answerCount(const EscapeCall& call, LONG count) {
    if (call.out == nullptr) return;
    if (call.outSize == sizeof(WORD)) {
        const auto value = static_cast<WORD>(count);
        std::memcpy(call.out, &value, sizeof value);
    } else if (call.outSize == sizeof(DWORD)) {
        const auto value = static_cast<DWORD>(count);
        std::memcpy(call.out, &value, sizeof value);
    }
}

}  // namespace

ULONG setCopyCount(const EscapeCall& call) noexcept {
    std::optional<LONG> wanted;
    if (call.inSize == sizeof(WORD)) {
        if (auto v = call.read<WORD>(0)) wanted = *v;
    } else if (call.inSize == sizeof(DWORD)) {
        if (auto v = call.read<DWORD>(0)) wanted = static_cast<LONG>(std::min<DWORD>(*v, 0x7FFFFFFF));
    }
    const bool outputFits = call.out == nullptr || call.outSize == 0 || call.outSize == sizeof(WORD) ||
                            call.outSize == sizeof(DWORD);
    if (!wanted || !outputFits) return refused(kEscapeNotHandled);
    pscore::PdlPdevPrefix& p = *call.pdev;
    JfJobState& state = *call.state;
    BYTE* devmode = p.pDevmode;
    const ds::HostObject* host = p.pHostObject;
    if (devmode == nullptr || host == nullptr || journalDevmodeBytes(p) == 0) return refused(kEscapeNotHandled);
    const LONG count = std::clamp(*wanted, LONG{1}, copiesLimit(*host, devmode));
    if (count != ds::loadAt<SHORT>(devmode, offsetof(DEVMODEW, dmCopies))) {
        const bool running = (state.flags & kDocumentRunning) != 0;
        if (running && !snapshotBuffer(p, state)) {
            SetLastError(ERROR_OUTOFMEMORY);
            return kEscapeNotHandled;
        }
        ds::storeAt<SHORT>(devmode, offsetof(DEVMODEW, dmCopies), static_cast<SHORT>(count));
        if (host->pfnMapCopies != nullptr) ds::mapSlot(host->pfnMapCopies)(host, devmode);
        if (running) std::memcpy(state.devmodeSnapshot, devmode, state.devmodeSnapshotBytes);
    }
    // The count the DEVMODE holds after the model's mapping.
    answerCount(call, ds::loadAt<SHORT>(devmode, offsetof(DEVMODEW, dmCopies)));
    return 1;
}

}  // namespace jf
