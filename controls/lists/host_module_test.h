// The list and text tests' sheet: the engine's fixture host, this program's
// own resources as the host module and the real language library.
#pragma once

#include "engine/engine_test.h"

#include <dxtest/root.h>
#include <win/errors.h>
#include <win/modules.h>
#include <win/resources.h>

#include <string>

namespace uic::test {

inline constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";

class HostModuleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root.installPackageFiles();
        language = LoadLibraryW(kLanguagePath);
        ASSERT_NE(language, nullptr) << GetLastError();
        d()->moduleInstance = GetModuleHandleW(nullptr);
        d()->resourceInstance = language;
    }
    void TearDown() override {
        freeTextPool(d());
        EngineTest::TearDown();
        if (language) FreeLibrary(language);
    }
    std::u16string languageText(UINT id) {
        WCHAR buffer[kTextBufferLength];
        const INT n = LoadStringW(language, id, buffer, kTextBufferLength);
        return std::u16string(buffer, n > 0 ? n : 0);
    }
    static std::u16string textOf(HWND w) {
        WCHAR buffer[256] = {};
        GetWindowTextW(w, buffer, 256);
        return buffer;
    }

    dxtest::MachineRoot root;
    HMODULE language = nullptr;
};

}  // namespace uic::test
