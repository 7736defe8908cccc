// The extended device settings file, its copy at driver installation and the
// once-per-printer marks of the printer events, over a machine root and an
// in-memory printer-data store.
#include "ui/exdev_settings.h"

#include "settings/dependent_files.h"
#include "settings/dialog_triggers.h"
#include "settingstest/fake_store.h"
#include "settings/printer_settings.h"
#include "ui/interface_test_host.h"
#include "storage/chunked_value.h"
#include <dx/paths.h>
#include <dx/text.h>
#include <dxtest/root.h>
#include <win/files.h>
#include <win/registry.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace ds {
namespace {

constexpr char16_t kTemp[] = u"C:\\WINDOWS\\TEMP\\";
constexpr const char* kModelNames[kModelCount] = {
    "NORVA VX-K710 PS",  "NORVA VX-K810 PS",  "NORVA VX-T710 PS",  "NORVA VX-T810 PS",  "NORVA QL-6100 PS",
    "NORVA QL-6101 PS",  "NORVA QL-6161 PS",  "NORVA QL-7100 PS",  "NORVA QL-7101 PS",  "NORVA QL-7161 PS",
    "NORVA VX-T610 PS",  "NORVA VX-T710E PS", "NORVA VX-T810E PS", "NORVA VX-T710W PS", "NORVA VX-T810W PS",
    "NORVA VX-T520 PS",  "NORVA VX-T520E PS", "NORVA VX-T590 PS",  "NORVA VX-T590E PS", "NORVA VX-K590 PS"};

std::vector<BYTE> hostBytes(std::u16string_view windowsPath) {
    const auto host = dx::hostPath(windowsPath);
    std::ifstream in(host.value(), std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

bool exists(std::u16string_view windowsPath) {
    const auto host = dx::hostPath(windowsPath);
    return host && fs::exists(*host);
}

// Reads the file back field by field.
class Reader {
public:
    explicit Reader(std::vector<BYTE> bytes) : bytes_(std::move(bytes)) {}
    DWORD u16() { return take(2); }
    DWORD u32() { return take(4); }
    std::string counted() {
        const DWORD n = u32();
        if (at_ + n > bytes_.size()) return ADD_FAILURE() << "string past the end", std::string();
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return text;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    DWORD take(std::size_t width) {
        if (at_ + width > bytes_.size()) return ADD_FAILURE() << "read past the end", 0;
        DWORD value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= static_cast<DWORD>(bytes_[at_ + i]) << (8 * i);
        at_ += width;
        return value;
    }
    std::vector<BYTE> bytes_;
    std::size_t at_ = 0;
};

// The head every file shares: version, the two strings, the model names and
// the resource library.
void expectHead(Reader& file, const std::string& settingsFile, const std::string& modelName) {
    EXPECT_EQ(file.u16(), 0x401u);
    EXPECT_EQ(file.counted(), settingsFile);
    EXPECT_EQ(file.counted(), modelName);
    EXPECT_EQ(file.u16(), 20u);
    for (const char* name : kModelNames) EXPECT_EQ(file.counted(), name);
    EXPECT_EQ(file.counted(), "DORVAXL.DLL");
}

TEST(ExDevSettingsFile, TheExportWritesTheGoldenHead) {
    dxtest::MachineRoot root;
    ASSERT_TRUE(TLVXCreateExDevSettings("C:\\WINDOWS\\TEMP\\models.eds"));
    const std::vector<BYTE> bytes = hostBytes(u"C:\\WINDOWS\\TEMP\\models.eds");
    const std::vector<BYTE> golden = {0x01, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x14, 0x00, 0x10, 0, 0, 0,
                                      'N', 'O', 'R', 'V', 'A', ' ', 'V', 'X', '-', 'K', '7', '1', '0', ' ', 'P', 'S'};
    ASSERT_GE(bytes.size(), golden.size());
    EXPECT_TRUE(std::equal(golden.begin(), golden.end(), bytes.begin()));
    Reader file(bytes);
    expectHead(file, "", "");
    // The twelve dialogs of the model data, with their item counts; the
    // never-shown pages' triggers never hold, the others are rules.
    ASSERT_EQ(file.u16(), 12u);
    const DWORD counts[] = {5, 18, 12, 21, 8, 9, 17, 10, 13, 5, 35, 67};
    for (DWORD t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        const DWORD id = 1500 + 1000 * t;
        EXPECT_EQ(file.u16(), id == 4500 || id == 11500 || id == 12500 ? 0u : 1u);
        EXPECT_EQ(file.u16(), id);
        ASSERT_EQ(file.u16(), counts[t]);
        for (DWORD i = 0; i < counts[t]; ++i) {
            EXPECT_LE(file.u16(), 47u) << "a built-in item type";
            EXPECT_GE(file.u16(), 1u) << "a control id";
        }
    }
    EXPECT_TRUE(file.atEnd());
    EXPECT_TRUE(GetFileAttributesW(u"C:\\WINDOWS\\TEMP\\models.eds") & FILE_ATTRIBUTE_TEMPORARY);
}

TEST(ExDevSettingsFile, ReplacesAnOlderFileWhole) {
    dxtest::MachineRoot root;
    std::ofstream(dx::hostPath(u"C:\\WINDOWS\\TEMP\\models.eds").value()) << std::string(5000, 'x');
    ASSERT_TRUE(TLVXCreateExDevSettings("C:\\WINDOWS\\TEMP\\models.eds"));
    Reader file(hostBytes(u"C:\\WINDOWS\\TEMP\\models.eds"));
    expectHead(file, "", "");
    EXPECT_EQ(file.u16(), 12u) << "the model data's twelve dialogs";
}

// Twelve dialogs 1500 .. 12500 with the package's item counts, as field 22
// of a record describes them.
struct TriggerFixture {
    static constexpr std::array<DWORD, 12> kItemCounts = {5, 18, 12, 21, 8, 9, 17, 10, 13, 5, 35, 67};
    TriggerFixture() {
        for (std::size_t t = 0; t < triggers.size(); ++t) {
            auto& list = items[t];
            list.resize(kItemCounts[t]);
            for (std::size_t i = 0; i < list.size(); ++i) {
                list[i].typeId = static_cast<LONG>((t + i) % 48);
                list[i].controlId = static_cast<LONG>(1500 + 1000 * t + 1 + i);
            }
            triggers[t].condition = t % 2 ? uic::kAlways : nullptr;
            triggers[t].templateId = static_cast<LONG>(1500 + 1000 * t);
            triggers[t].itemCount = kItemCounts[t];
            triggers[t].items = list.data();
        }
        record.pDialogTriggers = &triggerList;
    }
    std::array<std::vector<ItemDescription>, 12> items;
    std::array<DialogTrigger, 12> triggers{};
    DialogTriggerList triggerList{12, triggers.data(), 0, nullptr};
    ModelRecord record = *kModelTable.rows[0].record;
};

TEST(ExDevSettingsFile, WritesEveryTriggerWithItsItems) {
    dxtest::MachineRoot root;
    TriggerFixture fixture;
    ASSERT_TRUE(writeExDevSettingsFile(u"C:\\WINDOWS\\TEMP\\x.eds", u"C:\\SETUP\\DORVAX.EDS", u"NORVA VX-T710 PS",
                                       fixture.record));
    Reader file(hostBytes(u"C:\\WINDOWS\\TEMP\\x.eds"));
    expectHead(file, "C:\\SETUP\\DORVAX.EDS", "NORVA VX-T710 PS");
    ASSERT_EQ(file.u16(), 12u);
    for (DWORD t = 0; t < 12; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(file.u16(), t % 2 ? 0xffffu : 0u);
        EXPECT_EQ(file.u16(), 1500 + 1000 * t);
        ASSERT_EQ(file.u16(), TriggerFixture::kItemCounts[t]);
        for (DWORD i = 0; i < TriggerFixture::kItemCounts[t]; ++i) {
            EXPECT_EQ(file.u16(), (t + i) % 48);
            EXPECT_EQ(file.u16(), 1500 + 1000 * t + 1 + i);
        }
    }
    EXPECT_TRUE(file.atEnd());
}

TEST(ExDevSettingsFile, FailuresAnswer0AndLeaveNoFile) {
    dxtest::MachineRoot root;
    const ModelRecord& record = *kModelTable.rows[0].record;
    const std::u16string longest(259, u'a'), tooLong(260, u'a'), threeHundred(300, u'b');
    EXPECT_TRUE(writeExDevSettingsFile(u"C:\\WINDOWS\\TEMP\\fits.eds", longest, longest, record));
    std::ofstream(dx::hostPath(u"C:\\WINDOWS\\TEMP\\old.eds").value()) << "old";
    struct Case {
        const char16_t* path;
        std::u16string_view settingsFile, modelName;
    } cases[] = {
        {u"C:\\WINDOWS\\TEMP\\long1.eds", tooLong, u""},
        {u"C:\\WINDOWS\\TEMP\\long2.eds", u"", threeHundred},
        {u"C:\\NO SUCH FOLDER\\x.eds", u"", u""},
        {u"C:\\WINDOWS\\TEMP", u"", u""},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(dx::utf16ToUtf8(c.path));
        EXPECT_FALSE(writeExDevSettingsFile(c.path, c.settingsFile, c.modelName, record));
        if (std::u16string_view(c.path) != u"C:\\WINDOWS\\TEMP") {
            EXPECT_FALSE(exists(c.path));
        }
    }
    // A string that does not fit fails before anything is written: an older
    // file stays as it was.
    EXPECT_FALSE(writeExDevSettingsFile(u"C:\\WINDOWS\\TEMP\\old.eds", threeHundred, u"", record));
    EXPECT_EQ(hostBytes(u"C:\\WINDOWS\\TEMP\\old.eds"), (std::vector<BYTE>{'o', 'l', 'd'}));
    EXPECT_FALSE(TLVXCreateExDevSettings("C:\\NO SUCH FOLDER\\x.eds"));
    EXPECT_FALSE(TLVXCreateExDevSettings(nullptr));
    EXPECT_FALSE(exists(u"C:\\NO SUCH FOLDER"));
}

// ---- Driver installation and printer events ----------------------------------

LONG setBinary(std::u16string_view keyPath, LPCWSTR name, const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    const std::u16string path(keyPath);
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
    status = RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return status;
}

std::optional<std::vector<BYTE>> registryValue(std::u16string_view keyPath, LPCWSTR name) {
    HKEY key = nullptr;
    const std::u16string path(keyPath);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
    DWORD size = 0;
    std::optional<std::vector<BYTE>> bytes;
    if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        bytes.emplace(size);
        RegQueryValueExW(key, name, nullptr, nullptr, bytes->data(), &size);
    }
    RegCloseKey(key);
    return bytes;
}

void setSources(std::u16string_view folder) {
    std::u16string multi(folder);
    multi += u'\0';
    multi += u"D:\\OTHER\\";
    multi += u'\0';
    multi += u'\0';
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Installation Sources", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi.data()),
                   static_cast<DWORD>(multi.size() * sizeof(WCHAR)));
    RegCloseKey(key);
}

// A model whose dependent files name a settings file (entry 25) and, when
// given, a helper (entry 28).
struct NamedFiles {
    explicit NamedFiles(const char16_t* helper = nullptr) {
        std::copy(std::begin(kDependentFiles), std::end(kDependentFiles), files.begin());
        files[kFileExtendedSettings].fileName = u"DORVAX.EDS";
        if (helper) files[kFileExtendedSettingsLib].fileName = helper;
        record.pDependentFiles = files.data();
    }
    std::array<DependentFileEntry, kDependentFileCount> files{};
    ModelRecord record = *kModelTable.rows[2].record;
};

std::vector<std::string> tempFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dx::hostPath(kTemp).value()))
        if (entry.path().filename().string().rfind("dx:", 0) != 0) names.push_back(entry.path().filename().string());
    return names;
}

