// The font table and the font resource calls.
#include "font_table.h"

#include "catalogue_store.h"
#include "font_catalogue.h"

#include "dx/atomic_file.h"
#include "dx/paths.h"
#include "dx/text.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/handleapi.h"
#include "win/gdi_text.h"
#include "win/sysinfo.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>

namespace dx::gdi {
namespace {

constexpr std::string_view kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr std::string_view kLiberation = "/usr/share/fonts/truetype/liberation2/";
constexpr std::string_view kResourceMarker = "DXFONTRES 1\n";

// A whole host file in one read; none when it cannot be read.
std::optional<std::vector<BYTE>> readHostFile(const std::string& host) {
    std::ifstream in(host, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
    return bytes;
}

void debugLine(const std::string& utf8) { OutputDebugStringW(utf8ToUtf16(utf8 + "\n").c_str()); }

bool isRegularFile(const std::string& host) {
    struct stat st{};
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct AddedFile {
    std::u16string key;  // the canonical Windows path, lower case
    int count = 0;
    bool enumerable = true;
    FaceList faces;
    pid_t owner = 0;  // a forked child inherits the table but not the fonts
};

bool ownFile(const AddedFile& file) { return file.owner == ::getpid(); }

std::atomic<unsigned> g_generation{1};

struct Table {
    std::mutex lock;
    bool systemLoaded = false;
    FaceList system;
    bool rootLoaded = false;
    FaceList root;
    std::vector<AddedFile> added;
    // The lists handed out (all faces, the enumerable ones), made on first
    // use after any change and by the process that made them: a forked
    // child does not list its parent's own files.
    std::shared_ptr<const FaceList> listed[2];
    pid_t listedBy = 0;

    void changed() {
        listed[0].reset();
        listed[1].reset();
        ++g_generation;
    }
};

Table& table() {
    static Table* t = [] {
        auto* made = new Table;
        // A new machine root has other font files and a process of its own.
        onMachineRootChange([made] {
            std::lock_guard guard(made->lock);
            made->rootLoaded = false;
            made->root.clear();
            made->added.clear();
            made->changed();
        });
        return made;
    }();
    return *t;
}

void append(FaceList& to, const FaceList& from) { to.insert(to.end(), from.begin(), from.end()); }

// A font file of the machine's, mapped; a file that cannot be read or is
// no TrueType font is skipped, saying so in the debug text.
FaceList loadHost(const std::string& host, const std::u16string& name) {
    int error = 0;
    FaceList faces = loadFontFile(host, name, error);
    if (error) {
        debugLine("font table: " + host + " cannot be read (" + std::strerror(error) + "), skipped");
    } else if (faces.empty()) {
        debugLine("font table: " + host + " is not a TrueType font file, skipped");
    }
    return faces;
}

bool fontFileName(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.size() > 4 && (lower.ends_with(".ttf") || lower.ends_with(".ttc"));
}

// The root's C:\WINDOWS\Fonts, in name order.
FaceList loadRootFonts() {
    FaceList faces;
    std::u16string dir = std::u16string(kWindowsDirectory) + u"\\Fonts";
    auto host = hostPath(dir);
    if (!host) return faces;
    DIR* d = ::opendir(host->c_str());
    if (!d) return faces;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        if (fontFileName(e->d_name)) names.push_back(e->d_name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& n : names) append(faces, loadHost(*host + "/" + n, dir + u"\\" + utf8ToUtf16(n)));
    return faces;
}

// A name as AddFontResource takes it: a bare file name is looked for in the
// fonts directory first, anything else is a path.
std::optional<std::u16string> resolveName(std::u16string_view name) {
    if (name.empty()) return std::nullopt;
    bool bare = name.find_first_of(u"\\/:") == std::u16string_view::npos;
    if (bare) {
        std::u16string inFonts = std::u16string(kWindowsDirectory) + u"\\Fonts\\" + std::u16string(name);
        if (auto host = hostPath(inFonts); host && isRegularFile(*host)) return inFonts;
    }
    return canonicalWindowsPath(name);
}

// What a font resource file names, or the file itself.
struct Resolved {
    std::u16string path;
    bool hidden = false;
};

std::optional<Resolved> followResource(const std::u16string& path, const std::vector<BYTE>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!text.starts_with(kResourceMarker)) return Resolved{path, false};
    text.remove_prefix(kResourceMarker.size());
    size_t eol = text.find('\n');
    if (eol == std::string_view::npos || eol != 1 || (text[0] != '0' && text[0] != '1')) return std::nullopt;
    bool hidden = text[0] == '1';
    std::string_view target = text.substr(2);
    if (target.ends_with('\n')) target.remove_suffix(1);
    auto canonical = canonicalWindowsPath(utf8ToUtf16(target));
    if (!canonical) return std::nullopt;
    return Resolved{*canonical, hidden};
}

FaceList loadAdded(const std::u16string& path, bool& hidden) {
    auto host = hostPath(path);
    if (!host || !isRegularFile(*host)) return {};
    auto bytes = readHostFile(*host);
    if (!bytes) return {};
    auto resolved = followResource(path, *bytes);
    if (!resolved) return {};
    hidden = resolved->hidden;
    if (resolved->path == path) return loadFontFile(std::move(*bytes), path);
    auto target = hostPath(resolved->path);
    return target && isRegularFile(*target) ? loadHost(*target, resolved->path) : FaceList{};
}

// The package's own files first, in their order, then the rest of the
// machine's TrueType files as its catalogue lists them. The package's
// families (DejaVu, Liberation) come from its own files alone: a document
// set in them prints the same on every machine, whatever other styles of
// them a machine has installed besides (fonts-dejavu-extra's obliques).
// Each file loaded goes into `stored` as the table keeps it.
FaceList loadMachineFonts(StoredCatalogue& stored) {
    FaceList faces;
    auto load = [&](const std::string& host, bool own, const std::set<std::u16string>& ownFamilies) {
        StoredFontFile file;
        file.host = host;
        file.stamp = stampOf(host);
        const ULONG ids = fontFileIdsUsed(), uniqs = trueTypeUniqsUsed();
        FaceList loaded = loadHost(host, utf8ToUtf16(host));
        file.usedFileId = fontFileIdsUsed() != ids;
        file.uniqsUsed = trueTypeUniqsUsed() - uniqs;
        file.faceCount = static_cast<std::uint32_t>(loaded.size());
        for (auto& f : loaded) {
            if (!own && ownFamilies.contains(toLower(f->family))) continue;
            file.faces.push_back(*f);
            file.faces.back().file = nullptr;
            faces.push_back(std::move(f));
        }
        // A file that changed while it loaded is described as it is now by the next process.
        if (stampOf(host) != file.stamp) stored.key.clear();
        stored.files.push_back(std::move(file));
    };
    const std::vector<std::string>& own = systemFontFiles();
    for (const auto& host : own) load(host, true, {});
    std::set<std::u16string> ownFamilies;
    for (const auto& f : faces) ownFamilies.insert(toLower(f->family));
    for (const auto& host : catalogueFontFiles()) {
        if (std::find(own.begin(), own.end(), host) == own.end()) load(host, false, ownFamilies);
    }
    return faces;
}

// The stored catalogue in the machine root; none without a root.
std::string storedCataloguePath() {
    const std::string root = machineRoot();
    return root.empty() ? std::string() : root + "/fontcatalogue.bin";
}

// What else a stored catalogue is good for: fontconfig's environment, the
// font engine's own version and the package's own files.
std::string storedKey() {
    std::string key = catalogueKey() + "\n" + fontEngineVersion();
    for (const auto& host : systemFontFiles()) key += "\n" + host;
    return key;
}

// The faces a stored catalogue describes, their files opened on first use;
// they use up ids as loading the files would have.
FaceList storedFaces(const StoredCatalogue& stored) {
    FaceList faces;
    for (const StoredFontFile& file : stored.files) {
        std::shared_ptr<FontFile> deferred;
        if (file.usedFileId) {
            deferred = deferredFontFile(file.host, utf8ToUtf16(file.host), file.stamp, file.faceCount);
            deferred->id = takeFontFileId();
        }
        std::vector<ULONG> uniqs;
        for (std::uint32_t i = 0; i < file.uniqsUsed; ++i) uniqs.push_back(takeTrueTypeUniq());
        for (const FontFace& described : file.faces) {
            auto face = std::make_shared<FontFace>(described);
            face->file = deferred;
            face->ttUniq = uniqs[static_cast<size_t>(described.index)];
            faces.push_back(std::move(face));
        }
    }
    return faces;
}

std::optional<StoredCatalogue> readStoredCatalogue(const std::string& path, const std::string& key) {
    if (path.empty()) return std::nullopt;
    auto bytes = readHostFile(path);
    if (!bytes) return std::nullopt;
    auto stored = parseCatalogue(*bytes);
    if (!stored || stored->key != key || !catalogueCurrent(*stored)) return std::nullopt;
    return stored;
}

}  // namespace

FaceList machineFontFaces() {
    const std::string path = storedCataloguePath();
    const std::string key = storedKey();
    if (auto stored = readStoredCatalogue(path, key)) return storedFaces(*stored);
    StoredCatalogue stored;
    stored.key = key;
    for (const std::string& watched : catalogueWatchedPaths()) stored.watched.emplace_back(watched, stampOf(watched));
    FaceList faces = loadMachineFonts(stored);
    if (!path.empty() && !stored.key.empty() && !replaceFileContents(path, catalogueBytes(stored)))
        debugLine("font table: the font catalogue could not be stored in " + path);
    return faces;
}

unsigned fontTableGeneration() { return g_generation; }

const std::vector<std::string>& systemFontFiles() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        for (const char* n : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf",
                              "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"}) {
            out.push_back(std::string(kDejaVu) + n);
        }
        for (const char* family : {"Sans", "Serif", "Mono"}) {
            for (const char* style : {"Regular", "Bold", "Italic", "BoldItalic"}) {
                out.push_back(std::string(kLiberation) + "Liberation" + family + "-" + style + ".ttf");
            }
        }
        return out;
    }();
    return files;
}

