/*
 * Merges an application's DEVMODE into a settings buffer of this driver. readInput copies the
 * input into a zero-filled buffer of the host's layout, notes which flagged fields it really
 * carries and decides whether its private part can be used. A usable private part is copied over
 * the destination and validated; then mergeFields takes the public fields one by one, as far as
 * the model offers them. New flags are gathered in a local value and stored in dmFields at the
 * end, just before finishMapping. Validation of the public fields can also be called on its own.
 */
#include "settings/merge.h"

#include "devmode/paper_convert.h"
#include "devmode/private_fields.h"
#include "devmode/value_lists.h"
#include "settings/bytes.h"
#include "settings/mapping.h"
#include "settings/setting_codes.h"
#include <dx/byte_reader.h>
#include <win/devmode.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace ds {
namespace {

constexpr DWORD kSpec = devmodeCode("dmSpecVersion");
constexpr DWORD kDriverVersion = devmodeCode("dmDriverVersion");
constexpr DWORD kSize = devmodeCode("dmSize");
constexpr DWORD kExtra = devmodeCode("dmDriverExtra");
constexpr DWORD kFields = devmodeCode("dmFields");
constexpr DWORD kOrientation = devmodeCode("dmOrientation");
constexpr DWORD kSource = devmodeCode("dmDefaultSource");
constexpr DWORD kCopies = devmodeCode("dmCopies");
constexpr DWORD kColor = devmodeCode("dmColor");
constexpr DWORD kDuplex = devmodeCode("dmDuplex");
constexpr DWORD kTTOption = devmodeCode("dmTTOption");
constexpr DWORD kScale = devmodeCode("dmScale");
constexpr DWORD kCollate = devmodeCode("dmCollate");
constexpr DWORD kYResolution = devmodeCode("dmYResolution");
constexpr DWORD kPrintQuality = devmodeCode("dmPrintQuality");
constexpr DWORD kPaperIndex = devmodeCode("iPaperSize");

// These are plain byte offsets for reading the raw input, whereas the codes above are for access
// through a SettingsView.
constexpr DWORD kVersionOffset = devmodeField("iVersion").offset;
constexpr DWORD kPrinterIndexOffset = devmodeField("iPrinterIndex").offset;
constexpr DWORD kSizeOffset = devmodeField("dmSize").offset;
constexpr DWORD kExtraOffset = devmodeField("dmDriverExtra").offset;
constexpr DWORD kFieldsOffset = devmodeField("dmFields").offset;

constexpr WORD kOldSpecVersion = 0x30a;
constexpr WORD kOldPublicSize = 100;
// An old DEVMODE has 120 bytes less in its public part and 120 more in its extra part, so the
// total is unchanged. With a current layout of 220 + 2660 bytes, the old one is 100 + 2780, and
// both make 2880.
constexpr WORD kOldExtraPadding = 120;
constexpr DWORD kOldFieldsKept = 0x7f1f;
constexpr LONG kNoTTFallback = 6;

// The header fields that describe the layout; always this HostObject's.
constexpr DWORD kLayoutFields[] = {devmodeCode("iPublicDevmodeSize"), devmodeCode("iOffsetPS"),
                                   devmodeCode("iOffsetSS"), devmodeCode("iNumberOfAddOns")};

// A public field an input flag names: where it lies, to drop flags whose
// field an older DEVMODE does not carry.
struct FlagField {
    DWORD flag;
    DWORD end;
};
// The offset just past a field. A field is carried when this is no greater than the input's
// dmSize: at size 100 dmTTOption, which ends at 100, still counts, but dmCollate, which ends at
// 102, does not.
consteval DWORD endOf(std::string_view name) { return devmodeField(name).offset + devmodeField(name).size; }
constexpr FlagField kFlagFields[] = {
    {DM_ORIENTATION, endOf("dmOrientation")}, {DM_PAPERSIZE, endOf("dmPaperSize")},
    {DM_PAPERLENGTH, endOf("dmPaperLength")}, {DM_PAPERWIDTH, endOf("dmPaperWidth")},
    {DM_SCALE, endOf("dmScale")},             {DM_COPIES, endOf("dmCopies")},
    {DM_DEFAULTSOURCE, endOf("dmDefaultSource")}, {DM_COLOR, endOf("dmColor")},
    {DM_DUPLEX, endOf("dmDuplex")},           {DM_YRESOLUTION, endOf("dmYResolution")},
    {DM_TTOPTION, endOf("dmTTOption")},       {DM_COLLATE, endOf("dmCollate")},
    {DM_FORMNAME, endOf("dmFormName")},
};

// How much of the input's private part is used: nothing, everything up to the printer block, the
// base block without add-ons, or a block of the old layout.
enum class TakeOver { None, Whole, Base, Old };

// The input as a buffer of this layout: its public part always, its private
// part only when it is taken over; everything it lacks reads 0.
struct Input {
    std::vector<BYTE> bytes;
    // Points into bytes, so bytes must not be resized once the view is made. Moving an Input keeps
    // the view valid; a copy's view would still point at the original's bytes.
    SettingsView view;
    DWORD total = 0;   // dmSize + dmDriverExtra
    DWORD fields = 0;  // flags of the fields it carries
    TakeOver kind = TakeOver::None;
};

// Does no length check: the caller must know that the bytes reach past offset.
WORD word(const BYTE* p, DWORD offset) { return loadAt<WORD>(p, offset); }

// The value at offset of the input's bytes, which the caller has seen hold it.
template <class T>
T field(const dx::ByteReader& in, DWORD offset) { return in.at(offset).read<T>(); }
// takeOverKind checks only that the read at iPrinterIndex succeeds. This keeps that single check
// enough, by requiring the other fields it reads to lie before that one.
static_assert(kVersionOffset < kPrinterIndexOffset && kExtraOffset < kPrinterIndexOffset &&
              (kSpec & kCodeOffsetMask) < kPrinterIndexOffset && (kDriverVersion & kCodeOffsetMask) < kPrinterIndexOffset);

// The private part is considered only when iVersion, iPrinterIndex and dmDriverVersion all match
// the host's defaults. After that the spec version and the two sizes decide the kind.
TakeOver takeOverKind(const HostObject& host, const SettingsView& defaults, const BYTE* bytes, DWORD total) {
    const dx::ByteReader in({bytes, total});
    dx::ByteReader last = in.at(kPrinterIndexOffset);  // the furthest of the fields read here
    const LONG printerIndex = last.read<LONG>();
    if (!last.ok()) return TakeOver::None;
    const bool sameModel = field<LONG>(in, kVersionOffset) == defaults.read32(devmodeCode("iVersion")) &&
                           printerIndex == defaults.read32(devmodeCode("iPrinterIndex"));
    const WORD size = field<WORD>(in, kSizeOffset), extra = field<WORD>(in, kExtraOffset);
    if (!sameModel || field<WORD>(in, kDriverVersion & kCodeOffsetMask) != defaults.read16(kDriverVersion)) return TakeOver::None;
    const WORD spec = field<WORD>(in, kSpec & kCodeOffsetMask);
    if (spec == defaults.read16(kSpec) && size == defaults.read16(kSize)) {
        if (extra == defaults.read16(kExtra)) return TakeOver::Whole;
        // The extra size differs, for example because other add-on blocks are present, but it
        // still covers the whole base block, so that much can be used.
        if (size == kPublicDevmodeSize && extra >= kPrivateDevmodeSize - kPublicDevmodeSize) return TakeOver::Base;
        return TakeOver::None;
    }
    // The limit on total matters because readInput and takeOver copy up to total for this kind.
    if (spec == kOldSpecVersion && size == kOldPublicSize && extra == defaults.read16(kExtra) + kOldExtraPadding &&
        total <= host.iPrinterBlockOffset)
        return TakeOver::Old;
    return TakeOver::None;
}

}  // namespace

