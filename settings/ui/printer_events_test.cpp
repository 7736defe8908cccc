// Printer and driver events of DORVAXU.DLL, loaded from the driver directory
// of an installed root as the spooler loads it.
#include "settings/field_layout.h"
#include "settings/printer_data_store.h"
#include "settings/printer_settings.h"
#include "storage/chunked_value.h"
#include "ui/dorvaxu_fixture.h"

#include <dx/processes.h>
#include <dx/text.h>
#include <win/ini.h>
#include <win/spooler.h>
#include <win/user.h>

#include <fstream>
#include <map>
#include <sstream>

namespace ds {
namespace {

using test::Dorvaxu;
namespace fs = std::filesystem;

using PrinterEventFn = BOOL (*)(LPWSTR, INT, DWORD, LPARAM) noexcept;
using DriverEventFn = BOOL (*)(DWORD, DWORD, LPBYTE, LPARAM) noexcept;

constexpr DWORD kDefaultArea = kBaseSystemBlockOffset - kPrivateDevmodeSize;

// Every printer data value of a printer: name to {type, bytes}.
std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>> printerData(HANDLE printer) {
    std::map<std::u16string, std::pair<DWORD, std::vector<BYTE>>> values;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        std::vector<BYTE> data(0x10000);
        DWORD nameBytes = 0, type = 0, dataBytes = 0;
        if (EnumPrinterDataW(printer, index, name, sizeof name, &nameBytes, &type, data.data(),
                             static_cast<DWORD>(data.size()), &dataBytes) != ERROR_SUCCESS)
            break;
        data.resize(dataBytes);
        values[std::u16string(dx::wideView(name))] = {type, data};
    }
    return values;
}

std::optional<std::pair<DWORD, std::vector<BYTE>>> value(HANDLE printer, const char16_t* name) {
    std::u16string n(name);
    DWORD type = 0, needed = 0;
    std::vector<BYTE> data(0x10000);
    if (GetPrinterDataW(printer, n.data(), &type, data.data(), static_cast<DWORD>(data.size()), &needed) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(needed);
    return std::pair{type, data};
}

void remove(HANDLE printer, const char16_t* name) {
    std::u16string n(name);
    DeletePrinterDataW(printer, n.data());
}

std::vector<BYTE> wideBytes(std::u16string_view text) {
    std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

class PrinterEvents : public Dorvaxu {
protected:
    void SetUp() override {
        Dorvaxu::SetUp();
        printerEvent = entry<PrinterEventFn>("DrvPrinterEvent");
        driverEvent = entry<DriverEventFn>("DrvDriverEvent");
        ASSERT_TRUE(printerEvent && driverEvent);
    }
    BOOL event(std::u16string name, INT code) { return printerEvent(name.data(), code, PRINTER_EVENT_FLAG_NO_UI, 0); }

    PrinterEventFn printerEvent = nullptr;
    DriverEventFn driverEvent = nullptr;
};

// Adding a printer runs PRINTER_EVENT_INITIALIZE: the model's default
// printer settings and the output hooks' name are stored; the export does
// the same again once they are gone, and ADD_CONNECTION names the hooks only.
TEST_F(PrinterEvents, InitializeStoresTheDefaultsAndTheOutputHooksName) {
    HANDLE printer = install(4);
    ASSERT_NE(printer, nullptr);
    const std::u16string name(kModelTable.rows[4].name);
    const auto hooks = value(printer, u"SPLUserModePrinterDriver");
    ASSERT_TRUE(hooks);
    EXPECT_EQ(hooks->first, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(hooks->second, wideBytes(u"DORVAXS.DLL"));
    const auto size = value(printer, u"PrinterDataSize");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->second, std::vector<BYTE>({BYTE(kDefaultArea & 0xff), BYTE(kDefaultArea >> 8), 0, 0}));
    ASSERT_TRUE(value(printer, u"PrinterData"));
    // The extended device settings step marks each event it ran for.
    auto marks = [&] {
        const auto v = value(printer, u"EDSPrinterInit");
        return v && v->second.size() == 4 ? v->second[0] : -1;
    };
    EXPECT_EQ(marks(), 1);
    auto stored = printerData(printer);
    stored.erase(u"EDSPrinterInit");

    for (const char16_t* n : {u"SPLUserModePrinterDriver", u"PrinterDataSize", u"PrinterData"}) remove(printer, n);
    EXPECT_TRUE(event(name, PRINTER_EVENT_ADD_CONNECTION));
    EXPECT_TRUE(value(printer, u"SPLUserModePrinterDriver"));
    EXPECT_FALSE(value(printer, u"PrinterDataSize")) << "only initialisation stores the defaults";
    EXPECT_EQ(marks(), 3);

    remove(printer, u"SPLUserModePrinterDriver");
    EXPECT_TRUE(event(name, PRINTER_EVENT_INITIALIZE));
    auto again = printerData(printer);
    again.erase(u"EDSPrinterInit");
    EXPECT_EQ(again, stored);

    EXPECT_FALSE(event(u"No such printer", PRINTER_EVENT_INITIALIZE));
    EXPECT_FALSE(printerEvent(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
    // Other events have nothing to do.
    remove(printer, u"SPLUserModePrinterDriver");
    for (INT other : {PRINTER_EVENT_DELETE, PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_ATTRIBUTES_CHANGED}) {
        EXPECT_TRUE(event(name, other));
        EXPECT_FALSE(value(printer, u"SPLUserModePrinterDriver")) << other;
    }
}

// A printer with stored defaults of its own (a whole "DefaultDSData" and
// "DefaultPSData") keeps the settings it has at initialisation; the model's
// defaults are written only where there are none.
TEST_F(PrinterEvents, InitializeLeavesAPrinterWithStoredDefaultsAlone) {
    HANDLE printer = install(4);
    ASSERT_NE(printer, nullptr);
    std::u16string name(kModelTable.rows[4].name);
    const PrinterDataStore& store = *printerDataStore();
    const auto chunked = [&](std::u16string_view base) {
        std::vector<BYTE> bytes(readChunkedSize(store, printer, base).value_or(0));
        EXPECT_TRUE(readChunks(store, printer, base, bytes.data(), static_cast<DWORD>(bytes.size())));
        return bytes;
    };
    const std::vector<BYTE> defaults = chunked(u"PrinterData");
    std::vector<BYTE> own = defaults;
    ASSERT_EQ(own.size(), kDefaultArea);
    const LONG installed = 1;
    std::memcpy(own.data() + printerField("iDuplexUnit").offset, &installed, sizeof installed);
    ASSERT_TRUE(dsWritePrinterSettings(printer, own.data(), static_cast<DWORD>(own.size())));
    const LONG bytes = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
    ASSERT_GT(bytes, 0);
    std::vector<BYTE> devmode(static_cast<std::size_t>(bytes));
    ASSERT_EQ(DocumentPropertiesW(nullptr, printer, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                  DM_OUT_BUFFER),
              IDOK);
    ASSERT_TRUE(writeChunked(store, printer, u"DefaultDSData", devmode.data(), static_cast<DWORD>(devmode.size())));
    ASSERT_TRUE(writeChunked(store, printer, u"DefaultPSData", defaults.data(), kDefaultArea));
    EXPECT_TRUE(event(name, PRINTER_EVENT_INITIALIZE));
    EXPECT_EQ(chunked(u"PrinterData"), own) << "the printer's own settings stay";
    // Without them, the model's defaults come back.
    for (const char16_t* n : {u"DefaultDSData", u"DefaultDSDataSize", u"DefaultPSData", u"DefaultPSDataSize"})
        remove(printer, n);
    EXPECT_TRUE(event(name, PRINTER_EVENT_INITIALIZE));
    EXPECT_EQ(chunked(u"PrinterData"), defaults);
}

// A cache refresh reads in the spooler's own context, comes back to the
// client's exactly once, and writes nothing even without stored settings.
TEST_F(PrinterEvents, CacheRefreshWritesNothing) {
    HANDLE printer = install(7);
    ASSERT_NE(printer, nullptr);
    for (const char16_t* n : {u"SPLUserModePrinterDriver", u"PrinterDataSize", u"PrinterData"}) remove(printer, n);
    const auto before = printerData(printer);
    HMODULE spoolss = LoadLibraryW(u"spoolss.dll");
    ASSERT_NE(spoolss, nullptr);
    auto depth = reinterpret_cast<LONG (*)() noexcept>(GetProcAddress(spoolss, "dxPrinterSelfDepth"));
    auto reverts = reinterpret_cast<LONG (*)() noexcept>(GetProcAddress(spoolss, "dxPrinterSelfReverts"));
    ASSERT_TRUE(depth && reverts);
    const LONG reverted = reverts();
    EXPECT_TRUE(event(std::u16string(kModelTable.rows[7].name), PRINTER_EVENT_CACHE_REFRESH));
    EXPECT_EQ(reverts() - reverted, 1);
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(printerData(printer), before);
    FreeLibrary(spoolss);
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Users' watermarks of the model live in its section of the watermark INI
// file: adding or connecting a printer leaves the file as it was.
TEST_F(PrinterEvents, WatermarkSectionOfTheModelIsLeftAlone) {
    const std::u16string model(kModelTable.rows[9].name);
    const std::u16string file = u"KestoP.INI";
    ASSERT_TRUE(WritePrivateProfileStringW(model.c_str(), u"Watermark1", u"CONFIDENTIAL,72,45", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(model.c_str(), u"Watermark2", u"DRAFT,48,0", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Another model", u"Watermark1", u"COPY", file.c_str()));
    const fs::path host = root.path() / "c/windows/kestop.ini";
    const std::string before = fileText(host);
    ASSERT_FALSE(before.empty());
    HANDLE printer = install(9);
    ASSERT_NE(printer, nullptr);
    EXPECT_TRUE(event(model, PRINTER_EVENT_ADD_CONNECTION));
    EXPECT_TRUE(event(model, PRINTER_EVENT_INITIALIZE));
    EXPECT_EQ(fileText(host), before);
}

// Driver events act only on installation and removal with a driver record
// of levels 1-6; with no companion servers in the package nothing starts.
TEST_F(PrinterEvents, DriverEventsAnswerOneAndStartNothing) {
    const DWORD started = dx::startedProcessCount();
    std::u16string name(kModelTable.rows[3].name);
    DRIVER_INFO_1W one{name.data()};
    DRIVER_INFO_2W two{3, name.data(), nullptr, nullptr, nullptr, nullptr};
    DRIVER_INFO_2W unnamed{3, nullptr, nullptr, nullptr, nullptr, nullptr};
    std::u16string unknown = u"Some other driver";
    DRIVER_INFO_2W other{3, unknown.data(), nullptr, nullptr, nullptr, nullptr};
    struct Case {
        DWORD event, level;
        void* info;
    } cases[] = {
        {DRIVER_EVENT_INITIALIZE, 1, &one},   {DRIVER_EVENT_INITIALIZE, 2, &two}, {DRIVER_EVENT_DELETE, 2, &two},
        {DRIVER_EVENT_INITIALIZE, 7, &two},   {3, 2, &two},                       {DRIVER_EVENT_INITIALIZE, 2, nullptr},
        {DRIVER_EVENT_INITIALIZE, 2, &unnamed}, {DRIVER_EVENT_DELETE, 2, &other}, {DRIVER_EVENT_INITIALIZE, 0, &two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " level " << c.level);
        EXPECT_TRUE(driverEvent(c.event, c.level, static_cast<LPBYTE>(c.info), 0));
    }
    // Through the spooler: installing a family driver and removing it again.
    ASSERT_NE(install(3), nullptr);
    EXPECT_EQ(dx::startedProcessCount(), started);
}

}  // namespace
}  // namespace ds
