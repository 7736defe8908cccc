// The escapes on a generator PDEV enabled through slot 0: the support
// table, the size checks of every input and output, the settings buffer,
// the page steering state and the bounding-box reader.
#include "access/settings_by_id.h"
#include "escapes/escape_call.h"
#include "escapes/escapes.h"
#include "escapes/eps_bounding_box.h"
#include "escapes/pass_through_bracket.h"
#include "gstate/graphics_state.h"
#include "jobctl/job_control.h"
#include "module/pdl_func_table.h"
#include "lifecycle/lifecycle_test_support.h"
#include "templates/injection_list.h"
#include <settings/field_layout.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace pscore::escapes {
namespace {

using test::EnableCall;
using test::RenderHost;

// Sends escapes through the generator's function table to a PDEV that is enabled afresh for each
// test. The fixture's helpers build the call, and the tests write the record and its live settings
// directly to reach the state they need. Results are read from the answer, the last error, the
// record, the settings buffer and, where output matters, a Capture pushed on the filter stack.
// Tests that compare page output send the document setup first, so that the job header does not
// mix with it. The bounding-box reader is tested at the end on plain strings, without a PDEV.
class GeneratorEscapes : public ::testing::Test {
protected:
    // The table comes first because the enable, disable and escape calls are all fetched from its
    // slots. A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        table_ = GetFuncTable(nullptr);
        auto enable = reinterpret_cast<PdlEnablePdevFn>(table_[kSlotEnablePDEV]);
        pdev = pdevOf(enable(&host_.host(), nullptr, nullptr, 4, call_.patterns, sizeof call_.gdiInfo,
                             reinterpret_cast<ULONG*>(&call_.gdiInfo), sizeof call_.devInfo, &call_.devInfo, nullptr,
                             nullptr, call_.printer));
        ASSERT_NE(pdev, nullptr);
        // The slots receive a surface and no PDEV, so the record has to travel in dhpdev.
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev);
    }
    // The null check covers a SetUp that failed to enable. The PDEV is disabled before the driver
    // that made it.
    void TearDown() override {
        if (pdev) reinterpret_cast<PFN_DrvDisablePDEV>(table_[kSlotDisablePDEV])(reinterpret_cast<DHPDEV>(pdev));
        pdlDisableDriver();
    }

    // The helper takes each buffer before its size, while the slot takes the size first. Sizes are
    // passed on as given, so a test can name a size that differs from its buffer. The const is
    // dropped only to fit the slot's parameter type.
    ULONG escape(ULONG number, const void* in = nullptr, ULONG inSize = 0, void* out = nullptr, ULONG outSize = 0) {
        auto slot = reinterpret_cast<PFN_DrvEscape>(table_[kSlotEscape]);
        return slot(&surface, number, inSize, const_cast<void*>(in), outSize, out);
    }
    // The question is a two-byte number, so an escape number has to fit in 16 bits, as the highest
    // one here, 30001, does.
    ULONG query(ULONG number) {
        const WORD asked = static_cast<WORD>(number);
        return escape(QUERYESCSUPPORT, &asked, sizeof asked);
    }
    // The record keeps the answer of the first permission check. Clearing iPostScriptEscape makes
    // the next check read the setting again; without it a second permit() in one test would have
    // no effect.
    void permit(bool on) {
        writeSetting(liveSettings(pdev), settings::k_fPassThrough, on ? 1 : 0);
        pdev->iPostScriptEscape = 0;
    }
    // Returns a copy by value, so a snapshot taken before an escape stays as it was when the
    // escape changes the live buffer.
    std::vector<BYTE> liveCopy() const {
        return std::vector<BYTE>(pdev->prefix.pDevmode, pdev->prefix.pDevmode + pdev->prefix.iSettingsSize);
    }

    RenderHost host_{0};
    EnableCall call_;
    const PFN* table_ = nullptr;
    PdlPdev* pdev = nullptr;
    SURFOBJ surface{};
};

// Who offers an escape.
enum class Offer { Always, Permitted, UnlessIdentify1, PostScriptPassThrough, Never, Unreported, CopyLimit };

struct SupportRow {
    ULONG escape;
    Offer offer;
};

// Ends of the ranges stand beside numbers that belong to none, such as 15003, 15205 and 12345, so
// a range that grows or shrinks at an end shows up. ENCAPSULATED_POSTSCRIPT is Never because this
// table asks the escape slot; the draw slot answers for it. POSTSCRIPT_IDENTIFY is Never because
// the test host has no setting switched on for it.
constexpr SupportRow kSupport[] = {
    {QUERYESCSUPPORT, Offer::Always},      {SETCOPYCOUNT, Offer::CopyLimit},
    {PASSTHROUGH, Offer::UnlessIdentify1}, {GETTECHNOLOGY, Offer::Permitted},
    {EPSPRINTING, Offer::Permitted},       {POSTSCRIPT_DATA, Offer::Permitted},
    {POSTSCRIPT_IGNORE, Offer::Permitted}, {GETDEVICEUNITS, Offer::Always},
    {520, Offer::Permitted},               {BEGIN_PATH, Offer::Always},
    {CLIP_TO_PATH, Offer::Always},       {END_PATH, Offer::Always},
    {DOWNLOADHEADER, Offer::Permitted}, {POSTSCRIPT_PASSTHROUGH, Offer::PostScriptPassThrough},
    {ENCAPSULATED_POSTSCRIPT, Offer::Never}, {POSTSCRIPT_IDENTIFY, Offer::Never},
    {POSTSCRIPT_INJECTION, Offer::Permitted}, {GET_PS_FEATURESETTING, Offer::Permitted},
    {4565, Offer::Permitted},              {4567, Offer::Permitted},
    {SPCLPASSTHROUGH2, Offer::Permitted}, {PDLESC_GETSETTINGS, Offer::Always},
    {PDLESC_SETSETTINGS, Offer::Always},      {PDLESC_GETSETTINGSSIZE, Offer::Always},
    {15003, Offer::Never},                 {PDLESC_GETPAGECOUNT, Offer::Always},
    {PDLESC_WATERMARKMODE, Offer::Always},    {PDLESC_SETPAGEORIGIN, Offer::Unreported},
    {PDLESC_STARTPAGE, Offer::Unreported},    {PDLESC_SENDPAGE, Offer::Unreported},
    {PDLESC_COMMENT, Offer::Unreported},      {PDLESC_SETTOTALPHYSICALPAGES, Offer::Always},
    {PDLESC_SETTOTALJOBPAGES, Offer::Always}, {PDLESC_PADFLUSH, Offer::Always},
    {PDLESC_SETINSTRUCTIONPAGE, Offer::Always}, {PDLESC_SETREPEAT, Offer::Always},
    {15205, Offer::Never},                 {PDLESC_SETSHEETVALUE, Offer::Always},
    {PDLESC_SETPAGERECT, Offer::Always},      {PDLESC_SETPAGETRANSFORM, Offer::Always},
    {PDLESC_PAGEDEVICEQUERY, Offer::Always},  {PDLESC_DRIVERQUERY, Offer::Always},
    {PDLESC_EPSPRINTING, Offer::Permitted},  {12345, Offer::Never},
};

