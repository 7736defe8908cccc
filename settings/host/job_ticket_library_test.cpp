// The job-ticket library named by a model: bound once per process from the
// interface DLL's own folder, each of the fifteen entries by its decorated
// name, a missing one null. Each case runs in a process of its own, whether
// ctest runs it alone or the binary runs whole.
#include "host/job_ticket_library.h"

#include "settings/driver_module.h"
#include "settings/host_cache.h"

#include <dxtest/root.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace ds {
namespace {

constexpr char16_t kLibrary[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\JOBTICKT.DLL";

// The binding is made once per process, as the interface DLL makes it: the
// body runs in a fresh run of this binary for the one case (its fixture set
// up anew there), and its failures fail the case.
template <class Body>
void inFreshProcess(Body body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

class JobTicketLibraryBinding : public ::testing::Test {
protected:
    // The library stands in the driver folder; loaded there, it also stands
    // in for the interface DLL whose folder companion names are taken from.
    void SetUp() override {
        std::filesystem::copy_file(dxtest::packageBuildDirectory() / "JOBTICKT.DLL",
                                   root.driverDirectory() / "jobtickt.dll");
        own = LoadLibraryW(kLibrary);
        ASSERT_NE(own, nullptr);
        dsSetDriverModule(own);
    }
    void TearDown() override { dsSetDriverModule(nullptr); }

    dxtest::MachineRoot root;
    HMODULE own = nullptr;
};

TEST_F(JobTicketLibraryBinding, TheNamedLibraryIsBoundOnceByItsEntriesNames) {
    inFreshProcess([&] {
        ASSERT_EQ(jobTicketBindCalls(), 0);
        piBindJobTicketLibrary(u"JOBTICKT.DLL");
        const JobTicketLibrary& bound = jobTicketLibrary();
        EXPECT_EQ(bound.module, own);
        const std::set<std::string> exported = {"_LoadJobTicketFileW@64", "_GetOverrideCount@4",
                                                "_GetDefaultSettingsW@8", "_ClearAllJobTickets@4",
                                                "_FreeJobTicket@4"};
        for (int i = 0; i < kJobTicketEntryCount; ++i) {
            const std::string name = kJobTicketEntryNames[i];
            EXPECT_EQ(bound.entries[i], reinterpret_cast<void*>(GetProcAddress(own, name.c_str()))) << name;
            EXPECT_EQ(bound.entries[i] != nullptr, exported.count(name) == 1) << name;
        }
        const auto count = reinterpret_cast<LONG (*)() noexcept>(bound.entries[2]);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count(), 2);
        // Later HostObjects only count; the binding stays as it is.
        const JobTicketLibrary first = bound;
        piBindJobTicketLibrary(u"OTHER.DLL");
        piBindJobTicketLibrary(u"");
        EXPECT_EQ(jobTicketBindCalls(), 3);
        EXPECT_EQ(jobTicketLibrary().module, first.module);
        for (int i = 0; i < kJobTicketEntryCount; ++i) EXPECT_EQ(jobTicketLibrary().entries[i], first.entries[i]) << i;
        // It stays loaded for the life of the process.
        FreeLibrary(own);
        EXPECT_EQ(GetModuleHandleW(kLibrary), own);
    });
}

TEST_F(JobTicketLibraryBinding, ANameWhosePathReaches259CharactersLoadsNothing) {
    inFreshProcess([&] {
        WCHAR path[MAX_PATH + 1] = {};
        const DWORD length = GetModuleFileNameW(own, path, MAX_PATH);
        const std::u16string folder(path, path + std::u16string_view(path, length).rfind(u'\\') + 1);
        const std::u16string name(259 - folder.size(), u'j');
        piBindJobTicketLibrary(name.c_str());
        EXPECT_EQ(jobTicketBindCalls(), 1);
        EXPECT_EQ(jobTicketLibrary().module, nullptr);
        for (void* entry : jobTicketLibrary().entries) EXPECT_EQ(entry, nullptr);
        // The first call decided: a good name later binds nothing.
        piBindJobTicketLibrary(u"JOBTICKT.DLL");
        EXPECT_EQ(jobTicketLibrary().module, nullptr);
    });
}

TEST_F(JobTicketLibraryBinding, ANameOf259CharactersLoadsNothing) {
    inFreshProcess([&] {
        piBindJobTicketLibrary(std::u16string(259, u'j').c_str());
        EXPECT_EQ(jobTicketBindCalls(), 1);
        EXPECT_EQ(jobTicketLibrary().module, nullptr);
        for (void* entry : jobTicketLibrary().entries) EXPECT_EQ(entry, nullptr);
    });
}

}  // namespace
}  // namespace ds
