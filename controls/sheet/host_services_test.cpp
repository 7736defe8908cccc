// The host-service layer: model-addressed slots get the HostObject asked
// anew and the current copy; a missing table or slot answers its default.
#include <controlstest/sheet_fixture.h>

#include <gtest/gtest.h>

namespace uic {
namespace {

using ds::ServicesSlot;

// What the last fake slot received. Table slots are plain function pointers that cannot capture
// anything, so the record is a global.
struct Seen {
    const ds::HostObject* host = nullptr;
    BYTE* settings = nullptr;
    LONG value = 0;
};
// Overwritten as a whole by each recording slot, so a test has to check it before it makes the
// next call.
Seen seen;

LONG modelSlot(const ds::HostObject* host, BYTE* settings) noexcept {
    seen = {host, settings, 0};
    return 18;
}
// Answers one more than its argument, so a 9 that comes back as 10 shows that both the argument
// and the answer got through.
LONG availableSlot(const ds::HostObject* host, BYTE* settings, LONG value) noexcept {
    seen = {host, settings, value};
    return value + 1;
}
// Its answer is 1 only if the second settings copy arrived; the first copy and the last argument
// go into the record.
LONG evalSlot(const ds::HostObject* host, const ds::RuleProgram*, BYTE* first, BYTE* second, LONG caller) noexcept {
    seen = {host, first, caller};
    return second != nullptr ? 1 : 0;
}
// Borrows the record's fields: the event lands in settings and the callback in value. The 56
// appears only if a session was passed.
LONG eventSlot(void* session, UINT_PTR window, void* event) noexcept {
    seen = {nullptr, static_cast<BYTE*>(event), static_cast<LONG>(window)};
    return session ? 56 : 0;
}
LONG sessionCount = 0;
void setCountSlot(void*, LONG count) noexcept { sessionCount = count; }

TEST(HostServices, ModelSlotsAskTheHostObjectAnewAndPassTheCurrentCopy) {
    test::FixtureSheet sheet(64);
    PageData* d = sheet.data();
    // Any distinct address will do as the HostObject, because the fake slots only record it and
    // never look inside.
    const auto* host = reinterpret_cast<const ds::HostObject*>(&sheet);
    sheet.session().host = host;
    auto table = test::fixtureServices();
    table.slots[static_cast<int>(ServicesSlot::piGetScale)] = reinterpret_cast<void*>(&modelSlot);
    table.slots[static_cast<int>(ServicesSlot::piIsPaperAvailable)] = reinterpret_cast<void*>(&availableSlot);
    table.slots[static_cast<int>(ServicesSlot::dsEvalRule)] = reinterpret_cast<void*>(&evalSlot);
    table.slots[static_cast<int>(ServicesSlot::piItemEvent)] = reinterpret_cast<void*>(&eventSlot);
    table.slots[static_cast<int>(ServicesSlot::piSetSheetPageCount)] = reinterpret_cast<void*>(&setCountSlot);
    d->services = &table;

    EXPECT_EQ(scale(d), 18);
    EXPECT_EQ(seen.host, host);
    EXPECT_EQ(seen.settings, currentCopy(d));
    EXPECT_EQ(isPaperAvailable(d, 9), 10);
    EXPECT_EQ(seen.value, 9);
    EXPECT_EQ(evalRule(d, nullptr), 1);
    EXPECT_EQ(seen.settings, currentCopy(d));
    // One ask each for scale, isPaperAvailable and evalRule.
    EXPECT_EQ(sheet.session().hostAsks, 3) << "asked for each call";
    // Refused before the table is read; availableSlot would otherwise run without its third
    // argument.
    EXPECT_EQ(modelValue(d, ServicesSlot::piIsPaperAvailable), 0) << "not a plain model value";
    EXPECT_EQ(rotation(d), 0) << "a slot the table lacks";
    int event = 0;
    EXPECT_EQ(raiseItemEvent(d, &event), 56);
    EXPECT_EQ(seen.value, 0) << "the page-window argument";
    setSheetPageCount(d, 4);
    EXPECT_EQ(sessionCount, 4);
    EXPECT_EQ(settingsSize(d), 64u);
}

TEST(HostServices, WithoutATableEverySlotAnswersItsDefault) {
    test::FixtureSheet sheet(64);
    PageData* d = sheet.data();
    d->services = nullptr;
    EXPECT_EQ(hostObject(d), nullptr);
    // The one default here that is 1; the next line shows that the caller's 5 is not used when the
    // slot is missing.
    EXPECT_EQ(queryFeature(d, 1, nullptr), 1) << "slot 9 counts as there";
    EXPECT_EQ(queryFeatureOption(d, 1, 5), 0);
    EXPECT_EQ(evalRule(d, nullptr), 0);
    EXPECT_EQ(isPortrait(d), 0);
    EXPECT_EQ(moduleFileName(d, 0), nullptr);
    EXPECT_EQ(printerDataInt(d, u"p", u"Popup", 7), 7);
    EXPECT_EQ(pageList(d), nullptr);
    EXPECT_EQ(conditionMessages(d, 2), nullptr);
    EXPECT_EQ(settingsSize(d), 0u);
    EXPECT_EQ(raiseItemEvent(d, nullptr), 0);
    // A setter has no answer to compare, so the check is that the call returns without a table.
    setSheetResult(d, 1);
    EXPECT_EQ(hostObject(nullptr), nullptr);
    EXPECT_EQ(queryFeature(nullptr, 1, nullptr), 1);
}

}  // namespace
}  // namespace uic
