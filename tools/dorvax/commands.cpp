/*
 * Carries out the tool's install and listing commands and hands printing and sheets to functions
 * defined elsewhere. The dispatcher turns arguments into a copy of the options, and each command
 * it runs here returns an exit status, with failures passed up as text and printed once. A command
 * first selects the machine root, which is process-wide state in dx; the host directories and the
 * registry store are used only after that. Installing then goes from store checks to file copies
 * driven by the manifest, and ends with the printers.
 */
#include "commands.h"
#include "error_text.h"
#include <dorvax/package_printers.h>

#include <dx/paths.h>
#include <dx/registry.h>
#include <dx/text.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace dorvax {
namespace {

// Uses the running executable's own location, so the package is found whatever the working
// directory is. If the link cannot be read, "." stands in for it.
fs::path programDirectory() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path(".") : self.parent_path();
}

// The build tree lays the tool in bin/, the deliverables in package/, the
// platform libraries in lib/ and the manifest beside them.
struct PackageSource {
    fs::path packageDir, libDir, manifest;
};

PackageSource packageSource() {
    // One level above the program's directory: /build/bin/dorvax gives /build/bin, then /build, so
    // the package is /build/package.
    fs::path top = programDirectory().parent_path();
    return {top / "package", top / "lib", top / "package-manifest.txt"};
}

}  // namespace

bool selectMachineRoot(const Options& options, bool create, std::string& error) {
    std::string root = options.root;
    // The option wins over the environment, which is read only when the option is empty.
    if (root.empty() && std::getenv("DORVAX_ROOT")) root = std::getenv("DORVAX_ROOT");
    if (root.empty()) {
        error = "no machine root: give --root DIR or set DORVAX_ROOT";
        return false;
    }
    std::error_code ec;
    if (create) {
        // An existing directory is no error here, so installing again into the same root passes.
        fs::create_directories(root, ec);
        if (ec) {
            error = "cannot create the machine root " + root + ": " + ec.message();
            return false;
        }
    } else if (!fs::is_regular_file(fs::path(root) / "registry.db", ec)) {
        // A mistyped root is refused, never made into an empty machine.
        error = quotedValue(root) + " holds no installed package ('dorvax install --root " + root + "' installs one)";
        return false;
    }
    // Made absolute so that a later change of working directory cannot move the root. The
    // normalising is textual: /srv/a/../m becomes /srv/m without resolving symbolic links.
    fs::path absolute = fs::absolute(root, ec);
    dx::setMachineRoot(absolute.lexically_normal().string());
    return true;
}

namespace {

bool selectRoot(const Options& options, std::string& error) { return selectMachineRoot(options, false, error); }

// The path must be one that dx::hostPath can map, because the result is dereferenced unchecked.
// The callers here pass dx's directory constants.
fs::path hostDirectory(std::u16string_view windowsPath) { return *dx::hostPath(windowsPath); }

// Copies a file only when it differs, through a new file renamed over the old,
// so that an interrupted install never leaves a half-written module. False
// with the reason (the system's words for what failed) in `why`.
bool installFile(const fs::path& from, const fs::path& toDir, bool& changed, std::string& why) {
    std::error_code ec;
    // Names inside the machine root are stored in lower case.
    std::string name = dx::utf16ToUtf8(dx::toLower(dx::utf8ToUtf16(from.filename().string())));
    fs::path target = toDir / name;
    // Comparing sizes first is cheap and also guards the byte comparison below, which takes its
    // end from the first file alone and needs the second to be as long.
    if (fs::exists(target, ec) && fs::file_size(target, ec) == fs::file_size(from, ec)) {
        std::ifstream a(from, std::ios::binary), b(target, std::ios::binary);
        if (std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b))) return true;
    }
    // The new file sits in the target's own directory, so the rename stays within one file system
    // and replaces the old name in one step.
    fs::path temporary = toDir / (name + ".new");
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        // The message is taken before the clean-up, because remove overwrites ec.
        why = ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        why = ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    // Set but never cleared here, so one flag passed through many calls tells whether any file was
    // replaced.
    changed = true;
    return true;
}

// Whether the registry store opens, as every registry call checks it.
LONG storeStatus() {
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM", 0, KEY_READ, &key);
    if (status == ERROR_SUCCESS) RegCloseKey(key);
    // A missing key still means the store could be opened and searched, as in a store with nothing
    // in it yet, so it counts as sound.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

// install --repair: a damaged registry store (with its log) is renamed to
// registry.db.damaged-<time>, kept for whoever wants to look into it, and
// the install that follows starts a new one. A sound store stays.
bool setDamagedStoreAside(std::string& error) {
    LONG status = storeStatus();
    if (status == ERROR_SUCCESS) {
        std::printf("the registry store %s is sound\n", dx::registryDatabasePath().c_str());
        return true;
    }
    // Only corruption justifies moving the store. Any other failure is reported and the store
    // stays where it is.
    if (status != ERROR_REGISTRY_CORRUPT) {
        error = describeError("cannot check the registry store", static_cast<DWORD>(status));
        return false;
    }
    std::string store = dx::registryDatabasePath();
    std::string kept = store + ".damaged-" + std::to_string(std::time(nullptr));
    std::error_code ec;
    fs::rename(store, kept, ec);
    if (ec) {
        error = "cannot move the damaged registry store " + store + " aside: " + ec.message();
        return false;
    }
    // SQLite finds these companion files by the database's name, so they take the same new name:
    // registry.db-wal becomes registry.db.damaged-1700000000-wal. Left behind, they would lie
    // beside the new store under its name.
    for (const char* part : {"-wal", "-shm"}) {
        if (!fs::exists(store + part, ec)) continue;
        fs::rename(store + part, kept + part, ec);
        if (ec) {
            error = "cannot move " + store + part + " aside: " + ec.message();
            return false;
        }
    }
    std::printf("kept the damaged registry store as %s\n", kept.c_str());
    return true;
}

}  // namespace

