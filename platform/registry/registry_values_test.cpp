/*
 * Exercises the registry's value calls on one key under HKEY_LOCAL_MACHINE: writing, sizing,
 * reading, enumerating and deleting, in the wide and the ANSI forms. The fixture opens that key in
 * SetUp and closes it in TearDown, and the tests share its handle and its query helper. Several
 * expectations, such as a missing default value or the index where enumeration ends, hold only if
 * the key starts empty. Expected data is compared as raw bytes, so a string's terminator counts in
 * a size just when it was written. A size variable works both ways: capacity goes in and stored
 * length comes out.
 */
#include "dx/registry.h"
#include "dx/text.h"
#include "dxtest/root.h"
#include "win/errors.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Copies size bytes, not characters, so a caller with UTF-16 text passes sizeof or twice the
// character count. Whether the terminator is included is decided by that number alone.
std::vector<BYTE> bytesOf(const void* data, size_t size) {
    auto p = static_cast<const BYTE*>(data);
    return {p, p + size};
}

class RegistryValues : public testing::Test {
protected:
    // Declared before key and built with the fixture, so it exists before SetUp opens the key and
    // is destroyed after TearDown has closed it.
    dxtest::MachineRoot root;
    HKEY key = nullptr;

    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norva\\Values", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { RegCloseKey(key); }

    // Reads a value in the usual two steps: a null buffer asks for the size, then a buffer of
    // exactly that size takes the data. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value. An empty value gives an empty vector, whose data() may be
    // null, so both calls must accept that.
    std::vector<BYTE> query(const char16_t* name, DWORD& type) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, data.size());
        return data;
    }
};

TEST_F(RegistryValues, EveryTypeRoundTripsWithItsSize) {
    DWORD dword = 0x12345678;
    ULONGLONG qword = 0x1122334455667788ull;
    const char16_t sz[] = u"Letter";
    // Eleven units, 22 bytes: "A4" and "Letter" each with a written null, then the literal's own
    // terminator, which serves as the extra null that ends a REG_MULTI_SZ list.
    const char16_t multi[] = u"A4\0Letter\0";
    BYTE binary[] = {0, 1, 2, 0xff};
    // Sizes are in bytes and include the terminator: the Expand text is 14 characters plus a null,
    // so 30, and "default" is 7 plus a null, so 16. The default value, with the empty name, comes
    // last, and the check after the loop reads it again.
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
        {u"None", REG_NONE, {}},
        {u"String", REG_SZ, bytesOf(sz, sizeof(sz))},
        {u"Expand", REG_EXPAND_SZ, bytesOf(u"%SystemRoot%\\x", 30)},
        {u"Binary", REG_BINARY, bytesOf(binary, sizeof(binary))},
        {u"Dword", REG_DWORD, bytesOf(&dword, 4)},
        {u"Multi", REG_MULTI_SZ, bytesOf(multi, sizeof(multi))},
        {u"Qword", REG_QWORD, bytesOf(&qword, 8)},
        {u"", REG_SZ, bytesOf(u"default", 16)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
        // Starts at a value no case uses. REG_NONE is 0, so a type left at zero would pass that
        // case even if the call wrote nothing.
        DWORD type = 99;
        EXPECT_EQ(query(c.name, type), c.data);
        EXPECT_EQ(type, c.type);
    }
    // The default value is reached by a null name too.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 16u);
}

