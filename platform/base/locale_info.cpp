// Locale information for the locales a Western office printer meets, the
// machine's one locale setting (user and system alike), and the language of
// the interface: the machine's locale when one is chosen, else the language
// of the user's Linux locale.
#include "win/sysinfo.h"

#include "win/errors.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr WCHAR kNoBreakSpace[] = u"\u00a0";

struct LocaleRow {
    LCID lcid;
    const WCHAR* decimal;
    const WCHAR* thousand;
    DWORD measure;  // 0 metric, 1 U.S.
    const WCHAR* iso639;
    const WCHAR* iso3166;
    const WCHAR* englishLanguage;
    const WCHAR* abbreviation;
    DWORD ansiCodePage;
    DWORD country;  // the international dialling code, as LOCALE_ICOUNTRY gives it
};

// lcid      decimal thousand       measure iso639 iso3166 language              abbr    ANSI  country
constexpr LocaleRow kLocales[] = {
    {0x0409, u".", u",",           1, u"en", u"US", u"English",            u"ENU", 1252, 1},
    {0x0809, u".", u",",           0, u"en", u"GB", u"English",            u"ENG", 1252, 44},
    {0x0c09, u".", u",",           0, u"en", u"AU", u"English",            u"ENA", 1252, 61},
    {0x1009, u".", u",",           1, u"en", u"CA", u"English",            u"ENC", 1252, 2},
    {0x0407, u",", u".",           0, u"de", u"DE", u"German",             u"DEU", 1252, 49},
    {0x0807, u".", u"'",           0, u"de", u"CH", u"German",             u"DES", 1252, 41},
    {0x0c07, u",", u".",           0, u"de", u"AT", u"German",             u"DEA", 1252, 43},
    {0x040c, u",", kNoBreakSpace,  0, u"fr", u"FR", u"French",             u"FRA", 1252, 33},
    {0x080c, u",", u".",           0, u"fr", u"BE", u"French",             u"FRB", 1252, 32},
    {0x0c0c, u",", kNoBreakSpace,  1, u"fr", u"CA", u"French",             u"FRC", 1252, 2},
    {0x0410, u",", u".",           0, u"it", u"IT", u"Italian",            u"ITA", 1252, 39},
    {0x040a, u",", u".",           0, u"es", u"ES", u"Spanish",            u"ESP", 1252, 34},
    {0x0c0a, u",", u".",           0, u"es", u"ES", u"Spanish",            u"ESN", 1252, 34},
    {0x0413, u",", u".",           0, u"nl", u"NL", u"Dutch",              u"NLD", 1252, 31},
    {0x0416, u",", u".",           0, u"pt", u"BR", u"Portuguese",         u"PTB", 1252, 55},
    {0x0816, u",", u".",           0, u"pt", u"PT", u"Portuguese",         u"PTG", 1252, 351},
    {0x041d, u",", kNoBreakSpace,  0, u"sv", u"SE", u"Swedish",            u"SVE", 1252, 46},
    {0x0406, u",", u".",           0, u"da", u"DK", u"Danish",             u"DAN", 1252, 45},
    {0x0414, u",", kNoBreakSpace,  0, u"no", u"NO", u"Norwegian",          u"NOR", 1252, 47},
    {0x040b, u",", kNoBreakSpace,  0, u"fi", u"FI", u"Finnish",            u"FIN", 1252, 358},
    {0x0415, u",", kNoBreakSpace,  0, u"pl", u"PL", u"Polish",             u"PLK", 1250, 48},
    {0x0405, u",", kNoBreakSpace,  0, u"cs", u"CZ", u"Czech",              u"CSY", 1250, 420},
    {0x040e, u",", kNoBreakSpace,  0, u"hu", u"HU", u"Hungarian",          u"HUN", 1250, 36},
    {0x0419, u",", kNoBreakSpace,  0, u"ru", u"RU", u"Russian",            u"RUS", 1251, 7},
    {0x041f, u",", u".",           0, u"tr", u"TR", u"Turkish",            u"TRK", 1254, 90},
    {0x0408, u",", u".",           0, u"el", u"GR", u"Greek",              u"ELL", 1253, 30},
    {0x0411, u".", u",",           0, u"ja", u"JP", u"Japanese",           u"JPN", 932, 81},
    {0x0804, u".", u",",           0, u"zh", u"CN", u"Chinese",            u"CHS", 936, 86},
    {0x0404, u".", u",",           0, u"zh", u"TW", u"Chinese",            u"CHT", 950, 886},
    {0x0412, u".", u",",           0, u"ko", u"KR", u"Korean",             u"KOR", 949, 82},
    {0x007f, u".", u",",           0, u"iv", u"IV", u"Invariant Language", u"IVL", 1252, 1},
};