// Works out the expected answer apart from the code under test. For example, PostScriptPassThrough
// gives 1 for identify mode -1 with permission, and 0 for mode 0 whether permitted or not.
ULONG expectedSupport(Offer offer, LONG identify, bool permitted, LONG copyLimit) {
    switch (offer) {
        case Offer::Always: return 1;
        case Offer::Permitted: return permitted;
        case Offer::UnlessIdentify1: return identify != 1;
        case Offer::PostScriptPassThrough: return identify != 0 && permitted;
        case Offer::CopyLimit: return static_cast<ULONG>(copyLimit);
        case Offer::Never:
        case Offer::Unreported: return 0;
    }
    // Reached only by a value outside the enumeration, since each named offer returns from the
    // switch.
    return 0;
}

TEST_F(GeneratorEscapes, QueryEscSupportFollowsTheIdentifyModeAndThePassThroughSetting) {
    // Three identify modes, -1 standing for none chosen yet, times two permissions make six rounds
    // over the whole table.
    for (LONG identify : {-1, 0, 1}) {
        for (bool permitted : {false, true}) {
            SCOPED_TRACE("identify " + std::to_string(identify) + (permitted ? " permitted" : " refused"));
            pdev->iIdentifyMode = identify;
            permit(permitted);
            for (const SupportRow& row : kSupport) {
                EXPECT_EQ(query(row.escape), expectedSupport(row.offer, identify, permitted, pdev->iCopyLimit))
                    << "escape " << row.escape;
            }
            // Escapes not offered answer -1 without acting.
            const DWORD flags = pdev->flags;
            const WORD on = 1;
            EXPECT_EQ(escape(EPSPRINTING, &on, sizeof on), permitted ? 1u : kEscapeFailed);
            EXPECT_EQ((pdev->flags & kJobEpsPrinting) != 0, permitted);
            // A permitted round sets kJobEpsPrinting. Left in place, the flag would make the check
            // above fail in the next refused round.
            pdev->flags = flags;
        }
    }
    // With a limit of 1, the answer for SETCOPYCOUNT would look like an ordinary yes and the table
    // could not tell the two apart.
    EXPECT_GT(pdev->iCopyLimit, 1) << "the copy limit is not a support answer";
    auto draw = reinterpret_cast<PFN_DrvDrawEscape>(table_[kSlotDrawEscape]);
    // The draw slot has a support answer of its own: it offers ENCAPSULATED_POSTSCRIPT, which the
    // escape slot denies, and does not offer PASSTHROUGH.
    for (WORD asked : {WORD{QUERYESCSUPPORT}, WORD{ENCAPSULATED_POSTSCRIPT}, WORD{PASSTHROUGH}}) {
        EXPECT_EQ(draw(&surface, QUERYESCSUPPORT, nullptr, nullptr, sizeof asked, &asked), asked != PASSTHROUGH ? 1u : 0u);
    }
}

TEST_F(GeneratorEscapes, TheUnreportedEscapesWorkAllTheSame) {
    const LONG origin[2] = {0, 0};
    EXPECT_EQ(query(PDLESC_SETPAGEORIGIN), 0u);
    EXPECT_EQ(escape(PDLESC_SETPAGEORIGIN, origin, sizeof origin), 0u) << "an unchanged origin";
    // A short input also answers 0, so the last error is what tells an unchanged origin from a
    // failure.
    EXPECT_EQ(GetLastError(), 0u + ERROR_SUCCESS);
    EXPECT_EQ(escape(PDLESC_COMMENT, "x", 1), 0u) << "no document to comment on";
}

// The bytes an escape is handed, and the output it needs.
struct SizeRow {
    ULONG escape;
    std::vector<BYTE> input;
    // Zero means the escape needs no output, and the short-output half of the test is skipped for
    // the row.
    ULONG output;
    // Some escapes fail with -1 and others with 0, so each row names its own answer.
    ULONG failure;
    // Set in the record before the row runs, because GET_PS_FEATURESETTING refuses while the mode
    // is -1 and would never reach its size checks.
    LONG identify = -1;
    std::optional<ULONG> outputFailure = std::nullopt;  // when a short output fails otherwise
};

// Lays the words out in the machine's byte order. Two 16-bit fields can share a word: on a
// little-endian machine 100 | (1u << 16) becomes the fields 100 and 1.
std::vector<BYTE> bytesOf(std::initializer_list<DWORD> words) {
    std::vector<BYTE> b(words.size() * 4);
    std::memcpy(b.data(), std::data(words), b.size());
    return b;
}
// Builds a 16-bit count followed by the text, after skip zero bytes. counted("1 pop", 4) gives 11
// bytes: four zeros, the count 5 and five characters. The text must stay below 65536 bytes to fit
// the count.
std::vector<BYTE> counted(const std::string& text, std::size_t skip = 0) {
    std::vector<BYTE> b(skip + 2 + text.size());
    const WORD n = static_cast<WORD>(text.size());
    std::memcpy(b.data() + skip, &n, 2);
    std::memcpy(b.data() + skip + 2, text.data(), text.size());
    return b;
}

