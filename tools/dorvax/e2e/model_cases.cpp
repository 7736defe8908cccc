/*
 * Gives the sheet tests their parameter table and gtest names, looks up a printer for a record,
 * and prepares the installed root and the picture folder they work with.
 */
#include "model_cases.h"

#include <dx/text.h>
#include <dxtest/root.h>

#include <sys/wait.h>

#include <cstdlib>

namespace dorvax::e2e {

namespace fs = std::filesystem;

std::span<const ModelCase> modelCases() {
    // Static, so the returned span stays valid after the call.
    static const ModelCase kModels[] = {
        {"A", &ds::kModelRecordA}, {"B", &ds::kModelRecordB}, {"C", &ds::kModelRecordC}, {"D", &ds::kModelRecordD},
        {"E", &ds::kModelRecordE}, {"F", &ds::kModelRecordF}, {"G", &ds::kModelRecordG},
    };
    return kModels;
}

std::string modelCaseName(const ModelCase& model) { return std::string("Model") + model.description; }

// gtest finds this by argument-dependent lookup, so it must stay in ModelCase's namespace.
void PrintTo(const ModelCase& model, std::ostream* os) { *os << "model description " << model.description; }

std::u16string printerOf(const ds::ModelRecord* record) {
    // Matches by address, not contents; the first row wins, and a record no row uses gives an
    // empty name.
    for (DWORD i = 0; i < ds::kModelTable.count; ++i)
        if (ds::kModelTable.rows[i].record == record) return std::u16string(dx::wideView(ds::kModelTable.rows[i].name));
    return {};
}

bool installPackage(const fs::path& root) {
    const std::string command =
        (dxtest::binaryBuildDirectory() / "dorvax").string() + " install --root '" + root.string() + "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    // system() returns a wait status, not the exit code: exit 1 arrives as 256 on Linux.
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

fs::path testOutputDir(const std::string& sub) {
    fs::path dir = dxtest::binaryBuildDirectory().parent_path() / "test-output";
    if (!sub.empty()) dir /= sub;
    fs::create_directories(dir);
    return dir;
}

}  // namespace dorvax::e2e