constexpr LCID kDefaultLcid = 0x0409;

const LocaleRow* rowOf(LCID lcid) {
    for (const LocaleRow& row : kLocales)
        if (row.lcid == lcid) return &row;
    return nullptr;
}

// DORVAX_LCID's locale; 0 when it names none.
LCID environmentLocale() {
    const char* text = std::getenv("DORVAX_LCID");
    if (!text || !*text) return 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 0);
    if (*end || !rowOf(static_cast<LCID>(value))) return 0;
    return static_cast<LCID>(value);
}

LCID fromEnvironment() {
    const LCID chosen = environmentLocale();
    return chosen ? chosen : kDefaultLcid;
}

std::atomic<LCID>& setting() {
    static std::atomic<LCID> lcid{fromEnvironment()};
    return lcid;
}

// Whether the machine's locale was chosen (DORVAX_LCID or setLocale): the
// interface then speaks its language.
std::atomic<bool>& localeChosen() {
    static std::atomic<bool> chosen{environmentLocale() != 0};
    return chosen;
}

// The language of the user's Linux locale, as POSIX orders its variables:
// Spanish for "es" and "es_*", English for any other.
LANGID environmentLanguage() {
    const char* text = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        text = std::getenv(name);
        if (text && *text) break;
    }
    const bool spanish = text && std::strncmp(text, "es", 2) == 0 && (text[2] == 0 || text[2] == '_' || text[2] == '.');
    return spanish ? LANGID{0x0c0a} : LANGID{0x0409};
}

constexpr unsigned kNoLanguage = 0x10000;  // beyond any LANGID
std::atomic<unsigned>& chosenLanguage() {
    static std::atomic<unsigned> language{kNoLanguage};
    return language;
}

LANGID interfaceLanguage() {
    const unsigned chosen = chosenLanguage().load();
    if (chosen != kNoLanguage) return static_cast<LANGID>(chosen);
    if (localeChosen().load()) return LANGIDFROMLCID(setting().load());
    return environmentLanguage();
}

// The default locales name the machine's locale; sort bits are ignored.
LCID resolve(LCID lcid) {
    if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == 0) return setting().load();
    return lcid & 0xffff;
}

int fail(DWORD error) {
    SetLastError(error);
    return 0;
}

int deliverText(const WCHAR* text, LPWSTR out, int capacity) {
    int needed = static_cast<int>(std::char_traits<char16_t>::length(text)) + 1;
    if (capacity == 0) return needed;
    if (capacity < needed) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, text, needed * sizeof(WCHAR));
    return needed;
}

int deliverNumber(DWORD value, bool asNumber, bool hex, int digits, LPWSTR out, int capacity) {
    if (asNumber) {
        constexpr int kSize = sizeof(DWORD) / sizeof(WCHAR);
        if (capacity == 0) return kSize;
        if (capacity < kSize) return fail(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(out, &value, sizeof value);
        return kSize;
    }
    WCHAR text[16];
    int n = 0;
    char digitsText[16];
    std::snprintf(digitsText, sizeof digitsText, hex ? "%0*x" : "%0*u", digits, value);
    for (; digitsText[n]; ++n) text[n] = static_cast<WCHAR>(digitsText[n]);
    text[n] = 0;
    return deliverText(text, out, capacity);
}

}  // namespace