// Every input and every output one byte short: the failure answer with
// ERROR_INVALID_PARAMETER, no byte outside the buffers (the sanitizer build
// sees each buffer's end), and nothing of the record changed.
TEST_F(GeneratorEscapes, EveryInputAndOutputOneByteShortFailsAndChangesNothing) {
    // The head is a 32-bit count, a 16-bit point and a 16-bit page. Cutting the last byte leaves a
    // count of 3 with two bytes behind it, which must be refused.
    std::vector<BYTE> injection = bytesOf({3, 100 | (1u << 16)});
    injection.insert(injection.end(), {'a', 'b', 'c'});
    // Each input has the exact length its escape needs, so that taking one byte away is enough to
    // make it fail. A longer input in a new row would defeat the test.
    const std::vector<SizeRow> rows = {
        {QUERYESCSUPPORT, {8, 0}, 0, 0},
        {SETCOPYCOUNT, bytesOf({2}), 4, kEscapeFailed},
        {PASSTHROUGH, counted("1 pop"), 0, kEscapeFailed},
        {POSTSCRIPT_DATA, counted("1 pop"), 0, kEscapeFailed},
        {POSTSCRIPT_PASSTHROUGH, counted("1 pop"), 0, kEscapeFailed},
        {GETTECHNOLOGY, {}, 11, 0},
        {EPSPRINTING, {1, 0}, 0, 0},
        {POSTSCRIPT_IGNORE, {1, 0}, 0, 0},
        {GETDEVICEUNITS, {}, 16, 0},
        {CLIP_TO_PATH, {0, 0, 1, 0}, 0, 0},
        {DOWNLOADHEADER, {}, 10, 0},
        {POSTSCRIPT_INJECTION, injection, 0, 0},
        {GET_PS_FEATURESETTING, bytesOf({1}), 8, kEscapeFailed, 0, 0},
        {GET_PS_FEATURESETTING, bytesOf({3}), 20, kEscapeFailed, 1, 0},
        {SPCLPASSTHROUGH2, counted("1 pop", 4), 0, 0},
        {PDLESC_WATERMARKMODE, bytesOf({1, 10, 7}), 0, 0},
        {PDLESC_SETPAGEORIGIN, bytesOf({10, 20}), 0, 0},
        {PDLESC_SETTOTALPHYSICALPAGES, bytesOf({4}), 0, 0},
        {PDLESC_SETTOTALJOBPAGES, bytesOf({4}), 0, 0},
        {PDLESC_SETINSTRUCTIONPAGE, bytesOf({2}), 0, 0},
        {PDLESC_SETREPEAT, bytesOf({2, 3}), 0, 0},
        {PDLESC_SETSHEETVALUE, bytesOf({0, 3}), 0, 0},
        {PDLESC_SETPAGERECT, bytesOf({0, 0, 100, 100}), 0, 0},
        {PDLESC_SETPAGETRANSFORM, std::vector<BYTE>(40, 0), 0, 0},
        {PDLESC_SETSETTINGS, liveCopy(), 0, 0},
    };
    // Without the permission, the PostScript escapes would be turned away before their size checks
    // and the rows would test the wrong refusal.
    permit(true);
    // This has to happen before the first snapshot, or the first row that asks for the permission
    // would fill the kept answer and be reported as a change of the record.
    postScriptEscapesAllowed(pdev);  // the setting's first read is kept in the record
    // An accepted page rectangle resets this field to 0. Starting from 1 lets the comparison catch
    // a short rectangle that got that far.
    pdev->fBracketProcsSent = 1;
    for (const SizeRow& row : rows) {
        SCOPED_TRACE("escape " + std::to_string(row.escape));
        pdev->iIdentifyMode = row.identify;
        // The record is compared as raw bytes. That covers its pointers but not what they point
        // to, so the settings buffer needs a snapshot of its own.
        const std::vector<BYTE> before(reinterpret_cast<BYTE*>(pdev), reinterpret_cast<BYTE*>(pdev) + sizeof(PdlPdev));
        const std::vector<BYTE> settingsBefore = liveCopy();
        if (!row.input.empty()) {
            // Exactly inSize bytes: the buffer ends where the escape must stop reading.
            const ULONG inSize = static_cast<ULONG>(row.input.size()) - 1;
            auto in = std::make_unique<BYTE[]>(inSize);
            std::memcpy(in.get(), row.input.data(), inSize);
            // The output has its full size here, so the missing input byte is the only reason left
            // for a failure.
            auto out = std::make_unique<BYTE[]>(row.output ? row.output : 1);
            // Cleared before each call, so that an error left by an earlier row cannot satisfy the
            // check below.
            SetLastError(0);
            EXPECT_EQ(escape(row.escape, in.get(), inSize, row.output ? out.get() : nullptr, row.output), row.failure);
            EXPECT_EQ(GetLastError(), 0u + ERROR_INVALID_PARAMETER);
            EXPECT_EQ(std::memcmp(before.data(), pdev, sizeof(PdlPdev)), 0) << "the record changed";
            EXPECT_EQ(liveCopy(), settingsBefore) << "the settings changed";
        }
        // Now the input is whole and only the output is cut. The buffer is allocated at the cut
        // size, so writing the full answer would run past its end.
        if (row.output) {
            const ULONG inSize = static_cast<ULONG>(row.input.size());
            auto in = std::make_unique<BYTE[]>(inSize ? inSize : 1);
            if (inSize) std::memcpy(in.get(), row.input.data(), inSize);
            auto out = std::make_unique<BYTE[]>(row.output - 1 ? row.output - 1 : 1);
            SetLastError(0);
            // GET_PS_FEATURESETTING is the case for outputFailure: a short input answers -1, a
            // short output 0.
            EXPECT_EQ(escape(row.escape, inSize ? in.get() : nullptr, inSize, out.get(), row.output - 1),
                      row.outputFailure.value_or(row.failure));
            EXPECT_EQ(GetLastError(), 0u + ERROR_INVALID_PARAMETER);
            EXPECT_EQ(std::memcmp(before.data(), pdev, sizeof(PdlPdev)), 0) << "the record changed";
        }
    }
}

// EPSDATA whose size names one byte more than the input holds, and data
// without a usable bounding box.
TEST_F(GeneratorEscapes, EpsDataThatDoesNotHoldWhatItClaimsIsRefused) {
    permit(true);
    auto draw = reinterpret_cast<PFN_DrvDrawEscape>(table_[kSlotDrawEscape]);
    // The claimed size goes into the header whatever the vector really holds, which lets a case
    // lie about it. The corners are in sixteenths of a device unit, so 1600 stands for 100.
    auto eps = [](const std::string& text, DWORD claimed) {
        std::vector<BYTE> in(sizeof(EPSDATA) + text.size());
        EPSDATA header{claimed, 1, {{0, 0}, {1600, 0}, {0, 1600}}};
        std::memcpy(in.data(), &header, sizeof header);
        std::memcpy(in.data() + sizeof header, text.data(), text.size());
        return in;
    };
    const std::string good = "%%BoundingBox: 0 0 10 10\n";
    const struct {
        std::string text;
        // Added to the true size to give the claimed one; 0 makes an honest claim, and such a case
        // fails for its text alone.
        LONG claimedExtra;
        ULONG given;
    } cases[] = {
        {good, 1, 0},                                 // one byte more than given
        {good, -static_cast<LONG>(good.size()) - 1, 0},  // shorter than its header
        {"%%BoundingBox: 0 0 10", 0, 0},              // a line cut short
        {"%%BoundingBox: (atend)\n", 0, 0},
        {"%%BoundingBox: 5 5 5 10\n", 0, 0},          // no width to scale
        {good, -5, 0},                                // the box's last number lies outside the data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The good line has 25 bytes. An extra of -26 therefore claims one byte less than the
        // EPSDATA header, and -5 leaves only "%%BoundingBox: 0 0 1" inside the claim, although the
        // rest of the line is present in the buffer.
        std::vector<BYTE> in = eps(c.text, static_cast<DWORD>(sizeof(EPSDATA) + c.text.size() + c.claimedExtra));
        auto exact = std::make_unique<BYTE[]>(in.size());
        std::memcpy(exact.get(), in.data(), in.size());
        SetLastError(0);
        EXPECT_EQ(draw(&surface, ENCAPSULATED_POSTSCRIPT, nullptr, nullptr, static_cast<ULONG>(in.size()), exact.get()),
                  c.given);
        EXPECT_EQ(GetLastError(), 0u + ERROR_INVALID_PARAMETER);
    }
    // Size and box are good from here on, so each refusal has a single cause: first the version,
    // answered with 0, then the missing permission, answered with -1.
    std::vector<BYTE> in = eps(good, static_cast<DWORD>(sizeof(EPSDATA) + good.size()));
    reinterpret_cast<EPSDATA*>(in.data())->nVersion = 0x3000;
    EXPECT_EQ(draw(&surface, ENCAPSULATED_POSTSCRIPT, nullptr, nullptr, static_cast<ULONG>(in.size()), in.data()), 0u);
    EXPECT_EQ(GetLastError(), 0u + ERROR_NOT_SUPPORTED) << "a language level the model does not have";
    permit(false);
    EXPECT_EQ(draw(&surface, ENCAPSULATED_POSTSCRIPT, nullptr, nullptr, static_cast<ULONG>(in.size()), in.data()),
              kEscapeFailed);
}

