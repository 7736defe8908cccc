#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/host_strings.h"
#include "model/model_rules.h"
#include "model/model_settings.h"
#include "model/printer_picture.h"
#include "settings/setting_codes.h"
#include "settings/dialog_triggers.h"
#include "settings/model.h"

namespace {

using ds::kListEnd;
using ds::RuleProgram;
using ds::RuleWord;

const ds::ModelRecord& rec() { return ds::kModelRecordA; }

// ---- Rule programs: well formed, and answering as the model describes ----

bool isSettingCode(RuleWord w) { return w >= 0 && (w & 0xc000) != 0 && w <= 0xffff; }

// Every program ends with its one -10 and uses only setting references,
// small literals and the opcodes both halves evaluate alike.
void expectWellFormed(const RuleProgram* p) {
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->count, 0u);
    EXPECT_EQ(p->words[p->count - 1], ds::kRuleEnd);
    const std::set<RuleWord> kCommon = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -14, -15, -16, -17, -18, -19};
    for (UINT i = 0; i + 1 < p->count; ++i) {
        const RuleWord w = p->words[i];
        EXPECT_TRUE(isSettingCode(w) || (w >= 0 && w < 0x4000) || kCommon.count(w) == 1) << "word " << i << ": " << w;
    }
}

// A settings buffer laid out as the model's base layout: DEVMODE part,
// printer settings at 0xb24, system settings at 0x1058.
struct Buffer {
    std::vector<BYTE> bytes = std::vector<BYTE>(0x14b0);
    static std::size_t address(RuleWord code) {
        const std::size_t offset = static_cast<std::size_t>(code & 0x3fff);
        switch ((code >> 14) & 3) {
            case 1:
                return 0xb24 + offset;
            case 3:
                return 0x1058 + offset;
            default:
                return offset;
        }
    }
    void set(RuleWord code, LONG value) { std::memcpy(&bytes[address(code)], &value, 4); }
    LONG get(RuleWord code) const {
        LONG v = 0;
        std::memcpy(&v, &bytes[address(code)], 4);
        return v;
    }
};

// The opcodes the model data uses, enough to check what its programs answer.
LONG evaluate(const RuleProgram* p, const Buffer& b) {
    std::vector<LONG> stack;
    auto pop = [&] {
        if (stack.empty()) return 0;
        const LONG v = stack.back();
        stack.pop_back();
        return v;
    };
    for (UINT i = 0; i < p->count; ++i) {
        const RuleWord w = p->words[i];
        if ((w & 0xc000) == 0) {
            stack.push_back(w);
            continue;
        }
        if (w >= 0) {
            stack.push_back(b.get(w));
            continue;
        }
        if (w == ds::kRuleEnd) return pop();
        const LONG right = pop();
        if (w == -5) {
            stack.push_back(right == 0);
            continue;
        }
        const LONG left = pop();
        switch (w) {
            case -1: stack.push_back(left == right); break;
            case -2: stack.push_back(left != right); break;
            case -3: stack.push_back(left != 0 && right != 0); break;
            case -4: stack.push_back(left != 0 || right != 0); break;
            case -6: stack.push_back(left > right); break;
            case -7: stack.push_back(left < right); break;
            case -8: stack.push_back(left >= right); break;
            case -9: stack.push_back(left <= right); break;
            case -17: stack.push_back(left + right); break;
            default: ADD_FAILURE() << "opcode " << w; return 0;
        }
    }
    ADD_FAILURE() << "no end";
    return 0;
}

TEST(ModelRules, ProgramsAreWellFormed) {
    for (const RuleProgram* p : {&ds::rules::kNever, &ds::rules::kAlways, &ds::rules::kHasBypassUnit,
                                 &ds::rules::kHasDrawerUnit, &ds::rules::kHasThreeDrawers,
                                 &ds::rules::kHasLargeCapacity, &ds::rules::kHasDuplexUnit,
                                 &ds::rules::kStapleAnswer, &ds::rules::kWatermarkActive}) {
        expectWellFormed(p);
    }
}

