// The generator's device fonts as an application sees them: a printer given
// a font database lists its fonts and measures text with their widths.
#include <dorvax/package_printers.h>

#include <dx/text.h>
#include <dxtest/root.h>
#include "fonts/fonts_test_support.h"
#include <win/errors.h>
#include <win/gdi.h>
#include <win/spooler.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace pscore::testing;

class DeviceFontsThroughGdi : public ::testing::Test {
protected:
    void SetUp() override {
        root_.installPackageFiles();
        std::filesystem::create_directories(root_.path() / "c/output");
        std::filesystem::create_directories(root_.path() / "c/fonts");
        bool changed = false;
        std::string error;
        ASSERT_TRUE(dorvax::installPrinters(changed, error)) << error;
        printer_ = dorvax::packagePrinters().front().name;
    }
    // The printer's "FontDataBase" names a file holding the bytes.
    void giveDatabase(const ByteVector& bytes) {
        std::ofstream(root_.path() / "c/fonts/resident.db", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW administer{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printer_.data(), &printer, &administer));
        std::u16string path = u"C:\\fonts\\resident.db";
        ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"FontDataBase"), REG_SZ,
                                  reinterpret_cast<LPBYTE>(path.data()), static_cast<DWORD>((path.size() + 1) * 2)),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ClosePrinter(printer);
    }
    dxtest::MachineRoot root_;
    std::u16string printer_;
};

struct Listed {
    std::map<std::u16string, TEXTMETRICW> deviceFonts;
};

int collect(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM context) {
    if (type & DEVICE_FONTTYPE) reinterpret_cast<Listed*>(context)->deviceFonts[lf->lfFaceName] = *tm;
    return 1;
}

Listed listFonts(HDC dc) {
    Listed listed;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, collect, reinterpret_cast<LPARAM>(&listed), 0);
    return listed;
}

HFONT fontOf(const std::u16string& face, LONG height) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

TEST_F(DeviceFontsThroughGdi, WithoutADatabaseThePrinterHasNoDeviceFonts) {
    HDC dc = CreateDCW(nullptr, printer_.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_TRUE(listFonts(dc).deviceFonts.empty());
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(DeviceFontsThroughGdi, TheDatabaseFontsAreListedWithTheirMetrics) {
    giveDatabase(residentFontsDatabase().bytes);
    HDC dc = CreateDCW(nullptr, printer_.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    const Listed listed = listFonts(dc);
    ASSERT_EQ(listed.deviceFonts.size(), 3u);
    for (const char16_t* name : {u"Times-Roman", u"Helvetica-Bold", u"Courier"}) {
        EXPECT_TRUE(listed.deviceFonts.count(name)) << dx::utf16ToUtf8(name);
    }
    EXPECT_EQ(listed.deviceFonts.at(u"Helvetica-Bold").tmWeight, 700);
    EXPECT_EQ(listed.deviceFonts.at(u"Courier").tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "fixed pitch";
    EXPECT_NE(listed.deviceFonts.at(u"Times-Roman").tmPitchAndFamily & TMPF_DEVICE, 0);

    // 100 pixels an em: text is as wide as the driver's advances say,
    // Courier's 600 units a glyph 60 pixels.
    HFONT courier = fontOf(u"Courier", -100);
    HGDIOBJ old = SelectObject(dc, courier);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hamburg", 7, &size));
    EXPECT_EQ(size.cx, 7 * 60);
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_EQ(tm.tmAveCharWidth, 60);
    EXPECT_NE(tm.tmPitchAndFamily & TMPF_DEVICE, 0) << "the device font itself, not a TrueType stand-in";
    WCHAR face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(face)), u"Courier");

    HFONT times = fontOf(u"Times-Roman", -100);
    SelectObject(dc, times);
    const std::vector<WORD> widths = afmWidths(kResidentMetrics + "NimbusRoman-Regular.afm");
    LONG expected = 0;
    for (char c : std::string("Hamburg")) expected += (widths[static_cast<unsigned char>(c)] * 100 + 500) / 1000;
    ASSERT_TRUE(GetTextExtentPoint32W(dc, u"Hamburg", 7, &size));
    EXPECT_NEAR(size.cx, expected, 7) << "each advance within a pixel";
    SelectObject(dc, old);
    DeleteObject(courier);
    DeleteObject(times);
    EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
