/*
 * Exercises the registry key calls against a store that each test finds empty: creating, opening,
 * enumerating, querying and deleting keys, and the error each call answers when refused. The
 * fixture's root is set up before a test body runs and torn down after it, so the tests can reuse
 * paths such as SOFTWARE\Tree without seeing each other's keys. Keys are mostly made through
 * create, which checks success itself, and looked up through open, which hands the status back
 * because many tests expect a failure. Handles belong to the test that got them and are closed
 * there.
 */
#include "dx/handles.h"
#include "dxtest/root.h"
#include "win/errors.h"
#include "win/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RegistryKeys : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this member is constructed anew
    // every time. The tests rely on it: the first create of a path must answer
    // REG_CREATED_NEW_KEY.
    dxtest::MachineRoot root;

    // A failure is recorded but does not stop the test, so the caller still gets a key value back.
    // The caller owns the handle; many tests close it at once because only the key in the store
    // matters to them.
    HKEY create(HKEY parent, const char16_t* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS);
        return key;
    }
    LONG open(HKEY parent, const char16_t* path, HKEY& key, REGSAM access = KEY_READ) {
        return RegOpenKeyExW(parent, path, 0, access, &key);
    }
    std::vector<std::u16string> subkeys(HKEY key) {
        std::vector<std::u16string> names;
        // The index grows until the call answers ERROR_NO_MORE_ITEMS. Any other error is recorded
        // and also ends the loop, which would otherwise spin forever on a lasting failure.
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            // Size goes in as the buffer's room and comes out as the name's length, so it has to
            // be set again for each name. 256 holds the longest key name of 255 characters with
            // its terminator.
            DWORD size = 256;
            LONG error = RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (error == ERROR_NO_MORE_ITEMS) break;
            EXPECT_EQ(error, ERROR_SUCCESS);
            if (error != ERROR_SUCCESS) break;
            names.emplace_back(name, size);
        }
        return names;
    }
};

