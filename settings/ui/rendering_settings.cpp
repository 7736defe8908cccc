#include "ui/rendering_settings.h"

#include "settings/field_layout.h"
#include "settings/setting_codes.h"
#include <pscore/private_escapes.h>
#include <win/modules.h>
#include <win/version.h>

#include <cstdlib>
#include <cstring>

namespace ds {
namespace {

constexpr DWORD kAppNameMax = 63;

// A program's product version words, when its version resource has them.
std::optional<VS_FIXEDFILEINFO> productVersion(const std::u16string& file) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    if (size == 0) return std::nullopt;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(file.c_str(), handle, size, block.data())) return std::nullopt;
    void* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\", &fixed, &length) || fixed == nullptr || length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, fixed, sizeof info);
    return info;
}

}  // namespace

int escapeSupport(HDC dc, DWORD escape) {
    return ExtEscape(dc, QUERYESCSUPPORT, sizeof escape, reinterpret_cast<LPCSTR>(&escape), 0, nullptr);
}

std::optional<std::vector<BYTE>> readRenderingSettings(HDC dc) {
    DWORD answer = 0;
    const int size =
        ExtEscape(dc, pscore::PDLESC_GETSETTINGSSIZE, 0, nullptr, sizeof answer, reinterpret_cast<LPSTR>(&answer));
    if (size <= 0) return std::nullopt;
    std::vector<BYTE> blob(static_cast<std::size_t>(size), 0);
    if (ExtEscape(dc, pscore::PDLESC_GETSETTINGS, 0, nullptr, size, reinterpret_cast<LPSTR>(blob.data())) <= 0)
        return std::nullopt;
    return blob;
}

std::optional<BufferLayout> blobLayout(const std::vector<BYTE>& blob) {
    return selfDescribedLayout(blob.data(), blob.size());
}

SettingsView blobView(std::vector<BYTE>& blob) {
    const std::optional<BufferLayout> layout = blobLayout(blob);
    return layout ? SettingsView(blob.data(), *layout) : SettingsView();
}

void fillAppInfo(const SettingsView& settings) {
    constexpr DWORD name = systemCode("szAppName");
    if (!settings.present() || settings.wideLength(name) != 0) return;
    WCHAR path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::u16string program(path, length);
    const std::size_t cut = program.find_last_of(u"\\/:");
    std::u16string file = cut == std::u16string::npos ? program : program.substr(cut + 1);
    if (file.size() > kAppNameMax) file.resize(kAppNameMax);
    settings.writeWide(name, file);
    const std::optional<VS_FIXEDFILEINFO> version = productVersion(program);
    if (!version) return;
    settings.write32(systemCode("iAppVerH"), static_cast<LONG>(version->dwProductVersionMS >> 16));
    settings.write32(systemCode("iAppVerS"), static_cast<LONG>(version->dwProductVersionMS & 0xffff));
    settings.write32(systemCode("iAppVerB"), static_cast<LONG>(version->dwProductVersionLS >> 16));
    settings.write32(systemCode("iAppVerL"), static_cast<LONG>(version->dwProductVersionLS & 0xffff));
}

}  // namespace ds

extern "C" BYTE* dsEscapeReadBlock(HDC dc, LONG* size) noexcept {
    if (size != nullptr) *size = 0;
    try {
        std::optional<std::vector<BYTE>> blob = ds::readRenderingSettings(dc);
        if (!blob) return nullptr;
        auto* block = static_cast<BYTE*>(std::calloc(blob->size(), 1));
        if (block == nullptr) return nullptr;
        std::memcpy(block, blob->data(), blob->size());
        if (size != nullptr) *size = static_cast<LONG>(blob->size());
        return block;
    } catch (...) {
        return nullptr;
    }
}

extern "C" void dsFreeEscapeBlock(BYTE* block) noexcept { std::free(block); }

extern "C" void dsPushAppInfo(HDC dc) noexcept {
    try {
        std::optional<std::vector<BYTE>> blob = ds::readRenderingSettings(dc);
        if (!blob) return;
        const ds::SettingsView settings = ds::blobView(*blob);
        if (!settings.present()) return;
        ds::fillAppInfo(settings);
        ExtEscape(dc, pscore::PDLESC_SETSETTINGS, static_cast<int>(blob->size()),
                  reinterpret_cast<LPCSTR>(blob->data()), 0, nullptr);
    } catch (...) {
        // Out of memory: the rendering side keeps what it has.
    }
}
