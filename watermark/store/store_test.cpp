// The store on a real INI file of a fresh machine root, with the real
// language library's strings and a HostObject of model 2.
#include "params/module_state.h"
#include "store/ini_location.h"
#include "store/record_text.h"
#include "store/watermark_store.h"

#include <dx/debug_text.h>
#include <dx/messagebox.h>
#include <dx/text.h>
#include <dxtest/root.h>
#include <settingstest/test_host.h>
#include <win/errors.h>
#include <win/com.h>
#include <win/files.h>
#include <win/ini.h>
#include <win/modules.h>
#include <win/shell.h>
#include <win/user_controls.h>
#include <win/user_messages.h>
#include <win/user_windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace wm {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kLanguagePath[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXL.DLL";
constexpr char16_t kIni[] = u"KestoP.INI";

// What the HostObject's data-file callback was handed.
struct Registered {
    int calls = 0;
    BYTE* settings = nullptr;
    std::u16string name;
};
// Global because the callback is a plain function without a context argument; SetUp clears it for
// each test.
Registered g_registered;

// Plays a host that accepts the file, and notes what it was handed.
BOOL recordDataFile(BYTE* settings, LPCWSTR name) noexcept {
    ++g_registered.calls;
    g_registered.settings = settings;
    g_registered.name = name;
    return TRUE;
}

std::string readHost(const fs::path& path) {
    // Binary mode keeps line ends and NUL bytes as they are, since tests compare whole files byte
    // by byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeHost(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a new fixture and with it a new machine root, so no INI file carries over. The
// root is declared first: it exists before the host is built and is destroyed after it.
class WatermarkStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to run before the load below, which takes the language library from the installed
        // driver folder.
        root.installPackageFiles();
        lang = LoadLibraryW(kLanguagePath);
        ASSERT_NE(lang, nullptr);
        host.host().hLangModule = lang;
        // The host's field has a general callback type, so the functions with the (BYTE*, LPCWSTR)
        // signature are cast to it.
        host.host().pfnRegisterDataFile = reinterpret_cast<ds::HostCallback>(recordDataFile);
        g_registered = {};
        // Copies the ten characters of the name; the zeroed editor record supplies the terminator.
        std::u16string(kIni).copy(editor.szIniName, 10);
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        // The handle is null when SetUp stopped at a failed load, and TearDown runs even then.
        if (lang) FreeLibrary(lang);
    }

    const ds::HostObject* h() { return &host.host(); }
    std::u16string section() { return host.host().pModelRow->name; }
    // Host names are lower case.
    fs::path iniFile() { return root.path() / "c/windows/kestop.ini"; }
    // The file's text as the profile functions left it.
    std::string fileText() { return readHost(iniFile()); }
    // Stores `value` under a key with a single digit, so n must not exceed 9: put(3, ...) writes
    // Item3.
    void put(UINT n, const std::u16string& value) {
        const std::u16string key = u"Item" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        ASSERT_TRUE(WritePrivateProfileStringW(section().c_str(), key.c_str(), value.c_str(), kIni));
    }
    std::u16string value(UINT n) {
        const std::u16string key = u"Item" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        WCHAR v[kValueChars];
        GetPrivateProfileStringW(section().c_str(), key.c_str(), u"<none>", v, kValueChars, kIni);
        return v;
    }

    dxtest::MachineRoot root;
    HMODULE lang = nullptr;
    ds::test::TestHost host{2};
    // Handed through the store to the callback; the seeding test checks that the same address
    // arrives.
    BYTE settings[16] = {};
    WatermarkEditorRecord editor{};
};

TEST_F(WatermarkStore, SeedingWritesTheFiveSeedsOnceAndHidesTheFile) {
    wmSeedDefaults(h(), settings);
    const std::string name = "NORVA VX-T710 PS";
    // Compares the whole file, so the order of the keys, the line ends and the absence of a sixth
    // key are checked along with the values.
    EXPECT_EQ(fileText(), "[" + name + "]\r\n"
                          "Item1=0,0,130,130,130,520,400,0,1,60,Arial,SECRETO\r\n"
                          "Item2=0,0,130,130,130,540,700,0,1,60,Times New Roman,CONFIDENCIAL\r\n"
                          "Item3=0,0,130,130,130,450,400,0,1,80,Courier New,BORRADOR\r\n"
                          "Item4=0,0,130,130,130,450,400,0,1,80,Arial,ORIGINAL\r\n"
                          "Item5=0,0,130,130,130,450,400,0,1,110,Times New Roman,COPIA\r\n");
    // Registration follows the last seed once, not each key written.
    EXPECT_EQ(g_registered.calls, 1) << "the hook once";
    EXPECT_EQ(g_registered.settings, settings);
    EXPECT_EQ(g_registered.name, kIni);
    const DWORD attributes = GetFileAttributesW(u"C:\\WINDOWS\\KestoP.INI");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(wmCountItems(h(), kIni), 5);
}

