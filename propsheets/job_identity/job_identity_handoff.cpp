// The job identity's way into the rendering side: at StartDoc the job's
// settings are fetched by escape, the status monitor may veto the job, the
// identity is filled and the settings go back; then the document is marked
// as started. A ResetDC after that start keeps the identity the job already
// carries, whatever the new DEVMODE holds.
#include "job_identity.h"
#include "status_monitor/status_monitor.h"

#include <journal/playback_marker.h>
#include <pscore/private_escapes.h>
#include <settings/merge.h>
#include <settings/setting_codes.h>
#include <win/devmode.h>
#include <win/gdi.h>
#include <win/sysinfo.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace ps {
namespace {

LONG escapeSize(HDC dc) noexcept {
    DWORD answer = 0;
    return ExtEscape(dc, pscore::PDLESC_GETSETTINGSSIZE, 0, nullptr, sizeof answer, reinterpret_cast<LPSTR>(&answer));
}

bool escapeFetch(HDC dc, BYTE* out, LONG size) noexcept {
    return ExtEscape(dc, pscore::PDLESC_GETSETTINGS, 0, nullptr, size, reinterpret_cast<LPSTR>(out)) > 0;
}

bool escapeStore(HDC dc, const BYTE* in, LONG size) noexcept {
    return ExtEscape(dc, pscore::PDLESC_SETSETTINGS, size, reinterpret_cast<LPCSTR>(in), 0, nullptr) > 0;
}

constexpr SettingsChannel kEscapes{escapeSize, escapeFetch, escapeStore};
std::atomic<const SettingsChannel*> channel{&kEscapes};

const SettingsChannel& current() { return *channel.load(); }

// The rendering side's settings of the DC: empty when it has none.
std::vector<BYTE> fetch(HDC dc) {
    const LONG size = current().size(dc);
    if (size <= 0) return {};
    std::vector<BYTE> blob(static_cast<std::size_t>(size), 0);
    if (!current().fetch(dc, blob.data(), size)) return {};
    return blob;
}

bool store(HDC dc, const std::vector<BYTE>& blob) {
    return current().store(dc, blob.data(), static_cast<LONG>(blob.size()));
}

ds::SettingsView viewOf(std::vector<BYTE>& blob) {
    const std::optional<ds::BufferLayout> layout = ds::selfDescribedLayout(blob.data(), blob.size());
    return layout ? ds::SettingsView(blob.data(), *layout) : ds::SettingsView();
}

// The status checks: -1 when the job must not print.
int statusChecks(const ds::HostObject& host, const ds::SettingsView& s, BYTE* settings) {
    if (piMonitorInstalled() && piCheckPrintable(host, settings) == -1)
        return piShowPrinterStatus(host, settings, 0) == 2 ? 1 : -1;
    if (s.read32(ds::devmodeCode("PamphletCheck")) == 1) {
        const LONG answer = piShowPrinterStatus(host, settings, 1);
        s.write32(ds::devmodeCode("PamphletCheck"), 0);
        if (answer != 2) return -1;
    }
    return 1;
}

int sendIdentity(HANDLE printer, HDC dc, const ds::HostObject& host, DOCINFOW* doc) {
    std::vector<BYTE> blob = fetch(dc);
    if (blob.empty()) return 1;
    const ds::SettingsView s = viewOf(blob);
    int answer = 1;
    // A blob whose header does not describe it is written back untouched.
    if (s.present() && s.read32(ds::systemCode("iJobFinishType")) != 2) {
        s.write32(ds::systemCode("hPrinter"), static_cast<LONG>(reinterpret_cast<UINT_PTR>(printer)));
        answer = statusChecks(host, s, blob.data());
        if (answer != -1) {
            fillJobIdentity(host, doc, blob.data(), s);
            if (piMonitorRunsForUser()) piLaunchMonitorProgram(0, s, 2);
        }
    }
    store(dc, blob);
    return answer;
}

// --- ResetDC ------------------------------------------------------------------

// The replacement DEVMODE handed out at RESETDCPRE, per DC, until its
// RESETDCPOST frees it.
std::mutex handedOutLock;
std::map<HDC, std::vector<BYTE>> handedOut;

constexpr DWORD kKeptStrings[][2] = {
    {ds::devmodeCode("szPinNumber"), 12},   {ds::devmodeCode("szUserName"), 164},
    {ds::devmodeCode("szJobName"), 164},    {ds::devmodeCode("szIPAddress"), 52},
    {ds::devmodeCode("szPCName"), 32},      {ds::devmodeCode("szDriverName"), 68},
    {ds::devmodeCode("szStartTime"), 112},  {ds::devmodeCode("szAccountNumber"), 12},
};
constexpr DWORD kKeptNumbers[] = {ds::devmodeCode("fStartDocPost"), ds::devmodeCode("iRetentionList"),
                                  ds::devmodeCode("iJobEndNotify"), ds::devmodeCode("iIPAddressEnable")};

void keepIdentity(const ds::SettingsView& to, const ds::SettingsView& from) {
    for (const DWORD code : kKeptNumbers) to.write32(code, from.read32(code));
    for (const auto& field : kKeptStrings) {
        BYTE* target = to.address(field[0], field[1]);
        const BYTE* source = from.address(field[0], field[1]);
        if (target && source) std::memcpy(target, source, field[1]);
    }
}

// The DEVMODE an application hands to ResetDC: its header says how long
// it is, and no more than that is read.
const BYTE* applicationDevmode(ULONG cbIn, PVOID in) {
    if (cbIn < sizeof(void*) || in == nullptr) return nullptr;
    const BYTE* devmode = *static_cast<const BYTE* const*>(in);
    return devmode;
}

// A page of a job the journal player plays back: its DEVMODE carries the
// playback marker, which a merge would drop, sending the page to the
// recorder again. The played job already carries the recorded identity.
bool playedBack(const BYTE* devmode) {
    DEVMODEW head{};
    std::memcpy(&head, devmode, offsetof(DEVMODEW, dmFields));
    const std::size_t size = std::size_t{head.dmSize} + head.dmDriverExtra;
    return journal::carriesPlaybackMarker(std::span<const BYTE>(devmode, size));
}

int resetDcPre(const ds::HostObject& host, HDC dc, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out) {
    const BYTE* devmode = applicationDevmode(cbIn, in);
    if (devmode == nullptr || out == nullptr || cbOut < sizeof(void*) || playedBack(devmode)) return 0;
    std::vector<BYTE> first = fetch(dc);
    std::vector<BYTE> second = fetch(dc);
    if (first.empty() || second.empty()) return -1;
    const ds::SettingsView a = viewOf(first), b = viewOf(second);
    if (!a.present() || !b.present()) return -1;
    ds::mergeDevmode(host, a, devmode);
    if (b.read32(ds::devmodeCode("fStartDocPost")) != 0) keepIdentity(a, b);
    std::lock_guard lock(handedOutLock);
    std::vector<BYTE>& kept = handedOut[dc];
    kept = std::move(first);
    *static_cast<BYTE**>(out) = kept.data();
    return 1;
}

int resetDcPost(HDC dc, ULONG cbIn) {
    if (cbIn < sizeof(void*)) return 0;
    std::lock_guard lock(handedOutLock);
    handedOut.erase(dc);
    return 1;
}

}  // namespace