TEST(ModelRules, TraysFollowTheInstalledUnits) {
    struct Case {
        LONG drawer;
        LONG bypass;
        std::vector<DWORD> offered;
    };
    const Case kCases[] = {
        {0, 0, {7, 1}},
        {0, 1, {7, 256, 1}},
        {1, 0, {7, 1, 3}},
        {2, 1, {7, 256, 1, 3, 2, 257}},
        {3, 0, {7, 1, 3, 11}},
    };
    for (const Case& c : kCases) {
        Buffer b;
        b.set(ds::setting::iDrawerUnit, c.drawer);
        b.set(ds::setting::fBypassUnit, c.bypass);
        std::vector<DWORD> offered;
        for (LONG i = 0; i < rec().iTrayCount; ++i) {
            const ds::TrayRow& t = rec().pTrays[i];
            if (t.availability == nullptr || evaluate(t.availability, b) == 1) offered.push_back(t.binId);
        }
        EXPECT_EQ(offered, c.offered) << "drawer " << c.drawer << " bypass " << c.bypass;
    }
}

TEST(ModelRules, StapleDuplexAndWatermark) {
    struct Staple {
        LONG finisher, saddle, answer;
    };
    for (const Staple& s : {Staple{0, 0, 2}, Staple{1, 0, 2}, Staple{2, 0, 1}, Staple{0, 1, 1}, Staple{2, 1, 1}}) {
        Buffer b;
        b.set(ds::setting::iFinisherUnit, s.finisher);
        b.set(ds::setting::fSaddleUnit, s.saddle);
        EXPECT_EQ(evaluate(rec().staple.rule, b), s.answer) << s.finisher << "," << s.saddle;
    }

    Buffer b;
    EXPECT_EQ(evaluate(rec().duplex.rule, b), 0);
    b.set(ds::setting::iDuplexUnit, 1);
    EXPECT_EQ(evaluate(rec().duplex.rule, b), 1);

    struct Mark {
        LONG finishType, onLogical, active;
    };
    const Mark kMarks[] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}, {2, 0, 1}, {2, 1, 0}, {3, 0, 0}};
    const ds::DependentFileEntry* files = rec().pDependentFiles;
    for (const Mark& m : kMarks) {
        Buffer w;
        w.set(ds::setting::iJobFinishType, m.finishType);
        w.set(ds::setting::iJFWatermarkOnLogical, m.onLogical);
        EXPECT_EQ(evaluate(files[30].activation, w), m.active) << m.finishType << "," << m.onLogical;
        EXPECT_EQ(evaluate(files[31].activation, w), m.active);
    }
}

// ---- Lists ----