// Plays a host that may not change the printer's data files: it counts the call and fails with a
// last error.
BOOL refuseDataFile(BYTE*, LPCWSTR) noexcept {
    ++g_registered.calls;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// Plays a host that has the file listed already, which it also reports as FALSE with a last error.
BOOL alreadyListed(BYTE*, LPCWSTR) noexcept {
    ++g_registered.calls;
    SetLastError(1242);  // ERROR_ALREADY_REGISTERED
    return FALSE;
}

// A first sheet that cannot list the file among the printer's data files
// (opened for use only) seeds it all the same; the next sheet lists it.
TEST_F(WatermarkStore, AFileSeededWithoutItsListingIsListedByTheNextSheet) {
    host.host().pfnRegisterDataFile = reinterpret_cast<ds::HostCallback>(refuseDataFile);
    wmSeedDefaults(h(), settings);
    EXPECT_EQ(g_registered.calls, 1);
    // The seeds are written before the callback is asked, so its refusal takes none of them back.
    EXPECT_EQ(wmCountItems(h(), kIni), 5);
    const std::string seeded = fileText();

    host.host().pfnRegisterDataFile = reinterpret_cast<ds::HostCallback>(recordDataFile);
    // Cleared so that the single call expected below belongs to the second sheet alone.
    g_registered = {};
    // Item1 is filled by now, so this call takes the branch that registers the file and writes no
    // seed.
    wmSeedDefaults(h(), settings);
    EXPECT_EQ(g_registered.calls, 1) << "listed now";
    EXPECT_EQ(g_registered.name, kIni);
    EXPECT_EQ(fileText(), seeded) << "not seeded again";

    host.host().pfnRegisterDataFile = reinterpret_cast<ds::HostCallback>(alreadyListed);
    // A host that answers "already listed" must not lead to a rewrite of the file either.
    wmSeedDefaults(h(), settings);
    EXPECT_EQ(fileText(), seeded);
}

// Item1 alone decides whether a section counts as seeded. With it present, Item2 to Item5 are not
// filled in, even though they are missing.
TEST_F(WatermarkStore, APresentItem1IsLeftAlone) {
    put(1, u"0,0,0,0,0,0,0,0,0,10,Arial,MINE");
    const std::string before = fileText();
    wmSeedDefaults(h(), settings);
    EXPECT_EQ(fileText(), before) << "later keys stay missing";
    EXPECT_EQ(wmCountItems(h(), kIni), 1);
    // Without a HostObject seeding returns at once.
    wmSeedDefaults(nullptr, settings);
    EXPECT_EQ(fileText(), before);
}

// A file that is no INI text any more is renamed aside whole, named with the
// time, and said so; a text file in any of the encodings the profile
// functions read, or no file, is left where it is.
TEST_F(WatermarkStore, ADamagedFileIsKeptAsideWholeAndTextFilesStay) {
    const std::string mine = "[NORVA VX-T710 PS]\r\nItem1=0,0,0,0,0,0,0,0,0,10,Arial,MINE\r\n";
    // Strings with NUL bytes are given with their length, which would otherwise end at the first
    // NUL. In the cut case the five bytes FF FE, "[", 00, "A" leave "A" without its second byte.
    // The bytes 3D D8 are D83D, the first half of a surrogate pair: alone at the end it marks
    // damage, followed by 00 DE (DE00) it is a whole character.
    const struct {
        const char* what;
        std::string bytes;  // empty: no file
        bool damaged;
    } cases[] = {
        {"no file", "", false},
        {"ANSI text with a tab and a high byte", mine + "; caf\xe9\tx\r\n", false},
        {"UTF-8 after its mark", "\xef\xbb\xbf" + mine + "; caf\xc3\xa9\n", false},
        {"UTF-16 after its mark", std::string("\xff\xfe[\0A\0]\0\r\0\n\0", 12), false},
        {"a NUL in the middle", mine.substr(0, 20) + std::string(1, '\0') + mine.substr(20), true},
        {"binary bytes", std::string("\x01\x02\x03\x7f\x80", 5), true},
        {"UTF-16 cut inside a character", std::string("\xff\xfe[\0A", 5), true},
        {"UTF-16 ending in the first half of a pair", std::string("\xff\xfe[\0A\0\x3d\xd8", 8), true},
        {"UTF-16 with a whole pair", std::string("\xff\xfe[\0\x3d\xd8\x00\xde]\0", 10), false},
        {"UTF-16 with a control character", std::string("\xff\xfe[\0\x02\0", 6), true},
        {"not UTF-8 after the mark", "\xef\xbb\xbf[A]\xff\r\n", true},
    };
    std::u16string heard;
    // The earlier listener is kept and put back after the loop, since the new one refers to the
    // local `heard`.
    const dx::DebugTextListener before = dx::setDebugTextListener([&](std::u16string_view t) { heard += t; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The prefix matches the INI file and the copies kept aside, so both are cleared from the
        // case before and the number of copies found later belongs to this case.
        for (const auto& entry : fs::directory_iterator(iniFile().parent_path()))
            if (entry.path().filename().string().rfind("kestop.ini", 0) == 0) fs::remove(entry.path());
        // A row without bytes stands for a missing file, so nothing is created.
        if (!c.bytes.empty()) writeHost(iniFile(), c.bytes);
        heard.clear();
        EXPECT_EQ(wmKeepDamagedFileAside(h()), c.damaged);
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(iniFile().parent_path()))
            if (entry.path().filename().string().rfind("kestop.ini.damaged-", 0) == 0) kept.push_back(entry.path());
        if (!c.damaged) {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(heard, u"");
            if (!c.bytes.empty()) {
                EXPECT_EQ(fileText(), c.bytes);
            }
            continue;
        }
        // The file is moved and not copied, so a later seeding starts a new one.
        EXPECT_FALSE(fs::exists(iniFile())) << "nothing left to seed over";
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readHost(kept[0]), c.bytes) << "kept whole";
        // rfind with position 0 tests for a prefix. What follows "damaged-" depends on the time
        // and is not compared.
        EXPECT_EQ(heard.rfind(u"DORVAXWU: the watermark file C:\\WINDOWS\\KestoP.INI is damaged; kept as "
                              u"C:\\WINDOWS\\KestoP.INI.damaged-", 0), 0u) << dx::utf16ToUtf8(heard);
        EXPECT_NE(heard.find(u", the watermark list starts empty\n"), std::u16string::npos);
        // A single line end means the damage is reported once.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), u'\n'), 1);
    }
    dx::setDebugTextListener(before);
    // Without a HostObject nothing is examined and the answer is false.
    EXPECT_FALSE(wmKeepDamagedFileAside(nullptr));
}

