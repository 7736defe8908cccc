/*
 * Holds, as constant tables, the template programs that write a job's text: PJL lines, the
 * PostScript header and setup, each page's start, setup and end, and the trailer. Rules written in
 * postfix read the run's settings and pick which small tables are emitted; those end in ret() and
 * hand control back, while the programs bound to events end in end(). shippedEventProgram maps an
 * event number to its program, and shippedDeviceReturnProgram gives the one no event reaches.
 * Compressed text or a PJL job opened at a start is closed at the matching end under the same
 * rule.
 */
#include "templates/shipped_programs.h"

#include "templates/halftone_thresholds.h"
#include "templates/template_dsl.h"

namespace pscore {
namespace {

using namespace tpl;

constexpr DWORD G = kEmitGuarded | kEmitNotInEps;  // guarded, not in EPS-or-macro
constexpr DWORD X = kEmitNotInEps;
constexpr DWORD H = kEmitHex;
constexpr Locator kTitle{kLocRunText, kRunTextTitle, 160};
constexpr Locator kPjlTitle{kLocRunText, kRunTextPlainTitle, 160};

// Rule pieces, in the evaluator's postfix form.
#define NOT_EPS S("iOutputDestination"), 1, Ne, S("iMacroMode"), 1, Ne, And
// Each piece leaves one truth value for the next operator, as postfix has no brackets. With
// iJFOption 7, IS("iJFOption", 2), IS("iJFOption", 7), Or goes from 0 and 1 to 1.
#define IS(name, v) S(name), v, Eq
#define NONZERO(name) S(name), 0, Ne
// Compares the second copy's value with the live one. Live iPaperSize 6 against 1 in the second
// copy gives true; the same number in both gives false.
#define CHANGED(name) S(name), Second, S(name), First, Ne
// An account number or PIN of length 0 fails this rule, so its PJL line is left out instead of
// being sent with an empty value.
#define STRING_SET(name) StrLen, at(name).offset, 0, Ne
#define JF_BOOKLET_OPTION IS("iJFOption", 2), IS("iJFOption", 7), Or
// Needs both a booklet option and one of six paper sizes. With iJFOption 2 and iPaperSize 0 this
// is false, yet JF_BOOKLET_OPTION alone stays true, so the duplex line follows iDuplex while the
// binding and staple choices still go the booklet way.
#define BOOKLET JF_BOOKLET_OPTION, IS("iPaperSize", 1), IS("iPaperSize", 2), Or, IS("iPaperSize", 4), Or, \
    IS("iPaperSize", 6), Or, IS("iPaperSize", 9), Or, IS("iPaperSize", 12), Or, And
#define COMPRESSIBLE NOT_EPS, NONZERO("fLZW"), And, S("fOutputProtocol"), 2, Ne, And, S("fOutputProtocol"), 3, Ne, And
// fFitToPageCheckBox decides which size counts: at 0 it is iPaperSize, 13 to 18, or 19 when
// iMediaType is 10 or 11; at 1 it is iMultiPaperInd, 13 to 18. So iPaperSize 6 fitted to
// iMultiPaperInd 14 is handled as an envelope.
#define ENVELOPE S("iPaperSize"), 13, Ge, S("iPaperSize"), 18, Le, And, IS("iPaperSize", 19), IS("iMediaType", 10), \
    IS("iMediaType", 11), Or, And, Or, IS("fFitToPageCheckBox", 0), And, S("iMultiPaperInd"), 13, Ge, \
    S("iMultiPaperInd"), 18, Le, And, IS("fFitToPageCheckBox", 1), And, Or
// Asked only where ENVELOPE already holds, to tell postcards from the other papers that rule lets
// in.
#define POSTCARD IS("iPaperSize", 17), IS("fFitToPageCheckBox", 0), And, IS("iMultiPaperInd", 17), \
    IS("fFitToPageCheckBox", 1), And, Or, IS("iMediaType", 11), IS("iPaperSize", 19), And, Or
// True when the frequency differs from 1060 or the angle from 450, and only while
// fPhotoEnhancement is 0.
#define SCREEN_CHANGED S("iScreenFrequency"), 1060, Ne, S("iScreenAngle"), 450, Ne, Or, IS("fPhotoEnhancement", 0), And
#define SECOND_GROUP IS("iPrinterIndex", 1), IS("iPrinterIndex", 3), Or, IS("iPrinterIndex", 7), Or, \
    IS("iPrinterIndex", 8), Or, IS("iPrinterIndex", 9), Or, IS("iPrinterIndex", 12), Or, IS("iPrinterIndex", 14), Or

// With fDSC 0 and iReversePrintJob 0 the compressed text runs across the job, opened in the header
// and closed in the trailer. This rule and kCompressPage never hold together, so the two spans
// cannot nest.
constexpr const LONG* kCompressHeader = kRule<COMPRESSIBLE, IS("fDSC", 0), And, IS("iReversePrintJob", 0), And>;
// Compresses page by page instead: fDSC other than 0 and 2, or fDSC 0 with iReversePrintJob set.
// With fDSC 0 and iReversePrintJob 1 the header rule fails and this one can hold; with fDSC 2 both
// fail.
constexpr const LONG* kCompressPage = kRule<COMPRESSIBLE, S("fDSC"), 0, Ne, S("fDSC"), 2, Ne, And, IS("fDSC", 0),
                                            NONZERO("iReversePrintJob"), And, Or, And>;
// Holds exactly when one of the two rules above does, so it tells whether the macro block falls
// inside compressed text.
constexpr const LONG* kCompressMacro = kRule<COMPRESSIBLE, S("fDSC"), 2, Ne, And>;

// Opens compressed text, and kFragment17 closes it. Each opening needs a later close under a rule
// that holds in the same cases, or the span would stay open.
constexpr TemplateItem kFragment16[] = {fragment<16>(), ret()};
constexpr TemplateItem kFragment17[] = {fragment<17>(), ret()};
// Wraps the transfer in force in a new one that inverts its result: 0.25 becomes 0.75. The /exec
// load puts the operator itself in the array, where a bare exec would run while the array is being
// built. Sending this text twice restores the first curve, as 1 - (1 - x) is x, which inserted
// blank pages rely on.
constexpr TemplateItem kNegative[] = {text<"[currenttransfer /exec load { 1 exch sub } /exec load] cvx settransfer\n">(), ret()};

// ---- PJL job header ----
constexpr TemplateItem kCtrlD[] = {text<"\x04">(), ret()};
constexpr TemplateItem kPcName[] = {valueLine<"@PJL SET PCNAME=", at("szPCName")>(), ret()};
constexpr TemplateItem kIpAddressLine[] = {valueLine<"@PJL SET IPADDRESS=", at("szIPAddress")>(), ret()};
constexpr TemplateItem kIpAddressText[] = {string<at("szIPAddress"), kEmitPjlLine>(), ret()};
constexpr TemplateItem kNotifyOff[] = {pjl<"@PJL SET NOTIFYJOBEND=OFF\r\n">(), ret()};
constexpr TemplateItem kNotifyBySetting[] = {
    choose<at("iJobEndNotify"), H, "@PJL SET NOTIFYJOBEND=OFF\r\n", "@PJL SET NOTIFYJOBEND=ON\r\n">(), ret()};
constexpr TemplateItem kAccount[] = {valueLine<"@PJL SET ACCOUNTNUMBER=", at("szAccountNumber")>(), ret()};
constexpr TemplateItem kSuspendKey[] = {valueLine<"@PJL SET SUSPENDKEY=", at("szPinNumber")>(), ret()};
constexpr TemplateItem kDuplexOn[] = {pjl<"@PJL SET DUPLEX=ON\r\n">(), ret()};
// choose takes the text whose position, counted from 0, equals the setting. iDuplex 0 and 3 are
// both one-sided here, in line with kDuplexPlain.
constexpr TemplateItem kDuplexBySetting[] = {
    choose<at("iDuplex"), H, "@PJL SET DUPLEX=OFF\r\n", "@PJL SET DUPLEX=ON\r\n", "@PJL SET DUPLEX=ON\r\n",
           "@PJL SET DUPLEX=OFF\r\n">(), ret()};
constexpr TemplateItem kBookletOn[] = {pjl<"@PJL SET JOBBOOKLET=ON\r\n">(), ret()};
constexpr TemplateItem kBookletOff[] = {pjl<"@PJL SET JOBBOOKLET=OFF\r\n">(), ret()};
constexpr TemplateItem kBindingBooklet[] = {
    choose<at("iBindingEdge"), H, "@PJL SET BINDING=SHORTEDGE\r\n", "@PJL SET BINDING=RIGHTEDGE\r\n",
           "@PJL SET BINDING=SHORTEDGE\r\n", "">(), ret()};
constexpr TemplateItem kBindingNormal[] = {
    choose<at("iBindingEdge"), H, "@PJL SET BINDING=SHORTEDGE\r\n", "@PJL SET BINDING=RIGHTEDGE\r\n",
           "@PJL SET BINDING=LONGEDGE\r\n">(), ret()};
// Texts 0 and 2 are exchanged against kBindingNormal: iBindingEdge 0 gives SHORTEDGE there and
// LONGEDGE here, while 1 stays RIGHTEDGE.
constexpr TemplateItem kBindingTurned[] = {
    choose<at("iBindingEdge"), H, "@PJL SET BINDING=LONGEDGE\r\n", "@PJL SET BINDING=RIGHTEDGE\r\n",
           "@PJL SET BINDING=SHORTEDGE\r\n">(), ret()};
// when without a second table writes nothing if its rule fails, so a landscape booklet gets no
// BINDING line.
constexpr TemplateItem kBindingBookletPortrait[] = {when<kRule<IS("iOrientation", 0)>, kBindingBooklet>(), ret()};
// Outside a booklet the edge is the binding edge the user chose, named as
// the printer names it for the sheet the pages land on: a portrait sheet
// (1-up or 4-up portrait, 2-, 6- or 8-up landscape, or a landscape booklet
// sheet) takes the normal names, a landscape sheet the turned ones. One- and
// two-sided jobs alike: the edge is the user's, not the application's duplex.
constexpr TemplateItem kBindingBySheet[] = {
    when<kRule<IS("iDuplex", 0), IS("iMultiImage", 0), IS("iMultiImage", 2), Or, IS("iOrientation", 0), And,
               IS("iMultiImage", 1), IS("iMultiImage", 3), Or, IS("iMultiImage", 4), Or, IS("iOrientation", 1), And,
               Or, S("iDuplex"), 3, Ne, And, Or, IS("iOrientation", 1), IS("iDuplex", 3), And, Or>,
         kBindingNormal, kBindingTurned>(),
    ret()};
constexpr TemplateItem kPostcardType[] = {pjl<"@PJL SET PAPERTYPE=POSTCARD\r\n">(), ret()};
constexpr TemplateItem kEnvelopeType[] = {pjl<"@PJL SET PAPERTYPE=ENVELOPE\r\n">(), ret()};
constexpr TemplateItem kEnvelopePaper[] = {when<kRule<POSTCARD>, kPostcardType, kEnvelopeType>(), ret()};
constexpr TemplateItem kMediaPaper[] = {
    choose<at("iMediaType"), H, "@PJL SET PAPERTYPE=NONE\r\n", "@PJL SET PAPERTYPE=PLAIN\r\n",
           "@PJL SET PAPERTYPE=LETTERHEAD\r\n", "@PJL SET PAPERTYPE=PREPRINT\r\n", "@PJL SET PAPERTYPE=PREPUNCH\r\n",
           "@PJL SET PAPERTYPE=RECYCLE\r\n", "@PJL SET PAPERTYPE=COLOR\r\n", "@PJL SET PAPERTYPE=LABEL\r\n",
           "@PJL SET PAPERTYPE=BOND\r\n", "@PJL SET PAPERTYPE=TRANSPARENCY\r\n", "@PJL SET PAPERTYPE=NONE\r\n",
           "@PJL SET PAPERTYPE=NONE\r\n", "">(), ret()};
constexpr TemplateItem kInterleaveOff[] = {pjl<"@PJL SET INTERLEAVE=OFF\r\n">(), ret()};
// The second list names types 10 and 11 itself, ENVELOPE and POSTCARD, where kMediaPaper gives
// NONE for them.
constexpr TemplateItem kInterleaveOn[] = {
    choose<at("iInterRadioList"), H, "@PJL SET INTERLEAVE=ON\r\n", "@PJL SET INTERLEAVE=BLANK\r\n">(),
    choose<at("iInterleaveType"), H, "@PJL SET INTERLEAVETYPE=NONE\r\n", "@PJL SET INTERLEAVETYPE=PLAIN\r\n",
           "@PJL SET INTERLEAVETYPE=LETTERHEAD\r\n", "@PJL SET INTERLEAVETYPE=PREPRINT\r\n",
           "@PJL SET INTERLEAVETYPE=PREPUNCH\r\n", "@PJL SET INTERLEAVETYPE=RECYCLE\r\n",
           "@PJL SET INTERLEAVETYPE=COLOR\r\n", "@PJL SET INTERLEAVETYPE=LABEL\r\n", "@PJL SET INTERLEAVETYPE=BOND\r\n",
           "@PJL SET INTERLEAVETYPE=TRANSPARENCY\r\n", "@PJL SET INTERLEAVETYPE=ENVELOPE\r\n",
           "@PJL SET INTERLEAVETYPE=POSTCARD\r\n", "">(),
    ret()};
constexpr TemplateItem kFirstDuplex[] = {
    choose<at("fDiffFirstDuplex"), H, "@PJL SET FIRSTPAPERDUPLEX=OFF\r\n", "@PJL SET FIRSTPAPERDUPLEX=ON\r\n">(), ret()};
constexpr TemplateItem kFirstPostcard[] = {pjl<"@PJL SET FIRSTPAPERTYPE=POSTCARD\r\n">(), ret()};
constexpr TemplateItem kFirstEnvelope[] = {pjl<"@PJL SET FIRSTPAPERTYPE=ENVELOPE\r\n">(), ret()};
constexpr TemplateItem kFirstEnvelopeType[] = {when<kRule<POSTCARD>, kFirstPostcard, kFirstEnvelope>(), ret()};
constexpr TemplateItem kFirstMedia[] = {
    choose<at("iDiffFirstPaperType"), H, "@PJL SET FIRSTPAPERTYPE=NONE\r\n", "@PJL SET FIRSTPAPERTYPE=PLAIN\r\n",
           "@PJL SET FIRSTPAPERTYPE=LETTERHEAD\r\n", "@PJL SET FIRSTPAPERTYPE=PREPRINT\r\n",
           "@PJL SET FIRSTPAPERTYPE=PREPUNCH\r\n", "@PJL SET FIRSTPAPERTYPE=RECYCLE\r\n",
           "@PJL SET FIRSTPAPERTYPE=COLOR\r\n", "@PJL SET FIRSTPAPERTYPE=LABEL\r\n", "@PJL SET FIRSTPAPERTYPE=BOND\r\n",
           "@PJL SET FIRSTPAPERTYPE=TRANSPARENCY\r\n", "@PJL SET FIRSTPAPERTYPE=NONE\r\n",
           "@PJL SET FIRSTPAPERTYPE=NONE\r\n", "", "@PJL SET FIRSTPAPERTYPE=ENVELOPE\r\n",
           "@PJL SET FIRSTPAPERTYPE=POSTCARD\r\n">(),
    ret()};
// The duplex line for the first paper goes out only with iDuplex other than 0; its type is chosen
// either way, by the same ENVELOPE test as the main paper.
constexpr TemplateItem kFirstPaper[] = {
    when<kRule<NONZERO("iDuplex")>, kFirstDuplex>(),
    when<kRule<ENVELOPE>, kFirstEnvelopeType, kFirstMedia>(),
    ret()};
constexpr TemplateItem kStapleLeft[] = {pjl<"@PJL SET JOBSTAPLE=STAPLELEFT\r\n">(), ret()};
constexpr TemplateItem kStapleSaddle[] = {pjl<"@PJL SET JOBSTAPLE=SADDLE\r\n">(), ret()};
constexpr TemplateItem kStapleBoth[] = {pjl<"@PJL SET JOBSTAPLE=STAPLEBOTH\r\n">(), ret()};
// Reached with iStaple neither 0 nor 1. iStaple 2 with iJFOption 7 gives SADDLE, and with
// iJFOption 0 STAPLEBOTH; the paper size is not asked, unlike in BOOKLET.
constexpr TemplateItem kStapleOther[] = {when<kRule<JF_BOOKLET_OPTION>, kStapleSaddle, kStapleBoth>(), ret()};
constexpr TemplateItem kStapleNon[] = {pjl<"@PJL SET JOBSTAPLE=STAPLENON\r\n">(), ret()};
constexpr TemplateItem kStapleSet[] = {when<kRule<IS("iStaple", 1)>, kStapleLeft, kStapleOther>(), ret()};

// Starts with the Universal Exit Language sequence, which brings the printer to PJL, and ends with
// ENTER LANGUAGE, after which bytes are read as PostScript, so a new PJL line must go before that
// last text. iIPAddressEnable steers four items: 0 sends the address field as a line of its own
// and NOTIFYJOBEND=OFF, 1 sends PCNAME, the address as a value and the notify choice, and another
// value sends PCNAME and the notify choice without an address.
constexpr TemplateItem kPjlBlock[] = {
    text<"\x1b%-12345X@PJL JOB\n">(),
    valueLine<"@PJL JOB NAME=", kPjlTitle>(),
    when<kRule<NONZERO("iIPAddressEnable")>, kPcName>(),
    valueLine<"@PJL SET DRIVERNAME=", at("szDriverName")>(),
    valueLine<"@PJL SET JOBNAME=", at("szJobName")>(),
    string<at("szStartTime"), kEmitSpoolTimeLine>(),
    valueLine<"@PJL SET USERNAME=", at("szUserName")>(),
    when<kRule<IS("iIPAddressEnable", 1)>, kIpAddressLine>(),
    when<kRule<IS("iIPAddressEnable", 0)>, kIpAddressText>(),
    when<kRule<IS("iIPAddressEnable", 0)>, kNotifyOff, kNotifyBySetting>(),
    when<kRule<STRING_SET("szAccountNumber")>, kAccount>(),
    choose<at("iRetentionList"), H, "@PJL SET SUSPEND=OFF\r\n", "@PJL SET SUSPEND=HOLD\r\n",
           "@PJL SET SUSPEND=CONFIDENTIAL\r\n", "@PJL SET SUSPEND=SAMPLE\r\n">(),
    when<kRule<STRING_SET("szPinNumber")>, kSuspendKey>(),
    choose<at("iPaperOutput"), H, "@PJL SET OUTTRAY=TRAY1\r\n", "@PJL SET OUTTRAY=TRAY2\r\n",
           "@PJL SET OUTTRAY=TRAY4\r\n", "@PJL SET OUTTRAY=TRAY5\r\n", "@PJL SET OUTTRAY=TRAY2\r\n",
           "@PJL SET OUTTRAY=TRAY3\r\n", "@PJL SET OUTTRAY=TRAY4\r\n", "@PJL SET OUTTRAY=TRAY5\r\n",
           "@PJL SET OUTTRAY=TRAY6\r\n", "@PJL SET OUTTRAY=TRAY7\r\n", "@PJL SET OUTTRAY=TRAY8\r\n",
           "@PJL SET OUTTRAY=TRAY9\r\n", "@PJL SET OUTTRAY=TRAY10\r\n", "@PJL SET OUTTRAY=TRAY11\r\n">(),
    choose<at("iPaperSource"), H, "@PJL SET MEDIASOURCE=AUTOMATIC\r\n", "", "@PJL SET MEDIASOURCE=MANUALFEED\r\n",
           "@PJL SET MEDIASOURCE=TRAY1\r\n", "@PJL SET MEDIASOURCE=TRAY2\r\n", "@PJL SET MEDIASOURCE=TRAY3\r\n",
           "@PJL SET MEDIASOURCE=TRAY4\r\n", "@PJL SET MEDIASOURCE=LCC\r\n">(),
    when<kRule<BOOKLET>, kDuplexOn, kDuplexBySetting>(),
    when<kRule<BOOKLET>, kBookletOn, kBookletOff>(),
    when<kRule<JF_BOOKLET_OPTION>, kBindingBookletPortrait, kBindingBySheet>(),
    choose<at("iOrientation"), H, "@PJL SET ORIENTATION=PORTRAIT\r\n", "@PJL SET ORIENTATION=LANDSCAPE\r\n">(),
    choose<at("iMarginShift"), H, "@PJL SET MARGINSHIFT=0\r\n", "@PJL SET MARGINSHIFT=240\r\n",
           "@PJL SET MARGINSHIFT=472\r\n", "@PJL SET MARGINSHIFT=708\r\n">(),
    when<kRule<ENVELOPE>, kEnvelopePaper, kMediaPaper>(),
    when<kRule<IS("fIleaveCheckBox", 0)>, kInterleaveOff, kInterleaveOn>(),
    when<kRule<NONZERO("fDiffFirstPaperCheckBox")>, kFirstPaper>(),
    choose<at("iETech"), H, "@PJL SET RET=OFF\r\n", "@PJL SET RET=ON\r\n">(),
    when<kRule<IS("iStaple", 0)>, kStapleNon, kStapleSet>(),
    choose<at("iPunch"), H, "@PJL SET PUNCH=OFF\r\n", "@PJL SET PUNCH=ON\r\n">(),
    choose<at("iEconomode"), H, "@PJL SET ECONOMODE=OFF\r\n", "@PJL SET ECONOMODE=ON\r\n">(),
    choose<at("iResolution"), H, "@PJL SET RESOLUTION = 600<0D><0A>">(),
    choose<at("fPhotoEnhancement"), H, "@PJL SET HALFTONEENHANCE=OFF\r\n", "@PJL SET HALFTONEENHANCE=ON\r\n">(),
    choose<at("fRotate180"), H, "@PJL SET REVERSEIMAGE=OFF\r\n", "@PJL SET REVERSEIMAGE=ON\r\n">(),
    text<"@PJL ENTER LANGUAGE = POSTSCRIPT \n">(),
    ret()};

// ---- Device setup (sub-programs 1 and 2) ----
constexpr TemplateItem kMediaPosition[] = {
    choose<at("iPaperSource"), G, "<</DeferredMediaSelection true /MediaPosition 9>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 3>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 2>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 0>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 1>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 4>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 5>> setpagedevice\r\n",
           "<</DeferredMediaSelection true /MediaPosition 7>> setpagedevice\r\n">(),
    ret()};
// One guard spans all five pieces: the first opens it and the last closes it. All carry X, as a
// piece left out alone in an EPS or macro run would leave broken PostScript.
constexpr TemplateItem kCustomPageSize[] = {
    text<"<</DeferredMediaSelection true /PageSize [", kEmitGuardOpen | X>(),
    number<at("iPSPaperWidth"), X>(),
    text<" ", X>(),
    number<at("iPSPaperLength"), X>(),
    text<"] /ImagingBBox null>> setpagedevice\r\n", kEmitGuardClose | X>(),
    ret()};
#define PAGE(w, h) "<</DeferredMediaSelection true /PageSize [" #w " " #h "] /ImagingBBox null>> setpagedevice\r\n"
// The 19 entries answer iPaperSize 0 to 18, so iPaperSize 6 gives 612 by 792 points. kPageSizeOnce
// sends 19 and above to kCustomPageSize, so an entry added here must move that limit with it.
constexpr TemplateItem kStandardPageSize[] = {
    choose<at("iPaperSize"), G, PAGE(842, 1191), PAGE(595, 842), PAGE(420, 595), PAGE(729, 1032), PAGE(516, 729),
           PAGE(792, 1224), PAGE(612, 792), PAGE(612, 1008), PAGE(522, 756), PAGE(396, 612), PAGE(612, 936),
           PAGE(765, 1105), PAGE(552, 765), PAGE(312, 624), PAGE(459, 649), PAGE(297, 684), PAGE(279, 540),
           PAGE(284, 420), PAGE(499, 709)>(),
    ret()};
#undef PAGE
// The custom paper (19) and the printer's user papers (20 on) take their size
// from iPSPaperWidth and iPSPaperLength, which the model action fills.
constexpr TemplateItem kPageSizeOnce[] = {
    when<kRule<IS("iPaperSize", 19), S("iPaperSize"), 20, Ge, Or>, kCustomPageSize, kStandardPageSize>(), ret()};
constexpr TemplateItem kPageSize[] = {call<kPageSizeOnce>(), call<kPageSizeOnce>(), ret()};

#define DUPLEX_LONG "<</Duplex true /Tumble false>> setpagedevice\r\n"
#define DUPLEX_SHORT "<</Duplex true /Tumble true>> setpagedevice\r\n"
#define SIMPLEX "<</Duplex false>> setpagedevice\r\n"
// iBindingEdge 0 or 1 gives Tumble false here and true in kDuplexLandscape, and 2 the reverse,
// since a turned page swaps the sheet's long and short sides. Position 6 goes back to one-sided,
// as 3 does for landscape.
constexpr TemplateItem kDuplexPortrait[] = {
    choose<at("iBindingEdge"), G, DUPLEX_LONG, DUPLEX_LONG, DUPLEX_SHORT, DUPLEX_SHORT, DUPLEX_SHORT, DUPLEX_LONG,
           SIMPLEX>(),
    ret()};
constexpr TemplateItem kDuplexLandscape[] = {
    choose<at("iBindingEdge"), G, DUPLEX_SHORT, DUPLEX_SHORT, DUPLEX_LONG, SIMPLEX>(), ret()};
constexpr TemplateItem kSimplex[] = {text<SIMPLEX, G>(), ret()};
// Does not ask iDuplex. kDocumentDeviceSetup calls it straight for a booklet, which is thus
// two-sided even with iDuplex 0, as the PJL line from kDuplexOn is; other jobs come through
// kDuplexPlain.
constexpr TemplateItem kDuplexBound[] = {when<kRule<IS("iOrientation", 0)>, kDuplexPortrait, kDuplexLandscape>(), ret()};
// Two-sided without a booklet binds the edge the user chose, as a booklet does.
constexpr TemplateItem kDuplexPlain[] = {
    when<kRule<IS("iDuplex", 0), IS("iDuplex", 3), Or>, kSimplex, kDuplexBound>(), ret()};
#undef DUPLEX_LONG
#undef DUPLEX_SHORT
#undef SIMPLEX
constexpr TemplateItem kPageProtect[] = {
    choose<at("fPageProtect"), G, "%% Put Page Protection Code OFF Here\r\n", "%% Put Page Protection Code ON Here\r\n">(),
    ret()};
constexpr TemplateItem kHwResolution[] = {
    choose<at("iResolution"), G, "<< /HWResolution [600 600] >> setpagedevice\r\n">(), ret()};

// The model action must stay ahead of kPageSize, or a custom size would be printed from values not
// yet filled.
constexpr TemplateItem kDocumentDeviceSetup[] = {
    call<kMediaPosition>(),
    modelAction<1000, 0>(),
    call<kPageSize>(),
    when<kRule<BOOKLET>, kDuplexBound, kDuplexPlain>(),
    call<kPageProtect>(),
    call<kHwResolution>(),
    ret()};

// Sends again only what differs from the second copy: with iPaperSize as the one difference, only
// the page size goes out. The model action runs without a rule, because the page-size rule
// compares the width and length it fills.
constexpr TemplateItem kPageDeviceSetup[] = {
    when<kRule<CHANGED("iPaperSource")>, kMediaPosition>(),
    modelAction<1000, 0>(),
    when<kRule<CHANGED("iPaperSize"), CHANGED("iPSPaperWidth"), Or, CHANGED("iPSPaperLength"), Or,
               CHANGED("dmPaperSize"), Or, CHANGED("dmPaperWidth"), Or, CHANGED("dmPaperLength"), Or>,
         kPageSize>(),
    when<kRule<CHANGED("fPageProtect")>, kPageProtect>(),
    when<kRule<CHANGED("iResolution")>, kHwResolution>(),
    ret()};

// ---- Transfer, screen and colour ----
constexpr TemplateItem kThreshold16First[] = {
    text<"<< /HalftoneType 3 /Width 16 /Height 16 /Thresholds <", kEmitGuardOpen>(),
    text<Lit(kThresholds16First)>(), text<"> >> sethalftone\r\n", kEmitGuardClose>(), ret()};
// A type 3 halftone takes one byte per cell, so the table between the angle brackets needs 16 x 16
// = 256 bytes, or 512 hex digits. The three texts share one guard, opened by the first and closed
// by the last.
constexpr TemplateItem kThreshold16Second[] = {
    text<"<< /HalftoneType 3 /Width 16 /Height 16 /Thresholds <", kEmitGuardOpen>(),
    text<Lit(kThresholds16Second)>(), text<"> >> sethalftone\r\n", kEmitGuardClose>(), ret()};
constexpr TemplateItem kThreshold24First[] = {
    text<"<< /HalftoneType 3 /Width 24 /Height 24 /Thresholds <", kEmitGuardOpen>(),
    text<Lit(kThresholds24First)>(), text<"> >> sethalftone\r\n", kEmitGuardClose>(), ret()};
constexpr TemplateItem kThreshold24Second[] = {
    text<"<< /HalftoneType 3 /Width 24 /Height 24 /Thresholds <", kEmitGuardOpen>(),
    text<Lit(kThresholds24Second)>(), text<"> >> sethalftone\r\n", kEmitGuardClose>(), ret()};
constexpr TemplateItem kThreshold16[] = {when<kRule<SECOND_GROUP>, kThreshold16Second, kThreshold16First>(), ret()};
constexpr TemplateItem kThreshold24[] = {when<kRule<SECOND_GROUP>, kThreshold24Second, kThreshold24First>(), ret()};
constexpr TemplateItem kScreen[] = {fragment<4>(), ret()};
// Reached when SCREEN_CHANGED fails, which is also the case with fPhotoEnhancement set; the rule
// leaves that case to the 24-cell table in kTransferSetup.
constexpr TemplateItem kDefaultScreen[] = {when<kRule<IS("fPhotoEnhancement", 0)>, kThreshold16>(), ret()};

// Colour-correcting transfer: 0 and below to 0, above 254/255 to 1, else
// a x^3 + b x^2 + c x with a + b + c = 1, rising over 0..1.
#define CORRECTION(a, b, c)                                                                                   \
    "[currenttransfer /exec load {dup 0 le {pop 0} {dup 254 255 div gt {pop 1} {dup dup dup mul mul " #a    \
    " mul exch dup dup mul " #b " mul exch " #c " mul add add} ifelse} ifelse} /exec load] cvx settransfer\r\n"
// An input of 0.5 gives 0.2 x 0.125 - 0.5 x 0.25 + 1.3 x 0.5 = 0.55.
constexpr TemplateItem kCorrectionFirst[] = {text<CORRECTION(0.2, -0.5, 1.3), kEmitGuarded>(), ret()};
constexpr TemplateItem kCorrectionSecond[] = {text<CORRECTION(0.1, -0.3, 1.2), kEmitGuarded>(), ret()};
#undef CORRECTION
constexpr TemplateItem kCorrection[] = {when<kRule<SECOND_GROUP>, kCorrectionSecond, kCorrectionFirst>(), ret()};

// The transfer texts here each wrap the curve left by the one before, so their order shapes the
// result. The gamma comes first: iGammaLevel 0 counts as 1000, an exponent of 1 that changes
// nothing, and 2000 squares the value. The inversion comes last so that it flips the finished
// curve. With 2000 and no correction an input of 0.2 becomes 0.04 and then 0.96; inverted first it
// would end at 0.64.
constexpr TemplateItem kTransferSetup[] = {
    text<"[currenttransfer /exec load { ", X>(),
    number<at("iGammaLevel"), X>(),
    text<" dup 0 eq { pop 1000 } if 1000 div exp } /exec load] cvx settransfer\n", X>(),
    when<kRule<SCREEN_CHANGED>, kScreen, kDefaultScreen>(),
    when<kRule<NONZERO("fPhotoEnhancement")>, kThreshold24>(),
    fragment<5>(),
    when<kRule<SCREEN_CHANGED>, kCorrection>(),
    when<kRule<NONZERO("fNegative")>, kNegative>(),
    ret()};

// ---- PostScript header and document setup ----
constexpr TemplateItem kPsHeader[] = {text<"%!PS-Adobe-3.0\n">(), ret()};
constexpr TemplateItem kEpsHeader[] = {text<"%!PS-Adobe-3.0 EPSF-3.0\n">(), ret()};
// The main procset leaves its dictionary open for its own text; the end of
// its bracket closes both. The error handler is a resource of its own.
constexpr TemplateItem kMainProcset[] = {procset<1>(), text<"end\n%%EndResource\n">(), ret()};
constexpr TemplateItem kErrorHandler[] = {procset<6>(), ret()};
constexpr TemplateItem kPjl[] = {call<kPjlBlock>(), ret()};
constexpr TemplateItem kOverlayForm[] = {
    spoolRecord<SpoolFileInsert, at("szMacro")>(),
    text<"EndDoc\n% EOD_Marker_zel_nt_ps_1997\n/in_form true def\n">(),
    ret()};

// Control-D and the PJL block must come before the %! line, where PostScript begins. Compressed
// text opens after the comments, closes before fragment 10 and a possible overlay form, and opens
// again for what follows the header. Sub-program 1 sets the device before kTransferSetup, since a
// new page device would replace the transfer and screen. iPageSizePolicy is sent one lower, with 0
// meaning no request: 3 passes the "0 ne" test and asks for PageSize policy 2.
constexpr TemplateItem kJobHeader[] = {
    when<kRule<IS("ControlD", 1), IS("ControlD", 3), Or, NOT_EPS, And>, kCtrlD>(),
    when<kRule<IS("iPJLCommand", 1), NOT_EPS, And>, kPjl>(),
    when<kRule<NOT_EPS>, kPsHeader, kEpsHeader>(),
    fragment<0>(),
    text<"%%Title: ">(), string<kTitle>(), text<"\n">(),
    text<"%%BoundingBox: ">(), fragment<1>(),
    text<"\n%%DocumentNeededResources: (atend)\n%%DocumentSuppliedResources: (atend)\n%%Pages: (atend)\n">(),
    text<"%%EndComments\n">(),
    subProgram<0>(), fragment<2>(),
    when<kCompressHeader, kFragment16>(),
    when<kRule<NONZERO("fSendHeader")>, kMainProcset>(),
    when<kRule<NONZERO("fErrHandler")>, kErrorHandler>(),
    injection<15>(), text<"%%EndProlog\n">(), text<"%%BeginSetup\n">(), fragment<3>(),
    text<"statusdict begin statusdict /jobname (", X>(), string<kTitle, X>(), text<") put end\n", X>(),
    text<"statusdict begin statusdict /JobTimeout ", X>(), number<at("iJobTimeout"), X>(), text<" put end\n", X>(),
    text<"statusdict begin statusdict /WaitTimeout ", X>(), number<at("iWaitTimeout"), X>(), text<" put end\n", X>(),
    text<"{ /Default /OutputDevice resourcestatus {pop pop <</OutputDevice /Default>> setpagedevice}\n", X>(),
    text<"{/Printer /OutputDevice resourcestatus {pop pop <</OutputDevice /Printer>> setpagedevice} if} ifelse\n}stopped pop\n", X>(),
    text<" ", kEmitGuardOpen | X>(), number<at("iPageSizePolicy"), X>(),
    text<" 0 ne { << /Policies << /PageSize ", X>(), number<at("iPageSizePolicy"), X>(),
    text<" 1 sub >> >> setpagedevice} if\n", kEmitGuardClose | X>(),
    subProgram<1>(),
    call<kTransferSetup>(),
    when<kCompressHeader, kFragment17>(),
    fragment<10>(),
    when<kRule<NONZERO("fOverlayAsForm")>, kOverlayForm>(),
    when<kCompressHeader, kFragment16>(),
    end()};

// ---- Pages ----
constexpr TemplateItem kNegativeIfSet[] = {when<kRule<NONZERO("fNegative")>, kNegative>(), ret()};
// What a sheet's setup changes of the device set up before it: the parts of
// the device setup whose settings differ, and after a new paper, source,
// duplex or resolution the transfer, screen and colour setup again, since a
// new page device starts from its own.
constexpr TemplateItem kDeviceChanges[] = {
    subProgram<2>(),
    when<kRule<CHANGED("iPaperSource"), CHANGED("iPaperSize"), Or, CHANGED("iDuplex"), Or, CHANGED("iResolution"), Or>,
         kTransferSetup>(),
    ret()};
// On an inserted blank page kNegativeIfSet sends the inversion a second time, which cancels the
// one from kTransferSetup, so the empty sheet is not printed solid. It must follow kDeviceChanges,
// which may send the transfer setup anew.
constexpr TemplateItem kPageSetup[] = {
    fragment<6>(),
    fragment<12>(),
    text<"%%BeginPageSetup\n">(),
    call<kDeviceChanges>(),
    when<kRule<NONZERO("iInsertedBlankPage")>, kNegativeIfSet>(),
    text<"%%EndPageSetup\n">(),
    end()};
// Run with the document's settings as the live ones and the sheet's as the
// second copy: the same changes the other way, back to the document's device.
constexpr TemplateItem kDeviceReturn[] = {call<kDeviceChanges>(), end()};

// The case where the overlay file is copied into the page itself. With fOverlayAsForm 1 the header
// has taken the file in once as a form, and pages call doForm.
#define MACRO_PAGE IS("iMacroMode", 0), NONZERO("iMacroID"), And, IS("fOverlayAsForm", 0), And
// The file goes in outside compressed text, so an open span is closed before it and opened again
// after it. The macro_sent definition must follow the restore, which would undo one made between
// save and restore.
constexpr TemplateItem kMacroBlock[] = {
    when<kCompressMacro, kFragment17>(),
    text<"/SVMACRO save def\n">(),
    spoolRecord<SpoolFileInsert, at("szMacro")>(),
    text<"SVMACRO restore\n">(),
    text<"/macro_sent true def\n">(),
    when<kCompressMacro, kFragment16>(),
    ret()};
constexpr TemplateItem kDoForm[] = {text<"doForm\n">(), ret()};
// A job being captured as an overlay draws no form: played back inside the
// overlay form, its own doForm would find the printing job's in_form set
// and run the form again from within itself without end.
constexpr TemplateItem kPageStart[] = {
    fragment<12>(),
    when<kCompressPage, kFragment16>(),
    text<"\n%%PageResources: (atend)\n">(),
    number<at("iCopies"), X>(), text<" #C\n", X>(),
    when<kRule<IS("iInsertedBlankPage", 0), MACRO_PAGE, And>, kMacroBlock>(),
    fragment<8>(),
    when<kRule<IS("iInsertedBlankPage", 0), MACRO_PAGE, Not, And, IS("iMacroMode", 1), Not, And>, kDoForm>(),
    end()};
#undef MACRO_PAGE

// The page trailer gives the list the page start announced "(atend)": the
// procset whose procedures the page calls, and the fonts and resources the
// page used. It sits where that comment sits, inside the page's compressed
// text when there is one.
constexpr TemplateItem kPageEnd[] = {
    text<"rsej\n">(), fragment<11>(),
    text<"%%PageTrailer\n">(), fragment<kFragmentPageResources>(),
    when<kCompressPage, kFragment17>(), text<"initgraphics\n", X>(), end()};
// Inverts once more after an inserted blank page: kPageSetup cancelled the negative for it, and
// the following page needs it back.
constexpr TemplateItem kSheetEnd[] = {when<kRule<NONZERO("iInsertedBlankPage")>, kNegativeIfSet>(), end()};

// ---- Job start, end and trailer ----
constexpr TemplateItem kCaptureStart[] = {
    spoolRecord<SpoolSetName, at("szMacro")>(), spoolRecord<11>(), spoolRecord<SpoolCaptureBegin>(), ret()};
constexpr TemplateItem kCaptureEnd[] = {spoolRecord<SpoolCaptureEnd>(), ret()};
// Start and end ask the same rule, so a capture begun here is ended by kJobEnd; changing one rule
// alone would leave it open.
constexpr TemplateItem kJobStart[] = {when<kRule<IS("iMacroMode", 1)>, kCaptureStart>(), end()};
constexpr TemplateItem kJobEnd[] = {when<kRule<IS("iMacroMode", 1)>, kCaptureEnd>(), end()};

constexpr TemplateItem kEmptyRecord[] = {text<"">(), ret()};
// Closes the job that kPjlBlock opened and is sent under the same rule as that block. The first
// exit sequence leaves PostScript for PJL, the second ends the PJL part.
constexpr TemplateItem kPjlEnd[] = {text<"\x1b%-12345X@PJL EOJ\n\x1b%-12345X">(), ret()};
// Compressed text is closed before the page count, which therefore stands in plain text. The PJL
// end comes after %%EOF, once the PostScript is complete, and a Control-D follows it for ControlD
// 2 or 3; 3 sends one at both ends of the job.
constexpr TemplateItem kJobTrailer[] = {
    fragment<18>(),
    text<"%%Trailer\n">(),
    when<kCompressHeader, kFragment17>(),
    text<"end end \n%%Pages: ">(), fragment<13>(), fragment<14>(),
    text<"%%EOF\n">(),
    when<kRule<IS("fOutputProtocol", 3)>, kEmptyRecord>(),
    when<kRule<IS("iPJLCommand", 1), NOT_EPS, And>, kPjlEnd>(),
    when<kRule<IS("ControlD", 2), IS("ControlD", 3), Or, NOT_EPS, And>, kCtrlD>(),
    fragment<15>(),
    end()};

constexpr TemplateItem kEmpty[] = {end()};
// Sub-programs are called, so an empty one returns: an end would end the caller's run.
constexpr TemplateItem kEmptySub[] = {ret()};

// The position in subPrograms is the number subProgram<n> calls: 1 from the job header, 2 from
// kDeviceChanges. Moving an entry changes what those programs run.
constexpr ShippedPrograms kShipped{
    .jobHeader = kJobHeader,
    .jobTrailer = kJobTrailer,
    .pageSetup = kPageSetup,
    .sheetEnd = kSheetEnd,
    .event4 = kEmpty,
    .jobControl = kEmpty,
    .jobStart = kJobStart,
    .jobEnd = kJobEnd,
    .pageStart = kPageStart,
    .pageEnd = kPageEnd,
    .subPrograms = {kEmptySub, kDocumentDeviceSetup, kPageDeviceSetup, kEmptySub, kEmptySub, kEmptySub},
};

}  // namespace

const ShippedPrograms& shippedPrograms() noexcept { return kShipped; }

// Has no event number of its own; pdlRunDeviceReturn runs it with the two settings copies
// exchanged.
const TemplateItem* shippedDeviceReturnProgram() noexcept { return kDeviceReturn; }

// An unknown event gives null, which pdlRunTemplate takes as nothing to do and answers with Ended.
const TemplateItem* shippedEventProgram(DWORD event) noexcept {
    switch (event) {
    case 0: return kShipped.jobHeader;
    case 1: return kShipped.jobTrailer;
    case 2: return kShipped.pageSetup;
    case 3: return kShipped.sheetEnd;
    case 4: return kShipped.event4;
    case 32769: return kShipped.jobControl;
    case 32770: return kShipped.jobStart;
    case 32771: return kShipped.jobEnd;
    case 32772: return kShipped.pageStart;
    case 32773: return kShipped.pageEnd;
    default: return nullptr;
    }
}

}  // namespace pscore