TEST(ModelLists, PaperListAsStated) {
    struct Paper {
        DWORD id, name;
        ds::SizeBlock portrait;
        DWORD flags;
    };
    const Paper kPapers[] = {
        {8, 7069, {3507, 4960, 3365, 4860, 71, 50}, 0x100},   {9, 7070, {2480, 3507, 2380, 3407, 50, 50}, 0x100},
        {11, 7072, {1748, 2480, 1606, 2380, 71, 50}, 0x100},  {12, 7074, {3035, 4299, 2893, 4199, 71, 50}, 0x100},
        {13, 7075, {2149, 3035, 2007, 2935, 71, 50}, 0x100},  {3, 7077, {3300, 5100, 3150, 5000, 75, 50}, 0x200},
        {1, 7078, {2550, 3300, 2400, 3200, 75, 50}, 0x200},   {5, 7080, {2550, 4200, 2400, 4100, 75, 50}, 0x200},
        {7, 7081, {2175, 3150, 2025, 3050, 75, 50}, 0x200},   {6, 7084, {1650, 2550, 1500, 2450, 75, 50}, 0x200},
        {14, 7086, {2550, 3900, 2400, 3800, 75, 50}, 0x200},  {257, 7087, {3189, 4606, 3047, 4506, 71, 50}, 0x100},
        {258, 7088, {2303, 3189, 2161, 3089, 71, 50}, 0x100}, {27, 7090, {1299, 2598, 1157, 2498, 71, 50}, 0x101},
        {28, 7091, {1913, 2704, 1771, 2604, 71, 50}, 0x101},  {20, 7092, {1237, 2850, 1087, 2744, 75, 53}, 0x201},
        {37, 7093, {1162, 2250, 1012, 2144, 75, 53}, 0x201},  {43, 7094, {1181, 1748, 1039, 1648, 71, 50}, 0x100},
        {34, 7095, {2078, 2953, 1936, 2853, 71, 50}, 0x101},  {256, 7096, {-1, -1, -1, -1, 75, 50}, 0x100},
    };
    ASSERT_EQ(rec().iPaperCount, 20);
    const ds::PaperRow* rows = rec().pPapers;
    for (LONG i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const Paper& want = kPapers[i];
        const ds::PaperRow& row = rows[i];
        EXPECT_EQ(row.paperId, want.id);
        EXPECT_EQ(row.nameStringId, want.name);
        EXPECT_EQ(row.flags, want.flags);
        EXPECT_EQ(0, std::memcmp(row.portrait, &want.portrait, sizeof(ds::SizeBlock)));
        const ds::SizeBlock& p = *row.portrait;
        const ds::SizeBlock& l = *row.landscape;
        EXPECT_EQ(l.paperWidth, p.paperHeight);
        EXPECT_EQ(l.paperHeight, p.paperWidth);
        EXPECT_EQ(l.printableWidth, p.printableHeight);
        EXPECT_EQ(l.printableHeight, p.printableWidth);
        if (want.id != 256) {
            // Turned a quarter, the edge that was on top is on the left: the
            // printable area stays centred on the sheet as it is upright.
            EXPECT_EQ(l.leftMargin, p.topMargin);
            EXPECT_EQ(l.topMargin, p.leftMargin);
            EXPECT_EQ(p.paperWidth - p.printableWidth, 2 * p.leftMargin);
            EXPECT_EQ(l.paperWidth - l.printableWidth, 2 * l.leftMargin);
            EXPECT_EQ(l.paperHeight - l.printableHeight, 2 * l.topMargin);
        }
        const bool secondCondition = want.id == 257 || want.id == 258;
        EXPECT_EQ(row.secondCondition != nullptr, secondCondition);
        if (secondCondition) {
            const RuleWord kNever[] = {1, 0, -1, -10};
            ASSERT_EQ(row.secondCondition->count, 4u);
            EXPECT_EQ(0, std::memcmp(row.secondCondition->words, kNever, sizeof kNever));
        }
    }
    EXPECT_EQ(rows[20].paperId, static_cast<DWORD>(kListEnd));
    // A4 turned keeps its margins, A3 and COM10 exchange theirs; the custom
    // size turns to the margins 60/50.
    EXPECT_EQ(rows[1].landscape->leftMargin, 50);
    EXPECT_EQ(rows[1].landscape->topMargin, 50);
    const ds::SizeBlock kA3Turned{4960, 3507, 4860, 3365, 50, 71}, kCom10Turned{2850, 1237, 2744, 1087, 53, 75};
    EXPECT_EQ(0, std::memcmp(rows[0].landscape, &kA3Turned, sizeof(ds::SizeBlock)));
    EXPECT_EQ(0, std::memcmp(rows[15].landscape, &kCom10Turned, sizeof(ds::SizeBlock)));
    EXPECT_EQ(rows[19].landscape->paperWidth, -1);
    EXPECT_EQ(rows[19].landscape->leftMargin, 60);
    EXPECT_EQ(rows[19].landscape->topMargin, 50);
    EXPECT_EQ(rows[19].availability, nullptr);
}

