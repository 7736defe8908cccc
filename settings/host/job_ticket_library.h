// The optional job-ticket library: bound once per process by the names of
// its entry points; the settings core never calls them.
#pragma once

#include <win/types.h>

namespace ds {

inline constexpr int kJobTicketEntryCount = 15;
extern const char* const kJobTicketEntryNames[kJobTicketEntryCount];

struct JobTicketLibrary {
    HMODULE module;
    void* entries[kJobTicketEntryCount];  // null where the library lacks one
};

// The bound library (module null when none was loaded) and the calls so far.
const JobTicketLibrary& jobTicketLibrary() noexcept;
LONG jobTicketBindCalls() noexcept;

}  // namespace ds
