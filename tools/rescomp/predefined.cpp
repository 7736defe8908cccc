/*
 * Registers a table of named constants with the lexer, each as a definition of one number token,
 * so a script can use the names as if it had defined them itself.
 */
#include "predefined.h"

namespace rescomp {
namespace {

struct Constant {
    const char* name;
    std::uint32_t value;
};

// Names may share a value, since the place of use gives the meaning: SUBLANG_ENGLISH_US and
// SUBLANG_GERMAN are both 1. LANG_GERMAN with SUBLANG_GERMAN makes 1 << 10 | 7, the language 1031.
constexpr Constant kConstants[] = {
    // fixed-file-info flags, operating systems and file types
    {"VS_FFI_FILEFLAGSMASK", 0x3f},
    {"VS_FF_DEBUG", 0x01},
    {"VS_FF_PRERELEASE", 0x02},
    {"VS_FF_PATCHED", 0x04},
    {"VS_FF_PRIVATEBUILD", 0x08},
    {"VS_FF_INFOINFERRED", 0x10},
    {"VS_FF_SPECIALBUILD", 0x20},
    {"VOS_UNKNOWN", 0x00000000},
    {"VOS_DOS", 0x00010000},
    {"VOS_NT", 0x00040000},
    {"VOS__WINDOWS32", 0x00000004},
    {"VOS_DOS_WINDOWS32", 0x00010004},
    {"VOS_NT_WINDOWS32", 0x00040004},
    {"VFT_UNKNOWN", 0},
    {"VFT_APP", 1},
    {"VFT_DLL", 2},
    {"VFT_DRV", 3},
    {"VFT_FONT", 4},
    {"VFT_VXD", 5},
    {"VFT_STATIC_LIB", 7},
    {"VFT2_UNKNOWN", 0},
    {"VFT2_DRV_PRINTER", 1},
    {"VFT2_DRV_KEYBOARD", 2},
    {"VFT2_DRV_LANGUAGE", 3},
    {"VFT2_DRV_DISPLAY", 4},
    {"VFT2_DRV_MOUSE", 5},
    {"VFT2_DRV_NETWORK", 6},
    {"VFT2_DRV_SYSTEM", 7},
    {"VFT2_DRV_INSTALLABLE", 8},
    {"VFT2_DRV_SOUND", 9},
    // primary languages and sublanguages
    {"LANG_NEUTRAL", 0x00},
    {"LANG_GERMAN", 0x07},
    {"LANG_ENGLISH", 0x09},
    {"LANG_SPANISH", 0x0a},
    {"LANG_FRENCH", 0x0c},
    {"LANG_ITALIAN", 0x10},
    {"LANG_JAPANESE", 0x11},
    {"LANG_DUTCH", 0x13},
    {"LANG_PORTUGUESE", 0x16},
    {"SUBLANG_NEUTRAL", 0x00},
    {"SUBLANG_DEFAULT", 0x01},
    {"SUBLANG_SYS_DEFAULT", 0x02},
    {"SUBLANG_ENGLISH_US", 0x01},
    {"SUBLANG_ENGLISH_UK", 0x02},
    {"SUBLANG_GERMAN", 0x01},
    {"SUBLANG_FRENCH", 0x01},
    {"SUBLANG_SPANISH", 0x01},
    {"SUBLANG_SPANISH_MODERN", 0x03},
    {"SUBLANG_ITALIAN", 0x01},
    {"SUBLANG_DUTCH", 0x01},
    {"SUBLANG_PORTUGUESE_BRAZILIAN", 0x01},
    {"SUBLANG_PORTUGUESE", 0x02},
};

}  // namespace

void definePredefinedNames(Lexer& lexer) {
    for (const Constant& c : kConstants) {
        Token t;
        t.kind = TokenKind::Number;
        t.value = c.value;
        // The flag decides whether a number in resource data takes four bytes or two.
        // VOS_NT_WINDOWS32, 0x40004, does not fit a word and is marked long; VS_FFI_FILEFLAGSMASK,
        // 0x3f, is not.
        t.isLong = c.value > 0xffff;
        t.text = std::to_string(c.value);
        lexer.define(c.name, {t});
    }
}

}  // namespace rescomp
