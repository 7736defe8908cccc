/*
 * Runs shipped and hand-made template programs on test records and compares the text, the spool
 * records and the record fields they leave. Most tests build a short program with the tpl helpers,
 * run it with pdlRunTemplateLive and read the result back through text() or records(). The hooks
 * are shared by the process, so a test that binds its own puts testing::noTemplateOwners() back at
 * its end. Callbacks report through file-level variables, and a record's pointers to a test's
 * local objects are cleared before those objects go.
 */
#include "pdevtemplates/pdev_template_host.h"
#include "pdevtemplates/pdev_test_support.h"
#include <settings/host_object.h>
#include "templates/injection_list.h"
#include "pdevtemplates/pdev_template_state.h"
#include "output/output_core.h"
#include "templates/shipped_programs.h"

#include <dxtest/root.h>
#include <gtest/gtest.h>
#include <win/modules.h>

#include <cstdint>

namespace pscore {
namespace {

using namespace tpl;
using testing::Bytes;
using testing::Record;
using testing::TemplatePdev;

// The item's pointer field carries the number itself, not an address. A reinterpret_cast is not
// allowed in a constant expression, so programs built with this are plain const arrays and not
// static constexpr ones.
TemplateItem modeFlag(DWORD n) { return {TplModeFlag, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(n))}; }

TEST(PdevTemplateEvents, EachEventRunsItsShippedProgram) {
    TemplatePdev t;
    for (DWORD e : {0u, 1u, 2u, 3u, 4u, 32769u, 32770u, 32771u, 32772u, 32773u})
        EXPECT_EQ(pdlEventProgram(t.pdev, e), shippedEventProgram(e)) << e;
    // 5 and 32774 are the first numbers past the two ranges of events, 0 to 4 and 32769 to 32773.
    // They have no program, and running one ends normally with nothing written.
    EXPECT_EQ(pdlEventProgram(t.pdev, 5), nullptr);
    EXPECT_EQ(pdlEventProgram(t.pdev, 32774), nullptr);
    EXPECT_EQ(pdlRunEvent(t.pdev, 5), TemplateRunResult::Ended);
    EXPECT_EQ(t.text(), "");
}

TEST(PdevTemplateEvents, JobHeaderStartsWithItsPjlLines) {
    TemplatePdev t;
    t.set(at("iPJLCommand"), 1);
    t.set(at("fDSC"), 1);
    t.set(at("iPaperSize"), 1);
    t.setText(at("szDriverName"), "NORVA 45 PS");
    // The title is taken from the record's prefix, not from the settings. The four bytes are the
    // three letters and the closing NUL.
    std::memcpy(t.pdev->prefix.szTitle, "Doc", 4);
    ASSERT_EQ(pdlRunEvent(t.pdev, kEventJobHeader), TemplateRunResult::Ended);
    const std::string out = t.text();
    EXPECT_TRUE(out.starts_with("\x1b%-12345X@PJL JOB\n@PJL JOB NAME=\"Doc\"\r\n@PJL SET DRIVERNAME=\"NORVA 45 PS\"\r\n"))
        << out.substr(0, 200);
    EXPECT_NE(out.find("%!PS-Adobe-3.0"), std::string::npos);
    EXPECT_NE(out.find("%%Creator: ZEL PS NT\r\n"), std::string::npos);
}

TEST(PdevTemplateEvents, AMacroJobRunsItsEventsInDocumentOrder) {
    TemplatePdev t;
    t.set(at("iMacroMode"), 1);
    t.set(at("fDSC"), 1);
    const char16_t name[] = u"FORM1";
    // sizeof counts the closing NUL too: six units of two bytes, 12 bytes in all.
    t.setBytes(at("szMacro"), name, sizeof name);
    for (DWORD e : {kEventJobStart, kEventJobHeader, kEventPageSetup, kEventPageStart}) {
        ASSERT_EQ(pdlRunEvent(t.pdev, e), TemplateRunResult::Ended) << e;
    }
    // Marks the place of the page's own content between the events that open the page and those
    // that close it, so its order after the header can be checked below.
    ASSERT_TRUE(pdlWriteHexText(t.pdev, "(page)<0A>", 0));
    for (DWORD e : {kEventPageEnd, kEventSheetEnd, kEventJobTrailer, kEventJobEnd}) {
        ASSERT_EQ(pdlRunEvent(t.pdev, e), TemplateRunResult::Ended) << e;
    }
    std::vector<DWORD> types;
    std::string text;
    // Neighbouring data records are folded into one entry of types, so the expected list does not
    // depend on how the output was cut into buffers. Other records are kept one by one, as their
    // order is what the test is about.
    for (const Record& r : t.records()) {
        if (r.header.type == kSpoolData) {
            text.append(r.payload.begin(), r.payload.end());
            if (r.header.length == 0) continue;  // the empty record a flushed buffer starts with
            if (types.empty() || types.back() != kSpoolData) types.push_back(kSpoolData);
            continue;
        }
        types.push_back(r.header.type);
    }
    // The name and the capture open the job, the capture end closes it; the
    // job text lies between.
    EXPECT_EQ(types, (std::vector<DWORD>{kSpoolSetName, kSpoolCaptureBegin, kSpoolData, kSpoolCaptureEnd}));
    // The capture stacked one snapshot, and none of the later events dropped it.
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 1);
    const std::size_t header = text.find("%!PS-Adobe-3.0 EPSF-3.0\n");
    const std::size_t page = text.find("(page)\n");
    ASSERT_NE(header, std::string::npos) << text;
    ASSERT_NE(page, std::string::npos);
    EXPECT_LT(header, page);
    EXPECT_EQ(text.find("@PJL"), std::string::npos);  // no PJL in a macro job
}

