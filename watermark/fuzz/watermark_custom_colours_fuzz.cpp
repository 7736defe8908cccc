// Feeds any bytes as the watermark file to the reader of the colour
// chooser's sixteen custom colours: each is a COLORREF of three bytes,
// whatever the file holds.
#include "store/watermark_store.h"

#include <dx/paths.h>
#include <win/files.h>
#include <win/handleapi.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr char16_t kFile[] = u"C:\\WINDOWS\\KestoP.INI";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-custom-colours-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    std::filesystem::create_directories(root + "/c/windows");
    dx::setMachineRoot(root);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14) return 0;
    const HANDLE file = CreateFileW(kFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) std::abort();
    DWORD written = 0;
    if (size > 0 && (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) || written != size)) std::abort();
    CloseHandle(file);
    wm::WatermarkEditorRecord editor{};
    std::u16string(u"KestoP.INI").copy(editor.szIniName, 10);
    for (UINT i = 0; i < 18; ++i)
        if ((wm::wmReadCustomColour(i, editor) & 0xff000000u) != 0) std::abort();
    return 0;
}
