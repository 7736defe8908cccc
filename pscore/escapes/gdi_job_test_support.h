// Jobs printed through GDI in the tests: a private setting of a printer DC
// changed through the settings escapes, and a document into the machine's
// output folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <pscore/private_escapes.h>
#include <settings/field_layout.h>
#include <win/errors.h>
#include <win/gdi.h>

namespace pscore::testing {

inline void setPrivateSetting(HDC dc, const ds::PlacedField& field, LONG value) {
    const int size = ExtEscape(dc, PDLESC_GETSETTINGSSIZE, 0, nullptr, 0, nullptr);
    ASSERT_GT(size, 0);
    std::vector<char> settings(static_cast<std::size_t>(size));
    ASSERT_EQ(ExtEscape(dc, PDLESC_GETSETTINGS, 0, nullptr, size, settings.data()), 1);
    std::memcpy(settings.data() + field.offset, &value, std::min<std::size_t>(field.size, sizeof value));
    ASSERT_EQ(ExtEscape(dc, PDLESC_SETSETTINGS, size, settings.data(), 0, nullptr), 1);
}

// A document titled title into C:\OUTPUT\file.
inline void startDocInto(HDC dc, const char16_t* file, const char16_t* title) {
    const std::u16string path = std::u16string(u"C:\\OUTPUT\\") + file;
    DOCINFOW doc{sizeof(DOCINFOW), title, path.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0) << GetLastError();
}

}  // namespace pscore::testing