std::shared_ptr<const FaceList> fontTableFaces(bool enumerableOnly) {
    Table& t = table();
    std::lock_guard guard(t.lock);
    if (!t.systemLoaded) {
        t.system = machineFontFaces();
        t.systemLoaded = true;
    }
    if (!t.rootLoaded) {
        t.root = loadRootFonts();
        t.rootLoaded = true;
    }
    if (t.listedBy != ::getpid()) {
        t.listed[0].reset();
        t.listed[1].reset();
        t.listedBy = ::getpid();
    }
    std::shared_ptr<const FaceList>& listed = t.listed[enumerableOnly ? 1 : 0];
    if (!listed) {
        FaceList faces = t.system;
        append(faces, t.root);
        for (const auto& file : t.added) {
            if (ownFile(file) && (!enumerableOnly || file.enumerable)) append(faces, file.faces);
        }
        listed = std::make_shared<const FaceList>(std::move(faces));
    }
    return listed;
}

int fontTableAdd(std::u16string_view name, DWORD flags) {
    auto path = resolveName(name);
    if (!path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::u16string key = toLower(*path);
    Table& t = table();
    {
        std::lock_guard guard(t.lock);
        for (auto& file : t.added) {
            if (file.key != key || !ownFile(file)) continue;
            ++file.count;
            return static_cast<int>(file.faces.size());
        }
    }
    bool hidden = false;
    FaceList faces = loadAdded(*path, hidden);
    if (faces.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    std::lock_guard guard(t.lock);
    for (auto& file : t.added) {  // added meanwhile by another thread
        if (file.key != key || !ownFile(file)) continue;
        ++file.count;
        return static_cast<int>(file.faces.size());
    }
    int count = static_cast<int>(faces.size());
    t.changed();
    t.added.push_back(AddedFile{key, 1, !(flags & FR_NOT_ENUM) && !hidden, std::move(faces), ::getpid()});
    return count;
}

bool fontTableRemove(std::u16string_view name) {
    auto path = resolveName(name);
    if (!path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::u16string key = toLower(*path);
    Table& t = table();
    std::lock_guard guard(t.lock);
    auto it = std::find_if(t.added.begin(), t.added.end(), [&](const AddedFile& f) { return f.key == key && ownFile(f); });
    if (it == t.added.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    if (--it->count == 0) {
        t.added.erase(it);
        t.changed();
    }
    return true;
}

std::string scalableResourceText(DWORD hidden, std::u16string_view fontFile) {
    return std::string(kResourceMarker) + (hidden ? "1" : "0") + "\n" + utf16ToUtf8(fontFile) + "\n";
}

}  // namespace dx::gdi

using namespace dx::gdi;

namespace {

std::u16string wide(LPCWSTR s) { return s ? std::u16string(dx::wideView(s)) : std::u16string(); }
std::u16string ansi(LPCSTR s) { return s ? dx::ansiToWide(s) : std::u16string(); }

int addFont(const std::u16string& name, DWORD fl, PVOID reserved) {
    if (name.empty() || reserved) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        return fontTableAdd(name, fl);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

BOOL removeFont(const std::u16string& name) {
    try {
        return fontTableRemove(name) ? TRUE : FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

// A new resource file, made only when none is there, as the call's own
// file write: the bytes are not flushed to disk (a font resource of a job's
// temporary folder is gone with the job). A file that cannot be written
// whole is removed again.
BOOL writeResourceFile(const std::u16string& path, const std::string& text) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD written = 0;
    const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    const DWORD error = GetLastError();
    const bool closed = CloseHandle(file);
    if (whole && closed) return TRUE;
    DeleteFileW(path.c_str());
    SetLastError(whole ? ERROR_WRITE_FAULT : (error ? error : ERROR_WRITE_FAULT));
    return FALSE;
}

// The resource file names a TrueType file that must load; the resource
// file itself must not exist yet.
BOOL createScalable(DWORD hidden, const std::u16string& resource, const std::u16string& file, const std::u16string& dir) {
    if (resource.empty() || file.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        std::u16string fontPath = dir.empty() ? file : dir + (dir.ends_with(u'\\') ? u"" : u"\\") + file;
        auto canonicalFont = dx::canonicalWindowsPath(fontPath);
        auto canonicalResource = dx::canonicalWindowsPath(resource);
        if (!canonicalFont || !canonicalResource) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        auto fontHost = dx::hostPath(*canonicalFont);
        auto resourceHost = dx::hostPath(*canonicalResource);
        if (!fontHost || !resourceHost) return FALSE;
        auto bytes = readHostFile(*fontHost);
        if (!bytes) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        if (loadFontFile(std::move(*bytes), *canonicalFont).empty()) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        return writeResourceFile(*canonicalResource, scalableResourceText(hidden, *canonicalFont));
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

}  // namespace

int AddFontResourceW(LPCWSTR lpFileName) noexcept { return addFont(wide(lpFileName), 0, nullptr); }
int AddFontResourceA(LPCSTR lpFileName) noexcept { return addFont(ansi(lpFileName), 0, nullptr); }
int AddFontResourceExW(LPCWSTR name, DWORD fl, PVOID res) noexcept { return addFont(wide(name), fl, res); }
int AddFontResourceExA(LPCSTR name, DWORD fl, PVOID res) noexcept { return addFont(ansi(name), fl, res); }
BOOL RemoveFontResourceW(LPCWSTR lpFileName) noexcept { return removeFont(wide(lpFileName)); }
BOOL RemoveFontResourceA(LPCSTR lpFileName) noexcept { return removeFont(ansi(lpFileName)); }

BOOL CreateScalableFontResourceW(DWORD fdwHidden, LPCWSTR lpszFont, LPCWSTR lpszFile, LPCWSTR lpszPath) noexcept {
    return createScalable(fdwHidden, wide(lpszFont), wide(lpszFile), wide(lpszPath));
}

BOOL CreateScalableFontResourceA(DWORD fdwHidden, LPCSTR lpszFont, LPCSTR lpszFile, LPCSTR lpszPath) noexcept {
    return createScalable(fdwHidden, ansi(lpszFont), ansi(lpszFile), ansi(lpszPath));
}
