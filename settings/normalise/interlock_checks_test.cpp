// The sheet paper, the tray match, the rule sets and the stapling and
// punching checks, each as a table from its description; and rule set 3
// against piCanPunch, two encodings of one rule.
#include "normalise/interlock_test_support.h"

#include "settings/interlock_checks.h"

#include <random>

namespace ds::interlock::test {
namespace {

// Checks the sheet paper, the tray match, the rule sets and the two finishing checks by setting a
// few values, asking for an answer and comparing it with a table. Rows of this type carry a label
// that is printed on failure, the settings to apply and the expected answer. Later tests compare
// rule set 3 with piCanPunch over a full grid of settings, then feed out-of-range and random
// values. The tray match is stored in the view, so where a test reads it back or runs a rule set
// on it, the call that writes it has to come first.
struct Case {
    const char* what;
    Settings settings;
    LONG answer;
};

// Single cases that the tables below do not spell out, each resting on one boundary: a sheet
// larger than the document, a source without a tray, options that are dropped or kept,
// neighbouring papers in a booklet list, and custom paper with envelope media.
TEST_F(InterlockTest, EdgeCases) {
    // A tiled booklet of A4 prints on A3.
    with({{PS, 1}, {DX, 3}, {PAM, 0}});
    // Sheet 0 is accepted through the kTiledSheets row that pairs it with document 1.
    EXPECT_EQ(piIsSheetPaper(0, view), 1);
    // The document paper itself is refused, because a tiled booklet on sheet 1 needs document 2.
    EXPECT_EQ(piIsSheetPaper(1, view), 0);
    // Automatic paper source: no tray, no match.
    with({{PS, 1}, {SRC, 0}, {TRAY1, 1}});
    // Source 0 is outside 1 to 7, so the matching paper reported for tray 1 is not looked at.
    EXPECT_EQ(piUpdateTrayMatch(1, view), 0);
    EXPECT_EQ(view.read32(TRAYPAPER), 99);
    // Manual feed always falls back to automatic.
    with({{SRC, 2}, {BYP, 1}, {PS, 1}, {MPI, 1}});
    piDropUnavailableOptions(view);
    EXPECT_EQ(view.read32(SRC), 0);
    // A two-in-one booklet job leaves tray, source and media alone.
    with({{JF, 2}, {OUT, 9}, {SRC, 2}, {M, 11}, {DRW, 1}, {ST, 1}, {PU, 1}});
    piDropUnavailableOptions(view);
    EXPECT_EQ(view.read32(OUT), 9);
    EXPECT_EQ(view.read32(SRC), 2);
    EXPECT_EQ(view.read32(M), 11);
    // Staple and punch are cleared from 1 to 0 in the same call that keeps the three settings
    // above, so the exemption does not reach finishing.
    EXPECT_EQ(view.read32(ST), 0);
    EXPECT_EQ(view.read32(PU), 0);
    // A two-in-one booklet on 8K passes check 4, on 16K it fails.
    EXPECT_EQ(piCheckInterlock(4, with({{DX, 3}, {PAM, 1}, {PS, 11}})), 0);
    // Paper 11 is in the list for booklet kind 1 and paper 12 is not, so this pair pins the end of
    // that list.
    EXPECT_EQ(piCheckInterlock(4, with({{DX, 3}, {PAM, 1}, {PS, 12}})), 1);
    // Custom paper without fit to page takes envelope media.
    EXPECT_EQ(piCheckInterlock(21, with({{PS, 19}, {FIT, 0}, {M, 10}})), 0);
}

// Covers the four ways piIsSheetPaper can decide: the range check, custom paper, the tiled sheet
// table and the plain document paper.
TEST_F(InterlockTest, SheetPaper) {
    // The tiled rows that expect 1 cover sheets 1, 3, 5 and 6; sheet 0 has its positive case in
    // EdgeCases. The rows for 20 and -1 ask for the very number the settings hold, so only the
    // range check can turn them down. Paper 19 passes without fit to page and fails with it, even
    // when the sheet paper is 19 too.
    const struct {
        LONG paper;
        Settings settings;
        LONG answer;
    } cases[] = {
        {1, {{PS, 1}}, 1},
        {1, {{PS, 6}}, 0},
        {1, {{FIT, 1}, {MPI, 1}, {PS, 0}}, 1},
        {1, {{FIT, 2}, {MPI, 1}, {PS, 1}}, 0},          // no document paper
        {0, {{PS, 0}, {DX, 3}, {PAM, 0}}, 0},           // A3 in a tiled booklet prints larger
        {0, {{PS, 0}, {DX, 3}, {PAM, 1}}, 1},           // a two-in-one booklet keeps its sheet
        {1, {{PS, 2}, {DX, 3}, {PAM, 0}}, 1},           // tiled A5 on A4
        {3, {{PS, 4}, {DX, 3}, {PAM, 0}}, 1},           // tiled B5 on B4
        {3, {{PS, 3}}, 1},
        {2, {{PS, 2}}, 1},
        {2, {{PS, 2}, {DX, 3}, {PAM, 0}}, 0},
        {4, {{PS, 4}, {DX, 3}, {PAM, 0}}, 0},
        {9, {{PS, 9}}, 1},
        {9, {{PS, 9}, {DX, 3}, {PAM, 0}}, 0},
        {5, {{PS, 5}}, 1},
        {5, {{PS, 6}, {DX, 3}, {PAM, 0}}, 1},           // tiled Letter on Ledger
        {5, {{PS, 5}, {DX, 3}, {PAM, 0}}, 0},
        {6, {{PS, 9}, {DX, 3}, {PAM, 0}}, 1},           // tiled Invoice on Letter
        {6, {{PS, 6}, {DX, 3}, {PAM, 0}}, 0},
        {19, {{PS, 19}}, 1},
        {19, {{PS, 19}, {FIT, 1}, {MPI, 19}}, 0},
        {12, {{PS, 12}, {DX, 3}, {PAM, 0}}, 1},         // other papers: the document paper
        {20, {{PS, 20}}, 0},
        {-1, {{PS, -1}}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(piIsSheetPaper(c.paper, with(c.settings)), c.answer) << c.paper;
}

// Checks three things in turn: which setting belongs to which source, what happens without a valid
// source, and which pairs of paper and tray value match.
TEST_F(InterlockTest, TrayMatch) {
    // Has to keep the order of kReportedTrayPaper, since both are indexed by source minus one.
    constexpr DWORD reported[] = {printerCode("iSetStatusBypass"), printerCode("iSetStatusBypassManual"),
                                  printerCode("iSetStatusTray1"),  printerCode("iSetStatusTray2"),
                                  printerCode("iSetStatusTray3"),  printerCode("iSetStatusTray4"),
                                  printerCode("iSetStatusLCT")};
    // The value 9 is Letter rotated, so it matches paper 6 and also shows that the value was read
    // from the setting of this source.
    for (LONG source = 1; source <= 7; ++source) {
        with({{SRC, source}, {reported[source - 1], 9}});
        EXPECT_EQ(piUpdateTrayMatch(6, view), 1) << source;
        EXPECT_EQ(view.read32(TRAYPAPER), 9);
        EXPECT_EQ(view.read32(CASE1), 1);
    }
    // One number below the range, one above it and a negative one all have to end without a tray.
    for (LONG source : {0, 8, -1}) {
        // The flag starts at 1, so expecting 0 below proves that a miss overwrites it.
        with({{SRC, source}, {CASE1, 1}});
        EXPECT_EQ(piUpdateTrayMatch(1, view), 0);
        EXPECT_EQ(view.read32(TRAYPAPER), 99);
        EXPECT_EQ(view.read32(CASE1), 0);
    }
    // Both tray values of each two-way paper match and a neighbouring value does not. Papers 0, 3
    // and 20 have no row in kBothWays and so fail whatever the tray reports.
    const struct {
        LONG paper, tray, match;
    } cases[] = {{1, 1, 1}, {1, 2, 1}, {1, 0, 0}, {4, 5, 1}, {4, 6, 1}, {4, 4, 0}, {6, 8, 1}, {6, 9, 1},
                 {6, 10, 0}, {12, 15, 1}, {12, 16, 1}, {12, 14, 0}, {0, 0, 0}, {3, 4, 0}, {20, 1, 0}, {1, -2, 0}};
    for (const auto& c : cases) {
        // Source 3 is the one that reads TRAY1.
        with({{SRC, 3}, {TRAY1, c.tray}});
        EXPECT_EQ(piUpdateTrayMatch(c.paper, view), c.match) << c.paper << " in " << c.tray;
        // The reported value is stored as it is, match or not, down to 0 and -2.
        EXPECT_EQ(view.read32(TRAYPAPER), c.tray);
    }
}

// Portrait sheets bind long-edge on the left (0) and short-edge at the top (2).
const Settings kLandscape = {{OR, 1}};

// Takes piCanPunch through its early refusals, then the branch by document paper, then the branch
// by tray paper.
TEST_F(InterlockTest, Punching) {
    // The number before the colon is the punch unit. For A3 in landscape bound on the left, unit 1
    // reaches edgeFits(false, false, true), which is true, so the row expects 1. The row for tray
    // A4 bound at the top expects 0 although paper 1 passes on any edge by document paper, which
    // shows that the tray branch decided. The fit-to-page row holds paper 2, which unit 1 refuses,
    // so its 1 can only come from sheet paper 1.
    const std::vector<Case> cases = {
        {"booklet", {{DX, 3}, {PS, 1}, {PUNIT, 1}}, 0},
        {"no punch unit", {{PS, 1}}, 0},
        {"neither portrait nor landscape", {{MI, 5}, {PS, 1}, {PUNIT, 1}}, 0},
        {"1: A4", {{PS, 1}, {PUNIT, 1}}, 1},
        {"4: 16K", {{PS, 12}, {PUNIT, 4}}, 1},
        {"1: A5", {{PS, 2}, {PUNIT, 1}, {BE, 2}}, 0},
        {"1: envelope", {{PS, 13}, {PUNIT, 1}, {BE, 2}}, 0},
        {"1: A3 long edge", {{PS, 0}, {PUNIT, 1}}, 0},
        {"1: A3 short edge", {{PS, 0}, {PUNIT, 1}, {BE, 2}}, 1},
        {"1: A3 landscape left", Settings{{PS, 0}, {PUNIT, 1}} + kLandscape, 1},
        {"1: A3 landscape top", Settings{{PS, 0}, {PUNIT, 1}, {BE, 2}} + kLandscape, 0},
        {"2: Letter", {{PS, 6}, {PUNIT, 2}, {BE, 2}}, 1},
        {"2: A4 left", {{PS, 1}, {PUNIT, 2}}, 1},
        {"2: A4 top", {{PS, 1}, {PUNIT, 2}, {BE, 2}}, 0},
        {"2: A4 landscape top", Settings{{PS, 1}, {PUNIT, 2}, {BE, 2}} + kLandscape, 1},
        {"2: Ledger top", {{PS, 5}, {PUNIT, 2}, {BE, 2}}, 1},
        {"2: Ledger left", {{PS, 5}, {PUNIT, 2}}, 0},
        {"2: Ledger landscape left", Settings{{PS, 5}, {PUNIT, 2}} + kLandscape, 1},
        {"2: B4", {{PS, 3}, {PUNIT, 2}, {BE, 2}}, 0},
        {"3: A3 top", {{PS, 0}, {PUNIT, 3}, {BE, 2}}, 1},
        {"3: A3 left", {{PS, 0}, {PUNIT, 3}}, 0},
        {"3: A4 left", {{PS, 1}, {PUNIT, 3}}, 1},
        {"3: A4 landscape top", Settings{{PS, 1}, {PUNIT, 3}, {BE, 2}} + kLandscape, 1},
        {"3: B5", {{PS, 4}, {PUNIT, 3}}, 0},
        {"fit to page: the sheet paper", {{FIT, 1}, {MPI, 1}, {PS, 2}, {PUNIT, 1}}, 1},
        // With the tray holding the paper: by the paper it reports.
        {"1: tray A4 left", trayHolds(1, 1) + Settings{{PUNIT, 1}}, 1},
        {"1: tray A4 top", trayHolds(1, 1) + Settings{{PUNIT, 1}, {BE, 2}}, 0},
        {"1: tray A4 rotated top", trayHolds(1, 2) + Settings{{PUNIT, 1}, {BE, 2}}, 1},
        {"1: tray A4 rotated left", trayHolds(1, 2) + Settings{{PUNIT, 1}}, 0},
        {"1: tray A4 landscape top", trayHolds(1, 1) + Settings{{PUNIT, 1}, {BE, 2}} + kLandscape, 1},
        {"4: tray 16K rotated top", trayHolds(12, 16) + Settings{{PUNIT, 4}, {BE, 2}}, 1},
        {"2: tray Letter left", trayHolds(6, 8) + Settings{{PUNIT, 2}}, 1},
        {"2: tray Letter rotated top", trayHolds(6, 9) + Settings{{PUNIT, 2}, {BE, 2}}, 1},
        {"2: tray Letter rotated landscape left", trayHolds(6, 9) + Settings{{PUNIT, 2}} + kLandscape, 1},
        {"2: tray A4 rotated", trayHolds(1, 2) + Settings{{PUNIT, 2}, {BE, 2}}, 0},
        {"3: tray A4 left", trayHolds(1, 1) + Settings{{PUNIT, 3}}, 1},
        {"3: tray A4 top", trayHolds(1, 1) + Settings{{PUNIT, 3}, {BE, 2}}, 0},
        {"3: tray A4 landscape top", trayHolds(1, 1) + Settings{{PUNIT, 3}, {BE, 2}} + kLandscape, 1},
        {"3: tray A4 rotated", trayHolds(1, 2) + Settings{{PUNIT, 3}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(piCanPunch(with(c.settings)), c.answer) << c.what;
}

// Follows the order of piCanStaple: the range of the staple value, the paper filter, the tray
// branch, then the saddle unit and the finisher without a tray match.
TEST_F(InterlockTest, Stapling) {
    // These are the exact values the stapling code compares with; a finisher value other than 2
    // counts as no finisher there.
    const Settings saddle = {{SAD, 1}}, finisher = {{FIN, 2}};
    // A tiled booklet of A5 prints on sheet 1 and passes. A tiled booklet of B4 fails, because
    // document 3 has no tiled sheet and so none of the booklet sheets fits. With both units
    // fitted, two staples on A4 at the short edge pass because the saddle unit agrees, while A3
    // fails in spite of that agreement, since sheet 0 is not among the finisher's sheets.
    const std::vector<Case> cases = {
        {"staple out of range", saddle + Settings{{ST, 3}, {PS, 1}}, 0},
        // The paper filter, while a staple is chosen.
        {"A5", finisher + Settings{{ST, 1}, {PS, 2}}, 0},
        {"A4", finisher + Settings{{ST, 1}, {PS, 1}}, 1},
        {"Executive", saddle + Settings{{ST, 1}, {PS, 8}}, 0},
        {"envelope", saddle + Settings{{ST, 1}, {PS, 13}}, 0},
        {"custom", saddle + Settings{{ST, 1}, {PS, 19}}, 0},
        {"no staple: no filter", saddle + Settings{{PS, 2}}, 1},
        // The tray holds the paper.
        {"saddle booklet, tray B5", saddle + trayHolds(4, 5) + Settings{{DX, 3}, {PAM, 1}}, 0},
        {"tray A4 rotated, short edge", trayHolds(1, 2) + Settings{{ST, 2}, {BE, 2}}, 1},
        {"one staple, tray A4 rotated", trayHolds(1, 2) + Settings{{ST, 1}}, 1},
        {"finisher, one staple, tray A4 rotated", finisher + trayHolds(1, 2) + Settings{{ST, 1}}, 0},
        {"two staples, tray A4, long edge", trayHolds(1, 1) + Settings{{ST, 2}}, 1},
        {"two staples, tray A4, short edge", trayHolds(1, 1) + Settings{{ST, 2}, {BE, 2}}, 0},
        {"finisher, one staple, tray A4", finisher + trayHolds(1, 1) + Settings{{ST, 1}}, 1},
        {"finisher, two staples, tray Letter", finisher + trayHolds(6, 8) + Settings{{ST, 2}}, 1},
        {"one staple, tray A4, booklet", trayHolds(1, 1) + Settings{{ST, 1}, {DX, 3}, {PAM, 1}}, 0},
        // No tray match: the saddle finisher.
        {"no finisher at all", Settings{{PS, 1}}, 0},
        {"saddle, no staple", saddle + Settings{{PS, 1}}, 1},
        {"saddle, one staple", saddle + Settings{{ST, 1}, {PS, 1}}, 1},
        {"saddle, two-in-one booklet A4", saddle + Settings{{DX, 3}, {PAM, 1}, {PS, 1}}, 1},
        {"saddle, two-in-one booklet, one staple", saddle + Settings{{ST, 1}, {DX, 3}, {PAM, 1}, {PS, 1}}, 0},
        {"saddle, two-in-one booklet A5", saddle + Settings{{DX, 3}, {PAM, 1}, {PS, 2}}, 0},
        {"saddle, tiled booklet of A5", saddle + Settings{{DX, 3}, {PAM, 0}, {PS, 2}}, 1},
        {"saddle, tiled booklet of B4", saddle + Settings{{DX, 3}, {PAM, 0}, {PS, 3}}, 0},
        {"saddle, booklet kind 2", saddle + Settings{{DX, 3}, {PAM, 2}, {PS, 1}}, 0},
        {"saddle, two staples, Ledger short edge", saddle + Settings{{ST, 2}, {PS, 5}, {BE, 2}}, 1},
        {"saddle, two staples, Ledger long edge", saddle + Settings{{ST, 2}, {PS, 5}}, 0},
        {"saddle, two staples, 8K short edge", saddle + Settings{{ST, 2}, {PS, 11}, {BE, 2}}, 1},
        {"saddle, two staples, Letter", saddle + Settings{{ST, 2}, {PS, 6}, {BE, 2}}, 1},
        {"saddle, two staples, B5 long edge", saddle + Settings{{ST, 2}, {PS, 4}}, 1},
        {"saddle, two staples, B5 short edge", saddle + Settings{{ST, 2}, {PS, 4}, {BE, 2}}, 0},
        {"saddle, two staples, other paper", saddle + Settings{{ST, 2}, {FIT, 1}, {MPI, 19}, {PS, 19}}, 0},
        // No tray match: the finisher.
        {"finisher, no staple", finisher + Settings{{PS, 0}}, 1},
        {"finisher, one staple, Letter", finisher + Settings{{ST, 1}, {PS, 6}}, 1},
        {"finisher, one staple, A3", finisher + Settings{{ST, 1}, {PS, 0}}, 0},
        {"finisher, two staples, A4 long edge", finisher + Settings{{ST, 2}, {PS, 1}}, 1},
        {"finisher, two staples, A4 short edge", finisher + Settings{{ST, 2}, {PS, 1}, {BE, 2}}, 0},
        {"both, two staples, A4 short edge", finisher + saddle + Settings{{ST, 2}, {PS, 1}, {BE, 2}}, 1},
        {"finisher, two staples, A3", finisher + saddle + Settings{{ST, 2}, {PS, 0}, {BE, 2}}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(piCanStaple(with(c.settings)), c.answer) << c.what;
}

// Runs the rule programs on a match flag and tray paper written straight into the settings,
// because piCheckRuleSet does not work them out itself.
TEST_F(InterlockTest, RuleSets) {
    // Set 2 reads the other way round from sets 0, 1 and 3: there 1 means that punching is ruled
    // out, so the row where it is possible expects 0. Sets 4 and -1 do not exist and answer 0. The
    // row with paper 7 and a match can only be made by writing the flag directly, as
    // piUpdateTrayMatch has no entry for that paper.
    const struct {
        LONG set;
        Case c;
    } cases[] = {
        {0, {"booklet", {{DX, 3}}, 0}},
        {0, {"no match, no finisher", {{MPI, 0}}, 1}},
        {0, {"no match, finisher, A3", {{FIN, 2}, {MPI, 0}}, 0}},
        {0, {"no match, finisher, A4", {{FIN, 2}, {MPI, 1}}, 1}},
        {0, {"match, tray A4", {{CASE1, 1}, {TRAYPAPER, 1}}, 1}},
        {0, {"match, tray A4 rotated", {{CASE1, 1}, {TRAYPAPER, 2}}, 0}},
        {0, {"match, tray A4 rotated, saddle", {{CASE1, 1}, {TRAYPAPER, 2}, {SAD, 1}}, 1}},
        {1, {"saddle, A4", {{SAD, 1}, {MPI, 1}}, 1}},
        {1, {"saddle, A3 short edge", {{SAD, 1}, {MPI, 0}, {BE, 2}}, 1}},
        {1, {"saddle, A3 long edge", {{SAD, 1}, {MPI, 0}}, 0}},
        {1, {"saddle, B5 long edge", {{SAD, 1}, {MPI, 4}}, 1}},
        {1, {"finisher, A4 long edge", {{FIN, 2}, {MPI, 1}}, 1}},
        {1, {"finisher, A4 short edge", {{FIN, 2}, {MPI, 1}, {BE, 2}}, 0}},
        {1, {"match, saddle, A4 rotated short edge", {{CASE1, 1}, {TRAYPAPER, 2}, {SAD, 1}, {BE, 2}}, 1}},
        {1, {"match, A4 long edge", {{CASE1, 1}, {TRAYPAPER, 1}}, 1}},
        {1, {"match, A4 short edge", {{CASE1, 1}, {TRAYPAPER, 1}, {BE, 2}}, 0}},
        {2, {"punching possible", {{PUNIT, 1}, {MPI, 1}}, 0}},
        {2, {"booklet", {{PUNIT, 1}, {MPI, 1}, {DX, 3}}, 1}},
        {2, {"interleave with a drawer", {{PUNIT, 1}, {MPI, 1}, {IC, 1}, {DRW, 1}}, 1}},
        {2, {"interleave without feeders", {{PUNIT, 1}, {MPI, 1}, {IC, 1}}, 0}},
        {2, {"paper not punchable", {{PUNIT, 1}, {MPI, 2}}, 1}},
        {2, {"labels", {{PUNIT, 1}, {MPI, 1}, {M, 7}}, 1}},
        {2, {"first page transparency", {{PUNIT, 1}, {MPI, 1}, {FC, 1}, {BYP, 1}, {FT, 9}}, 1}},
        {2, {"no punch unit", {{MPI, 1}}, 1}},
        {3, {"unit 2, Legal short edge (kind 2)", {{PUNIT, 2}, {MPI, 7}, {BE, 2}}, 1}},
        {3, {"unit 2, Letter long edge", {{PUNIT, 2}, {MPI, 6}}, 1}},
        {3, {"unit 2, Letter short edge (kind 2)", {{PUNIT, 2}, {MPI, 6}, {BE, 2}}, 1}},
        {3, {"unit 2, B5", {{PUNIT, 2}, {MPI, 4}}, 0}},
        {3, {"unit 2, tray Legal-kind A4 rotated", {{PUNIT, 2}, {MPI, 7}, {CASE1, 1}, {TRAYPAPER, 2}, {BE, 2}}, 1}},
        {4, {"no such set", {{PUNIT, 1}, {MPI, 1}}, 0}},
        {-1, {"no such set", {{DX, 3}}, 0}},
    };
    // The set number is printed before the label because labels such as "booklet" occur under more
    // than one set.
    for (const auto& r : cases) EXPECT_EQ(piCheckRuleSet(r.set, with(r.c.settings)), r.c.answer) << r.set << ": " << r.c.what;
}

// Rule set 3 and piCanPunch say the same for punch units 1, 3 and 4 over
// every paper, sheet orientation, binding edge and tray paper.
TEST_F(InterlockTest, RuleSetThreeAgreesWithCanPunch) {
    // Counts the comparisons, so that a loop whose bounds shrink by mistake fails at the end
    // instead of passing with less work.
    int compared = 0;
    // Unit 2 is left out of the grid; its expectations for rule set 3 stand in the RuleSets table.
    for (LONG paper = 0; paper < 20; ++paper)
        for (LONG orientation : {0, 1})
            for (LONG nup = 0; nup <= 4; ++nup)
                for (LONG edge = 0; edge <= 2; ++edge)
                    for (LONG unit : {1, 3, 4})
                        for (LONG tray = -2; tray <= 23; ++tray) {
                            // Source 3 makes TRAY1 the reported paper, so the loop value reaches
                            // the match directly.
                            const LONG source = tray == -2 ? 0 : 3;  // -2: automatic, no tray match
                            // Fit to page is on and both paper settings hold the same number, so
                            // the two encodings cannot differ merely by reading different
                            // settings.
                            with({{FIT, 1}, {MPI, paper}, {PS, paper}, {OR, orientation}, {MI, nup}, {BE, edge},
                                  {PUNIT, unit}, {SRC, source}, {TRAY1, tray}});
                            // Has to run before the rule set: piCanPunch refreshes the match flag
                            // and the tray paper, and the rule set would otherwise judge by those
                            // of the previous round.
                            const LONG punch = piCanPunch(view);
                            ASSERT_EQ(piCheckRuleSet(3, view), punch)
                                << "paper " << paper << " orientation " << orientation << " nup " << nup << " edge "
                                << edge << " unit " << unit << " tray " << tray;
                            ++compared;
                        }
    // The last factor is the tray range from -2 to 23, which has 26 values; the product is 46800.
    EXPECT_EQ(compared, 20 * 2 * 5 * 3 * 3 * 26);
}

// Values just past the known ranges must lead to the answer 0 rather than to a neighbouring case.
TEST_F(InterlockTest, OutOfRangeValues) {
    EXPECT_EQ(piIsSheetPaper(20, with({{PS, 20}})), 0);
    // punchByPaper turns down a paper above the custom paper before it looks at the unit.
    EXPECT_EQ(piCanPunch(with({{PS, 20}, {PUNIT, 1}, {BE, 2}})), 0);
    EXPECT_EQ(piCanStaple(with({{PS, 20}, {SAD, 1}, {ST, 2}, {BE, 2}})), 0);
    // Code 82 accepts papers up to 19, so 20 is the first one beyond it.
    EXPECT_EQ(piCheckInterlock(82, with({{PS, 20}})), 0);
    // Output tray 14 is one past the mailbox bins. Media 7 and paper 13 would be refused by many
    // lower trays, so a 0 here depends on the tray alone.
    for (LONG code : {16, 22, 221, 222, 223})
        EXPECT_EQ(piCheckInterlock(code, with({{OUT, 14}, {M, 7}, {FT, 7}, {IT, 7}, {IC, 1}, {PS, 13}})), 0) << code;
    // Paper 13 is refused by sources 1 and 2, but source 8 falls to the default and refuses
    // nothing.
    EXPECT_EQ(piCheckInterlock(15, with({{SRC, 8}, {PS, 13}})), 0);
    EXPECT_EQ(piUpdateTrayMatch(1, with({{SRC, 8}, {TRAY1, 1}})), 0);
    // Media 13 lies above the heavy range of 7 to 11. Duplex, output tray 5 and a staple are set
    // so that the other half of each paired condition is already met.
    for (LONG code : {19, 20, 22, 38, 39})
        EXPECT_EQ(piCheckInterlock(code, with({{M, 13}, {DX, 1}, {OUT, 5}, {ST, 1}})), 0) << code;
}

// Settings of any content: every check answers 0 or 1.
TEST_F(InterlockTest, AnySettingsAnswerZeroOrOne) {
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(82);
    // The small range reaches below 0 and beyond the last paper, 19, so both sides of the range
    // checks are hit.
    std::uniform_int_distribution<int> byte(0, 255), small(-3, 25);
    // Code 1000 has no row in the table and exercises the fallback answer.
    const LONG codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 19, 20, 21, 22, 33, 38, 39, 42, 71, 82, 83,
                          201, 221, 222, 223, 391, 1000};
    const DWORD read[] = {PS, MPI, FIT, OR, DX, PAM, MI, ST, PU, BE, SRC, M, OUT, FC, FT, FDX, IC, IT,
                          DUP, DRW, BYP, FIN, SAD, PUNIT, TRAY1, TRAYPAPER, CASE1};
    for (int round = 0; round < 200; ++round) {
        for (DWORD i = 0; i < view.layout().size; ++i) view.data()[i] = static_cast<BYTE>(byte(random));
        // Four random bytes rarely form one of the small numbers the checks compare with. Odd
        // rounds therefore overwrite the listed settings with small values, while even rounds keep
        // the raw bytes.
        if (round % 2)
            for (DWORD code : read) view.write32(code, small(random));
        for (LONG code : codes) {
            const LONG a = piCheckInterlock(code, view);
            ASSERT_TRUE(a == 0 || a == 1) << code;
        }
        // The cast turns a negative answer into a very large number, so one comparison with 1
        // rejects answers on both sides.
        for (LONG set = -1; set <= 4; ++set) ASSERT_LE(static_cast<ULONG>(piCheckRuleSet(set, view)), 1u);
        ASSERT_LE(static_cast<ULONG>(piCanStaple(view)), 1u);
        ASSERT_LE(static_cast<ULONG>(piCanPunch(view)), 1u);
        ASSERT_LE(static_cast<ULONG>(piIsSheetPaper(small(random), view)), 1u);
    }
    // A missing buffer reads as zero and is never written.
    const SettingsView none;
    for (LONG code : codes) EXPECT_LE(static_cast<ULONG>(piCheckInterlock(code, none)), 1u);
    // The source reads as 0, which is no tray, so the match fails even though there is nowhere to
    // store the result.
    EXPECT_EQ(piUpdateTrayMatch(1, none), 0);
}

}  // namespace
}  // namespace ds::interlock::test