TEST(ModelLists, TraysCompatibilityAndCopies) {
    const DWORD kBins[] = {7, 256, 258, 1, 3, 2, 257, 11};
    const DWORD kNames[] = {7127, 7128, 7129, 7130, 7131, 7132, 7133, 7134};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rec().pTrays[i].binId, kBins[i]);
        EXPECT_EQ(rec().pTrays[i].nameStringId, kNames[i]);
    }
    EXPECT_EQ(rec().pTrays[8].binId, static_cast<DWORD>(kListEnd));

    // Compatibility: one row per tray {bin, 0xffff, 0x4000}, then {0x8000, 0x8000}.
    const LONG* c = rec().pTrayPaperCompat;
    std::size_t row = 0;
    while (c[0] != kListEnd) {
        ASSERT_LT(row, 8u);
        EXPECT_EQ(c[0], static_cast<LONG>(kBins[row]));
        std::size_t k = 1;
        while (c[k] != ds::kCompatRowEnd) {
            EXPECT_EQ(c[k], ds::kAnyPaper);
            ++k;
        }
        EXPECT_EQ(k, 2u);
        c += k + 1;
        ++row;
    }
    EXPECT_EQ(row, 8u);
    EXPECT_EQ(c[1], kListEnd);

    const ds::ValuePair* limits = rec().pTrayCopiesLimits;
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(limits[i].first, static_cast<LONG>(kBins[i]));
        EXPECT_EQ(limits[i].second, 1000);
    }
    EXPECT_EQ(limits[8].first, kListEnd);
    EXPECT_EQ(limits[8].second, kListEnd);

    EXPECT_EQ(rec().pCopiesList[0].value, 999);
    EXPECT_EQ(rec().pCopiesList[0].rule, nullptr);
    EXPECT_EQ(rec().pCopiesList[1].value, kListEnd);
}

std::vector<ds::ValuePair> pairsOf(const ds::ValuePair* p) {
    std::vector<ds::ValuePair> out;
    for (std::size_t i = 0; i < 64 && p[i].first != kListEnd; ++i) out.push_back(p[i]);
    return out;
}

TEST(ModelLists, ValueListsAndTheirEnds) {
    struct Case {
        INT field;
        std::vector<std::pair<LONG, LONG>> pairs;
    };
    const Case kCases[] = {
        {25, {{600, 0}}},
        {26, {{1, 0}, {2, 1}, {4, 2}}},
        {27, {{1, 0}, {2, 1}}},
        {28, {{1, 0}, {2, 1}, {3, 2}, {4, 3}}},
        {29, {{0, 0}, {1, 1}}},
        {30, {{1, 1}, {2, 2}}},
        {31, {{1, 0}}}, {32, {{1, 0}}}, {33, {{1, 0}}}, {34, {{1, 0}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.field);
        const ds::ValuePair* list = nullptr;
        std::memcpy(&list, dsGetModelField(&rec(), c.field), sizeof list);
        const auto got = pairsOf(list);
        ASSERT_EQ(got.size(), c.pairs.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.pairs[i].first);
            EXPECT_EQ(got[i].second, c.pairs[i].second);
        }
        EXPECT_EQ(list[got.size()].second, kListEnd);
    }
}

TEST(ModelLists, ResolutionNupPersonalityDatatypes) {
    EXPECT_EQ(rec().pResolutions[0].xDpi, 600);
    EXPECT_EQ(rec().pResolutions[0].yDpi, 600);
    EXPECT_EQ(rec().pResolutions[1].xDpi, kListEnd);

    const LONG kNup[] = {1, 2, 4, 6, 8};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(rec().pNupList[i].value, kNup[i]);
        EXPECT_EQ(rec().pNupList[i].rule, nullptr);
    }
    EXPECT_EQ(rec().pNupList[5].value, kListEnd);

    EXPECT_EQ(std::u16string_view(rec().pPersonalities[0].name), u"PS");
    EXPECT_EQ(rec().pPersonalities[0].condition.value, 1);
    EXPECT_EQ(rec().pPersonalities[0].condition.rule, nullptr);

    EXPECT_EQ(std::u16string_view(rec().pDatatypes[0].name), u"RAW");
    EXPECT_EQ(std::u16string_view(rec().pDatatypes[1].name), u"EPS");
    EXPECT_EQ(rec().pDatatypes[0].reserved, 0u);

    for (const ds::ConditionMessageList* m : {rec().pConditionMessages1, rec().pConditionMessages2,
                                               rec().pConditionMessages3}) {
        EXPECT_EQ(m->count, 0u);
    }
    ASSERT_NE(rec().pSpoolRecordMode->rule, nullptr);
    EXPECT_EQ(evaluate(rec().pSpoolRecordMode->rule, Buffer{}), 1);
    EXPECT_EQ(rec().pZeroWord[0], 0u);
}