// A block taken from elsewhere may describe another arrangement of add-ons. Putting the host's own
// values back keeps the offsets true for this buffer.
void setLayoutFields(const HostObject& host, const SettingsView& buffer) {
    const SettingsView defaults = hostView(host, host.pDefaults);
    for (DWORD code : kLayoutFields) buffer.write32(code, defaults.read32(code));
}

namespace {

Input readInput(const HostObject& host, const BYTE* in) {
    Input r;
    // Starts as zeros, so a field a short input lacks reads 0 and not stray data.
    r.bytes.assign(host.iSettingsSize, 0);
    r.view = hostView(host, r.bytes.data());
    if (in == nullptr) return r;
    const DWORD size = word(in, kSizeOffset);
    r.total = size + word(in, kExtraOffset);
    // dmFields ends at byte 76. A shorter input keeps no flags and kind None, so nothing of it is
    // merged.
    if (size < kFieldsOffset + 4) return r;  // too short to name any field
    // A newer, longer public part is cut to the size known here.
    const DWORD publicSize = std::min<DWORD>(size, kPublicDevmodeSize);
    std::memcpy(r.bytes.data(), in, publicSize);
    for (const FlagField& f : kFlagFields)
        if (f.end <= publicSize) r.fields |= f.flag & loadAt<DWORD>(in, kFieldsOffset);
    r.kind = takeOverKind(host, hostView(host, host.pDefaults), in, r.total);
    // The end offset of what is copied besides the public part. For None it is 0, so the condition
    // below fails and no private byte is read.
    const DWORD privateEnd = r.kind == TakeOver::Whole ? host.iPrinterBlockOffset
                             : r.kind == TakeOver::Base ? kPrivateDevmodeSize
                             : r.kind == TakeOver::Old  ? r.total
                                                        : 0;
    if (privateEnd > publicSize) std::memcpy(r.bytes.data() + publicSize, in + publicSize, privateEnd - publicSize);
    if (r.kind == TakeOver::Old) r.fields &= kOldFieldsKept;
    return r;
}

void takeOver(const HostObject& host, const SettingsView& dest, const Input& in) {
    switch (in.kind) {
    case TakeOver::Whole: std::memcpy(dest.data() + kPublicDevmodeSize, in.bytes.data() + kPublicDevmodeSize, host.iPrinterBlockOffset - kPublicDevmodeSize); break;
    case TakeOver::Base: std::memcpy(dest.data() + kPublicDevmodeSize, in.bytes.data() + kPublicDevmodeSize, kPrivateDevmodeSize - kPublicDevmodeSize); break;
    // The old kind starts at byte 100, so it also replaces the rest of the destination's public
    // part, bytes 100 to 219.
    case TakeOver::Old: std::memcpy(dest.data() + kOldPublicSize, in.bytes.data() + kOldPublicSize, in.total - kOldPublicSize); break;
    case TakeOver::None: return;
    }
    setLayoutFields(host, dest);
}

bool offersTray(const HostObject& host, const SettingsView& b, LONG bin) { return findTray(host, b, bin, kForeignDevmode) >= 0; }

// Takes the input's bin when the model offers it. Otherwise the destination keeps its own bin, or
// falls to 0 if that is not offered either, and the flag is not added.
void mergeSource(const HostObject& host, const SettingsView& dest, const Input& in, DWORD& fields) {
    const LONG bin = in.view.read16(kSource);
    if (offersTray(host, dest, bin)) {
        dest.write16(kSource, static_cast<WORD>(bin));
        fields |= DM_DEFAULTSOURCE;
    } else if (!offersTray(host, dest, dest.read16(kSource))) {
        dest.write16(kSource, 0);
    }
}

// A value the model does not list is ignored: the destination keeps both its value and its flag.
void mergeListed(const SettingsView& dest, const SettingsView& in, const ValuePair* list, DWORD code, DWORD flag, DWORD& fields) {
    const LONG v = in.read16(code);
    if (!isListed(list, v)) return;
    dest.write16(code, static_cast<WORD>(v));
    fields |= flag;
}

// The order counts: the source is merged before the paper, whose conversion starts from that tray,
// and duplex and collate are judged on the destination as merged so far.
void mergeFields(const HostObject& host, const SettingsView& dest, const Input& in, DWORD before, DWORD& fields) {
    const ModelRecord& r = *host.pModelRecord;
    const DWORD f = in.fields;
    if (f & DM_ORIENTATION) mergeListed(dest, in.view, r.pOrientationValues, kOrientation, DM_ORIENTATION, fields);
    if (f & DM_DEFAULTSOURCE) mergeSource(host, dest, in, fields);
    // A size or a form name is enough to choose a paper, but custom dimensions count only when
    // length and width are both given.
    if ((f & (DM_PAPERSIZE | DM_FORMNAME)) || (f & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
        WORD tray = dest.read16(kSource);
        BOOL fallback = 0;
        // Narrows dmFields to the flags whose fields are carried before convertPaper gets the
        // view. This writes to the copy, not to the caller's DEVMODE.
        in.view.write32(kFields, static_cast<LONG>(f));
        convertPaper(host, dest, in.view, kPaperFromForeign, &tray, dest.read32(kPaperIndex), &fallback);
        dest.write16(kSource, tray);
        if (!fallback) fields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
    }
    if (f & DM_COPIES) {
        // With a limit of 99, an input of 200 stores 99 without adding DM_COPIES, while 5 is
        // stored and adds it. The signed read turns 0xffff into -1, which stores 1.
        const LONG copies = static_cast<SHORT>(in.view.read16(kCopies)), limit = copiesLimit(host, dest);
        dest.write16(kCopies, static_cast<WORD>(std::clamp<LONG>(copies, 1, std::max<LONG>(limit, 1))));
        if (copies >= 1 && copies <= limit) fields |= DM_COPIES;
    }
    if (f & DM_COLOR) mergeListed(dest, in.view, r.pColourValues, kColor, DM_COLOR, fields);
    // The flag goes whenever duplex is not offered, even if the input says nothing about it.
    if (!duplexOffered(host, dest)) fields &= ~static_cast<DWORD>(DM_DUPLEX);
    else if (f & DM_DUPLEX) mergeListed(dest, in.view, r.pDuplexValues, kDuplex, DM_DUPLEX, fields);
    if (f & DM_TTOPTION) mergeListed(dest, in.view, r.pTrueTypeValues, kTTOption, DM_TTOPTION, fields);
    // Scale is taken only if the destination had DM_SCALE before the merge. It is held to 10 to
    // 400 percent, so 500 becomes 400 and 5 becomes 10.
    if ((f & DM_SCALE) && (before & DM_SCALE))
        dest.write16(kScale, static_cast<WORD>(std::clamp<LONG>(static_cast<SHORT>(in.view.read16(kScale)), 10, 400)));
    if (!collateOffered(host, dest)) fields &= ~static_cast<DWORD>(DM_COLLATE);
    else if (f & DM_COLLATE) mergeListed(dest, in.view, r.pCollateValues, kCollate, DM_COLLATE, fields);
}

// Writes to the buffer's dmFields at once, unlike mergeFields, which collects its changes in a
// local value.
void setFlag(const SettingsView& b, DWORD flag, bool on) {
    const DWORD f = static_cast<DWORD>(b.read32(kFields));
    b.write32(kFields, static_cast<LONG>(on ? f | flag : f & ~flag));
}

// Makes the flag follow the offer. The value is corrected only when the feature is offered;
// otherwise it stays and the cleared flag marks it as unused.
void validateOffered(const HostObject& host, const SettingsView& b, bool offered, const ValuePair* list,
                     DWORD code, LONG fallback, DWORD flag) {
    if (offered) b.write16(code, static_cast<WORD>(keepIfListed(list, b.read16(code), fallback)));
    setFlag(b, flag, offered);
}

}  // namespace

// Works on the buffer's own values, so an unlisted one is replaced by a fallback, where
// mergeFields would just ignore it. The tray is settled first because the paper conversion takes
// it as a starting point and may change it.
LONG validatePublicFields(const HostObject& host, const SettingsView& b) {
    const ModelRecord& r = *host.pModelRecord;
    const SettingsView defaults = hostView(host, host.pDefaults);
    b.write16(kOrientation, static_cast<WORD>(keepIfListed(r.pOrientationValues, b.read16(kOrientation), defaults.read16(kOrientation))));
    if (!offersTray(host, b, b.read16(kSource))) b.write16(kSource, 0);
    WORD tray = b.read16(kSource);
    convertPaper(host, b, b, kPaperFromForeign, &tray, b.read32(kPaperIndex), nullptr);
    b.write16(kSource, tray);
    b.write16(kCopies, static_cast<WORD>(std::clamp<LONG>(static_cast<SHORT>(b.read16(kCopies)), 1, std::max<LONG>(copiesLimit(host, b), 1))));
    b.write16(kColor, static_cast<WORD>(keepIfListed(r.pColourValues, b.read16(kColor), defaults.read16(kColor))));
    validateOffered(host, b, duplexOffered(host, b), r.pDuplexValues, kDuplex, r.duplex.available, DM_DUPLEX);
    b.write16(kTTOption, static_cast<WORD>(keepIfListed(r.pTrueTypeValues, b.read16(kTTOption), kNoTTFallback)));
    b.write16(kYResolution, static_cast<WORD>(keepIfListed(r.pResolutionValues, b.read16(kYResolution), 0)));
    if (b.read32(kFields) & DM_YRESOLUTION)
        b.write16(kPrintQuality, static_cast<WORD>(keepIfListed(r.pResolutionValues, b.read16(kPrintQuality), 0)));
    validateOffered(host, b, collateOffered(host, b), r.pCollateValues, kCollate, r.collate.available, DM_COLLATE);
    return finishMapping(host, b, kForeignDevmode);
}

LONG mergeDevmode(const HostObject& host, const SettingsView& dest, const BYTE* input) {
    const SettingsView defaults = hostView(host, host.pDefaults);
    // A destination with another spec version is not taken as current settings: it is reset to the
    // defaults. This must happen before its flags are read on the next line.
    if (dest.read16(kSpec) != defaults.read16(kSpec)) std::memcpy(dest.data(), host.pDefaults, host.iPrinterBlockOffset);
    const DWORD before = static_cast<DWORD>(dest.read32(kFields));
    Input in = readInput(host, input);
    if (in.kind != TakeOver::None) {
        takeOver(host, dest, in);
        // Nothing reads a taken-over setting before it is one of its values.
        validatePrivateFields(host, dest);
        validatePublicFields(host, dest);
    }
    // Starts from the flags read before the take-over, so flags the validation changed in the
    // buffer are overwritten below; mergeFields makes its own duplex and collate checks.
    DWORD fields = before;
    mergeFields(host, dest, in, before, fields);
    dest.write32(kFields, static_cast<LONG>(fields));
    return finishMapping(host, dest, kForeignDevmode);
}

}  // namespace ds

// A null input is allowed: it carries no flags, so the buffer only goes through the duplex and
// collate flag checks and the finishing step. The destination must hold the host's full settings
// layout.
extern "C" LONG dsMergeDevmode(const ds::HostObject* host, BYTE* destination, const BYTE* input) noexcept {
    if (host == nullptr || host->pModelRecord == nullptr || destination == nullptr) return 0;
    return ds::mergeDevmode(*host, ds::hostView(*host, destination), input);
}

// Answers 0 without a host, record or buffer, and otherwise what finishMapping returns.
extern "C" LONG dsValidatePublicFields(const ds::HostObject* host, BYTE* buffer) noexcept {
    if (host == nullptr || host->pModelRecord == nullptr || buffer == nullptr) return 0;
    return ds::validatePublicFields(*host, ds::hostView(*host, buffer));
}
