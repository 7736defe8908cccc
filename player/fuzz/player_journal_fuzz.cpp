// Any bytes as a journal file: opened by its trailer, its header and tail
// read, its records dispatched until the playback ends, then shut down,
// every GDI call going to the call log.
#include "testing/call_log.h"
#include "journal_reader.h"
#include "player_frame.h"

#include <dx/paths.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* kJournal = "C:\\WINDOWS\\TEMP\\TQKF.TMP";

// A machine root of this process, made once.
std::string journalHostPath() {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "dorvax-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(std::filesystem::path(pattern) / "c/windows/temp");
        dx::setMachineRoot(pattern);
        return *dx::hostPath(u"C:\\WINDOWS\\TEMP\\TQKF.TMP");
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string host = journalHostPath();
    std::ofstream(host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    player::PlayerContext ctx;
    ctx.gdi = &player_test::recordingGdi();
    std::string path = kJournal;
    ctx.journalPath = path.data();
    player::jpSetProcessPlayer(&ctx);
    if (player::jpOpenJournal(ctx)) {
        int code = player::kPlayOk;
        // Records without a body take one byte each: the file's size bounds the loop.
        for (size_t i = 0; i <= size && code == player::kPlayOk && ctx.stopFlag == 0; ++i)
            code = player::jpPlayNextRecord(ctx);
    }
    player::jpShutdownPlayer(ctx, true);
    player::jpSetProcessPlayer(nullptr);
    player_test::takeCalls();
    return 0;
}
