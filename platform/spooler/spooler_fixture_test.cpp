// The fixture's own pieces, and the recorder the test interface DLL finds.
#include "spooler_fixture.h"

#include <filesystem>
#include <set>

using namespace std::string_literals;

namespace spooltest {
namespace {

std::set<std::string>& failingEntries() {
    static std::set<std::string> entries;
    return entries;
}

}  // namespace

std::vector<InterfaceCall>& interfaceCalls() {
    static std::vector<InterfaceCall> calls;
    return calls;
}

void failEntry(const std::string& entry) { failingEntries().insert(entry); }

void SpoolerTest::SetUp() {
    root.installPackageFiles();
    interfaceCalls().clear();
    failingEntries().clear();
    ASSERT_TRUE(dxAddLocalPortW(u"FILE:"));
}

void SpoolerTest::TearDown() {
    interfaceCalls().clear();
    failingEntries().clear();
}

BOOL SpoolerTest::addDriver(const char16_t* name, const char16_t* configFile) {
    std::u16string driverName(name), config(configFile), driverPath(u"DXSPLIF.DLL"), data(u"TEST.PPD"), help(u"TEST.HLP");
    std::u16string dependents = u"DEP1.DLL\0DEP2.DAT\0"s;
    DRIVER_INFO_3W info{3,           driverName.data(), nullptr, driverPath.data(), data.data(), config.data(),
                        help.data(), dependents.data(), nullptr, nullptr};
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

HANDLE SpoolerTest::addPrinter(const char16_t* name, const char16_t* driver, const char16_t* port) {
    std::u16string printerName(name), driverName(driver), portName(port), processor(u"WinPrint");
    PRINTER_INFO_2W info{};
    info.pPrinterName = printerName.data();
    info.pDriverName = driverName.data();
    info.pPortName = portName.data();
    info.pPrintProcessor = processor.data();
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

void SpoolerTest::addPortPrinter() {
    std::filesystem::create_directories(root.path() / "c/out");
    ASSERT_TRUE(addDriver());
    ASSERT_TRUE(dxAddLocalPortW(u"C:\\OUT\\port.prn"));
    ClosePrinter(addPrinter(kPrinter, kDriver, u"C:\\OUT\\port.prn"));
}

HANDLE SpoolerTest::openPrinter(const char16_t* name, ACCESS_MASK access) {
    std::u16string printerName(name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE handle = nullptr;
    return OpenPrinterW(printerName.data(), &handle, &defaults) ? handle : nullptr;
}

std::vector<BYTE> bytesOf(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

}  // namespace spooltest

extern "C" __attribute__((visibility("default"))) INT dxsplifRecord(const char* entry, LPCWSTR text, DWORD number) {
    spooltest::interfaceCalls().push_back({entry, std::u16string(dx::wideView(text)), number});
    return spooltest::failingEntries().count(entry) ? 1 : 0;
}
