#include "dx/atomic_file.h"
#include "elf_image.h"
#include "win/errors.h"

#include <cerrno>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace dx::modules {
namespace {

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
#error "no ELF machine number for this processor"
#endif

// Whether [offset, offset + size) lies in a file of `fileSize` bytes, without overflow.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

bool headerSound(const Elf64_Ehdr& h, std::uint64_t fileSize) {
    return h.e_ident[EI_CLASS] == ELFCLASS64 && h.e_ident[EI_DATA] == ELFDATA2LSB && h.e_ident[EI_VERSION] == EV_CURRENT &&
           h.e_type == ET_DYN && h.e_machine == kMachine && h.e_version == EV_CURRENT && h.e_phnum > 0 &&
           h.e_phentsize == sizeof(Elf64_Phdr) && within(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(Elf64_Phdr), fileSize);
}

// Every loadable segment's file part inside the file; at least one segment.
bool segmentsSound(std::span<const unsigned char> table, std::uint64_t fileSize) {
    bool loadable = false;
    for (std::size_t at = 0; at + sizeof(Elf64_Phdr) <= table.size(); at += sizeof(Elf64_Phdr)) {
        Elf64_Phdr segment;
        std::memcpy(&segment, table.data() + at, sizeof segment);
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        if (!within(segment.p_offset, segment.p_filesz, fileSize) || segment.p_filesz > segment.p_memsz) return false;
        loadable = loadable || segment.p_type == PT_LOAD;
    }
    return loadable;
}

// False at the file's end or on a read error; errno is 0 at the end.
bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<unsigned char*>(into);
    while (size > 0) {
        ssize_t got = ::pread(fd, p, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) errno = 0;
            return false;
        }
        p += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool hasElfMagic(std::span<const unsigned char> bytes) {
    return bytes.size() >= SELFMAG && std::memcmp(bytes.data(), ELFMAG, SELFMAG) == 0;
}

bool elfImageSound(std::span<const unsigned char> bytes) {
    if (!hasElfMagic(bytes) || bytes.size() < sizeof(Elf64_Ehdr)) return false;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    if (!headerSound(header, bytes.size())) return false;
    return segmentsSound(bytes.subspan(header.e_phoff, std::size_t{header.e_phnum} * sizeof(Elf64_Phdr)), bytes.size());
}

// Read, not mapped: a file cut short while it is checked fails a read instead of faulting.
DWORD elfFileProblem(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fileErrorFromErrno(errno);
    struct stat st {};
    Elf64_Ehdr header;
    errno = 0;
    bool sound = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAt(fd, &header, sizeof header, 0) &&
                 hasElfMagic({header.e_ident, SELFMAG}) && headerSound(header, static_cast<std::uint64_t>(st.st_size));
    if (sound) {
        std::vector<unsigned char> table(std::size_t{header.e_phnum} * sizeof(Elf64_Phdr));
        sound = readAt(fd, table.data(), table.size(), header.e_phoff) &&
                segmentsSound(table, static_cast<std::uint64_t>(st.st_size));
    }
    // A file that could not be read is not called damaged: the reader's
    // error is what happened.
    const int error = errno;
    ::close(fd);
    if (sound) return 0;
    return error != 0 ? fileErrorFromErrno(error) : static_cast<DWORD>(ERROR_BAD_EXE_FORMAT);
}

}  // namespace dx::modules
