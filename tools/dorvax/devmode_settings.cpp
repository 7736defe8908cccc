/*
 * Turns FIELD=VALUE requests into a public DEVMODE and a list of private settings, then works out
 * what an installed printer makes of them. Text passes through parseFieldSetting, which admits
 * known names and 16-bit numbers. checkFieldSettings holds the values against the model's answers
 * to DC_ queries and fills a CheckedSettings. printerChanges replays the finished DEVMODE over the
 * printer's stored settings, compares the outcome with the requests and adds warnings to the same
 * CheckedSettings. Public fields are reached through one table of names, flag bits and member
 * pointers.
 */
#include "devmode_settings.h"
#include "error_text.h"

#include "model_host.h"
#include "private_settings.h"
#include "stored_watermarks.h"
#include <settings/capabilities.h>
#include <settings/finishing_choices.h>
#include <settings/mapping.h>
#include <settings/merge.h>
#include <settings/printer_settings.h>
#include <settings/setting_codes.h>
#include <win/spooler.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>

namespace dorvax {
namespace {

// DC_TRUETYPE bits, by dmTTOption value 1-4.
constexpr LONG kTrueTypeBits[] = {0, 1, 2, 4, 8};

// The member pointer lets one piece of code read or write whichever field a name picks. It fits
// SHORT members only, so values must stay within -32768 to 32767.
struct Field {
    const char* name;
    DWORD bit;
    SHORT DEVMODEW::*member;
};

// A new row also needs a branch in refusal, which otherwise turns the field down as one print does
// not set, and its name in the list parseFieldSetting writes out in its error.
const Field kFields[] = {
    {"dmOrientation", DM_ORIENTATION, &DEVMODEW::dmOrientation},
    {"dmPaperSize", DM_PAPERSIZE, &DEVMODEW::dmPaperSize},
    {"dmPaperLength", DM_PAPERLENGTH, &DEVMODEW::dmPaperLength},
    {"dmPaperWidth", DM_PAPERWIDTH, &DEVMODEW::dmPaperWidth},
    {"dmScale", DM_SCALE, &DEVMODEW::dmScale},
    {"dmCopies", DM_COPIES, &DEVMODEW::dmCopies},
    {"dmDefaultSource", DM_DEFAULTSOURCE, &DEVMODEW::dmDefaultSource},
    {"dmColor", DM_COLOR, &DEVMODEW::dmColor},
    {"dmDuplex", DM_DUPLEX, &DEVMODEW::dmDuplex},
    {"dmTTOption", DM_TTOPTION, &DEVMODEW::dmTTOption},
    {"dmCollate", DM_COLLATE, &DEVMODEW::dmCollate},
};

// Matches the exact name, case included. The result points into the static table and stays valid;
// null means a private or unknown name.
const Field* findField(const std::string& name) {
    for (const Field& f : kFields)
        if (name == f.name) return &f;
    return nullptr;
}

// The model's answers, over its default settings.
class ModelLists {
public:
    // Keeps a reference to the model, which must outlive this object, and its own copy of the
    // default settings for the queries to run on.
    ModelLists(const ModelHost& model) : model_(model), buffer_(model.defaults()) {}