namespace dx {

void setLocale(LCID lcid) {
    setting().store(lcid);
    localeChosen().store(true);
}
void resetLocale() {
    setting().store(fromEnvironment());
    localeChosen().store(environmentLocale() != 0);
}
std::u16string regionalSetting(std::u16string_view key) {
    const LocaleRow* row = localeChosen().load() ? rowOf(setting().load()) : nullptr;
    if (row == nullptr) row = rowOf(static_cast<LCID>(interfaceLanguage()));
    if (row == nullptr) row = rowOf(kDefaultLcid);
    const auto is = [key](std::u16string_view name) {
        if (key.size() != name.size()) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if ((key[i] | 0x20) != (name[i] | 0x20)) return false;
        return true;
    };
    if (is(u"sDecimal")) return row->decimal;
    if (is(u"sThousand")) return row->thousand;
    if (is(u"iMeasure")) return row->measure ? u"1" : u"0";
    return {};
}

void setInterfaceLanguage(LANGID language) { chosenLanguage().store(language); }
void resetInterfaceLanguage() { chosenLanguage().store(kNoLanguage); }

}  // namespace dx

DX_API int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) noexcept {
    if (cchData < 0 || (cchData > 0 && !lpLCData)) return fail(ERROR_INVALID_PARAMETER);
    const LocaleRow* row = rowOf(resolve(Locale));
    if (!row) return fail(ERROR_INVALID_PARAMETER);
    bool asNumber = LCType & LOCALE_RETURN_NUMBER;
    LCTYPE item = LCType & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    switch (item) {
        case LOCALE_ILANGUAGE: return deliverNumber(row->lcid & 0xffff, asNumber, true, 4, lpLCData, cchData);
        case LOCALE_ICOUNTRY: return deliverNumber(row->country, asNumber, false, 1, lpLCData, cchData);
        case LOCALE_IMEASURE: return deliverNumber(row->measure, asNumber, false, 1, lpLCData, cchData);
        case LOCALE_IDEFAULTANSICODEPAGE: return deliverNumber(row->ansiCodePage, asNumber, false, 1, lpLCData, cchData);
        default: break;
    }
    if (asNumber) return fail(ERROR_INVALID_FLAGS);  // a text item has no number
    switch (item) {
        case LOCALE_SDECIMAL: return deliverText(row->decimal, lpLCData, cchData);
        case LOCALE_STHOUSAND: return deliverText(row->thousand, lpLCData, cchData);
        case LOCALE_SISO639LANGNAME: return deliverText(row->iso639, lpLCData, cchData);
        case LOCALE_SISO3166CTRYNAME: return deliverText(row->iso3166, lpLCData, cchData);
        case LOCALE_SENGLANGUAGE: return deliverText(row->englishLanguage, lpLCData, cchData);
        case LOCALE_SABBREVLANGNAME: return deliverText(row->abbreviation, lpLCData, cchData);
        default: return fail(ERROR_INVALID_FLAGS);
    }
}

DX_API LCID GetUserDefaultLCID() noexcept { return setting().load(); }
DX_API LCID GetSystemDefaultLCID() noexcept { return setting().load(); }
DX_API LANGID GetUserDefaultLangID() noexcept { return LANGIDFROMLCID(setting().load()); }
DX_API LANGID GetSystemDefaultLangID() noexcept { return LANGIDFROMLCID(setting().load()); }
DX_API LANGID GetUserDefaultUILanguage() noexcept { return interfaceLanguage(); }
DX_API LANGID GetSystemDefaultUILanguage() noexcept { return interfaceLanguage(); }
