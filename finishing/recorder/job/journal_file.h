// The journal file of file mode. It is written into a new file beside the
// journal path, created exclusively, and only a finished journal (trailer
// written and flushed) is moved over the journal path; any other end closes
// and deletes it, so no reader ever finds a half-written journal there.
#pragma once

#include "job/job_state.h"

namespace jf {

// Creates the new file beside the job's journal path and opens it for
// writing, with no sharing. False with the last error when it cannot.
bool openJournalFile(JfJobState& state) noexcept;
// Closes the file and moves it over the journal path, replacing what is
// there. False with the last error when the move fails (the file is then deleted).
bool commitJournalFile(JfJobState& state) noexcept;
// Closes and deletes the file, if one is open; the journal path is untouched.
void discardJournalFile(JfJobState& state) noexcept;

}  // namespace jf
