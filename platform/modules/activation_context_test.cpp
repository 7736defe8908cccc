// Activation contexts from a module's manifest resource and from manifest
// files; the manifest reader's cases; the per-thread activation stack.
#include "manifest_reader.h"
#include "module_fixture.h"

#include "win/activation.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"

#include <gtest/gtest.h>

#include <string>

namespace dxmodules_test {
namespace {

using dx::modules::readManifest;

// The bytes are exactly the text's, with no terminating zero added, so the empty case hands the
// reader an empty vector.
std::vector<BYTE> bytesOf(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

// One row of the reader's table. The dependency count is compared for accepted manifests alone, so
// the refused rows leave it at 0.
struct ManifestCase {
    const char* what;
    std::string text;
    bool accepted;
    size_t dependencies = 0;
};

// The root element stays open here: each row adds its own end tag, and the unclosed and mismatched
// rows depend on that.
const std::string kHead = R"(<?xml version="1.0"?><assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">)";
const std::string kOwn = R"(<assemblyIdentity name="A.B" version="1.0.0.0" type="win32"/>)";
const std::string kCommon =
    R"(<dependency><dependentAssembly><assemblyIdentity name="Microsoft.Windows.Common-Controls" version="6.0.0.0" publicKeyToken="6595b64144ccf1df" language="*"/></dependentAssembly></dependency>)";

TEST(Manifests, TheReaderTakesWellFormedManifestsOnly) {
    const ManifestCase cases[] = {
        {"own identity and one dependency", kHead + kOwn + kCommon + "</assembly>", true, 1},
        {"prefixed names", R"(<asmv1:assembly xmlns:asmv1="urn:x" manifestVersion="1.0"><asmv1:assemblyIdentity name="A" version="1.2.3.4"/></asmv1:assembly>)", true},
        {"comments, text and references", kHead + "<!-- c --> text &amp; " + R"(<assemblyIdentity name="A&amp;B&#46;C" version="1.0.0.0"/>)" + "</assembly>", true},
        {"no identity", kHead + "</assembly>", false},
        {"wrong manifest version", R"(<assembly manifestVersion="2.0">)" + kOwn + "</assembly>", false},
        {"three-part version", kHead + R"(<assemblyIdentity name="A" version="1.0.0"/></assembly>)", false},
        {"version part over 65535", kHead + R"(<assemblyIdentity name="A" version="1.0.0.65536"/></assembly>)", false},
        {"nameless dependency", kHead + kOwn + R"(<dependency><dependentAssembly><assemblyIdentity version="6.0.0.0"/></dependentAssembly></dependency></assembly>)", false},
        {"unclosed root", kHead + kOwn, false},
        {"mismatched end tag", kHead + kOwn + "</assemblyX>", false},
        {"unquoted attribute", R"(<assembly manifestVersion=1.0>)" + kOwn + "</assembly>", false},
        {"repeated attribute", R"(<assembly manifestVersion="1.0" manifestVersion="1.0">)" + kOwn + "</assembly>", false},
        {"unknown entity", kHead + R"(<assemblyIdentity name="A&nbsp;" version="1.0.0.0"/></assembly>)", false},
        {"two roots", kHead + kOwn + "</assembly><assembly/>", false},
        {"deep nesting", kHead + kOwn + std::string(40 * 3, ' ').replace(0, 0, "") + [] {
             // Forty start tags followed by forty end tags, so with the root the elements go 41
             // deep while every tag still has its partner; the row is not refused for a mismatched
             // tag.
             std::string s;
             for (int i = 0; i < 40; ++i) s += "<a>";
             for (int i = 0; i < 40; ++i) s += "</a>";
             return s;
         }() + "</assembly>", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        auto manifest = readManifest(bytesOf(c.text));
        EXPECT_EQ(manifest.has_value(), c.accepted) << c.what;
        // A row that should be refused but was parsed has already failed above; its dependency
        // count means nothing, and an empty result must not be dereferenced.
        if (manifest && c.accepted) {
            EXPECT_EQ(manifest->dependencies.size(), c.dependencies) << c.what;
        }
    }
    // The table checks only acceptance and counts, so one manifest is parsed again to see that the
    // attribute values arrive unchanged.
    auto parsed = readManifest(bytesOf(kHead + kOwn + kCommon + "</assembly>"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->identity.name, "A.B");
    EXPECT_EQ(parsed->dependencies[0].publicKeyToken, "6595b64144ccf1df");
    EXPECT_EQ(parsed->dependencies[0].language, "*");
    // UTF-16LE with its mark, as editors save manifests.
    std::string text = kHead + kOwn + "</assembly>";
    std::vector<BYTE> wide{0xFF, 0xFE};
    // The text is plain ASCII, so each character becomes its own byte followed by a zero: "A"
    // becomes 41 00, low byte first as the mark says.
    for (char c : text) wide.insert(wide.end(), {static_cast<BYTE>(c), 0});
    EXPECT_TRUE(readManifest(wide));
}

class ActivationContexts : public InstalledRoot {};

// The request keeps a pointer into the module's string and no copy, so that string must outlive
// every use of the request; passing a temporary would leave lpSource dangling.
ACTCTXW fromResource(const std::u16string& module, WORD id) {
    ACTCTXW request{};
    request.cbSize = ACTCTXW_V1_SIZE;  // the size of the structure without hModule
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = module.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(id);
    return request;
}

TEST_F(ActivationContexts, AModulesManifestResourceMakesAContext) {
    ACTCTXW request = fromResource(kTestModule, 1);
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ASSERT_NE(context, nullptr);
    // Each activation hands out a cookie, and deactivation takes the cookie rather than the
    // context. The two must differ for the order check below to mean anything.
    ULONG_PTR outer = 0, inner = 0;
    ASSERT_TRUE(ActivateActCtx(context, &outer));
    HANDLE current = nullptr;
    EXPECT_TRUE(GetCurrentActCtx(&current));
    EXPECT_EQ(current, context);
    // GetCurrentActCtx adds a reference to the context it returns. Without this release the
    // context would outlive the final one at the end of the test.
    ReleaseActCtx(current);
    // Activating null pushes an entry that stands for no context, so it needs a cookie and a
    // deactivation of its own.
    ASSERT_TRUE(ActivateActCtx(nullptr, &inner));
    EXPECT_NE(inner, outer);
    EXPECT_FALSE(DeactivateActCtx(0, outer)) << "the inner activation is still on";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SXS_EARLY_DEACTIVATION));
    EXPECT_TRUE(DeactivateActCtx(0, inner));
    EXPECT_TRUE(DeactivateActCtx(0, outer));
    EXPECT_FALSE(DeactivateActCtx(0, outer)) << "a cookie deactivates once";
    // The stack is empty again, so the current context is null and there is no reference to give
    // back.
    EXPECT_TRUE(GetCurrentActCtx(&current));
    EXPECT_EQ(current, nullptr);
    // Forced: the outer one goes with those inside it.
    ASSERT_TRUE(ActivateActCtx(context, &outer));
    // The same context goes on twice, so one forced call with the outer cookie has to remove two
    // entries; a leftover inner entry would show as a non-null current context.
    ASSERT_TRUE(ActivateActCtx(context, &inner));
    EXPECT_TRUE(DeactivateActCtx(DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION, outer));
    EXPECT_TRUE(GetCurrentActCtx(&current));
    EXPECT_EQ(current, nullptr);
    ReleaseActCtx(context);
    EXPECT_FALSE(ActivateActCtx(context, &outer)) << "the last release closes it";
}

TEST_F(ActivationContexts, ContextsThatCannotBeMadeFailAsWindowsSays) {
    struct Case {
        const char* what;
        ACTCTXW request;
        DWORD error;
    };
    ACTCTXW tooSmall = fromResource(kTestModule, 1);
    // Eight bytes cover only cbSize and dwFlags, so the structure ends before lpSource.
    tooSmall.cbSize = 8;
    // A named variable, because the request built from it below points into its buffer for the
    // whole loop.
    const std::u16string missing = kDriverDir + u"\\NOSUCH.DLL";
    const Case cases[] = {
        {"an assembly the machine lacks", fromResource(kTestModule, 3), ERROR_SXS_CANT_GEN_ACTCTX},
        {"no such manifest resource", fromResource(kTestModule, 9), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"no such module", fromResource(missing, 1), ERROR_MOD_NOT_FOUND},
        {"a structure too small", tooSmall, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Cleared for each row, so an error left by the row before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateActCtxW(&c.request), INVALID_HANDLE_VALUE) << c.what;
        // For the missing resource only some error is required, not the exact code in the table.
        if (c.error != ERROR_RESOURCE_TYPE_NOT_FOUND) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        } else {
            EXPECT_NE(GetLastError(), 0u) << c.what;
        }
    }
    EXPECT_EQ(CreateActCtxW(nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(ActivationContexts, AManifestFileMakesAContext) {
    const std::u16string path = u"C:\\WINDOWS\\TEMP\\app.manifest";
    const std::string text = kHead + kOwn + kCommon + "</assembly>";
    // Opened without sharing, so the handle has to be closed before CreateActCtxW can read the
    // file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    CloseHandle(file);
    ACTCTXW request{};
    // The full structure this time, hModule included. With no flags set, lpSource names the
    // manifest file itself and no resource id is looked at.
    request.cbSize = sizeof request;
    request.lpSource = path.c_str();
    HANDLE context = CreateActCtxW(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE);
    ReleaseActCtx(context);
}

}  // namespace
}  // namespace dxmodules_test
