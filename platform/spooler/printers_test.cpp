// Drivers and printers: adding, listing, the info levels, the interface DLL's
// events, and the rights a handle was opened with.
#include "spooler_fixture.h"

#include "win/modules.h"

#include <cstring>
#include <set>

namespace spooltest {
namespace {

using Printers = SpoolerTest;

// The first call passes no buffer and must fail, telling the size; the second fills exactly that
// many bytes. Strings and DEVMODEs named by the record lie in the returned buffer, so it must
// outlive each pointer read from it. The checks are EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
std::vector<BYTE> getPrinter(HANDLE printer, DWORD level) {
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    EXPECT_TRUE(GetPrinterW(printer, level, buffer.data(), needed, &needed)) << GetLastError();
    return buffer;
}

// Copies the fixed part of the record out of the raw bytes. Enumerated records stand one after
// another at the front of the buffer, so index 1 starts at sizeof(T). Pointers in the copy still
// lead into the buffer, and the caller must know that the record is there.
template <class T>
T recordAt(const std::vector<BYTE>& buffer, size_t index = 0) {
    T record;
    std::memcpy(&record, buffer.data() + index * sizeof(T), sizeof(T));
    return record;
}

std::u16string text(const WCHAR* value) { return std::u16string(dx::wideView(value)); }

// All three parts must match in one recorded call. Neither the order nor the number of calls is
// checked, so a test that needs a call from a certain step has to clear the record before it.
bool called(const std::string& entry, const std::u16string& name, DWORD number) {
    for (const auto& call : interfaceCalls())
        if (call.entry == entry && call.text == name && call.number == number) return true;
    return false;
}

TEST_F(Printers, ADriverKeepsItsFilesInTheDriverDirectoryAndItsDllHearsTheInstall) {
    ASSERT_TRUE(addDriver()) << GetLastError();
    std::u16string dir = std::u16string(dx::kDriverDirectory) + u"\\";
    EXPECT_TRUE(called("DrvDriverEvent", dir + u"DXSPLIF.DLL", DRIVER_EVENT_INITIALIZE));

    DWORD needed = 0, count = 0;
    EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 3, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 3, buffer.data(), needed, &needed, &count));
    ASSERT_EQ(count, 1u);
    auto info = recordAt<DRIVER_INFO_3W>(buffer);
    EXPECT_EQ(info.cVersion, 3u);
    EXPECT_EQ(text(info.pName), kDriver);
    EXPECT_EQ(text(info.pEnvironment), u"Windows NT x86");
    EXPECT_EQ(text(info.pDriverPath), dir + u"DXSPLIF.DLL");
    EXPECT_EQ(text(info.pDataFile), dir + u"TEST.PPD");
    EXPECT_EQ(text(info.pHelpFile), dir + u"TEST.HLP");
    // The dependent files are one run of null-ended strings closed by an empty one. Each step
    // skips a string's length plus its null, so after DEP2.DAT the pointer stands on the closing
    // null.
    const WCHAR* dependent = info.pDependentFiles;
    EXPECT_EQ(text(dependent), dir + u"DEP1.DLL");
    dependent += dx::wideLength(dependent) + 1;
    EXPECT_EQ(text(dependent), dir + u"DEP2.DAT");
    dependent += dx::wideLength(dependent) + 1;
    EXPECT_EQ(*dependent, u'\0');

    WCHAR directory[MAX_PATH];
    // The size is given in bytes, not characters: MAX_PATH is 260, so sizeof passes 520.
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof(directory), &needed));
    EXPECT_EQ(text(directory), u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86");
}

