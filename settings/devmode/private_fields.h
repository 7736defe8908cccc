// The private settings of a DEVMODE taken over from an application, each
// brought into the values its readers know: a value list or range (the
// model's lists and maps, the templates' choices), text terminated inside
// its field and holding only the characters its use allows. A value that
// cannot be mended takes the model's default.
#pragma once

#include "settings/host_object.h"

#include <span>

namespace ds {

enum class PrivateRule {
    Range,           // low .. high, else the default
    FinishingRange,  // the model's finishing choice of that name, else low .. high
    Tray,            // an index of the model's tray list
    Paper,           // an index of the model's papers and the user papers
    PaperWidth,      // clamped to the model's smallest and largest paper
    PaperHeight,
    PjlText,         // 8-bit text written as a quoted PJL value
    PjlLine,         // 8-bit text holding whole PJL lines (CR LF allowed)
    WideName,        // UTF-16 text without control characters
    WidePath,        // UTF-16 path: no control characters, quotes or wildcards
    Cleared,         // a slot of another process (a pointer): always 0
    ColourAdjustment,
};

struct PrivateFieldRule {
    const char* name;
    PrivateRule rule;
    LONG low = 0;
    LONG high = 0;
};

// Every field of the private DEVMODE after its layout header, in layout order.
std::span<const PrivateFieldRule> privateFieldRules();

// Mends every private field of the buffer by its rule; the header's layout
// fields are the caller's (setLayoutFields).
void validatePrivateFields(const HostObject& host, const SettingsView& buffer);

}  // namespace ds