// The fonts dialog's two lists and its OK button raise the events the
// font substitution items handle; of the never-shown dialogs, 4500 carries
// the size units and 12500 the device colour adjustment of the generic item
// commands.
TEST(ModelLists, TheFontsDialogRaisesTheFontSubstitutionEvents) {
    const ds::DialogTriggerList& list = *ds::kModelTable.rows[0].record->pDialogTriggers;
    auto eventsOf = [&](LONG templateId) {
        std::vector<std::pair<LONG, LONG>> events;
        for (DWORD t = 0; t < list.triggerCount; ++t) {
            const ds::DialogTrigger& d = list.triggers[t];
            if (d.templateId != templateId) continue;
            for (DWORD i = 0; i < d.itemCount; ++i)
                if (d.items[i].eventId > 0) events.emplace_back(d.items[i].controlId, d.items[i].eventId);
        }
        return events;
    };
    EXPECT_EQ(eventsOf(9500), (std::vector<std::pair<LONG, LONG>>{{9508, 3115}, {9511, 33}, {9513, 34}}));
    EXPECT_EQ(eventsOf(4500), (std::vector<std::pair<LONG, LONG>>{{4517, 2050}}));
    EXPECT_EQ(eventsOf(12500), (std::vector<std::pair<LONG, LONG>>{{12576, 1001}}));
}

// The custom paper, different-paper, interleave and tray dialogs raise the
// events of the paper items, each on its control.
TEST(ModelLists, ThePaperDialogsRaiseThePaperItemEvents) {
    const ds::DialogTriggerList& list = *ds::kModelTable.rows[0].record->pDialogTriggers;
    auto eventsOf = [&](LONG templateId) {
        std::vector<std::pair<LONG, LONG>> events;
        for (DWORD t = 0; t < list.triggerCount; ++t) {
            const ds::DialogTrigger& d = list.triggers[t];
            if (d.templateId != templateId) continue;
            for (DWORD i = 0; i < d.itemCount; ++i)
                if (d.items[i].eventId > 0) events.emplace_back(d.items[i].controlId, d.items[i].eventId);
        }
        return events;
    };
    using Events = std::vector<std::pair<LONG, LONG>>;
    EXPECT_EQ(eventsOf(2500), (Events{{2518, 2112}, {2523, 2113}, {2, 2114}}));
    EXPECT_EQ(eventsOf(5500), (Events{{5501, 2201}, {5505, 2210}, {5507, 2207}}));
    EXPECT_EQ(eventsOf(6500), (Events{{6506, 2311}, {300, 2307}, {6509, 2308}}));
    EXPECT_EQ(eventsOf(7500), (Events{{7503, 5110}, {7504, 5103}, {7505, 5111}, {7507, 5105}, {7508, 5106}, {1, 5107}}));
}

// The tray status list is given every paper source and is hooked to show
// each tray's report; the about dialog's hook draws the model name.
TEST(ModelLists, TheTrayStatusAndAboutDialogsRaiseTheirHookEvents) {
    const ds::DialogTriggerList& list = *ds::kModelTable.rows[0].record->pDialogTriggers;
    auto itemOf = [&](LONG templateId, LONG controlId) -> const uic::ItemDescription* {
        for (DWORD t = 0; t < list.triggerCount; ++t) {
            const ds::DialogTrigger& d = list.triggers[t];
            for (DWORD i = 0; d.templateId == templateId && i < d.itemCount; ++i)
                if (d.items[i].controlId == controlId) return &d.items[i];
        }
        return nullptr;
    };
    const struct {
        LONG templateId, controlId, eventId;
    } hooks[] = {{3500, 3506, 2415}, {10500, 10502, 5204}};
    for (const auto& h : hooks) {
        const uic::ItemDescription* item = itemOf(h.templateId, h.controlId);
        ASSERT_NE(item, nullptr) << h.controlId;
        EXPECT_EQ(item->eventId, h.eventId) << h.controlId;
    }
    const uic::ItemDescription* sources = itemOf(3500, 3507);
    ASSERT_NE(sources, nullptr);
    const std::vector<LONG> strings(
        {7127, 7128, 7129, 7130, 7131, 7132, 7133, 7134});  // automatic, bypass, manual feed, trays 1-4, LCT
    ASSERT_EQ(sources->entryCount, strings.size());
    const auto* entries = static_cast<const uic::EntryPair*>(sources->entries);
    for (DWORD i = 0; i < sources->entryCount; ++i)
        EXPECT_EQ(ds::host_strings::languageOf(entries[i].value), strings[i]) << "an alias of the interface DLL " << i;
}

