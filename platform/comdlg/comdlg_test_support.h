// What the common dialogs' tests share: a root with a folder of files, the
// folder for pictures, and an owner window that records what it is sent.
#pragma once

#include "dx/common_dialogs.h"
#include "dx/messagebox.h"
#include "dx/window_system.h"
#include "dxtest/root.h"
#include "win/commdlg.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace dx::comdlg::test {

namespace fs = std::filesystem;

// Where pictures for people to look at go: build/test-output.
inline fs::path outputDir() {
    const char* bin = std::getenv("DORVAX_BIN_DIR");
    fs::path dir = bin ? fs::path(bin).parent_path() / "test-output" : fs::temp_directory_path() / "dxcomdlg-test-output";
    fs::create_directories(dir);
    return dir;
}

inline void savePicture(HWND window, const char* name) { EXPECT_TRUE(dx::saveWindowPng(window, (outputDir() / name).string())) << name; }

// The messages an owner window was sent, by number.
struct OwnerLog {
    std::vector<UINT> messages;
    std::vector<LPARAM> lParams;
};

inline OwnerLog* ownerLog = nullptr;

inline WPARAM commandOf(WORD id, WORD code) { return static_cast<WPARAM>(id) | (static_cast<WPARAM>(code) << 16); }

inline LRESULT ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (ownerLog && message >= 0xC000) {
        ownerLog->messages.push_back(message);
        ownerLog->lParams.push_back(lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

inline HWND makeOwner() {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = ownerProcedure;
    cls.lpszClassName = u"ComdlgTestOwner";
    RegisterClassExW(&cls);
    return CreateWindowExW(0, u"ComdlgTestOwner", u"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
}

class DialogTest : public testing::Test {
protected:
    dxtest::MachineRoot root;
    OwnerLog log;

    void SetUp() override {
        ownerLog = &log;
        dx::resetCommonDialogs();
        dx::resetMessageBoxes();
        for (const char* name : {"c/data/report.txt", "c/data/notes.log", "c/data/image.png", "c/data/archive/old.txt"}) {
            fs::create_directories((root.path() / name).parent_path());
            std::ofstream(root.path() / name) << "x";
        }
    }
    void TearDown() override {
        dx::setModalIdleHook(nullptr);
        dx::resetCommonDialogs();
        dx::resetMessageBoxes();
        ownerLog = nullptr;
    }
};

}  // namespace dx::comdlg::test
