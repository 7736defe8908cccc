// The entry points bound to the host object cache, the stored settings and
// the user papers, over an in-process module loader and printer-data store.
#include "ui/interface_services.h"

#include "settings/defaults.h"
#include "settings/capabilities.h"
#include "settings/model_services.h"
#include "devmode/devmode_entry.h"
#include "settings/host_cache.h"
#include "settings/host_services.h"
#include "settings/ui_func_table.h"
#include "papers/user_papers.h"
#include "settingstest/fake_store.h"
#include "settings/printer_settings.h"
#include "ui/entry_checks.h"
#include "host/ui_command.h"
#include "settingstest/test_host.h"
#include <controls/item_records.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace ds {
namespace {

// The export as the spooler calls it, its answer read as a signed count.
LONG capabilities(HANDLE printer, LPCWSTR name, WORD index, void* output, const DEVMODEW* devmode) {
    // The export takes a mutable name, so the literal is copied into a string that lives for the
    // whole call; name must not be null. The answer is unsigned, and the cast lets a failure of
    // all one bits compare equal to -1.
    std::u16string writable = name;
    return static_cast<LONG>(DrvDeviceCapabilities(printer, writable.data(), index, output, const_cast<DEVMODEW*>(devmode)));
}


// A UI control core, a language library whose strings are "P" + id, no
// watermark module.
UIFuncTable uiTable{};
UIFuncTable* getUiTable() noexcept { return &uiTable; }
// Made-up handle values: the fakes here only compare them and never read through them.
const HMODULE kControls = reinterpret_cast<HMODULE>(0x100), kLanguage = reinterpret_cast<HMODULE>(0x200);
// Loads minus unloads over the whole test process. Each fixture's teardown expects it back at 0,
// so a module left loaded fails the test that loaded it.
int gLoaded = 0;

// The name must match exactly, in case and without a folder. Any other module comes back null and
// is not counted, which keeps the balance limited to loads that succeeded.
HMODULE fakeLoad(LPCWSTR name) noexcept {
    const std::u16string_view file = dx::wideView(name);
    HMODULE m = file == u"DORVAXC.DLL" ? kControls : file == u"DORVAXL.DLL" ? kLanguage : nullptr;
    if (m) ++gLoaded;
    return m;
}
// Null is skipped because fakeLoad counted nothing for it.
void fakeUnload(HMODULE m) noexcept {
    if (m) --gLoaded;
}
void* fakeSymbol(HMODULE m, const char* name) noexcept {
    return m == kControls && std::string_view(name) == kGetUIFuncTable ? reinterpret_cast<void*>(getUiTable) : nullptr;
}
DWORD fakeOs() noexcept { return 0x501; }
constexpr HostServices kModules = {fakeLoad, fakeUnload, fakeSymbol, fakeOs};

// Follows the LoadString habit of cutting to the buffer and returning the length without the
// terminator: id 12 with max 3 gives n = min(3, 2), so "P1" and 2. max must be at least 1 to leave
// room for the terminator.
INT paperString(HMODULE, UINT id, LPWSTR buffer, INT max) noexcept {
    const std::string digits = "P" + std::to_string(id);
    const INT n = std::min<INT>(static_cast<INT>(digits.size()), max - 1);
    for (INT i = 0; i < n; ++i) buffer[i] = static_cast<WCHAR>(digits[static_cast<std::size_t>(i)]);
    buffer[n] = 0;
    return n;
}
// Answers a fixed two-character string whatever size is passed, so results do not depend on the
// locale of the machine running the tests. The buffer must hold three characters.
INT metric(LPWSTR buffer, INT) noexcept {
    buffer[0] = u'3';
    buffer[1] = u'4';
    buffer[2] = 0;
    return 2;
}
const DefaultsServices kStrings{paperString, metric};

const test::Entries kEntries{DrvConvertDevMode, DrvDeviceCapabilities, DevQueryPrintEx};

// A stored user paper: name, portrait width and length in 1/300 inch, base paper index.
std::vector<BYTE> userPaper(std::u16string_view name, LONG width, LONG length, DWORD base) {
    // The record starts as zeros, so the name copied to its start is terminated by what follows it
    // and fields not set here read as 0. The name must be shorter than its field for that to hold.
    std::vector<BYTE> r(kUserPaperRecordSize, 0);
    std::memcpy(r.data(), name.data(), name.size() * 2);
    storeAt<LONG>(r.data(), upm_layout::kPortrait, width);
    storeAt<LONG>(r.data(), upm_layout::kPortrait + 4, length);
    storeAt<DWORD>(r.data(), upm_layout::kBasePaper, base);
    return r;
}

// Fixture that puts the fake modules, strings and printer store under the real entry points. The
// store is a member, so it is built before the constructor body runs and destroyed after the
// destructor body, and is still there while the caches are being freed.
class InterfaceServicesTest : public ::testing::Test {
protected:
    InterfaceServicesTest() {
        setHostServices(&kModules);
        setStringServices(&kStrings);
        bindInterfaceServices();
    }
    // The order matters. The entry points are unbound first, then the cached hosts and user papers
    // are freed while kModules is still installed, so that unloads pass through fakeUnload and are
    // counted. Only after the balance is checked are the fake services taken away.
    ~InterfaceServicesTest() override {
        unbindInterfaceServices();
        dsFreeAllHostObjects();
        dsUpmFreeAll();
        EXPECT_EQ(gLoaded, 0);
        setStringServices(nullptr);
        setHostServices(nullptr);
    }
    // Two records laid end to end in one value. A record's position decides its paper id: Ticket,
    // the first, is answered as 259 and Banner as 260.
    void storeOfficePapers() {
        std::vector<BYTE> both = userPaper(u"Ticket", 600, 1500, 0);
        const std::vector<BYTE> second = userPaper(u"Banner", 1200, 3600, 1);
        both.insert(both.end(), second.begin(), second.end());
        store.setBinary(u"UserDefinedPaperMetrics", both);
    }
    // Asks twice, as an application does: without a buffer for the count, then with one for the
    // strings, and both answers must agree. A count of -1 gives an empty list, and the extra
    // character keeps the buffer pointer non-null even then, so the second call is not another
    // count query.
    std::vector<std::u16string> names(LPCWSTR printer, WORD index, std::size_t chars) {
        const LONG n = capabilities(nullptr, printer, index, nullptr, nullptr);
        std::vector<WCHAR> out(static_cast<std::size_t>(std::max<LONG>(n, 0)) * chars + 1);
        EXPECT_EQ(capabilities(nullptr, printer, index, out.data(), nullptr), n);
        std::vector<std::u16string> result;
        for (LONG i = 0; i < n; ++i) result.emplace_back(dx::wideView(out.data() + i * chars));
        return result;
    }
    test::FakeStore store;
};

TEST_F(InterfaceServicesTest, EveryModelConvertsAndAnswers) {
    for (INT model = 0; model < static_cast<INT>(kModelCount); ++model) {
        SCOPED_TRACE(model);
        // The stored driver name is what ties the printer to a model, so changing it walks through
        // the model table within one fixture.
        store.officeDriver = kModelTable.rows[model].name;
        test::checkConversions(kEntries, u"Office", model);
        test::checkJobQuery(kEntries, store.handle, test::driverDefaults(kEntries, u"Office"));
        test::checkCapabilityCounts(kEntries, store.handle, u"Office", nullptr);
        EXPECT_EQ(store.openCount, 0) << "every printer opened is closed";
    }
}

TEST_F(InterfaceServicesTest, UnknownPrintersAnswerNothing) {
    LONG size = 0x2000;
    std::vector<BYTE> out(0x2000);
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // throughout the call.
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"Nobody").data(), nullptr, reinterpret_cast<DEVMODEW*>(out.data()), &size, CDM_CONVERT), 0);
    EXPECT_EQ(capabilities(nullptr, u"Nobody", DC_PAPERS, nullptr, nullptr), -1);
    // From here the printer exists but its driver is not a known model. The handle query below
    // depends on this change too, since it reaches the same printer through store.handle.
    store.officeDriver = u"Some other driver";
    EXPECT_EQ(capabilities(nullptr, u"Office", DC_PAPERS, nullptr, nullptr), -1);
    DEVQUERYPRINT_INFO info{sizeof info, 1, store.handle, reinterpret_cast<DEVMODEW*>(out.data()), nullptr, 0, 0};
    EXPECT_EQ(DevQueryPrintEx(&info), 0);
}

