// The questions the document tail asks the rendering host, answered by a
// script: what each answer, or its absence, makes of the document settings
// the player reads back.
#include "job/document_test_support.h"

#include <journal/walker.h>
#include <settings/finishing_model.h>

#include <algorithm>
#include <cstring>
#include <map>

using namespace jf_test;

namespace {

namespace cfg = journal::cfg;
using journal::JobFinishingConfig;

// The scripted answers by query kind; a kind without an entry is not answered.
struct Answer {
    // The first question's return value; 1 counts as answered, while a kind missing from the
    // script returns 0.
    LONG result = 1;
    std::vector<DWORD> words{};  // the block's words as answered (order tables: rows, columns)
    std::vector<DWORD> firstTable{}, secondTable{};
    Bytes text{};                // kind 9: the prompt's bytes
    int secondResult = 1;      // kinds 5 and 9: the answer to the second question
};
// The host calls scriptedQuery as a plain function with no fixture argument, so the running test
// publishes its script and its log of kinds here. SetUp must set both before a document starts,
// since the callback dereferences them unchecked.
std::map<LONG, Answer>* script = nullptr;
std::vector<LONG>* asked = nullptr;

template <class T>
void putWords(void* block, const std::vector<T>& words) {
    // The copy trusts the caller's block to hold all scripted words. With no words the block keeps
    // what the recorder put in it, although the question still counts as answered.
    if (!words.empty()) std::memcpy(block, words.data(), words.size() * sizeof(T));
}

// The layout the callback reads and fills for kind 5. A null first pointer marks the question for
// sizes; with a pointer set, the tables themselves are wanted.
struct TablesBlock {
    DWORD rows, columns;
    DWORD* first;
    DWORD* second;
};
struct TextBlock {
    DWORD length, stringId;
    BYTE* text;
};

// Logs the kind before looking it up, so unanswered questions are counted too. Kinds 5 and 9 come
// in two steps, size first and then content, told apart by the null pointer in the block, and each
// step has its own result in the script.
LONG scriptedQuery(ds::HostObject*, void*, BYTE*, LONG, LONG kind, void* block) noexcept {
    asked->push_back(kind);
    auto found = script->find(kind);
    if (found == script->end()) return 0;
    const Answer& a = found->second;
    if (kind == 5) {
        auto* b = static_cast<TablesBlock*>(block);
        if (b->first == nullptr) {
            b->rows = a.words[0];
            b->columns = a.words[1];
            return a.result;
        }
        // The copies go by the script's table lengths, not by the block's sizes, so a script must
        // not list more entries than rows times columns: 2 by 3 allows six in each table.
        std::copy(a.firstTable.begin(), a.firstTable.end(), b->first);
        std::copy(a.secondTable.begin(), a.secondTable.end(), b->second);
        return a.secondResult;
    }
    if (kind == 9) {
        auto* b = static_cast<TextBlock*>(block);
        if (b->text == nullptr) {
            b->length = a.words[0];
            b->stringId = a.words[1];
            return a.result;
        }
        // Copies no more than the length in the block, so a long scripted text is cut rather than
        // written past the buffer.
        std::copy_n(a.text.begin(), std::min<std::size_t>(a.text.size(), b->length), b->text);
        return a.secondResult;
    }
    // This block mixes widths: four 16-bit words, the last zero, then one 32-bit word at byte 8.
    // The script {10, 2, 16, 1} thus becomes the words 10, 2, 16, 0 followed by the 32-bit value
    // 1.
    if (kind == 7) {
        const WORD booklet[4] = {static_cast<WORD>(a.words[0]), static_cast<WORD>(a.words[1]),
                                 static_cast<WORD>(a.words[2]), 0};
        std::memcpy(block, booklet, sizeof booklet);
        std::memcpy(static_cast<BYTE*>(block) + 8, &a.words[3], 4);
        return a.result;
    }
    if (kind == 23) {
        // Only the third word is the answer; the first two stay as the recorder filled them.
        static_cast<DWORD*>(block)[2] = a.words[0];
        return a.result;
    }
    putWords(block, a.words);
    return a.result;
}

// The text's UTF-16 code units as bytes in memory order, without a terminator: the 19 characters
// of the prompt below give 38 bytes.
Bytes utf16(std::u16string_view text) {
    Bytes b(text.size() * 2);
    std::memcpy(b.data(), text.data(), b.size());
    return b;
}

// What the configuration asks for before the tail: every follow-up question.
void askEverything(JobFinishingConfig& c) {
    // Print order 5, N-up order 4 and rule kind 3 are the values that need an answer. Order 5, for
    // example, ends as 3 when the script says so and as 1 when nothing answers.
    c.setWord(cfg::kPrintOrder, 5);
    c.setWord(cfg::kBooklet, 1);
    c.setFlag(journal::kFlagNup, true);
    c.setWord(cfg::kNupOrder, 4);
    c.setWord(cfg::kRuleKind, 3);
    c.setFlag(journal::kFlagManualDuplex, true);
    c.setWord(cfg::kNupVariant, 2);
}

// Replaces the host's query callback for one test, so that the recorder runs unchanged while the
// script decides the answers.
class DocumentTail : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The base class finds the host; after a fatal failure there host_ may be null, so nothing
        // is hooked.
        if (HasFatalFailure()) return;
        realQuery_ = host_->pfnRenderQuery;
        host_->pfnRenderQuery = reinterpret_cast<ds::HostCallback>(&scriptedQuery);
        script = &script_;
        asked = &asked_;
    }
    void TearDown() override {
        // The real callback goes back before the base class takes the recorder down, so the host
        // does not keep a pointer to a script that is gone.
        if (host_ != nullptr) host_->pfnRenderQuery = realQuery_;
        script = nullptr;
        asked = nullptr;
        DocumentTest::TearDown();
    }
    // One page recorded with the configuration the test sets; the document settings read back.
    journal::DocumentSettings record(void (*configure)(JobFinishingConfig&)) {
        // Starts in spool mode, because the journal is read back from the sink's spooled bytes.
        RecordedJob job = startJob(false);
        EXPECT_NE(job.state(), nullptr);
        if (job.state() == nullptr) return {};
        // The configuration must be in place before StartDoc, where the first questions are
        // already asked.
        configure(job.state()->config);
        EXPECT_TRUE(startDoc(job));
        EXPECT_TRUE(startPage(job));
        EXPECT_TRUE(sendPage(job));
        EXPECT_TRUE(endDoc(job));
        // Copied while the job is still enabled, for comparison with what the journal says.
        finalConfig_ = job.state()->config;
        disableJob(job);
        std::string why;
        // The settings come from the written bytes, not from the job's memory, so the tests cover
        // both the writing and the reading of the tail.
        const std::optional<journal::JournalTail> tail = journal::readJournalTail(sink_.spooled, &why);
        EXPECT_TRUE(tail.has_value()) << why;
        return tail ? tail->settings : journal::DocumentSettings{};
    }

    ds::HostCallback realQuery_ = nullptr;
    std::map<LONG, Answer> script_;
    std::vector<LONG> asked_;
    JobFinishingConfig finalConfig_;
};

