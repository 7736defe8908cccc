// Which printer's user papers the driver query sees. Each half binds its own
// reader: the interface half the cached lists of the printer its current
// call names, the rendering half a fresh read of the printer the settings'
// hPrinter names.
#pragma once

#include "settings/host_object.h"
#include "settings/user_paper_record.h"

#include <optional>
#include <vector>

namespace ds {

// A printer's user papers by place; the record in place n has the id
// firstId + n.
struct UserPaperSet {
    DWORD firstId;
    UserPaperList papers;
};

using UserPaperReader = std::optional<UserPaperSet> (*)(const HostObject& host, const BYTE* settings);

// None until a half binds one: no user papers.
UserPaperReader userPaperReader() noexcept;
void setUserPaperReader(UserPaperReader reader) noexcept;
// The bound reader's papers for (host, settings); none without a reader or papers.
std::optional<UserPaperSet> readUserPapers(const HostObject& host, const BYTE* settings) noexcept;

// The interface half: the printer of currentPrinter(host), through the
// per-process lists of dsUpmCount and dsUpmGetRecord (16 records).
std::optional<UserPaperSet> cachedUserPapers(const HostObject& host, const BYTE* settings);
// The rendering half: the printer whose handle the settings' hPrinter holds,
// every stored record (at most kMaxStoredUserPapers), read on every call.
std::optional<UserPaperSet> freshUserPapers(const HostObject& host, const BYTE* settings);

}  // namespace ds