// A settings buffer from outside replaces the live one only when it is this
// record's own kind: its size, driver, model and block offsets.
TEST_F(GeneratorEscapes, ABadSettingsBufferChangesNothing) {
    const std::vector<BYTE> live = liveCopy();
    const ds::PlacedField identity[] = {
        ds::devmodeField("dmSpecVersion"), ds::devmodeField("dmDriverVersion"), ds::devmodeField("dmSize"),
        ds::devmodeField("dmDriverExtra"), ds::devmodeField("iVersion"),        ds::devmodeField("iPrinterIndex"),
        ds::devmodeField("iPublicDevmodeSize"), ds::devmodeField("iNumberOfAddOns"), ds::devmodeField("iOffsetPS"),
        ds::devmodeField("iOffsetSS"),
    };
    for (const ds::PlacedField& f : identity) {
        SCOPED_TRACE(f.name);
        std::vector<BYTE> blob = live;
        // Flipping the lowest bit changes the field whatever its value is, while the buffer keeps
        // its length and its other fields. The refusal can then come only from this field.
        blob[f.offset] ^= 0x01;
        SetLastError(0);
        EXPECT_EQ(escape(PDLESC_SETSETTINGS, blob.data(), static_cast<ULONG>(blob.size())), 0u);
        EXPECT_EQ(GetLastError(), 0u + ERROR_INVALID_PARAMETER);
        EXPECT_EQ(liveCopy(), live);
    }
    // The size has to match exactly: one byte too many is refused just as one too few.
    for (ULONG size : {0u, 1u, static_cast<ULONG>(live.size()) - 1, static_cast<ULONG>(live.size()) + 1}) {
        std::vector<BYTE> blob = live;
        // Keeps at least one byte, so that data() is a real pointer even when the size passed is
        // 0.
        blob.resize(std::max<ULONG>(size, 1));
        EXPECT_EQ(escape(PDLESC_SETSETTINGS, blob.data(), size), 0u) << size;
        EXPECT_EQ(liveCopy(), live);
    }
    // The counterpart to the refusals: a buffer that differs only in an ordinary setting is
    // accepted whole, and the generator's own accessor then reads the new value.
    std::vector<BYTE> blob = live;
    const ds::PlacedField dsc = ds::devmodeField("fDSC");
    const LONG two = 2;
    std::memcpy(blob.data() + dsc.offset, &two, sizeof two);
    EXPECT_EQ(escape(PDLESC_SETSETTINGS, blob.data(), static_cast<ULONG>(blob.size())), 1u);
    EXPECT_EQ(liveCopy(), blob);
    EXPECT_EQ(settings::fDSC(pdev), 2);
}

TEST_F(GeneratorEscapes, TheSettingsCopyFillsAtMostTheBuffer) {
    const ULONG size = escape(PDLESC_GETSETTINGSSIZE);
    ASSERT_EQ(size, pdev->prefix.iSettingsSize);
    // The 16 extra bytes are a guard. They must keep 0xAB, as the escape writes the settings size
    // and not the buffer size.
    std::vector<BYTE> out(size + 16, 0xAB);
    EXPECT_EQ(escape(PDLESC_GETSETTINGS, nullptr, 0, out.data(), static_cast<ULONG>(out.size())), 1u);
    EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + size), liveCopy());
    EXPECT_EQ(std::vector<BYTE>(out.begin() + size, out.end()), std::vector<BYTE>(16, 0xAB));
    // A short buffer is no failure here: it gets the first 10 bytes and the answer is still 1. A
    // caller that needs everything has to ask for the size first.
    std::vector<BYTE> small(10, 0xAB);
    EXPECT_EQ(escape(PDLESC_GETSETTINGS, nullptr, 0, small.data(), 10), 1u);
    EXPECT_EQ(small, std::vector<BYTE>(pdev->prefix.pDevmode, pdev->prefix.pDevmode + 10));
}

TEST_F(GeneratorEscapes, TheCopyCountIsClampedToTheCopyLimit) {
    const LONG limit = pdev->iCopyLimit;
    const struct {
        // Counts are held between 1 and the limit: 0 and -3 become 1, and limit + 1 becomes the
        // limit. The answer is 1 even when the count was changed, so the output is where a caller
        // sees the count in use.
        LONG asked, kept;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {limit, limit}, {limit + 1, limit}, {100000, limit}};
    for (const auto& c : cases) {
        // No case expects -1, so an output that was never written is noticed.
        LONG used = -1;
        EXPECT_EQ(escape(SETCOPYCOUNT, &c.asked, 4, &used, 4), 1u);
        EXPECT_EQ(used, c.kept) << c.asked;
        EXPECT_EQ(pdev->iCopyCount, c.kept);
    }
    EXPECT_EQ(escape(SETCOPYCOUNT, &limit, 4), 1u) << "the output is optional";
}

