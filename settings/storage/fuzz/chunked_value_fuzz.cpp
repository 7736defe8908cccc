// Feeds arbitrary printer data to the reader of chunked values: the input
// is a list of values, each a name byte (the size value or chunk 0..7 of
// "PrinterData"), a type byte, a 16-bit length and that many bytes; the
// size and every chunk are read back as the printer settings are.
#include <settingstest/fake_store.h>
#include "storage/chunked_value.h"

#include <win/errors.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char16_t kBase[] = u"PrinterData";

struct Value {
    DWORD type;
    std::vector<BYTE> bytes;
};
std::map<std::u16string, Value> values;

DWORD getData(HANDLE, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept {
    auto found = values.find(std::u16string(reinterpret_cast<const char16_t*>(name)));
    if (found == values.end()) return ERROR_FILE_NOT_FOUND;
    const Value& value = found->second;
    if (type) *type = value.type;
    if (needed) *needed = static_cast<DWORD>(value.bytes.size());
    if (size < value.bytes.size()) return ERROR_MORE_DATA;
    if (!value.bytes.empty()) std::memcpy(data, value.bytes.data(), value.bytes.size());
    return ERROR_SUCCESS;
}

constexpr ds::PrinterDataStore kStore = ds::test::readOnlyStore(getData);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    values.clear();
    size_t at = 0;
    while (at + 4 <= size) {
        BYTE which = data[at];
        DWORD type = data[at + 1];
        size_t length = data[at + 2] | (size_t{data[at + 3]} << 8);
        at += 4;
        length = std::min(length, size - at);
        std::u16string name = which % 9 == 8 ? ds::sizeName(kBase) : ds::chunkName(kBase, which % 9);
        values[name] = {type, std::vector<BYTE>(data + at, data + at + length)};
        at += length;
    }
    auto stored = ds::readChunkedSize(kStore, nullptr, kBase);
    if (!stored) return 0;
    if (*stored > ds::kMaxChunkedSize) std::abort();  // a size no area can have is refused
    std::vector<BYTE> area(*stored + 16, 0xEE);
    ds::readChunks(kStore, nullptr, kBase, area.data(), *stored);
    for (size_t i = *stored; i < area.size(); ++i)
        if (area[i] != 0xEE) std::abort();  // never more than the size asked for
    return 0;
}
