// The model data's own rule programs, evaluated over default buffers as the
// model description says they answer.
#include "buffer/default_images.h"
#include "model/model_rules.h"
#include "settings/rule_interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ds {
namespace {

// A base-layout buffer with the default DEVMODE image and printer image 1.
struct DefaultBuffer {
    // The vector starts zero-filled, so whatever the two images leave uncovered reads as 0. The
    // printer image goes in at kPrivateDevmodeSize, directly behind the DEVMODE part.
    DefaultBuffer() : bytes_(kBaseSettingsSize) {
        std::memcpy(bytes_.data(), kDefaultDevmodeImage.data(), kDefaultDevmodeImage.size());
        std::memcpy(bytes_.data() + kPrivateDevmodeSize, kDefaultPrinterImage1.data(), kDefaultPrinterImage1.size());
    }
    SettingsView view() { return SettingsView(bytes_.data(), kBaseBufferLayout); }
    // Rules get an empty second view and a caller value of 0, so an answer here depends on the
    // first buffer alone.
    LONG eval(const RuleProgram* rule) { return evalRule(rule, view(), SettingsView(), 0); }

    std::vector<BYTE> bytes_;
};

struct Setting {
    DWORD code;
    LONG value;
};

// Settings are written over the defaults in list order. With an empty list the default images
// decide, so a row like "no bypass unit" also pins what the image holds.
struct Case {
    const char* what;
    const RuleProgram* rule;
    std::vector<Setting> settings;
    LONG expected;
};

TEST(ModelRules, AnswerAsTheModelDescriptionSays) {
    const DWORD bypass = printerCode("fBypassUnit"), drawer = printerCode("iDrawerUnit");
    const DWORD duplex = printerCode("iDuplexUnit"), finisher = printerCode("iFinisherUnit");
    const DWORD saddle = printerCode("fSaddleUnit"), finish = systemCode("iJobFinishType");
    const DWORD logical = devmodeCode("iJFWatermarkOnLogical");
    // Answers are compared exactly, as a rule need not be boolean: the staple rule gives 2 by
    // default and 1 with finisher 2 or a saddle unit. For the watermark rule, finish type 0
    // answers 1, type 1 follows the logical setting and type 2 inverts it, hence two rows for each
    // of the last two.
    const Case cases[] = {
        {"never", &rules::kNever, {}, 0},
        {"always", &rules::kAlways, {}, 1},
        {"bypass unit", &rules::kHasBypassUnit, {{bypass, 1}}, 1},
        {"no bypass unit", &rules::kHasBypassUnit, {}, 0},
        {"drawer unit", &rules::kHasDrawerUnit, {{drawer, 1}}, 1},
        {"no drawer unit", &rules::kHasDrawerUnit, {}, 0},
        {"three drawers", &rules::kHasThreeDrawers, {{drawer, 2}}, 1},
        {"one drawer is not three", &rules::kHasThreeDrawers, {{drawer, 1}}, 0},
        {"large capacity", &rules::kHasLargeCapacity, {{drawer, 3}}, 1},
        {"duplex unit", &rules::kHasDuplexUnit, {{duplex, 1}}, 1},
        {"no duplex unit", &rules::kHasDuplexUnit, {}, 0},
        {"staple: yes", &rules::kStapleAnswer, {}, 2},
        {"staple: finisher 2", &rules::kStapleAnswer, {{finisher, 2}}, 1},
        {"staple: saddle unit", &rules::kStapleAnswer, {{saddle, 1}}, 1},
        {"watermark on a plain job", &rules::kWatermarkActive, {{finish, 0}}, 1},
        {"watermark on logical pages while recording", &rules::kWatermarkActive, {{finish, 1}, {logical, 1}}, 1},
        {"no watermark while recording sheets", &rules::kWatermarkActive, {{finish, 1}, {logical, 0}}, 0},
        {"watermark on sheets while playing", &rules::kWatermarkActive, {{finish, 2}, {logical, 0}}, 1},
        {"no watermark on sheets already drawn", &rules::kWatermarkActive, {{finish, 2}, {logical, 1}}, 0},
    };
    for (const Case& c : cases) {
        // A new buffer per case keeps one row's writes out of the next.
        DefaultBuffer fresh;
        for (const Setting& s : c.settings) fresh.view().write32(s.code, s.value);
        EXPECT_EQ(fresh.eval(c.rule), c.expected) << c.what;
    }
}

// Trays are offered as the tray list says, over the defaults of image 1 and 2.
TEST(ModelRules, TrayAvailabilityFollowsThePrinterSettings) {
    const ModelRecord& record = kModelRecordA;
    // Expected availability per bin over three buffers, in the record's own row order. Bin 3 tells
    // image 1 from image 2 (0 against 1); bins 258 and 11 stay unavailable in all three.
    struct Tray {
        DWORD bin;
        LONG imageOne, imageTwo, withBypassAndThreeDrawers;
    } trays[] = {
        {7, 1, 1, 1}, {256, 0, 0, 1}, {258, 0, 0, 0}, {1, 1, 1, 1}, {3, 0, 1, 1}, {2, 0, 0, 1}, {257, 0, 0, 1}, {11, 0, 0, 0},
    };
    // Fatal, because trays is indexed up to the record's count: a ninth row would read past the
    // array.
    ASSERT_EQ(record.iTrayCount, 8);
    for (LONG i = 0; i < record.iTrayCount; ++i) {
        const TrayRow& row = record.pTrays[i];
        ASSERT_EQ(row.binId, trays[i].bin);
        DefaultBuffer one, two, full;
        // Only the printer block is exchanged; the DEVMODE part keeps its defaults. The buffer
        // full stays on image 1 and gets its units by the writes below, 2 being the iDrawerUnit
        // value that kHasThreeDrawers accepts.
        std::memcpy(two.bytes_.data() + kPrivateDevmodeSize, kDefaultPrinterImage2.data(), kPrinterBlockSize);
        full.view().write32(printerCode("fBypassUnit"), 1);
        full.view().write32(printerCode("iDrawerUnit"), 2);
        EXPECT_EQ(one.eval(row.availability) != 0, trays[i].imageOne != 0) << row.binId;
        EXPECT_EQ(two.eval(row.availability) != 0, trays[i].imageTwo != 0) << row.binId;
        EXPECT_EQ(full.eval(row.availability) != 0, trays[i].withBypassAndThreeDrawers != 0) << row.binId;
    }
}

TEST(ModelRules, EveryPaperAndTrayProgramEndsWithinItsArray) {
    for (const ModelRecord* record : {&kModelRecordA, &kModelRecordB, &kModelRecordC, &kModelRecordD,
                                      &kModelRecordE, &kModelRecordF, &kModelRecordG}) {
        for (LONG i = 0; i < record->iPaperCount; ++i) {
            for (const RuleProgram* rule : {record->pPapers[i].availability, record->pPapers[i].secondCondition}) {
                // evalRule answers 1 for a null rule, so there is no program to inspect.
                if (rule == nullptr) continue;
                // Fatal, since count - 1 below would wrap for an empty program.
                ASSERT_GT(rule->count, 0u);
                // The interpreter also stops at the array's end, so a lost terminator need not
                // change an answer; it has to be checked on the words themselves.
                EXPECT_EQ(rule->words[rule->count - 1], kRuleEnd) << record->pPapers[i].paperId;
                DefaultBuffer buffer;
                const LONG v = buffer.eval(rule);
                EXPECT_TRUE(v == 0 || v == 1) << record->pPapers[i].paperId;
            }
        }
    }
}

}  // namespace
}  // namespace ds