TEST_F(GeneratorEscapes, PathEscapesNestAndTheOutermostOpensCollection) {
    EXPECT_FALSE(pdlCollectingPath(pdev));
    // Begin answers the new depth and end the depth that is left, so this sequence reads 1, 2, 1,
    // 0. Collection stops only when the depth is back at 0.
    EXPECT_EQ(escape(BEGIN_PATH), 1u);
    EXPECT_TRUE(pdlCollectingPath(pdev));
    EXPECT_EQ(escape(BEGIN_PATH), 2u);
    EXPECT_EQ(escape(END_PATH), 1u);
    EXPECT_TRUE(pdlCollectingPath(pdev));
    EXPECT_EQ(escape(END_PATH), 0u);
    EXPECT_FALSE(pdlCollectingPath(pdev));
    EXPECT_EQ(escape(END_PATH), 0u) << "an end without a begin";
    // Shows that the unmatched end left the depth at 0. Had it dropped to -1, this begin would
    // answer 0 and not open a collection.
    EXPECT_EQ(escape(BEGIN_PATH), 1u);
    EXPECT_TRUE(pdlCollectingPath(pdev));
    const WORD clip[2] = {7, 1};
    EXPECT_EQ(escape(CLIP_TO_PATH, clip, sizeof clip), 0u) << "an unknown mode";
}