TEST(PdevTemplateEvents, NothingRunsWithTheNoOutputFlag) {
    TemplatePdev t;
    t.set(at("iPJLCommand"), 1);
    t.pdev->flags |= kJobNoOutput;
    for (DWORD e : {0u, 1u, 2u, 32772u}) EXPECT_EQ(pdlRunEvent(t.pdev, e), TemplateRunResult::Ended);
    // A program handed over directly is held back as well as an event's program, so the flag works
    // below the level of events.
    static constexpr TemplateItem kText[] = {text<"x">(), end()};
    EXPECT_EQ(pdlRunTemplateLive(t.pdev, kText), TemplateRunResult::Ended);
    t.pdev->flags &= ~kJobNoOutput;
    EXPECT_EQ(t.text(), "");
}

TEST(PdevTemplateEvents, AModelOutsideTheTableHasNoPrograms) {
    TemplatePdev t;
    ds::HostObject host{};
    // kModelCount is the first index past the table. Index 19 lies inside it and gets the same
    // header program as a record without a host object.
    host.iModelIndex = static_cast<INT>(ds::kModelCount);
    t.pdev->prefix.pHostObject = &host;
    EXPECT_EQ(pdlEventProgram(t.pdev, kEventJobHeader), nullptr);
    host.iModelIndex = 19;
    EXPECT_EQ(pdlEventProgram(t.pdev, kEventJobHeader), shippedEventProgram(0));
    // The host object is destroyed before the record, so the record must not keep pointing at it.
    t.pdev->prefix.pHostObject = nullptr;
}

TEST(PdevTemplateRun, FailedWriteStopsTheRun) {
    TemplatePdev t;
    static constexpr TemplateItem kText[] = {text<"abc">(), text<"def">(), end()};
    t.wire.failWritePrinter = true;  // unused: the hooks are bound
    t.pdev->pfnBeginPage = nullptr;
    t.pdev->flags2 = 0;  // the page cannot begin, so every write fails
    EXPECT_EQ(pdlRunTemplateLive(t.pdev, kText), TemplateRunResult::WriteFailed);
}

TEST(PdevTemplateRun, CurrentRunSwitchesAreSetOnlyDuringTheRun) {
    TemplatePdev t;
    t.set(at("fDSC"), 2);
    // Destination 1 is EPS output. The item marked kEmitNotInEps is therefore left out, which
    // shows the switch worked during the run, while the checks at the end find both fields back at
    // the 0 they held before.
    t.set(at("iOutputDestination"), 1);
    static constexpr TemplateItem kSkipped[] = {text<"eps-only-skip", kEmitNotInEps>(), text<"kept">(), end()};
    EXPECT_EQ(pdlRunTemplateLive(t.pdev, kSkipped), TemplateRunResult::Ended);
    EXPECT_EQ(t.text(), "kept");
    EXPECT_EQ(t.pdev->fEpsOrMacroRun, 0);
    EXPECT_EQ(t.pdev->iDsc, 0);
}