// The editor's reader over one stored value.
struct ReadCase {
    const char* what;
    const char16_t* stored;  // null: no key
    BOOL grey;
    std::u16string text, face;
    LONG size, angle, red, green, blue, x;
};

// Values that are empty, absent or no watermark read as the language's default record: size 100,
// angle 450 and colour 130,130,130, unlike the built-in record's 72, 0 and black. In grey mode a
// stored red of 255,0,0 comes out with three equal parts, 73,73,73; in colour mode it stays as
// stored.
TEST_F(WatermarkStore, TheEditorReadsWithItsDefaults) {
    const ReadCase cases[] = {
        {"the negative record", u"-150,200,0,0,255,2850,700,1,0,48,Times New Roman,A, B", FALSE, u"A, B",
         u"Times New Roman", 48, 2850, 0, 0, 255, -150},
        {"an empty value", u"", FALSE, u"", u"Arial", 100, 450, 130, 130, 130, 0},
        {"no key", nullptr, FALSE, u"", u"Arial", 100, 450, 130, 130, 130, 0},
        {"no watermark", u"SECRETO", FALSE, u"", u"Arial", 100, 450, 130, 130, 130, 0},
        {"grey mode", u"0,0,255,0,0,0,400,0,1,60,Arial,RED", TRUE, u"RED", u"Arial", 60, 0, 73, 73, 73, 0},
        {"colour mode", u"0,0,255,0,0,0,400,0,1,60,Arial,RED", FALSE, u"RED", u"Arial", 60, 0, 255, 0, 0, 0},
    };
    for (const ReadCase& c : cases) {
        // A null key deletes the whole section, so Item3 of the case before cannot be read again.
        WritePrivateProfileStringW(section().c_str(), nullptr, nullptr, kIni);
        if (c.stored) put(3, c.stored);
        // Set beforehand to show that reading clears it.
        editor.fDirty = 1;
        wmReadItem(3, editor, h(), c.grey);
        EXPECT_EQ(std::u16string(editor.szText), c.text) << c.what;
        EXPECT_EQ(std::u16string(editor.szFace), c.face) << c.what;
        EXPECT_EQ(editor.iSize, c.size) << c.what;
        EXPECT_EQ(editor.iAngle, c.angle) << c.what;
        EXPECT_EQ(editor.iRed, c.red) << c.what;
        EXPECT_EQ(editor.iGreen, c.green) << c.what;
        EXPECT_EQ(editor.iBlue, c.blue) << c.what;
        EXPECT_EQ(editor.x, c.x) << c.what;
        EXPECT_EQ(editor.fDirty, 0) << c.what;
        EXPECT_EQ(std::u16string(editor.szIniName), kIni) << c.what;
    }
}

