// The link colour table: the named colours of HTML and CSS, then the CSS2
// system colours read from the system at each paint, so a link follows a
// change of the desktop's scheme.
#include "controls/hyperlink.h"

#include <win/gdi.h>
#include <win/user_windows.h>

namespace uic {
namespace {

struct LinkColor {
    bool system;
    COLORREF value;  // RGB, or the GetSysColor index
};

constexpr LinkColor rgb(unsigned hex) {
    return LinkColor{false, RGB((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF)};
}
constexpr LinkColor sys(int index) { return LinkColor{true, static_cast<COLORREF>(index)}; }

// In the alphabetical order of the names. darkseagreen carries the blue of
// 139 the package has always shown, not the standard 143.
constexpr LinkColor kLinkColors[kLinkColorCount] = {
    rgb(0xF0F8FF),  // aliceblue
    rgb(0xFAEBD7),  // antiquewhite
    rgb(0x00FFFF),  // aqua
    rgb(0x7FFFD4),  // aquamarine
    rgb(0xF0FFFF),  // azure
    rgb(0xF5F5DC),  // beige
    rgb(0xFFE4C4),  // bisque
    rgb(0x000000),  // black
    rgb(0xFFEBCD),  // blanchedalmond
    rgb(0x0000FF),  // blue
    rgb(0x8A2BE2),  // blueviolet
    rgb(0xA52A2A),  // brown
    rgb(0xDEB887),  // burlywood
    rgb(0x5F9EA0),  // cadetblue
    rgb(0x7FFF00),  // chartreuse
    rgb(0xD2691E),  // chocolate
    rgb(0xFF7F50),  // coral
    rgb(0x6495ED),  // cornflowerblue
    rgb(0xFFF8DC),  // cornsilk
    rgb(0xDC143C),  // crimson
    rgb(0x00FFFF),  // cyan
    rgb(0x00008B),  // darkblue
    rgb(0x008B8B),  // darkcyan
    rgb(0xB8860B),  // darkgoldenrod
    rgb(0xA9A9A9),  // darkgray
    rgb(0x006400),  // darkgreen
    rgb(0xBDB76B),  // darkkhaki
    rgb(0x8B008B),  // darkmagenta
    rgb(0x556B2F),  // darkolivegreen
    rgb(0xFF8C00),  // darkorange
    rgb(0x9932CC),  // darkorchid
    rgb(0x8B0000),  // darkred
    rgb(0xE9967A),  // darksalmon
    rgb(0x8FBC8B),  // darkseagreen
    rgb(0x483D8B),  // darkslateblue
    rgb(0x2F4F4F),  // darkslategray
    rgb(0x00CED1),  // darkturquoise
    rgb(0x9400D3),  // darkviolet
    rgb(0xFF1493),  // deeppink
    rgb(0x00BFFF),  // deepskyblue
    rgb(0x696969),  // dimgray
    rgb(0x1E90FF),  // dodgerblue
    rgb(0xB22222),  // firebrick
    rgb(0xFFFAF0),  // floralwhite
    rgb(0x228B22),  // forestgreen
    rgb(0xFF00FF),  // fuchsia
    rgb(0xDCDCDC),  // gainsboro
    rgb(0xF8F8FF),  // ghostwhite
    rgb(0xFFD700),  // gold
    rgb(0xDAA520),  // goldenrod
    rgb(0x808080),  // gray
    rgb(0x008000),  // green
    rgb(0xADFF2F),  // greenyellow
    rgb(0xF0FFF0),  // honeydew
    rgb(0xFF69B4),  // hotpink
    rgb(0xCD5C5C),  // indianred
    rgb(0x4B0082),  // indigo
    rgb(0xFFFFF0),  // ivory
    rgb(0xF0E68C),  // khaki
    rgb(0xE6E6FA),  // lavender
    rgb(0xFFF0F5),  // lavenderblush
    rgb(0x7CFC00),  // lawngreen
    rgb(0xFFFACD),  // lemonchiffon
    rgb(0xADD8E6),  // lightblue
    rgb(0xF08080),  // lightcoral
    rgb(0xE0FFFF),  // lightcyan
    rgb(0xFAFAD2),  // lightgoldenrodyellow
    rgb(0x90EE90),  // lightgreen
    rgb(0xD3D3D3),  // lightgrey
    rgb(0xFFB6C1),  // lightpink
    rgb(0xFFA07A),  // lightsalmon
    rgb(0x20B2AA),  // lightseagreen
    rgb(0x87CEFA),  // lightskyblue
    rgb(0x778899),  // lightslategray
    rgb(0xB0C4DE),  // lightsteelblue
    rgb(0xFFFFE0),  // lightyellow
    rgb(0x00FF00),  // lime
    rgb(0x32CD32),  // limegreen
    rgb(0xFAF0E6),  // linen
    rgb(0xFF00FF),  // magenta
    rgb(0x800000),  // maroon
    rgb(0x66CDAA),  // mediumaquamarine
    rgb(0x0000CD),  // mediumblue
    rgb(0xBA55D3),  // mediumorchid
    rgb(0x9370DB),  // mediumpurple
    rgb(0x3CB371),  // mediumseagreen
    rgb(0x7B68EE),  // mediumslateblue
    rgb(0x00FA9A),  // mediumspringgreen
    rgb(0x48D1CC),  // mediumturquoise
    rgb(0xC71585),  // mediumvioletred
    rgb(0x191970),  // midnightblue
    rgb(0xF5FFFA),  // mintcream
    rgb(0xFFE4E1),  // mistyrose
    rgb(0xFFE4B5),  // moccasin
    rgb(0xFFDEAD),  // navajowhite
    rgb(0x000080),  // navy
    rgb(0xFDF5E6),  // oldlace
    rgb(0x808000),  // olive
    rgb(0x6B8E23),  // olivedrab
    rgb(0xFFA500),  // orange
    rgb(0xFF4500),  // orangered
    rgb(0xDA70D6),  // orchid
    rgb(0xEEE8AA),  // palegoldenrod
    rgb(0x98FB98),  // palegreen
    rgb(0xAFEEEE),  // paleturquoise
    rgb(0xDB7093),  // palevioletred
    rgb(0xFFEFD5),  // papayawhip
    rgb(0xFFDAB9),  // peachpuff
    rgb(0xCD853F),  // peru
    rgb(0xFFC0CB),  // pink
    rgb(0xDDA0DD),  // plum
    rgb(0xB0E0E6),  // powderblue
    rgb(0x800080),  // purple
    rgb(0xFF0000),  // red
    rgb(0xBC8F8F),  // rosybrown
    rgb(0x4169E1),  // royalblue
    rgb(0x8B4513),  // saddlebrown
    rgb(0xFA8072),  // salmon
    rgb(0xF4A460),  // sandybrown
    rgb(0x2E8B57),  // seagreen
    rgb(0xFFF5EE),  // seashell
    rgb(0xA0522D),  // sienna
    rgb(0xC0C0C0),  // silver
    rgb(0x87CEEB),  // skyblue
    rgb(0x6A5ACD),  // slateblue
    rgb(0x708090),  // slategray
    rgb(0xFFFAFA),  // snow
    rgb(0x00FF7F),  // springgreen
    rgb(0x4682B4),  // steelblue
    rgb(0xD2B48C),  // tan
    rgb(0x008080),  // teal
    rgb(0xD8BFD8),  // thistle
    rgb(0xFF6347),  // tomato
    rgb(0x40E0D0),  // turquoise
    rgb(0xEE82EE),  // violet
    rgb(0xF5DEB3),  // wheat
    rgb(0xFFFFFF),  // white
    rgb(0xF5F5F5),  // whitesmoke
    rgb(0xFFFF00),  // yellow
    rgb(0x9ACD32),  // yellowgreen
    sys(10),  // ActiveBorder
    sys(2),  // ActiveCaption
    sys(12),  // AppWorkspace
    sys(1),  // Background
    sys(15),  // ButtonFace
    sys(20),  // ButtonHighlight
    sys(16),  // ButtonShadow
    sys(18),  // ButtonText
    sys(9),  // CaptionText
    sys(17),  // GrayText
    sys(13),  // Highlight
    sys(14),  // HighlightText
    sys(11),  // InactiveBorder
    sys(3),  // InactiveCaption
    sys(19),  // InactiveCaptionText
    sys(24),  // InfoBackground
    sys(23),  // InfoText
    sys(4),  // Menu
    sys(7),  // MenuText
    sys(0),  // Scrollbar
    sys(21),  // ThreeDDarkShadow
    sys(15),  // ThreeDFace
    sys(20),  // ThreeDHighlight
    sys(22),  // ThreeDLightShadow
    sys(16),  // ThreeDShadow
    sys(5),  // Window
    sys(6),  // WindowFrame
    sys(8),  // WindowText
};
static_assert(kLinkColors[9].value == RGB(0, 0, 255) && kLinkColors[139].value == RGB(154, 205, 50));
static_assert(kLinkColors[kNamedLinkColors].system && !kLinkColors[kNamedLinkColors - 1].system);

COLORREF fallback(LinkRole role) {
    switch (role) {
    case LinkRole::visited: return RGB(128, 0, 128);
    case LinkRole::hover: return RGB(255, 0, 0);
    case LinkRole::normal: break;
    }
    return RGB(0, 0, 255);
}

}  // namespace

COLORREF linkColor(INT index, LinkRole role) noexcept {
    if (index < 0 || index >= kLinkColorCount) return fallback(role);
    const LinkColor& c = kLinkColors[index];
    return c.system ? GetSysColor(static_cast<int>(c.value)) : c.value;
}

}  // namespace uic
