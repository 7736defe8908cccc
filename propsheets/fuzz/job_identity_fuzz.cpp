// Feeds outside bytes to the job identity's hand-off: with the first byte
// even, the rest is the rendering side's settings as escape 15000 answers
// them (any size, any header) at StartDoc and at ResetDC; odd, the rest is
// an application's DEVMODE at ResetDC over well-formed settings. The
// sanitizer sees any read past what was given.
#include "job_identity/job_identity.h"

#include <settingstest/devmode_test_support.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> rendering;

LONG size(HDC) noexcept { return static_cast<LONG>(rendering.size()); }
bool fetch(HDC, BYTE* out, LONG n) noexcept {
    if (n != static_cast<LONG>(rendering.size())) return false;
    std::memcpy(out, rendering.data(), rendering.size());
    return true;
}
bool store(HDC, const BYTE* in, LONG n) noexcept {
    rendering.assign(in, in + n);
    return true;
}
constexpr ps::SettingsChannel kChannel{size, fetch, store};

ds::test::DefaultsHost& host() {
    static ds::test::DefaultsHost h{0};
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    ps::setSettingsChannel(&kChannel);
    HDC dc = reinterpret_cast<HDC>(static_cast<UINT_PTR>(0x10));
    std::vector<BYTE> devmode;
    if (data[0] % 2 == 0) {
        rendering.assign(data + 1, data + size);
        std::u16string name = u"Fuzzed";
        DOCINFOW doc{sizeof(DOCINFOW), name.c_str(), nullptr, nullptr, 0};
        const int sent = piSendJobIdentity(nullptr, dc, &host().host(), &doc);
        if (sent != 1 && sent != -1) std::abort();
        devmode = host().copy();
    } else {
        rendering = host().copy();
        devmode = ds::test::applicationDevmodeOf(data + 1, size - 1);
    }
    BYTE* in = devmode.data();
    BYTE* out = nullptr;
    const int answer = piKeepJobIdentityOnResetDC(&host().host(), nullptr, dc, 3, sizeof in, &in, sizeof out, &out);
    if (answer == 1 && out == nullptr) std::abort();
    piKeepJobIdentityOnResetDC(&host().host(), nullptr, dc, 4, sizeof in, &in, 0, nullptr);
    return 0;
}
