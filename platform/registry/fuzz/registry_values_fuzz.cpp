// Feeds arbitrary stored values to the registry's value decoding: the first
// byte is the type (REG_NONE to REG_QWORD), the second a buffer size, the
// rest the data. The value is stored, then read back through the W and A
// forms with that buffer and without one, and with the key's other values
// all at once (twice: the second from the read cache); the W form and the
// read of them all must give back the bytes stored.
#include "dx/paths.h"
#include "dx/registry.h"
#include "win/errors.h"
#include "win/registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

HKEY key = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-registry-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    dx::setMachineRoot(root);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    const DWORD type = data[0] % 12;
    const DWORD capacity = data[1];
    const BYTE* bytes = data + 2;
    const DWORD length = static_cast<DWORD>(size - 2);
    if (RegSetValueExW(key, u"v", 0, type, bytes, length) != ERROR_SUCCESS) return 0;
    DWORD storedType = 0, needed = 0;
    if (RegQueryValueExW(key, u"v", nullptr, &storedType, nullptr, &needed) != ERROR_SUCCESS) std::abort();
    std::vector<BYTE> back(needed + 1);
    DWORD got = needed;
    if (RegQueryValueExW(key, u"v", nullptr, &storedType, back.data(), &got) != ERROR_SUCCESS) std::abort();
    if (storedType != type || got != length || std::memcmp(back.data(), bytes, length) != 0) std::abort();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<dx::RegistryValue> all;
        if (dx::readRegistryValues(key, all) != ERROR_SUCCESS || all.size() != 1) std::abort();
        const dx::RegistryValue& v = all.front();
        if (v.name != u"v" || v.type != type || v.data.size() != length ||
            (length && std::memcmp(v.data.data(), bytes, length) != 0))
            std::abort();
    }
    std::vector<BYTE> small(capacity + 1, 0xEE);
    DWORD room = capacity;
    RegQueryValueExA(key, "v", nullptr, nullptr, small.data(), &room);
    if (small[capacity] != 0xEE) std::abort();  // never past the buffer given
    room = 0;
    RegQueryValueExA(key, "v", nullptr, nullptr, nullptr, &room);
    std::vector<BYTE> whole(room + 1);
    RegQueryValueExA(key, "v", nullptr, nullptr, whole.data(), &room);
    return 0;
}