TEST_F(RegistryValues, SizeQueriesAndShortBuffers) {
    DWORD dword = 7;
    ASSERT_EQ(RegSetValueExW(key, u"Dword", 0, REG_DWORD, reinterpret_cast<BYTE*>(&dword), 4), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With a null buffer the call succeeds and reports the size, instead of answering
    // ERROR_MORE_DATA. The name is spelled in another case on purpose.
    EXPECT_EQ(RegQueryValueExW(key, u"DWORD", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, REG_DWORD);
    // Three bytes cannot hold the four stored. The call must report the needed size, 4, and leave
    // the first byte at its 0xaa filler, so a caller can allocate and ask again.
    BYTE small[3] = {0xaa, 0xaa, 0xaa};
    size = 3;
    EXPECT_EQ(RegQueryValueExW(key, u"Dword", nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 0xaa);
    DWORD out = 0;
    size = 8;
    EXPECT_EQ(RegQueryValueExW(key, u"Dword", nullptr, nullptr, reinterpret_cast<BYTE*>(&out), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(out, 7u);
    // With neither buffer nor size the call is a plain test for existence. A buffer without a size
    // is refused, as its capacity is unknown.
    EXPECT_EQ(RegQueryValueExW(key, u"Dword", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, u"Dword", nullptr, nullptr, reinterpret_cast<BYTE*>(&out), nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // The empty name means the default value, which does not exist until it is written, even
    // though the key itself does.
    EXPECT_EQ(RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, StringsWithoutTerminatorAreAnsweredAsStored) {
    // Six bytes are three characters without a null. The read must return those six and append
    // nothing, unlike RegQueryValueW in the last test, which adds a terminator.
    ASSERT_EQ(RegSetValueExW(key, u"Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"abc"), 6), ERROR_SUCCESS);
    DWORD type;
    EXPECT_EQ(query(u"Bare", type), bytesOf(u"abc", 6));
}

TEST_F(RegistryValues, NamesAreCaseInsensitiveAndKeepTheirFirstSpelling) {
    DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueExW(key, u"PaperSize", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    // Lands on the value created as PaperSize: the data becomes 2, while the enumeration below
    // still shows the first spelling. Index 1 then finds nothing, which proves that no second
    // value was made.
    ASSERT_EQ(RegSetValueExW(key, u"PAPERSIZE", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4), ERROR_SUCCESS);
    DWORD type;
    EXPECT_EQ(query(u"papersize", type), bytesOf(&two, 4));
    WCHAR name[16];
    DWORD nameSize = 16;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"PaperSize");
    nameSize = 16;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    // Folding covers letters beyond ASCII.
    ASSERT_EQ(RegSetValueExW(key, u"Größe", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(query(u"GRÖßE", type), bytesOf(&one, 4));
}

TEST_F(RegistryValues, DeleteValue) {
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"Gone", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"GONE"), ERROR_SUCCESS);
    // A second delete reports the missing value, so success means that something was really
    // removed.
    EXPECT_EQ(RegDeleteValueW(key, u"Gone"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, u"Gone", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValues, BadArgumentsAreRefused) {
    // A null pointer is refused only when a length comes with it; with length 0 it stores an empty
    // value.
    EXPECT_EQ(RegSetValueExW(key, u"X", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    // Tests both sides of the name limit: 16384 characters are refused, and after pop_back 16383
    // are accepted.
    std::u16string longName(16384, u'v');
    BYTE b = 0;
    EXPECT_EQ(RegSetValueExW(key, longName.c_str(), 0, REG_BINARY, &b, 1), ERROR_INVALID_PARAMETER);
    longName.pop_back();
    EXPECT_EQ(RegSetValueExW(key, longName.c_str(), 0, REG_BINARY, &b, 1), ERROR_SUCCESS);
    // Just one byte stands behind the pointer, so the refusal has to come from the size, before
    // the data is read.
    EXPECT_EQ(RegSetValueExW(key, u"Huge", 0, REG_BINARY, &b, 0x7fffffff), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValues, EnumerationAnswersNamesTypesAndDataInNameOrder) {
    DWORD d = 5;
    // The three values are written in the reverse of the expected order, so an enumeration in
    // order of insertion would fail.
    ASSERT_EQ(RegSetValueExW(key, u"beta", 0, REG_DWORD, reinterpret_cast<BYTE*>(&d), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Alpha", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"xy"), 6), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"d"), 4), ERROR_SUCCESS);
    struct Expected {
        std::u16string name;
        DWORD type;
        DWORD size;
    } expected[] = {{u"", REG_SZ, 4}, {u"Alpha", REG_SZ, 6}, {u"beta", REG_DWORD, 4}};
    for (DWORD i = 0; i < 3; ++i) {
        WCHAR name[8];
        // nameSize goes in as a capacity in characters and comes out as the length without the
        // terminator, 5 for "Alpha". The data size is in bytes.
        DWORD nameSize = 8, type = 0, size = 0;
        ASSERT_EQ(RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name, nameSize), expected[i].name);
        EXPECT_EQ(type, expected[i].type);
        EXPECT_EQ(size, expected[i].size);
    }
    WCHAR name[8];
    DWORD nameSize = 5, size = 6;
    BYTE data[8];
    EXPECT_EQ(RegEnumValueW(key, 1, name, &nameSize, nullptr, nullptr, data, &size), ERROR_MORE_DATA);  // "Alpha" + terminator
    nameSize = 8;
    // Now the name fits and the data does not: the 2 offered come back as the 6 needed.
    size = 2;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &nameSize, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    nameSize = 8;
    size = 8;
    ASSERT_EQ(RegEnumValueW(key, 1, name, &nameSize, nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(data, u"xy", 6), 0);
    nameSize = 8;
    EXPECT_EQ(RegEnumValueW(key, 3, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// A key's values read at once answer each value the key holds, an empty
// one too: the enumeration's values, named, typed and sized alike.
TEST_F(RegistryValues, ValuesReadAtOnceAnswerEveryValueEvenAnEmptyOne) {
    struct Value {
        std::u16string name;
        DWORD type;
        std::vector<BYTE> data;
    };
    // Each value as name:type:size.
    const auto described = [](const auto& values) {
        // Gives one comparable line for either element type, for example "Alpha:1:6 beta:4:4 " for
        // a REG_SZ of 6 bytes and a REG_DWORD.
        std::string text;
        for (const auto& v : values) text += dx::utf16ToUtf8(v.name) + ":" + std::to_string(v.type) + ":" + std::to_string(v.data.size()) + " ";
        return text;
    };
    const DWORD five = 5;
    // Each row lists its values in name order, because the result is compared position by
    // position. Empty values stand alone, first and last, where a reader could most easily drop
    // them.
    const std::vector<Value> rows[] = {
        {},
        {{u"", REG_SZ, {}}},
        {{u"", REG_BINARY, {}}},
        {{u"", REG_SZ, bytesOf(u"d", 4)}},
        {{u"Empty", REG_BINARY, {}}},
        {{u"", REG_SZ, {}}, {u"Alpha", REG_SZ, bytesOf(u"xy", 6)}, {u"beta", REG_DWORD, bytesOf(&five, 4)}},
        {{u"Alpha", REG_SZ, bytesOf(u"xy", 6)}, {u"zero", REG_NONE, {}}},
    };
    for (const std::vector<Value>& row : rows) {
        // Removes the key with everything in it, so that each row starts from an empty one. The
        // fixture's handle still refers to the removed key, hence the separate handle opened here.
        ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norva\\Values"), ERROR_SUCCESS);
        HKEY fresh = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norva\\Values", &fresh), ERROR_SUCCESS);
        for (const Value& v : row)
            ASSERT_EQ(RegSetValueExW(fresh, v.name.c_str(), 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())), ERROR_SUCCESS);
        std::vector<dx::RegistryValue> read;
        ASSERT_EQ(dx::readRegistryValues(fresh, read), ERROR_SUCCESS);
        EXPECT_EQ(described(read), described(row));
        // The text above covers sizes but not contents. The smaller count keeps the index in range
        // when the two lists differ in length.
        for (std::size_t i = 0; i < std::min(read.size(), row.size()); ++i) EXPECT_EQ(read[i].data, row[i].data) << i;
        RegCloseKey(fresh);
    }
}

TEST_F(RegistryValues, AnsiFormsConvertNamesAndStrings) {
    const char text[] = "Caf\xe9 \x80";  // é and the euro sign in code page 1252
    ASSERT_EQ(RegSetValueExA(key, "Ansi\xe9", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)), ERROR_SUCCESS);
    DWORD type;
    const char16_t wide[] = u"Café €";
    // The seven ANSI bytes, terminator included, are stored as seven UTF-16 units, 14 bytes.
    EXPECT_EQ(query(u"ANSIÉ", type), bytesOf(wide, sizeof(wide)));
    char back[16];
    DWORD size = 0;
    // The ANSI size query answers in converted bytes, 7, not in the 14 stored. A short buffer gets
    // the same figure.
    ASSERT_EQ(RegQueryValueExA(key, "ansi\xc9", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof(text));
    size = 3;
    EXPECT_EQ(RegQueryValueExA(key, "ansi\xc9", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof(text));
    size = sizeof(back);
    ASSERT_EQ(RegQueryValueExA(key, "ansi\xc9", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(back, size), std::string(text, sizeof(text)));
    DWORD d = 9, out = 0;
    // Conversion applies to strings; a DWORD's four bytes pass through both ANSI calls unchanged.
    ASSERT_EQ(RegSetValueExA(key, "Num", 0, REG_DWORD, reinterpret_cast<BYTE*>(&d), 4), ERROR_SUCCESS);
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "NUM", nullptr, &type, reinterpret_cast<BYTE*>(&out), &size), ERROR_SUCCESS);
    EXPECT_EQ(out, 9u);
    HKEY opened;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\norva\\VALUES", 0, KEY_READ, &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    // A character outside the code page reads back as '?'.
    ASSERT_EQ(RegSetValueExW(key, u"Wide", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"\u4e2d"), 4), ERROR_SUCCESS);
    size = sizeof(back);
    ASSERT_EQ(RegQueryValueExA(key, "Wide", nullptr, &type, reinterpret_cast<BYTE*>(back), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(back, size), std::string("?\0", 2));
}

// The shell's way of finding the program of a file type: the default value of
// a sub key, its size asked first, a short buffer refused, a terminator added.
TEST_F(RegistryValues, DefaultValueOfASubKeyAsAString) {
    HKEY type = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", &type), ERROR_SUCCESS);
    const char16_t command[] = u"viewer.exe \"%1\"";
    // Stores 30 of the array's 32 bytes, leaving out the terminator, so that the reads below must
    // add it and report 32.
    ASSERT_EQ(RegSetValueExW(type, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command), sizeof command - 2), ERROR_SUCCESS);
    RegCloseKey(type);

    LONG size = 0;
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, static_cast<LONG>(sizeof command));
    char16_t shortBuffer[4] = {u'x', u'x', u'x', u'x'};
    LONG shortSize = sizeof shortBuffer;
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", shortBuffer, &shortSize), ERROR_MORE_DATA);
    EXPECT_EQ(shortSize, size);
    char16_t back[260];
    LONG backSize = sizeof back;
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"htmlfile\\shell\\open\\command", back, &backSize), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(back), command);
    EXPECT_EQ(backSize, size);

    // No default value: the empty string. No key: the open's error. A
    // default value that is no string: refused.
    backSize = sizeof back;
    // The key htmlfile exists because creating the longer path made it on the way. The size of 2
    // is the lone terminator.
    ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"htmlfile", back, &backSize), ERROR_SUCCESS);
    EXPECT_EQ(backSize, 2);
    EXPECT_EQ(back[0], u'\0');
    EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"nofile\\shell", back, &backSize), ERROR_FILE_NOT_FOUND);
    DWORD number = 7;
    ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number), ERROR_SUCCESS);
    backSize = sizeof back;
    // A null sub key reads the default value of the key itself.
    EXPECT_EQ(RegQueryValueW(key, nullptr, back, &backSize), ERROR_INVALID_DATA);
    // The missing size is reported ahead of the value's wrong type.
    EXPECT_EQ(RegQueryValueW(key, nullptr, back, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
