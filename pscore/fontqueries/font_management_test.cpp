/*
 * Drives pdlFontManagement, the entry point of the font escapes and soft-font modes, through a
 * surface whose dhpdev is a fixture device. Settings live in a test host, device fonts in built
 * records, and the output of a captured face in the injection list, which the tests read back as
 * text. Bare FONTOBJs stand for fonts by type and face number, and one real TrueType face comes
 * from the test engine. Refusals are checked by return value, often by last error too, and
 * captures by the injected text.
 */
#include "fontqueries/font_management.h"

#include <gtest/gtest.h>

#include <string>

#include <dxtest/engine_fonts.h>
#include "fonts/fonts_test_support.h"
#include <settings/setting_codes.h>
#include <settingstest/test_host.h>
#include "templates/injection_list.h"
#include <win/errors.h>

namespace pscore {
namespace {

using namespace pscore::testing;

// Device fonts over a host's settings, PostScript escapes allowed unless said.
struct ManagedPdev {
    // Declared before fonts, so it is destroyed after the pdev that holds pointers into it.
    ds::test::TestHost host{0};
    DeviceFontsPdev fonts;
    SURFOBJ surface{};

    // The first resourceFonts records count as resource fonts and the rest as database fonts, a
    // split that mode 518 depends on.
    explicit ManagedPdev(std::vector<ByteVector> records, DWORD resourceFonts = 0, bool passThrough = true)
        : fonts(std::move(records), resourceFonts) {
        PdlPdev& pdev = fonts.pdev;
        // The settings accessors read through these prefix fields, so they must be filled before a
        // setting is written or an escape is called.
        pdev.prefix.pHostObject = &host.host();
        pdev.prefix.pDevmode = host.defaults();
        pdev.prefix.iSettingsSize = host.host().iSettingsSize;
        set(1102, passThrough ? 1 : 0);
        // pdlFontManagement finds its device through this handle alone; without it a call ends as
        // an invalid parameter.
        surface.dhpdev = fonts.dhpdev();
    }
    // The list is created by a capture and still belongs to the pdev here, so it is freed before
    // the members go. It is null when nothing was captured, which delete accepts.
    ~ManagedPdev() { delete static_cast<InjectionList*>(fonts.pdev.pInjections); }
    ManagedPdev(const ManagedPdev&) = delete;
    ManagedPdev& operator=(const ManagedPdev&) = delete;

