// The glyph names of the Windows Latin 1 (1252) codes, as Type 1 fonts and
// the printer's Latin encoding name them; null where the code page has no
// character. The no-break space and the soft hyphen take the names of the
// space and the hyphen.
#include "download/standard_names.h"

namespace pscore {

// Indexed directly by character code, eight names to a row, so position is meaning: 0x41 is entry
// 1 of row 8, "/A", and 0x92 is "/quoteright". An entry added or dropped shifts the names of the
// codes after it, and a table left short still compiles, its tail filled with null. Codes 0 to 31,
// 0x7F, 0x81, 0x8D, 0x8F, 0x90 and 0x9D are null; pdlWriteType1Glyph skips those and still answers
// TRUE. Other entries go out unchanged as the charstring's label, which is why the slash is part
// of each string.
const char* const kStandardGlyphNames[256] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "/space", "/exclam", "/quotedbl", "/numbersign", "/dollar", "/percent", "/ampersand", "/quotesingle",
    "/parenleft", "/parenright", "/asterisk", "/plus", "/comma", "/hyphen", "/period", "/slash",
    "/zero", "/one", "/two", "/three", "/four", "/five", "/six", "/seven",
    "/eight", "/nine", "/colon", "/semicolon", "/less", "/equal", "/greater", "/question",
    "/at", "/A", "/B", "/C", "/D", "/E", "/F", "/G",
    "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    "/P", "/Q", "/R", "/S", "/T", "/U", "/V", "/W",
    "/X", "/Y", "/Z", "/bracketleft", "/backslash", "/bracketright", "/asciicircum", "/underscore",
    "/grave", "/a", "/b", "/c", "/d", "/e", "/f", "/g",
    "/h", "/i", "/j", "/k", "/l", "/m", "/n", "/o",
    "/p", "/q", "/r", "/s", "/t", "/u", "/v", "/w",
    "/x", "/y", "/z", "/braceleft", "/bar", "/braceright", "/asciitilde", nullptr,
    "/Euro", nullptr, "/quotesinglbase", "/florin", "/quotedblbase", "/ellipsis", "/dagger", "/daggerdbl",
    "/circumflex", "/perthousand", "/Scaron", "/guilsinglleft", "/OE", nullptr, "/Zcaron", nullptr,
    nullptr, "/quoteleft", "/quoteright", "/quotedblleft", "/quotedblright", "/bullet", "/endash", "/emdash",
    "/tilde", "/trademark", "/scaron", "/guilsinglright", "/oe", nullptr, "/zcaron", "/Ydieresis",
    "/space", "/exclamdown", "/cent", "/sterling", "/currency", "/yen", "/brokenbar", "/section",
    "/dieresis", "/copyright", "/ordfeminine", "/guillemotleft", "/logicalnot", "/hyphen", "/registered", "/macron",
    "/degree", "/plusminus", "/twosuperior", "/threesuperior", "/acute", "/mu", "/paragraph", "/periodcentered",
    "/cedilla", "/onesuperior", "/ordmasculine", "/guillemotright", "/onequarter", "/onehalf", "/threequarters", "/questiondown",
    "/Agrave", "/Aacute", "/Acircumflex", "/Atilde", "/Adieresis", "/Aring", "/AE", "/Ccedilla",
    "/Egrave", "/Eacute", "/Ecircumflex", "/Edieresis", "/Igrave", "/Iacute", "/Icircumflex", "/Idieresis",
    "/Eth", "/Ntilde", "/Ograve", "/Oacute", "/Ocircumflex", "/Otilde", "/Odieresis", "/multiply",
    "/Oslash", "/Ugrave", "/Uacute", "/Ucircumflex", "/Udieresis", "/Yacute", "/Thorn", "/germandbls",
    "/agrave", "/aacute", "/acircumflex", "/atilde", "/adieresis", "/aring", "/ae", "/ccedilla",
    "/egrave", "/eacute", "/ecircumflex", "/edieresis", "/igrave", "/iacute", "/icircumflex", "/idieresis",
    "/eth", "/ntilde", "/ograve", "/oacute", "/ocircumflex", "/otilde", "/odieresis", "/divide",
    "/oslash", "/ugrave", "/uacute", "/ucircumflex", "/udieresis", "/yacute", "/thorn", "/ydieresis",
};

}  // namespace pscore
