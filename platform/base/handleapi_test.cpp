#include "win/handleapi.h"

#include "dx/handles.h"
#include "win/errors.h"

#include <gtest/gtest.h>

namespace {

struct Object : dx::KernelObject {
    explicit Object(dx::HandleKind kind) : KernelObject(kind) {}
};

HANDLE make(dx::HandleKind kind) { return dx::handleInsert(std::make_shared<Object>(kind)); }

TEST(CloseHandle, ClosesKernelObjectKinds) {
    for (dx::HandleKind kind : {dx::HandleKind::File, dx::HandleKind::Event, dx::HandleKind::Mutex, dx::HandleKind::Semaphore,
                                dx::HandleKind::Thread, dx::HandleKind::Process, dx::HandleKind::FileMapping}) {
        HANDLE h = make(kind);
        EXPECT_TRUE(CloseHandle(h)) << static_cast<int>(kind);
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h)) << "closed twice";
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(CloseHandle, RefusesOtherKindsAndLeavesThemOpen) {
    for (dx::HandleKind kind : {dx::HandleKind::Module, dx::HandleKind::GlobalMemory, dx::HandleKind::Heap,
                                dx::HandleKind::RegistryKey, dx::HandleKind::Printer, dx::HandleKind::Window,
                                dx::HandleKind::FindFile, dx::HandleKind::GdiObject}) {
        HANDLE h = make(kind);
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(h)) << static_cast<int>(kind);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_NE(dx::handleLookup(h), nullptr);
        dx::handleRemove(h);
    }
    for (HANDLE bad : {HANDLE(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(UINT_PTR{0x1234})}) {
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

TEST(DuplicateHandle, NamesTheSameObject) {
    HANDLE h = make(dx::HandleKind::Event);
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(INVALID_HANDLE_VALUE, h, INVALID_HANDLE_VALUE, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_NE(copy, h);
    EXPECT_EQ(dx::handleLookup(copy), dx::handleLookup(h));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_NE(dx::handleLookup(copy), nullptr);

    HANDLE moved = nullptr;
    ASSERT_TRUE(DuplicateHandle(INVALID_HANDLE_VALUE, copy, INVALID_HANDLE_VALUE, &moved, 0, FALSE, DUPLICATE_CLOSE_SOURCE));
    EXPECT_EQ(dx::handleLookup(copy), nullptr);
    EXPECT_TRUE(CloseHandle(moved));
}

TEST(DuplicateHandle, RefusesOtherProcessesAndKinds) {
    HANDLE h = make(dx::HandleKind::Mutex);
    HANDLE copy = nullptr;
    EXPECT_FALSE(DuplicateHandle(h, h, INVALID_HANDLE_VALUE, &copy, 0, FALSE, 0));
    HANDLE key = make(dx::HandleKind::RegistryKey);
    EXPECT_FALSE(DuplicateHandle(INVALID_HANDLE_VALUE, key, INVALID_HANDLE_VALUE, &copy, 0, FALSE, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    dx::handleRemove(key);
    EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
