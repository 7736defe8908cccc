// Module files cut short, empty or of another kind fail the load with
// ERROR_BAD_EXE_FORMAT before the system loader sees them, and stay on disk
// as they were.
#include "elf_image.h"
#include "module_fixture.h"

#include "dx/text.h"
#include "win/engmodule.h"
#include "win/errors.h"
#include "win/modules.h"

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace dxmodules_test;

namespace {

using DamagedModules = InstalledRoot;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The test module with its header changed as `edit` says.
std::string withHeader(std::string image, void (*edit)(Elf64_Ehdr&)) {
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    edit(header);
    std::memcpy(image.data(), &header, sizeof header);
    return image;
}

// The test module with its first loadable segment reaching past the file's end.
std::string withSegmentPastTheEnd(std::string image) {
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        char* at = image.data() + header.e_phoff + i * sizeof segment;
        std::memcpy(&segment, at, sizeof segment);
        if (segment.p_type != PT_LOAD) continue;
        segment.p_filesz = image.size() - segment.p_offset + 1;
        segment.p_memsz = segment.p_filesz + 4096;
        std::memcpy(at, &segment, sizeof segment);
        break;
    }
    return image;
}

// Where the module's loadable segments end in the file; the debug sections
// that may follow them are not needed to load it.
std::size_t loadableEnd(const std::string& image) {
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    std::size_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

TEST_F(DamagedModules, FailWithBadFormatAndStayAsTheyWere) {
    std::string sound = fileBytes(root_.driverDirectory() / "dxtestmod.dll");
    // Every cut below must fall inside what loading reads, with or without debug sections.
    ASSERT_GT(loadableEnd(sound), 4096u);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside its loadable segments", sound.substr(0, loadableEnd(sound) / 2)},
        {"cut to 4096 bytes", sound.substr(0, 4096)},
        {"cut to 1000 bytes", sound.substr(0, 1000)},
        {"cut inside the header", sound.substr(0, 40)},
        {"empty", ""},
        {"a 32-bit object", withHeader(sound, [](Elf64_Ehdr& h) { h.e_ident[EI_CLASS] = ELFCLASS32; })},
        {"another processor", withHeader(sound, [](Elf64_Ehdr& h) { h.e_machine = EM_S390; })},
        {"a program table past the end", withHeader(sound, [](Elf64_Ehdr& h) { h.e_phoff = 0xfffffffffffff000ull; })},
        {"a segment past the end", withSegmentPastTheEnd(sound)},
        {"a Windows module", "MZ" + std::string(4094, '\0')},
    };
    for (const Case& c : cases) {
        std::filesystem::path file = root_.driverDirectory() / "damaged.dll";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        std::u16string path = kDriverDir + u"\\DAMAGED.DLL";
        for (DWORD flags : {DWORD{0}, DWORD{LOAD_LIBRARY_AS_DATAFILE}}) {
            SetLastError(0);
            EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, flags), nullptr) << c.what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT)) << c.what;
        }
        if (dx::modules::hasElfMagic({reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()})) {
            SetLastError(0);
            EXPECT_EQ(EngLoadModule(path.data()), nullptr) << c.what;
            EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT)) << c.what;
        }
        EXPECT_EQ(fileBytes(file), c.bytes) << c.what;
    }
    // The sound module still loads after all of them.
    HMODULE m = LoadLibraryW(kTestModule.c_str());
    ASSERT_NE(m, nullptr) << GetLastError();
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(ElfImage, ASoundModuleIsSound) {
    std::string image = fileBytes(dxtest::packageBuildDirectory() / "DXTESTMOD.DLL");
    EXPECT_TRUE(dx::modules::elfImageSound({reinterpret_cast<const unsigned char*>(image.data()), image.size()}));
    EXPECT_FALSE(dx::modules::elfImageSound({reinterpret_cast<const unsigned char*>(image.data()), loadableEnd(image) / 2}));
}

// A module file that cannot be read is not called damaged: the error that
// happened is given. Reading this process's memory file from offset 0
// fails with EIO, as a failing disk would.
TEST(ElfImage, AFileProblemNamesWhatHappened) {
    namespace fs = std::filesystem;
    const std::string module = (dxtest::packageBuildDirectory() / "DXTESTMOD.DLL").string();
    const std::string cut = (fs::temp_directory_path() / ("dx-elf-cut-" + std::to_string(getpid()))).string();
    std::ofstream(cut, std::ios::binary) << fileBytes(module).substr(0, 100);
    struct Case {
        std::string path;
        DWORD problem;
    };
    for (const Case& c : {Case{module, 0}, Case{cut, ERROR_BAD_EXE_FORMAT}, Case{cut + ".missing", ERROR_FILE_NOT_FOUND},
                          Case{"/proc/self/mem", ERROR_GEN_FAILURE}})
        EXPECT_EQ(dx::modules::elfFileProblem(c.path), c.problem) << c.path;
    fs::remove(cut);
}

}  // namespace