// Counts the hook across the writers: one write, two copies and one deletion make four calls. The
// calls without a HostObject fail and add none.
TEST_F(WatermarkStore, WritingDeletingAndCopyingGoThroughTheHook) {
    WatermarkEditorRecord e = editor;
    std::u16string(u"Arial").copy(e.szFace, 5);
    e.szText[0] = u'X';
    e.fDirty = 1;
    ASSERT_TRUE(wmWriteItem(1, e, h(), settings));
    EXPECT_EQ(value(1), u"0,0,0,0,0,0,0,0,0,0,Arial,X");
    // A successful write clears the flag, because the record and the file now agree.
    EXPECT_EQ(e.fDirty, 0);
    EXPECT_EQ(g_registered.calls, 1);
    EXPECT_FALSE(wmWriteItem(1, e, nullptr, settings)) << "nothing without a HostObject";

    ASSERT_TRUE(wmCopyItem(1, 2, h(), settings, kIni));
    EXPECT_EQ(value(2), u"0,0,0,0,0,0,0,0,0,0,Arial,X");
    // Item7 does not exist, yet Item3 is created with an empty value, which value() tells apart
    // from a missing key.
    ASSERT_TRUE(wmCopyItem(7, 3, h(), settings, kIni)) << "an absent key copies as empty";
    EXPECT_EQ(value(3), u"");
    EXPECT_FALSE(wmCopyItem(1, 2, nullptr, settings, kIni));

    e.fDirty = 1;
    // Given the editor's record, the deletion clears its dirty flag as well.
    ASSERT_TRUE(wmDeleteItem(2, h(), kIni, &e, settings));
    EXPECT_EQ(value(2), u"<none>");
    EXPECT_EQ(e.fDirty, 0);
    EXPECT_EQ(g_registered.calls, 4);

    WCHAR text[kTextChars + 1];
    EXPECT_EQ(wmReadItemText(1, h(), text, kIni), 1);
    EXPECT_EQ(std::u16string(text), u"X");
    // The buffer still holds "X" from the call above, so the empty text shows that a missing key
    // clears it.
    EXPECT_EQ(wmReadItemText(9, h(), text, kIni), 0);
    EXPECT_EQ(std::u16string(text), u"");
}

// Sheets that add a watermark at once each get a key of their own: the
// next free key is counted under the file's lock, not from the list a
// sheet read when it opened.
TEST_F(WatermarkStore, WatermarksAddedAtOnceAreAllKept) {
    // recordDataFile changes the global g_registered without a lock, so the callback is taken out
    // before the threads start.
    host.host().pfnRegisterDataFile = nullptr;
    put(1, u"0,0,0,0,0,0,0,0,0,0,Arial,FIRST");
    constexpr int kSheets = 8;
    std::vector<UINT> keys(kSheets, 0);
    std::vector<std::thread> sheets;
    for (int i = 0; i < kSheets; ++i) {
        // `i` is captured by value because the loop goes on changing it. The rest is shared by
        // reference, and each thread writes to its own element of `keys`.
        sheets.emplace_back([&, i] {
            WatermarkEditorRecord e = editor;
            std::u16string(u"Arial").copy(e.szFace, 5);
            e.szText[0] = static_cast<WCHAR>(u'A' + i);
            // Each thread has its own settings block, as separate sheets would.
            BYTE own[16] = {};
            keys[static_cast<std::size_t>(i)] = wmAddItem(e, h(), own, 100);
        });
    }
    for (auto& t : sheets) t.join();
    // A set drops duplicates, so eight entries mean that no two threads were given the same key.
    EXPECT_EQ(std::set<UINT>(keys.begin(), keys.end()).size(), std::size_t{kSheets});
    EXPECT_EQ(wmCountItems(h(), kIni), kSheets + 1);
    std::set<std::u16string> texts;
    // Reads Item1 to Item9 without a gap: FIRST and the letters A to H make nine different texts,
    // so none has overwritten another.
    for (UINT n = 1; n <= kSheets + 1; ++n) {
        WCHAR text[kTextChars + 1];
        EXPECT_EQ(wmReadItemText(n, h(), text, kIni), 1) << n;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size_t{kSheets + 1}) << "every watermark is kept";
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 1u), 0) << "the stored one stays";
}

