// The default block images of the model data: one PrivateDevmode image for
// every record, and two PrinterSettingsBlock images (1 for records A, B and G;
// 2 for records C-F). They are built at compile time from the field layout,
// so every value sits at the offset of the field it names. The ModelRecords
// point at them (fields 5 and 8).
#pragma once

#include "settings/field_layout.h"

#include <array>

namespace ds {

namespace image_detail {

template <std::size_t N>
struct ImageBuilder {
    std::array<BYTE, N> bytes{};
    DWORD base = 0;  // offset added to every field offset

    constexpr void put(DWORD offset, DWORD width, DWORD value) {
        for (DWORD i = 0; i < width; ++i) bytes[base + offset + i] = static_cast<BYTE>(value >> (8 * i));
    }
    constexpr void set(const PlacedField& f, LONG value) { put(f.offset, f.size < 4 ? f.size : 4, static_cast<DWORD>(value)); }
    // Words of a record field (COLORADJUSTMENT, DEVHTINFO) at their byte offsets.
    constexpr void setWord(const PlacedField& f, DWORD at, WORD value) { put(f.offset + at, 2, value); }
    constexpr void setDword(const PlacedField& f, DWORD at, DWORD value) { put(f.offset + at, 4, value); }
    constexpr void setText(const PlacedField& f, const char16_t* text) {
        DWORD at = 0;
        for (; text[at] != 0 && 2 * (at + 1) < f.size; ++at) put(f.offset + 2 * at, 2, text[at]);
    }
};

consteval std::array<BYTE, kPrivateDevmodeSize> buildDevmodeImage() {
    ImageBuilder<kPrivateDevmodeSize> b;
    auto f = [](std::string_view name) { return layout_detail::find(kDevmodeLayout, name); };
    struct Value {
        const char* name;
        LONG value;
    };
    constexpr Value kValues[] = {
        // Public DEVMODE. dmPaperSize stays 0: the defaults choose A4 or Letter.
        {"dmSpecVersion", 0x401}, {"dmDriverVersion", 0x401}, {"dmSize", 220}, {"dmFields", 0xff03},
        {"dmOrientation", 1}, {"dmPaperLength", 1748}, {"dmPaperWidth", 1162}, {"dmScale", 100},
        {"dmCopies", 1}, {"dmDefaultSource", 7}, {"dmPrintQuality", 600}, {"dmColor", 2},
        {"dmDuplex", 1}, {"dmYResolution", 600}, {"dmTTOption", 1}, {"dmCollate", 0},
        {"dmICMMethod", 1}, {"dmICMIntent", 1}, {"dmMediaType", 1}, {"dmDitherType", 1},
        // Private DEVMODE.
        {"iVersion", 1}, {"iNumberOfAddOns", 1}, {"iCopies", 1}, {"iColour", 1},
        {"iScale", 100}, {"iScalePosition", 5}, {"fSendHeader", 1}, {"fErrHandler", 1},
        {"fPassThrough", 1}, {"fDSC", 1}, {"fLZW", 2}, {"fCompressBitmaps", 1},
        {"fOutputProtocol", 1}, {"iBPP", 3}, {"iDSScreenFrequency", 1060}, {"iDSScreenAngle", 450},
        {"iBitmapCompression", 2}, {"iJPEGCompression", 1}, {"iFlateCompressionLevel", 5},
        {"iScaleFactor", 100}, {"iScaledPageFactor", 100}, {"iPosterScaleFactor", 150},
        {"iSignature", 4}, {"iPosterOverlap", 100}, {"JPEGQuality", 80}, {"JPEGSpeed", 1},
        {"JPEGSmoothing", 20}, {"iJFWatermarkOnLogical", 1}, {"iPJLCommand", 1},
        {"iJobEndNotify", 1}, {"iETech", 1}, {"iDSFontSource", 1}, {"iDevModeCheck", 111},
    };
    for (const Value& v : kValues) {
        PlacedField field = f(v.name);
        if (field.name == nullptr) throw "no such field";
        b.set(field, v.value);
    }
    b.setText(f("szPortName"), u"LPT1:");
    b.setText(f("szMacro"), u"C:\\PAGEOVER");
    // COLORADJUSTMENT: size, flags, illuminant, red/green/blue gamma,
    // reference black and white, contrast, brightness, colourfulness, tint.
    const PlacedField ca = f("coloradj");
    constexpr WORD kColorAdjustment[12] = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    for (DWORD i = 0; i < 12; ++i) b.setWord(ca, 2 * i, kColorAdjustment[i]);
    return b.bytes;
}

enum class PrinterImage { One, Two };

consteval std::array<BYTE, kPrinterBlockSize> buildPrinterImage(PrinterImage which) {
    ImageBuilder<kPrinterBlockSize> b;
    auto f = [](std::string_view name) { return layout_detail::find(kPrinterLayout, name); };
    struct Value {
        const char* name;
        LONG value;
    };
    constexpr Value kValues[] = {
        {"fSubstituteFonts", 1}, {"fSlowFonts", 1}, {"iScreenFrequency", 1060}, {"iScreenAngle", 450},
        {"iCtrlD", 1}, {"iType1Threshold", 12}, {"fHideJFPlayer", 1}, {"iGammaLevel", 1000},
        {"iSetStatusPaperSource", 2}, {"iSetStatusBypass", 99}, {"iSetStatusBypassManual", 99},
        {"iSetStatusTray1", 99}, {"iSetStatusTray2", 99}, {"iSetStatusTray3", 99},
        {"iSetStatusTray4", 99}, {"iSetStatusLCT", 99},
    };
    constexpr Value kImageTwo[] = {{"iPrinterMemory", 1}, {"iDrawerUnit", 1}, {"fScannerUnit", 1}};
    for (const Value& v : kValues) b.set(f(v.name), v.value);
    if (which == PrinterImage::Two)
        for (const Value& v : kImageTwo) b.set(f(v.name), v.value);
    b.setText(f("szDefaultDir"), u"c:\\pageover");
    // DEVHTINFO: flags, pattern size, device dpi, then COLORINFO: x, y, Y of
    // red, green, blue, cyan, magenta, yellow and alignment white; red, green
    // and blue gamma; the six dye mixes.
    const PlacedField ht = f("DevHTInfo");
    constexpr DWORD kDevHtInfo[33] = {
        2,    7,    0,                                   //
        6380, 3350, 0,     2345, 6075, 0,     1410, 932, 0,  //
        2000, 2450, 0,     5210, 2100, 0,     4750, 5100, 0,  //
        3127, 3290, 0,                                   //
        12500, 12500, 12500,                             //
        585,  120,  0,     0,    0,    10000,
    };
    for (DWORD i = 0; i < 33; ++i) b.setDword(ht, 4 * i, kDevHtInfo[i]);
    return b.bytes;
}

}  // namespace image_detail

inline constexpr std::array<BYTE, kPrivateDevmodeSize> kDefaultDevmodeImage = image_detail::buildDevmodeImage();
inline constexpr std::array<BYTE, kPrinterBlockSize> kDefaultPrinterImage1 =
    image_detail::buildPrinterImage(image_detail::PrinterImage::One);
inline constexpr std::array<BYTE, kPrinterBlockSize> kDefaultPrinterImage2 =
    image_detail::buildPrinterImage(image_detail::PrinterImage::Two);

}  // namespace ds