TEST(PdevTemplateModeFlags, ItemTwentySetsClearsAndCopies) {
    TemplatePdev t;
    EXPECT_TRUE(pdlTemplateFlag(t.pdev, kFlagCopyAtPageBegin));
    EXPECT_FALSE(pdlTemplateFlag(t.pdev, kFlagCopyAtPageEnd));
    EXPECT_TRUE(pdlTemplateFlag(t.pdev, kFlagCopyAfterReplay));
    // The rows share one record, so each gives the flags left by all the rows up to it. From 1, 0,
    // 1 at the start, item 1 clears A, 2 sets B, 5 clears C, 0 sets A, 4 sets C and 3 clears B;
    // item 7 then leaves all three clear. Moving a row changes what the rows after it must expect.
    struct Case {
        DWORD n;
        LONG a, b, c;
    } cases[] = {{1, 0, 0, 1}, {2, 0, 1, 1}, {5, 0, 1, 0}, {0, 1, 1, 0}, {4, 1, 1, 1}, {3, 1, 0, 1}, {7, 0, 0, 0}};
    for (const Case& c : cases) {
        const TemplateItem program[] = {modeFlag(c.n), end()};
        pdlRunTemplateLive(t.pdev, program);
        EXPECT_EQ(t.pdev->templateModeFlags[0], c.a) << c.n;
        EXPECT_EQ(t.pdev->templateModeFlags[1], c.b) << c.n;
        EXPECT_EQ(t.pdev->templateModeFlags[2], c.c) << c.n;
    }
    BYTE* second = pdlSecondSettings(t.pdev);
    EXPECT_EQ(second[0], 0xff);
    // Item 6 copies the live settings into the second copy at once, although item 7 has just left
    // every flag clear.
    const TemplateItem copy[] = {modeFlag(6), end()};
    pdlRunTemplateLive(t.pdev, copy);
    EXPECT_EQ(std::memcmp(second, t.pdev->prefix.pDevmode, TemplatePdev::kSize), 0);
    // Filled with 0xff again first: after item 6 the second copy equals the live settings, so a
    // copy made by mistake on the next line would not show.
    pdlClearSecondSettings(t.pdev);
    pdlCopyToSecondSettingsIf(t.pdev, kFlagCopyAtPageBegin);  // cleared by 7
    EXPECT_EQ(second[0], 0xff);
}

TEST(PdevTemplateSnapshots, EqualSettingsShareANode) {
    TemplatePdev t;
    BYTE* live = t.pdev->prefix.pDevmode;
    ASSERT_TRUE(pdlSnapshotPush(t.pdev, live));
    ASSERT_TRUE(pdlSnapshotPush(t.pdev, live));
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 2);
    // Equal addresses show that both entries share one node, not merely that their contents agree.
    EXPECT_EQ(pdlSnapshotGet(t.pdev, 1), pdlSnapshotGet(t.pdev, 2));
    t.set(at("iPaperSize"), 5);
    ASSERT_TRUE(pdlSnapshotPush(t.pdev, live));
    EXPECT_NE(pdlSnapshotGet(t.pdev, 3), pdlSnapshotGet(t.pdev, 1));
    // 0 names the top, which is entry 3 here; entry 4 does not exist and gives null.
    EXPECT_EQ(pdlSnapshotGet(t.pdev, 0), pdlSnapshotGet(t.pdev, 3));
    EXPECT_EQ(pdlSnapshotGet(t.pdev, 4), nullptr);
    EXPECT_EQ(tplReadSetting({pdlSnapshotGet(t.pdev, 0), TemplatePdev::kSize}, at("iPaperSize")), 5);

    pdlSnapshotDrop(t.pdev, 9);  // above the count: nothing
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 3);
    pdlSnapshotDrop(t.pdev, 1);  // one reference of the shared node
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 2);
    // The old entry 2 has become entry 1. It still reads paper size 0, because the shared node
    // lives on while one entry points at it.
    EXPECT_EQ(tplReadSetting({pdlSnapshotGet(t.pdev, 1), TemplatePdev::kSize}, at("iPaperSize")), 0);

    TemplatePdev other;
    // The target has a snapshot of its own before the reset. The count of 2 afterwards shows that
    // its stack was replaced and not added to.
    ASSERT_TRUE(pdlSnapshotPush(other.pdev, other.pdev->prefix.pDevmode));
    ASSERT_TRUE(pdlTemplatesReset(other.pdev, t.pdev));
    EXPECT_EQ(pdlSnapshotCount(other.pdev), 2);
    EXPECT_EQ(tplReadSetting({pdlSnapshotGet(other.pdev, 2), TemplatePdev::kSize}, at("iPaperSize")), 5);

    // Two drops from the top empty the stack, and the third finds it empty and does nothing.
    pdlSnapshotDrop(t.pdev, 0);
    pdlSnapshotDrop(t.pdev, 0);
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 0);
    pdlSnapshotDrop(t.pdev, 0);
    pdlSnapshotFreeAll(other.pdev);
    EXPECT_EQ(pdlSnapshotGet(other.pdev, 0), nullptr);
}

// The records of a run, without the empty data records between them.
std::vector<Record> typedRecords(TemplatePdev& t, std::string* data = nullptr) {
    std::vector<Record> out;
    for (Record& r : t.records()) {
        if (r.header.type == kSpoolData) {
            // The payload is joined before the empty records are skipped, so the caller gets the
            // whole text in one piece.
            if (data) data->append(r.payload.begin(), r.payload.end());
            if (r.header.length == 0) continue;
        }
        out.push_back(std::move(r));
    }
    return out;
}

int gResets = 0;
void countReset(PdlPdev*) noexcept { ++gResets; }

constexpr Locator kName = at("szJobName");
// Programs that an item points at close with ret(), while those handed to a run close with end().
constexpr TemplateItem kReplayed[] = {text<"replayed;">(), ret()};
constexpr TemplateItem kInserted[] = {text<"inserted;">(), ret()};