// The dialogs' lists offer their entries by the value each setting holds:
// the extra sheets' media, the configured trays and their papers, the font
// source and the download format.
TEST(ModelLists, TheDialogListsOfferTheirEntriesByValue) {
    const ds::DialogTriggerList& list = *ds::kModelTable.rows[0].record->pDialogTriggers;
    auto itemOf = [&](LONG templateId, LONG controlId) -> const uic::ItemDescription* {
        for (DWORD t = 0; t < list.triggerCount; ++t)
            for (DWORD i = 0; list.triggers[t].templateId == templateId && i < list.triggers[t].itemCount; ++i)
                if (list.triggers[t].items[i].controlId == controlId) return &list.triggers[t].items[i];
        return nullptr;
    };
    const std::vector<LONG> media = {7136, 7137, 7138, 7139, 7140, 7141, 7142, 7143, 7144, 7145, 7146, 7147};
    const struct {
        LONG templateId, controlId;
        std::vector<LONG> strings;
    } cases[] = {
        {5500, 5505, media},
        {6500, 6506, media},
        {7500, 7504, {7128, 7129, 7130, 7131, 7132, 7133, 7134}},
        {7500, 7507, {7065, 7069, 7070, 7071, 7073, 7074, 7075, 7076, 7077, 7078, 7079, 7080, 7082,
                      7085, 7086, 7087, 7088, 7089, 7090, 7091, 7092, 7093, 7097, 7095, 7098}},
        {9500, 9502, {7259, 7258}},        // download, the printer's fonts
        {9500, 9504, {7265, 7267, 7266}},  // automatic, bitmap, outline
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlId);
        const uic::ItemDescription* item = itemOf(c.templateId, c.controlId);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->entryCount, c.strings.size());
        const auto* entries = static_cast<const uic::EntryPair*>(item->entries);
        for (DWORD i = 0; i < item->entryCount; ++i) {
            EXPECT_EQ(ds::host_strings::languageOf(entries[i].value), c.strings[i]) << "entry " << i;
            EXPECT_EQ(entries[i].condition, uic::kAlways) << "entry " << i;
        }
    }
}


// ---- The printer picture: the zones each list shows ----

// What the image item (controls/custom/image_item.cpp) selects of a list: a
// list that only displays selects the zones whose conditions hold; a list
// that chooses a setting, the zone of the setting's value while the value's
// entry is offered. A zone's value is its zone string's first field
// (DORVAXU.rc): the drawer unit's zones 6380, 6053, 6054 stand for 1-3, the
// sources' 6061-6066 for the bypass tray, trays 1-4 and the LCT (1, 3-7), the
// output trays' 6067-6079 for iPaperOutput 0-12.
LONG zoneValue(LONG id) {
    if (id == 6380) return 1;
    if (id == 6053 || id == 6054) return id - 6051;
    if (id >= 6061 && id <= 6066) return id == 6061 ? 1 : id - 6059;
    if (id >= 6067 && id <= 6079) return id - 6067;
    return 0;
}

bool holds(uic::ConditionWord c, const Buffer& b) { return c == nullptr || c == uic::kAlways || evaluate(c, b) != 0; }

std::vector<LONG> selectedZones(const uic::ImageZoneList& list, const Buffer& b) {
    std::vector<LONG> out;
    if (!holds(list.showCondition, b)) return out;
    for (LONG i = 0; i < list.zoneCount; ++i) {
        const uic::EntryPair& zone = list.zoneEntries[i];
        bool on = false;
        if (list.settingCode == uic::kNoSetting) {
            on = holds(zone.condition, b);
        } else {
            const LONG value = zoneValue(zone.value);
            const bool offered =
                value < 0 || value >= list.valueCount || holds(list.valueEntries[value].condition, b);
            on = offered && b.get(list.settingCode) == value;
        }
        if (on) out.push_back(zone.value);
    }
    return out;
}

