// The machine's font catalogue through fontconfig.
#include "font_catalogue.h"

#include "dx/text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace dx::gdi {
namespace {

// fontconfig's configuration, loaded once for the process; null when it cannot be.
FcConfig* configuration() {
    // The initialiser runs once even when several threads arrive together, and a failure is
    // remembered like a success: later calls return null without trying again. The configuration
    // stays fontconfig's own, so callers do not destroy it.
    static FcConfig* config = [] { return FcInit() ? FcConfigGetCurrent() : nullptr; }();
    return config;
}

std::mutex& catalogueLock() {
    // One lock covers the loading of the configuration and the queries made of it; each function
    // here that calls configuration() takes it first.
    static std::mutex lock;
    return lock;
}

struct PatternFree {
    // These small deleters let unique_ptr free fontconfig's objects on each early return;
    // unique_ptr does not call them for null.
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetFree {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct StrListFree {
    void operator()(FcStrList* l) const { FcStrListDone(l); }
};

void appendAll(std::vector<std::string>& to, FcStrList* list) {
    // Takes over the list and ends it on return. The strings belong to the list, so they are
    // copied out before that.
    std::unique_ptr<FcStrList, StrListFree> owned(list);
    if (!owned) return;
    while (FcChar8* s = FcStrListNext(owned.get())) to.emplace_back(reinterpret_cast<const char*>(s));
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one give the same result, which lets userPaths fall back to
    // the default folders for both.
    return value ? value : "";
}

// The user's own configuration and font folders, by fontconfig's defaults.
std::vector<std::string> userPaths() {
    const std::string home = environmentValue("HOME");
    std::string config = environmentValue("XDG_CONFIG_HOME"), data = environmentValue("XDG_DATA_HOME");
    // With HOME=/home/u and no XDG_CONFIG_HOME the base is /home/u/.config, and one path listed
    // below is /home/u/.config/fontconfig/fonts.conf. Without HOME or the XDG variables the result
    // is empty. No path is tested for existence, so a missing one is listed too.
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (data.empty() && !home.empty()) data = home + "/.local/share";
    std::vector<std::string> paths;
    if (!config.empty()) {
        for (const char* p : {"", "/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) paths.push_back(config + p);
    }
    if (!data.empty()) {
        for (const char* p : {"", "/fonts"}) paths.push_back(data + p);
    }
    if (!home.empty()) {
        for (const char* p : {"/.fonts", "/.fonts.conf", "/.fonts.conf.d"}) paths.push_back(home + p);
    }
    return paths;
}

}  // namespace

std::vector<std::string> catalogueFontFiles() {
    std::vector<std::string> files;
    std::lock_guard guard(catalogueLock());
    FcConfig* config = configuration();
    if (!config) return files;
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    // Names the properties the listed patterns carry; FC_FILE must be among them for the lookup
    // below to find a path. The null ends the argument list.
    std::unique_ptr<FcObjectSet, ObjectSetFree> objects(FcObjectSetBuild(FC_FILE, FC_FONTFORMAT, nullptr));
    if (!pattern || !objects) return files;
    FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    std::unique_ptr<FcFontSet, FontSetFree> set(FcFontList(config, pattern.get(), objects.get()));
    if (!set) return files;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        // The string belongs to the pattern in the set, so it is copied before the set is freed.
        // An entry without a path is passed over.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file) {
            files.emplace_back(reinterpret_cast<const char*>(file));
        }
    }
    std::sort(files.begin(), files.end());
    // unique removes only neighbouring duplicates, so the sort has to come first.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

std::vector<std::string> catalogueWatchedPaths() {
    std::vector<std::string> paths;
    std::lock_guard guard(catalogueLock());
    FcConfig* config = configuration();
    if (!config) return paths;
    appendAll(paths, FcConfigGetConfigFiles(config));
    appendAll(paths, FcConfigGetConfigDirs(config));
    appendAll(paths, FcConfigGetFontDirs(config));
    for (std::string& p : userPaths()) paths.push_back(std::move(p));
    // The three lists and the user's paths can overlap; sorting and removing repeats leaves one
    // entry for each path, in an order that does not depend on where it came from.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::string catalogueKey() {
    std::string key = "fontconfig " + std::to_string(FcGetVersion());
    // Each variable adds a line, NAME=value, with nothing after the sign when it is unset. A
    // change to the names or their order changes the key, so it would no longer equal one stored
    // earlier.
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        key += std::string("\n") + name + "=" + environmentValue(name);
    return key;
}

std::vector<std::u16string> catalogueStandIns(std::u16string_view family) {
    std::vector<std::u16string> out;
    const std::string name = utf16ToUtf8(family);
    if (name.empty()) return out;
    std::lock_guard guard(catalogueLock());
    FcConfig* config = configuration();
    if (!config) return out;
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    if (!pattern) return out;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Runs the configuration's match rules over a pattern that holds just the asked name; they add
    // aliases to its family list, each with a binding. The iterator is taken only afterwards,
    // because this step edits the pattern.
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern)) return out;
    FcPatternIter it;
    if (!FcPatternFindIter(pattern.get(), &it, FC_FAMILY)) return out;
    // The aliases bound as strongly as the name itself are the families
    // that stand in for it; the weak ones are the catalogue's general
    // preferences (its default sans-serif), which the font mapper's own
    // pitch and family rule decides instead.
    const int count = FcPatternIterValueCount(pattern.get(), &it);
    for (int i = 0; i < count; ++i) {
        FcValue value{};
        FcValueBinding binding = FcValueBindingWeak;
        if (FcPatternIterGetValue(pattern.get(), &it, i, &value, &binding) != FcResultMatch) continue;
        // The value points into the pattern and is not freed here. If the rules turn a name A into
        // A, B (strong) and C (weak), the result is B: C stops here, and A at the comparison with
        // the asked family below.
        if (value.type != FcTypeString || binding == FcValueBindingWeak) continue;
        std::u16string wide = utf8ToUtf16(reinterpret_cast<const char*>(value.u.s));
        if (equalsNoCase(wide, family) || std::find(out.begin(), out.end(), wide) != out.end()) continue;
        out.push_back(std::move(wide));
    }
    return out;
}

}  // namespace dx::gdi