TEST(PdevTemplateSpoolRecords, SubtypesWriteTheirRecords) {
    TemplatePdev t;
    // Bound after the record is made, since making a TemplatePdev binds the tests' own hooks and
    // would replace these.
    pdlSetTemplateHooks({testing::no_owners::noFragment, countReset, testing::no_owners::noFonts});
    gResets = 0;
    const char16_t name[] = u"ABCDE";
    t.setBytes(kName, name, sizeof name);
    static constexpr TemplateItem kProgram[] = {
        text<"a;">(),
        spoolRecord<SpoolSetName, kName>(),
        spoolRecord<SpoolSetName, Locator{kLocDevmode, -3, 0}>(),
        spoolRecord<SpoolCaptureBegin>(),
        spoolRecord<SpoolCaptureBegin>(),
        text<"b;">(),
        spoolRecord<SpoolCaptureEnd>(),
        spoolRecord<SpoolStreamReplay, Locator{kLocDevmode, 0, 0}, 1, kReplayed>(),
        spoolRecord<SpoolStreamDrop, Locator{kLocDevmode, 0, 0}, 1>(),
        spoolRecord<SpoolFileInsert, kName, 0, kInserted>(),
        spoolRecord<SpoolFileReplay, kName>(),
        spoolRecord<SpoolStateReset>(),
        spoolRecord<12>(),
        end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    std::string data;
    std::vector<Record> r = typedRecords(t, &data);
    // Five letters and the closing NUL at two bytes each give the 12 bytes that the name records
    // must carry.
    const Bytes nameBytes(reinterpret_cast<const BYTE*>(name), reinterpret_cast<const BYTE*>(name) + 12);
    // One row for each record, in stream order. The locator with -3 comes out as the length of a
    // name record without a name. The replay runs its program first, so "replayed;" stands before
    // its record of type 4, and "inserted;" stands before type 18 in the same way. The last two
    // items, the state reset and 12, leave no record.
    struct Want {
        DWORD type;
        LONG length;
        std::string text;
    } want[] = {{15, 2, "a;"}, {0, 12, ""}, {0, -3, ""}, {1, 0, ""}, {1, 0, ""}, {15, 2, "b;"}, {2, 0, ""},
                {15, 9, "replayed;"}, {4, 1, ""}, {3, 1, ""}, {15, 9, "inserted;"}, {18, 12, ""}, {5, 12, ""}};
    ASSERT_EQ(r.size(), std::size(want)) << data;
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].header.type, want[i].type) << i;
        EXPECT_EQ(r[i].header.length, want[i].length) << i;
        // Text is compared for data records and the name for records of length 12. For the rest,
        // type and length are the whole check.
        if (want[i].type == 15) {
            EXPECT_EQ(std::string(r[i].payload.begin(), r[i].payload.end()), want[i].text) << i;
        } else if (want[i].length == 12) {
            EXPECT_EQ(r[i].payload, nameBytes) << i;
        }
    }
    // Two captures of equal settings share one node; the drop took one reference.
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 1);
    // Resets: two captures, the capture end, the replay, subtype 10.
    EXPECT_EQ(gResets, 5);
    pdlSetTemplateHooks(testing::noTemplateOwners());
}

TEST(PdevTemplateSpoolRecords, ReplayOfAMissingSnapshotRunsNothing) {
    TemplatePdev t;
    // Snapshot 3 is asked for on an empty stack. Its program does not run, but the record of type
    // 4 is still written with the number 3.
    static constexpr TemplateItem kProgram[] = {spoolRecord<SpoolStreamReplay, Locator{kLocDevmode, 0, 0}, 3, kReplayed>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    std::string data;
    std::vector<Record> r = typedRecords(t, &data);
    EXPECT_EQ(data, "");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].header.type, 4u);
    EXPECT_EQ(r[0].header.length, 3);
}

TEST(PdevTemplateSpoolRecords, ReplayRunsOnTheSnapshotAndCopiesWithFlagC) {
    TemplatePdev t;
    t.set(at("iPaperSize"), 4);
    // The snapshot keeps paper size 4 while the live settings go on to 9. The replayed program
    // prints 4, so it read the snapshot; the second copy ends with 9, so flag C, set when the
    // state was enabled, copied the live settings and not the replayed ones.
    pdlSnapshotPush(t.pdev, t.pdev->prefix.pDevmode);
    t.set(at("iPaperSize"), 9);
    static constexpr TemplateItem kPaper[] = {number<at("iPaperSize")>(), ret()};
    static constexpr TemplateItem kProgram[] = {spoolRecord<SpoolStreamReplay, Locator{kLocDevmode, 0, 0}, 0, kPaper>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(t.text(), "4");
    EXPECT_EQ(tplReadSetting({pdlSecondSettings(t.pdev), TemplatePdev::kSize}, at("iPaperSize")), 9);
}

TEST(PdevTemplateSpoolRecords, ADocumentWithoutItsHooksStopsAtARecord) {
    TemplatePdev t;
    // With this switch on, the capture fails before anything is stacked, and the run stops there:
    // the text after it does not appear and the snapshot count stays 0.
    t.pdev->hooks.fDocumentLacksHooks = 1;
    static constexpr TemplateItem kProgram[] = {spoolRecord<SpoolCaptureBegin>(), text<"never">(), end()};
    EXPECT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::WriteFailed);
    EXPECT_EQ(pdlSnapshotCount(t.pdev), 0);
    t.pdev->hooks.fDocumentLacksHooks = 0;
    EXPECT_EQ(t.text(), "");
}

