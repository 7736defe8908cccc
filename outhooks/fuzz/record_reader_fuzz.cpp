// Feeds arbitrary bytes to the record reader as one document: the first
// byte chooses where the input is cut into two buffers, so records and
// pending data also straddle a buffer boundary.
#include "spool_session.h"

#include <dx/paths.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

BOOL discardWrite(HANDLE, LPVOID, DWORD count, LPDWORD written) noexcept {
    *written = count;
    return TRUE;
}
void ignoreError(DWORD) noexcept {}
void ignorePrinterData(LPCWSTR, LPCWSTR, const BYTE*, DWORD) noexcept {}

constexpr outhooks::SpoolServices kServices{discardWrite, ignoreError, ignorePrinterData};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    std::filesystem::create_directories(std::filesystem::path(root) / "c/windows/temp");
    std::filesystem::create_directories(std::filesystem::path(root) / "c/o");
    dx::setMachineRoot(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1 << 20) return 0;
    auto* known = new outhooks::KnownFiles;
    known->add(u"C:\\o\\a");
    outhooks::SpoolSession* s = outhooks::openSession(nullptr, 1, kServices, known);
    if (!s) return 0;
    const size_t cut = 1 + (size - 1) * data[0] / 255;
    DWORD written = 0;
    outhooks::writeSpoolBuffer(s, data + 1, static_cast<DWORD>(cut - 1), &written);
    outhooks::writeSpoolBuffer(s, data + cut, static_cast<DWORD>(size - cut), &written);
    outhooks::closeSession(s);
    return 0;
}