TEST_F(GeneratorEscapes, FeatureSettingsAnswerOnlyOnceAnIdentifyModeIsSet) {
    permit(true);
    DWORD feature = 2;
    LONG out[5] = {};
    // The record starts without an identify mode, so even a known feature with ample output is
    // refused.
    EXPECT_EQ(escape(GET_PS_FEATURESETTING, &feature, 4, out, sizeof out), kEscapeFailed);
    pdev->iIdentifyMode = 0;
    EXPECT_EQ(escape(GET_PS_FEATURESETTING, &feature, 4, out, sizeof out), 1u);
    EXPECT_EQ(out[0], 2) << "level 2";
    feature = 3;
    EXPECT_EQ(escape(GET_PS_FEATURESETTING, &feature, 4, out, sizeof out), 1u);
    EXPECT_EQ(std::vector<LONG>(out, out + 5), (std::vector<LONG>{-1, 0, 0, 0, 0}));
    feature = 7;
    EXPECT_EQ(escape(GET_PS_FEATURESETTING, &feature, 4, out, sizeof out), kEscapeFailed);
    // Pairs of the setting and the answer, which number the protocols differently: the answer is
    // one less than the setting, except that setting 0 answers 3.
    const LONG protocols[][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
    feature = 6;
    for (const auto& p : protocols) {
        writeSetting(liveSettings(pdev), settings::k_fOutputProtocol, p[0]);
        // The output needed depends on the feature: 4 bytes do for feature 6, while feature 1
        // takes 8 and feature 3 takes 20.
        EXPECT_EQ(escape(GET_PS_FEATURESETTING, &feature, 4, out, 4), 1u);
        EXPECT_EQ(out[0], p[1]) << "fOutputProtocol " << p[0];
    }
    writeSetting(liveSettings(pdev), settings::k_fDSC, 2);
    feature = 1;
    EXPECT_EQ(escape(GET_PS_FEATURESETTING, &feature, 4, out, 8), 1u);
    EXPECT_EQ(out[0], 1) << "pages are independent";
    EXPECT_EQ(out[1], 0) << "not encapsulated";
}

TEST_F(GeneratorEscapes, APageRectangleOfTheWholePageWithoutTransformIsForgotten) {
    const LONG page[4] = {0, 0, pdev->prefix.pageRect.imageableWidth, pdev->prefix.pageRect.imageableHeight};
    const LONG part[4] = {0, 0, 100, 200};
    EXPECT_EQ(escape(PDLESC_SETPAGERECT, part, sizeof part), 1u);
    EXPECT_EQ(pdev->escapeRectFlags, DWORD{kEscapeRectSet});
    // Pretends the bracket procedures have gone out, so that their reset by the next rectangle can
    // be seen.
    pdev->fBracketProcsSent = 1;
    // Without a transform, a rectangle covering the whole page has nothing to place, so the flags
    // go back to 0 instead of recording it.
    EXPECT_EQ(escape(PDLESC_SETPAGERECT, page, sizeof page), 1u);
    EXPECT_EQ(pdev->escapeRectFlags, 0u);
    EXPECT_EQ(pdev->fBracketProcsSent, 0);

    // The layout is four 8-byte numbers, each a 32-bit fraction followed by a 32-bit whole part,
    // then two 32-bit offsets at 32 and 36. Writing 1 at bytes 4 and 28 therefore gives the
    // identity.
    BYTE transform[40] = {};
    const LONG one = 1;
    std::memcpy(transform + 4, &one, 4);   // a = 1.0
    std::memcpy(transform + 28, &one, 4);  // d = 1.0
    EXPECT_EQ(escape(PDLESC_SETPAGETRANSFORM, transform, sizeof transform), 1u);
    EXPECT_EQ(pdev->fIdentityTransform, 1);
    // An offset alone, here 5 in the first direction, is enough to make the transform count as no
    // identity.
    const LONG shift = 5;
    std::memcpy(transform + 32, &shift, 4);
    EXPECT_EQ(escape(PDLESC_SETPAGETRANSFORM, transform, sizeof transform), 1u);
    EXPECT_EQ(pdev->fIdentityTransform, 0);
    EXPECT_EQ(escape(PDLESC_SETPAGERECT, page, sizeof page), 1u);
    EXPECT_EQ(pdev->escapeRectFlags, DWORD{kEscapeTransformSet | kEscapeRectSet | kEscapeRectIsPage})
        << "kept under a transform";
    // An empty input is a request of its own and clears rectangle and transform together. It
    // differs from the 15 bytes sent by the size test, which are refused.
    EXPECT_EQ(escape(PDLESC_SETPAGERECT), 1u);
    EXPECT_EQ(pdev->escapeRectFlags, 0u) << "no rectangle forgets both";
}

TEST_F(GeneratorEscapes, InjectionsKeepTheirPointAndPage) {
    permit(true);
    // Five bytes for point 101 on page 2: the point is in the low half of the second word and the
    // page in the high half.
    std::vector<BYTE> in = bytesOf({5, 101 | (2u << 16)});
    in.insert(in.end(), {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(escape(POSTSCRIPT_INJECTION, in.data(), static_cast<ULONG>(in.size())), 5u);
    EXPECT_NE(pdev->flags & kJobAppDataPassed, 0u);
    const auto* list = static_cast<const InjectionList*>(pdev->pInjections);
    ASSERT_NE(list, nullptr);
    std::string seen;
    bool failed = false;
    // The callback appends the text and, through the comma operator, answers true.
    list->emit(101, 1, [&](std::string_view t) { return seen += t, true; }, &failed);
    EXPECT_EQ(seen, "") << "not its page";
    EXPECT_TRUE(list->emit(101, 2, [&](std::string_view t) { return seen += t, true; }, &failed));
    EXPECT_EQ(seen, "hello");
    // Six bytes now follow a head that still says 5. Data beyond the count is refused as well, not
    // only data that falls short of it.
    in.push_back('!');
    EXPECT_EQ(escape(POSTSCRIPT_INJECTION, in.data(), static_cast<ULONG>(in.size())), 0u) << "a count that lies";

    // The write sink: what is written while it is pushed becomes point 15.
    FilterStage* mark = pdlPushInjectionSink(pdev);
    // A push that failed leaves the mark on top, so this has to be checked before anything is
    // written.
    ASSERT_TRUE(pdlPushed(pdev, mark));
    const char text[] = "/SuppliedFont findfont pop\n";
    EXPECT_TRUE(pdlTopWrite(pdev, reinterpret_cast<const BYTE*>(text), sizeof text - 1));
    EXPECT_TRUE(pdlPopFilters(pdev, mark));
    seen.clear();
    // The sink files its text under page 0, and a request for page 1 still finds it, whereas the
    // text filed for page 2 above stayed back when page 1 was asked for.
    EXPECT_TRUE(list->emit(15, 1, [&](std::string_view t) { return seen += t, true; }, &failed));
    EXPECT_EQ(seen, text);
}

TEST_F(GeneratorEscapes, TheDriverQueryGetsTheEscapeAsItCame) {
    struct Seen {
        LONG kind = 0;
        ULONG escape = 0, inSize = 0;
    };
    // Static because the callback is a plain function pointer: its lambda can capture nothing and
    // could not reach an ordinary local variable.
    static Seen seen;
    host_.host().pfnDriverQuery = [](ds::HostObject*, void*, BYTE*, LONG kind, void* block, LONG) noexcept -> LONG {
        // Mirrors the block that the generator hands to the callback. The order and types of the
        // fields must stay in step with it, or the checks would read the wrong values.
        struct Record {
            ULONG escape, inSize;
            PVOID in;
            ULONG outSize;
            PVOID out;
            LONG result;
        };
        auto* r = static_cast<Record*>(block);
        seen = {kind, r->escape, r->inSize};
        // The escape answers with this field and not with the callback's return value: the test
        // sees 7 although the callback returns 1.
        if (kind == 3) r->result = 7;
        return 1;
    };
    const char in[3] = {1, 2, 3};
    EXPECT_EQ(escape(PDLESC_DRIVERQUERY, in, sizeof in), 7u);
    EXPECT_EQ(seen.kind, 3);
    EXPECT_EQ(seen.escape, 30001u);
    EXPECT_EQ(seen.inSize, 3u);
    host_.host().pfnDriverQuery = nullptr;
    EXPECT_EQ(escape(PDLESC_DRIVERQUERY, in, sizeof in), 1u) << "nobody answers";
}

TEST_F(GeneratorEscapes, ThePageOriginEndsWithTheLevelsThatHeldIt) {
    const LONG origin[2] = {300, 400};
    EXPECT_EQ(escape(PDLESC_SETPAGEORIGIN, origin, sizeof origin), 1u);
    EXPECT_EQ(pdev->pageOrigin.fActive, 1);
    EXPECT_EQ(escape(PDLESC_SETPAGEORIGIN, origin, sizeof origin), 0u);
    // Flushing the fonts ends the levels that held the translation. If the record still kept the
    // origin, the repeated escape below would answer 0 and the drawing would stay untranslated.
    pdlFlushFonts(pdev);
    EXPECT_EQ(pdev->pageOrigin.fActive, 0);
    EXPECT_EQ(pdev->pageOrigin.x, 0);
    EXPECT_EQ(escape(PDLESC_SETPAGEORIGIN, origin, sizeof origin), 1u) << "translated again";
}

// Everything the record writes while the capture is pushed.
class Capture {
public:
    // The stage is given the address of text, so the object must stay where it is while the stage
    // is pushed.
    explicit Capture(PdlPdev* pdev) : pdev_(pdev) {
        const FilterCallback sink{[](void* user, PdlPdev*, const BYTE* bytes, DWORD count) noexcept {
                                      static_cast<std::string*>(user)->append(reinterpret_cast<const char*>(bytes), count);
                                  },
                                  &text};
        mark_ = pdlPushFilter(pdev, kFilterCallbackSink, &sink);
    }
    // A Capture is local to a test body, so this runs before TearDown disables the PDEV it pops
    // from.
    ~Capture() { pdlPopFilters(pdev_, mark_); }
    // Leaves text empty, so the next call returns only what was written since this one.
    std::string take() { return std::exchange(text, {}); }
    std::string text;

private:
    PdlPdev* pdev_;
    FilterStage* mark_;
};

TEST_F(GeneratorEscapes, TransparentWatermarksPaintWithThePatternOverThePagesColourSpace) {
    const ds::PlacedField dmColor = ds::devmodeField("dmColor");
    // Monochrome wins over the colour model: model 1 gives DeviceRGB in colour but DeviceGray in
    // monochrome. Model 0 gives DeviceGray even in colour.
    const struct {
        SHORT colour;
        LONG model;
        const char* space;
    } cases[] = {
        {DMCOLOR_MONOCHROME, 1, "[/Pattern /DeviceGray] setcolorspace\n"},
        {DMCOLOR_COLOR, 0, "[/Pattern /DeviceGray] setcolorspace\n"},
        {DMCOLOR_COLOR, 1, "[/Pattern /DeviceRGB] setcolorspace\n"},
        {DMCOLOR_COLOR, 3, "[/Pattern colspABC] setcolorspace\n"},
    };
    Capture out(pdev);
    // Output before the first page follows the job header: it goes first, so
    // that what each escape writes is read alone.
    ASSERT_TRUE(pdlSendDocumentSetup(pdev));
    // Throws the job header away, so that the exact comparisons below see the escapes' own output.
    out.take();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        std::memcpy(pdev->prefix.pDevmode + dmColor.offset, &c.colour, sizeof c.colour);
        writeSetting(liveSettings(pdev), settings::k_iColourModel, c.model);
        // The three values are the switch, the outline width in 1/300 inch and the drawing mode.
        // Mode 7 gets the transparent pattern, while 13 below draws opaquely.
        const LONG on[3] = {1, 30, 7}, off[3] = {0, 0, 0};
        ASSERT_EQ(escape(PDLESC_WATERMARKMODE, on, sizeof on), 1u);
        const std::string text = out.take();
        // The pattern resource itself lives in the module's resources (seen through GDI).
        EXPECT_EQ(text.rfind("gs\n", 0), 0u) << text;
        // Only the beginning and the end of the output are compared, as the pattern's definition
        // may stand between them.
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.space)), c.space);
        EXPECT_EQ(pdev->pGraphicsState->fWatermarkTransparent, 1);
        // The width is scaled to the device: at 600 dots per inch, 30 would become 60.
        EXPECT_EQ(pdev->pGraphicsState->iWatermarkOutlineWidth, 30 * pdev->iResolution / 300);
        const COLORREF grey = RGB(128, 128, 128);
        EXPECT_TRUE(pdlSetColor(pdev, &grey));
        EXPECT_NE(out.take().find(" mypattern setcolor\n"), std::string::npos) << "the name the resource defines";
        ASSERT_EQ(escape(PDLESC_WATERMARKMODE, off, sizeof off), 1u);
        // This closes the "gs" that switching on wrote. Without the pair, the pattern's colour
        // space would last into the drawing that follows.
        EXPECT_EQ(out.take(), "gr\n");
        EXPECT_EQ(pdev->pGraphicsState->fWatermarkTransparent, 0);
    }
    const LONG opaque[3] = {1, 0, 13};
    ASSERT_EQ(escape(PDLESC_WATERMARKMODE, opaque, sizeof opaque), 1u);
    EXPECT_EQ(out.take(), "gs\n") << "R2_COPYPEN draws as it is";
    // In an application's own PostScript job the escape writes nothing and works through
    // kJobPageOutputClosed instead: off clears the flag and on sets it.
    pdev->flags |= kJobAppPostScript;
    const LONG off[3] = {0, 0, 0};
    ASSERT_EQ(escape(PDLESC_WATERMARKMODE, off, sizeof off), 1u);
    EXPECT_EQ(out.take(), "") << "the application's job is its own";
    EXPECT_EQ(pdev->flags & kJobPageOutputClosed, 0u);
    ASSERT_EQ(escape(PDLESC_WATERMARKMODE, opaque, sizeof opaque), 1u);
    EXPECT_NE(pdev->flags & kJobPageOutputClosed, 0u);
}

