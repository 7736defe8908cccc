/*
 * Drives the "avivideo" device as a client would, through the two functions bound by name from
 * WINMM.DLL, and checks its answers, its command records and the pixels of its video window. The
 * clips are put together in memory, so a test can choose which size or frame is wrong. MciTest
 * writes the common clips into a machine root before each test and empties the records, which the
 * device keeps for the whole process. Open devices are process-wide too and the fixture closes
 * none, so a test must close what it opens.
 */
#include "dx/multimedia.h"
#include "dxtest/root.h"
#include "win/errors.h"
#include "win/gdi.h"
#include "win/gdi_drawing.h"
#include "win/modules.h"
#include "win/user.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

// RIFF sizes and header fields are little-endian, so the low byte goes first whatever the host's
// own order: 56 becomes 38 00 00 00 in hex.
void put32(std::string& out, DWORD v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A clip of `frames` frames of 80 x 60 pixels: RIFF "AVI ", its header list
// with the main header, and an empty movie list.
std::string clip(DWORD frames, DWORD width = 80) {
    std::string avih = "avih";
    // 56 is the 14 DWORDs written next at 4 bytes each, so it must change if that list does.
    put32(avih, 56);
    for (DWORD v : {66666u, 0u, 0u, 0u, frames, 0u, 1u, 0u, width, 60u, 0u, 0u, 0u, 0u}) put32(avih, v);
    std::string hdrl = "LIST";
    // A list's size counts its four-letter kind but not its own 8-byte head: 4 + 64 = 68 here.
    put32(hdrl, static_cast<DWORD>(4 + avih.size()));
    hdrl += "hdrl" + avih;
    std::string movi = "LIST";
    put32(movi, 4);
    movi += "movi";
    std::string riff = "RIFF";
    // 4 for "AVI ", 76 for the header list and 12 for the movie list give 92, in a file of 100
    // bytes.
    put32(riff, static_cast<DWORD>(4 + hdrl.size() + movi.size()));
    return riff + "AVI " + hdrl + movi;
}

// The size field holds the length of the data alone; the zero byte that evens out an odd length is
// not counted. Three bytes of data give a size of 3 and a chunk of 12 bytes.
std::string chunk(const std::string& id, const std::string& data) {
    std::string out = id;
    put32(out, static_cast<DWORD>(data.size()));
    out += data;
    if (data.size() % 2) out.push_back('\0');
    return out;
}

// The kind goes in as part of the data, so chunk counts its four bytes in the list's size.
std::string list(const std::string& kind, const std::string& data) { return chunk("LIST", kind + data); }

// A clip of 4 x 2 pixel 24-bit frames, frame n filled with colours[n];
// `cut` bytes short of its last frame; frame `half` with one row only.
std::string framedClip(const std::vector<COLORREF>& colours, size_t cut = 0, size_t half = 99) {
    std::string avih;
    for (DWORD v : {100000u, 0u, 0u, 0x10u, static_cast<DWORD>(colours.size()), 0u, 1u, 0u, 4u, 2u, 0u, 0u, 0u, 0u})
        put32(avih, v);
    std::string strh = "vidsDIB ";
    strh.resize(56, '\0');
    std::string strf;
    for (DWORD v : {40u, 4u, 2u}) put32(strf, v);
    // One plane and 24 bits, as two little-endian WORDs. The explicit length is needed because the
    // literal holds zero bytes and would otherwise end at the first one. With the three DWORDs
    // before and the six zeros after, the format comes to 12 + 4 + 24 = 40 bytes, the size its
    // first field states.
    strf += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i) put32(strf, 0);
    std::string movie;
    for (size_t i = 0; i < colours.size(); ++i) {
        const COLORREF c = colours[i];
        const bool oneRow = i == half;
        // Four pixels of 3 bytes make 12, already a multiple of 4, so the DIB row needs no
        // padding. A whole frame is 24 bytes and the `half` frame 12.
        std::string row;
        // A DIB's pixels are blue, green, red; a COLORREF's bytes red, green, blue.
        for (int x = 0; x < 4; ++x) row += {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
        movie += chunk("00db", oneRow ? row : row + row);
    }
    // Cut before the lists are wrapped round it, so the list and RIFF sizes agree with the
    // shortened bytes and only the last frame's chunk claims more than is left: with a `cut` of 3
    // it says 24 where 21 remain.
    movie.resize(movie.size() - cut);
    std::string header = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    return chunk("RIFF", "AVI " + header + list("movi", movie));
}

class MciTest : public testing::Test {
protected:
    dxtest::MachineRoot root;
    HMODULE winmm = nullptr;
    MciSendCommandWFunction send = nullptr;
    MciGetDeviceIDWFunction deviceId = nullptr;

    void SetUp() override {
        root.installPackageFiles();
        std::ofstream(root.path() / "c/windows/system32/spool/drivers/w32x86/3/clip.avi", std::ios::binary) << clip(30);
        // Differs from clip.avi only in its width, so a refusal of this file can come from nothing
        // else.
        std::ofstream(root.path() / "c/windows/system32/spool/drivers/w32x86/3/wide.avi", std::ios::binary) << clip(30, 0x7FFFFFFF);
        winmm = LoadLibraryW(u"WINMM.DLL");
        ASSERT_NE(winmm, nullptr);
        send = reinterpret_cast<MciSendCommandWFunction>(GetProcAddress(winmm, "mciSendCommandW"));
        deviceId = reinterpret_cast<MciGetDeviceIDWFunction>(GetProcAddress(winmm, "mciGetDeviceIDW"));
        ASSERT_TRUE(send && deviceId);
        dx::clearMciRecords();
    }
    // gtest runs this even after a failed assertion in SetUp, so the module may still be null.
    void TearDown() override {
        dx::clearMciRecords();
        if (winmm) FreeLibrary(winmm);
    }
    // The device writes wDeviceID only when an open succeeds, so `id` comes back 0 after a
    // failure.
    MCIERROR openClip(const char16_t* path, HWND parent, MCIDEVICEID& id) {
        MCI_ANIM_OPEN_PARMSW open{};
        open.lpstrElementName = path;
        open.dwStyle = WS_CHILD;
        open.hWndParent = parent;
        MCIERROR answer = send(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT, reinterpret_cast<DWORD_PTR>(&open));
        id = open.wDeviceID;
        return answer;
    }
};

// The animation control's conversation with the device: open the device
// and the clip, show its child video window, ask where, play segments
// (reverse, to the end, past the end), close both. Every command is recorded.
TEST_F(MciTest, AnimationControlSequence) {
    HWND control = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, nullptr, nullptr, nullptr, nullptr);
    MCI_OPEN_PARMSW device{};
    device.lpstrDeviceType = u"avivideo";
    ASSERT_EQ(send(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&device)), 0u);
    // The refused second open leaves the structure alone, so device.wDeviceID is still the first
    // open's id for the comparisons below.
    EXPECT_EQ(send(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&device)), MCIERR_DEVICE_OPEN);
    MCIDEVICEID clipId = 0;
    ASSERT_EQ(openClip(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\clip.avi", control, clipId), 0u);
    EXPECT_NE(clipId, device.wDeviceID);

    MCI_ANIM_WINDOW_PARMSW window{};
    window.nCmdShow = SW_SHOW;
    EXPECT_EQ(send(clipId, MCI_WINDOW, MCI_ANIM_WINDOW_STATE, reinterpret_cast<DWORD_PTR>(&window)), 0u);
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_ANIM_STATUS_HWND;
    EXPECT_EQ(send(clipId, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)), 0u);
    auto video = reinterpret_cast<HWND>(status.dwReturn);
    ASSERT_TRUE(IsWindow(video));
    EXPECT_EQ(GetParent(video), control);
    EXPECT_TRUE(IsWindowVisible(video));
    MCI_ANIM_RECT_PARMS where{};
    EXPECT_EQ(send(clipId, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, reinterpret_cast<DWORD_PTR>(&where)), 0u);
    EXPECT_EQ(where.rc.right, 80);
    EXPECT_EQ(where.rc.bottom, 60);
    RECT client;
    GetClientRect(video, &client);
    EXPECT_EQ(client.right, 80);

    // The plays share one device, and each starts from the position the last one left. The reverse
    // play ends on min(5, 10) = 5; the next, with neither MCI_FROM nor MCI_TO, runs from 5 to the
    // clip's 30 frames; 31 is past the end and is refused.
    struct Play {
        DWORD flags, from, to;
        MCIERROR answer;
    } plays[] = {
        {MCI_WAIT | MCI_FROM | MCI_TO | MCI_ANIM_PLAY_REVERSE, 5, 10, 0},
        {MCI_WAIT, 0, 0, 0},
        {MCI_WAIT | MCI_FROM | MCI_TO, 0, 31, MCIERR_OUTOFRANGE},
    };
    for (const Play& p : plays) {
        MCI_PLAY_PARMS parms{0, p.from, p.to};
        EXPECT_EQ(send(clipId, MCI_PLAY, p.flags, reinterpret_cast<DWORD_PTR>(&parms)), p.answer);
    }
    EXPECT_EQ(send(clipId, MCI_CLOSE, 0, 0), 0u);
    EXPECT_FALSE(IsWindow(video));
    EXPECT_EQ(deviceId(u"avivideo"), device.wDeviceID);
    EXPECT_EQ(send(deviceId(u"avivideo"), MCI_CLOSE, 0, 0), 0u);
    // Closing erased the id, so a second close finds no device, yet it is recorded like the rest.
    EXPECT_EQ(send(clipId, MCI_CLOSE, 0, 0), MCIERR_INVALID_DEVICE_ID);

    // Refused commands are in the list as well, while the deviceId lookups leave no record.
    // Indexes 6 to 8 are the three plays.
    auto records = dx::mciRecords();
    std::vector<UINT> commands;
    for (const auto& r : records) commands.push_back(r.command);
    EXPECT_EQ(commands, (std::vector<UINT>{MCI_OPEN, MCI_OPEN, MCI_OPEN, MCI_WINDOW, MCI_STATUS, MCI_WHERE, MCI_PLAY, MCI_PLAY, MCI_PLAY, MCI_CLOSE,
                                           MCI_CLOSE, MCI_CLOSE}));
    EXPECT_EQ(records[2].name, u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\clip.avi");
    EXPECT_EQ(records[6].from, 5u);
    EXPECT_EQ(records[6].to, 10u);
    EXPECT_TRUE(records[6].flags & MCI_ANIM_PLAY_REVERSE);
    EXPECT_EQ(records[7].from, 5u);  // on from where the reverse play stopped
    EXPECT_EQ(records[7].to, 30u);
    EXPECT_EQ(records[8].answer, MCIERR_OUTOFRANGE);
    DestroyWindow(control);
}

// The video window shows the frame a play ended on, in the clip's colours;
// a frame cut short is not shown.
TEST_F(MciTest, TheVideoShowsTheCurrentFrame) {
    const std::vector<COLORREF> colours = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    const auto folder = root.path() / "c/windows/system32/spool/drivers/w32x86/3";
    std::ofstream(folder / "colours.avi", std::ios::binary) << framedClip(colours);
    std::ofstream(folder / "cut.avi", std::ios::binary) << framedClip(colours, 3);
    std::ofstream(folder / "short.avi", std::ios::binary) << framedClip(colours, 0, 1);
    HWND control = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    // Frames count from 0, so a play to 2 ends on the third colour. Without flags the play runs to
    // 4, the frame count, which the window shows as frame 3. In cut.avi frame 3 lacks bytes and in
    // short.avi frame 1 lacks a row, so those cases stay black while frame 2 of the same files
    // still shows.
    const struct {
        const char16_t* clip;
        DWORD from, to, flags;
        COLORREF shown;
    } cases[] = {
        {u"colours.avi", 0, 2, MCI_FROM | MCI_TO, RGB(0, 0, 255)},
        {u"colours.avi", 1, 3, MCI_FROM | MCI_TO | MCI_ANIM_PLAY_REVERSE, RGB(0, 255, 0)},
        {u"colours.avi", 0, 0, 0, RGB(255, 255, 0)},  // to the end: the last frame
        {u"cut.avi", 0, 3, MCI_FROM | MCI_TO, RGB(0, 0, 0)},
        {u"cut.avi", 0, 2, MCI_FROM | MCI_TO, RGB(0, 0, 255)},
        {u"short.avi", 0, 1, MCI_FROM | MCI_TO, RGB(0, 0, 0)},
        {u"short.avi", 0, 2, MCI_FROM | MCI_TO, RGB(0, 0, 255)},
    };
    // A fresh open for each case puts the position back to 0, so no case depends on the one
    // before.
    for (const auto& c : cases) {
        MCIDEVICEID id = 0;
        ASSERT_EQ(openClip((std::u16string(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\") + c.clip).c_str(), control, id), 0u);
        MCI_ANIM_WINDOW_PARMSW window{};
        window.nCmdShow = SW_SHOW;
        send(id, MCI_WINDOW, MCI_ANIM_WINDOW_STATE, reinterpret_cast<DWORD_PTR>(&window));
        MCI_STATUS_PARMS status{};
        status.dwItem = MCI_ANIM_STATUS_HWND;
        send(id, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status));
        auto video = reinterpret_cast<HWND>(status.dwReturn);
        MCI_PLAY_PARMS play{0, c.from, c.to};
        ASSERT_EQ(send(id, MCI_PLAY, MCI_WAIT | c.flags, reinterpret_cast<DWORD_PTR>(&play)), 0u);
        // Play only invalidates the video window; UpdateWindow makes it paint now, before the
        // pixel is read. Pixel (1, 1) lies inside the 4 x 2 picture.
        UpdateWindow(control);
        UpdateWindow(video);
        HDC dc = GetDC(video);
        EXPECT_EQ(GetPixel(dc, 1, 1), c.shown) << c.from << "-" << c.to;
        ReleaseDC(video, dc);
        send(id, MCI_CLOSE, 0, 0);
    }
    DestroyWindow(control);
}

// Clips missing from the root, hostile headers and unknown devices fail
// with their error and open nothing.
TEST_F(MciTest, BadClipsAndDevicesFail) {
    MCIDEVICEID id = 0;
    EXPECT_EQ(openClip(u"C:\\nowhere\\clip.avi", nullptr, id), MCIERR_FILE_NOT_FOUND);
    // The file exists but its header is refused, which gives a different error from the missing
    // files around it.
    EXPECT_EQ(openClip(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\wide.avi", nullptr, id), MCIERR_INVALID_FILE);
    EXPECT_EQ(openClip(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXNOTHERE.DLL", nullptr, id), MCIERR_FILE_NOT_FOUND);
    MCI_OPEN_PARMSW device{};
    device.lpstrDeviceType = u"cdaudio";
    EXPECT_EQ(send(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&device)), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(send(0, MCI_OPEN, MCI_OPEN_TYPE, 0), MCIERR_NULL_PARAMETER_BLOCK);
    // No driver device was left open by the refused opens, so the name finds nothing and the
    // answer is 0.
    EXPECT_EQ(deviceId(u"avivideo"), 0u);
}

}  // namespace