TEST_F(DocumentTail, EveryAnswerGoesIntoTheDocumentSettings) {
    const std::u16string prompt = u"Turn the pages over";
    // The second word replaces the print order and the third is kept as the order word: 5 becomes
    // 3, and 7 follows it.
    script_[3] = {.words = {1, 3, 7}};
    script_[7] = {.words = {10, 2, 16, 1}};
    script_[5] = {.words = {2, 3}, .firstTable = {1, 2, 3, 4, 5, 6}, .secondTable = {6, 5, 4, 3, 2, 1}};
    // Several of these words pack two 16-bit values, low half first: 270 | 90u << 16 is read back
    // as first angle 270 and second angle 90.
    script_[10] = {.words = {1, 2 | 1u << 16, 1, 1, 1, 2 | 2u << 16, 270 | 90u << 16, 0}};
    // The length is in bytes, and with string id 0 the text itself goes into the journal.
    script_[9] = {.words = {static_cast<DWORD>(prompt.size() * 2), 0}, .text = utf16(prompt)};
    script_[23] = {.words = {3}};
    script_[25] = {.words = {1, 1, 0, 1}};
    const journal::DocumentSettings s = record(askEverything);
    const JobFinishingConfig& c = s.config;
    EXPECT_EQ(c, finalConfig_) << "the tail changes the job's configuration in place";

    EXPECT_EQ(c.word(cfg::kPrintOrder), 3);
    EXPECT_TRUE(c.hasFlag(journal::kFlagPrintOrderFollows));
    EXPECT_EQ(s.printOrderWord, 7u);
    EXPECT_EQ(c.word(cfg::kBookletGutter), 10);
    EXPECT_EQ(c.word(cfg::kBookletCreep), 2);
    EXPECT_EQ(c.word(cfg::kBookletSignature), 16);
    EXPECT_TRUE(c.hasFlag(journal::kFlagFillSignatures));
    EXPECT_EQ(c.word(cfg::kNupOrder), 4);
    EXPECT_EQ(c.word(cfg::kGridFirst), 2);
    EXPECT_EQ(c.word(cfg::kGridSecond), 3);
    EXPECT_EQ(s.orderTables[0], (std::vector<DWORD>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(s.orderTables[1], (std::vector<DWORD>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(c.word(cfg::kRuleKind), 1);
    EXPECT_EQ(c.word(cfg::kRuleA), 2);
    EXPECT_EQ(c.word(cfg::kRuleFirstAngle), 270);
    EXPECT_EQ(c.word(cfg::kRuleSecondAngle), 90);
    EXPECT_FALSE(c.hasFlag(journal::kFlagDuplexTextId));
    EXPECT_TRUE(c.hasFlag(journal::kFlagDuplexTextFollows));
    EXPECT_EQ(s.duplexText, utf16(prompt));
    EXPECT_TRUE(c.hasFlag(journal::kFlagRepeatFollows));
    EXPECT_EQ(s.repeatCount, 3);
    // Kind 25 is asked for the front and the back cover, at StartDoc and again at the journal start.
    EXPECT_EQ(s.covers, (std::vector<journal::CoverEntry>{{1, 1, 0, 1}, {1, 1, 0, 1}}));
    // Two covers on two occasions make four questions, yet the settings hold just two entries, so
    // the second round does not add to the first.
    EXPECT_EQ(std::count(asked_.begin(), asked_.end(), 25), 4);
}

TEST_F(DocumentTail, UnansweredQuestionsFallBack) {
    // Length 0 with a string id: the journal carries the id 812 in place of a text.
    script_[9] = {.words = {0, 812}};
    // A repeat count of 1 is a valid answer but leaves the repeat flag clear.
    script_[23] = {.words = {1}};
    const journal::DocumentSettings s = record(askEverything);
    const JobFinishingConfig& c = s.config;
    EXPECT_EQ(c.word(cfg::kPrintOrder), 1);
    EXPECT_FALSE(c.hasFlag(journal::kFlagPrintOrderFollows));
    EXPECT_EQ(c.word(cfg::kBookletGutter), 0);
    EXPECT_FALSE(c.hasFlag(journal::kFlagFillSignatures));
    // No order tables: N-up, borders and the scaled layout go, one page a sheet.
    EXPECT_FALSE(c.hasFlag(journal::kFlagNup));
    EXPECT_FALSE(c.hasFlag(journal::kFlagBorders));
    EXPECT_FALSE(c.hasFlag(journal::kFlagScaledLayout));
    EXPECT_EQ(c.word(cfg::kGridFirst), 1);
    EXPECT_EQ(c.word(cfg::kGridSecond), 1);
    EXPECT_EQ(c.word(cfg::kLayoutMode), journal::kLayoutNone);
    EXPECT_EQ(std::count(asked_.begin(), asked_.end(), 10), 0) << "no rotation without N-up";
    EXPECT_TRUE(c.hasFlag(journal::kFlagDuplexTextId));
    EXPECT_EQ(s.duplexTextId, 812u);
    EXPECT_FALSE(c.hasFlag(journal::kFlagRepeatFollows));
    EXPECT_TRUE(s.covers.empty());
}

TEST_F(DocumentTail, ACustomOrderWithoutTablesFallsBackToThePlainOrderAndTheDefaultRotation) {
    // The sizes are answered but the tables are refused. Unlike a kind 5 with no answer at all,
    // this keeps N-up on and only drops order 4 to 1.
    script_[5] = {.words = {2, 2}, .secondResult = 0};
    const journal::DocumentSettings s = record(askEverything);
    const JobFinishingConfig& c = s.config;
    EXPECT_TRUE(c.hasFlag(journal::kFlagNup));
    EXPECT_EQ(c.word(cfg::kNupOrder), 1);
    EXPECT_TRUE(s.orderTables[0].empty());
    // With kind 10 unanswered, rule kind 3 is replaced by the values defaultRotationRule sets:
    // kind 2, then 90 and 270 degrees.
    EXPECT_EQ(c.word(cfg::kRuleKind), 2);
    EXPECT_EQ(c.word(cfg::kRuleE), 2);
    EXPECT_EQ(c.word(cfg::kRuleFirstAngle), 90);
    EXPECT_EQ(c.word(cfg::kRuleSecondAngle), 270);
}

TEST_F(DocumentTail, AnswersTooLargeForTheJournalAreNoAnswers) {
    // 0x10000 is one more than 16 bits hold; cut to a WORD it would turn into 0, so the grid and
    // the repeat count must be refused, not narrowed.
    script_[5] = {.words = {0x10000, 2}};
    script_[9] = {.words = {0x7FFFFFFF, 0}};
    script_[23] = {.words = {0x10000}};
    const journal::DocumentSettings s = record(askEverything);
    const JobFinishingConfig& c = s.config;
    EXPECT_TRUE(c.hasFlag(journal::kFlagNup));
    EXPECT_EQ(c.word(cfg::kNupOrder), 1);
    EXPECT_FALSE(c.hasFlag(journal::kFlagDuplexTextFollows));
    EXPECT_FALSE(c.hasFlag(journal::kFlagRepeatFollows));
    EXPECT_EQ(std::count(asked_.begin(), asked_.end(), 5), 1) << "no tables are made for such a grid";
    // A single question shows that the text was not requested after its length had been refused.
    EXPECT_EQ(std::count(asked_.begin(), asked_.end(), 9), 1);
}

TEST_F(DocumentTail, TheShippedHostLeavesTheOptionalPartsAbsent) {
    // Puts the real callback back after SetUp hooked the script, so this test sees the host's own
    // answers; TearDown then stores the same pointer again.
    host_->pfnRenderQuery = realQuery_;
    const journal::DocumentSettings s = record([](JobFinishingConfig&) {});
    for (WORD flag : {journal::kFlagPrintOrderFollows, journal::kFlagDuplexTextId, journal::kFlagDuplexTextFollows,
                      journal::kFlagRepeatFollows})
        EXPECT_FALSE(s.config.hasFlag(flag)) << flag;
    EXPECT_TRUE(s.covers.empty());
}

}  // namespace
