// The readers of stored user papers: the printer data value
// "UserDefinedPaperMetrics" and the ".upm" file in the system directory.
// Each takes a capacity in records and never reads more; what it reads is
// whole records, parsed and checked against the model's papers, each in its
// stored place.
#pragma once

#include "settings/printer_data_store.h"
#include "settings/user_paper_record.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ds {

inline constexpr char16_t kUserPaperValue[] = u"UserDefinedPaperMetrics";
// The interface half keeps room for this many records.
inline constexpr DWORD kUserPaperCapacity = 16;
// No reader accepts a stored value of more records than this.
inline constexpr DWORD kMaxStoredUserPapers = 1024;

// The first `capacity` whole records of bytes, an empty place for each one
// that cannot be used.
UserPaperList parseUserPapers(std::span<const BYTE> bytes, DWORD capacity, DWORD paperCount);

// The printer's stored records; an empty list when the value is missing or
// empty, none when it cannot be read or is larger than any list can be.
std::optional<UserPaperList> readStoredUserPapers(const PrinterDataStore& store, HANDLE printer,
                                                           DWORD capacity, DWORD paperCount);

// The path of a ".upm" file: the system directory, a backslash, the base
// name with "/" and "\" turned into "_", ".upm". None without a system
// directory or for an empty name.
std::optional<std::u16string> userPaperFilePath(std::u16string_view baseName);

// The records of a ".upm" file; an empty list when the file is missing,
// none when it cannot be read.
std::optional<UserPaperList> readUserPaperFile(const std::u16string& path, DWORD capacity, DWORD paperCount);

}  // namespace ds
