// The numbered interlock checks: for each code the conflict present and
// absent, as one table from the codes' descriptions.
#include "normalise/interlock_test_support.h"

#include <map>
#include <sstream>
#include <set>

namespace ds::interlock::test {
namespace {

// One row of the table: the check's number, the settings written over an all-zero buffer and the
// answer expected. A setting the row leaves out is 0, so {6, {}, 0} tests duplex 0.
struct CodeCase {
    LONG code;
    Settings settings;
    // 1 for a conflict, 0 for none. The comparison is exact: a check answering 2 would fail here,
    // although settleInterlocks only asks whether the answer is non-zero.
    LONG present;
};

// Prefixes for rows that need a finishing unit; operator+ copies them and appends the row's own
// settings. They stand above kCases because its initialiser copies them, and objects of one source
// file are built in the order of their definitions.
const Settings kSaddle = {{SAD, 1}}, kFinisher = {{FIN, 2}};

// Many neighbouring rows differ in one setting, so a failure points at the condition which that
// setting feeds. For code 3, DX=3 conflicts with PAM=0 but not with PAM=1; for code 38, M=8
// conflicts while PU is 0 and passes with PU=1. A new code needs a row for each answer, and the
// count in NumberedChecks must rise with it.
const std::vector<CodeCase> kCases = {
    {1, {}, 1},  // no duplex unit
    {1, {{DUP, 1}, {PS, 1}}, 0},
    {1, {{DUP, 1}, {PS, 13}}, 1},
    {1, {{DUP, 1}, {PS, 19}}, 1},
    {1, {{DUP, 1}, {PS, 19}, {FIT, 1}, {MPI, 1}}, 0},
    {2, {{DX, 1}, {PS, 14}}, 1},
    {2, {{DX, 1}, {PS, 19}}, 1},
    {2, {{DX, 0}, {PS, 14}}, 0},
    {2, {{DX, 1}, {PS, 1}}, 0},
    {3, {{DX, 3}, {PAM, 0}}, 1},
    {3, {{DX, 3}, {PAM, 1}}, 0},
    {4, {{DX, 3}, {PAM, 0}, {PS, 0}}, 1},
    {4, {{DX, 3}, {PAM, 0}, {PS, 9}}, 0},
    {4, {{DX, 3}, {PAM, 1}, {PS, 11}}, 0},
    {4, {{DX, 3}, {PAM, 1}, {PS, 12}}, 1},
    {4, {{DX, 0}, {PS, 12}}, 0},
    {5, {{IC, 1}, {DRW, 1}}, 1},
    {5, {{IC, 1}, {BYP, 1}}, 1},
    {5, {{IC, 1}}, 0},
    {6, {{DX, 2}}, 1},
    {6, {}, 0},
    {7, {{ST, 1}}, 1},
    {7, {{PU, 1}}, 1},
    {7, {}, 0},
    {42, {{ST, 2}}, 1},
    {42, {}, 0},
    {8, {{ST, 1}}, 0},                                          // finishing chosen
    {8, {{PS, 1}}, 1},                                          // no finisher: no stapling
    {8, kSaddle + Settings{{PS, 1}}, 0},
    {8, kSaddle + Settings{{PS, 2}}, 1},                        // A5 on the saddle finisher
    {8, kSaddle + Settings{{PS, 0}, {PUNIT, 1}}, 1},            // A3 cannot be punched long-edge
    {8, kSaddle + Settings{{PS, 1}, {PUNIT, 1}}, 0},
    {8, kFinisher + Settings{{PS, 0}}, 1},                      // A3 through the finisher
    {8, kFinisher + Settings{{PS, 1}}, 0},
    {8, kFinisher + Settings{{PS, 2}, {DX, 3}, {PAM, 0}}, 0},   // tiled A5 counts as A4
    {8, kFinisher + trayHolds(1, 2), 1},                        // A4 fed rotated
    {8, kSaddle + trayHolds(4, 6), 1},                          // B5 rotated without a punch unit
    {9, {{ST, 1}, {PS, 1}}, 1},
    {9, kSaddle + Settings{{ST, 1}, {PS, 1}}, 0},
    {9, {{PU, 1}, {PS, 1}}, 1},
    {9, {{PU, 1}, {PS, 1}, {PUNIT, 1}}, 0},
    {10, {{FIT, 1}}, 1},
    {10, {{DX, 3}}, 1},
    {10, {}, 0},
    {11, {{FIT, 1}}, 1},
    {11, {{MI, 1}}, 1},
    {11, {}, 0},
    {12, {{DX, 3}}, 1},
    {12, {{MI, 2}}, 1},
    {12, {{FIT, 1}}, 0},
    {15, {{SRC, 1}, {PS, 13}}, 1},
    {15, {{SRC, 1}, {PS, 17}}, 0},
    {15, {{SRC, 2}, {PS, 18}}, 1},
    {15, {{SRC, 3}, {PS, 1}}, 0},
    {15, {{SRC, 3}, {PS, 0}}, 1},
    {15, {{SRC, 3}, {PS, 2}, {DX, 3}, {PAM, 0}}, 0},  // tiled A5 prints on A4
    {15, {{SRC, 5}, {PS, 2}}, 1},
    {15, {{SRC, 5}, {PS, 1}}, 0},
    {15, {{SRC, 6}, {PS, 19}}, 1},
    {15, {{SRC, 7}, {PS, 6}}, 0},
    {15, {{SRC, 7}, {PS, 4}}, 1},
    {15, {{SRC, 0}, {PS, 13}}, 0},
    {15, {{SRC, 4}, {PS, 13}}, 0},
    {16, {{OUT, 3}, {PS, 0}}, 1},
    {16, {{OUT, 3}, {PS, 12}}, 0},
    {16, {{OUT, 5}, {PS, 2}}, 1},
    {16, {{OUT, 5}, {PS, 5}}, 0},
    {16, {{OUT, 7}, {PS, 9}}, 1},
    {16, {{OUT, 13}, {PS, 1}}, 0},
    {16, {{OUT, 1}, {PS, 15}}, 1},
    {16, {{OUT, 4}, {PS, 1}}, 0},
    {16, {{OUT, 2}, {PS, 13}}, 0},
    {19, {{M, 2}}, 1},
    {19, {{M, 8}}, 1},
    {19, {{M, 12}}, 0},
    {19, {{M, 1}}, 0},
    {20, {{M, 9}, {DX, 1}}, 1},
    {20, {{M, 9}}, 0},
    {21, {{PS, 13}, {M, 1}}, 1},
    {21, {{PS, 13}, {M, 10}}, 0},
    {21, {{PS, 1}, {M, 10}}, 1},
    {21, {{PS, 1}, {FT, 10}}, 1},
    {21, {{PS, 1}, {IT, 10}}, 1},
    {21, {{PS, 13}, {IT, 5}}, 1},
    {21, {{PS, 19}, {M, 10}}, 0},
    {21, {{PS, 17}, {M, 11}}, 0},
    {21, {{PS, 1}, {M, 11}}, 1},
    {21, {{PS, 19}, {M, 11}}, 0},
    {21, {{PS, 13}}, 0},
    {22, {{M, 7}, {OUT, 5}}, 1},
    {22, {{M, 7}, {OUT, 2}}, 0},
    {22, {{M, 11}, {OUT, 8}}, 1},
    {22, {{M, 10}, {OUT, 1}}, 1},
    {22, {{M, 9}, {OUT, 1}}, 0},
    {22, {{M, 9}, {OUT, 3}}, 1},
    {22, {{M, 8}, {OUT, 3}}, 0},
    {33, {{FC, 1}, {DRW, 1}}, 1},
    {33, {{FC, 1}}, 0},
    {38, {{M, 7}, {PU, 1}}, 1},
    {38, {{FT, 11}, {PU, 1}}, 1},
    {38, {{M, 8}}, 1},
    {38, {{M, 8}, {PU, 1}}, 0},
    {38, {{M, 1}, {PU, 1}}, 0},
    {39, {{M, 9}, {ST, 1}}, 1},
    {39, {{M, 9}}, 0},
    {39, {{M, 8}, {ST, 2}}, 1},
    {39, {{M, 8}, {PU, 1}}, 0},
    {71, {{FIN, 2}, {ST, 1}}, 1},
    {71, {{SAD, 1}, {ST, 1}}, 1},
    {71, {{SAD, 1}, {ST, 2}}, 0},
    {71, {{PU, 1}}, 1},
    {71, {}, 0},
    {82, {{PS, 7}}, 1},
    {82, {{PS, 19}}, 1},
    {82, {{PS, 9}}, 0},
    {83, {{MPI, 13}}, 1},
    {83, {{MPI, 19}}, 0},
    {201, {{FT, 2}, {FDX, 1}}, 1},
    {201, {{FT, 2}}, 0},
    {201, {{FT, 12}, {FDX, 1}}, 0},
    {221, {{FT, 7}, {OUT, 4}}, 1},
    {221, {{FT, 8}, {OUT, 4}}, 0},
    {222, {{IT, 8}, {OUT, 3}}, 1},
    {222, {{IT, 8}, {OUT, 1}}, 0},
    {222, {{IT, 10}, {OUT, 4}}, 1},
    {222, {{IT, 6}, {OUT, 7}}, 0},
    {223, {{IC, 1}, {OUT, 5}}, 1},
    {223, {{IC, 1}, {OUT, 6}}, 0},
    {223, {{OUT, 5}}, 0},
    {391, {{FT, 9}, {PU, 1}}, 1},
    {391, {{FT, 9}}, 0},
    {391, {{FT, 8}, {ST, 1}}, 0},
};

// Each row starts from a freshly zeroed buffer, so rows depend neither on each other nor on their
// order. EXPECT_EQ does not stop the test, so one run reports every failing row.
TEST_F(InterlockTest, NumberedChecks) {
    // The expected answers by code, for the two coverage checks after the loop. A set drops
    // repeats: code 16's nine rows shrink to {0, 1}.
    std::map<LONG, std::set<LONG>> seen;
    for (const CodeCase& c : kCases) {
        std::ostringstream what;
        // std::hex stays in force on a stream, so std::dec has to switch back before the value is
        // printed; otherwise 10 would read as a.
        for (const Set& s : c.settings) what << " " << std::hex << s.code << "=" << std::dec << s.value;
        EXPECT_EQ(piCheckInterlock(c.code, with(c.settings)), c.present) << "code " << c.code << what.str();
        // Records the table's value, not what the check returned, so the coverage checks judge the
        // table alone and still hold when a row has failed.
        seen[c.code].insert(c.present);
    }
    // All thirty codes, each both present and absent.
    EXPECT_EQ(seen.size(), 30u);
    for (const auto& [code, answers] : seen) EXPECT_EQ(answers.size(), 2u) << code;
}

// The settings conflict under several known codes (FIT=1 alone does for 10 and 11 in the table),
// so a 0 here comes from the number being unknown and not from harmless settings.
TEST_F(InterlockTest, UnknownCodesAnswerZero) {
    const Settings everything = {{DX, 3}, {ST, 1}, {PU, 1}, {M, 7}, {FIT, 1}, {MI, 1}, {IC, 1}, {DRW, 1}, {PS, 13}};
    for (LONG code : {0, 13, 14, 17, 40, 100, 500, -1, -8}) EXPECT_EQ(piCheckInterlock(code, with(everything)), 0) << code;
}

}  // namespace
}  // namespace ds::interlock::test