struct PictureUnits {
    LONG scanner, copier, drawers, bypass, finisher, saddle, punchUnit, duplex;
};
struct PictureJob {
    LONG source, output, staple, punch;
};

// The zones the picture should show, list by list, told from the units
// themselves: each installed unit's part; the drawer unit's one zone (one
// drawer, three drawers, the LCT); the staples of the stapler (the
// finisher's, else the saddle finisher's); the punched sheet with a punch
// unit; the chosen source and output tray while the printer has them (the
// bypass tray with the bypass unit, tray 1 always, tray 2 with any drawer
// unit, trays 3 and 4 with three drawers, the LCT with it; the centre tray
// without a finisher, the left tray with the duplex unit and no saddle
// finisher, the finisher's two trays, the saddle finisher's two, the
// mailbox's upper tray and bins), the output tray on the preferences also
// only while the job's finishing can go to it.
std::vector<std::vector<LONG>> expectedZones(const PictureUnits& u, const PictureJob& j, bool properties) {
    std::vector<std::vector<LONG>> z(ds::lists::kPrinterPictureListCount);
    if (u.scanner == 1) z[0] = {6046};
    if (u.copier == 1) z[1] = {6047};
    if (u.duplex != 0) z[2] = {6048};
    if (u.bypass == 1) z[3] = {6049};
    if (u.finisher == 2) z[4] = {6050};
    if (u.finisher == 1) z[5] = {6051};
    if (u.saddle == 1) z[6] = {6052};
    if (u.drawers == 1) z[7] = {6380};
    if (u.drawers == 2) z[7] = {6053};
    if (u.drawers == 3) z[7] = {6054};
    if (u.punchUnit != 0) z[8] = {6055};
    if (j.staple == 1 || j.staple == 2) {
        if (u.finisher == 2) z[9] = {j.staple == 1 ? 6056 : 6057};
        else if (u.saddle == 1) z[9] = {j.staple == 1 ? 6058 : 6059};
    }
    if (j.punch != 0 && u.punchUnit != 0) z[10] = {6060};
    const bool sourceFed = (j.source == 1 && u.bypass == 1) || j.source == 3 || (j.source == 4 && u.drawers != 0) ||
                           ((j.source == 5 || j.source == 6) && u.drawers == 2) || (j.source == 7 && u.drawers == 3);
    if (sourceFed) z[11] = {j.source == 1 ? 6061 : 6059 + j.source};
    // An output tray shows while its unit is there; on the preferences also
    // only while the job's finishing can go to it (the sheet is one-sided A4
    // plain paper, no booklet): the centre, left, finisher's upper and
    // finisher's offset trays and the mailbox take no stapled job, the
    // centre tray and the mailbox no punched one; the booklet tray only a
    // saddle booklet. The properties show the printer's default tray by its
    // unit alone.
    const LONG o = j.output;
    const bool plain = properties || j.staple == 0, unpunched = properties || j.punch == 0;
    const bool trayThere = (o == 0 && u.finisher == 0 && plain && unpunched) ||
                           (o == 1 && u.duplex == 1 && u.saddle != 1 && plain) ||
                           (o == 2 && u.finisher == 2 && plain) || (o == 3 && u.finisher == 2) ||
                           (o == 4 && u.saddle == 1) || (o == 5 && u.saddle == 1 && properties) ||
                           (o >= 6 && o <= 12 && u.finisher == 1 && plain && unpunched);
    if (trayThere) z[12] = {6067 + o};
    return z;
}

