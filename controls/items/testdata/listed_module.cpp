// The listed modules of the module list tests, one source for four files:
// LISTED_KIND 1 answers its identification record by ordinal 2000, 2 has
// none, 3 answers a null record by name, 4 answers a record whose version
// line is null.
#include <dx/module.h>
#include <dx/module_info.h>

namespace {

#if LISTED_KIND == 1
const dx::ModuleInfoRecord kRecord = {"Module: LISTA\nBuilt for the tests", "Version: 2.1.0.7", {}, nullptr};
const dx::ModuleInfoRecord* moduleInfo() { return &kRecord; }
const dx::ModuleExport kExports[] = {{nullptr, 2000, reinterpret_cast<void*>(&moduleInfo)}};
#elif LISTED_KIND == 2
int unused() { return 0; }
const dx::ModuleExport kExports[] = {{"Unused", 0, reinterpret_cast<void*>(&unused)}};
#elif LISTED_KIND == 3
const dx::ModuleInfoRecord* moduleInfo() { return nullptr; }
const dx::ModuleExport kExports[] = {{"ModuleInfo", 0, reinterpret_cast<void*>(&moduleInfo)}};
#else
const dx::ModuleInfoRecord kRecord = {"Module: LISTD", nullptr, {}, nullptr};
const dx::ModuleInfoRecord* moduleInfo() { return &kRecord; }
const dx::ModuleExport kExports[] = {{"ModuleInfo", 0, reinterpret_cast<void*>(&moduleInfo)}};
#endif

}  // namespace

DX_MODULE(LISTED_FILE, nullptr, nullptr, kExports);