    // With no output buffer the answer is a plain value or, for a list query, the number of
    // entries, which is how words uses it.
    LONG value(WORD index) { return ds::deviceCapabilities(model_.host(), view(), index, nullptr); }
    std::vector<WORD> words(WORD index) {
        LONG count = value(index);
        if (count <= 0) return {};
        // Asks twice: the first count sizes the buffer, the second call fills it. Three entries
        // give 6 + 16 = 22 bytes.
        std::vector<BYTE> out(static_cast<std::size_t>(count) * sizeof(WORD) + 16);
        count = ds::deviceCapabilities(model_.host(), view(), index, out.data());
        // The second count decides the length, and a negative one becomes an empty list.
        std::vector<WORD> values(static_cast<std::size_t>(std::max<LONG>(count, 0)));
        if (!values.empty()) std::memcpy(values.data(), out.data(), values.size() * sizeof(WORD));
        return values;
    }

private:
    ds::SettingsView view() { return ds::hostView(model_.host(), buffer_.data()); }
    const ModelHost& model_;
    std::vector<BYTE> buffer_;
};

// The range test matters because the cast wraps: 65545 would otherwise match paper 9, and -1 would
// match 65535.
bool listed(const std::vector<WORD>& list, LONG value) {
    return std::find(list.begin(), list.end(), static_cast<WORD>(value)) != list.end() && value >= 0 && value <= 0xFFFF;
}

std::string offered(const std::vector<WORD>& list) {
    std::string text;
    for (WORD w : list) text += (text.empty() ? "" : " ") + std::to_string(w);
    return text;
}

// Extents as DC_MINEXTENT packs them: width low, length high, 0.1 mm.
LONG extentWidth(LONG packed) { return static_cast<SHORT>(packed & 0xFFFF); }
// 0x0B9A0834 unpacks to a length of 2970 and a width of 2100, that is 297 by 210 mm.
LONG extentLength(LONG packed) { return static_cast<SHORT>((packed >> 16) & 0xFFFF); }

// The reason a value is refused, or empty when the model offers it.
std::string refusal(ModelLists& lists, const std::string& field, LONG v, const std::map<std::string, LONG>& all) {
    // Both ends are allowed, and an empty string means accepted, as in refusal itself.
    auto range = [&](LONG low, LONG high) {
        return v >= low && v <= high ? std::string() : "is not between " + std::to_string(low) + " and " + std::to_string(high);
    };
    if (field == "dmOrientation") {
        // Tested before the range, since 2 lies within it and would pass on a model without
        // landscape.
        if (v == DMORIENT_LANDSCAPE && lists.value(DC_ORIENTATION) == 0) return "is not offered: the model has no landscape";
        return range(DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE);
    }
    if (field == "dmPaperSize") {
        std::vector<WORD> papers = lists.words(DC_PAPERS);
        return listed(papers, v) ? "" : "is not one of the model's papers (" + offered(papers) + ")";
    }
    if (field == "dmPaperWidth" || field == "dmPaperLength") {
        auto size = all.find("dmPaperSize");
        // Looks in the whole request, so the order in which size and extents were given does not
        // matter.
        if (size == all.end() || size->second != DMPAPER_USER) return "needs dmPaperSize=256 (a custom size)";
        bool width = field == "dmPaperWidth";
        LONG low = width ? extentWidth(lists.value(DC_MINEXTENT)) : extentLength(lists.value(DC_MINEXTENT));
        LONG high = width ? extentWidth(lists.value(DC_MAXEXTENT)) : extentLength(lists.value(DC_MAXEXTENT));
        // The note on units is added only to a refusal; added to an empty string it would turn an
        // accepted value into a refused one.
        return range(low, high).empty() ? "" : range(low, high) + " (0.1 mm, the model's extents)";
    }
    if (field == "dmDefaultSource") {
        std::vector<WORD> bins = lists.words(DC_BINS);
        return listed(bins, v) ? "" : "is not one of the model's trays (" + offered(bins) + ")";
    }
    if (field == "dmCopies") {
        LONG limit = lists.value(DC_COPIES);
        // When the model gives no positive limit, a single copy is all that is accepted.
        return range(1, limit > 0 ? limit : 1);
    }
    if (field == "dmColor") {
        if (v == DMCOLOR_COLOR && lists.value(DC_COLORDEVICE) != 1) return "is not offered: the model prints in black only";
        return range(DMCOLOR_MONOCHROME, DMCOLOR_COLOR);
    }
    if (field == "dmDuplex") return range(DMDUP_SIMPLEX, DMDUP_HORIZONTAL);
    if (field == "dmTTOption") {
        // The range comes first because the value indexes kTrueTypeBits below: 3 picks bit 4,
        // while 7 would read past the table's five entries. If the model reports no options, each
        // value from 1 to 4 passes.
        std::string r = range(DMTT_BITMAP, 4);
        if (!r.empty()) return r;
        LONG caps = lists.value(DC_TRUETYPE);
        return caps > 0 && !(caps & kTrueTypeBits[v]) ? "is not a TrueType option the model offers" : "";
    }
    if (field == "dmCollate") return range(0, 1);
    if (field == "dmScale") return range(1, 1000);
    return "is not a field print sets";
}

// The settings as the driver takes the job's DEVMODE (public part, and the
// private part when it has one) on this printer: the printer's own stored
// settings over the model's defaults, the DEVMODE merged in, then the same
// mapping and normalisation. Empty when the printer's settings cannot be read.
std::vector<BYTE> printerSettings(const ModelHost& model, const std::u16string& printer, const std::vector<BYTE>& asked) {
    std::vector<BYTE> buffer = model.defaults();
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return {};
    BOOL loaded = dsLoadPrinterSettings(&model.host(), handle, buffer.data());
    // Closed before the result is looked at, so the handle is released on failure too.
    ClosePrinter(handle);
    if (!loaded) return {};
    ds::SettingsView view = ds::hostView(model.host(), buffer.data());
    // The order counts: the job's values must be merged over the stored ones before the two
    // mapping calls, so that the mapping works on what the job asks. The view points into buffer,
    // which therefore must not be resized here.
    ds::mergeDevmode(model.host(), view, asked.data());
    ds::publicToPrivate(model.host(), view);
    ds::privateToPublic(model.host(), view);
    return buffer;
}

// The value the normalised settings keep for a --set field; none for a
// dmScale the settings do not carry (warned of already).
std::optional<LONG> keptValue(INT modelIndex, const std::string& field, LONG asked, const ds::SettingsView& view) {
    // The public part is copied out of the byte buffer before its members are read.
    if (const Field* f = findField(field)) {
        DEVMODEW merged;
        std::memcpy(&merged, view.data(), sizeof merged);
        if (f->bit == DM_SCALE && !(merged.dmFields & DM_SCALE)) return std::nullopt;
        return merged.*(f->member);
    }
    // The job finishing and PostScript output fields; the watermark block is
    // the watermark module's, which these settings are laid out without.
    const auto& marks = watermarkChoices();
    // Must come before checkPrivateSetting, which accepts watermark names as well; the view has no
    // watermark block to read them from.
    if (std::any_of(marks.begin(), marks.end(), [&](const WatermarkChoice& w) { return field == w.name; }))
        return std::nullopt;
    PrivateSetting placed{};
    std::string unused;
    // Called again just to learn the field's code. Its message is dropped, and a failure yields no
    // value, hence no warning.
    if (checkPrivateSetting(modelIndex, field, asked, placed, unused)) return view.read32(placed.code);
    return std::nullopt;
}

// Why the driver changes a field it is given, where its rules say more than
// that the printer's settings change it.
struct ChangeReason {
    const char* field;
    const char* why;
};
constexpr ChangeReason kChangeReasons[] = {
    {"iBitmapCompression", "the driver sets it from iJPEGCompression (2 with JPEG compression, 0 without)"},
    {"fPassThrough", "pages a side, a booklet and fit to page need the drawing calls"},
};

std::string changeReason(const std::string& field) {
    for (const ChangeReason& r : kChangeReasons)
        if (field == r.field) return r.why;
    return "the printer's settings change it";
}

// A value the job keeps that the driver does not act on: the image
// compression table iBitmapCompression names decides every image.
struct IdleValue {
    // The warning is tied to one exact value: fCompressBitmaps=0 draws it, 1 does not.
    const char* field;
    LONG value;
    const char* why;
};
constexpr IdleValue kIdleValues[] = {
    {"fCompressBitmaps", 0,
     "has no effect: images are compressed as iJPEGCompression chooses (iJPEGCompression=0 sends them uncompressed)"},
};

// The watermark the job prints, from its DEVMODE's watermark block; 0 for none.
LONG jobWatermark(const std::vector<BYTE>& devmode) {
    // A DEVMODE that ends before the item's four bytes counts as having no watermark.
    const std::size_t at = ds::codeOffset(watermarkItemCode());
    LONG item = 0;
    if (at + sizeof item <= devmode.size()) std::memcpy(&item, devmode.data() + at, sizeof item);
    return item;
}

// Cuts the name to CCHDEVICENAME - 1 characters to leave room for the terminator. Characters after
// it are left as they were.
void copyName(WCHAR (&to)[CCHDEVICENAME], const std::u16string& name) {
    std::size_t n = std::min<std::size_t>(name.size(), CCHDEVICENAME - 1);
    std::memcpy(to, name.data(), n * sizeof(WCHAR));
    to[n] = 0;
}

}  // namespace

const std::vector<std::string>& settableFields() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Field& f : kFields) v.push_back(f.name);
        return v;
    }();
    return names;
}