bool storeTakesWrites(std::string& error) {
    dx::RegistryTransaction probe;  // begins a write and ends it unwritten
    if (probe.status() == ERROR_SUCCESS) return true;
    error = describeError("cannot write the registry store", static_cast<DWORD>(probe.status()));
    return false;
}

// The manifest is read afresh on each call as pairs of words separated by white space. One that
// cannot be opened yields no pairs, so the answer is false.
bool packageShips(const std::string& fileName) {
    std::ifstream manifest(packageSource().manifest);
    std::string kind, name;
    while (manifest >> kind >> name)
        if (kind == "package" && dx::equalsNoCase(dx::utf8ToUtf16(name), dx::utf8ToUtf16(fileName))) return true;
    return false;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "dorvax: %s\n", message.c_str());
    return 1;
}

int run(const std::string& command, const std::vector<std::string>& args, const Options& options) {
    // These two parse their own arguments, so they must branch off before the loop below, which
    // rejects everything but the root and repair options.
    if (command == "print") return print(args, options);
    if (command == "sheet") return sheet(args, options);
    Options effective = options;
    for (size_t i = 0; i < args.size(); ++i) {
        // The value is consumed together with its option and replaces a root given earlier. A
        // trailing --root with no value fails the bounds test and is reported as unexpected.
        if (args[i] == "--root" && i + 1 < args.size()) effective.root = args[++i];
        else if (args[i] == "--repair" && command == "install") effective.repair = true;
        else return fail("unexpected argument " + quotedValue(args[i]) + " for " + command);
    }
    if (command == "install") return install(effective);
    if (command == "files") return listFiles(effective);
    if (command == "printers") return listPrinters(effective);
    return fail("unknown command " + quotedValue(command) + " (see dorvax --help)");
}

int install(const Options& options) {
    std::string error;
    if (!selectMachineRoot(options, true, error)) return fail(error);
    // Repair has to come before the write probe, which a damaged store would fail. The probe in
    // turn comes before any file is copied.
    if (options.repair && !setDamagedStoreAside(error)) return fail(error);
    if (!storeTakesWrites(error)) return fail(error);
    PackageSource source = packageSource();
    std::ifstream manifest(source.manifest);
    if (!manifest) return fail("cannot read " + source.manifest.string());
    fs::path driverDir = hostDirectory(dx::kDriverDirectory);
    fs::path systemDir = hostDirectory(dx::kSystemDirectory);
    std::error_code ec;
    for (const fs::path& dir : {driverDir, systemDir, hostDirectory(dx::kTempDirectory)}) {
        fs::create_directories(dir, ec);
        if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
    }
    std::string kind, name;
    bool changed = false;
    while (manifest >> kind >> name) {
        // Every kind other than "package" is taken from the library directory and goes into the
        // system directory.
        fs::path from = (kind == "package" ? source.packageDir : source.libDir) / name;
        fs::path to = kind == "package" ? driverDir : systemDir;
        std::string why;
        // Stops at the first failure and leaves the files already copied. A later run skips those
        // that are identical and carries on with the rest.
        if (!installFile(from, to, changed, why))
            return fail("cannot install " + from.string() + " into " + to.string() + ": " + why);
    }
    if (!installPrinters(changed, error)) return fail(error);
    std::printf("%s %s\n", changed ? "installed into" : "up to date:", dx::machineRoot().c_str());
    // Files still missing are only listed; the exit status stays 0.
    for (const auto& file : missingPackageFiles())
        std::printf("not in the package yet: %s\n", dx::utf16ToUtf8(file).c_str());
    return 0;
}

int listPrinters(const Options& options) {
    std::string error;
    if (!selectRoot(options, error)) return fail(error);
    std::vector<std::string> lines;
    // The two-argument overload collects the lines first, so a failure prints only the error and
    // no partial list.
    if (!dorvax::listPrinters(lines, error)) return fail(error);
    for (const auto& line : lines) std::printf("%s\n", line.c_str());
    return 0;
}

int listFiles(const Options& options) {
    std::string error;
    if (!selectRoot(options, error)) return fail(error);
    for (std::u16string_view dir : {dx::kDriverDirectory, dx::kSystemDirectory}) {
        fs::path host = hostDirectory(dir);
        std::error_code ec;
        // A directory that does not exist is passed over without an error.
        if (!fs::is_directory(host, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(host))
            if (entry.is_regular_file()) files.push_back(entry.path());
        // Directory iteration has no specified order, so sorting keeps the listing the same from
        // run to run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            std::printf("%s\\%s  %ju bytes\n", dx::utf16ToUtf8(dir).c_str(), f.filename().c_str(), static_cast<uintmax_t>(fs::file_size(f)));
    }
    return 0;
}

}  // namespace dorvax
