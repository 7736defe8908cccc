// Feeds outside text to the job identity's per-user and companion readers:
// the first byte is the registry type of the per-user "UseAlwaysThisID"
// value, the rest up to a U+0001 its bytes; after it, the companion's two
// window texts split at the next U+0001. The stored value reads as 0 or 1;
// an address taken holds only digits, dots and colons, a computer name only
// letters, digits and hyphens, each within its 15-byte field.
#include "items/model_items.h"
#include "job_identity/job_identity.h"

#include <dx/paths.h>
#include <settings/setting_codes.h>
#include <settingstest/devmode_test_support.h>
#include <win/registry.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string root = (std::filesystem::temp_directory_path() / "dorvax-job-identity-values-fuzz-XXXXXX").string();
    if (!mkdtemp(root.data())) std::abort();
    dx::setMachineRoot(root);
    return 0;
}

namespace {

bool only(const std::u16string& text, bool name) {
    for (char16_t c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!(digit || (name ? letter || c == u'-' : c == u'.' || c == u':'))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    static ds::test::DefaultsHost host{0};
    static std::vector<BYTE> settings = host.copy();
    const ds::SettingsView view = host.viewOf(settings);
    std::u16string text((size - 1) / 2, u'\0');
    std::memcpy(text.data(), data + 1, text.size() * 2);
    const std::size_t cut = std::min(text.find(u'\x01'), text.size());
    const std::u16string stored = text.substr(0, cut);
    ps::piWriteUserUiValue(view, u"UseAlwaysThisID", reinterpret_cast<const BYTE*>(stored.data()),
                           static_cast<DWORD>(stored.size() * 2), data[0] % 12);
    const LONG always = ps::readUseAlwaysThisId(view);
    if (always != 0 && always != 1) std::abort();
    const std::u16string rest = cut < text.size() ? text.substr(cut + 1) : std::u16string();
    const std::size_t second = std::min(rest.find(u'\x01'), rest.size());
    std::u16string address, name;
    if (ps::takeClientAddress(rest.substr(0, second), second < rest.size() ? rest.substr(second + 1) : std::u16string(),
                              address, name)) {
        if (address.empty() || address.size() > 15 || !only(address, false)) std::abort();
        if (name.empty() || name.size() > 15 || !only(name, true)) std::abort();
    }
    return 0;
}
