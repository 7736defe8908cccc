// What the settings code itself writes, read back by the readers the fuzz
// targets feed: a model's DEVMODE as the driver makes it, merged into that
// model's defaults, and the printer area as it is stored in chunked printer
// data. With DORVAX_FUZZ_SEEDS set to the corpus folder
// (tests/fuzz/corpus) the test also writes them there, as the seeds of
// settings_devmode_fuzz and settings_chunks_fuzz.
#include "settingstest/devmode_test_support.h"
#include "settingstest/fake_store.h"
#include "settings/merge.h"
#include "settings/printer_data_store.h"
#include "settings/printer_settings.h"

#include <win/errors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace ds {
namespace {

namespace fs = std::filesystem;

// Writes a seed when the corpus folder is given.
void keepSeed(const std::string& target, const std::string& name, const std::vector<BYTE>& bytes) {
    const char* corpus = std::getenv("DORVAX_FUZZ_SEEDS");
    if (!corpus || !*corpus) return;
    fs::path folder = fs::path(corpus) / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A printer-data store in memory that keeps the values in the order written.
struct Value {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> bytes;
};
std::vector<Value> written;

DWORD setData(HANDLE, LPCWSTR name, DWORD type, const BYTE* data, DWORD size) noexcept {
    written.push_back({std::u16string(reinterpret_cast<const char16_t*>(name)), type, std::vector<BYTE>(data, data + size)});
    return ERROR_SUCCESS;
}

DWORD getData(HANDLE, LPCWSTR name, DWORD* type, BYTE* data, DWORD size, DWORD* needed) noexcept {
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
        if (it->name != reinterpret_cast<const char16_t*>(name)) continue;
        if (type) *type = it->type;
        if (needed) *needed = static_cast<DWORD>(it->bytes.size());
        if (size < it->bytes.size()) return ERROR_MORE_DATA;
        if (!it->bytes.empty()) std::memcpy(data, it->bytes.data(), it->bytes.size());
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

DWORD noGroup() noexcept { return ERROR_SUCCESS; }

// No printer opens and no printer record is read: the settings come from the values alone.
constexpr PrinterDataStore kMemoryStore{getData,
                                        setData,
                                        noGroup,
                                        noGroup,
                                        noGroup,
                                        test::read_only::noPrinter,
                                        test::read_only::noClose,
                                        test::read_only::noDevmode,
                                        test::read_only::noName,
                                        test::read_only::noName};

// Two of the twenty models.
constexpr INT kModels[] = {0, 13};

// The DEVMODE part of a model's settings after `input` was merged into its
// defaults and the result validated, as the driver answers an application.
std::vector<BYTE> mergedDevmode(test::DefaultsHost& host, const std::vector<BYTE>& input) {
    std::vector<BYTE> buffer = host.copy();
    SettingsView view = host.viewOf(buffer);
    EXPECT_EQ(mergeDevmode(host.host(), view, input.data()), 1);
    validatePublicFields(host.host(), view);
    return std::vector<BYTE>(buffer.begin(), buffer.begin() + host.host().iPrinterBlockOffset);
}

TEST(PackageWritten, ADevmodeTheDriverAnsweredMergesBackUnchanged) {
    for (INT model : kModels) {
        SCOPED_TRACE(model);
        test::DefaultsHost host(model);
        std::vector<BYTE> defaults = host.copy();
        const DWORD devmodeSize = host.host().iPrinterBlockOffset;
        defaults.resize(devmodeSize);
        std::vector<BYTE> answered = mergedDevmode(host, defaults);
        WORD dmSize, dmDriverExtra;
        std::memcpy(&dmSize, answered.data() + 68, 2);
        std::memcpy(&dmDriverExtra, answered.data() + 70, 2);
        ASSERT_EQ(DWORD{dmSize} + dmDriverExtra, devmodeSize);
        EXPECT_EQ(mergedDevmode(host, answered), answered);

        std::vector<BYTE> seed(answered.size() + 1);
        seed[0] = static_cast<BYTE>(model | 0x80);  // with the add-on block, as the driver has it
        std::copy(answered.begin(), answered.end(), seed.begin() + 1);
        keepSeed("settings_devmode_fuzz", "model" + std::to_string(model) + "_answered", seed);
    }
}

TEST(PackageWritten, ThePrinterAreaStoredInChunksReadsBackWhole) {
    setPrinterDataStore(&kMemoryStore);
    for (INT model : kModels) {
        SCOPED_TRACE(model);
        test::DefaultsHost host(model);
        std::vector<BYTE> settings = host.copy();
        const BYTE* area = settings.data() + host.host().iPrinterBlockOffset;
        const DWORD size = printerAreaSize(host.host());
        written.clear();
        ASSERT_TRUE(dsWritePrinterSettings(nullptr, area, size));
        DWORD stored = 0;
        ASSERT_TRUE(dsReadPrinterSettings(nullptr, &stored, nullptr, 0));
        ASSERT_EQ(stored, size);
        std::vector<BYTE> back(size);
        ASSERT_TRUE(dsReadPrinterSettings(nullptr, &stored, back.data(), size));
        EXPECT_TRUE(std::equal(back.begin(), back.end(), area));

        // The values as settings_chunks_fuzz reads them: a name byte (8 for the
        // size, else the chunk's number), the type, a 16-bit length, the bytes.
        std::vector<BYTE> seed;
        for (const Value& v : written) {
            BYTE which = 8;
            if (v.name == u"PrinterData") which = 0;
            else if (v.name.rfind(u"PrinterData_", 0) == 0) which = static_cast<BYTE>(std::stoi(std::string(v.name.begin() + 12, v.name.end())));
            ASSERT_TRUE(which <= 8 && v.bytes.size() <= 0xffff && v.type <= 0xff);
            seed.insert(seed.end(), {which, static_cast<BYTE>(v.type), static_cast<BYTE>(v.bytes.size()), static_cast<BYTE>(v.bytes.size() >> 8)});
            seed.insert(seed.end(), v.bytes.begin(), v.bytes.end());
        }
        keepSeed("settings_chunks_fuzz", "model" + std::to_string(model) + "_printer_area", seed);
    }
    setPrinterDataStore(nullptr);
}

}  // namespace
}  // namespace ds
