/*
 * Runs printer DCs against a test driver, interface DLL and spooler that write each call they get
 * into one shared log, and compares that log line by line. takeLog hands over the lines since it
 * was last called, so where a test calls it decides which calls the next comparison covers. The
 * order of lines is part of what is checked, as are the PDEV and job numbers in them.
 * setEventAnswer makes the interface DLL refuse an event, and the answer stays in force until it
 * is set again.
 */
#include "printer_fixture.h"

#include "dx/handles.h"
#include "win/errors.h"
#include "win/gdi.h"

#include <cstring>

using namespace dxgdi_test;


namespace {

// The fixture's kPrinterHandle, 0x1234, as the log prints it: in hex without a prefix.
const std::string kPrinter = "1234";
const std::string kCaps = std::to_string(sizeof(GDIINFO));
const std::string kInfo = std::to_string(sizeof(DEVINFO));

// The dm= here is the DEVMODE's dmFields, so it stays 1 for portrait and landscape alike; the dm=
// of the event lines is the orientation.
std::string enablePdev(int id) {
    return "EnablePDEV pdev" + std::to_string(id) + " dm=1 size=220+0 log=LPT1: device=NORVA Test Printer printer=" + kPrinter +
           " caps=" + kCaps + " info=" + kInfo + " hdev=yes";
}

TEST_F(PrinterDcTest, TwoPagesAResetBetweenThemAnAbortedDocumentAndDeletion) {
    DEVMODEW portrait = publicDevmode(1);
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, &portrait);
    ASSERT_NE(dc, nullptr) << GetLastError();
    // The first event comes before a DC or driver exists, hence nodc; the second follows once the
    // surface is enabled.
    EXPECT_EQ(takeLog(), (Log{"Event 1 nodc device=NORVA Test Printer dm=yes ic=0", "QueryDriverInfo 1", "EnableDriver 30000 16",
                              enablePdev(1), "CompletePDEV pdev1", "EnableSurface pdev1", "Event 2 dc dm=1"}));

