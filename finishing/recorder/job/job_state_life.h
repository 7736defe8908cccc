// Allocating, filling and freeing job states.
#pragma once

#include "job/job_state.h"

#include <string_view>

namespace jf {

// A zeroed job state from the private heap, or null.
JfJobState* newJobState() noexcept;
// Frees the job state with every buffer, list, cache and copy it owns and
// closes a journal file still open; the pointer becomes null.
void freeJobState(JfJobState*& state) noexcept;
// Frees the page list with the pages' DEVMODE snapshots.
void freePageList(JfJobState& state) noexcept;
// Frees the escapes recorded before the header; the escape block length becomes 0.
void freeEarlyEscapes(JfJobState& state) noexcept;
void freeCovers(JfJobState& state) noexcept;
// Forgets the page's colour tables: the next page writes its tables again.
void dropColourTables(JfJobState& state) noexcept;
// Appends an escape, with a copy of its data, to the escapes the journal
// header will carry; false when memory runs out or the block would pass 4 GiB.
bool appendEarlyEscape(JfJobState& state, WORD escape, const void* data, DWORD length, bool raw) noexcept;
// Replaces a job datum by a heap copy of text; false when memory runs out.
bool setJobDatum(JfJobState& state, JobDatumIndex index, std::u16string_view text) noexcept;
// Frees a job datum: it becomes empty.
void clearJobDatum(JfJobState& state, JobDatumIndex index) noexcept;
// Before the journal header: the job data, device fonts, covers and early
// escapes change places.
void exchangeJobData(JfJobState& a, JfJobState& b) noexcept;
// The surface, engine device, surface format and palette change places.
void exchangeSurfaces(JfJobState& a, JfJobState& b) noexcept;

}  // namespace jf