// Without the watermark module the DEVMODE has the base layout.
TEST_F(InterfaceServicesTest, SizeQueryAnswersModelZerosDevmode) {
    LONG size = 0;
    EXPECT_EQ(DrvConvertDevMode(std::u16string(u"Office").data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT), 0);
    // The size comes back through the pointer while the call itself returns 0. With a 28-byte
    // watermark block the layout would be 0xb24 + 0x1c = 0xb40, the size the interface test host
    // uses.
    EXPECT_EQ(size, 0xb24);
}

TEST_F(InterfaceServicesTest, PrinterMemoryFromTheStoredPrinterSettings) {
    const HostObject* host = dsGetHostObject(u"Office", nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // Works on a copy, so the cached defaults stay as they are and the changed value can reach the
    // answer only through the store.
    std::vector<BYTE> settings(host->pDefaults, host->pDefaults + host->iSettingsSize);
    hostView(*host, settings.data()).write32(printerCode("iPrinterMemory"), 3);
    ASSERT_TRUE(dsWritePrinterSettings(store.handle, settings.data() + host->iPrinterBlockOffset, printerAreaSize(*host)));
    // The stored 3 is a choice and not an amount; it is answered as 8192, which DC_PRINTERMEM
    // counts in kilobytes.
    EXPECT_EQ(capabilities(nullptr, u"Office", DC_PRINTERMEM, nullptr, nullptr), 8192);
}

// Each printer shows its own user papers, after the model's, with ids right
// above the model's own.
TEST_F(InterfaceServicesTest, UserPapersOfThePrinterAsked) {
    store.officeDriver = store.lobbyDriver;  // one model, two printers
    // Counted before the Office papers are stored, to give the model's own number. Lobby is asked
    // again afterwards to show that sharing a model does not share user papers.
    const LONG lobbyPapers = capabilities(nullptr, u"Lobby", DC_PAPERS, nullptr, nullptr);
    storeOfficePapers();
    const LONG officePapers = capabilities(nullptr, u"Office", DC_PAPERS, nullptr, nullptr);
    ASSERT_EQ(officePapers, lobbyPapers + 2);
    EXPECT_EQ(capabilities(nullptr, u"Lobby", DC_PAPERS, nullptr, nullptr), lobbyPapers);

    std::vector<WORD> ids(static_cast<std::size_t>(officePapers));
    ASSERT_EQ(capabilities(nullptr, u"Office", DC_PAPERS, ids.data(), nullptr), officePapers);
    EXPECT_EQ(ids[ids.size() - 2], 259);
    EXPECT_EQ(ids[ids.size() - 1], 260);
    const std::vector<std::u16string> paperNames = names(u"Office", DC_PAPERNAMES, 64);
    ASSERT_EQ(paperNames.size(), ids.size());
    EXPECT_EQ(paperNames[ids.size() - 2], u"Ticket");
    EXPECT_EQ(paperNames[ids.size() - 1], u"Banner");
    std::vector<LONG> sizes(2 * ids.size());
    ASSERT_EQ(capabilities(nullptr, u"Office", DC_PAPERSIZE, sizes.data(), nullptr), officePapers);
    // Converts 1/300 inch to tenths of a millimetre, 254 to the inch, with 150 added to round to
    // nearest: 1200 gives 304950 / 300 = 1016, or 101.6 mm. Each paper takes two entries, width
    // then length, so the last two belong to Banner.
    EXPECT_EQ(sizes[sizes.size() - 2], (1200 * 254 + 150) / 300);
    EXPECT_EQ(sizes[sizes.size() - 1], (3600 * 254 + 150) / 300);
    test::checkCapabilityCounts(kEntries, nullptr, u"Office", nullptr);
}

// A DEVMODE naming a user paper by id or by name keeps it; the same id on a
// printer without user papers is not one of its papers.
TEST_F(InterfaceServicesTest, ConversionKnowsThePrintersUserPapers) {
    store.officeDriver = store.lobbyDriver;
    storeOfficePapers();
    const std::vector<BYTE> defaults = test::driverDefaults(kEntries, u"Office");
    DEVMODEW app{};
    app.dmSpecVersion = DM_SPECVERSION;
    app.dmSize = sizeof app;
    // Only the fields flagged here count. The structure is otherwise zero and carries no private
    // part, so the other settings have to come from the printer's defaults.
    app.dmFields = DM_PAPERSIZE;
    app.dmPaperSize = 260;
    std::vector<BYTE> out = test::converted(kEntries, u"Office", &app, defaults.size());
    EXPECT_EQ(test::publicOf(out).dmPaperSize, 260);
    EXPECT_EQ(std::u16string(dx::wideView(test::publicOf(out).dmFormName)), u"Banner");

    // dmPaperSize still holds 260, Banner's id, but is no longer flagged. Getting 259 back
    // therefore shows that the name was looked up and the stale id ignored.
    app.dmFields = DM_FORMNAME;
    const std::u16string ticket = u"Ticket";
    std::copy(ticket.begin(), ticket.end(), app.dmFormName);
    out = test::converted(kEntries, u"Office", &app, defaults.size());
    EXPECT_EQ(test::publicOf(out).dmPaperSize, 259);

    app.dmFields = DM_PAPERSIZE;
    out = test::converted(kEntries, u"Lobby", &app, defaults.size());
    EXPECT_NE(test::publicOf(out).dmPaperSize, 260);
}

// A record whose base paper is not one of the model's keeps its place: the
// papers around it answer by their own ids, its id answers none.
TEST_F(InterfaceServicesTest, ABadRecordMovesNoOtherPapersId) {
    std::vector<BYTE> three = userPaper(u"Ticket", 600, 1500, 0);
    // Broken sits in the middle with base paper 20, so it would have had 260. Banner must still
    // answer 261 rather than move down to fill the gap.
    for (const std::vector<BYTE>& r : {userPaper(u"Broken", 900, 2000, 20), userPaper(u"Banner", 1200, 3600, 1)})
        three.insert(three.end(), r.begin(), r.end());
    store.setBinary(u"UserDefinedPaperMetrics", three);
    const LONG count = capabilities(nullptr, u"Office", DC_PAPERS, nullptr, nullptr);
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    ASSERT_EQ(capabilities(nullptr, u"Office", DC_PAPERS, ids.data(), nullptr), count);
    ASSERT_GE(count, 2);
    EXPECT_EQ(ids[ids.size() - 2], 259);
    EXPECT_EQ(ids[ids.size() - 1], 261);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 260), 0);
    std::vector<LONG> sizes(2 * ids.size());
    ASSERT_EQ(capabilities(nullptr, u"Office", DC_PAPERSIZE, sizes.data(), nullptr), count);
    // With two entries per paper, the fourth from the end is Ticket's width, (152400 + 150) / 300
    // = 508, and the second from the end is Banner's. Broken has no pair between them.
    EXPECT_EQ(sizes[sizes.size() - 4], (600 * 254 + 150) / 300);
    EXPECT_EQ(sizes[sizes.size() - 2], (1200 * 254 + 150) / 300);
    const std::vector<std::u16string> paperNames = names(u"Office", DC_PAPERNAMES, 64);
    ASSERT_EQ(paperNames.size(), ids.size());
    EXPECT_EQ(paperNames.back(), u"Banner");
    test::checkCapabilityCounts(kEntries, nullptr, u"Office", nullptr);

    const std::vector<BYTE> defaults = test::driverDefaults(kEntries, u"Office");
    DEVMODEW app{};
    app.dmSpecVersion = DM_SPECVERSION;
    app.dmSize = sizeof app;
    app.dmFields = DM_PAPERSIZE;
    // The literals decay to pointers, so the three tuples share one type and can form a single
    // list. For 260 only the id is checked, as the paper that replaces it is left open.
    for (const auto& [asked, kept, name] : {std::tuple{259, true, u"Ticket"}, {261, true, u"Banner"}, {260, false, u""}}) {
        app.dmPaperSize = static_cast<SHORT>(asked);
        std::vector<BYTE> out = test::converted(kEntries, u"Office", &app, defaults.size());
        const DEVMODEW& dm = test::publicOf(out);
        EXPECT_EQ(dm.dmPaperSize == asked, kept) << asked;
        if (kept) {
            EXPECT_EQ(std::u16string(dx::wideView(dm.dmFormName)), name) << asked;
        }
    }
}