    DOCINFOW doc{sizeof(DOCINFOW), u"Report", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &doc), 42);
    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    // The spooler starts the document before the driver does, because the driver is given the job
    // number, 42, that the spooler returned.
    EXPECT_EQ(takeLog(), (Log{"Event 5 dc name=Report", "Spool StartDoc Report", "StartDoc pdev1 name=Report job=42",
                              "Event 13 dc job=42", "Event 6 dc", "Spool StartPage", "StartPage pdev1 2480x3508", "Event 7 dc",
                              "SendPage pdev1", "Spool EndPage"}));

    DEVMODEW landscape = publicDevmode(2);
    EXPECT_EQ(ResetDCW(dc, &landscape), dc);
    // The new PDEV is complete before ResetPDEV passes it the old one's state, and only then is
    // the old one disabled. The document is still open, so the driver gets a second StartDoc,
    // without name or job, while the spooler sees none.
    EXPECT_EQ(takeLog(), (Log{"Event 3 dc dm=2", enablePdev(2), "CompletePDEV pdev2", "ResetPDEV pdev1 pdev2",
                              "DisableSurface pdev1", "DisablePDEV pdev1", "EnableSurface pdev2", "StartDoc pdev2 name=null job=0",
                              "Event 4 dc dm=2"}));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3508);

    EXPECT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_EQ(takeLog(), (Log{"Event 6 dc", "Spool StartPage", "StartPage pdev2 3508x2480", "Event 7 dc", "SendPage pdev2",
                              "Spool EndPage", "Event 8 dc", "EndDoc pdev2 fl=0", "Spool EndDoc", "Event 12 dc"}));

    DOCINFOW second{sizeof(DOCINFOW), u"Second", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &second), 43);
    EXPECT_GT(AbortDoc(dc), 0);
    // An abort sends event 9 in place of 8 and 12, and the driver's EndDoc carries flag 1 where a
    // normal end has 0.
    EXPECT_EQ(takeLog(), (Log{"Event 5 dc name=Second", "Spool StartDoc Second", "StartDoc pdev2 name=Second job=43",
                              "Event 13 dc job=43", "Event 9 dc", "EndDoc pdev2 fl=1", "Spool AbortDoc"}));

    EXPECT_TRUE(DeleteDC(dc));
    // Teardown runs backwards from creation, and the driver goes last because no other DC uses it.
    EXPECT_EQ(takeLog(), (Log{"Event 10 dc", "DisableSurface pdev2", "DisablePDEV pdev2", "DisableDriver"}));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterDcTest, DeviceCapsComeFromTheDriversGdiInfo) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    struct Case {
        int index;
        int value;
    };
    // The values hang together: 2580 physical less 2480 printable leaves 100, an offset of 50 on
    // each side; ASPECTXY is the diagonal of 300 by 300, about 424. Index 3 names no capability
    // and gives 0.
    const Case cases[] = {
        {TECHNOLOGY, DT_RASPRINTER}, {HORZSIZE, 210},        {VERTSIZE, 297},       {HORZRES, 2480},
        {VERTRES, 3508},             {LOGPIXELSX, 300},      {LOGPIXELSY, 300},     {BITSPIXEL, 24},
        {PLANES, 1},                 {NUMCOLORS, -1},        {NUMFONTS, 3},         {PHYSICALWIDTH, 2580},
        {PHYSICALHEIGHT, 3628},      {PHYSICALOFFSETX, 50},  {PHYSICALOFFSETY, 60}, {TEXTCAPS, 0x19f7},
        {DRIVERVERSION, 0x4000},     {ASPECTXY, 424},        {SIZEPALETTE, 0},      {3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
}

TEST_F(PrinterDcTest, ThePageEscapesOfOlderProgramsAnswerThePhysicalPage) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    // Drops the lines of the creation, so that the empty log expected below speaks for the escapes
    // alone.
    takeLog();
    POINT size{}, offset{};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(size.x, 2580);
    EXPECT_EQ(size.y, 3628);
    EXPECT_EQ(offset.x, 50);
    EXPECT_EQ(offset.y, 60);
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, nullptr), SP_ERROR);
    EXPECT_TRUE(takeLog().empty()) << "GDI answers them itself";
    // QUERYESCSUPPORT takes the number of the escape asked about as its input data.
    DWORD asked = GETPHYSPAGESIZE;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&asked), nullptr), 1);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, EscapesReachTheInterfaceDllThenGdiOrTheDriver) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    takeLog();
    DWORD asked = 4096;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&asked), 0, nullptr), 1);
    // The driver's Escape answered 1, so its DrawEscape is not asked.
    EXPECT_EQ(takeLog(), (Log{"Event 11 dc escape=8 in=4", "Escape pdev1 8 in=4 out=0"}));

    asked = SETABORTPROC;  // GDI's own through Escape, unknown through ExtEscape
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&asked), nullptr), 1);
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, reinterpret_cast<LPCSTR>(&asked), 0, nullptr), 0);
    // Escape stops after the event since GDI knows the answer. ExtEscape goes on to the driver's
    // Escape and, as that gives 0, to its DrawEscape as well.
    EXPECT_EQ(takeLog(), (Log{"Event 11 dc escape=8 in=4", "Event 11 dc escape=8 in=4", "Escape pdev1 8 in=4 out=0",
                              "DrawEscape pdev1 8 in=4"}));

    // Zeroed, so that the five bytes echoed back end in a null for the string comparison; 7 is the
    // test driver's own return value.
    char out[8] = {};
    EXPECT_EQ(ExtEscape(dc, 4096, 5, "hello", sizeof(out), out), 7);
    EXPECT_STREQ(out, "hello");
    EXPECT_EQ(takeLog(), (Log{"Event 11 dc escape=4096 in=5", "Escape pdev1 4096 in=5 out=8"}));

    // A refused escape event ends the call before the driver: the log holds the event line alone.
    setEventAnswer(DOCUMENTEVENT_ESCAPE, DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(ExtEscape(dc, 4096, 5, "hello", sizeof(out), out), SP_ERROR);
    EXPECT_EQ(takeLog(), (Log{"Event 11 dc escape=4096 in=5"}));

    EXPECT_EQ(DrawEscape(dc, 4100, 0, nullptr), 5);
    // DrawEscape sends no event, so the refusal still set above does not touch it; the clip it
    // passes is one rectangle, the whole 2480x3508 page.
    EXPECT_EQ(takeLog(), (Log{"DrawEscape pdev1 4100 in=0 clip=0 n=1 2480x3508 rect=2480x3508"}));
    EXPECT_EQ(ExtEscape(dc, 4096, -1, nullptr, 0, nullptr), SP_ERROR);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, AFailedCreateDcPreLoadsNoDriver) {
    setEventAnswer(DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_FAILURE);
    // Cleared so that the error read below can only come from this call.
    SetLastError(0);
    EXPECT_EQ(CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    EXPECT_EQ(takeLog(), (Log{"Event 1 nodc device=NORVA Test Printer dm=null ic=0"}));
}

TEST_F(PrinterDcTest, TheDevmodesTheInterfaceDllHandsBackAreUsed) {
    DEVMODEW landscape = publicDevmode(2);
    // An unusual dmFields value marks this DEVMODE, so that the EnablePDEV line shows whether the
    // replacement was used; the caller itself passes null.
    landscape.dmFields = 0x3;
    setReplacementDevmode(&landscape);
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    Log created = takeLog();
    // An assertion, not an expectation, because the lines are indexed next.
    ASSERT_EQ(created.size(), 7u);
    // The 24 characters run past the number to " si", so dm=3 cannot match a longer value such as
    // 30.
    EXPECT_EQ(created[3].substr(0, 24), "EnablePDEV pdev1 dm=3 si");
    EXPECT_EQ(created[6], "Event 2 dc dm=2");
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3508);

    DEVMODEW portrait = publicDevmode(1);
    portrait.dmFields = 0x5;
    setReplacementDevmode(&portrait);
    EXPECT_EQ(ResetDCW(dc, nullptr), dc);
    Log reset = takeLog();
    // One line fewer than the reset inside a document: with none open, the new PDEV gets no
    // StartDoc.
    ASSERT_EQ(reset.size(), 8u);
    EXPECT_EQ(reset[0], "Event 3 dc dm=null");
    EXPECT_EQ(reset[1].substr(0, 24), "EnablePDEV pdev2 dm=5 si");
    EXPECT_EQ(reset[7], "Event 4 dc dm=1");
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, RefusedEventsFailTheCallsTheyPrecede) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Refused", nullptr, nullptr, 0};
    setEventAnswer(DOCUMENTEVENT_STARTDOCPRE, DOCUMENTEVENT_FAILURE);
    takeLog();
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
    // Refused before the work, the document reaches neither spooler nor driver and uses up no job
    // number.
    EXPECT_EQ(takeLog(), (Log{"Event 5 dc name=Refused"}));

    setEventAnswer(DOCUMENTEVENT_STARTDOCPRE, DOCUMENTEVENT_SUCCESS);
    setEventAnswer(DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(StartDocW(dc, &doc), SP_ERROR);
    // Refused after the work, the job already exists in both, so it is undone by the full abort
    // sequence.
    EXPECT_EQ(takeLog(), (Log{"Event 5 dc name=Refused", "Spool StartDoc Refused", "StartDoc pdev1 name=Refused job=42",
                              "Event 13 dc job=42", "Event 9 dc", "EndDoc pdev1 fl=1", "Spool AbortDoc"}));

    setEventAnswer(DOCUMENTEVENT_STARTDOCPOST, DOCUMENTEVENT_SUCCESS);
    setEventAnswer(DOCUMENTEVENT_STARTPAGE, DOCUMENTEVENT_FAILURE);
    // The undone job took 42, so this one is 43.
    EXPECT_EQ(StartDocW(dc, &doc), 43);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page was started
    setEventAnswer(DOCUMENTEVENT_RESETDCPRE, DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(ResetDCW(dc, nullptr), nullptr);
    takeLog();
    EXPECT_TRUE(DeleteDC(dc));  // the open document is abandoned
    // The abort has to come before event 10 and the disabling, while the PDEV can still take
    // EndDoc.
    EXPECT_EQ(takeLog(), (Log{"Event 9 dc", "EndDoc pdev1 fl=1", "Spool AbortDoc", "Event 10 dc", "DisableSurface pdev1",
                              "DisablePDEV pdev1", "DisableDriver"}));
}

// An abort procedure that returns FALSE asks for the job to be stopped.
BOOL refuseToGoOn(HDC, int) { return FALSE; }

TEST_F(PrinterDcTest, TheAbortProcedureCanEndTheJobAfterAPage) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(SetAbortProc(dc, refuseToGoOn), 1);
    DOCINFOW doc{sizeof(DOCINFOW), u"Stopped", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(dc, &doc), 42);
    EXPECT_GT(StartPage(dc), 0);
    takeLog();
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    // The page is sent and ended with the spooler before the procedure's answer takes effect; the
    // abort then closes the document, which is why EndDoc fails next.
    EXPECT_EQ(takeLog(), (Log{"Event 7 dc", "SendPage pdev1", "Spool EndPage", "Event 9 dc", "EndDoc pdev1 fl=1", "Spool AbortDoc"}));
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrinterDcTest, AnInformationContextHasNoSurfaceAndNoDocuments) {
    HDC ic = CreateICW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(ic, nullptr) << GetLastError();
    // ic=1 marks the information context; its PDEV is completed but no EnableSurface follows, and
    // so deletion has no DisableSurface either.
    EXPECT_EQ(takeLog(), (Log{"Event 1 nodc device=NORVA Test Printer dm=null ic=1", "QueryDriverInfo 1", "EnableDriver 30000 16",
                              "EnablePDEV pdev1 dm=null size=- log=LPT1: device=NORVA Test Printer printer=1234 caps=" + kCaps +
                                  " info=" + kInfo + " hdev=yes",
                              "CompletePDEV pdev1", "Event 2 dc dm=null"}));
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 300);
    DOCINFOW doc{sizeof(DOCINFOW), u"Never", nullptr, nullptr, 0};
    EXPECT_EQ(StartDocW(ic, &doc), SP_ERROR);
    // Escapes still reach the driver without an enabled surface, with its usual 7.
    EXPECT_EQ(ExtEscape(ic, 4096, 0, nullptr, 0, nullptr), 7);
    takeLog();
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_EQ(takeLog(), (Log{"Event 10 dc", "DisablePDEV pdev1", "DisableDriver"}));
}