    // Writes the stored form of a setting, which can differ from what its accessor answers: 1036
    // stored as 1 reads as output destination 2.
    void set(INT id, LONG value) { host.view().write32(dsGetSettingCode(id), value); }
    PdlPdev& pdev() { return fonts.pdev; }
    ULONG call(FONTOBJ* font, ULONG mode, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
        return pdlFontManagement(&surface, font, mode, inSize, in, outSize, out);
    }
    // What the document setup will receive at injection point 15.
    std::string injected() const {
        // Null until a face is captured, which gives the empty text that tests take as "nothing
        // left behind".
        const auto* list = static_cast<const InjectionList*>(fonts.pdev.pInjections);
        std::string text;
        bool failed = false;
        if (list) list->emit(15, 1, [&](std::string_view part) { return text.append(part), true; }, &failed);
        return text;
    }
};

// The metric bytes count up from 0xA0, so the copy's ends can be told apart: byte 0 is 0xA0 and
// byte 51 is 0xD3.
ByteVector named(const std::string& psName, const std::u16string& face = u"") {
    RecordSpec spec;
    spec.psName = psName;
    spec.face = face;
    spec.widths.assign(4, 500);
    for (DWORD i = 0; i < kExtTextMetricSize; ++i) spec.etm[i] = static_cast<BYTE>(0xA0 + i);
    return buildRecord(spec);
}

// Only the type and the face number are set. A TrueType font made this way has no metrics behind
// it, which serves the failure cases below.
FONTOBJ fontOf(FLONG type, ULONG iFace) {
    FONTOBJ font{};
    font.flFontType = type;
    font.iFace = iFace;
    return font;
}

// Setting 1102 is off here, so the three escapes end before they look at the font or the output.
// The buffer and the injection list must both stay untouched.
TEST(FontManagement, TheEscapesAnswerZeroWithoutPostScriptEscapes) {
    ManagedPdev t({named("Courier")}, 0, false);
    FONTOBJ device = fontOf(FO_TYPE_DEVICE, 1);
    BYTE out[80] = {};
    std::vector<BYTE> face(kDownloadFaceInput, 0);
    EXPECT_EQ(t.call(&device, kFontGetExtTextMetrics, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(t.call(&device, kFontGetFaceName, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(t.call(&device, kFontDownloadFace, static_cast<ULONG>(face.size()), face.data(), 0, nullptr), 0u);
    EXPECT_EQ(t.injected(), "");
    EXPECT_EQ(out[0], 0);
}

TEST(FontManagement, ExtendedTextMetricsOfDeviceFonts) {
    ManagedPdev t({named("Courier"), named("Symbol")});
    FONTOBJ second = fontOf(FO_TYPE_DEVICE, 2);
    // The four spare bytes show whether the copy runs past its size.
    BYTE out[kExtTextMetricSize + 4] = {};
    EXPECT_EQ(t.call(&second, kFontGetExtTextMetrics, 0, nullptr, kExtTextMetricSize, out), 1u);
    EXPECT_EQ(out[0], 0xA0);
    EXPECT_EQ(out[kExtTextMetricSize - 1], 0xA0 + kExtTextMetricSize - 1);
    EXPECT_EQ(out[kExtTextMetricSize], 0) << "nothing past the 52 bytes";
    struct Case {
        const char* what;
        FONTOBJ font;
        ULONG size;
    };
    // With two records, faces 1 and 2 are valid, so 0 and 3 miss on either side. The TrueType case
    // proves that the type is tested before the face number is used.
    const Case refused[] = {
        {"51 bytes", fontOf(FO_TYPE_DEVICE, 1), kExtTextMetricSize - 1},
        {"face 0", fontOf(FO_TYPE_DEVICE, 0), kExtTextMetricSize},
        {"face past the list", fontOf(FO_TYPE_DEVICE, 3), kExtTextMetricSize},
        {"a TrueType face numbered like a device font", fontOf(FO_TYPE_TRUETYPE, 1), kExtTextMetricSize},
    };
    // Taken by value because the call wants a mutable FONTOBJ.
    for (Case c : refused) {
        SetLastError(0);
        EXPECT_EQ(t.call(&c.font, kFontGetExtTextMetrics, 0, nullptr, c.size, out), 0u) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    }
    EXPECT_EQ(t.call(nullptr, kFontGetExtTextMetrics, 0, nullptr, sizeof out, out), 0u);
}

TEST(FontManagement, FaceNamesAreMadeSafeAndCutToTheOutput) {
    // The unsafe name shows each replacement: the space, slash and percent sign become underscores
    // and the parentheses become asterisks.
    ManagedPdev t({named("Evil Name(x)/%"), named("Courier")});
    FONTOBJ device = fontOf(FO_TYPE_DEVICE, 1);
    char out[80] = {};
    // With no buffer the answer is TRUE before the font is looked at, so this works as a query for
    // support of the mode.
    EXPECT_EQ(t.call(&device, kFontGetFaceName, 0, nullptr, 0, nullptr), 1u) << "no output asked";
    EXPECT_EQ(t.call(&device, kFontGetFaceName, 0, nullptr, sizeof out, out), 1u);
    EXPECT_STREQ(out, "Evil_Name*x*__");
    // Five bytes hold four characters and the terminator, so the 14-character name is cut to
    // "Evil".
    EXPECT_EQ(t.call(&device, kFontGetFaceName, 0, nullptr, 5, out), 1u);
    EXPECT_STREQ(out, "Evil");
    // Neither device nor TrueType nor raster, so there is no name to give.
    FONTOBJ neither = fontOf(0, 1);
    EXPECT_EQ(t.call(&neither, kFontGetFaceName, 0, nullptr, sizeof out, out), 0u);
    FONTOBJ bareTrueType = fontOf(FO_TYPE_TRUETYPE, 1);
    SetLastError(0);
    EXPECT_EQ(t.call(&bareTrueType, kFontGetFaceName, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << "a TrueType font without IFIMETRICS";
    LOGFONTW logical{};
    logical.lfHeight = -40;
    std::u16string dejavu = u"DejaVu Sans";
    std::copy(dejavu.begin(), dejavu.end(), logical.lfFaceName);
    dxtest::EngineFont trueType(logical);
    ASSERT_NE(trueType.fo(), nullptr);
    // A TrueType face answers its plain downloaded-font name.
    EXPECT_EQ(t.call(trueType.fo(), kFontGetFaceName, 0, nullptr, sizeof out, out), 1u);
    EXPECT_STREQ(out, "DejaVu_Sans");
}

TEST(FontManagement, DownloadFaceNeedsTheWholeHandleList) {
    ManagedPdev t({named("Courier")});
    FONTOBJ device = fontOf(FO_TYPE_DEVICE, 1);
    // Four leading bytes and 256 handles of four bytes make 1028.
    std::vector<BYTE> face(kDownloadFaceInput, 0);
    ASSERT_EQ(face.size(), 1028u);
    SetLastError(0);
    // One byte short is refused before the sink is pushed; otherwise an empty dictionary bracket
    // would remain in the document setup.
    EXPECT_EQ(t.call(&device, kFontDownloadFace, 1027, face.data(), 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(t.injected(), "") << "a refused face leaves nothing behind";
    EXPECT_EQ(t.pdev().fSpecialPassThrough, 0);
    // The device font is resident, so the download itself writes nothing and just the bracket is
    // captured.
    EXPECT_EQ(t.call(&device, kFontDownloadFace, 1028, face.data(), 0, nullptr), 1u);
    EXPECT_EQ(t.injected(), "ZEL_PS_97 begin\nend\n") << "a resident face outside a document";
    EXPECT_EQ(t.pdev().fSpecialPassThrough, 1);
    EXPECT_EQ(t.call(&device, kFontDownloadFace, 1028, nullptr, 0, nullptr), 0u);
}

TEST(FontManagement, DownloadFaceByWhereTheJobStands) {
    FONTOBJ device = fontOf(FO_TYPE_DEVICE, 1);
    std::vector<BYTE> face(kDownloadFaceInput, 0);
    {
        ManagedPdev t({named("Courier")});
        t.set(1036, 1);  // stored 1: EPS output (2)
        EXPECT_EQ(t.call(&device, kFontDownloadFace, 1028, face.data(), 0, nullptr), 1u);
        EXPECT_EQ(t.injected(), "ZEL_EPS_97 begin\nend\n") << "EPS output";
    }
    {
        ManagedPdev t({named("Courier")});
        // Macro mode selects the EPS dictionary on its own, with the output destination left at
        // its default.
        t.set(1029, 1);
        EXPECT_EQ(t.call(&device, kFontDownloadFace, 1028, face.data(), 0, nullptr), 1u);
        EXPECT_EQ(t.injected(), "ZEL_EPS_97 begin\nend\n") << "macro mode";
    }
    {
        ManagedPdev t({named("Courier")});
        t.pdev().flags |= kJobInDocument;
        // Set to a nonzero value so that the check below can see it restored; the direct download
        // clears it while it writes.
        t.pdev().fBracketingOn = 1;
        EXPECT_EQ(t.call(&device, kFontDownloadFace, 1028, face.data(), 0, nullptr), 1u);
        EXPECT_EQ(t.injected(), "") << "inside a document the face is written in place";
        EXPECT_EQ(t.pdev().fBracketingOn, 1);
        // Face 2 lies past the single record, so no resident font is found and the call fails.
        FONTOBJ stranger = fontOf(FO_TYPE_DEVICE, 2);
        EXPECT_EQ(t.call(&stranger, kFontDownloadFace, 1028, face.data(), 0, nullptr), 0u);
        // TrueType faces are downloaded (the engine's faces: in the text
        // tests); one the engine never realised has nothing to send.
        FONTOBJ trueType = fontOf(FO_TYPE_TRUETYPE, 1);
        EXPECT_EQ(t.call(&trueType, kFontDownloadFace, 1028, face.data(), 0, nullptr), 0u);
        FONTOBJ raster = fontOf(FO_TYPE_RASTER, 1);
        SetLastError(0);
        EXPECT_EQ(t.call(&raster, kFontDownloadFace, 1028, face.data(), 0, nullptr), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED)) << "raster faces have no outlines";
    }
    {
        ManagedPdev t({named("Courier")});
        t.pdev().prefix.iPdevJfMode = kJfRecorded;
        // A recorded job answers TRUE before the input is checked, so even a zero size and a null
        // pointer pass.
        EXPECT_EQ(t.call(&device, kFontDownloadFace, 0, nullptr, 0, nullptr), 1u) << "a recorded job";
        EXPECT_EQ(t.injected(), "");
    }
}

TEST(FontManagement, DeviceFontNamesServeTheDatabaseFonts) {
    // One resource font, then two database fonts.
    ManagedPdev t({named("Resident"), named("Courier-Bold", u"Courier Bold"), named("Odd", u"Odd (Face)")}, 1);
    FONTOBJ device = fontOf(FO_TYPE_DEVICE, 1);
    struct Case {
        DWORD index;
        ULONG answer;
        std::u16string name;
    };
    // Valid indices run from 2 to 3, after the one resource font. The answer counts bytes of the
    // original face name with its terminator: "Courier Bold" has 12 characters, so 13 * 2 = 26,
    // and "Odd (Face)" gives 11 * 2 = 22.
    const Case cases[] = {
        {0, 0xFFFFFFFF, u""}, {1, 0xFFFFFFFF, u""}, {2, 26, u"Courier_Bold"}, {3, 22, u"Odd_*Face*"}, {4, 0xFFFFFFFF, u""},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so a refused index must leave an empty name.
        WCHAR out[kDeviceFontNameChars] = {};
        DWORD index = c.index;
        EXPECT_EQ(t.call(&device, kFontDeviceFontName, sizeof index, &index, sizeof out, out), c.answer) << c.index;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.name) << c.index;
    }
    WCHAR out[kDeviceFontNameChars] = {};
    DWORD index = 2;
    struct Refused {
        const char* what;
        FONTOBJ font;
        ULONG inSize, outSize;
    };
    // Each case breaks one precondition and keeps the others, with a valid index in the input.
    // Unlike an index out of range, these also set the last error.
    const Refused refused[] = {
        {"79 characters of output", fontOf(FO_TYPE_DEVICE, 1), 4, sizeof out - 2},
        {"3 bytes of input", fontOf(FO_TYPE_DEVICE, 1), 3, sizeof out},
        {"not a device font", fontOf(FO_TYPE_TRUETYPE, 1), 4, sizeof out},
    };
    for (Refused c : refused) {
        SetLastError(0);
        EXPECT_EQ(t.call(&c.font, kFontDeviceFontName, c.inSize, &index, c.outSize, out), 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    }
}

TEST(FontManagement, SoftFontRecordsAndOtherModes) {
    ManagedPdev t({named("Courier")});
    FONTOBJ trueType = fontOf(FO_TYPE_TRUETYPE, 1);
    FONTOBJ device = fontOf(FO_TYPE_DEVICE, 1);
    BYTE out[64] = {};
    EXPECT_EQ(t.call(&trueType, kFontCopySoftFont, 0, nullptr, sizeof out, out), 0u) << "no record yet";
    SetLastError(0);
    // A device font is refused before the record is looked for, so this sets an error while the
    // missing record above is a plain 0.
    EXPECT_EQ(t.call(&device, kFontCopySoftFont, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(t.call(&trueType, kFontCopySoftFont, 0, nullptr, sizeof out, nullptr), 0u);
    BYTE record[40] = {};
    // The copy takes its length from the second dword, so this must match the array's real size.
    const DWORD head[2] = {kSoftFontMagic, sizeof record};
    std::memcpy(record, head, sizeof head);
    record[39] = 0x5A;
    // The record is a local array that dies before the fixture does, so the pointer is cleared
    // again once the copies are checked.
    t.fonts.fonts.pSoftFont = record;
    // 39 bytes cannot hold the 40-byte record, and no partial copy is made.
    EXPECT_EQ(t.call(&trueType, kFontCopySoftFont, 0, nullptr, 39, out), 0u) << "too small";
    EXPECT_EQ(t.call(&trueType, kFontCopySoftFont, 0, nullptr, sizeof out, out), 40u);
    EXPECT_EQ(out[39], 0x5A);
    t.fonts.fonts.pSoftFont = nullptr;
    // Soft fonts need the face's metrics.
    DWORD in = 1;
    SetLastError(0);
    EXPECT_EQ(t.call(&trueType, kFontBuildSoftFont, sizeof in, &in, sizeof out, out), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_EQ(t.call(&trueType, kFontSelectSoftFont, sizeof in, &in, sizeof out, out), 0u);
    // 257 and 519 lie just outside known modes; the unknown-mode answer differs from the 0 of a
    // known mode that failed.
    EXPECT_EQ(t.call(&device, 257, 0, nullptr, 0, nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(t.call(&device, 519, 0, nullptr, 0, nullptr), 0xFFFFFFFFu);
    // A surface without a device handle and a null surface both end before the mode is examined.
    SURFOBJ none{};
    EXPECT_EQ(pdlFontManagement(&none, &device, kFontCopySoftFont, 0, nullptr, sizeof out, out), 0u);
    EXPECT_EQ(pdlFontManagement(nullptr, &device, kFontCopySoftFont, 0, nullptr, sizeof out, out), 0u);
}

}  // namespace
}  // namespace pscore