const SettingsChannel& escapeChannel() noexcept { return kEscapes; }

const SettingsChannel* setSettingsChannel(const SettingsChannel* next) noexcept {
    return channel.exchange(next != nullptr ? next : &kEscapes);
}

}  // namespace ps

extern "C" LONG piMarkStartDocPost(HDC dc) noexcept {
    try {
        std::vector<BYTE> blob = ps::fetch(dc);
        if (blob.empty()) return 1;
        const ds::SettingsView s = ps::viewOf(blob);
        if (!s.present()) return 1;
        s.write32(ds::devmodeCode("fStartDocPost"), 1);
        ps::store(dc, blob);
    } catch (...) {
    }
    return 1;
}

extern "C" int piSendJobIdentity(HANDLE printer, HDC dc, const ds::HostObject* host, DOCINFOW* doc) noexcept {
    if (host == nullptr) return 1;
    int answer = 1;
    try {
        answer = ps::sendIdentity(printer, dc, *host, doc);
    } catch (...) {
        answer = 1;
    }
    if (answer == -1) return -1;
    return static_cast<int>(piMarkStartDocPost(dc));
}

extern "C" int piKeepJobIdentityOnResetDC(const ds::HostObject* host, HANDLE printer, HDC dc, int event, ULONG cbIn,
                                          PVOID in, ULONG cbOut, PVOID out) noexcept {
    if (host == nullptr) return 0;
    try {
        if (event == 3) return ps::resetDcPre(*host, dc, cbIn, in, cbOut, out);
        if (event == 4) return ps::resetDcPost(dc, cbIn);
    } catch (...) {
        return -1;
    }
    return 0;
}
