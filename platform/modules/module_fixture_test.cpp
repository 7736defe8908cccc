// The test program's side of the test modules' entry points.
#include "module_fixture.h"

#include <mutex>

namespace dxmodules_test {
namespace {

std::mutex lock;
std::vector<std::pair<std::string, DWORD>> calls;

}  // namespace

std::vector<std::pair<std::string, DWORD>> entryCalls() {
    std::lock_guard guard(lock);
    return calls;
}

void clearEntryCalls() {
    std::lock_guard guard(lock);
    calls.clear();
}

}  // namespace dxmodules_test

extern "C" __attribute__((visibility("default"))) void dxtestRecordEntry(const char* module, DWORD reason) {
    std::lock_guard guard(dxmodules_test::lock);
    dxmodules_test::calls.emplace_back(module, reason);
}