// The custom paper's sizes answered for a DEVMODE: its own sizes from any
// DEVMODE of 220 bytes or more, each only when its public part holds it.
TEST_F(InterfaceServicesTest, CustomSizeFromAnEarlierShorterDevmode) {
    const LONG count = capabilities(nullptr, u"Office", DC_PAPERS, nullptr, nullptr);
    std::vector<WORD> ids(static_cast<std::size_t>(count));
    ASSERT_EQ(capabilities(nullptr, u"Office", DC_PAPERS, ids.data(), nullptr), count);
    // The size list runs parallel to the id list, so the position of id 256 finds its pair: at
    // position 5 the width would be entry 10 and the length entry 11.
    const std::size_t custom = static_cast<std::size_t>(std::find(ids.begin(), ids.end(), 256) - ids.begin());
    ASSERT_LT(custom, ids.size());
    const auto customSize = [&](const std::vector<BYTE>& dm) {
        std::vector<LONG> sizes(2 * ids.size());
        EXPECT_EQ(capabilities(nullptr, u"Office", DC_PAPERSIZE, sizes.data(),
                                        reinterpret_cast<const DEVMODEW*>(dm.data())),
                  count);
        return std::pair<LONG, LONG>{sizes[2 * custom], sizes[2 * custom + 1]};
    };
    // A public part of `size` bytes and private bytes up to 220 + 120, sizes 2100 x 2970 at their offsets.
    const auto devmode = [](WORD size) {
        std::vector<BYTE> dm(340, 0);
        storeAt<WORD>(dm.data(), 64, size == 100 ? 0x30a : DM_SPECVERSION);
        storeAt<WORD>(dm.data(), 68, size);
        // Public and private sizes always add up to the 340 bytes allocated: 220 + 120, 100 + 240
        // or 82 + 258. Only the declared boundary moves, while the paper sizes stay at the same
        // offsets.
        storeAt<WORD>(dm.data(), 70, static_cast<WORD>(340 - size));
        storeAt<DWORD>(dm.data(), 72, DM_PAPERWIDTH | DM_PAPERLENGTH);
        storeAt<SHORT>(dm.data(), 80, 2970);  // dmPaperLength
        storeAt<SHORT>(dm.data(), 82, 2100);  // dmPaperWidth
        return dm;
    };
    EXPECT_EQ(customSize(devmode(220)), (std::pair<LONG, LONG>{2100, 2970}));
    EXPECT_EQ(customSize(devmode(100)), (std::pair<LONG, LONG>{2100, 2970})) << "an earlier 100-byte public part";
    std::vector<BYTE> plain = devmode(220);
    storeAt<DWORD>(plain.data(), 72, 0);
    // A public part of 82 bytes ends right after dmPaperLength, which fills bytes 80 and 81. The
    // width at 82 must be ignored although flagged, giving the same answer as a DEVMODE that names
    // no sizes, while the length is still taken.
    EXPECT_EQ(customSize(devmode(82)).first, customSize(plain).first) << "dmPaperWidth lies past its public part";
    EXPECT_EQ(customSize(devmode(82)).second, 2970);
}

