/*
 * Drives GetOpenFileNameW and GetSaveFileNameW through their modal dialogs and checks what comes
 * back: return value, extended error, path buffer and filter index. A shared fixture prepares an
 * OPENFILENAMEW that a test then adjusts. Input reaches the dialog as a scripted answer, queued
 * before the call, or through a modal idle hook, which gets the dialog's window while the call is
 * still running. A hook that returns true has acted and lets the dialog go on; false leaves it to
 * be dismissed. The two hook procedures write to the running test's log through a global pointer,
 * set before the call and cleared after it.
 */
#include "comdlg_test_support.h"

#include "dx/text.h"
#include "win/dlgs.h"
#include "win/errors.h"
#include "win/user_input.h"

#include <string>

using namespace dx::comdlg::test;

namespace {

// Pairs of label and pattern, each ended by a null. The literal's own terminator follows the last
// written one, which gives the double null that ends the list. Filter index 2 therefore means the
// pictures.
constexpr const char16_t kFilter[] = u"Text files (*.txt;*.log)\0*.txt;*.log\0Pictures (*.png)\0*.png\0All files (*.*)\0*.*\0";

// The structure points into the fixture's own buffer, so both live as long as the test. Flags
// start at zero in each test.
struct FileDialogs : DialogTest {
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};

    void SetUp() override {
        DialogTest::SetUp();
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = u"C:\\data";
    }
    // Queues one answer for the next dialog, so it has to run before the call that opens it. A
    // type of 0 picks none, and the filter index then stays as it was.
    void answer(std::u16string name, DWORD type = 0) {
        dx::CommonDialogAnswer scripted;
        scripted.fileName = std::move(name);
        scripted.fileType = type;
        dx::scriptCommonDialogAnswers({scripted});
    }
    // Copies the file list's lines in display order. The count is read once; an error count of -1
    // or an empty list gives an empty vector.
    std::vector<std::u16string> listed(HWND dialog) {
        std::vector<std::u16string> items;
        HWND list = GetDlgItem(dialog, lst1);
        for (LRESULT i = 0, n = SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
            WCHAR text[MAX_PATH];
            SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
};

// The dialog as a user sees it: the folder, its sub folders first, then
// the files of the chosen type; a cancel answers FALSE with no error.
TEST_F(FileDialogs, OpenListsTheFolderByTypeAndCancels) {
    HWND owner = makeOwner();
    ofn.hwndOwner = owner;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP;
    std::vector<std::u16string> seen;
    dx::setModalIdleHook([&](HWND dialog) {
        seen = listed(dialog);
        // LB_SETCURSEL sends no notification, so the next line sends LBN_SELCHANGE by hand, as a
        // click would. Index 2 is report.txt, after the folder and notes.log.
        SendDlgItemMessageW(dialog, lst1, LB_SETCURSEL, 2, 0);
        SendMessageW(dialog, WM_COMMAND, commandOf(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, lst1)));
        savePicture(dialog, "comdlg_open.png");
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"[archive]", u"notes.log", u"report.txt"}));
    // report.txt was selected before the cancel, yet the caller's buffer has to stay empty.
    EXPECT_EQ(file[0], u'\0');
    DestroyWindow(owner);
}

// Each label ends before the field it names begins, in the dialog's font.
TEST_F(FileDialogs, LabelsLieBesideTheirFields) {
    ofn.Flags = OFN_PATHMUSTEXIST;
    const std::pair<int, int> pairs[] = {{stc4, cmb2}, {stc3, edt1}, {stc2, cmb1}};
    std::vector<std::pair<RECT, RECT>> seen;
    dx::setModalIdleHook([&](HWND dialog) {
        for (const auto& [label, field] : pairs) {
            RECT a{}, b{};
            GetWindowRect(GetDlgItem(dialog, label), &a);
            GetWindowRect(GetDlgItem(dialog, field), &b);
            seen.push_back({a, b});
        }
        return false;
    });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ASSERT_EQ(seen.size(), 3u);
    // The right edge lies just outside the rectangle, so a label may touch its field without
    // overlapping it.
    for (const auto& [label, field] : seen) EXPECT_LE(label.right, field.left);
}

