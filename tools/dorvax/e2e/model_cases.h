// The seven shared model descriptions the end-to-end sheet tests run over,
// each case on the first printer of the model table that uses it.
#pragma once

#include <settings/model.h>

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace dorvax::e2e {

struct ModelCase {
    const char* description;
    const ds::ModelRecord* record;
};

std::span<const ModelCase> modelCases();
// gtest's name for a case's parameter: "ModelA" .. "ModelG".
std::string modelCaseName(const ModelCase& model);
void PrintTo(const ModelCase& model, std::ostream* os);

// The first printer of the model table with that description's record.
std::u16string printerOf(const ds::ModelRecord* record);

// `dorvax install` into the root, as a person installs the package; true
// when it succeeded.
bool installPackage(const std::filesystem::path& root);

// build/test-output/SUB (made when missing), where the pictures are kept for looking at.
std::filesystem::path testOutputDir(const std::string& sub = {});

}  // namespace dorvax::e2e
