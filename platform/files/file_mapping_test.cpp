/*
 * Exercises file mappings through the exported calls and compares both the results and the last
 * error. Bytes are followed from a view to the file handle and back, then between several views of
 * one named block of memory. Other cases try the limits: access, size, alignment and cutting a
 * file that is still mapped. Lifetimes are tested by the order of closing, since a mapping lasts
 * as long as a handle or a view refers to it. The tests that use files set up a
 * dxtest::MachineRoot before creating them.
 */
#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"

#include "dxtest/root.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// CREATE_ALWAYS makes the file start out empty, and share mode 0 lets no second open share it.
HANDLE newFile(const char16_t* path, DWORD access) {
    return CreateFileW(path, access, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FileMapping, WritesThroughAViewAreSeenByReadFile) {
    dxtest::MachineRoot root;
    HANDLE file = newFile(u"C:\\map.bin", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 8192, nullptr);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetFileSize(file, nullptr), 8192u);  // a writable mapping grows its file
    // A byte count of 0 maps all 8192 bytes, so offset 4096 used below lies within the view.
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::memcpy(view + 4096, "mapped", 6);
    // The address is inside the view rather than at its base, which FlushViewOfFile must accept.
    EXPECT_TRUE(FlushViewOfFile(view + 4096, 6));
    char buffer[8] = {};
    DWORD n = 0;
    EXPECT_EQ(SetFilePointer(file, 4096, nullptr, FILE_BEGIN), 4096u);
    EXPECT_TRUE(ReadFile(file, buffer, 6, &n, nullptr));
    // Only 6 of the 8 zeroed bytes were filled, so the string is terminated.
    EXPECT_STREQ(buffer, "mapped");
    // And the other way round.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    EXPECT_TRUE(WriteFile(file, "written", 7, &n, nullptr));
    EXPECT_EQ(std::memcmp(view, "written", 7), 0);
    // The view outlives the mapping handle.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_EQ(view[0], 'w');
    EXPECT_TRUE(UnmapViewOfFile(view));
    SetLastError(0);
    // The first call removed the view's entry, so the same address is now unknown.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
    CloseHandle(file);
}

TEST(FileMapping, AMappedFileCannotBeCutBelowItsMapping) {
    dxtest::MachineRoot root;
    HANDLE file = CreateFileW(u"C:\\cut.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0, nullptr);
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(mapping, nullptr);
    // SetEndOfFile cuts at the file pointer, so this asks for 100 bytes while 4096 are mapped.
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    SetLastError(0);
    EXPECT_FALSE(SetEndOfFile(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    EXPECT_EQ(CreateFileW(u"C:\\cut.bin", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, TRUNCATE_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_USER_MAPPED_FILE));
    // The unchanged length shows that neither refused call cut the file before failing.
    EXPECT_EQ(GetFileSize(file, nullptr), 4096u);
    CloseHandle(mapping);
    EXPECT_TRUE(SetEndOfFile(file));  // free once the mapping is gone
    EXPECT_EQ(GetFileSize(file, nullptr), 100u);
    CloseHandle(file);
}

TEST(FileMapping, AccessSizesAndAlignmentAreChecked) {
    dxtest::MachineRoot root;
    HANDLE file = newFile(u"C:\\ro.bin", GENERIC_READ | GENERIC_WRITE);
    DWORD n = 0;
    std::string data(100, 'z');
    WriteFile(file, data.data(), 100, &n, nullptr);
    CloseHandle(file);
    HANDLE reader = CreateFileW(u"C:\\ro.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The reader handle sees a 100-byte file, so a size of 200 would need growth, which a
    // read-only mapping may not do.
    struct Case {
        DWORD protect;
        DWORD size;
        DWORD error;  // 0: the mapping is made
    } cases[] = {
        {PAGE_READWRITE, 0, ERROR_ACCESS_DENIED},  // the handle cannot write
        {PAGE_READONLY, 200, ERROR_NOT_ENOUGH_MEMORY},
        {0x40, 0, ERROR_INVALID_PARAMETER},
        {PAGE_READONLY, 0, 0},
    };
    for (const auto& c : cases) {
        // A marker that no case expects: a successful call has to replace it with 0, a refused one
        // with its own error.
        SetLastError(1234);
        HANDLE mapping = CreateFileMappingW(reader, nullptr, c.protect, 0, c.size, nullptr);
        EXPECT_EQ(mapping != nullptr, c.error == 0) << c.protect;
        EXPECT_EQ(GetLastError(), c.error) << c.protect;
        if (!mapping) continue;
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        // Offset 4096 is also past the 100-byte end, so this shows that alignment is checked
        // before the range.
        EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 0), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
        // One byte more than the mapping holds.
        EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 101), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view[99], 'z');
        UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    HANDLE empty = newFile(u"C:\\empty.bin", GENERIC_READ | GENERIC_WRITE);
    SetLastError(0);
    // Size 0 takes the file's length, and here that is 0 too.
    EXPECT_EQ(CreateFileMappingW(empty, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    CloseHandle(empty);
    CloseHandle(reader);
}

TEST(FileMapping, NamedMemoryIsSharedWithinTheProcess) {
    HANDLE first = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"DorvaxShared");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"DorvaxShared");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE opened = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"DorvaxShared");
    ASSERT_NE(opened, nullptr);
    char* a = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    // This view covers only 16 bytes and comes from the handle opened by name, yet it must show
    // what is written through the first one.
    char* b = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 16));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a[100], 0);  // fresh memory is zero
    a[3] = 'q';
    EXPECT_EQ(b[3], 'q');
    char* copy = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    copy[3] = 'c';  // a copy-on-write view keeps its changes to itself
    EXPECT_EQ(a[3], 'q');
    for (void* view : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(copy)}) EXPECT_TRUE(UnmapViewOfFile(view));
    // All three handles refer to one mapping and its views are already gone, so the last close
    // destroys it and removes its name.
    for (HANDLE h : {first, again, opened}) EXPECT_TRUE(CloseHandle(h));
    SetLastError(0);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, u"DorvaxShared"), nullptr);  // gone with its last handle
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