// The search starts behind the number of stored keys. With Item1, Item2 and Item4 present it
// begins at Item4, not at the gap Item3, finds that taken and settles on Item5.
TEST_F(WatermarkStore, AnAddTakesTheFirstFreeKeyAndStopsAtTheLast) {
    put(1, u"0,0,0,0,0,0,0,0,0,0,Arial,A");
    put(2, u"0,0,0,0,0,0,0,0,0,0,Arial,B");
    put(4, u"0,0,0,0,0,0,0,0,0,0,Arial,D");
    WatermarkEditorRecord e = editor;
    e.szText[0] = u'N';
    EXPECT_EQ(wmAddItem(e, h(), settings, 100), 5u) << "three keys: Item4 is taken, Item5 is free";
    // With Item5 taken and 5 as the last key allowed, there is no place left: the answer is 0 with
    // ERROR_DISK_FULL, and Item6 is not created.
    EXPECT_EQ(wmAddItem(e, h(), settings, 5), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(value(6), u"<none>");
}

TEST_F(WatermarkStore, ThePrintReaderAnswersOnlyAStoredWatermark) {
    put(1, u"-150,200,0,0,255,2850,700,1,0,48,Times New Roman,A, B");
    put(2, u"");
    put(3, u"0,0,0");
    WatermarkRecord r{};
    // A mark to show that the three refused reads leave the record alone. The editor's reader
    // differs here: it fills in defaults for the same kinds of value.
    r.iSize = 5;
    EXPECT_EQ(wmReadPrintItem(2, r, h()), 0) << "empty";
    EXPECT_EQ(wmReadPrintItem(3, r, h()), 0) << "no watermark";
    EXPECT_EQ(wmReadPrintItem(4, r, h()), 0) << "absent";
    EXPECT_EQ(r.iSize, 5) << "untouched";
    ASSERT_EQ(wmReadPrintItem(1, r, h()), 1);
    EXPECT_EQ(r.x, -150);
    EXPECT_EQ(r.iSize, 48);
    EXPECT_EQ(std::u16string(r.szText), u"A, B");
}

// Owns a hidden drop-down list for one test and destroys the window when it goes out of scope.
class ComboBox {
public:
    ComboBox() {
        window = CreateWindowExW(0, u"COMBOBOX", u"", CBS_DROPDOWNLIST | WS_VSCROLL, 0, 0, 200, 200, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    ~ComboBox() { DestroyWindow(window); }
    std::vector<std::u16string> entries() const {
        std::vector<std::u16string> out;
        const LRESULT n = SendMessageW(window, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            // CB_GETLBTEXT is given no buffer size, so the buffer must be larger than any entry
            // the list can hold.
            WCHAR text[300] = {};
            SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    HWND window = nullptr;
};

// An empty value and one with too few commas each keep an entry with an empty text, so the entries
// stay in step with the keys behind the none entry. The second fill shows that the list is emptied
// first: "Ninguna" appears once.
TEST_F(WatermarkStore, TheListHoldsTheNoneEntryAndEveryText) {
    ComboBox list;
    ASSERT_NE(list.window, nullptr);
    EXPECT_EQ(wmFillWatermarkList(list.window, h()), 1);
    EXPECT_EQ(list.entries(), std::vector<std::u16string>{u"Ninguna"}) << "a missing file reads as empty";
    put(1, u"0,0,130,130,130,520,400,0,1,60,Arial,SECRETO");
    put(2, u"");
    put(3, u"0,0,0,0,0,0,0,0,0,10,Arial,A, B");
    put(4, u"broken");
    EXPECT_EQ(wmFillWatermarkList(list.window, h()), 1);
    EXPECT_EQ(list.entries(), (std::vector<std::u16string>{u"Ninguna", u"SECRETO", u"", u"A, B", u""}));
}

// The last key is the last the key list holds: with 99 stored, Add takes
// Item100, which is counted and listed; the next Add is refused.
TEST_F(WatermarkStore, WithNinetyNineStoredAddTakesTheHundredthKeyAndNoMore) {
    std::string text = "[NORVA VX-T710 PS]\r\n";
    for (int i = 1; i <= 99; ++i) text += "Item" + std::to_string(i) + "=0,0,0,0,0,0,0,0,0,10,Arial,T\r\n";
    // Written directly, because put() builds keys of one digit.
    writeHost(iniFile(), text);
    WatermarkEditorRecord e = editor;
    e.szText[0] = u'N';
    EXPECT_EQ(wmAddItem(e, h(), settings, kLastItemKey), 100u);
    EXPECT_EQ(wmCountItems(h(), kIni), 100);
    ComboBox list;
    EXPECT_EQ(wmFillWatermarkList(list.window, h()), 1);
    // A hundred watermarks and the none entry.
    EXPECT_EQ(list.entries().size(), 101u);
    EXPECT_EQ(wmAddItem(e, h(), settings, kLastItemKey), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(value(101), u"<none>");
}

TEST_F(WatermarkStore, TenThousandKeysAreCutAtTheKeyList) {
    std::string text = "[NORVA VX-T710 PS]\r\n";
    for (int i = 1; i <= 10000; ++i) text += "Item" + std::to_string(i) + "=0,0,0,0,0,0,0,0,0,10,Arial,T\r\n";
    writeHost(iniFile(), text);
    const LONG count = wmCountItems(h(), kIni);
    EXPECT_GT(count, 60);
    // "Item1" with its terminator takes 6 characters, so 694 characters hold at most 115 keys.
    // Counted out, Item1 to Item9 take 54, Item10 to Item99 take 630 and Item100 takes 8: 692 in
    // all, with no room for Item101.
    EXPECT_LT(count, 694 / 6) << "every key of the first 694 characters, none behind";
    ComboBox list;
    EXPECT_EQ(wmFillWatermarkList(list.window, h()), 1);
    // The list is cut at the same key as the count, with the none entry on top.
    EXPECT_EQ(list.entries().size(), static_cast<std::size_t>(count) + 1);
}

// Removing Item2 of four, answered Yes or No.
TEST_F(WatermarkStore, RemovingRenumbersTheLaterWatermarksWhenTheUserAgrees) {
    const std::u16string values[] = {u"0,0,0,0,0,0,0,0,0,10,Arial,ONE", u"0,0,0,0,0,0,0,0,0,10,Arial,TWO",
                                     u"0,0,0,0,0,0,0,0,0,10,Arial,THREE", u"0,0,0,0,0,0,0,0,0,10,Arial,FOUR"};
    // The array counts from 0 and the keys from 1, so values[2] is the text stored as Item3.
    for (UINT i = 0; i < 4; ++i) put(i + 1, values[i]);
    const std::string before = fileText();
    // With No as the answer the file must stay byte for byte the same.
    dx::scriptMessageBoxAnswers({IDNO});
    EXPECT_EQ(wmRemoveItem(2, h(), nullptr, settings), 0);
    EXPECT_EQ(fileText(), before);
    const std::vector<dx::MessageBoxRecord> asked = dx::shownMessageBoxes();
    ASSERT_EQ(asked.size(), 1u);
    // The box shows the watermark's own text; the question stands in the caption.
    EXPECT_EQ(asked[0].text, u"TWO");
    EXPECT_EQ(asked[0].caption, u"¿Desea borrar esta marca de agua?");
    EXPECT_EQ(asked[0].type, static_cast<UINT>(MB_YESNO));

    dx::scriptMessageBoxAnswers({IDYES});
    // With Yes the later values move down one place: Item3 goes to Item2, Item4 to Item3, and the
    // old Item4 is deleted, so the keys stay without a gap.
    EXPECT_EQ(wmRemoveItem(2, h(), nullptr, settings), 1);
    EXPECT_EQ(value(1), values[0]);
    EXPECT_EQ(value(2), values[2]);
    EXPECT_EQ(value(3), values[3]);
    EXPECT_EQ(value(4), u"<none>");
    EXPECT_EQ(wmCountItems(h(), kIni), 3);
    ComboBox list;
    wmFillWatermarkList(list.window, h());
    EXPECT_EQ(list.entries(), (std::vector<std::u16string>{u"Ninguna", u"ONE", u"THREE", u"FOUR"}))
        << "the keys in file order";

    // Clears the boxes recorded so far, so the emptiness checked below concerns the next two
    // calls.
    dx::resetMessageBoxes();
    EXPECT_EQ(wmRemoveItem(0, h(), nullptr, settings), 0);
    // Three watermarks are left, which puts 4 just past the end; 0 lies before the first key.
    EXPECT_EQ(wmRemoveItem(4, h(), nullptr, settings), 0);
    EXPECT_TRUE(dx::shownMessageBoxes().empty()) << "no question for an item that is not there";

    // The last watermark goes like any other.
    dx::scriptMessageBoxAnswers({IDYES});
    // There is nothing behind the last watermark to move, so its key is simply deleted.
    EXPECT_EQ(wmRemoveItem(3, h(), nullptr, settings), 1);
    EXPECT_EQ(value(2), values[2]);
    EXPECT_EQ(value(3), u"<none>");
    EXPECT_EQ(wmCountItems(h(), kIni), 2);
}

TEST_F(WatermarkStore, CustomColoursKeepTheirThreeBytes) {
    // The colour is stored in its own section as three decimal numbers in the order red, green,
    // blue.
    ASSERT_TRUE(wmWriteCustomColour(RGB(1, 2, 250), 3, h(), settings, editor));
    WCHAR v[40];
    GetPrivateProfileStringW(u"Custom Colors", u"Color3", u"", v, 40, kIni);
    EXPECT_EQ(std::u16string(v), u"1,2,250");
    EXPECT_EQ(wmReadCustomColour(3, editor), RGB(1, 2, 250));
    // A colour that is not stored reads as 0, which is black.
    EXPECT_EQ(wmReadCustomColour(4, editor), 0u);
    WritePrivateProfileStringW(u"Custom Colors", u"Color5", u"300,2,3", kIni);
    // 300 - 256 = 44; the two smaller numbers stay as they are.
    EXPECT_EQ(wmReadCustomColour(5, editor), RGB(44, 2, 3)) << "each number modulo 256";
    EXPECT_FALSE(wmWriteCustomColour(0, 3, nullptr, settings, editor));
}

// A bare file name means two places. The profile functions look in the Windows directory, while
// file functions such as GetFileAttributesW start from the current one. With a file of the same
// name in both, the hook must hide the one in the Windows directory.
TEST_F(WatermarkStore, TheHookHidesOnlyTheFileTheProfileFunctionsWrote) {
    writeHost(root.path() / "c/work/kestop.ini", "[x]\r\n");
    // Makes sure the second file is really there before its attributes are relied on.
    ASSERT_NE(GetFileAttributesW(u"C:\\work\\KestoP.INI"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
    put(1, u"0,0,0,0,0,0,0,0,0,10,Arial,T");
    wmAfterIniWrite(h(), settings, kIni);
    EXPECT_NE(GetFileAttributesW(u"C:\\WINDOWS\\KestoP.INI") & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(GetFileAttributesW(u"C:\\work\\KestoP.INI") & FILE_ATTRIBUTE_HIDDEN, 0u) << "the current directory's";
    EXPECT_EQ(g_registered.calls, 1);
    wmAfterIniWrite(nullptr, settings, u"C:\\work\\missing.ini");  // neither file nor HostObject: nothing
    EXPECT_EQ(g_registered.calls, 1);
}

TEST_F(WatermarkStore, AReadOnlyFileFailsEveryWriterWithoutTheHook) {
    put(1, u"0,0,0,0,0,0,0,0,0,10,Arial,T");
    ASSERT_TRUE(SetFileAttributesW(u"C:\\WINDOWS\\KestoP.INI", FILE_ATTRIBUTE_READONLY));
    const std::string before = fileText();
    WatermarkEditorRecord e = editor;
    e.fDirty = 1;
    // Cleared so that the error checked after the failed write comes from that write.
    SetLastError(0);
    EXPECT_FALSE(wmWriteItem(2, e, h(), settings));
    EXPECT_NE(GetLastError(), 0u);
    // The flag is cleared after a successful write; a failed one leaves the record marked as
    // unsaved.
    EXPECT_EQ(e.fDirty, 1) << "still differs from what is stored";
    EXPECT_FALSE(wmCopyItem(1, 2, h(), settings, kIni));
    EXPECT_FALSE(wmDeleteItem(1, h(), kIni, nullptr, settings));
    EXPECT_FALSE(wmWriteCustomColour(0, 1, h(), settings, editor));
    // Answered with Yes so that the removal gets past its question and fails at the file itself.
    dx::scriptMessageBoxAnswers({IDYES});
    EXPECT_EQ(wmRemoveItem(1, h(), nullptr, settings), 0);
    EXPECT_EQ(fileText(), before);
    // None of the five failed writers has called the callback.
    EXPECT_EQ(g_registered.calls, 0);
}

TEST_F(WatermarkStore, TheFileNameByTheSwitch) {
    WCHAR name[kIniNameChars];
    // The length returned leaves out the terminator: "KestoP.INI" has ten characters.
    EXPECT_EQ(wmGetIniName(lang, name, kIniNameChars, h(), nullptr), 10) << "model 2: the bare name";
    EXPECT_EQ(std::u16string(name), kIni);

    // The documents folder's path, as the shell gives it.
    LPITEMIDLIST list = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &list), S_OK);
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(SHGetPathFromIDListW(list, folder));
    // The shell allocates the item list and the caller has to free it.
    ILFree(list);
    const std::u16string expected = std::u16string(folder) + u"\\" + kIni;
    WCHAR path[kIniNameChars] = u"old";
    EXPECT_EQ(wmGetIniPath(lang, path, kIniNameChars), static_cast<LONG>(expected.size()));
    EXPECT_EQ(std::u16string(path), expected);
    const LONG exact = static_cast<LONG>(expected.size());
    // A buffer of exactly the path's length has no room for the terminator, so the call answers 0
    // and empties the buffer; one character more is enough.
    EXPECT_EQ(wmGetIniPath(lang, path, exact), 0) << "the length must lie below the buffer's";
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(wmGetIniPath(lang, path, exact + 1), exact);
    EXPECT_EQ(wmGetIniPath(nullptr, path, kIniNameChars), 0) << "no name string";
    EXPECT_EQ(path[0], 0);
    // A HostObject without parameters: the documents folder.
    EXPECT_EQ(wmGetIniName(lang, name, kIniNameChars, nullptr, nullptr), exact);
    EXPECT_EQ(std::u16string(name), expected);
}

// The editor record is zeroed, so its file name is empty. The real file holds a watermark of size
// 10, and reading size 100 shows that the file was not consulted.
TEST_F(WatermarkStore, WithoutAFileNameReadsAreEmptyAndWritesFail) {
    WatermarkEditorRecord e{};
    e.fDirty = 1;
    put(1, u"0,0,0,0,0,0,0,0,0,10,Arial,T");
    wmReadItem(1, e, h(), FALSE);
    EXPECT_EQ(e.iSize, 100) << "the language default";
    EXPECT_FALSE(wmWriteItem(1, e, h(), settings));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(wmCountItems(h(), u""), 0);
    // The failed write does not reach the callback either.
    EXPECT_EQ(g_registered.calls, 0);
}

// Each returned pointer refers to a buffer that the next load into the same slot overwrites, so a
// string has to be used or copied before its slot is loaded again.
TEST_F(WatermarkStore, LanguageStringsKeepThreeSlots) {
    const WCHAR* name = wmLoadString(lang, 19049, 0);
    const WCHAR* none = wmLoadString(lang, 19040, 1);
    const WCHAR* number = wmLoadString(lang, 19052, 2);
    EXPECT_EQ(std::u16string(name), kIni);
    EXPECT_EQ(std::u16string(none), u"Ninguna");
    EXPECT_EQ(std::u16string(number), u"0");
    const WCHAR* later = wmLoadString(lang, 19058, 7);
    // Slot 7 falls back to the last buffer, so `number` now shows the string loaded second and no
    // longer "0".
    EXPECT_EQ(later, number) << "slots above 2 share buffer 2";
    EXPECT_EQ(std::u16string(name), kIni) << "the other slots keep their strings";
    // An absent string clears slot 0, while the string in slot 1 is still there.
    EXPECT_EQ(std::u16string(wmLoadString(lang, 19106, 0)), u"") << "no string: empty";
    EXPECT_EQ(std::u16string(none), u"Ninguna");
}

}  // namespace
}  // namespace wm
