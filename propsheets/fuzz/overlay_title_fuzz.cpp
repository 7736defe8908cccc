// Feeds any bytes as an overlay file to the title reader: the title is the
// quoted description of a file that starts with ESC "%0BCOM" (at most the
// 512 bytes read after the head), else the file's name.
#include "overlays/overlay_store.h"

#include <dx/paths.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr char16_t kFile[] = u"C:\\PAGEOVER\\form.ovl";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-overlay-title-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    std::filesystem::create_directories(root + "/c/pageover");
    dx::setMachineRoot(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const HANDLE file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    DWORD written = 0;
    if (size > 0 && (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size)) std::abort();
    CloseHandle(file);
    const std::optional<std::u16string> title = ps::piMacroFileTitle(kFile);
    if (!title || title->empty() || title->size() > 512) std::abort();
    if (*title != u"form.ovl" && (*title)[0] != u'"') std::abort();
    if (ps::piMacroTitleForClass(kFile, 4) != u"") std::abort();
    if (ps::piMacroTitleForClass(kFile, 1) != *title) std::abort();
    return 0;
}
