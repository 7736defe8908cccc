// Recording a document: the journal's frame around the drawing records. The
// journal starts with its header at the first page (or a pass-through
// escape), each page opens at its first record and ends with type 5, and the
// document end writes the tail that makes the journal self-describing.
#pragma once

#include "job/job_state.h"

#include <pscore/pdev_prefix.h>
#include <win/types.h>

namespace jf {

// Page opening's answer when no page node can be allocated.
inline constexpr LONG kPageNodeMissing = -5;

// Counters, system settings, page list and cover list as a new document has them.
void initialiseDocument(pscore::PdlPdevPrefix& pdev, JfJobState& state) noexcept;
// Starts the journal document unless it runs already (header written, in
// file mode into a new file), then keeps the live settings as the page's
// starting settings. byEscape: a pass-through escape before the first page.
// FALSE with the last error on failure.
BOOL startJournal(pscore::PdlPdevPrefix* pdev, bool byEscape) noexcept;
// The document header (type 1) with the PlaybackMarker in its DEVMODE and
// the escapes recorded before it; the live DEVMODE is left as it was.
// Answers the sticky error.
DWORD writeDocumentHeader(pscore::PdlPdevPrefix& pdev, JfJobState& state, bool byEscape) noexcept;

// Opens the page at its first record: 0, or kPageNodeMissing with the sticky
// error ERROR_OUTOFMEMORY.
LONG openPage(pscore::PdlPdevPrefix& pdev, JfJobState& state) noexcept;
// Ends the current page (an empty page is opened by its type 5), completes
// its directory entry and flushes; answers the sticky error.
DWORD endPage(pscore::PdlPdevPrefix& pdev, JfJobState& state) noexcept;

// Size table, page directory, document settings after the follow-up
// queries, and the trailer when no error occurred; nothing when no page
// ended. True when the trailer was written.
bool writeDocumentTail(pscore::PdlPdevPrefix& pdev, JfJobState& state) noexcept;

}  // namespace jf
