#include "dx/handles.h"

#include "win/errors.h"

#include <gtest/gtest.h>

namespace {

struct Thing : dx::KernelObject {
    Thing() : KernelObject(dx::HandleKind::Other) {}
};

TEST(Handles, AreSmallNonZeroAndKindChecked) {
    HANDLE h = dx::handleInsert(std::make_shared<Thing>());
    ASSERT_NE(h, nullptr);
    UINT_PTR v = reinterpret_cast<UINT_PTR>(h);
    EXPECT_LT(v, 0x80000000u);
    EXPECT_EQ(dx::handleFromSlot(dx::handleToSlot(h)), h);
    EXPECT_NE(dx::handleGet<Thing>(h, dx::HandleKind::Other), nullptr);
    SetLastError(0);
    EXPECT_EQ(dx::handleGet<Thing>(h, dx::HandleKind::File), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(dx::handleRemove(h));
    EXPECT_FALSE(dx::handleRemove(h));
    // The slot is reused under a new generation: the old value stays dead.
    HANDLE again = dx::handleInsert(std::make_shared<Thing>());
    EXPECT_NE(again, h);
    EXPECT_EQ(dx::handleLookup(h), nullptr);
    dx::handleRemove(again);
}

}  // namespace