bool parseFieldSetting(const std::string& text, FieldSetting& setting, std::string& error) {
    // Splits at the first equals sign, so "dmCopies=3=4" has the value "3=4" and fails as a
    // number.
    std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "--set needs FIELD=VALUE, not " + quotedValue(text);
        return false;
    }
    setting.field = text.substr(0, eq);
    std::string value = text.substr(eq + 1);
    // The name is tested before the number, so a request wrong in both is reported as an unknown
    // field. setting.field is already overwritten by then; setting.value changes only on success.
    if (!findField(setting.field) && !isPrivateField(setting.field)) {
        error = "unknown field " + quotedValue(setting.field) + " (fields: dmOrientation dmDefaultSource dmPaperSize dmPaperWidth "
                "dmPaperLength dmCopies dmColor dmDuplex dmTTOption dmCollate dmScale " + privateFieldNames() + ")";
        return false;
    }
    LONG parsed = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // from_chars stops at the first character that does not fit, so "3x" leaves end short of the
    // text's end. Overflow is let through here so that 99999999999999999999 is reported as out of
    // range, not as no number.
    if (value.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range) || end != value.data() + value.size()) {
        error = setting.field + ": " + quotedValue(value) + " is not a number";
        return false;
    }
    if (ec == std::errc::result_out_of_range || parsed < -32768 || parsed > 32767) {
        error = setting.field + ": " + quotedValue(value) + " is out of range (-32768 to 32767)";
        return false;
    }
    setting.value = parsed;
    return true;
}

