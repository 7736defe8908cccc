#include "fuzz/fuzz_journal.h"

#include "frame/player_frame.h"
#include "testing/text_calls.h"

#include <dx/paths.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace player_fuzz {
namespace {

// The machine root of this process, made once.
void makeRoot() {
    static const bool made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvax-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "c/windows/temp");
        dx::setMachineRoot(pattern);
        return true;
    }();
    (void)made;
}

}  // namespace

FuzzJournal::FuzzJournal(const char* name, const uint8_t* data, size_t size)
    : path(std::string("C:\\WINDOWS\\TEMP\\") + name) {
    makeRoot();
    const auto host = dx::hostPath(std::u16string(path.begin(), path.end()));
    if (!host) std::abort();
    std::ofstream(*host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ctx.gdi = &player_test::recordingGdiWithText();
    ctx.journalPath = path.data();
    player::jpSetProcessPlayer(&ctx);
}

FuzzJournal::~FuzzJournal() {
    player::jpShutdownPlayer(ctx, true);
    player::jpSetProcessPlayer(nullptr);
    player_test::takeCalls();
}

}  // namespace player_fuzz
