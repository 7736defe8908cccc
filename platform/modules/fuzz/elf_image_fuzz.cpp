// Feeds arbitrary bytes to the check a module file passes before the system
// loader maps it, from memory and from a file.
#include "elf_image.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/dorvax-elf-fuzz-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) std::abort();
    close(fd);
    scratchFile = name;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool inMemory = dx::modules::elfImageSound({data, size});
    FILE* file = std::fopen(scratchFile.c_str(), "wb");
    if (!file) std::abort();
    if (size && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    // The file holds the same bytes: both checks agree.
    if ((dx::modules::elfFileProblem(scratchFile) == 0) != inMemory) std::abort();
    return 0;
}
