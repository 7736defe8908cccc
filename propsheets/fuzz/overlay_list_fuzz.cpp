// Feeds a stored overlay list of any bytes to its reader and to the edits
// the overlay page makes on it. Every record read lies in the bytes; after
// removing the first record and adding a new one, the list reads back the
// records that stayed, in order, and the new one last.
#include <settings/macro_list.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::vector<BYTE> bytes(data, data + size);
    const std::vector<ds::MacroRecordView> records = ds::macroRecords(bytes.data(), static_cast<DWORD>(bytes.size()));
    for (const auto& r : records)
        if (r.offset + r.size > size || r.size < ds::kSmallestMacroRecord) std::abort();
    ds::MacroList list(bytes);
    const DWORD id = list.newId();
    if (!records.empty()) list.remove(records.front().path);
    if (!list.add(u"C:\\PAGEOVER\\fuzz.eps", u"title", id, 1)) std::abort();
    // The first record went; add() removed the first record of its own path.
    std::vector<std::u16string> expected;
    for (std::size_t i = 1; i < records.size(); ++i) expected.push_back(records[i].path);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        if (*it == u"C:\\PAGEOVER\\fuzz.eps") {
            expected.erase(it);
            break;
        }
    expected.push_back(u"C:\\PAGEOVER\\fuzz.eps");
    std::vector<std::u16string> got;
    for (const auto& r : list.records()) got.push_back(r.path);
    if (got != expected) std::abort();
    return 0;
}
