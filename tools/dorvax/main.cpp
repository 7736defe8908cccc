// dorvax: installs the package on a machine root and, as the package grows,
// prints through it.
#include "commands.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes to stdout for --help and to stderr when no command is given. The option names, defaults and
// accepted values in it are plain text tied to nothing, so a change in a command has to be
// repeated here by hand.
const char kUsage[] =
    "usage: dorvax [--root DIR] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  install [--root DIR] [--repair]\n"
    "                         create or update a machine root, install the package's files\n"
    "                         and one printer driver and printer per model; --repair keeps\n"
    "                         a damaged registry store aside and installs afresh\n"
    "  printers               list the printers with their driver and port\n"
    "  files                  list the files installed in the driver and system directories\n"
    "  print [--printer NAME] [--output FILE] [--title TEXT] [--set FIELD=VALUE ...]\n"
    "                         print the sample document on NAME (default \"NORVA VX-T710 PS\")\n"
    "                         into FILE (default job.prn); FIELD is a public DEVMODE field:\n"
    "                         dmOrientation, dmDefaultSource, dmPaperSize, dmPaperWidth,\n"
    "                         dmPaperLength, dmCopies, dmColor, dmDuplex, dmTTOption,\n"
    "                         dmCollate, dmScale; or a job finishing field: iJFOption,\n"
    "                         iMultiImage, iPageLayout, iBorderType, iPrnOrder,\n"
    "                         iScalePosition, iScaleFactor, iPosterOverlap\n"
    "  print ... [--job-control KEY=VALUE,...] [--answer yes|no|cancel]\n"
    "                         answer the job control dialog at StartDoc (keys retention=normal|\n"
    "                         hold|confidential|proof, pin=5 digits, account=5 digits, user,\n"
    "                         job, notify=0|1) and the form overlay questions (default: what\n"
    "                         closing the box gives)\n"
    "  sheet [--printer NAME] [--properties] [--legacy-look] [--output PREFIX]\n"
    "                         show NAME's printing preferences (or printer properties), save\n"
    "                         each page as PREFIX-page-N.png (default prefix \"sheet\"), then\n"
    "                         cancel: nothing changes; --legacy-look shows them as on a system\n"
    "                         without the extended version query, in the core's own look\n"
    "  sheet --all [--properties] [--output DIR]\n"
    "                         the same for one printer of each model description, the\n"
    "                         pictures and an index.html of them in DIR (default \"sheets\")\n"
    "  sheet [--printer NAME] [--properties] [--output PREFIX] --do STEP ... [--ok|--apply|--cancel]\n"
    "                         use the sheet by mouse and keyboard, step by step: page TITLE,\n"
    "                         click ID, check ID, choose ID TEXT, type ID TEXT, key NAME\n"
    "                         (Tab, Enter, Escape, Space, arrows, F1-F12, Shift+ Ctrl+ Alt+),\n"
    "                         zone ID LIST:VALUE (a zone of a picture; the printer picture 1031:\n"
    "                         list 11 the paper source, 12 the output tray, by the setting's\n"
    "                         value: zone 1031 11:4 is tray 2), point ID X,Y (in the control);\n"
    "                         with --output a picture PREFIX-step-N.png after each step; then\n"
    "                         OK (the preferences become the printer's default settings),\n"
    "                         Apply, or Cancel (the default); a step that cannot be done is an\n"
    "                         error and nothing is stored; a step that closes the sheet (key\n"
    "                         Enter, key Escape) is said, and its OK stores as --ok does\n"
    "\n"
    "The machine root is DIR, else $DORVAX_ROOT. Only install makes a new one.\n";

}  // namespace

int main(int argc, char** argv) {
    // A file size limit fails the write that meets it, which is then reported, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The program's own name in argv[0] is left out.
    std::vector<std::string> args(argv + 1, argv + argc);
    dorvax::Options options;
    std::vector<std::string> rest;
    // --root is taken wherever it stands, before or after the command, which is why the usage text
    // shows it in both places. The other words keep their order in rest.
    for (size_t i = 0; i < args.size(); ++i) {
        // Help is answered as soon as it is met, before the command is looked at, so "print
        // --help" shows the usage and prints no document.
        if (args[i] == "--help" || args[i] == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args[i] == "--root") {
            // A --root at the very end has no directory to take; without this check args[++i]
            // would read past the end of the vector.
            if (i + 1 >= args.size()) {
                std::fputs("dorvax: --root needs a directory\n", stderr);
                return 2;
            }
            // The increment steps over the directory, so that it does not land in rest as an
            // argument. A second --root replaces the first.
            options.root = args[++i];
            continue;
        }
        rest.push_back(args[i]);
    }
    // True for an empty command line and for one that holds only --root and its directory. Past
    // this point rest.front() has an element to return.
    if (rest.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Copied out before the erase, which removes the command from rest; run then gets the
    // arguments alone.
    std::string command = rest.front();
    rest.erase(rest.begin());
    return dorvax::run(command, rest, options);
}
