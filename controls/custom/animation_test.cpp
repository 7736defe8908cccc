// The animation control and its item over the multimedia library of a
// machine root: the segment texts and clip names, the first request held
// until the first paint, the device commands of each play, the lists of the
// item (with and without a setting, switching lists, leaving the page), a
// root without the library, damaged clips, and the frames painted around
// the video, in a picture.
#include "custom/custom_test.h"

#include "controls/animation.h"

#include <controlstest/real_sheet.h>
#include <dx/multimedia.h>
#include <dxtest/root.h>

#include <win/errors.h>
#include <win/resources.h>
#include <win/user_controls.h>

#include <fstream>

namespace uic::test {
namespace {

constexpr int kId = 90;
constexpr char16_t kDriverFolder[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\";
// The strings of animation_test.rc.
constexpr LONG kClip = 5000, kReverse = 5001, kWhole = 5002, kFirst = 5003, kLate = 5005;

struct Play {
    DWORD flags, from, to;
    bool operator==(const Play&) const = default;
};

std::vector<UINT> commands() {
    std::vector<UINT> out;
    for (const auto& r : dx::mciRecords()) out.push_back(r.command);
    return out;
}

std::vector<Play> plays() {
    std::vector<Play> out;
    for (const auto& r : dx::mciRecords())
        if (r.command == MCI_PLAY) out.push_back(Play{r.flags, r.from, r.to});
    return out;
}

int count(UINT command) {
    int n = 0;
    for (UINT c : commands()) n += c == command ? 1 : 0;
    return n;
}

class Animation : public ControlTest {
protected:
    void SetUp() override {
        root.installPackageFiles();
        writeClip(u"frames.avi");
        std::ofstream(root.driverDirectory() / "broken.avi", std::ios::binary) << "RIFF\x04\0\0\0AVI ";
        ControlTest::SetUp();
        // The core is a package file of the driver directory: clips lie beside it.
        core = LoadLibraryExW((std::u16string(kDriverFolder) + u"dorvaxc.dll").c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(core, nullptr);
        Module().instance = core;
        // Item texts come from the language side: the core holds none of them.
        d()->moduleInstance = core;
        ASSERT_EQ(kItemTypeTable[38].registerClass(self, kPrefix), 1);
        dx::clearMciRecords();
    }
    void TearDown() override {
        ControlTest::TearDown();
        kItemTypeTable[38].unregisterClass(self, kPrefix);
        if (core) FreeLibrary(core);
        dx::clearMciRecords();
    }
    void writeClip(LPCWSTR name) {
        HRSRC found = FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(300), MAKEINTRESOURCEW(10));
        ASSERT_NE(found, nullptr);
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(GetModuleHandleW(nullptr), found)));
        std::string file;
        for (const char16_t* c = name; *c; ++c) file.push_back(static_cast<char>(*c));
        std::ofstream(root.driverDirectory() / file, std::ios::binary)
            .write(bytes, SizeofResource(GetModuleHandleW(nullptr), found));
    }
    HWND animation(DWORD style = kAnimationSunken, int id = kId, HWND parent = nullptr) {
        HWND w = control(kAnimationSuffix, style, RECT{20, 20, 100, 80}, id, u"", parent);
        EXPECT_NE(w, nullptr);
        return w;
    }
    static void add(HWND w, std::initializer_list<LPCWSTR> texts) {
        for (LPCWSTR t : texts) SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    }
    static void paintNow(HWND w) {
        UpdateWindow(w);
        pump();
    }
    ItemDescription animationItem(std::vector<ImageZoneList>& lists) {
        ItemDescription i = item(kId);
        i.typeId = 38;
        i.entryCount = static_cast<DWORD>(lists.size());
        i.entries = lists.data();
        return i;
    }
    static ImageZoneList zoneList(const std::vector<EntryPair>& entries, LONG code, ConditionWord shown = kAlways) {
        return ImageZoneList{static_cast<LONG>(entries.size()), entries.data(), code, shown, nullptr, 0, nullptr,
                             nullptr, {}};
    }
    std::vector<std::u16string> texts(HWND w) {
        std::vector<std::u16string> out;
        const INT n = static_cast<INT>(SendMessageW(w, LB_GETCOUNT, 0, 0));
        for (INT i = 0; i < n; ++i) {
            WCHAR text[64] = {};
            SendMessageW(w, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }

    dxtest::MachineRoot root;
    HMODULE core = nullptr;
};

TEST_F(Animation, SegmentTextsAndClipNames) {
    const struct {
        LPCWSTR text;
        bool ok;
        DWORD from, to;
    } segments[] = {{u"[10:5]", true, 10, 5},        {u"65535:65535", true, 65535, 65535}, {u"3:x4", true, 3, 4},
                    {u"7", false, 0, 0},             {u"", false, 0, 0},                   {u":", true, 0, 0},
                    {u"99999999999:1", true, 999999999, 1}};
    for (const auto& s : segments) {
        SCOPED_TRACE(std::string(s.text, s.text + std::char_traits<char16_t>::length(s.text)));
        DWORD from = 0, to = 0;
        ASSERT_EQ(parseSegment(s.text, &from, &to), s.ok);
        if (s.ok) {
            EXPECT_EQ(from, s.from);
            EXPECT_EQ(to, s.to);
        }
    }
    const struct {
        LPCWSTR core, name;
        int capacity;
        LPCWSTR path;  // null: nothing to play
    } clips[] = {
        {u"C:\\drv\\3\\DORVAXC.DLL", u"frames.avi", 260, u"C:\\drv\\3\\frames.avi"},
        {u"/opt/drv/dorvaxc.dll", u"frames.avi", 260, u"/opt/drv/frames.avi"},
        {u"DORVAXC.DLL", u"frames.avi", 260, u"frames.avi"},
        {u"C:\\drv\\DORVAXC.DLL", u"..\\evil.avi", 260, nullptr},
        {u"C:\\drv\\DORVAXC.DLL", u"sub\\a.avi", 260, nullptr},
        {u"C:\\drv\\DORVAXC.DLL", u"a/b.avi", 260, nullptr},
        {u"C:\\drv\\DORVAXC.DLL", u"D:clip.avi", 260, nullptr},
        {u"C:\\drv\\DORVAXC.DLL", u"..", 260, nullptr},
        {u"C:\\drv\\DORVAXC.DLL", u"", 260, nullptr},
        {u"C:\\drv\\DORVAXC.DLL", u"frames.avi", 17, nullptr},  // one short for the NUL
        {u"C:\\drv\\DORVAXC.DLL", u"frames.avi", 18, u"C:\\drv\\frames.avi"},
    };
    for (const auto& c : clips) {
        WCHAR out[260] = {};
        const bool made = clipPath(c.core, c.name, out, c.capacity);
        EXPECT_EQ(made, c.path != nullptr);
        if (c.path) {
            EXPECT_EQ(std::u16string(out), c.path);
        }
    }
}

// A new control waits for its first paint; after it every request runs at
// once. Reversed segments play backwards, 65535 leaves the ends open.
TEST_F(Animation, TheFirstRequestWaitsForThePaintThenPlaysInOrder) {
    HWND w = animation();
    AnimationData* a = animationData(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SendMessageW(w, AVM_GETKEY, 0, 0), kNoKey);
    add(w, {u"frames.avi", u"[10:5]", u"65535:65535", u"2:65535"});
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(a->list, LB_GETCOUNT, 0, 0), 4);  // the hidden list holds them
    SendMessageW(w, AVM_PLAYALL, 0, 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(a->pending, 1);
    paintNow(w);
    EXPECT_EQ(a->ready, 1);
    EXPECT_EQ(a->pending, 0);
    EXPECT_EQ(commands(), (std::vector<UINT>{MCI_OPEN, MCI_OPEN, MCI_WINDOW, MCI_STATUS, MCI_WHERE, MCI_PLAY,
                                             MCI_PLAY, MCI_PLAY}));
    const auto records = dx::mciRecords();
    EXPECT_EQ(records[0].flags, MCI_OPEN_TYPE);
    EXPECT_EQ(records[0].name, u"avivideo");
    EXPECT_EQ(records[1].flags, MCI_OPEN_ELEMENT | MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT);
    EXPECT_EQ(records[1].name, std::u16string(kDriverFolder) + u"frames.avi");
    EXPECT_EQ(records[2].flags, MCI_ANIM_WINDOW_STATE);
    EXPECT_EQ(records[4].flags, MCI_ANIM_WHERE_SOURCE);
    EXPECT_EQ(plays(), (std::vector<Play>{{MCI_WAIT | MCI_FROM | MCI_TO | MCI_ANIM_PLAY_REVERSE, 5, 10},
                                          {MCI_WAIT, 5, 12},
                                          {MCI_WAIT | MCI_FROM, 2, 12}}));
    ASSERT_TRUE(IsWindow(a->videoWindow));
    EXPECT_EQ(GetParent(a->videoWindow), w);
    EXPECT_EQ(a->videoRect.right - a->videoRect.left, 48);

    dx::clearMciRecords();
    SendMessageW(w, AVM_PLAY, 1, 0);  // ready: at once, on the open clip
    EXPECT_EQ(plays(), (std::vector<Play>{{MCI_WAIT, 12, 12}}));
    SendMessageW(w, AVM_PLAY, 3, 0);  // no item 4: nothing
    SendMessageW(w, AVM_PLAY, static_cast<WPARAM>(-5), 0);
    EXPECT_EQ(plays().size(), 1u);
    EXPECT_EQ(count(MCI_OPEN), 0);
}

TEST_F(Animation, KeysOfAnotherListCloseTheClipAndStopEmptiesTheList) {
    HWND w = animation();
    add(w, {u"frames.avi", u"0:3"});
    SendMessageW(w, AVM_SETKEY, 0, 0x00020001);
    SendMessageW(w, AVM_PLAY, 0, 0);
    paintNow(w);
    dx::clearMciRecords();
    SendMessageW(w, AVM_SETKEY, 0, 0x00050001);  // a new value, the same list
    EXPECT_EQ(count(MCI_CLOSE), 0);
    EXPECT_EQ(SendMessageW(w, AVM_GETKEY, 0, 0), 0x00050001);
    SendMessageW(w, AVM_SETKEY, 0, 0x00050002);  // another list
    EXPECT_EQ(count(MCI_CLOSE), 2);              // the clip, then the device
    EXPECT_EQ(animationData(w)->videoWindow, nullptr);
    dx::clearMciRecords();
    SendMessageW(w, AVM_PLAY, 0, 0);  // opens again before it plays
    EXPECT_EQ(commands(), (std::vector<UINT>{MCI_OPEN, MCI_OPEN, MCI_WINDOW, MCI_STATUS, MCI_WHERE, MCI_PLAY}));
    dx::clearMciRecords();
    SendMessageW(w, AVM_STOP, 0, 0);
    EXPECT_EQ(count(MCI_CLOSE), 2);
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(animationData(w)->ready, 0);
    SendMessageW(w, AVM_STOP, 0, 0);  // nothing open: nothing sent
    EXPECT_EQ(animationData(w)->status, kNothingOpen);
}

// Clips that are not there, damaged, named outside the core's folder, and
// segments past the clip's end play nothing and read nothing out of bounds.
TEST_F(Animation, BadClipsAndSegmentsPlayNothing) {
    const struct {
        LPCWSTR clip, segment;
        int opens, plays;
    } cases[] = {
        {u"missing.avi", u"0:3", 2, 0},
        {u"broken.avi", u"0:3", 2, 0},
        {u"..\\3\\frames.avi", u"0:3", 1, 0},
        {u"C:\\WINDOWS\\frames.avi", u"0:3", 1, 0},
        {u"frames.avi", u"0:400", 2, 1},
    };
    for (const auto& c : cases) {
        HWND w = animation();
        add(w, {c.clip, c.segment});
        SendMessageW(w, AVM_PLAYALL, 0, 0);
        paintNow(w);
        EXPECT_EQ(count(MCI_OPEN), c.opens);
        EXPECT_EQ(count(MCI_PLAY), c.plays);
        if (c.plays) {
            EXPECT_EQ(animationData(w)->status, MCIERR_OUTOFRANGE);
        }
        DestroyWindow(w);
        dx::clearMciRecords();
    }
}

TEST_F(Animation, WithoutTheLibraryTheListStaysAndNothingPlays) {
    std::filesystem::remove(root.path() / "c/windows/system32/winmm.dll");
    HWND w = animation();
    AnimationData* a = animationData(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->winmm, nullptr);
    add(w, {u"frames.avi", u"0:3"});
    SendMessageW(w, AVM_PLAYALL, 0, 0);
    paintNow(w);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(texts(w), (std::vector<std::u16string>{u"frames.avi", u"0:3"}));
    SendMessageW(w, AVM_STOP, 0, 0);
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 0);
}

// The frame 2 pixels outside the video: light top and left when raised,
// dark when sunken, the other colour on the right and bottom; none without
// either style. The device plays one clip at a time in a process, so each
// control plays and shows on its own.
TEST_F(Animation, RaisedAndSunkenFramesAroundTheVideo) {
    const struct {
        DWORD style;
        const char* name;
        int topLeft, bottomRight;  // system colours; -1 the face
    } cases[] = {
        {kAnimationRaised, "raised", COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
        {kAnimationSunken, "sunken", COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {kAnimationRaised | kAnimationSunken, "both", COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND page = Host::make(host, RECT{0, 0, 100, 80});
        HWND w = CreateWindowExW(0, className(kAnimationSuffix).c_str(), u"", WS_CHILD | WS_VISIBLE | c.style, 10, 10,
                                 80, 60, page, nullptr, self, nullptr);
        add(w, {u"frames.avi", u"3:3"});
        SendMessageW(w, AVM_PLAYALL, 0, 0);
        paintNow(w);
        InvalidateRect(w, nullptr, TRUE);
        const RECT v = animationData(w)->videoRect;
        ASSERT_EQ(v.left, 16);
        ASSERT_EQ(v.top, 14);
        EXPECT_EQ(pixel(w, v.left - 2, v.top - 2), sys(c.topLeft));
        EXPECT_EQ(pixel(w, v.left - 2, v.bottom), sys(c.topLeft));
        EXPECT_EQ(pixel(w, v.right, v.top - 2), sys(c.topLeft));
        EXPECT_EQ(pixel(w, v.right + 1, v.top), sys(c.bottomRight));
        EXPECT_EQ(pixel(w, v.left, v.bottom + 1), sys(c.bottomRight));
        EXPECT_EQ(pixel(w, v.right + 1, v.bottom + 1), sys(c.bottomRight));
        EXPECT_EQ(pixel(animationData(w)->videoWindow, 5, 5), RGB(128, 255, 0));  // frame 3 of the clip
        save(page, (std::string("controls_animation_") + c.name + ".png").c_str());
        DestroyWindow(page);
    }
}

// Type 38 over the host's lists: the first shown list fills the control;
// with a setting its value is the segment and the key, without one a
// change of the shown entries plays them all.
TEST_F(Animation, TheItemPlaysTheSegmentOfItsSettingOrAllOnChange) {
    HWND w = animation();
    const std::vector<EntryPair> byValue = {{kClip, kAlways}, {kFirst, kAlways}, {kReverse, kAlways}};
    const std::vector<EntryPair> all = {{kClip, kAlways}, {kReverse, kAlways}, {kLate, equals(8, 1)}};
    std::vector<ImageZoneList> lists = {zoneList(byValue, codeAt(0), equals(4, 0)), zoneList(all, kNoSetting)};
    const ItemDescription it = animationItem(lists);
    const ItemTypeRecord& type = kItemTypeTable[38];
    set(0, 1);
    ASSERT_EQ(type.update(host, &it, d(), 1), 1);
    EXPECT_EQ(texts(w), (std::vector<std::u16string>{u"frames.avi", u"0:3", u"[10:5]"}));
    EXPECT_EQ(SendMessageW(w, LB_GETITEMDATA, 1, 0), reinterpret_cast<LRESULT>(&byValue[1]));
    EXPECT_EQ(SendMessageW(w, AVM_GETKEY, 0, 0), 0x00010000);
    EXPECT_TRUE(plays().empty());  // before the first paint
    paintNow(w);
    EXPECT_EQ(plays(), (std::vector<Play>{{MCI_WAIT | MCI_FROM | MCI_TO | MCI_ANIM_PLAY_REVERSE, 5, 10}}));

    // A new value of the same list (a radio group clicked): that segment, the clip kept open.
    dx::clearMciRecords();
    set(0, 0);
    type.refresh(host, &it, d());
    EXPECT_EQ(commands(), (std::vector<UINT>{MCI_PLAY}));
    EXPECT_EQ(plays(), (std::vector<Play>{{MCI_WAIT | MCI_FROM | MCI_TO, 0, 3}}));

    // The other list: the clip closes, the list plays all its segments; the
    // same entries again play nothing, a newly shown one plays them all.
    dx::clearMciRecords();
    set(4, 1);
    type.refresh(host, &it, d());
    EXPECT_EQ(SendMessageW(w, AVM_GETKEY, 0, 0), 1);
    EXPECT_EQ(count(MCI_CLOSE), 2);
    EXPECT_EQ(plays().size(), 1u);
    dx::clearMciRecords();
    type.refresh(host, &it, d());
    EXPECT_TRUE(commands().empty());
    set(8, 1);
    type.refresh(host, &it, d());
    EXPECT_EQ(texts(w), (std::vector<std::u16string>{u"frames.avi", u"[10:5]", u"4:11"}));
    EXPECT_EQ(plays().size(), 2u);

    // Leaving the page stops the clip and empties the list.
    dx::clearMciRecords();
    ASSERT_NE(type.killActive, nullptr);
    EXPECT_EQ(type.killActive(host, &it, d()), 1);
    EXPECT_EQ(count(MCI_CLOSE), 2);
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(type.command(host, &it, d(), kId, 0, 0), 0);
    EXPECT_EQ(type.apply(host, &it, d()), 1);
    EXPECT_EQ(type.setDefault(host, &it, d(), 0, nullptr), 0);
    EXPECT_EQ(type.setDefault(host, &it, d(), 1, nullptr), 1);

    // No list shown: nothing changes.
    set(4, 2);
    std::vector<ImageZoneList> none = {zoneList(byValue, codeAt(0), equals(4, 0))};
    const ItemDescription hidden = animationItem(none);
    type.refresh(host, &hidden, d());
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 0);
}

// On a real sheet page: a click on a radio button of the group that holds
// the list's setting plays the chosen segment on the open clip.
TEST_F(Animation, ARadioGroupClickedPlaysTheChosenSegment) {
    const std::vector<EntryPair> choices = {{0, kAlways}, {0, kAlways}, {0, kAlways}};
    const std::vector<EntryPair> segments = {{kClip, kAlways}, {kFirst, kAlways}, {kReverse, kAlways},
                                             {kLate, kAlways}};
    std::vector<ImageZoneList> lists = {zoneList(segments, codeAt(0))};
    ItemDescription radio = item(610, 0, codeAt(0));
    radio.typeId = 4;
    radio.entryCount = static_cast<DWORD>(choices.size());
    radio.entries = choices.data();
    ItemDescription shown = animationItem(lists);
    shown.controlId = 620;
    shown.watchList = watch({codeAt(0)});  // refreshed when the choice changes
    std::vector<ItemDescription> items = {radio, shown};
    RealSheet real(*sheet, self, 410, items);
    ASSERT_NE(real.data(), nullptr);
    real.data()->moduleInstance = core;  // the texts are the language side's
    real.pump();
    HWND video = GetDlgItem(real.page(), 620);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(animationData(video)->ready, 1);
    dx::clearMciRecords();
    click(GetDlgItem(real.page(), 612), POINT{4, 4});
    real.pump();
    EXPECT_EQ(at(0), 0);  // the engine's copy is the test's own; the sheet's is the page's
    EXPECT_EQ(getCurrentValue(real.data(), codeAt(0)), 2);
    EXPECT_EQ(plays(), (std::vector<Play>{{MCI_WAIT | MCI_FROM | MCI_TO, 4, 11}}));
    EXPECT_EQ(count(MCI_OPEN), 0);
    dx::clearMciRecords();
    click(GetDlgItem(real.page(), 611), POINT{4, 4});
    real.pump();
    EXPECT_EQ(plays(), (std::vector<Play>{{MCI_WAIT | MCI_FROM | MCI_TO | MCI_ANIM_PLAY_REVERSE, 5, 10}}));
    save(real.sheet(), "controls_animation_page.png");
}

// A host that loads the value itself gets IE_QUERYLOAD and IE_LOADVALUE;
// the type's default load is the event's default.
TEST_F(Animation, AHostThatLoadsTheItemGetsItsEvents) {
    HWND w = animation();
    const std::vector<EntryPair> entries = {{kClip, kAlways}, {kWhole, kAlways}};
    std::vector<ImageZoneList> lists = {zoneList(entries, kNoSetting)};
    ItemDescription it = animationItem(lists);
    it.eventId = 7;
    FixtureHost& events = sheet->host();
    events.answer = [](const ItemEvent& e) -> LONG_PTR { return e.code == IE_QUERYLOAD || e.code == IE_DEFAULT; };
    kItemTypeTable[38].update(host, &it, d(), 1);
    EXPECT_EQ(events.codesOf(7), (std::vector<LONG>{IE_QUERYLOAD, IE_LOADVALUE}));
    EXPECT_EQ(SendMessageW(w, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(kItemTypeTable[38].onLoadValue(w, &it, d(), 0), 1);
    EXPECT_EQ(texts(w), (std::vector<std::u16string>{u"frames.avi", u"65535:65535"}));
    EXPECT_EQ(kItemTypeTable[38].setDefault(host, &it, d(), 1, nullptr), 0);
    kItemTypeTable[38].destroy(host, &it, d());
    EXPECT_EQ(events.codesOf(7).back(), IE_DESTROY);
}

}  // namespace
}  // namespace uic::test