bool checkFieldSettings(INT modelIndex, const std::u16string& deviceName, const std::vector<FieldSetting>& settings,
                        CheckedSettings& checked, std::string& error) {
    ModelHost model(modelIndex);
    if (!model.valid()) {
        error = "the model's settings cannot be laid out";
        return false;
    }
    // Holds the public fields by name: a repeated field keeps its last value, and the checks below
    // run in name order, not in the order given. Private fields are checked in the loop itself, so
    // their errors come first.
    std::map<std::string, LONG> all;
    for (const FieldSetting& s : settings) {
        if (!isPrivateField(s.field)) {
            all[s.field] = s.value;
            continue;
        }
        PrivateSetting checkedPrivate{};
        if (!checkPrivateSetting(modelIndex, s.field, s.value, checkedPrivate, error)) return false;
        // Drops an earlier value of the same field, so the later one takes its place at the end of
        // the list. Entries already in checked stay, as do its warnings; the DEVMODE is started
        // afresh.
        std::erase_if(checked.privateSettings, [&](const PrivateSetting& p) { return p.code == checkedPrivate.code; });
        checked.privateSettings.push_back(checkedPrivate);
    }
    // refusal covers the opposite case, extents without the custom size. Counting first keeps
    // operator[] from adding an empty dmPaperSize to the request.
    if (all.count("dmPaperSize") && all["dmPaperSize"] == DMPAPER_USER &&
        (!all.count("dmPaperWidth") || !all.count("dmPaperLength"))) {
        error = "dmPaperSize=256 needs dmPaperWidth and dmPaperLength (0.1 mm)";
        return false;
    }
    ModelLists lists(model);
    DEVMODEW& dm = checked.devmode;
    // Leaves dmFields empty and dmDriverExtra at 0: the private settings travel in their own list.
    std::memset(&dm, 0, sizeof dm);
    copyName(dm.dmDeviceName, deviceName);
    dm.dmSpecVersion = 0x401;
    dm.dmSize = sizeof(DEVMODEW);
    LONG mergedFields = lists.value(DC_FIELDS);
    for (const auto& [name, value] : all) {
        const Field* f = findField(name);
        if (!f) {
            error = "unknown field " + quotedValue(name);
            return false;
        }
        std::string why = refusal(lists, name, value, all);
        if (!why.empty()) {
            error = name + "=" + std::to_string(value) + " " + why;
            return false;
        }
        dm.*(f->member) = static_cast<SHORT>(value);
        dm.dmFields |= f->bit;
        // dmScale alone is merged only when the defaults carry it.
        if (f->bit == DM_SCALE && !(static_cast<DWORD>(mergedFields) & f->bit)) {
            // A warning, not a refusal: the value and its flag stay in the DEVMODE.
            checked.warnings.push_back(name + " has no effect: the model's defaults do not carry it");
        }
    }
    return true;
}

