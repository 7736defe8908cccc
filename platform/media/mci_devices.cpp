// The "avivideo" MCI device. An open of the device type makes the driver
// device; an open of an element reads the clip's main header from the
// machine root and makes its video window (a child of the caller's window
// with MCI_ANIM_OPEN_PARENT). Play checks the frames against the clip and
// records them. The window shows the current frame when the clip's frames
// are uncompressed 24- or 32-bit pictures, and black otherwise.
#include "avi_header.h"

#include "dx/multimedia.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/bitmaps.h"
#include "win/gdi.h"
#include "win/gdi_blits.h"
#include "win/user.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace dx {
namespace {

constexpr std::u16string_view kDeviceType = u"avivideo";
constexpr const WCHAR* kVideoClass = u"AVIWnd32";
constexpr std::streamsize kClipBytes = 64 << 20;  // clips are small; a larger file is read this far

struct Clip {
    media::AviHeader header;
    std::vector<BYTE> bytes;
    std::optional<media::AviFrames> frames;
};

struct Device {
    bool driver = false;  // the device type itself, not a clip
    std::u16string element;
    media::AviHeader header;
    std::shared_ptr<const Clip> clip;
    HWND video = nullptr;
    DWORD position = 0;
};

std::recursive_mutex mciLock;  // a window call inside may send messages back
std::map<MCIDEVICEID, Device> devices;
MCIDEVICEID nextId = 1;
std::vector<MciRecord> records;

// The clip and frame the window shows, or nothing.
std::pair<std::shared_ptr<const Clip>, DWORD> shownFrame(HWND window) {
    std::lock_guard guard(mciLock);
    for (const auto& [id, device] : devices)
        if (device.video == window) return {device.clip, device.position};
    return {nullptr, 0};
}

void paintFrame(HDC dc, const RECT& client, const Clip& clip, DWORD position) {
    const auto& f = *clip.frames;
    // The end of the clip shows its last frame; a frame the file lacks, or
    // one too short, shows nothing.
    const DWORD total = clip.header.totalFrames;
    const size_t index = total > 0 && position >= total ? total - 1 : position;
    if (index >= f.frames.size() || f.frames[index].size == 0) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = f.width;
    info.bmiHeader.biHeight = f.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = f.bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    const LONG rows = f.height < 0 ? -f.height : f.height;
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, f.width, rows, clip.bytes.data() + f.frames[index].offset,
                  &info, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT videoProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        try {
            auto [clip, position] = shownFrame(window);
            if (clip && clip->frames) paintFrame(dc, client, *clip, position);
        } catch (...) {
            // black it stays
        }
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The clip's header and frames, read within the file's size; nothing when
// the file is missing, a header of zero size when it is there but no clip.
std::shared_ptr<Clip> readClip(std::u16string_view path) {
    auto host = hostPath(path);
    if (!host) return nullptr;
    std::ifstream in(*host, std::ios::binary);
    if (!in) return nullptr;
    auto clip = std::make_shared<Clip>();
    clip->bytes.resize(static_cast<size_t>(kClipBytes));
    in.read(reinterpret_cast<char*>(clip->bytes.data()), kClipBytes);
    clip->bytes.resize(static_cast<size_t>(in.gcount()));
    clip->bytes.shrink_to_fit();
    auto read = media::readAviHeader(clip->bytes);
    if (!read) return clip;  // found, but no clip: told apart from missing by its zero size
    clip->header = *read;
    clip->frames = media::readAviFrames(clip->bytes);
    return clip;
}

HWND makeVideoWindow(const Device& device, DWORD flags, const MCI_ANIM_OPEN_PARMSW& open) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = videoProcedure;
    cls.lpszClassName = kVideoClass;
    RegisterClassExW(&cls);
    HWND parent = (flags & MCI_ANIM_OPEN_PARENT) ? open.hWndParent : nullptr;
    DWORD style = (flags & MCI_ANIM_OPEN_WS) ? open.dwStyle : (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW);
    style &= ~WS_VISIBLE;  // shown by MCI_WINDOW
    return CreateWindowExW(0, kVideoClass, device.element.c_str(), style, 0, 0, static_cast<int>(device.header.width),
                           static_cast<int>(device.header.height), parent, nullptr, nullptr, nullptr);
}

MCIERROR open(DWORD flags, DWORD_PTR parameters, MciRecord& record) {
    auto* parms = reinterpret_cast<MCI_ANIM_OPEN_PARMSW*>(parameters);
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    std::u16string_view type = (flags & MCI_OPEN_TYPE) ? wideView(parms->lpstrDeviceType) : std::u16string_view();
    if ((flags & MCI_OPEN_TYPE) && !equalsNoCase(type, kDeviceType)) {
        record.name = type;
        return MCIERR_INVALID_DEVICE_NAME;
    }
    Device device;
    if (!(flags & MCI_OPEN_ELEMENT)) {
        if (!(flags & MCI_OPEN_TYPE)) return MCIERR_MISSING_PARAMETER;
        record.name = type;
        for (auto& [id, open] : devices)
            if (open.driver) return MCIERR_DEVICE_OPEN;
        device.driver = true;
    } else {
        device.element = wideView(parms->lpstrElementName);
        record.name = device.element;
        auto clip = readClip(device.element);
        if (!clip) return MCIERR_FILE_NOT_FOUND;
        if (clip->header.width == 0) return MCIERR_INVALID_FILE;
        device.header = clip->header;
        device.clip = std::move(clip);
        // The video window needs the caller's structure to be the animation one.
        device.video = makeVideoWindow(device, flags, *parms);
    }
    MCIDEVICEID id = nextId++;
    devices[id] = device;
    parms->wDeviceID = id;
    record.device = id;
    return 0;
}

MCIERROR play(Device& device, DWORD flags, DWORD_PTR parameters, MciRecord& record) {
    auto* parms = reinterpret_cast<MCI_PLAY_PARMS*>(parameters);
    if ((flags & (MCI_FROM | MCI_TO)) && !parms) return MCIERR_NULL_PARAMETER_BLOCK;
    DWORD from = (flags & MCI_FROM) ? parms->dwFrom : device.position;
    DWORD to = (flags & MCI_TO) ? parms->dwTo : device.header.totalFrames;
    record.from = from;
    record.to = to;
    if (from > device.header.totalFrames || to > device.header.totalFrames) return MCIERR_OUTOFRANGE;
    // MCI_WAIT or not, the play is over when the call returns: there is no video clock.
    device.position = (flags & MCI_ANIM_PLAY_REVERSE) ? std::min(from, to) : to;
    if (device.video) InvalidateRect(device.video, nullptr, FALSE);
    return 0;
}

MCIERROR status(const Device& device, DWORD flags, DWORD_PTR parameters) {
    auto* parms = reinterpret_cast<MCI_STATUS_PARMS*>(parameters);
    if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    switch (parms->dwItem) {
        case MCI_ANIM_STATUS_HWND: parms->dwReturn = reinterpret_cast<DWORD_PTR>(device.video); return 0;
        case MCI_STATUS_LENGTH: parms->dwReturn = device.header.totalFrames; return 0;
        case MCI_STATUS_POSITION: parms->dwReturn = device.position; return 0;
        default: return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

MCIERROR clipCommand(Device& device, UINT command, DWORD flags, DWORD_PTR parameters, MciRecord& record) {
    if (device.driver) return MCIERR_UNSUPPORTED_FUNCTION;  // the driver device has no clip
    switch (command) {
        case MCI_PLAY: return play(device, flags, parameters, record);
        case MCI_STOP: return 0;
        case MCI_STATUS: return status(device, flags, parameters);
        case MCI_WINDOW: {
            auto* parms = reinterpret_cast<MCI_ANIM_WINDOW_PARMSW*>(parameters);
            if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
            if (flags & MCI_ANIM_WINDOW_STATE) ShowWindow(device.video, static_cast<int>(parms->nCmdShow));
            return 0;
        }
        case MCI_WHERE: {
            auto* parms = reinterpret_cast<MCI_ANIM_RECT_PARMS*>(parameters);
            if (!parms) return MCIERR_NULL_PARAMETER_BLOCK;
            parms->rc = RECT{0, 0, static_cast<LONG>(device.header.width), static_cast<LONG>(device.header.height)};
            return 0;
        }
        default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

MCIERROR dispatch(MCIDEVICEID id, UINT command, DWORD flags, DWORD_PTR parameters, MciRecord& record) {
    if (command == MCI_OPEN) return open(flags, parameters, record);
    auto found = devices.find(id);
    if (found == devices.end()) return MCIERR_INVALID_DEVICE_ID;
    if (command == MCI_CLOSE) {
        if (found->second.video && IsWindow(found->second.video)) DestroyWindow(found->second.video);
        devices.erase(found);
        return 0;
    }
    return clipCommand(found->second, command, flags, parameters, record);
}

}  // namespace

std::vector<MciRecord> mciRecords() {
    std::lock_guard guard(mciLock);
    return records;
}

void clearMciRecords() {
    std::lock_guard guard(mciLock);
    records.clear();
}

MCIERROR mciSendCommand(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR parameters) noexcept {
    try {
        std::lock_guard guard(mciLock);
        MciRecord record{device, command, static_cast<DWORD>(flags), {}, 0, 0, 0};
        record.answer = dispatch(device, command, static_cast<DWORD>(flags), parameters, record);
        records.push_back(record);
        return record.answer;
    } catch (...) {
        return MCIERR_BASE + 8;  // MCIERR_OUT_OF_MEMORY
    }
}

MCIDEVICEID mciGetDeviceId(LPCWSTR name) noexcept {
    std::lock_guard guard(mciLock);
    std::u16string_view wanted = wideView(name);
    for (const auto& [id, device] : devices)
        if (device.driver ? equalsNoCase(wanted, kDeviceType) : equalsNoCase(wanted, device.element)) return id;
    return 0;
}

}  // namespace dx