TEST_F(Printers, AddingAPrinterInitialisesItAndStoresTheDriversDefaultDevmode) {
    ASSERT_TRUE(addDriver());
    HANDLE printer = addPrinter();
    ASSERT_NE(printer, nullptr) << GetLastError();
    EXPECT_TRUE(called("DrvPrinterEvent", kPrinter, PRINTER_EVENT_INITIALIZE));
    EXPECT_TRUE(called("DrvConvertDevMode", kPrinter, CDM_DRIVER_DEFAULT));

    // The buffer gets a name here because info's pointers into it are used over several lines.
    auto two = getPrinter(printer, 2);
    auto info = recordAt<PRINTER_INFO_2W>(two);
    EXPECT_EQ(text(info.pPrinterName), kPrinter);
    EXPECT_EQ(text(info.pDriverName), kDriver);
    EXPECT_EQ(text(info.pPortName), u"FILE:");
    EXPECT_EQ(text(info.pDatatype), u"RAW");
    EXPECT_TRUE(info.Attributes & PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_NE(info.pDevMode, nullptr);
    EXPECT_EQ(text(info.pDevMode->dmDeviceName), kPrinter);
    EXPECT_EQ(info.pDevMode->dmDriverExtra, 16);
    // The driver's private bytes begin at dmSize, so the last of 16 is at dmSize + 15. Reading
    // that one shows that the stored DEVMODE reaches to the end of the driver's part.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(info.pDevMode)[info.pDevMode->dmSize + 15], 0x5a);

    // The temporary buffer lives until the end of the whole expression, long enough for text() to
    // copy the string. The comma at the end of the description belongs to the expected value.
    EXPECT_EQ(text(recordAt<PRINTER_INFO_1W>(getPrinter(printer, 1)).pDescription), u"Test Printer,Test Driver PS,");
    EXPECT_EQ(text(recordAt<PRINTER_INFO_4W>(getPrinter(printer, 4)).pPrinterName), kPrinter);
    EXPECT_EQ(text(recordAt<PRINTER_INFO_5W>(getPrinter(printer, 5)).pPortName), u"FILE:");
    DWORD needed = 0;
    // A level that is not offered must fail as such. ERROR_INSUFFICIENT_BUFFER would make a caller
    // allocate and try again.
    EXPECT_FALSE(GetPrinterW(printer, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(Printers, NoDevmodeIsStoredWhileTheDriverCannotGiveOne) {
    ASSERT_TRUE(addDriver());
    // This has to come before addPrinter, which asks the driver for its default. The printer must
    // be added all the same.
    failEntry("DrvConvertDevMode");
    HANDLE printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(recordAt<PRINTER_INFO_2W>(getPrinter(printer, 2)).pDevMode, nullptr);
    // gtest runs TearDown again after the test body, so the fixture's must bear being run twice,
    // and it must leave the open printer handle usable.
    TearDown();  // the driver answers again
    // Nothing has set a DEVMODE in between, so finding one shows that a missing default is asked
    // for again after the printer was added.
    EXPECT_NE(recordAt<PRINTER_INFO_2W>(getPrinter(printer, 2)).pDevMode, nullptr);
    ClosePrinter(printer);
}

TEST_F(Printers, AddPrinterRefusesWhatItCannotKeep) {
    ASSERT_TRUE(addDriver());
    // The port has to be known before the last addPrinter of this test can name it; LPT9: below
    // shows what happens to a port nobody added.
    ASSERT_TRUE(dxAddLocalPortW(u"C:\\OUT\\a.prn"));
    struct Case {
        const char16_t* name;
        const char16_t* driver;
        const char16_t* port;
        DWORD error;
    };
    HANDLE first = addPrinter();
    ASSERT_NE(first, nullptr);
    ClosePrinter(first);
    // Each row is wrong in one respect only, so the error tells which check refused it. The first
    // row needs the printer added above, which stays after its handle is closed; the others use
    // names not yet taken.
    const Case cases[] = {
        {kPrinter, kDriver, u"FILE:", ERROR_PRINTER_ALREADY_EXISTS},
        {u"Other", u"No Such Driver", u"FILE:", ERROR_UNKNOWN_PRINTER_DRIVER},
        {u"Other", kDriver, u"LPT9:", ERROR_UNKNOWN_PORT},
        {u"a\\b", kDriver, u"FILE:", ERROR_INVALID_PRINTER_NAME},
        {u"a,b", kDriver, u"FILE:", ERROR_INVALID_PRINTER_NAME},
        {u"", kDriver, u"FILE:", ERROR_INVALID_PRINTER_NAME},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addPrinter(c.name, c.driver, c.port), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << dx::utf16ToUtf8(c.name);
    }
    HANDLE second = addPrinter(u"Second", kDriver, u"C:\\OUT\\a.prn");
    EXPECT_NE(second, nullptr);
    ClosePrinter(second);
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &count));
    // Two printers after six refusals show that no refused one left a record behind. The assertion
    // also guards the read of record 1 below, and the set makes the order of the listing
    // irrelevant.
    ASSERT_EQ(count, 2u);
    std::set<std::u16string> names{text(recordAt<PRINTER_INFO_4W>(buffer, 0).pPrinterName),
                                   text(recordAt<PRINTER_INFO_4W>(buffer, 1).pPrinterName)};
    EXPECT_EQ(names, (std::set<std::u16string>{kPrinter, u"Second"}));
}

// Level 8 is the printer's default DEVMODE that level 2 shows; level 9 the
// user's own, which a handle for printing may set and none removes. Each
// DEVMODE stored is first offered to the driver to convert.
TEST_F(Printers, Levels8And9KeepTheGlobalAndTheUsersOwnDevmode) {
    ASSERT_TRUE(addDriver());
    ClosePrinter(addPrinter());
    HANDLE admin = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
    HANDLE use = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(admin, nullptr);
    ASSERT_NE(use, nullptr);
    // This copies the public DEVMODEW only; the driver's private bytes stay behind in the
    // temporary buffer.
    DEVMODEW devmode = *recordAt<PRINTER_INFO_8W>(getPrinter(admin, 8)).pDevMode;
    EXPECT_EQ(text(devmode.dmDeviceName), kPrinter);
    EXPECT_EQ(recordAt<PRINTER_INFO_9W>(getPrinter(use, 9)).pDevMode, nullptr);

    // With no private bytes behind the local copy, the count must be zero, or a reader of the
    // structure would run past its end.
    devmode.dmDriverExtra = 0;
    devmode.dmCopies = 3;
    PRINTER_INFO_8W global{&devmode};
    // The same record is refused through one handle and accepted through the other, so only the
    // access rights can make the difference.
    EXPECT_FALSE(SetPrinterW(use, 8, reinterpret_cast<LPBYTE>(&global), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(SetPrinterW(admin, 8, reinterpret_cast<LPBYTE>(&global), 0)) << GetLastError();
    EXPECT_TRUE(called("DrvConvertDevMode", kPrinter, CDM_CONVERT));
    // Reading through the other handle shows that the change belongs to the printer and not to the
    // handle that made it.
    EXPECT_EQ(recordAt<PRINTER_INFO_2W>(getPrinter(use, 2)).pDevMode->dmCopies, 3);
    EXPECT_EQ(recordAt<PRINTER_INFO_8W>(getPrinter(use, 8)).pDevMode->dmCopies, 3);

    // A number other than 3 lets the reads below tell the two DEVMODEs apart: level 9 must give 5
    // while level 8 still gives 3.
    devmode.dmCopies = 5;
    PRINTER_INFO_9W own{&devmode};
    EXPECT_TRUE(SetPrinterW(use, 9, reinterpret_cast<LPBYTE>(&own), 0)) << GetLastError();
    ASSERT_NE(recordAt<PRINTER_INFO_9W>(getPrinter(use, 9)).pDevMode, nullptr);
    EXPECT_EQ(recordAt<PRINTER_INFO_9W>(getPrinter(use, 9)).pDevMode->dmCopies, 5);
    EXPECT_EQ(recordAt<PRINTER_INFO_8W>(getPrinter(use, 8)).pDevMode->dmCopies, 3);
    // A null DEVMODE at level 9 takes the user's own away, and the next read gives null again as
    // it did at the start.
    PRINTER_INFO_9W none{nullptr};
    EXPECT_TRUE(SetPrinterW(use, 9, reinterpret_cast<LPBYTE>(&none), 0)) << GetLastError();
    EXPECT_EQ(recordAt<PRINTER_INFO_9W>(getPrinter(use, 9)).pDevMode, nullptr);
    ClosePrinter(use);
    ClosePrinter(admin);
}

TEST_F(Printers, AHandleOpenedForUseCannotChangeThePrinter) {
    ASSERT_TRUE(addDriver());
    ClosePrinter(addPrinter());
    ASSERT_TRUE(dxAddLocalPortW(u"C:\\OUT\\b.prn"));
    HANDLE use = openPrinter(kPrinter, PRINTER_ACCESS_USE);
    ASSERT_NE(use, nullptr);
    // The record's fields are pointers to writable characters, so the strings are held in
    // variables and not passed as literals.
    std::u16string port = u"C:\\OUT\\b.prn";
    std::u16string name(kPrinter);
    PRINTER_INFO_5W five{name.data(), port.data(), PRINTER_ATTRIBUTE_LOCAL, 0, 0};
    EXPECT_FALSE(SetPrinterW(use, 5, reinterpret_cast<LPBYTE>(&five), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    DWORD value = 1;
    // SetPrinterDataW returns its error code directly, unlike the calls around it, which return
    // FALSE and leave the code to GetLastError. The 4 is the size of the DWORD in bytes.
    EXPECT_EQ(SetPrinterDataW(use, const_cast<LPWSTR>(u"Value"), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeletePrinter(use));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The port is still the first one, so the refused calls changed nothing.
    EXPECT_EQ(text(recordAt<PRINTER_INFO_5W>(getPrinter(use, 5)).pPortName), u"FILE:");

    HANDLE admin = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
    ASSERT_NE(admin, nullptr);
    // The very record refused above now succeeds, which shows that the port and the data were
    // valid and the handle's rights were the reason.
    EXPECT_TRUE(SetPrinterW(admin, 5, reinterpret_cast<LPBYTE>(&five), 0)) << GetLastError();
    EXPECT_EQ(text(recordAt<PRINTER_INFO_5W>(getPrinter(use, 5)).pPortName), port);
    ClosePrinter(use);
    ClosePrinter(admin);
}

TEST_F(Printers, DeletingAPrinterTellsItsDllAndADriverInUseStays) {
    ASSERT_TRUE(addDriver());
    HANDLE printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    std::u16string driver(kDriver);
    // The printer still names this driver, so it may not go; the same call succeeds below once the
    // printer is deleted.
    EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, driver.data()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_DRIVER_IN_USE));
    ASSERT_TRUE(DeletePrinter(printer));
    EXPECT_TRUE(called("DrvPrinterEvent", kPrinter, PRINTER_EVENT_DELETE));
    // DeletePrinter does not close the handle, so it is closed separately.
    ClosePrinter(printer);
    EXPECT_EQ(openPrinter(kPrinter, PRINTER_ACCESS_USE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    ASSERT_TRUE(DeletePrinterDriverW(nullptr, nullptr, driver.data()));
    EXPECT_TRUE(called("DrvDriverEvent", std::u16string(dx::kDriverDirectory) + u"\\DXSPLIF.DLL", DRIVER_EVENT_DELETE));
}

TEST_F(Printers, ReplacingADriverUpgradesItsPrinters) {
    ASSERT_TRUE(addDriver());
    ClosePrinter(addPrinter());
    // Drops what the first install and the new printer recorded, so that the upgrade call found
    // below can only come from the second addDriver.
    interfaceCalls().clear();
    ASSERT_TRUE(addDriver());
    EXPECT_TRUE(called("DrvUpgradePrinter", kPrinter, 1));
}

TEST_F(Printers, DeviceCallsReachTheInterfaceDll) {
    ASSERT_TRUE(addDriver());
    HANDLE printer = addPrinter();
    ASSERT_NE(printer, nullptr);
    // An answer of 0 alone would not prove that the DLL was asked, so the recorded call is checked
    // as well. The unknown printer at the end gets -1, which marks failure.
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, u"FILE:", DC_COPIES, nullptr, nullptr), 0);
    EXPECT_TRUE(called("DrvDeviceCapabilities", kPrinter, DC_COPIES));
    // Mode 0 asks only for the size: the public DEVMODEW plus the driver's 16 private bytes. The
    // buffer for the DM_OUT_BUFFER call must hold both.
    LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(size, static_cast<LONG>(sizeof(DEVMODEW) + 16));
    std::vector<BYTE> devmode(size);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                  DM_OUT_BUFFER),
              1);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize, sizeof(DEVMODEW));
    ClosePrinter(printer);
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_COPIES, nullptr, nullptr), -1);
}

TEST_F(Printers, ADriverWithoutItsDllStillInstalls) {
    ASSERT_TRUE(addDriver(u"Plain Driver", u"MISSING.DLL"));
    HANDLE printer = addPrinter(u"Plain", u"Plain Driver");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(recordAt<PRINTER_INFO_2W>(getPrinter(printer, 2)).pDevMode, nullptr);
    // This holds only if each test starts with an empty record, since calls left by an earlier
    // test would show up here.
    EXPECT_TRUE(interfaceCalls().empty());
    ClosePrinter(printer);
}

}  // namespace
}  // namespace spooltest
