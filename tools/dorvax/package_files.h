// The package's files of an installed printer, as the user hears of one
// that is missing or damaged.
#pragma once

#include <string>

namespace dorvax {

// "the package file NAME is missing ('dorvax install' puts it back)".
std::string missingFileText(const std::string& name);

// After a failed job or sheet: the first of the driver's files that is
// missing or no loadable module, named for the user; empty when all are sound.
std::string packageFileProblem(const std::u16string& printer);

}  // namespace dorvax