constexpr TemplateItem kFallback[] = {text<"fallback;">(), ret()};

TEST(PdevTemplateInjections, AcrobatLineOnceThenInjectionsOrFallback) {
    TemplatePdev t;
    InjectionList list;
    const BYTE data[] = {'i', 'n', 'j', ';'};
    list.append(5, 0, data);
    t.pdev->pInjections = &list;
    t.pdev->fSpecialPassThrough = 1;
    // The list holds data for 5 only. The first item writes the Acrobat line and its data, 6 has
    // no data and runs its fallback, and the third writes the data of 5 without the line, which
    // goes out once for a record.
    static constexpr TemplateItem kProgram[] = {injection<5, kFallback>(), injection<6, kFallback>(), injection<5>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(t.text(), "\n/Acrobat true def\ninj;fallback;inj;");
    // The list is destroyed before the record, so the pointer to it is cleared here.
    t.pdev->pInjections = nullptr;
}

TEST(PdevTemplateInjections, NoAcrobatLineWithoutTheSpecialPassThrough) {
    TemplatePdev t;
    static constexpr TemplateItem kProgram[] = {injection<5, kFallback>(), end()};
    // This first item uses up the record's one chance to write the line, even though the
    // pass-through is off and no line appears.
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    t.pdev->fSpecialPassThrough = 1;  // too late: only the first item may write it
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(t.text(), "fallback;fallback;");
}

TEST(PdevTemplateText, HexTextBecomesItsBytes) {
    // Length 0 reads up to the NUL. Length 6 cuts the third text to "ab<414", where 41 gives "A"
    // and the single 4 left over gives nothing. In "<zz>" the letters are not hex digits, and the
    // pair comes out as one zero byte.
    struct Case {
        const char* text;
        DWORD length;
        std::string bytes;
    } cases[] = {{"@PJL SET RESOLUTION = 600<0D><0A>", 0, "@PJL SET RESOLUTION = 600\r\n"},
                 {"<1b>%-12345X", 0, "\x1b%-12345X"},
                 {"ab<4142>cd", 6, "abA"},
                 {"<zz>", 0, std::string(1, '\0')}};
    for (const Case& c : cases) {
        TemplatePdev one;
        ASSERT_TRUE(pdlWriteHexText(one.pdev, c.text, c.length));
        EXPECT_EQ(one.text(), c.bytes) << c.text;
    }
}

// The second name holds a closing parenthesis and a line break, which would end the comment line
// and let "showpage" stand as a line of its own. Its safe form is "Bad*Namekshowpage", on one
// line.
void twoDeviceFonts(PdlPdev*, std::vector<std::string>& names) noexcept {
    names.push_back("Courier");
    names.push_back("Bad)Name\nshowpage");
}

TEST(PdevTemplateFonts, TrailerListsNeededAndSuppliedFontsOnce) {
    TemplatePdev t;
    pdlSetTemplateHooks({testing::no_owners::noFragment, testing::no_owners::noReset, twoDeviceFonts});
    pdlAddSuppliedFont(t.pdev, "TT1");
    pdlAddSuppliedFont(t.pdev, "TT2");
    // Adding TT1 again neither lists it twice nor moves it: it stays last, as the oldest of the
    // three names.
    pdlAddSuppliedFont(t.pdev, "TT1");
    pdlAddSuppliedFont(t.pdev, "Evil (x)");
    t.set(at("fDSC"), 1);
    static constexpr TemplateItem kProgram[] = {fragment<14>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    // Without the main procset in the prolog the job needs it; the fonts are
    // resources too. Names from the database and from font files come out in
    // their safe form, each once.
    const std::string kResources = "%%DocumentNeededResources: procset ZEL_PS_97\n%%DocumentSuppliedResources:\n";
    EXPECT_EQ(t.text(), "%%DocumentNeededResources: procset ZEL_PS_97\n%%+ font Courier\n%%+ font Bad*Namekshowpage\n"
                        "%%DocumentSuppliedResources: font Evil_*x*\n%%+ font TT2\n%%+ font TT1\n"
                        "%%DocumentNeededFonts:\n%%+ Courier\n%%+ Bad*Namekshowpage\n"
                        "%%DocumentSuppliedFonts:\n%%+ Evil_*x*\n%%+ TT2\n%%+ TT1\n");

    TemplatePdev u;  // binds the tests' owners again: the device fonts come back
    pdlSetTemplateHooks({testing::no_owners::noFragment, testing::no_owners::noReset, twoDeviceFonts});
    pdlAddSuppliedFont(u.pdev, "TT1");
    // The names are gone, but the heading of the supplied fonts is still written with nothing
    // after it.
    pdlFreeSuppliedFonts(u.pdev);
    ASSERT_TRUE(pdlWriteDocumentFonts(u.pdev));
    EXPECT_EQ(u.text(), "%%DocumentNeededFonts:\n%%+ Courier\n%%+ Bad*Namekshowpage\n%%DocumentSuppliedFonts:\n");
    u.set(at("fDSC"), 0);
    // Making this record binds the tests' own hooks again, so the two device fonts are absent from
    // the resources expected for it.
    TemplatePdev v;
    ASSERT_EQ(pdlRunTemplateLive(v.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(v.text(), kResources);  // no DSC: no font lists, but the resources the header announced
    pdlSetTemplateHooks(testing::noTemplateOwners());
}

void sameFontTwice(PdlPdev*, std::vector<std::string>& names) noexcept {
    names.push_back("Courier");
    names.push_back("Courier");
}

TEST(PdevTemplateFonts, ANameListedTwiceOrSafeAlikeIsListedOnce) {
    TemplatePdev t;
    pdlSetTemplateHooks({testing::no_owners::noFragment, testing::no_owners::noReset, sameFontTwice});
    // The two names differ as given but share the safe form "A_B", so only one line may come out.
    // The needed fonts are thinned out in the same way when the hook names Courier twice.
    pdlAddSuppliedFont(t.pdev, "A B");
    pdlAddSuppliedFont(t.pdev, "A_B");
    ASSERT_TRUE(pdlWriteDocumentFonts(t.pdev));
    EXPECT_EQ(t.text(), "%%DocumentNeededFonts:\n%%+ Courier\n%%DocumentSuppliedFonts:\n%%+ A_B\n");
    pdlSetTemplateHooks(testing::noTemplateOwners());
}

TEST(PdevTemplateFonts, FontBracketsAndTheIncludedFont) {
    TemplatePdev t;
    ASSERT_TRUE(pdlIncludeFont(t.pdev, "Times Roman"));
    // For an ordinary job the bracket starts with the "addfontnm tsg" line, and "fsg" closes it
    // after "%%EndFont". A font download below has neither and gets just an empty line before
    // "%%BeginFont:".
    ASSERT_TRUE(pdlBeginFontBracket(t.pdev, "TT1 (x)"));
    ASSERT_TRUE(pdlEndFontBracket(t.pdev));
    EXPECT_EQ(t.text(), "%%IncludeFont: Times_Roman\n/TT1_*x* addfontnm tsg\n%%BeginFont: TT1_*x*\n%%EndFont\nfsg\n");
    // A font-download document makes its fonts resident: nothing to flush, no VM switch.
    TemplatePdev download;
    download.set(at("fDownloadingFont"), 1);
    ASSERT_TRUE(pdlBeginFontBracket(download.pdev, "TT2"));
    ASSERT_TRUE(pdlEndFontBracket(download.pdev));
    EXPECT_EQ(download.text(), "\n%%BeginFont: TT2\n%%EndFont\n");
}

// A reset device carries on the document: its trailer lists what the
// document supplied before the reset.
TEST(PdevTemplateFonts, ResetKeepsWhatTheDocumentSupplied) {
    TemplatePdev before;
    pdlAddSuppliedFont(before.pdev, "TT1");
    // Put straight into the list, as if the procset had been sent before the reset, so that the
    // test needs no resource module.
    pdevTemplateState(before.pdev)->suppliedResources.push_back("procset ZEL_PS_97");
    TemplatePdev after;
    ASSERT_TRUE(pdlTemplatesReset(after.pdev, before.pdev));
    // Added after the reset, TT2 must come before TT1: the list is still newest first across both
    // records.
    pdlAddSuppliedFont(after.pdev, "TT2");
    after.set(at("fDSC"), 1);
    // With the header sent in the prolog the procset counts as supplied, so the list of needed
    // resources stays empty.
    after.set(at("fSendHeader"), 1);
    static constexpr TemplateItem kProgram[] = {fragment<14>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(after.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(after.text(), "%%DocumentNeededResources:\n%%DocumentSuppliedResources: procset ZEL_PS_97\n"
                            "%%+ font TT2\n%%+ font TT1\n"
                            "%%DocumentNeededFonts:\n%%DocumentSuppliedFonts:\n%%+ TT2\n%%+ TT1\n");
}

// Every font the job brackets is supplied, sub-fonts included, and named by
// the page it lies in; the page's list is the main procset and what the
// page used, each once, and starts empty on the next page.
TEST(PdevTemplateFonts, BracketedFontsAreSuppliedAndNamedByTheirPage) {
    TemplatePdev t;
    t.set(at("fDSC"), 1);
    ASSERT_TRUE(pdlBeginFontBracket(t.pdev, "Big_000"));
    ASSERT_TRUE(pdlEndFontBracket(t.pdev));
    ASSERT_TRUE(pdlBeginFontBracket(t.pdev, "Big"));
    ASSERT_TRUE(pdlEndFontBracket(t.pdev));
    pdlNotePageResource(t.pdev, "file ZEL_WinNT_Utils 2.0 0");
    // "Big" is already on the page's list from its bracket, so noting it again must not add a
    // second line.
    pdlNotePageFont(t.pdev, "Big");
    static constexpr TemplateItem kPageEnd[] = {fragment<kFragmentPageResources>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kPageEnd), TemplateRunResult::Ended);
    EXPECT_TRUE(t.text().ends_with("%%PageResources: procset ZEL_PS_97\n%%+ font Big_000\n%%+ font Big\n"
                                   "%%+ file ZEL_WinNT_Utils 2.0 0\n"))
        << t.text();
    const std::size_t before = t.text().size();
    // Run again with nothing noted in between, the fragment gives the procset alone: writing the
    // list also empties it for the next page.
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kPageEnd), TemplateRunResult::Ended);
    EXPECT_EQ(t.text().substr(before), "%%PageResources: procset ZEL_PS_97\n");
    ASSERT_TRUE(pdlWriteDocumentFonts(t.pdev));
    // The fonts stay supplied for the whole document after the page's list is gone. This list is
    // newest first, while the page's list keeps the order of use.
    EXPECT_TRUE(t.text().ends_with("%%DocumentSuppliedFonts:\n%%+ Big\n%%+ Big_000\n")) << t.text();
    // EPS output calls the EPS procset.
    TemplatePdev eps;
    eps.set(at("iOutputDestination"), 1);
    ASSERT_EQ(pdlRunTemplateLive(eps.pdev, kPageEnd), TemplateRunResult::Ended);
    EXPECT_EQ(eps.text(), "%%PageResources: procset ZEL_EPS_97\n");
}

// A procset sent again and again is the form of the output at each send,
// as the output destination goes from printer to EPS and back.
TEST(PdevTemplateProcsets, EachSendIsTheFormOfTheOutputThen) {
    dxtest::MachineRoot root;
    root.installPackageFiles();
    // The procset texts are resources of this module, so it must be loaded before the record can
    // send one.
    HMODULE module = LoadLibraryW(u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\DORVAXP.DLL");
    ASSERT_NE(module, nullptr);
    {
        // The inner block ends the host and the record before the module is freed, because the
        // record keeps views of texts that lie in the module.
        TemplatePdev t;
        t.pdev->hModule = module;
        PdevTemplateHost host(*t.pdev);
        // The order covers a repeated form and a change in both directions. Found texts are kept
        // by slot, 2 * id + EPS form, so procset 1 uses slot 2 for the printer and slot 3 for EPS;
        // a shared slot would send the old form after a change.
        for (LONG destination : {0, 1, 1, 0, 1}) {
            t.set(at("iOutputDestination"), destination);
            const TemplateSettings live{t.pdev->prefix.pDevmode, t.pdev->prefix.iSettingsSize};
            const std::size_t before = t.text().size();
            ASSERT_TRUE(host.writeProcset(1, live));
            const std::string sent = t.text().substr(before);
            // Neither name is contained in the other, so the two searches tell the forms apart.
            EXPECT_EQ(sent.find("ZEL_EPS_97") != std::string::npos, destination == 1) << destination;
            EXPECT_EQ(sent.find("ZEL_PS_97") != std::string::npos, destination == 0) << destination;
        }
    }
    FreeLibrary(module);
}

// After a sheet on A4 in a Letter document the device returns to Letter,
// with the transfer and screen setup a new page device needs; a sheet that
// changed nothing writes nothing. The settings copies stay as they were.
TEST(PdevTemplateRuns, DeviceReturnSetsTheDocumentsDeviceAgain) {
    TemplatePdev t;
    t.set(at("iPaperSize"), 6);
    // The document's settings go into the second copy while the live ones are still equal to them,
    // so the first return finds no difference and writes nothing.
    pdlCopyToSecondSettings(t.pdev);
    ASSERT_EQ(pdlRunDeviceReturn(t.pdev), TemplateRunResult::Ended);
    EXPECT_EQ(t.text(), "");
    // Now the live settings are the sheet's. The return must write the document's page size, [612
    // 792], and not the sheet's [595 842].
    t.set(at("iPaperSize"), 1);
    ASSERT_EQ(pdlRunDeviceReturn(t.pdev), TemplateRunResult::Ended);
    const std::string text = t.text();
    EXPECT_EQ(text.find("<</DeferredMediaSelection true /PageSize [612 792] /ImagingBBox null>> setpagedevice"), 0u);
    EXPECT_EQ(text.find("[595 842]"), std::string::npos);
    EXPECT_NE(text.find("settransfer"), std::string::npos);
    // The run exchanges the two copies while it works; both must be back in their places
    // afterwards.
    EXPECT_EQ(t.get(at("iPaperSize")), 1);
    EXPECT_EQ(tplReadSetting({pdlSecondSettings(t.pdev), TemplatePdev::kSize}, at("iPaperSize")), 6);
}

std::vector<DWORD> gFragments;
BOOL noteFragment(PdlPdev* pdev, DWORD n, BYTE*) noexcept {
    gFragments.push_back(n);
    // A visible mark in the output shows where the owner's text lies among the text of the
    // computed fragments.
    return pdlWriteString(pdev, "<frag>", kModeGenerator);
}

TEST(PdevTemplateFragments, OwnersWriteTheirFragmentsAndComputedOnesAreHere) {
    TemplatePdev t;
    pdlSetTemplateHooks({noteFragment, testing::no_owners::noReset, testing::no_owners::noFonts});
    // The list outlives a test, so it is emptied before the run that fills it.
    gFragments.clear();
    t.pdev->iPagesEmitted = 3;
    // 8, 11 and 20 go to the hook in program order. 13 and 0 are computed without it: 13 gives the
    // page count, 3 here, and 0 the creator line.
    static constexpr TemplateItem kProgram[] = {fragment<8>(), fragment<11>(), fragment<20>(),
                                                fragment<13>(), fragment<0>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(gFragments, (std::vector<DWORD>{8, 11, 20}));
    EXPECT_EQ(t.text(), "<frag><frag><frag>3\n%%Creator: ZEL PS NT\r\n");
    pdlSetTemplateHooks(testing::noTemplateOwners());
}

TEST(PdevTemplateFragments, EndOfSetupIsWrittenOncePerDocument) {
    TemplatePdev t;
    t.set(at("fPerPage"), 1);
    static constexpr TemplateItem kProgram[] = {fragment<6>(), fragment<12>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(t.pdev->fEndOfSetup, 1);
    // The second run adds nothing, because the end of the setup and the head of this page have
    // both been written.
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    // The page's comment and its save come once a page, after the end of the setup.
    EXPECT_EQ(t.text(), "/fPP true def\n%%EndSetup\n%%Page:0 0\n/PageSV save def\n");
    // Clearing this lets a new page have its head. The third run then writes only the page
    // comment, now with number 2, and the save; "%%EndSetup" is not repeated.
    t.pdev->fPageHeadWritten = 0;
    t.pdev->iPagesEmitted = 2;
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_TRUE(t.text().ends_with("%%EndSetup\n%%Page:0 0\n/PageSV save def\n%%Page:2 2\n/PageSV save def\n"));
}

TEST(PdevTemplateFragments, CompressedTextOpensAndCloses) {
    TemplatePdev t;
    t.set(at("fLZW"), 2);
    t.pdev->iOutputProtocol = 0;
    // Each fragment is given twice on purpose: the second 16 meets an open stretch and the second
    // 17 a closed one. fLZW at 2 selects the FlateDecode filter, and the test compares only that
    // opening line.
    static constexpr TemplateItem kProgram[] = {fragment<16>(), fragment<16>(), text<"x">(), fragment<17>(),
                                                fragment<17>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(t.pdev->fCompressionAllowed, 1);
    EXPECT_EQ(t.pdev->fStretchOpen, 0);
    EXPECT_TRUE(t.text().starts_with("\ncurrentfile /FlateDecode filter cvx exec\n"));
}

struct ActionCall {
    DWORD code, flag;
    LONG extra;
    void* pdev;
};
ActionCall gAction{};
// Keeps the arguments of the last call; the host object and the settings are not recorded.
void noteAction(const ds::HostObject*, void* pdev, BYTE*, DWORD code, DWORD flag, LONG extra) noexcept {
    gAction = {code, flag, extra, pdev};
}

TEST(PdevTemplateHostObject, ModelActionGoesToTheHostSlot) {
    TemplatePdev t;
    ds::HostObject host{};
    // The slot has a general callback type, so the cast hides a wrong signature from the compiler:
    // noteAction has to match HostModelActionFn exactly.
    host.pfnModelAction = reinterpret_cast<ds::HostCallback>(&noteAction);
    t.pdev->prefix.pHostObject = &host;
    t.pdev->prefix.iPageCount = 4;
    static constexpr TemplateItem kProgram[] = {modelAction<1000, 0>(), end()};
    ASSERT_EQ(pdlRunTemplateLive(t.pdev, kProgram), TemplateRunResult::Ended);
    EXPECT_EQ(gAction.code, 1000u);
    EXPECT_EQ(gAction.flag, 0u);
    // The last argument is the page count from the record's prefix, set to 4 above; code and flag
    // come from the item.
    EXPECT_EQ(gAction.extra, 4);
    EXPECT_EQ(gAction.pdev, t.pdev);
    t.pdev->prefix.pHostObject = nullptr;
}

}  // namespace
}  // namespace pscore
