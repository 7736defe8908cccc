/*
 * Keeps the template state of a device record: its mode flags, its second settings copy and a
 * stack of settings snapshots. pdlTemplatesEnable must come first, as the snapshot calls answer
 * FALSE, null or 0 without the state it allocates. Each stack entry points at a node in a list,
 * and equal settings share one node whose refs counts the entries that point at it. A reset
 * rebuilds the stack on the new record by pushing each snapshot again, then takes over the
 * document's lists.
 */
#include "pdevtemplates/pdev_template_state.h"

#include "pdevtemplates/pdev_templates.h"

#include <cstring>
#include <new>

namespace pscore {
namespace {

// The snapshot stack grows by this many entries when full.
constexpr std::size_t kSnapshotGrowth = 25;

DWORD settingsSize(const PdlPdev* pdev) { return pdev->prefix.iSettingsSize; }

// Reserving first makes a full stack grow by 25 entries, from 25 to 50 for example. When memory
// runs out this throws with the stack unchanged, and the caller has to undo its node.
void stackReference(PdevTemplateState& state, SettingsSnapshot* node) {
    if (state.stack.size() == state.stack.capacity()) state.stack.reserve(state.stack.size() + kSnapshotGrowth);
    state.stack.push_back(node);
}

// Index into the stack of entry n (1 = bottom; below 1 the top), or -1.
long stackIndex(const PdevTemplateState& state, LONG n) {
    const long count = static_cast<long>(state.stack.size());
    if (count == 0) return -1;
    if (n < 1) return count - 1;
    // With three entries, 3 gives index 2, while 4 gives -1.
    return n <= count ? n - 1 : -1;
}

}  // namespace

PdevTemplateState* pdevTemplateState(const PdlPdev* pdev) noexcept {
    return pdev ? static_cast<PdevTemplateState*>(pdev->pSnapshots) : nullptr;
}

BOOL pdlTemplatesEnable(PdlPdev* pdev) noexcept {
    if (!pdev) return FALSE;
    // A second call keeps the snapshots already stacked but sets the three flags back to their
    // defaults.
    if (!pdev->pSnapshots) {
        auto* state = new (std::nothrow) PdevTemplateState();
        if (!state) return FALSE;
        pdev->pSnapshots = state;
    }
    pdev->templateModeFlags[kFlagCopyAtPageBegin] = 1;
    pdev->templateModeFlags[kFlagCopyAtPageEnd] = 0;
    pdev->templateModeFlags[kFlagCopyAfterReplay] = 1;
    return TRUE;
}

void pdlTemplatesDisable(PdlPdev* pdev) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state) return;
    delete state;
    pdev->pSnapshots = nullptr;
}