// A scripted name is typed, checked and handed back with its offsets; the
// default extension completes a bare name; a picked type is kept.
TEST_F(FileDialogs, ScriptedNamesComeBackWithTheirOffsets) {
    // A type of 0 leaves index 1; 2 and 3 must come back in nFilterIndex. The bare "report" gains
    // .txt from the default extension, while image.png keeps its own.
    struct Case {
        std::u16string typed;
        DWORD type;
        bool save;
        std::u16string path;
        DWORD filterIndex;
    } cases[] = {
        {u"report.txt", 0, false, u"C:\\data\\report.txt", 1},
        {u"report", 0, false, u"C:\\data\\report.txt", 1},
        {u"image.png", 2, false, u"C:\\data\\image.png", 2},
        {u"archive\\old", 0, false, u"C:\\data\\archive\\old.txt", 1},
        {u"C:\\data\\new", 3, true, u"C:\\data\\new.txt", 3},
    };
    for (const Case& c : cases) {
        // The call before wrote its path and filter index into the structure, so both are put
        // back; the third row, for one, leaves index 2 behind.
        file[0] = 0;
        ofn.nFilterIndex = 1;
        ofn.lpstrDefExt = u"txt";
        ofn.Flags = c.save ? 0x806u : 0x1804u;
        answer(c.typed, c.type);
        EXPECT_TRUE(c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) << std::string(c.typed.begin(), c.typed.end());
        EXPECT_EQ(std::u16string(file), c.path);
        EXPECT_EQ(ofn.nFilterIndex, c.filterIndex);
        // The offset is the index just after the last backslash: 8 in C:\data\report.txt, where
        // that backslash is at 7.
        EXPECT_EQ(std::u16string(file + ofn.nFileOffset), c.path.substr(c.path.rfind(u'\\') + 1));
        EXPECT_EQ(std::u16string(file + ofn.nFileExtension), u"txt" == c.path.substr(c.path.size() - 3) ? u"txt" : u"png");
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
}

// FILEMUSTEXIST refuses a missing name with a box and the dialog stays;
// OVERWRITEPROMPT answered No stays, Yes takes the name.
TEST_F(FileDialogs, PromptsKeepTheDialogOpen) {
    int idles = 0;
    dx::setModalIdleHook([&](HWND dialog) {
        // A prompt's box is a modal dialog too: left alone, it takes its answer.
        if (!GetDlgItem(dialog, lst1)) return false;
        // Reached only when the dialog is still open after its scripted answer, which shows that
        // the name was refused.
        ++idles;
        if (idles == 1) savePicture(dialog, "comdlg_open_refused.png");
        return false;  // then dismissed as cancelled
    });
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    answer(u"missing.txt");
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(idles, 1);
    auto boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"File not found"), std::u16string::npos);
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // Drops the "File not found" box from the record, so the count of 2 below covers the two
    // overwrite prompts alone.
    dx::resetMessageBoxes();
    ofn.Flags = 0x806;
    // No keeps the dialog open, the hook counts round 2 and returns false, and the call ends as
    // cancelled.
    dx::scriptMessageBoxAnswers({IDNO});
    answer(u"report.txt");
    EXPECT_FALSE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(idles, 2);
    dx::scriptMessageBoxAnswers({IDYES});
    answer(u"report.txt");
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    boxes = dx::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"report.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(boxes[0].answer, IDNO);
    EXPECT_EQ(std::u16string(file), u"C:\\data\\report.txt");
}

TEST_F(FileDialogs, BadStructuresAndBuffersFailWithTheirError) {
    struct Case {
        DWORD size;
        DWORD maxFile;
        const char16_t* initial;
        BOOL answer;
        DWORD error;
    } cases[] = {
        {0, MAX_PATH, u"", FALSE, CDERR_STRUCTSIZE},
        {sizeof(OPENFILENAMEW) + 4, MAX_PATH, u"", FALSE, CDERR_STRUCTSIZE},
        {OPENFILENAME_SIZE_32BIT_500W, MAX_PATH, u"", TRUE, 0},
        {OPENFILENAME_SIZE_VERSION_400W, MAX_PATH, u"", TRUE, 0},
        {sizeof(OPENFILENAMEW), 8, u"", FALSE, FNERR_BUFFERTOOSMALL},
        {sizeof(OPENFILENAMEW), MAX_PATH, u"a<b>.txt", FALSE, FNERR_INVALIDFILENAME},
        {sizeof(OPENFILENAMEW), MAX_PATH, u"C:\\data\\*.txt", FALSE, FNERR_INVALIDFILENAME},
        {sizeof(OPENFILENAMEW), MAX_PATH, u"*.txt", TRUE, 0},  // a bare pattern starts the list on it
    };
    for (const Case& c : cases) {
        // copy writes no terminator, so the next line adds it; for an empty name that clears the
        // first character.
        std::u16string(c.initial).copy(file, MAX_PATH);
        file[std::u16string(c.initial).size()] = 0;
        ofn.lStructSize = c.size;
        ofn.nMaxFile = c.maxFile;
        ofn.Flags = 0x1804;
        dx::resetCommonDialogs();
        answer(u"report.txt");
        EXPECT_EQ(GetOpenFileNameW(&ofn), c.answer) << c.size;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.size;
        if (c.error == FNERR_BUFFERTOOSMALL) {
            // The first element holds the needed length as a number, not as a character.
            EXPECT_EQ(file[0], 19u);  // "C:\data\report.txt" and its end
        }
    }
}