class ExDevEvents : public ::testing::Test {
protected:
    DWORD flags() {
        const auto it = store.values.find(u"EDSPrinterInit");
        if (it == store.values.end()) return 0xdead;
        EXPECT_EQ(it->second.type, static_cast<DWORD>(REG_DWORD));
        DWORD v = 0;
        std::memcpy(&v, it->second.bytes.data(), std::min<std::size_t>(4, it->second.bytes.size()));
        return v;
    }
    dxtest::MachineRoot root;
    test::FakeStore store;
    test::InterfaceHost host{2};
    const std::u16string driverKey = driverKeyPath(u"NORVA VX-T710 PS");
};

TEST_F(ExDevEvents, EachEventIsMarkedOncePerPrinter) {
    EXPECT_EQ(dsApplyExDevSettings(&host.host(), u"Office", PRINTER_EVENT_INITIALIZE), 0);
    EXPECT_EQ(flags(), 0x1u);
    EXPECT_EQ(dsApplyExDevSettings(&host.host(), u"Office", PRINTER_EVENT_INITIALIZE), 0);
    EXPECT_EQ(flags(), 0x1u);
    EXPECT_EQ(dsApplyExDevSettings(&host.host(), u"Office", PRINTER_EVENT_ADD_CONNECTION), 0);
    EXPECT_EQ(flags(), 0x3u);
    EXPECT_EQ(store.openCount, 0);
    EXPECT_TRUE(store.lobbyValues.empty());
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(ExDevEvents, OtherEventsAndMissingPrintersMarkNothing) {
    for (INT event : {PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_REFRESH, 0, 7})
        EXPECT_EQ(dsApplyExDevSettings(&host.host(), u"Office", event), 0);
    EXPECT_EQ(dsApplyExDevSettings(&host.host(), u"Nowhere", PRINTER_EVENT_INITIALIZE), 0);
    EXPECT_EQ(dsApplyExDevSettings(nullptr, u"Office", PRINTER_EVENT_INITIALIZE), 0);
    EXPECT_EQ(dsApplyExDevSettings(&host.host(), nullptr, PRINTER_EVENT_INITIALIZE), 0);
    EXPECT_TRUE(store.values.empty());
}

TEST_F(ExDevEvents, AStoredMarkOfTheOtherEventIsKept) {
    store.setDword(u"EDSPrinterInit", 0x2);
    dsApplyExDevSettings(&host.host(), u"Office", PRINTER_EVENT_INITIALIZE);
    EXPECT_EQ(flags(), 0x3u);
}

TEST_F(ExDevEvents, InstallingDeletesAnOldCopyAndStoresNone) {
    ASSERT_EQ(setBinary(driverKey, u"TLVXEDS", {1, 2, 3}), ERROR_SUCCESS);
    setSources(u"C:\\SETUP");
    std::ofstream(dx::hostPath(u"C:\\SETUP\\DORVAX.EDS").value()) << "settings";
    EXPECT_EQ(dsImportExDevSettings(&host.host()), 0);
    EXPECT_FALSE(registryValue(driverKey, u"TLVXEDS"));
}

TEST_F(ExDevEvents, ANamedFileIsStoredFromTheInstallationSourceOnly) {
    NamedFiles named;
    test::InterfaceHost namedHost(2, 0x501, &named.record);
    fs::create_directories(dx::hostPath(u"C:\\SETUP\\W2K").value());
    std::ofstream(dx::hostPath(u"C:\\SETUP\\W2K\\DORVAX.EDS").value()) << "not here";
    ASSERT_EQ(setBinary(driverKey, u"TLVXEDS", {1, 2, 3}), ERROR_SUCCESS);
    setSources(u"C:\\SETUP");  // no backslash: one is added
    dsImportExDevSettings(&namedHost.host());
    EXPECT_FALSE(registryValue(driverKey, u"TLVXEDS"));

    std::ofstream(dx::hostPath(u"C:\\SETUP\\DORVAX.EDS").value(), std::ios::binary) << std::string("\x01\x00settings", 10);
    dsImportExDevSettings(&namedHost.host());
    const std::vector<BYTE> expected = {1, 0, 's', 'e', 't', 't', 'i', 'n', 'g', 's'};
    EXPECT_EQ(registryValue(driverKey, u"TLVXEDS"), expected);

    std::ofstream(dx::hostPath(u"C:\\SETUP\\DORVAX.EDS").value(), std::ios::trunc);  // empty: nothing stored
    dsImportExDevSettings(&namedHost.host());
    EXPECT_FALSE(registryValue(driverKey, u"TLVXEDS"));
}

TEST_F(ExDevEvents, WithoutAHelperTheStoredFileIsNotAppliedButTheEventIsMarked) {
    NamedFiles named(u"DORVAXED.DLL");
    test::InterfaceHost namedHost(2, 0x501, &named.record);
    ASSERT_EQ(setBinary(driverKey, u"TLVXEDS", {1, 2, 3}), ERROR_SUCCESS);
    EXPECT_EQ(dsApplyExDevSettings(&namedHost.host(), u"Office", PRINTER_EVENT_INITIALIZE), -11);
    EXPECT_EQ(flags(), 0x1u);
    EXPECT_TRUE(tempFiles().empty());  // neither the "EDS" copy nor the "EXD" description stays
    EXPECT_EQ(dsApplyExDevSettings(&namedHost.host(), u"Office", PRINTER_EVENT_INITIALIZE), 0);
}

TEST_F(ExDevEvents, WithoutAStoredFileNothingIsApplied) {
    NamedFiles named(u"DORVAXED.DLL");
    test::InterfaceHost namedHost(2, 0x501, &named.record);
    EXPECT_EQ(dsApplyExDevSettings(&namedHost.host(), u"Office", PRINTER_EVENT_ADD_CONNECTION), 0);
    EXPECT_EQ(flags(), 0x2u);
    EXPECT_TRUE(tempFiles().empty());
}


// ---- The outside helper ---------------------------------------------------------

class ExDevHelper : public ExDevEvents {
protected:
    void SetUp() override {
        fs::copy_file(dxtest::packageBuildDirectory() / "DXEDSHELPER.DLL", root.driverDirectory() / "dorvaxed.dll");
        ASSERT_EQ(setBinary(driverKey, u"TLVXEDS", {9, 8, 7}), ERROR_SUCCESS);
    }
    // The defaults the helper would have stored for the printer.
    void storeDefaults() {
        const HostObject& h = namedHost.host();
        ASSERT_TRUE(writeChunked(*printerDataStore(), store.handle, u"DefaultDSData", h.pDefaults, h.iPrinterBlockOffset));
        ASSERT_TRUE(writeChunked(*printerDataStore(), store.handle, u"DefaultPSData", h.pDefaults + h.iPrinterBlockOffset,
                                 printerAreaSize(h)));
    }
    std::vector<std::string> helperFiles() {
        return {"helper-printer.txt", "helper-seen.exd"};
    }
    NamedFiles named{u"DORVAXED.DLL"};
    test::InterfaceHost namedHost{2, 0x501, &named.record};
};

TEST_F(ExDevHelper, GetsTheDescriptionOfTheStoredFileAndThePrinter) {
    storeDefaults();
    EXPECT_EQ(dsApplyExDevSettings(&namedHost.host(), u"Office", PRINTER_EVENT_INITIALIZE), 0);
    EXPECT_EQ(flags(), 0x1u);
    Reader file(hostBytes(u"C:\\WINDOWS\\TEMP\\helper-seen.exd"));
    EXPECT_EQ(file.u16(), 0x401u);
    const std::string copy = file.counted();
    EXPECT_EQ(copy.rfind("C:\\WINDOWS\\TEMP\\EDS", 0), 0u) << copy;
    EXPECT_EQ(file.counted(), "NORVA VX-T710 PS");
    EXPECT_EQ(file.u16(), 20u);
    const std::vector<BYTE> printer = hostBytes(u"C:\\WINDOWS\\TEMP\\helper-printer.txt");
    EXPECT_EQ(printer, (std::vector<BYTE>{'O', 0, 'f', 0, 'f', 0, 'i', 0, 'c', 0, 'e', 0}));
    std::vector<std::string> left = tempFiles();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, helperFiles());  // the copy and the description are gone
}

TEST_F(ExDevHelper, ResultsOfTheApplyStep) {
    EXPECT_EQ(dsApplyExDevSettings(&namedHost.host(), u"Office", PRINTER_EVENT_INITIALIZE), -13);  // nothing stored
    std::ofstream(dx::hostPath(u"C:\\WINDOWS\\TEMP\\helper-fails").value()) << "";
    EXPECT_EQ(dsApplyExDevSettings(&namedHost.host(), u"Office", PRINTER_EVENT_ADD_CONNECTION), -12);
    EXPECT_EQ(flags(), 0x3u);
    // Windows NT 4 keeps its drivers in "2".
    test::InterfaceHost olderHost(2, 0x400, &named.record);
    store.values.clear();
    EXPECT_EQ(dsApplyExDevSettings(&olderHost.host(), u"Office", PRINTER_EVENT_INITIALIZE), -11);
}

}  // namespace
}  // namespace ds
