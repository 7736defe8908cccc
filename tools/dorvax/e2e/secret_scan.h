// Where a secret (a job's PIN, its account number) lies on a machine root.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dorvax::e2e {

// Whether the bytes hold the text in its 8-bit or its UTF-16 spelling.
bool holdsText(const std::string& bytes, const std::string& text);

// Every file under the root whose bytes hold the text (the registry store
// and its log included), but the job files named and the files only their
// owner can read (mode 0600: a journal of the job in TEMP).
std::vector<std::string> filesHolding(const std::filesystem::path& root, const std::string& text,
                                      const std::vector<std::filesystem::path>& jobs = {});

}  // namespace dorvax::e2e
