// The package's twenty printer drivers and printers: one of each per model,
// named after it, every driver sharing the package's files.
#pragma once

#include <string>
#include <vector>

namespace dorvax {

struct PrinterSetup {
    std::u16string name;  // the model's name: the driver's and the printer's
    std::u16string port;  // the file the printer writes to
};

// Every model's printer, in the model table's order.
std::vector<PrinterSetup> packagePrinters();
// The model table's index of the printer named so; -1 when no model is.
int packageModelIndex(const std::u16string& printer);

// The driver directory's dependent files in the order the device
// capabilities give them (every name of the dependent-file table).
std::vector<std::u16string> packageDependentFiles();

// The files the model table names (the dependent files and the help file)
// that the driver directory lacks: the package does not ship them yet.
std::vector<std::u16string> missingPackageFiles();

// Installs the drivers and printers that are missing or differ; answers
// false with `error` set on the first failure. `changed` tells whether
// anything was written. A driver names only the files the driver directory
// holds: those of missingPackageFiles() are left out.
bool installPrinters(bool& changed, std::string& error);

// "printer  driver  port" lines, sorted by printer.
bool listPrinters(std::vector<std::string>& lines, std::string& error);

}  // namespace dorvax
