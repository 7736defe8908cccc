// The TrueType files embedded in the journal, installed for this process
// only: each is written to a folder of the player's own under the temporary
// folder, named by a font resource file and added to the process's font
// table under its new hidden face name. The shutdown takes them out again
// and removes the folder.
#include "reader/file_access.h"
#include "text/fonts.h"
#include "imposition/gdi_table.h"
#include "reader/journal_reader.h"

#include <dx/temporary_owners.h>
#include <dx/text.h>
#include <journal/records.h>
#include <win/errors.h>
#include <win/files.h>
#include <win/sync.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace player {
namespace {

constexpr int kRemovalPasses = 5;
constexpr int kFolderAttempts = 64;
constexpr BYTE kTrueTypeData = 0x01;

struct EnumSeen {
    bool found = false;
};

int noteFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) {
    reinterpret_cast<EnumSeen*>(seen)->found = true;
    return 0;
}

// A folder no other process has made: created exclusively, under a name
// tried afresh while one exists.
bool makePrivateFolder(PlayerContext& ctx) {
    if (!ctx.fonts.privateFolder.empty()) return true;
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length > MAX_PATH) return false;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        const unsigned number = GetCurrentProcessId() * 2654435761u + counter.fetch_add(1) * 40503u;
        char path[MAX_PATH + 16];
        std::snprintf(path, sizeof path, "%sDXF%08X", temp, number);
        if (std::strlen(path) + 1 >= MAX_PATH - 14) return false;  // room for the files' names
        if (CreateDirectoryA(path, nullptr)) {
            // Marked as this player's: what a killed player leaves here is
            // removed by the next job.
            dx::markTemporaryOwner(dx::ansiToWide(path), GetCurrentProcessId());
            ctx.fonts.privateFolder = path;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

// A new empty file of the private folder.
bool privateFile(PlayerContext& ctx, LPCSTR prefix, std::string& path) {
    char name[MAX_PATH] = {};
    if (!makePrivateFolder(ctx) || GetTempFileNameA(ctx.fonts.privateFolder.c_str(), prefix, 0, name) == 0) return false;
    path = name;
    return true;
}

bool writeFontFile(PlayerContext& ctx, const std::string& path, std::span<const BYTE> bytes) {
    HANDLE file = jpOpenFile(ctx, path.c_str(), true);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = jpWriteExact(file, bytes.data(), static_cast<DWORD>(bytes.size())) == 0;
    jpCloseFile(file);
    return written;
}

// Deletes a file of the entry; its path is forgotten once the file is gone.
bool deleteEntryFile(std::string& path) {
    if (path.empty()) return true;
    if (!jpDeleteFile(path.c_str())) return false;
    path.clear();
    return true;
}

// Reads a record 31 at its offset: the font file after its flag byte.
bool readTrueTypeRecord(PlayerContext& ctx, DWORD offset, std::vector<BYTE>& file) {
    BYTE type = 0;
    DWORD ownOffset = 0, length = 0;
    if (jpSeek(ctx.journal, &ctx, offset, FILE_BEGIN) != 0) return ctx.fail(), false;
    if (!jpReadValue(ctx, type) || !jpReadValue(ctx, ownOffset) || !jpReadValue(ctx, length)) return false;
    if (type != journal::kRecordTrueTypeFile || length == 0) return ctx.fail(), false;
    if (!jpReadBytes(ctx, length, file)) return false;
    if (!(file[0] & kTrueTypeData)) return ctx.fail(), false;
    file.erase(file.begin());
    return true;
}

bool install(PlayerContext& ctx, DWORD offset, LOGFONTW& font, InstalledFontFile& entry) {
    std::vector<BYTE> bytes;
    if (!readTrueTypeRecord(ctx, offset, bytes)) return false;
    std::u16string fullName;
    // A file whose names cannot be made unique is not installed: its face
    // could stand for another font of this process.
    if (!jpRenameFace(ctx, font, bytes, &fullName)) return false;
    entry.face = font.lfFaceName;
    std::string fontPath, resourcePath;
    if (!privateFile(ctx, "TTR", fontPath)) return ctx.fail(), false;
    entry.trueTypePath = fontPath;
    if (!privateFile(ctx, "FOR", resourcePath)) return ctx.fail(), false;
    entry.resourcePath = resourcePath;
    if (!writeFontFile(ctx, fontPath, bytes)) return ctx.fail(), false;
    // The name was reserved by an empty file; the resource call makes it anew.
    if (!jpDeleteFile(resourcePath.c_str()) ||
        !CreateScalableFontResourceA(1, resourcePath.c_str(), fontPath.c_str(), nullptr) ||
        AddFontResourceA(resourcePath.c_str()) <= 0)
        return false;
    entry.installed = true;
    entry.fullName = fullName;
    return true;
}

}  // namespace

// A face name is taken by any font of the printer DC and by any file this
// player installed or tried to.
bool jpRenameFace(PlayerContext& ctx, LOGFONTW& font, std::span<BYTE> fontData, std::u16string* fullName) {
    const auto taken = [&](std::u16string_view candidate) {
        std::u16string name(candidate);
        EnumSeen seen;
        ctx.gdi->enumFonts(ctx.printerDC, name.c_str(), noteFont, reinterpret_cast<LPARAM>(&seen));
        if (seen.found) return true;
        bool installed = false;
        jpObjectWalk(ctx, kObjectFontFile, [&](const ObjectDef& entry) {
            installed = static_cast<const InstalledFontFile&>(entry).face == name;
            return !installed;
        });
        return installed;
    };
    std::u16string face;
    if (!jpRewriteFaceName(fontData, taken, face, fullName)) return false;
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return true;
}

bool jpInstallTrueTypeFile(PlayerContext& ctx, DWORD recordOffset, LOGFONTW& font, InstalledFontFile& entry) {
    const std::int64_t position = jpTell(ctx.journal, &ctx);
    if (position < 0) return ctx.fail(), false;
    const bool installed = install(ctx, recordOffset, font, entry);
    if (!installed) {
        deleteEntryFile(entry.resourcePath);
        deleteEntryFile(entry.trueTypePath);
    }
    if (jpSeek(ctx.journal, &ctx, position, FILE_BEGIN) != 0) ctx.fail();
    return installed;
}

void jpRemoveInstalledFonts(PlayerContext& ctx) {
    for (int pass = 0; pass < kRemovalPasses; ++pass) {
        bool failed = false;
        jpObjectWalk(ctx, kObjectFontFile, [&](ObjectDef& def) {
            auto& entry = static_cast<InstalledFontFile&>(def);
            if (entry.installed && !entry.resourcePath.empty()) {
                RemoveFontResourceA(entry.resourcePath.c_str());
                entry.installed = false;
            }
            failed |= !deleteEntryFile(entry.resourcePath);
            failed |= !deleteEntryFile(entry.trueTypePath);
            return true;
        });
        if (!ctx.fonts.privateFolder.empty()) {
            if (RemoveDirectoryA(ctx.fonts.privateFolder.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND ||
                GetLastError() == ERROR_PATH_NOT_FOUND) {
                dx::dropTemporaryOwner(dx::ansiToWide(ctx.fonts.privateFolder), 0);
                ctx.fonts.privateFolder.clear();
            }
            else
                failed = true;
        }
        if (!failed) break;
    }
}

}  // namespace player
