#pragma once

#include <string>
#include <vector>

namespace dorvax {

struct Options {
    std::string root;     // the machine root; empty: $DORVAX_ROOT
    bool repair = false;  // install: a damaged registry store is kept aside and replaced
};

// Runs one command; answers the process exit status. Errors are one line on stderr.
int run(const std::string& command, const std::vector<std::string>& args, const Options& options);

// Commands.
int install(const Options& options);
int listFiles(const Options& options);
int listPrinters(const Options& options);
// print [--printer NAME] [--output FILE] [--set FIELD=VALUE ...]: the sample document.
int print(const std::vector<std::string>& args, const Options& options);
// sheet [--printer NAME] [--properties] [--legacy-look] [--output PREFIX]:
// the printer's preferences (or properties), each page saved as
// PREFIX-page-N.png and each dialog its buttons open as
// PREFIX-PAGE-CAPTION.png, then cancelled; --legacy-look runs them as on a system
// without the extended version query; --all for one printer of each model
// description, with an index; --do STEP ... [--ok | --apply | --cancel]
// uses the sheet by injected input.
int sheet(const std::vector<std::string>& args, const Options& options);

// Selects the machine root of the options, else $DORVAX_ROOT. Only install
// makes a new root; every other command needs one holding an installed
// package. False with a one-line `error` otherwise.
bool selectMachineRoot(const Options& options, bool create, std::string& error);

// Whether the machine root's registry store takes writes now: a store held
// by another writer fails once, after the registry's wait, instead of at
// each of the writes a command makes. False with a one-line `error`.
bool storeTakesWrites(std::string& error);

// Whether the package ships a driver-directory file of this name (any case).
bool packageShips(const std::string& fileName);

// A one-line error, answering exit status 1.
int fail(const std::string& message);

}  // namespace dorvax
