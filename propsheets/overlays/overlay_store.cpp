// The form overlay store: the printer's overlay list and default directory
// in printer data, overlay files (title, size, whether the store knows
// them) and the "Downloading" jobs that carry overlay operations.
#include "overlay_store.h"

#include "items/model_items.h"

#include <dx/paths.h>
#include <dx/text.h>
#include <pscore/private_escapes.h>
#include <render/private_escapes.h>
#include <settings/macro_info.h>
#include <settings/model.h>
#include <settings/setting_codes.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/handleapi.h>
#include <win/memory.h>
#include <win/spooler.h>
#include <win/strings.h>

#include <algorithm>
#include <cstring>

namespace ps {
namespace {

constexpr char16_t kMacroInfo[] = u"MacroInfo";
constexpr char16_t kMacroData[] = u"MacroData";
constexpr char16_t kDefaultDir[] = u"MacroDefaultDir";
// The list is per-printer data any user can change: larger ones are not read.
constexpr DWORD kMaxListBytes = 1 << 20;
constexpr DWORD kPathChars = 259;
constexpr BYTE kTitleHead[] = {0x1B, '%', '0', 'B', 'C', 'O', 'M'};
constexpr DWORD kTitleBytes = 512;

// Counts the OwnOverlayJob marks alive on this thread. Being thread_local, a "Downloading" job
// started on one thread does not let a StartDoc running on another thread keep its overlay
// operation.
thread_local int ownOverlayJobs = 0;

// Reads one value under "MacroInfo" in two calls. The first passes no buffer and learns the size,
// the second fetches the bytes. A missing, empty or oversized value gives none, and so does one
// that grew between the calls, because the second call then no longer returns ERROR_SUCCESS.
std::optional<std::vector<BYTE>> printerValue(HANDLE printer, const char16_t* name, DWORD limit) {
    DWORD type = 0, needed = 0;
    const DWORD asked = GetPrinterDataExW(printer, kMacroInfo, name, &type, nullptr, 0, &needed);
    if ((asked != ERROR_MORE_DATA && asked != ERROR_SUCCESS) || needed == 0 || needed > limit) return std::nullopt;
    std::vector<BYTE> data(needed, 0);
    if (GetPrinterDataExW(printer, kMacroInfo, name, &type, data.data(), needed, &needed) != ERROR_SUCCESS)
        return std::nullopt;
    // The value may have shrunk since its size was asked, so the zero bytes behind the new end are
    // cut off. The min keeps the resize from growing the buffer.
    data.resize(std::min<std::size_t>(needed, data.size()));
    return data;
}

// Scope guard for the thread's counter. It cannot be copied, since a copy would be counted down
// without having been counted up and would end the mark too early.
struct OwnOverlayJob {
    OwnOverlayJob() { ++ownOverlayJobs; }
    ~OwnOverlayJob() { --ownOverlayJobs; }
    OwnOverlayJob(const OwnOverlayJob&) = delete;
    OwnOverlayJob& operator=(const OwnOverlayJob&) = delete;
};

}  // namespace

const ds::MacroModelRecord* macroSupport(const ds::HostObject& host) noexcept {
    if (host.pModelRecord == nullptr) return nullptr;
    const ds::MacroModelRecord* r = host.pModelRecord->pMacroSupport;
    // A record without entries counts as no support, so callers may rely on a non-null result
    // having at least one entry to look at.
    if (r == nullptr || r->entryCount == 0 || r->entries == nullptr) return nullptr;
    return r;
}

LONG piReadMacroList(HANDLE printer, ds::MacroList& list) noexcept {
    try {
        // Emptied before the read, so a caller that passes a filled list does not keep old records
        // when the value is missing or too large.
        list = ds::MacroList();
        std::optional<std::vector<BYTE>> data = printerValue(printer, kMacroData, kMaxListBytes);
        if (!data) return 0;
        list = ds::MacroList(std::move(*data));
        return 1;
    } catch (...) {
        return 0;
    }
}

LONG piWriteMacroList(HANDLE printer, const ds::MacroList& list) noexcept {
    const DWORD set = SetPrinterDataExW(printer, kMacroInfo, kMacroData, REG_BINARY,
                                        const_cast<BYTE*>(list.bytes().data()), list.size());
    // The spooler call returns its error code instead of setting the thread's last error. It is
    // copied there so that callers of this function can use GetLastError after a 0.
    if (set != ERROR_SUCCESS) SetLastError(set);
    return set == ERROR_SUCCESS ? 1 : 0;
}

std::optional<std::u16string> piReadMacroDefaultDir(HANDLE printer) noexcept {
    try {
        std::optional<std::vector<BYTE>> data = printerValue(printer, kDefaultDir, 2 * 32768);
        if (!data) return std::nullopt;
        // Whole characters are taken from the byte count, so an odd last byte is dropped: 7 stored
        // bytes give 3 characters.
        std::u16string text(data->size() / 2, u'\0');
        std::memcpy(text.data(), data->data(), text.size() * 2);
        text.resize(std::min(text.find(u'\0'), std::size_t{kPathChars}));
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

LONG piWriteMacroDefaultDir(HANDLE printer, const std::u16string& directory) noexcept {
    // REG_SZ data is counted in bytes with its terminating NUL: a directory of 8 characters is
    // written as (8 + 1) * 2 = 18 bytes.
    const DWORD bytes = static_cast<DWORD>((directory.size() + 1) * 2);
    const DWORD set = SetPrinterDataExW(printer, kMacroInfo, kDefaultDir, REG_SZ,
                                        reinterpret_cast<BYTE*>(const_cast<char16_t*>(directory.c_str())), bytes);
    if (set != ERROR_SUCCESS) SetLastError(set);
    return set == ERROR_SUCCESS ? 1 : 0;
}

std::u16string overlayFileName(const std::u16string& path) {
    const std::size_t cut = path.find_last_of(u"\\/:");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

std::optional<std::u16string> piMacroFileTitle(const std::u16string& path) noexcept {
    try {
        // Share mode 0 asks for the file exclusively. While another handle has it open the call
        // fails, and the caller gets no title at all rather than the file name.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return std::nullopt;
        BYTE head[sizeof kTitleHead] = {};
        DWORD got = 0;
        std::string title;
        // The title bytes are read only behind a complete, matching head. A file shorter than the
        // 7 head bytes is no error: the title stays empty and the file name is used below.
        if (ReadFile(file, head, sizeof head, &got, nullptr) && got == sizeof head &&
            std::memcmp(head, kTitleHead, sizeof head) == 0) {
            std::vector<BYTE> more(kTitleBytes);
            DWORD read = 0;
            if (ReadFile(file, more.data(), kTitleBytes, &read, nullptr) && read > 0 && more[0] == '"') {
                // The search starts behind the opening quote and stops at the bytes really read,
                // not at the end of the 512-byte buffer. Both quotes stay part of the title.
                const auto end = std::find(more.begin() + 1, more.begin() + read, BYTE{'"'});
                if (end != more.begin() + read) {
                    title.assign(more.begin(), end + 1);
                } else {
                    // No closing quote was read, so the last byte read gives way to one. The 11
                    // bytes "Letterhead with just its opening quote become "Letterhea" with two
                    // quotes, and the final d is lost.
                    more[read - 1] = '"';
                    title.assign(more.begin(), more.begin() + read);
                }
            }
        }
        CloseHandle(file);
        if (title.empty()) {
            const std::size_t cut = path.find_last_of(u'\\');
            return cut == std::u16string::npos ? path : path.substr(cut + 1);
        }
        // The first conversion counts the characters and the second fills them in. The length is
        // passed explicitly, so the result carries no counted NUL; a failed count gives an empty
        // title.
        const int n = MultiByteToWideChar(CP_ACP, 0, title.data(), static_cast<int>(title.size()), nullptr, 0);
        std::u16string wide(static_cast<std::size_t>(std::max(n, 0)), u'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, title.data(), static_cast<int>(title.size()), wide.data(), n);
        return wide;
    } catch (...) {
        return std::nullopt;
    }
}

std::u16string piMacroTitleForClass(const std::u16string& path, INT printerClass) noexcept {
    if (printerClass != 1 && printerClass != 2) return {};
    return piMacroFileTitle(path).value_or(std::u16string());
}

bool overlayStoreKnows(HANDLE printer, LPCWSTR printerName, const std::u16string& path) noexcept {
    try {
        // The path is checked and brought to its canonical form before any comparison. One that
        // fails the check is unknown even if the stored list names it word for word.
        const std::optional<std::u16string> canonical = ds::checkedOverlayPath(printer, path);
        if (!canonical) return false;
        // Known paths are made canonical too and compared without regard to case, so two spellings
        // of one file match. A stored path that has no canonical form matches nothing.
        auto same = [&](const std::u16string& known) {
            const std::optional<std::u16string> c = dx::canonicalWindowsPath(known);
            return c && dx::equalsNoCase(*c, *canonical);
        };
        ds::MacroList list;
        if (printer != nullptr && piReadMacroList(printer, list))
            for (const auto& r : list.records())
                if (same(r.path)) return true;
        // The pending name is a global memory block that the caller has to free. It is looked at
        // after the list, so a file about to be created is known before it has a record.
        LPWSTR pending = piGetMacroCreateName(printerName);
        const bool known = pending != nullptr && pending[0] != 0 && same(std::u16string(pending));
        if (pending != nullptr) GlobalFree(pending);
        return known;
    } catch (...) {
        return false;
    }
}

LONG piSetMacroFileSize(HANDLE printer, LPCWSTR printerName, const ds::SettingsView& settings,
                        const std::u16string& path) noexcept {
    constexpr DWORD kSize = ds::devmodeCode("iMacroFileSize");
    // Comes before the file is touched. For an unknown path nothing is opened and nothing is
    // written, so iMacroFileSize keeps the value it had.
    if (!overlayStoreKnows(printer, printerName, path)) return 0;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return 0;
    LONG size = 0;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER bytes{};
        // The setting is a signed 32-bit value, so larger sizes are held at its maximum: a file of
        // 3,000,000,000 bytes is stored as 2,147,483,647 instead of turning negative.
        if (GetFileSizeEx(file, &bytes)) size = static_cast<LONG>(std::min<LONGLONG>(bytes.QuadPart, 0x7fffffff));
        CloseHandle(file);
    }
    // Also reached when the file could not be opened or measured. Then 0 is written and 0
    // returned, as for an empty file.
    settings.write32(kSize, size);
    return size > 0 ? 1 : 0;
}

LONG piPrintMacroJob(const ds::HostObject& host, LPCWSTR printerName, const BYTE* settings) noexcept {
    const HDC dc = CreateDCW(host.pszDriverFile, printerName, u"", reinterpret_cast<const DEVMODEW*>(settings));
    if (dc == nullptr) return 0;
    DOCINFOW doc{};
    doc.cbSize = 20;
    doc.lpszDocName = u"Downloading";
    {
        // StartDocW brings the driver's own start-of-document code onto this thread, where
        // modeAllowed asks inOwnOverlayJob. The mark has to exist before that call, and the block
        // ends it before the page is started.
        const OwnOverlayJob mark;
        if (StartDocW(dc, &doc) <= 0) {
            DeleteDC(dc);
            return 0;
        }
    }
    StartPage(dc);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    return 1;
}

bool inOwnOverlayJob() noexcept { return ownOverlayJobs > 0; }

std::optional<std::vector<BYTE>> fetchJobSettings(HDC dc) noexcept {
    try {
        DWORD answer = 0;
        // The size is taken from the escape's return value. Zero or less means that the rendering
        // half has no settings for this DC, and nothing is fetched.
        const int size =
            ExtEscape(dc, pscore::PDLESC_GETSETTINGSSIZE, 0, nullptr, sizeof answer, reinterpret_cast<LPSTR>(&answer));
        if (size <= 0) return std::nullopt;
        std::vector<BYTE> blob(static_cast<std::size_t>(size), 0);
        if (ExtEscape(dc, pscore::PDLESC_GETSETTINGS, 0, nullptr, size, reinterpret_cast<LPSTR>(blob.data())) <= 0)
            return std::nullopt;
        return blob;
    } catch (...) {
        return std::nullopt;
    }
}

void sendJobSettingsKeepingOverlay(HDC dc, const std::vector<BYTE>& settings) noexcept {
    const auto* in = reinterpret_cast<LPCSTR>(settings.data());
    const int size = static_cast<int>(settings.size());
    // The new settings go first and the keep-macro escape second, both with the same bytes.
    // Neither result is looked at, so the caller does not learn of a failure.
    ExtEscape(dc, pscore::PDLESC_SETSETTINGS, size, in, 0, nullptr);
    ExtEscape(dc, rk::HOSTESC_KEEPMACRO, size, in, 0, nullptr);
}

std::u16string macroString(const ds::HostObject& host, UINT id, int maxChars) {
    return languageString(host.hLangModule, id, maxChars);
}

}  // namespace ps
