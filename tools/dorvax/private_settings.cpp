/*
 * Checks private settings by name and range, then writes them into a DEVMODE obtained from the
 * printer's driver. One list of choices, each with a name, code and bounds, serves the name
 * queries and the check. checkPrivateSetting turns a name and value into a code and value, and
 * privateDevmode stores such pairs at the offsets their codes give. It does not repeat the range
 * check, so callers pass it settings that have been checked.
 */
#include "private_settings.h"
#include "error_text.h"
#include "stored_watermarks.h"

#include <settings/finishing_choices.h>
#include <settings/output_choices.h>
#include <settings/setting_codes.h>
#include <win/spooler.h>

#include <algorithm>
#include <cstring>

namespace dorvax {
namespace {

// A model's private choices: its job finishing fields, then the output ones.
std::vector<ds::FinishingChoice> choicesOf(INT modelIndex) {
    std::vector<ds::FinishingChoice> choices = ds::finishingChoices(modelIndex);
    const std::vector<ds::FinishingChoice>& output = ds::outputChoices();
    choices.insert(choices.end(), output.begin(), output.end());
    for (const WatermarkChoice& w : watermarkChoices()) choices.push_back({w.name, w.code, w.low, w.high});
    return choices;
}

const std::vector<ds::FinishingChoice>& anyModelsChoices() {
    // Built on the first call and kept. The callers take just the names from this list; bounds
    // come from the list checkPrivateSetting builds for its own model.
    static const std::vector<ds::FinishingChoice> choices = choicesOf(0);
    return choices;
}

// The public fields an application's DEVMODE carries over the printer's.
void copyPublicChoices(const DEVMODEW& from, DEVMODEW& to) {
    struct Field {
        DWORD bit;
        SHORT DEVMODEW::*member;
    };
    static constexpr Field kFields[] = {
        {DM_ORIENTATION, &DEVMODEW::dmOrientation}, {DM_PAPERSIZE, &DEVMODEW::dmPaperSize},
        {DM_PAPERLENGTH, &DEVMODEW::dmPaperLength}, {DM_PAPERWIDTH, &DEVMODEW::dmPaperWidth},
        {DM_SCALE, &DEVMODEW::dmScale},             {DM_COPIES, &DEVMODEW::dmCopies},
        {DM_DEFAULTSOURCE, &DEVMODEW::dmDefaultSource}, {DM_COLOR, &DEVMODEW::dmColor},
        {DM_DUPLEX, &DEVMODEW::dmDuplex},           {DM_TTOPTION, &DEVMODEW::dmTTOption},
        {DM_COLLATE, &DEVMODEW::dmCollate},
    };
    for (const Field& f : kFields) {
        // A field whose bit is clear keeps the printer's value: with only DM_COPIES set and
        // dmCopies 3, the copies become 3 and dmDuplex stays.
        if (!(from.dmFields & f.bit)) continue;
        to.*(f.member) = from.*(f.member);
        to.dmFields |= f.bit;
    }
}

}  // namespace

bool isPrivateField(const std::string& name) {
    const auto& choices = anyModelsChoices();
    return std::any_of(choices.begin(), choices.end(), [&](const ds::FinishingChoice& c) { return c.name == name; });
}

std::string privateFieldNames() {
    std::string names;
    for (const ds::FinishingChoice& c : anyModelsChoices()) names += (names.empty() ? "" : " ") + c.name;
    return names;
}

bool checkPrivateSetting(INT modelIndex, const std::string& name, LONG value, PrivateSetting& checked,
                         std::string& error) {
    // The first choice of that name decides, and both bounds are allowed. On failure `checked` is
    // left as it was.
    for (const ds::FinishingChoice& c : choicesOf(modelIndex)) {
        if (c.name != name) continue;
        if (value < c.low || value > c.high) {
            error = name + "=" + std::to_string(value) + " is not between " + std::to_string(c.low) + " and " +
                    std::to_string(c.high);
            return false;
        }
        checked = PrivateSetting{c.code, value};
        return true;
    }
    error = name + " is not a setting of the model";
    return false;
}

std::vector<BYTE> privateDevmode(const std::u16string& printer, const DEVMODEW& publicPart,
                                 const std::vector<PrivateSetting>& settings, std::string& error) {
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) {
        error = describeLastError("the printer cannot be opened");
        return {};
    }
    const LONG size = DocumentPropertiesW(nullptr, handle, name.data(), nullptr, nullptr, 0);
    std::vector<BYTE> devmode;
    // A negative size is a failure, and a buffer shorter than DEVMODEW could not hold the public
    // fields copied below.
    if (size >= static_cast<LONG>(sizeof(DEVMODEW))) {
        devmode.assign(static_cast<std::size_t>(size), 0);
        if (DocumentPropertiesW(nullptr, handle, name.data(), reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr,
                                DM_OUT_BUFFER) < 0)
            devmode.clear();
    }
    ClosePrinter(handle);
    if (devmode.empty()) {
        error = describeLastError("the printer's settings cannot be read");
        return {};
    }
    auto& dm = *reinterpret_cast<DEVMODEW*>(devmode.data());
    copyPublicChoices(publicPart, dm);
    // The driver's private bytes follow the dmSize public ones, so this is where the whole
    // structure ends.
    const std::size_t end = std::size_t{dm.dmSize} + dm.dmDriverExtra;
    for (const PrivateSetting& s : settings) {
        const std::size_t offset = ds::codeOffset(s.code);
        // The entire LONG must fit: with dmSize 220 and dmDriverExtra 1000, offset 1216 is
        // accepted and 1217 refused. One refusal drops the whole result, so no partly written
        // DEVMODE is returned.
        if (ds::codeBlock(s.code) != ds::SettingsBlock::Devmode || offset + sizeof(LONG) > std::min(end, devmode.size())) {
            error = "the printer's DEVMODE has no room for a private setting";
            return {};
        }
        // Copied as bytes, so the offset needs no alignment; of two settings with one code, the
        // later wins.
        std::memcpy(devmode.data() + offset, &s.value, sizeof s.value);
    }
    return devmode;
}

}  // namespace dorvax