TEST_F(PrinterDcTest, TheDriverIsEnabledOnceAndDisabledWithItsLastDc) {
    // Set ahead of the first CreateDCW, so that both DCs are made without the DLL.
    withInterface = false;  // no interface DLL: no events, nothing else changes
    HDC first = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    HDC second = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Log created = takeLog();
    EXPECT_EQ(std::count(created.begin(), created.end(), "EnableDriver 30000 16"), 1);
    // Five lines for the first DC and three for the second, which repeats neither QueryDriverInfo
    // nor EnableDriver.
    EXPECT_EQ(created.size(), 8u);
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_EQ(takeLog(), (Log{"DisableSurface pdev1", "DisablePDEV pdev1"}));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_EQ(takeLog(), (Log{"DisableSurface pdev2", "DisablePDEV pdev2", "DisableDriver"}));
}

TEST_F(PrinterDcTest, UnknownPrintersAndBadDevmodesAreRefused) {
    SetLastError(0);
    EXPECT_EQ(CreateDCW(nullptr, u"No Such Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    DEVMODEW tiny = publicDevmode(1);
    // Too short to be a DEVMODE, so copying it must fail.
    tiny.dmSize = 10;
    EXPECT_EQ(CreateDCW(nullptr, kPrinterName.c_str(), nullptr, &tiny), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // Both lines belong to the bad DEVMODE; the unknown and the null name logged nothing. The
    // second event is sent even though creation failed, with no DC, and no driver was loaded.
    EXPECT_EQ(takeLog(), (Log{"Event 1 nodc device=NORVA Test Printer dm=yes ic=0", "Event 2 nodc dm=1"}));
    EXPECT_EQ(StartPage(nullptr), SP_ERROR);
}

TEST_F(PrinterDcTest, ColourManagementCanOnlyBeSwitchedOffAndReachesNoDriver) {
    HDC dc = CreateDCW(nullptr, kPrinterName.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    takeLog();
    EXPECT_EQ(SetICMMode(dc, ICM_OFF), 1);
    EXPECT_EQ(SetICMMode(dc, ICM_QUERY), ICM_OFF);
    EXPECT_EQ(SetICMMode(dc, ICM_ON), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SetICMMode(dc, 99), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // None of the four calls, accepted or refused, reached the interface DLL or the driver.
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is dead by now, so even the mode accepted above gives 0.
    EXPECT_EQ(SetICMMode(dc, ICM_OFF), 0);
}

}  // namespace