bool printerChanges(INT modelIndex, const std::u16string& printer, const std::vector<FieldSetting>& settings,
                    const std::vector<BYTE>& devmode, CheckedSettings& checked, std::string& error) {
    ModelHost model(modelIndex);
    // An empty buffer stands both for a model that cannot be laid out and for a printer whose
    // settings cannot be read.
    std::vector<BYTE> buffer = model.valid() ? printerSettings(model, printer, devmode) : std::vector<BYTE>();
    if (buffer.empty()) {
        error = describeLastError("the printer's settings cannot be read");
        return false;
    }
    ds::SettingsView view = ds::hostView(model.host(), buffer.data());
    // A field given twice is asked once: the last value counts.
    std::map<std::string, LONG> asked;
    for (const FieldSetting& s : settings) asked[s.field] = s.value;
    // Read from the job's DEVMODE, because the settings in buffer hold no watermark block.
    const bool watermark = jobWatermark(devmode) != 0;
    for (const auto& [field, value] : asked) {
        // A watermark's own line below says what becomes of the pass-through.
        if (watermark && field == "fPassThrough") continue;
        std::optional<LONG> now = keptValue(modelIndex, field, value, view);
        // A field with no kept value is passed over in silence, and so is one kept as asked.
        if (now && *now != value) {
            checked.warnings.push_back(field + "=" + std::to_string(value) + " becomes " + std::to_string(*now) + ": " +
                                       changeReason(field));
        }
        // Applies only to a value that was kept, so a field reported above as changed does not get
        // this line too.
        for (const IdleValue& idle : kIdleValues)
            if (field == idle.field && value == idle.value && now == value)
                checked.warnings.push_back(field + "=" + std::to_string(value) + " " + idle.why);
    }
    // The driver turns pass-through off for any watermark, which the
    // settings here are laid out without: said once, whatever was asked.
    if (watermark) {
        checked.warnings.push_back("a watermark turns PostScript pass-through off (fPassThrough 0): an EPS placed by "
                                   "DrawEscape, the sample's escape page's, does not print");
    }
    // Takes the field's code from the model's own choices. If iJFOption is not among them,
    // layoutAsked keeps the value it had.
    for (const ds::FinishingChoice& c : ds::finishingChoices(modelIndex))
        if (c.name == "iJFOption") checked.layoutAsked = view.read32(c.code) != 0;
    return true;
}

}  // namespace dorvax