// Stored defaults of the printer are the driver defaults it answers.
TEST_F(InterfaceServicesTest, DriverDefaultsTakeThePrintersStoredDefaults) {
    const HostObject* host = dsGetHostObject(u"Office", nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // The defaults are one buffer: the DEVMODE comes first, up to iPrinterBlockOffset, and the
    // printer's area follows, up to iSystemBlockOffset. The two parts are stored under separate
    // names below.
    std::vector<BYTE> dm(host->pDefaults, host->pDefaults + host->iPrinterBlockOffset);
    test::publicOf(dm).dmCopies = 7;
    test::setPrivateInt(dm, devmodeField("iCopies"), 7);
    test::setPrivateInt(dm, devmodeField("iMultiImage"), 2);
    std::vector<BYTE> area(host->pDefaults + host->iPrinterBlockOffset, host->pDefaults + host->iSystemBlockOffset);
    // Stores a block as a size value plus pieces of at most 1024 bytes, the first under the plain
    // name and later ones with _1, _2 and so on. A block of 2852 bytes becomes 1024, 1024 and 804.
    // The one-digit suffix limits this to ten pieces.
    auto chunked = [&](const std::u16string& name, const std::vector<BYTE>& bytes) {
        store.setDword(name + u"Size", static_cast<DWORD>(bytes.size()));
        for (std::size_t at = 0, n = 0; at < bytes.size(); at += 1024, ++n) {
            const std::vector<BYTE> chunk(bytes.begin() + static_cast<long>(at),
                                          bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 1024)));
            store.setBinary(n == 0 ? name : name + u"_" + std::u16string(1, static_cast<char16_t>(u'0' + n)), chunk);
        }
    };
    chunked(u"DefaultDSData", dm);
    chunked(u"DefaultPSData", area);
    std::vector<BYTE> answered = test::driverDefaults(kEntries, u"Office");
    ASSERT_FALSE(answered.empty());
    EXPECT_EQ(test::publicOf(answered).dmCopies, 7);
    EXPECT_EQ(test::privateInt(answered, devmodeField("iMultiImage")), 2);
}

// The sheets' item commands reach the generic dispatcher once the module is
// bound: the settings snapshot item takes its three settings.
TEST_F(InterfaceServicesTest, ItemCommandsReachTheGenericDispatcher) {
    test::TestHost host(0);
    const SettingsView v = host.view();
    // A value written just for this test, so finding 6 in iPaperSizeSD afterwards shows that the
    // handler ran and copied it.
    v.write32(devmodeCode("iPaperSize"), 6);
    uic::ItemEvent event{};
    event.eventId = 2051;
    event.code = uic::IE_CREATED;
    event.current = host.defaults();
    EXPECT_EQ(dsUiCommand(nullptr, &event, &host.host(), host.defaults()), 1);
    EXPECT_EQ(v.read32(devmodeCode("iPaperSizeSD")), 6);
    // The same event must now go unhandled and answer 0, which shows that the earlier 1 came from
    // the bound handlers. Binding again returns the fixture to the state its constructor left.
    unbindInterfaceServices();
    EXPECT_EQ(dsUiCommand(nullptr, &event, &host.host(), host.defaults()), 0);
    bindInterfaceServices();
}

}  // namespace
}  // namespace ds