TEST_F(RegistryKeys, CreateMakesIntermediateKeysAndTellsTheDisposition) {
    // Taken before the first key is opened, so that the equal count at the end shows that the four
    // closes gave back all the test had opened.
    DWORD handles = dx::handleCount();
    DWORD disposition = 0;
    HKEY deep = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norva\\Printers\\Queue", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY middle = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Norva", middle), ERROR_SUCCESS);
    // Other letter case and one trailing backslash still name the same key, so nothing new is
    // created.
    HKEY again = create(HKEY_LOCAL_MACHINE, u"software\\NORVA\\printers\\queue\\", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // The path is taken from middle, which is SOFTWARE\Norva, and so reaches the Printers key made
    // on the way to Queue.
    HKEY relative = create(middle, u"Printers", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    for (HKEY k : {deep, middle, again, relative}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    EXPECT_EQ(dx::handleCount(), handles);
}

TEST_F(RegistryKeys, OpenAnswersFileNotFoundAndNullsTheResult) {
    // Starts out non-null so that the null check below can only pass if the failed open wrote to
    // it.
    HKEY key = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x1234));
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Missing", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    // A new store has not even the Software key under the user's root.
    EXPECT_EQ(open(HKEY_CURRENT_USER, u"Software", key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryKeys, MachineAndUserAreSeparateTrees) {
    RegCloseKey(create(HKEY_CURRENT_USER, u"Software\\Norva"));
    HKEY key;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, u"Software\\Norva", key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(open(HKEY_CURRENT_USER, u"SOFTWARE\\norva", key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryKeys, ClassesRootIsMachineSoftwareClasses) {
    // Made through the classes root, then found under the machine's SOFTWARE\Classes in other
    // letter case: both are views of one key, not copies.
    RegCloseKey(create(HKEY_CLASSES_ROOT, u".htm"));
    HKEY key;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\.HTM", key), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(open(HKEY_CLASSES_ROOT, u".htm", key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryKeys, PredefinedKeysAcceptTheSignExtendedForm) {
    // As a LONG the value is negative, so widening it to a 64-bit INT_PTR fills the upper half
    // with ones: 0xFFFFFFFF80000002. The key made through it must turn up under
    // HKEY_LOCAL_MACHINE.
    HKEY extended = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(static_cast<INT_PTR>(static_cast<LONG>(0x80000002u))));
    RegCloseKey(create(extended, u"SOFTWARE\\X"));
    HKEY key;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\X", key), ERROR_SUCCESS);
    RegCloseKey(key);
    // Closing a predefined key succeeds although no call had opened it.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, LegacyFormsAnswerTheSameHandleForAnEmptySubkey) {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Legacy");
    HKEY same = nullptr;
    // No second handle is made for an empty or null subkey; the caller gets its own handle back.
    // That is why same is missing from the closing loop: closing it as well would close key twice.
    EXPECT_EQ(RegOpenKeyW(key, u"", &same), ERROR_SUCCESS);
    EXPECT_EQ(same, key);
    EXPECT_EQ(RegCreateKeyW(key, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, key);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyW(key, u"Child", &child), ERROR_SUCCESS);
    EXPECT_NE(child, key);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Legacy\\Child", &opened), ERROR_SUCCESS);
    for (HKEY k : {key, child, opened}) RegCloseKey(k);
}

TEST_F(RegistryKeys, BadPathsAndHandlesAreRefused) {
    HKEY key;
    // An empty part in the middle of a path is refused, and so is a leading backslash in the next
    // call. Only the trailing one is let through, as the first test shows.
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"A\\\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_BAD_PATHNAME);
    // One character more than the 255 a key name may have.
    std::u16string longName(256, u'n');
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x7000));
    EXPECT_EQ(open(bogus, u"X", key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    // This predefined root is not served: it answers like a handle that does not exist, unlike the
    // machine, user and classes roots.
    EXPECT_EQ(open(HKEY_USERS, u"X", key), ERROR_INVALID_HANDLE);
    HKEY closed = create(HKEY_LOCAL_MACHINE, u"Closed");
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // A closed handle is no longer known, so the second close fails instead of passing quietly.
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeys, AccessRightsOfTheHandleAreChecked) {
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Guarded\\Existing"));
    HKEY reader;
    // KEY_READ holds neither the right to set values nor the right to create subkeys, so both
    // attempts below are denied although the same process may write through another handle.
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Guarded", reader, KEY_READ), ERROR_SUCCESS);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(reader, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    HKEY child;
    EXPECT_EQ(RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_ACCESS_DENIED);
    // Opening an existing key through it needs no right on it.
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(reader, u"Existing", 0, nullptr, 0, KEY_READ, nullptr, &child, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(child);
    HKEY writer;
    // Rights do not include one another: with KEY_SET_VALUE alone the write passes, while reading
    // that very value and listing subkeys are denied.
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Guarded", writer, KEY_SET_VALUE), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(writer, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(writer, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    WCHAR name[8];
    DWORD size = 8;
    EXPECT_EQ(RegEnumKeyExW(writer, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    HKEY generic;
    // The generic right is translated into the key's own read rights, so the query for the value
    // the writer stored is allowed.
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Guarded", generic, GENERIC_READ), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(generic, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    for (HKEY k : {reader, writer, generic}) RegCloseKey(k);
}

TEST_F(RegistryKeys, DeletingAKeyWithSubkeysIsRefused) {
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\Leaf"));
    // Leaf still hangs below Branch. Once it is gone, the same call on Branch succeeds, so a tree
    // has to be deleted from the leaves up or with RegDeleteTreeW.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\LEAF"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch\\Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\Branch"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
    // An empty path would mean the root itself, which is denied, while a null path is an invalid
    // parameter.
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryKeys, DeleteTreeRemovesEverythingBelow) {
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\A\\A1"));
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\B"));
    HKEY tree = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(tree, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    // Without a subkey: the key stays, its values and subkeys go.
    ASSERT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);
    // Start at 9 so that the zeros checked below must come from the call.
    DWORD subkeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(tree, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                               nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    // The tree is filled again for the second form, which names a subkey and removes that key
    // along with everything below it.
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree\\A\\A1"));
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree"), ERROR_SUCCESS);
    HKEY key;
    EXPECT_EQ(open(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tree"), ERROR_FILE_NOT_FOUND);
    // The handle was opened before the delete and still counts as a handle, so the answer is
    // ERROR_KEY_DELETED and not ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryValueExW(tree, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    RegCloseKey(tree);
}

TEST_F(RegistryKeys, AnOpenKeyDeletedElsewhereAnswersKeyDeleted) {
    HKEY key = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed");
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"), ERROR_SUCCESS);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key, u"V", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    HKEY child;
    EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_KEY_DELETED);
    // A key of the same name made later is another key.
    RegCloseKey(create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Doomed"));
    // The handle is tied to the key it was opened on, not to the path, so the new key under the
    // old name does not revive it. It still has to be closed, and that succeeds.
    EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryKeys, SubkeysEnumerateInCaseInsensitiveNameOrderWithTheirSpelling) {
    HKEY parent = create(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Order");
    for (const char16_t* name : {u"delta", u"Bravo", u"ALPHA", u"charlie", u"_under", u"Zulu"}) RegCloseKey(create(parent, name));
    // Letters fold to lower case, so '_' (0x5F) comes before them.
    std::vector<std::u16string> expected = {u"_under", u"ALPHA", u"Bravo", u"charlie", u"delta", u"Zulu"};
    EXPECT_EQ(subkeys(parent), expected);
    WCHAR name[6];
    DWORD size = 5;  // "ALPHA" needs 6 with its terminator
    // Index 1 is ALPHA, after _under. When the name does not fit, size keeps the 5 that was passed
    // in and does not tell the room needed.
    EXPECT_EQ(RegEnumKeyExW(parent, 1, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    // The room passed in counts the terminator and the length coming back does not: 6 in, 5 out.
    size = 6;
    FILETIME written{};
    EXPECT_EQ(RegEnumKeyExW(parent, 1, name, &size, nullptr, nullptr, nullptr, &written), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::u16string(name), u"ALPHA");
    // The upper half of a FILETIME turns non-zero about seven minutes after its epoch in 1601, so
    // any real write time passes.
    EXPECT_NE(written.dwHighDateTime, 0u);
    size = 6;
    // The six subkeys have the indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExW(parent, 6, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(parent);
}

TEST_F(RegistryKeys, QueryInfoAnswersCountsLongestNamesAndClass) {
    WCHAR className[] = u"PrinterClass";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Info", 0, className, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    WCHAR childClass[] = u"abc";
    HKEY child;
    ASSERT_EQ(RegCreateKeyExW(key, u"LongerChildName", 0, childClass, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    RegCloseKey(create(key, u"Short"));
    BYTE data[40] = {};
    ASSERT_EQ(RegSetValueExW(key, u"ValueName", 0, REG_BINARY, data, 40), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"V", 0, REG_BINARY, data, 3), ERROR_SUCCESS);

    WCHAR cls[32];
    DWORD clsSize = 32, subkeys, maxSubkey, maxClass, values, maxValueName, maxValue, security;
    FILETIME written{};
    ASSERT_EQ(RegQueryInfoKeyW(key, cls, &clsSize, nullptr, &subkeys, &maxSubkey, &maxClass, &values, &maxValueName, &maxValue,
                               &security, &written),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(cls), u"PrinterClass");
    // Names and classes are measured in characters without the terminator: PrinterClass is 12,
    // LongerChildName 15, abc 3 and ValueName 9. The longest value is in bytes, 40 against 3.
    EXPECT_EQ(clsSize, 12u);
    EXPECT_EQ(subkeys, 2u);
    EXPECT_EQ(maxSubkey, 15u);
    EXPECT_EQ(maxClass, 3u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(maxValueName, 9u);
    EXPECT_EQ(maxValue, 40u);
    EXPECT_NE(written.dwHighDateTime, 0u);
    // Too small for the class name. Here, unlike in RegEnumKeyExW's name, the size comes back as
    // the real length, 12, so a caller can make room and ask again.
    clsSize = 5;
    EXPECT_EQ(RegQueryInfoKeyW(key, cls, &clsSize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
              ERROR_MORE_DATA);
    EXPECT_EQ(clsSize, 12u);

    // The subkey at index 0 is LongerChildName, whose name fits in 32. Its class abc needs 4 with
    // the terminator, so the class buffer alone causes ERROR_MORE_DATA, and its length 3 is
    // reported.
    WCHAR name[32], enumClass[2];
    DWORD nameSize = 32, enumClassSize = 2;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &nameSize, nullptr, enumClass, &enumClassSize, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(enumClassSize, 3u);
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace
