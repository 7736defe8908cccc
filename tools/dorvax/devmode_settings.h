// The public DEVMODE fields `dorvax print --set` changes, checked against
// the model description through the settings core, as the driver merges
// them from an application's DEVMODE.
#pragma once

#include "private_settings.h"

#include <win/devmode.h>

#include <string>
#include <vector>

namespace dorvax {

struct FieldSetting {
    std::string field;  // dmOrientation, dmPaperSize, ...
    LONG value;
};

// "FIELD=VALUE" with a decimal value; false with a one-line error.
bool parseFieldSetting(const std::string& text, FieldSetting& setting, std::string& error);

// The names --set accepts.
const std::vector<std::string>& settableFields();

struct CheckedSettings {
    DEVMODEW devmode;                   // the application's DEVMODE: public part only
    std::vector<PrivateSetting> privateSettings;  // job finishing fields, checked against the model's maps
    std::vector<std::string> warnings;  // fields without effect; with printerChanges, values the printer changes
    bool layoutAsked = false;           // with printerChanges: the settings kept ask for page layout work
};

// Checks each value against the model's lists (papers, trays, orientations,
// copies, colour, duplex, TrueType options, collation, custom extents; the
// job finishing fields against the FinishingModelTable's maps) and builds
// the DEVMODE. False with a one-line error for an unknown field or a
// value the model does not offer.
bool checkFieldSettings(INT modelIndex, const std::u16string& deviceName, const std::vector<FieldSetting>& settings,
                        CheckedSettings& checked, std::string& error);

// The values the installed printer changes when the driver takes the job's
// DEVMODE `devmode` (the printer's stored settings, then the driver's merge
// and normalisation, as a job on it gets them) become warnings in checked,
// one for each field given, public or private, naming the value asked, the
// value kept and why; so do values kept that the driver does not act on,
// and a watermark's turning pass-through off (once); checked.layoutAsked
// says whether the settings kept ask for page layout work. False with a
// one-line error when the printer's settings cannot be read.
bool printerChanges(INT modelIndex, const std::u16string& printer, const std::vector<FieldSetting>& settings,
                    const std::vector<BYTE>& devmode, CheckedSettings& checked, std::string& error);

}  // namespace dorvax
