// The interface DLL's own strings the page and item descriptions name: the
// aliases, whose text is the number of a language-library string (the items'
// text lookup reads the host's string, then that language string), and the
// length strings of the text fields ("20" and so on: the longest text the
// field takes). The model data names a list entry or a field's length by
// these host ids, as the sheets read them.
#pragma once

#include <win/types.h>

namespace ds::host_strings {

struct AliasRange {
    LONG firstHost, lastHost, firstLanguage;
};

// The interface DLL's alias strings (DORVAXU.rc), by range.
inline constexpr AliasRange kAliases[] = {
    {6020, 6021, 7013}, {6023, 6023, 7035}, {6027, 6031, 7016}, {6034, 6036, 7026}, {6038, 6040, 7030},
    {6113, 6121, 7045}, {6122, 6131, 7055}, {6132, 6133, 7069}, {6134, 6134, 7072}, {6135, 6136, 7074},
    {6137, 6138, 7077}, {6139, 6140, 7080}, {6141, 6141, 7084}, {6142, 6144, 7086}, {6145, 6151, 7090},
    {6155, 6174, 7102}, {6180, 6187, 7127}, {6189, 6200, 7136}, {6201, 6201, 7150}, {6204, 6216, 7156},
    {6228, 6232, 7198}, {6234, 6238, 7204}, {6246, 6249, 7192}, {6252, 6252, 7333}, {6272, 6276, 7238},
    {6281, 6288, 7246}, {6334, 6334, 7065}, {6335, 6335, 7071}, {6336, 6336, 7073}, {6337, 6337, 7076},
    {6338, 6338, 7079}, {6339, 6339, 7082}, {6340, 6340, 7085}, {6341, 6341, 7089}, {6342, 6343, 7097},
    {6356, 6356, 7259}, {6357, 6357, 7258}, {6359, 6361, 7265}, {6378, 6379, 7177},
};

// The host alias of a language string; a string without one does not
// compile.
consteval LONG alias(LONG language) {
    for (const AliasRange& r : kAliases)
        if (language >= r.firstLanguage && language <= r.firstLanguage + (r.lastHost - r.firstHost))
            return r.firstHost + (language - r.firstLanguage);
    throw "no host alias names this language string";
}

// The language string a host alias names; 0 for an id that is no alias.
constexpr LONG languageOf(LONG host) {
    for (const AliasRange& r : kAliases)
        if (host >= r.firstHost && host <= r.lastHost) return r.firstLanguage + (host - r.firstHost);
    return 0;
}

// The length strings of the text fields, by the longest text they give.
inline constexpr LONG kLength20 = 6293;  // a user settings set's name
inline constexpr LONG kLength3 = 6370;   // a window or procedure slot of 8 bytes
inline constexpr LONG kLength5 = 6371;   // the PIN and the account number
inline constexpr LONG kLength80 = 6372;  // the user and job names
inline constexpr LONG kLength25 = 6373;  // the client address with its port
inline constexpr LONG kLength15 = 6374;  // the PC name and the IP address flags
inline constexpr LONG kLength33 = 6375;  // the short printer name
inline constexpr LONG kLength54 = 6376;  // the spool time's PJL line
inline constexpr LONG kLength1 = 6377;   // the shared buffer word

}  // namespace ds::host_strings