// The Help button sends "commdlg_help" to the owner with the structure.
TEST_F(FileDialogs, HelpSendsTheRegisteredMessageToTheOwner) {
    HWND owner = makeOwner();
    ofn.hwndOwner = owner;
    ofn.Flags = OFN_SHOWHELP | OFN_HIDEREADONLY;
    dx::setModalIdleHook([&](HWND dialog) {
        SendMessageW(GetDlgItem(dialog, pshHelp), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    ASSERT_EQ(log.messages.size(), 1u);
    // Registering the same string again gives the same message number, so the test can look it up
    // here.
    EXPECT_EQ(log.messages[0], RegisterWindowMessageW(u"commdlg_help"));
    EXPECT_EQ(log.lParams[0], reinterpret_cast<LPARAM>(&ofn));
    DestroyWindow(owner);
}

// What explorerHook saw, read by the test once the call is over. refuseFirst works the other way:
// the test sets it and the hook clears it after one refusal.
struct HookLog {
    std::vector<UINT> codes;
    LPARAM initParam = 0;
    HWND parentAtInit = nullptr;
    bool refuseFirst = false;
    std::u16string folder, spec, path;
    LRESULT folderSize = 0;
};
// explorerHook writes straight through this pointer, so it must point at a live log before a
// dialog with that hook opens.
HookLog* hookLog = nullptr;

UINT_PTR explorerHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        hookLog->initParam = lParam;
        hookLog->parentAtInit = GetParent(child);
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* notify = reinterpret_cast<OFNOTIFYW*>(lParam);
        hookLog->codes.push_back(notify->hdr.code);
        if (notify->hdr.code == CDN_INITDONE) {
            HWND dialog = GetParent(child);
            SendMessageW(dialog, CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(u"txt"));
            WCHAR text[MAX_PATH];
            // The returned length includes the terminator: C:\data has 7 characters, so the test
            // expects 8.
            hookLog->folderSize = SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
            hookLog->folder = text;
        }
        if (notify->hdr.code == CDN_FILEOK && hookLog->refuseFirst) {
            WCHAR text[MAX_PATH];
            SendMessageW(GetParent(child), CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(text));
            hookLog->spec = text;
            SendMessageW(GetParent(child), CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(text));
            hookLog->path = text;
            hookLog->refuseFirst = false;
            // The refusal travels in DWLP_MSGRESULT; returning TRUE only tells that the message
            // was handled and that the stored result counts.
            SetWindowLongPtrW(child, DWLP_MSGRESULT, 1);
            return TRUE;
        }
    }
    if (message == WM_COMMAND) hookLog->codes.push_back(0xC0DE);  // the parent's commands must not reach it
    return 0;
}

// An Explorer hook is a child dialog: WM_INITDIALOG with the OPENFILENAMEW,
// then the notifications; it may refuse a name at CDN_FILEOK.
TEST_F(FileDialogs, ExplorerHookIsAChildDialogWithNotifications) {
    HookLog hook;
    hook.refuseFirst = true;
    hookLog = &hook;
    ofn.Flags = 0x28880E | OFN_ENABLEHOOK;
    ofn.lpfnHook = explorerHook;
    ofn.lpstrDefExt = u"dat";  // the hook sets "txt" instead
    dx::setModalIdleHook([&](HWND dialog) {
        // Refused once: the dialog is still open, with the hook's child.
        EXPECT_EQ(hook.parentAtInit, dialog);
        savePicture(dialog, "comdlg_save_explorer_hook.png");
        // The scripted OK was refused, so this second click raises CDN_FILEOK again, and this time
        // the hook lets it through.
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        return true;
    });
    answer(u"saved", 2);
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(hook.initParam, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_EQ(hook.folder, u"C:\\data");
    EXPECT_EQ(hook.folderSize, 8);
    EXPECT_EQ(hook.spec, u"saved");
    EXPECT_EQ(hook.path, u"C:\\data\\saved");
    // One type change from the scripted type 2, then the refused OK and the accepted one.
    EXPECT_EQ(hook.codes, (std::vector<UINT>{CDN_INITDONE, CDN_TYPECHANGE, CDN_FILEOK, CDN_FILEOK}));
    EXPECT_EQ(std::u16string(file), u"C:\\data\\saved.txt");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_TRUE(ofn.Flags & OFN_EXTENSIONDIFFERENT ? false : true);
    // The log is a local of this test, so the global may not keep pointing at it.
    hookLog = nullptr;
}

// An old-style hook sees the dialog's own messages: WM_INITDIALOG with the
// OPENFILENAMEW, the type list's commands; a nonzero answer keeps the
// message from the dialog, and a default extension it changes counts at OK.
struct OldHookLog {
    HWND dialog = nullptr;
    LPARAM initParam = 0;
    int typeChanges = 0;
    bool swallowOk = true;
};
OldHookLog* oldHookLog = nullptr;

UINT_PTR oldStyleHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        oldHookLog->dialog = dialog;
        oldHookLog->initParam = lParam;
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    if (LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) {
        ++oldHookLog->typeChanges;
    }
    if (LOWORD(wParam) == IDOK && oldHookLog->swallowOk) {
        oldHookLog->swallowOk = false;  // the first OK goes nowhere
        return 1;
    }
    return 0;
}

// Round 1 picks the type, sets the name and presses OK, which oldStyleHook keeps; the dialog stays
// open and round 2 repeats it all with success. Hence two type changes and two idles.
TEST_F(FileDialogs, OldStyleHookSeesTheDialogsOwnMessages) {
    OldHookLog hook;
    oldHookLog = &hook;
    ofn.Flags = OFN_ENABLEHOOK | OFN_HIDEREADONLY;
    ofn.lpfnHook = oldStyleHook;
    ofn.lpstrDefExt = u"dat";
    int idles = 0;
    dx::setModalIdleHook([&](HWND dialog) {
        if (!GetDlgItem(dialog, cmb1)) return false;
        ++idles;
        EXPECT_EQ(hook.dialog, dialog);
        SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, 1, 0);
        SendMessageW(dialog, WM_COMMAND, commandOf(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, cmb1)));
        // The structure is changed while the dialog is open. The result picture.png shows that the
        // extension is read at OK, not when the dialog opened.
        ofn.lpstrDefExt = u"png";  // as a hook following the type would
        SetDlgItemTextW(dialog, edt1, u"picture");
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(hook.initParam, reinterpret_cast<LPARAM>(&ofn));
    EXPECT_EQ(hook.typeChanges, 2);
    EXPECT_EQ(idles, 2) << "the first OK was the hook's";
    EXPECT_EQ(std::u16string(file), u"C:\\data\\picture.png");
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    oldHookLog = nullptr;
}

// Typed through the input queue as a user types: focus the name, the
// keys, then Enter once the characters are in.
void press(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (WORD vk : keys) {
        INPUT down{}, up{};
        down.type = up.type = INPUT_KEYBOARD;
        down.ki.wVk = up.ki.wVk = vk;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(down);
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST_F(FileDialogs, TypedNameAndEnter) {
    ofn.Flags = 0x1804;
    ofn.lpstrDefExt = u"log";
    int round = 0;
    dx::setModalIdleHook([&](HWND dialog) {
        // Round 1 only queues the keys; the dialog takes them in after the hook returns, and the
        // next idle round sends Enter.
        if (++round == 1) {
            SetFocus(GetDlgItem(dialog, edt1));
            press({'N', 'O', 'T', 'E', 'S'});
        } else if (round == 2) {
            press({VK_RETURN});
        } else {
            return false;
        }
        return true;
    });
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(round, 2);
    // The typed name has no extension, so "log" is added. Case is ignored, so NOTES.log would pass
    // too.
    EXPECT_TRUE(dx::equalsNoCase(file, u"C:\\data\\notes.log")) << dx::utf16ToUtf8(file);
}

}  // namespace