TEST_F(GeneratorEscapes, APlayedPagesPassThroughRunsInItsPlaceOnTheSheet) {
    permit(true);
    // The bracket around pass-through data belongs to playback; the same escape with kJfPlain
    // further down is written without it.
    pdev->prefix.iPdevJfMode = kJfPlayback;
    BYTE transform[40] = {};
    const DWORD half = 0x80000000u;
    const LONG minusOne = -1, dx = 100, dy = 200;
    std::memcpy(transform, &half, 4);           // a = 0.5
    // The whole part is rounded down and the fraction is always added, so -0.5 is stored as -1
    // plus 0x80000000 / 2^32.
    std::memcpy(transform + 24, &half, 4);      // d = -0.5: fraction 0.5 of -1
    std::memcpy(transform + 28, &minusOne, 4);
    std::memcpy(transform + 32, &dx, 4);
    std::memcpy(transform + 36, &dy, 4);
    // Left, top, right and bottom. The clip in the expected text is written as width, height,
    // left, top, which makes this 100 200 10 20.
    const LONG rect[4] = {10, 20, 110, 220};
    ASSERT_EQ(escape(PDLESC_SETPAGETRANSFORM, transform, sizeof transform), 1u);
    ASSERT_EQ(escape(PDLESC_SETPAGERECT, rect, sizeof rect), 1u);
    ASSERT_TRUE(pdlSendDocumentSetup(pdev));
    Capture out(pdev);
    const std::vector<BYTE> data = counted("1 pop");
    ASSERT_EQ(escape(PASSTHROUGH, data.data(), static_cast<ULONG>(data.size())), 5u);
    // Sent a second time so that the check further down can show that both calls share one set of
    // procedures.
    ASSERT_EQ(escape(PASSTHROUGH, data.data(), static_cast<ULONG>(data.size())), 5u);
    const std::string text = out.take();
    // In the expected matrix, d appears as its magnitude 0.5 followed by neg, so the split of -1
    // and a fraction does not reach the PostScript.
    const size_t procs = text.find("/_tlvxPT_START {gs initmatrix ");
    ASSERT_NE(procs, std::string::npos) << text;
    EXPECT_NE(text.find("initclip n 100 200 10 20 CB\n n 0 0 M\n[0 2147483648 _cv64 0 0 _cv64 0 0 _cv64 "
                        "0 2147483648 _cv64 neg 100 200] concat\n} bind def\n/_tlvxPT_END {gr} bind def\n",
                        procs),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("/_tlvxPT_START", procs + 1), std::string::npos) << "the procedures are written once";
    // The line break before the name tells a call from the definition, whose name has a slash in
    // front. The procedures must come before the first call, and the data between start and end.
    const size_t first = text.find("\n_tlvxPT_START\n"), end = text.find("\n_tlvxPT_END\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(procs, first);
    EXPECT_LT(text.find("1 pop", first), end);
    EXPECT_EQ(pdev->fBracketProcsSent, 1);

    // The rectangle is the same as before, yet the procedures are sent again: the reset does not
    // depend on a changed value.
    ASSERT_EQ(escape(PDLESC_SETPAGERECT, rect, sizeof rect), 1u);
    EXPECT_EQ(pdev->fBracketProcsSent, 0) << "a new rectangle sends them again";
    pdev->prefix.iPdevJfMode = kJfPlain;
    ASSERT_EQ(escape(PASSTHROUGH, data.data(), static_cast<ULONG>(data.size())), 5u);
    EXPECT_EQ(out.take().find("_tlvxPT"), std::string::npos) << "a direct print has no bracket";

    // Special pass-through data counts in points up from the rectangle's bottom.
    pdev->fSpecialPassThrough = 1;
    // The origin moves down to the bottom edge, 200 + 200 = 400 in device units. The axis is then
    // turned upwards, and the scale goes from device units to points by resolution / 72.
    ASSERT_TRUE(pdlWriteBracketProcs(pdev));
    EXPECT_NE(out.take().find(" 100 200 200 add] concat\n1 -1 scale\n" + std::to_string(pdev->iResolution) +
                              " 72 div dup scale\n} bind def\n"),
              std::string::npos);
    EXPECT_EQ(pdev->fSpecialPassThrough, 1) << "set aside only while the procedures are written";
}

// EPS output holds one page: once it is closed, a later page's pass-through
// and EPS are taken and written nowhere, as that page's drawing is not;
// the application's own PostScript job keeps its data.
TEST_F(GeneratorEscapes, AClosedPageOutputTakesTheApplicationsDataAndWritesNone) {
    permit(true);
    auto draw = reinterpret_cast<PFN_DrvDrawEscape>(table_[kSlotDrawEscape]);
    const std::string box = "%%BoundingBox: 0 0 10 10\n1 pop\n";
    std::vector<BYTE> eps(sizeof(EPSDATA) + box.size());
    const EPSDATA header{static_cast<DWORD>(eps.size()), 1, {{0, 0}, {1600, 0}, {0, 1600}}};
    std::memcpy(eps.data(), &header, sizeof header);
    std::memcpy(eps.data() + sizeof header, box.data(), box.size());
    ASSERT_TRUE(pdlSendDocumentSetup(pdev));
    Capture out(pdev);
    const std::vector<BYTE> data = counted("1 pop");
    // Both calls below still answer as if they had written, 5 bytes and 1, so the application does
    // not take the muted page for an error.
    pdev->flags |= kJobPageOutputClosed;
    EXPECT_EQ(escape(PASSTHROUGH, data.data(), static_cast<ULONG>(data.size())), 5u);
    EXPECT_EQ(draw(&surface, ENCAPSULATED_POSTSCRIPT, nullptr, nullptr, static_cast<ULONG>(eps.size()), eps.data()), 1u);
    EXPECT_EQ(out.take(), "");
    // With this flag added, the closed output no longer holds back the application's data; only
    // the driver's own drawing stays muted.
    pdev->flags |= kJobAppPostScript;
    EXPECT_EQ(escape(PASSTHROUGH, data.data(), static_cast<ULONG>(data.size())), 5u);
    EXPECT_NE(out.take().find("1 pop"), std::string::npos) << "the application's own job";
}

TEST_F(GeneratorEscapes, ThePlayersCountersReachTheSystemSettings) {
    auto stored = [&](INT id) { return readStoredSetting(liveSettings(pdev), id); };
    const LONG total = 12;
    EXPECT_EQ(escape(PDLESC_SETTOTALPHYSICALPAGES, &total, 4), 1u);
    EXPECT_EQ(pdev->iTotalPhysicalPages, 12);
    EXPECT_EQ(stored(3110), 12);
    // An instruction page does not count as a job page. The number 5 is set aside while iJobPage
    // is 0 and restored when the instruction value returns to 0, after which -1 marks that nothing
    // is set aside.
    pdev->iJobPage = 5;
    const LONG instruction = 2, none = 0;
    EXPECT_EQ(escape(PDLESC_SETINSTRUCTIONPAGE, &instruction, 4), 1u);
    EXPECT_EQ(pdev->iJobPage, 0);
    EXPECT_EQ(stored(3107), 2);
    EXPECT_EQ(escape(PDLESC_SETINSTRUCTIONPAGE, &none, 4), 1u);
    EXPECT_EQ(pdev->iJobPage, 5) << "the job page comes back";
    EXPECT_EQ(pdev->iSavedJobPage, -1);
    EXPECT_EQ(stored(3111), 5);
    EXPECT_EQ(escape(PDLESC_GETPAGECOUNT), 5u);
    const LONG repeat[2] = {3, 9};
    EXPECT_EQ(escape(PDLESC_SETREPEAT, repeat, sizeof repeat), 1u);
    // The first value goes to setting 3108 and the second to 3111, the setting that held the job
    // page 5 a moment ago.
    EXPECT_EQ(stored(3108), 3);
    EXPECT_EQ(stored(3111), 9);
    // The first value selects what is set: 0 reaches setting 3114 and 1 reaches 3115. Any other
    // selector, like 2 here, is refused with 0.
    const LONG copy[2] = {0, 4}, blank[2] = {1, 1}, other[2] = {2, 1};
    EXPECT_EQ(escape(PDLESC_SETSHEETVALUE, copy, sizeof copy), 1u);
    EXPECT_EQ(stored(3114), 4);
    EXPECT_EQ(escape(PDLESC_SETSHEETVALUE, blank, sizeof blank), 1u);
    EXPECT_EQ(stored(3115), 1);
    EXPECT_EQ(escape(PDLESC_SETSHEETVALUE, other, sizeof other), 0u);
}

TEST_F(GeneratorEscapes, ThePadFlushWritesItsBytesAndThePageDeviceQueryArmsFirst) {
    {
        Capture out(pdev);
        escape(PDLESC_PADFLUSH);
        // Three bytes, 123 blanks and two line ends make 128 bytes. The per cent sign turns the
        // blanks into a PostScript comment, so they pad the output without drawing anything.
        EXPECT_EQ(out.take(), "\r\n%" + std::string(123, ' ') + "\n\n");
    }
    EXPECT_EQ(pdev->flags2 & kPagePageDeviceQueryArmed, 0u);
    EXPECT_EQ(escape(PDLESC_PAGEDEVICEQUERY), 1u);
    EXPECT_NE(pdev->flags2 & kPagePageDeviceQueryArmed, 0u);
}

struct BoxCase {
    std::string data;
    std::optional<EpsBoundingBox> box;
};

TEST(EpsBoundingBox, TheFirstWellFormedLineCounts) {
    // Decimals after the fifth are dropped, so 4.1234567 reads as 4.12345. Ten digits spoil a line
    // while nine are accepted, a missing fourth number is not taken from the next line, and "8x"
    // spoils its line. The last line needs no line end.
    const BoxCase cases[] = {
        {"%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 612 792\n", EpsBoundingBox{0, 0, 612, 792}},
        {"%%BoundingBox: (atend)\nx\n%%BoundingBox: 1 2 3 4\r\n", EpsBoundingBox{1, 2, 3, 4}},
        {"%%BoundingBox:\t-10.5 -3 4.1234567 .5", EpsBoundingBox{-10.5, -3, 4.12345, 0.5}},
        {"%%BoundingBox: 1 2 3\n%%BoundingBox: 5 6 7 8x\n", std::nullopt},
        {"%%BoundingBox: 1 2 3 -\n", std::nullopt},
        {"%%BoundingBox: 1 2 3", std::nullopt},
        {"%%BoundingBox: 0 0 1234567890 1\n%%BoundingBox: 0 0 123456789 1\n", EpsBoundingBox{0, 0, 123456789, 1}},
        {"%%BoundingBox", std::nullopt},
        {"", std::nullopt},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.data);
        // The span carries the exact length, so the reader has to stop there and cannot rely on a
        // terminator.
        std::optional<EpsBoundingBox> box = findEpsBoundingBox(
            std::span<const BYTE>(reinterpret_cast<const BYTE*>(c.data.data()), c.data.size()));
        ASSERT_EQ(box.has_value(), c.box.has_value());
        // When no box is expected and none was found, there is nothing left to compare.
        if (!box) continue;
        EXPECT_NEAR(box->llx, c.box->llx, 1e-9);
        EXPECT_NEAR(box->lly, c.box->lly, 1e-9);
        EXPECT_NEAR(box->urx, c.box->urx, 1e-9);
        EXPECT_NEAR(box->ury, c.box->ury, 1e-9);
    }
}

}  // namespace
}  // namespace pscore::escapes
