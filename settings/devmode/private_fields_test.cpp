#include "devmode/private_fields.h"

#include "settings/field_layout.h"
#include "settings/merge.h"
#include "settingstest/devmode_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace ds {
namespace {

constexpr DWORD kFirstPrivate = devmodeField("iOrientation").offset;

PlacedField fieldNamed(const char* name) { return layout_detail::find(kDevmodeLayout, name); }

bool isText(PrivateRule r) {
    return r == PrivateRule::PjlText || r == PrivateRule::PjlLine || r == PrivateRule::WideName ||
           r == PrivateRule::WidePath;
}

// Every private setting has its rule, in layout order: a new field cannot
// be taken over unchecked.
TEST(PrivateFieldsTest, EveryPrivateSettingHasOneRule) {
    std::vector<std::string> fields, ruled;
    for (const PlacedField& f : kDevmodeLayout)
        if (f.offset >= kFirstPrivate) fields.emplace_back(f.name);
    for (const PrivateFieldRule& r : privateFieldRules()) ruled.emplace_back(r.name);
    EXPECT_EQ(ruled, fields);
}

// The model's own defaults are values of their rules: validation keeps them.
TEST(PrivateFieldsTest, DefaultsOfEveryModelAreKept) {
    for (INT model = 0; model < 20; ++model) {
        test::DefaultsHost h(model);
        auto buffer = h.copy();
        const auto before = buffer;
        validatePrivateFields(h.host(), h.viewOf(buffer));
        for (std::size_t i = 0; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], before[i]) << "model " << model << " byte " << i;
    }
}

// A buffer every rule accepts: validating it again changes nothing, and
// every text ends inside its field with only the bytes its use allows.
void expectValid(test::DefaultsHost& h, std::vector<BYTE>& buffer, const std::string& what) {
    auto again = buffer;
    validatePrivateFields(h.host(), h.viewOf(again));
    EXPECT_EQ(again, buffer) << what;
    for (const PrivateFieldRule& r : privateFieldRules()) {
        const PlacedField f = fieldNamed(r.name);
        if (!isText(r.rule)) continue;
        const bool wide = r.rule == PrivateRule::WideName || r.rule == PrivateRule::WidePath;
        const BYTE* at = buffer.data() + f.offset;
        EXPECT_EQ(at[f.size - 1], 0) << what << " " << r.name;
        if (wide) {
            EXPECT_EQ(at[f.size - 2], 0) << what << " " << r.name;
        }
        for (DWORD i = 0; !wide && i < f.size && at[i]; ++i) {
            EXPECT_GE(at[i], r.rule == PrivateRule::PjlLine ? '\n' : ' ') << what << " " << r.name;
            if (r.rule == PrivateRule::PjlText) {
                EXPECT_NE(at[i], '"') << what << " " << r.name;
            }
        }
    }
}

// Each integer setting at the extremes of its type takes a value of its
// rule; a text without its terminator is cut inside its field.
TEST(PrivateFieldsTest, ExtremesAreMended) {
    test::DefaultsHost h(3);
    for (LONG extreme : {INT_MIN, INT_MIN + 1, -1, 0x7fff, 0x8000, 0xffff, INT_MAX}) {
        auto buffer = h.copy();
        for (const PrivateFieldRule& r : privateFieldRules()) {
            const PlacedField f = fieldNamed(r.name);
            if (isText(r.rule)) std::memset(buffer.data() + f.offset, 0x7f & extreme ? 'A' : 0x01, f.size);
            else
                for (DWORD i = 0; i + 4 <= f.size; i += 4) std::memcpy(buffer.data() + f.offset + i, &extreme, 4);
        }
        validatePrivateFields(h.host(), h.viewOf(buffer));
        expectValid(h, buffer, "extreme " + std::to_string(extreme));
        const SettingsView v = h.viewOf(buffer);
        EXPECT_GE(v.read32(devmodeCode("iRedLevel")), -100);
        EXPECT_LE(v.read32(devmodeCode("iRedLevel")), 100);
        EXPECT_LE(v.read32(devmodeCode("iPaperOutput")), 13);
        EXPECT_EQ(v.read32(devmodeCode("lpmcb")), 0);
    }
}

// An application's DEVMODE of this model whose private part is random
// bytes behind a right header: the merge leaves a buffer every rule accepts.
TEST(PrivateFieldsTest, RandomPrivatePartsMergeIntoValidSettings) {
    test::DefaultsHost h(7);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        auto made = h.copy();
        for (DWORD i = kFirstPrivate; i < h.host().iPrinterBlockOffset; ++i) made[i] = static_cast<BYTE>(random());
        std::vector<BYTE> devmode(made.begin(), made.begin() + h.host().iPrinterBlockOffset);
        auto dest = h.copy();
        mergeDevmode(h.host(), h.viewOf(dest), devmode.data());
        expectValid(h, dest, "seed " + std::to_string(seed));
    }
}

}  // namespace
}  // namespace ds