BOOL pdlTemplatesReset(PdlPdev* to, const PdlPdev* from) noexcept {
    if (!to || !from || !pdevTemplateState(to)) return FALSE;
    std::memcpy(to->templateModeFlags, from->templateModeFlags, sizeof to->templateModeFlags);
    if (!pdlSnapshotCopyAll(to, from)) return FALSE;
    // What the document supplied so far belongs to the document: the
    // trailer lists it however often the device was reset.
    PdevTemplateState* source = pdevTemplateState(from);
    PdevTemplateState* target = pdevTemplateState(to);
    try {
        target->supplied = source->supplied;
        target->suppliedResources = source->suppliedResources;
        target->pageResources = source->pageResources;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// ---- Mode flags and the second copy ----

bool pdlTemplateFlag(const PdlPdev* pdev, TemplateModeFlag flag) noexcept {
    return pdev && flag >= 0 && flag < 3 && pdev->templateModeFlags[flag] != 0;
}

BYTE* pdlSecondSettings(PdlPdev* pdev) noexcept {
    if (!pdev || pdev->prefix.iSecondCopyOffset == 0) return nullptr;
    // The offset counts bytes from the start of the record itself; 0 means there is no second
    // copy.
    return reinterpret_cast<BYTE*>(pdev) + pdev->prefix.iSecondCopyOffset;
}

void pdlCopyToSecondSettings(PdlPdev* pdev) noexcept {
    BYTE* second = pdlSecondSettings(pdev);
    if (second && pdev->prefix.pDevmode) std::memmove(second, pdev->prefix.pDevmode, settingsSize(pdev));
}

void pdlCopyToSecondSettingsIf(PdlPdev* pdev, TemplateModeFlag flag) noexcept {
    if (pdlTemplateFlag(pdev, flag)) pdlCopyToSecondSettings(pdev);
}

void pdlClearSecondSettings(PdlPdev* pdev) noexcept {
    if (BYTE* second = pdlSecondSettings(pdev)) std::memset(second, 0xff, settingsSize(pdev));
}

// ---- Snapshots ----

BOOL pdlSnapshotPush(PdlPdev* pdev, const BYTE* settings) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state || !settings) return FALSE;
    const DWORD size = settingsSize(pdev);
    try {
        for (SettingsSnapshot& node : state->nodes) {
            // The size is compared first, so memcmp does not read past a node of another size.
            if (node.settings.size() == size && std::memcmp(node.settings.data(), settings, size) == 0) {
                // Stacked before the count goes up: if stacking throws, refs still matches the
                // entries.
                stackReference(*state, &node);
                ++node.refs;
                return TRUE;
            }
        }
        // The count starts at 1 for the entry stacked next. A std::list keeps its nodes in place,
        // so the pointers in the stack survive later pushes and erasures.
        state->nodes.push_front({1, std::vector<BYTE>(settings, settings + size)});
        try {
            stackReference(*state, &state->nodes.front());
        } catch (const std::bad_alloc&) {
            // A node with no stack entry could not be reached by any drop, so it is taken out
            // again.
            state->nodes.pop_front();
            return FALSE;
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BYTE* pdlSnapshotGet(PdlPdev* pdev, LONG n) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state) return nullptr;
    long i = stackIndex(*state, n);
    // The pointer leads into the shared node: a write through it changes every equal entry, and it
    // is valid until the last of them is dropped.
    return i < 0 ? nullptr : state->stack[static_cast<std::size_t>(i)]->settings.data();
}

void pdlSnapshotDrop(PdlPdev* pdev, LONG n) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state) return;
    long i = stackIndex(*state, n);
    if (i < 0) return;
    SettingsSnapshot* node = state->stack[static_cast<std::size_t>(i)];
    // Entries above the dropped one move down by one number: after dropping 1 of 3, the old 2 is
    // 1.
    state->stack.erase(state->stack.begin() + i);
    if (--node->refs > 0) return;
    for (auto it = state->nodes.begin(); it != state->nodes.end(); ++it) {
        if (&*it == node) {
            state->nodes.erase(it);
            return;
        }
    }
}

void pdlSnapshotFreeAll(PdlPdev* pdev) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    if (!state) return;
    state->stack.clear();
    state->stack.shrink_to_fit();
    state->nodes.clear();
}

BOOL pdlSnapshotCopyAll(PdlPdev* to, const PdlPdev* from) noexcept {
    PdevTemplateState* source = pdevTemplateState(from);
    // Copying a record onto itself is refused here, because the call below would empty the source
    // first.
    if (!pdevTemplateState(to) || !source || to == from) return FALSE;
    pdlSnapshotFreeAll(to);
    BOOL ok = TRUE;
    for (const SettingsSnapshot* node : source->stack) {
        // Records of one host share one settings size; a snapshot of another size is not carried.
        if (node->settings.size() != settingsSize(to)) {
            ok = FALSE;
            continue;
        }
        // The push stands before ok in the condition, so later snapshots are still copied after
        // one has failed.
        ok = pdlSnapshotPush(to, node->settings.data()) && ok;
    }
    return ok;
}

LONG pdlSnapshotCount(const PdlPdev* pdev) noexcept {
    PdevTemplateState* state = pdevTemplateState(pdev);
    return state ? static_cast<LONG>(state->stack.size()) : 0;
}

}  // namespace pscore
