// Writes compiled resources as the C++ source of the module's resource
// table (dxModuleResources, see dx/module.h), and the Makefile-style depfile.
#pragma once

#include "resource.h"

#include <filesystem>
#include <string>

namespace rescomp {

std::string resourceTableSource(const std::vector<Resource>& resources);
std::string depfileText(const std::string& target, const std::vector<std::filesystem::path>& inputs);

}  // namespace rescomp