Buffer pictureBuffer(const PictureUnits& u, const PictureJob& j) {
    Buffer b;
    b.set(ds::printerCode("fScannerUnit"), u.scanner);
    b.set(ds::printerCode("fCopierUnit"), u.copier);
    b.set(ds::printerCode("iDrawerUnit"), u.drawers);
    b.set(ds::printerCode("fBypassUnit"), u.bypass);
    b.set(ds::printerCode("iFinisherUnit"), u.finisher);
    b.set(ds::printerCode("fSaddleUnit"), u.saddle);
    b.set(ds::printerCode("fPunchUnit"), u.punchUnit);
    b.set(ds::printerCode("iDuplexUnit"), u.duplex);
    b.set(ds::devmodeCode("iMultiPaperInd"), 1);
    b.set(ds::devmodeCode("iPaperSource"), j.source);
    b.set(ds::devmodeCode("iPaperOutput"), j.output);
    b.set(ds::devmodeCode("iStaple"), j.staple);
    b.set(ds::devmodeCode("iPunch"), j.punch);
    return b;
}

std::string describe(const PictureUnits& u, const PictureJob& j) {
    return "scanner " + std::to_string(u.scanner) + " copier " + std::to_string(u.copier) + " drawers " +
           std::to_string(u.drawers) + " bypass " + std::to_string(u.bypass) + " finisher " +
           std::to_string(u.finisher) + " saddle " + std::to_string(u.saddle) + " punch unit " +
           std::to_string(u.punchUnit) + " duplex " + std::to_string(u.duplex) + "; source " +
           std::to_string(j.source) + " output " + std::to_string(j.output) + " staple " + std::to_string(j.staple) +
           " punch " + std::to_string(j.punch);
}

// Every installed unit set (drawer units 0-3, the bypass unit, the finisher
// kinds, the saddle finisher, the punch unit, the duplex unit) with every
// source and output tray, and with every staple and punch on the scanner and
// hard disk sets: each list of the preferences' and the properties' picture
// shows the zones the units and the job's choices call for, no more.
TEST(PrinterPicture, EachListShowsTheZonesOfTheInstalledUnitsAndTheChosenTrays) {
    ASSERT_EQ(ds::lists::kPrinterPictureListCount, 13u);
    int failures = 0;
    auto check = [&](const PictureUnits& u, const PictureJob& j) {
        const Buffer b = pictureBuffer(u, j);
        for (const auto* lists : {ds::lists::kPrinterPictureLists, ds::lists::kPropertiesPictureLists}) {
            const bool properties = lists == ds::lists::kPropertiesPictureLists;
            const char* picture = properties ? "properties" : "preferences";
            const auto want = expectedZones(u, j, properties);
            for (DWORD k = 0; k < ds::lists::kPrinterPictureListCount; ++k) {
                const auto got = selectedZones(lists[k], b);
                if (got == want[k] || ++failures > 20) continue;
                std::string text;
                for (LONG id : got) text += " " + std::to_string(id);
                std::string wanted;
                for (LONG id : want[k]) wanted += " " + std::to_string(id);
                ADD_FAILURE() << picture << " list " << k << " shows {" << text << " } for {" << wanted << " } with "
                              << describe(u, j);
            }
        }
    };
    for (LONG drawers = 0; drawers <= 3; ++drawers)
        for (LONG bypass = 0; bypass <= 1; ++bypass)
            for (LONG finisher = 0; finisher <= 2; ++finisher)
                for (LONG saddle = 0; saddle <= 1; ++saddle)
                    for (LONG punchUnit : {0, 1, 4})
                        for (LONG duplex = 0; duplex <= 1; ++duplex) {
                            const PictureUnits u{0, 0, drawers, bypass, finisher, saddle, punchUnit, duplex};
                            for (LONG source = 0; source <= 7; ++source)
                                for (LONG output = 0; output <= 13; ++output) check(u, PictureJob{source, output, 0, 0});
                            for (LONG scanner = 0; scanner <= 1; ++scanner)
                                for (LONG copier = 0; copier <= 1; ++copier)
                                    for (LONG staple = 0; staple <= 2; ++staple)
                                        for (LONG punch = 0; punch <= 1; ++punch)
                                            check(PictureUnits{scanner, copier, drawers, bypass, finisher, saddle,
                                                               punchUnit, duplex},
                                                  PictureJob{3, 0, staple, punch});
                        }
    EXPECT_EQ(failures, 0);
}

}  // namespace
