// Printer data: types, size queries, missing values, large values, keys,
// several processes, and a group of values written all or nothing.
#include "spooler_fixture.h"

#include "dx/registry.h"
#include "dxtest/child.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <set>

using namespace std::string_literals;

namespace spooltest {
namespace {

// Gives each test a driver and a printer, with a handle to it in admin. A failed assertion in
// SetUp keeps the test body from running.
class PrinterData : public SpoolerTest {
protected:
    void SetUp() override {
        SpoolerTest::SetUp();
        ASSERT_TRUE(addDriver());
        admin = addPrinter();
        ASSERT_NE(admin, nullptr);
    }
    void TearDown() override {
        // The handle is closed before the base fixture takes down what lies under it.
        ClosePrinter(admin);
        SpoolerTest::TearDown();
    }

    DWORD set(const char16_t* key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
        // The cast is needed because the call takes a non-const pointer; the data is just handed
        // on to be written.
        return SetPrinterDataExW(admin, key, name, type, const_cast<LPBYTE>(data.data()), static_cast<DWORD>(data.size()));
    }

    HANDLE admin = nullptr;
};

std::vector<BYTE> dwordBytes(DWORD value) {
    std::vector<BYTE> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

std::vector<BYTE> wideBytes(std::u16string_view text) {
    // The extra character stays zero and is the terminator, so u"bee" gives 8 bytes.
    std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return bytes;
}

TEST_F(PrinterData, ValuesKeepTheirTypesAndSizeQueriesAnswerMoreData) {
    std::vector<BYTE> big(6000);
    // As 7 is odd, the pattern runs through all 256 byte values before it repeats, so lost or
    // moved bytes show up in the comparison.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7);
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case cases[] = {
        {u"Count", REG_DWORD, dwordBytes(42)},
        {u"Title", REG_SZ, wideBytes(u"Quarterly")},
        {u"Chunk", REG_BINARY, big},
        {u"Empty", REG_BINARY, {}},
    };
    // All values are written before any is read, so one overwriting another would be noticed. They
    // are written under the key's name and read back without one, which also checks the default
    // key.
    for (const auto& c : cases) ASSERT_EQ(set(u"PrinterDriverData", c.name, c.type, c.data), 0u);
    for (const auto& c : cases) {
        DWORD type = 0, needed = 0;
        std::u16string name(c.name);
        DWORD status = GetPrinterDataW(admin, name.data(), &type, nullptr, 0, &needed);
        // The empty value fits into no buffer at all, so its size query succeeds; the others
        // answer ERROR_MORE_DATA.
        EXPECT_EQ(status, c.data.empty() ? 0u : static_cast<DWORD>(ERROR_MORE_DATA)) << dx::utf16ToUtf8(c.name);
        EXPECT_EQ(needed, c.data.size());
        std::vector<BYTE> out(needed);
        ASSERT_EQ(GetPrinterDataW(admin, name.data(), &type, out.data(), needed, &needed), 0u);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(out, c.data);
    }
}

TEST_F(PrinterData, MissingValuesAndKeysAnswerFileNotFound) {
    DWORD type = 0, needed = 0;
    BYTE buffer[8];
    EXPECT_EQ(GetPrinterDataExW(admin, u"NoSuchKey", u"X", &type, buffer, 8, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Creates the key, so the calls below get past opening it and fail on the value itself.
    ASSERT_EQ(set(u"Settings", u"Here", REG_DWORD, dwordBytes(1)), 0u);
    EXPECT_EQ(GetPrinterDataExW(admin, u"Settings", u"Missing", &type, buffer, 8, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataExW(admin, u"Settings", u"Missing"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataExW(admin, u"Settings", u"Here"), 0u);
    EXPECT_EQ(GetPrinterDataExW(admin, u"Settings", u"Here", &type, buffer, 8, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrinterData, KeysAndValuesAreEnumerated) {
    ASSERT_EQ(set(u"Areas\\One", u"A", REG_DWORD, dwordBytes(1)), 0u);
    ASSERT_EQ(set(u"Areas\\Two", u"B", REG_SZ, wideBytes(u"bee")), 0u);
    ASSERT_EQ(set(u"Areas\\Two", u"C", REG_DWORD, dwordBytes(3)), 0u);

    DWORD needed = 0;
    EXPECT_EQ(EnumPrinterKeyW(admin, u"Areas", nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
    // The needed size is in bytes and a WCHAR takes two.
    std::vector<WCHAR> keys(needed / 2);
    ASSERT_EQ(EnumPrinterKeyW(admin, u"Areas", keys.data(), needed, &needed), 0u);
    // The s suffix keeps the embedded nulls; a plain literal would end at the first one.
    EXPECT_EQ(std::u16string(keys.data(), keys.size()), u"One\0Two\0\0"s);

    DWORD count = 0;
    EXPECT_EQ(EnumPrinterDataExW(admin, u"Areas\\Two", nullptr, 0, &needed, &count), static_cast<DWORD>(ERROR_MORE_DATA));
    std::vector<BYTE> buffer(needed);
    ASSERT_EQ(EnumPrinterDataExW(admin, u"Areas\\Two", buffer.data(), needed, &needed, &count), 0u);
    ASSERT_EQ(count, 2u);
    PRINTER_ENUM_VALUESW values[2];
    // Copied into real structures because a byte vector promises no alignment for them. Their
    // pointers still lead into buffer, which has to stay alive.
    std::memcpy(values, buffer.data(), sizeof(values));
    // A set, so the test does not depend on the order in which values are listed.
    std::set<std::u16string> names{dx::wideView(values[0].pValueName).data(), dx::wideView(values[1].pValueName).data()};
    EXPECT_EQ(names, (std::set<std::u16string>{u"B", u"C"}));
    for (const auto& v : values) {
        if (v.dwType == REG_DWORD) {
            EXPECT_EQ(std::vector<BYTE>(v.pData, v.pData + v.cbData), dwordBytes(3));
        }
    }

    ASSERT_EQ(SetPrinterDataW(admin, const_cast<LPWSTR>(u"Plain"), REG_DWORD, dwordBytes(9).data(), 4), 0u);
    DWORD nameSize = 0, dataSize = 0, type = 0;
    // Both sizes are 0, so this asks for the largest sizes: 12 bytes for "Plain" with its
    // terminator and 4 for the DWORD.
    ASSERT_EQ(EnumPrinterDataW(admin, 0, nullptr, 0, &nameSize, &type, nullptr, 0, &dataSize), 0u);
    EXPECT_EQ(nameSize, 12u);
    EXPECT_EQ(dataSize, 4u);
    WCHAR name[16];
    BYTE data[4];
    ASSERT_EQ(EnumPrinterDataW(admin, 0, name, sizeof(name), &nameSize, &type, data, 4, &dataSize), 0u);
    EXPECT_EQ(std::u16string(name), u"Plain");
    // "Plain" is the one value in the default key, so index 1 is past the end; the values under
    // Areas are not counted.
    EXPECT_EQ(EnumPrinterDataW(admin, 1, name, sizeof(name), &nameSize, &type, data, 4, &dataSize),
              static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(DeletePrinterKeyW(admin, u"Areas"), 0u);
    // Areas had two subkeys with values, so this shows that the delete took the whole tree.
    EXPECT_EQ(EnumPrinterKeyW(admin, u"Areas", nullptr, 0, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrinterData, AnotherProcessReadsAndWritesTheSameData) {
    std::vector<BYTE> chunk(4096, 0xab);
    ASSERT_EQ(set(u"Shared", u"FromParent", REG_BINARY, chunk), 0u);
    int code = dxtest::runInChild([&] {
        // The child opens a handle of its own. Its exit code names the step that failed: 1 for the
        // open, 2 for the read, 3 for the write.
        HANDLE printer = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
        if (!printer) return 1;
        DWORD type = 0, needed = 0;
        std::vector<BYTE> out(8192);
        // The buffer is larger than the value, so needed must come back as the true 4096; the last
        // byte shows that the whole value arrived.
        if (GetPrinterDataExW(printer, u"Shared", u"FromParent", &type, out.data(), 8192, &needed) || needed != 4096 ||
            type != REG_BINARY || out[4095] != 0xab)
            return 2;
        DWORD value = 7;
        if (SetPrinterDataExW(printer, u"Shared", u"FromChild", REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4)) return 3;
        ClosePrinter(printer);
        return 0;
    });
    ASSERT_EQ(code, 0);
    DWORD type = 0, needed = 0, value = 0;
    ASSERT_EQ(GetPrinterDataExW(admin, u"Shared", u"FromChild", &type, reinterpret_cast<LPBYTE>(&value), 4, &needed), 0u);
    EXPECT_EQ(value, 7u);
}

TEST_F(PrinterData, AGroupKilledHalfWayWritesNothing) {
    // Written outside any group, so it is in place before the child starts; the 1s are what must
    // survive.
    ASSERT_EQ(set(u"Area", u"Chunk0", REG_BINARY, std::vector<BYTE>(3000, 1)), 0u);
    int code = dxtest::runInChild([&] {
        HANDLE printer = openPrinter(kPrinter, PRINTER_ALL_ACCESS);
        dx::RegistryTransaction group;
        // One write replaces an existing value and the other adds a new one, so both kinds of
        // change have to vanish.
        for (BYTE i = 0; i < 2; ++i) {
            std::u16string name = u"Chunk" + std::u16string(1, static_cast<char16_t>(u'0' + i));
            std::vector<BYTE> data(3000, 2);
            if (SetPrinterDataExW(printer, u"Area", name.c_str(), REG_BINARY, data.data(), 3000)) return 1;
        }
        kill(getpid(), SIGKILL);  // before the commit
        return 2;
    });
    // Proves the child got as far as the kill: a failed write would have given 1, and surviving
    // the kill 2.
    EXPECT_EQ(code, 128 + SIGKILL);
    DWORD type = 0, needed = 0;
    std::vector<BYTE> out(3000);
    ASSERT_EQ(GetPrinterDataExW(admin, u"Area", u"Chunk0", &type, out.data(), 3000, &needed), 0u);
    // Still the 1s from before, not the 2s of the group that was never committed.
    EXPECT_EQ(out, std::vector<BYTE>(3000, 1));
    EXPECT_EQ(GetPrinterDataExW(admin, u"Area", u"Chunk1", &type, out.data(), 3000, &needed), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The same group committed lands whole.
    {
        dx::RegistryTransaction group;
        ASSERT_EQ(set(u"Area", u"Chunk0", REG_BINARY, std::vector<BYTE>(3000, 3)), 0u);
        ASSERT_EQ(set(u"Area", u"Chunk1", REG_BINARY, std::vector<BYTE>(3000, 3)), 0u);
        // Committed explicitly before the scope ends; the group killed above shows that writes
        // without a commit do not last.
        ASSERT_EQ(group.commit(), 0);
    }
    // A new process with a handle for use alone reads the value, so the commit is visible outside
    // this process and reading needs no administer right.
    code = dxtest::runInChild([&] {
        HANDLE printer = openPrinter(kPrinter, PRINTER_ACCESS_USE);
        DWORD t = 0, n = 0;
        std::vector<BYTE> data(3000);
        return GetPrinterDataExW(printer, u"Area", u"Chunk1", &t, data.data(), 3000, &n) == 0 && data[2999] == 3 ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace spooltest
