// Feeds arbitrary text, as the profile functions hand a value over (at
// most 255 UTF-16 units), to the parser of stored watermarks: every field
// it answers lies within the record's limits, the text and face stay
// terminated within their buffers, and what the writer makes of a parsed
// record reads back the same.
#include "store/record_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using wm::WatermarkRecord;

constexpr LONG kReach = 255000;
constexpr LONG kSizeLimit = 300;

void check(bool holds) {
    if (!holds) std::abort();
}

std::size_t length(const WCHAR* s, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && s[n] != 0) ++n;
    return n;
}

void checkLimits(const WatermarkRecord& r) {
    check(r.x >= -kReach && r.x <= kReach && r.y >= -kReach && r.y <= kReach);
    for (LONG c : {r.iRed, r.iGreen, r.iBlue, r.iCharSet}) check(c >= 0 && c <= 255);
    check(r.iAngle >= 0 && r.iAngle <= 3599);
    check(r.iWeight >= 0 && r.iWeight <= 1000);
    check(r.fItalic == 0 || r.fItalic == 1);
    check(r.iSize >= 1 && r.iSize <= kSizeLimit);
    check(length(r.szFace, wm::kRecordFaceChars + 1) <= wm::kFaceChars);
    check(length(r.szText, wm::kTextChars + 1) <= wm::kTextChars);
}

bool sameRecord(const WatermarkRecord& a, const WatermarkRecord& b) {
    return a.x == b.x && a.y == b.y && a.iRed == b.iRed && a.iGreen == b.iGreen && a.iBlue == b.iBlue &&
           a.iAngle == b.iAngle && a.iWeight == b.iWeight && a.fItalic == b.fItalic && a.iCharSet == b.iCharSet &&
           a.iSize == b.iSize && std::u16string(a.szFace) == b.szFace && std::u16string(a.szText) == b.szText;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes as UTF-16 text, cut where the profile functions cut a value.
    std::u16string value(std::min<std::size_t>(size / 2, wm::kValueChars - 1), u'\0');
    std::memcpy(value.data(), data, value.size() * 2);
    value.resize(length(value.c_str(), value.size()));

    WatermarkRecord r = wm::wmBuiltInRecord(u"Arial");
    const bool parsed = wm::wmParseRecord(value.c_str(), kReach, kSizeLimit, r);
    checkLimits(r);
    WCHAR text[wm::kTextChars + 1];
    wm::wmRecordText(value.c_str(), text);
    if (!parsed) {
        check(text[0] == 0);
        return 0;
    }
    check(std::u16string(text) == r.szText);
    WCHAR written[wm::kValueChars];
    wm::wmFormatRecord(r, written);
    check(length(written, wm::kValueChars) < wm::kValueChars);
    WatermarkRecord back = wm::wmBuiltInRecord(u"Arial");
    check(wm::wmParseRecord(written, kReach, kSizeLimit, back));
    // A face with a comma cannot be stored; every other record comes back whole.
    if (std::u16string(r.szFace).find(u',') == std::u16string::npos) check(sameRecord(r, back));
    wm::wmParseNumber(value.c_str());
    return 0;
}
