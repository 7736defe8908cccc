// Checks of the interface entry points shared by the in-process tests and
// the tests of the loaded DORVAXU module: each takes the entry points it
// calls, a printer of one model and that model's index.
#pragma once

#include "settings/bytes.h"
#include "settings/field_layout.h"
#include "devmode/devmode_entry.h"
#include "settings/model.h"
#include <win/devmode.h>
#include <win/errors.h>
#include <win/spooler.h>
#include <dx/text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ds::test {

using ConvertFn = PFN_DrvConvertDevMode;
using CapabilitiesFn = PFN_DrvDeviceCapabilities;

using QueryFn = BOOL (*)(DEVQUERYPRINT_INFO*) noexcept;

struct Entries {
    ConvertFn convert;
    CapabilitiesFn capabilitiesEntry;

    // DrvDeviceCapabilities as the spooler calls it: a writable name, the
    // answer read as the signed count it is.
    LONG capabilities(HANDLE printer, LPCWSTR name, WORD index, void* output, const DEVMODEW* devmode) const {
        std::u16string writable = name ? name : u"";
        return static_cast<LONG>(
            capabilitiesEntry(printer, name ? writable.data() : nullptr, index, output, const_cast<DEVMODEW*>(devmode)));
    }
    QueryFn query;
};

// DrvConvertDevMode as the spooler calls it: a writable name, the input
// passed on unchanged.
inline BOOL callConvert(const Entries& e, LPCWSTR printer, const DEVMODEW* input, DEVMODEW* output, LONG* size,
                        DWORD mode) {
    std::u16string name = printer ? printer : u"";
    return e.convert(printer ? name.data() : nullptr, const_cast<DEVMODEW*>(input), output, size, mode);
}

inline LONG privateInt(const std::vector<BYTE>& dm, PlacedField f) { return loadAt<LONG>(dm.data(), f.offset); }
inline void setPrivateInt(std::vector<BYTE>& dm, PlacedField f, LONG v) { storeAt<LONG>(dm.data(), f.offset, v); }
inline std::u16string privateName(const std::vector<BYTE>& dm) {
    const PlacedField f = devmodeField("szDeviceName");
    std::u16string s(f.size / 2, u'\0');
    std::memcpy(s.data(), dm.data() + f.offset, f.size);
    return s.substr(0, s.find(u'\0'));
}
inline DEVMODEW& publicOf(std::vector<BYTE>& dm) { return *reinterpret_cast<DEVMODEW*>(dm.data()); }

// The printer's DEVMODE from the driver defaults, of the size the size query answers.
inline std::vector<BYTE> driverDefaults(const Entries& e, LPCWSTR printer) {
    LONG size = 0;
    SetLastError(0);
    EXPECT_EQ(callConvert(e, printer, nullptr, nullptr, &size, CDM_DRIVER_DEFAULT), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    if (size < static_cast<LONG>(sizeof(DEVMODEW)) || size > 0x10000) {
        ADD_FAILURE() << "size " << size;
        return {};
    }
    std::vector<BYTE> dm(static_cast<std::size_t>(size), 0xcc);
    LONG given = size;
    EXPECT_EQ(callConvert(e, printer, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), &given, CDM_DRIVER_DEFAULT), 1);
    EXPECT_EQ(given, size);
    return dm;
}

// CDM_CONVERT of `input` (null: none) into a DEVMODE of the defaults' size.
inline std::vector<BYTE> converted(const Entries& e, LPCWSTR printer, const void* input, std::size_t size) {
    std::vector<BYTE> out(size + 16, 0xcc);
    LONG given = static_cast<LONG>(size);
    EXPECT_EQ(callConvert(e, printer, static_cast<const DEVMODEW*>(input), reinterpret_cast<DEVMODEW*>(out.data()), &given,
                        CDM_CONVERT), 1);
    EXPECT_EQ(given, static_cast<LONG>(size));
    EXPECT_EQ(out[size], 0xcc) << "nothing written past the DEVMODE";
    out.resize(size);
    return out;
}

// A DEVMODE of this driver for the model: its header and private identity.
inline void expectOwnDevmode(const std::vector<BYTE>& dm, INT model) {
    ASSERT_GE(dm.size(), sizeof(DEVMODEW));
    const DEVMODEW& pub = *reinterpret_cast<const DEVMODEW*>(dm.data());
    EXPECT_EQ(pub.dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(pub.dmSize + pub.dmDriverExtra, dm.size());
    EXPECT_EQ(privateInt(dm, devmodeField("iPrinterIndex")), model);
    EXPECT_EQ(privateName(dm), std::u16string(kModelTable.rows[model].name));
}

// Every DEVMODE an application may hand in converts into this driver's.
inline void checkConversions(const Entries& e, LPCWSTR printer, INT model) {
    const std::vector<BYTE> defaults = driverDefaults(e, printer);
    ASSERT_FALSE(defaults.empty());
    expectOwnDevmode(defaults, model);
    const std::size_t size = defaults.size();

    // No input: the printer's current DEVMODE.
    expectOwnDevmode(converted(e, printer, nullptr, size), model);

    // A public-only DEVMODE of the current version.
    DEVMODEW app{};
    app.dmSpecVersion = DM_SPECVERSION;
    app.dmSize = sizeof app;
    app.dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE;
    app.dmOrientation = DMORIENT_LANDSCAPE;
    app.dmCopies = 5;
    app.dmPaperSize = DMPAPER_A4;
    std::vector<BYTE> out = converted(e, printer, &app, size);
    expectOwnDevmode(out, model);
    EXPECT_EQ(publicOf(out).dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(publicOf(out).dmCopies, 5);
    EXPECT_EQ(publicOf(out).dmPaperSize, DMPAPER_A4);
    // A merged paper adds its flags: size, length, width and form name.
    EXPECT_EQ(publicOf(out).dmFields, reinterpret_cast<const DEVMODEW*>(defaults.data())->dmFields | 0x1000e);

    // An earlier, shorter DEVMODE: fields past its dmSize are never read.
    std::vector<BYTE> old(sizeof(DEVMODEW), 0);
    DEVMODEW& o = publicOf(old);
    o.dmSpecVersion = 0x320;
    o.dmSize = offsetof(DEVMODEW, dmFormName);
    o.dmFields = DM_ORIENTATION | DM_COPIES | DM_FORMNAME;
    o.dmOrientation = DMORIENT_LANDSCAPE;
    o.dmCopies = 5000;
    std::fill(old.begin() + o.dmSize, old.end(), 0xee);
    out = converted(e, printer, old.data(), size);
    expectOwnDevmode(out, model);
    EXPECT_EQ(publicOf(out).dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(publicOf(out).dmCopies, 999);
    EXPECT_EQ(publicOf(out).dmPaperSize, reinterpret_cast<const DEVMODEW*>(defaults.data())->dmPaperSize);

    // Another driver's DEVMODE: its public choices, never its private part.
    std::vector<BYTE> foreign(sizeof(DEVMODEW) + 64, 0x5a);
    DEVMODEW& f = publicOf(foreign);
    std::memset(&f, 0, sizeof f);
    std::u16string other = u"Another printer";
    std::copy(other.begin(), other.end(), f.dmDeviceName);
    f.dmSpecVersion = DM_SPECVERSION;
    f.dmDriverVersion = 0x0123;
    f.dmSize = sizeof f;
    f.dmDriverExtra = 64;
    f.dmFields = DM_COPIES | DM_PAPERSIZE | DM_DEFAULTSOURCE;
    f.dmCopies = 0;
    f.dmPaperSize = 999;
    f.dmDefaultSource = 0x7fff;
    out = converted(e, printer, foreign.data(), size);
    expectOwnDevmode(out, model);
    EXPECT_EQ(publicOf(out).dmCopies, 1);
    EXPECT_EQ(publicOf(out).dmPaperSize, reinterpret_cast<const DEVMODEW*>(defaults.data())->dmPaperSize);
    const LONG bins = e.capabilities(nullptr, printer, DC_BINS, nullptr, nullptr);
    ASSERT_GT(bins, 0);
    std::vector<WORD> ids(static_cast<std::size_t>(bins));
    ASSERT_EQ(e.capabilities(nullptr, printer, DC_BINS, ids.data(), nullptr), bins);
    EXPECT_NE(std::find(ids.begin(), ids.end(), publicOf(out).dmDefaultSource), ids.end()) << "an offered tray";

    // This driver's own DEVMODE with a private choice and forged block
    // offsets: the choice survives, the offsets are the driver's.
    std::vector<BYTE> own = defaults;
    setPrivateInt(own, devmodeField("iMultiImage"), 2);
    setPrivateInt(own, devmodeField("iOffsetPS"), 0x7ff0);
    setPrivateInt(own, devmodeField("iOffsetSS"), 0x7ff8);
    publicOf(own).dmOrientation = DMORIENT_LANDSCAPE;
    out = converted(e, printer, own.data(), size);
    expectOwnDevmode(out, model);
    EXPECT_EQ(privateInt(out, devmodeField("iMultiImage")), 2);
    EXPECT_EQ(privateInt(out, devmodeField("iOffsetPS")), privateInt(defaults, devmodeField("iOffsetPS")));
    EXPECT_EQ(privateInt(out, devmodeField("iOffsetSS")), privateInt(defaults, devmodeField("iOffsetSS")));
    EXPECT_EQ(publicOf(out).dmOrientation, DMORIENT_LANDSCAPE);

    // An output too small for the private part gets the public part whole.
    std::vector<BYTE> small(size, 0xcc);
    LONG given = static_cast<LONG>(size - 1);
    EXPECT_EQ(callConvert(e, printer, nullptr, reinterpret_cast<DEVMODEW*>(small.data()), &given, CDM_CONVERT), 1);
    EXPECT_EQ(given, static_cast<LONG>(sizeof(DEVMODEW)));
    EXPECT_EQ(publicOf(small).dmDriverExtra, 0);
    EXPECT_EQ(small[sizeof(DEVMODEW)], 0xcc);
}

inline void checkJobQuery(const Entries& e, HANDLE printer, std::vector<BYTE> devmode) {
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer, nullptr, nullptr, 0, 0};
    EXPECT_EQ(e.query(&info), 0) << "no DEVMODE";
    info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    EXPECT_EQ(e.query(&info), 1);
    info.hPrinter = nullptr;
    EXPECT_EQ(e.query(&info), 1) << "the DEVMODE names the model";
    publicOf(devmode).dmDriverExtra = 0;
    EXPECT_EQ(e.query(&info), 0) << "a public-only DEVMODE names no model";
}

// Bytes of one entry a capability writes; 0 for a value.
inline std::size_t entryBytes(WORD index) {
    switch (index) {
    case DC_PAPERS: case DC_BINS: return 2;
    case DC_PAPERSIZE: case DC_ENUMRESOLUTIONS: return 8;
    case DC_BINNAMES: return 48;
    case DC_PERSONALITY: return 64;
    case DC_FILEDEPENDENCIES: case DC_PAPERNAMES: case DC_DATATYPE_PRODUCED: case DC_MEDIAREADY: return 128;
    case DC_NUP: return 4;
    default: return 0;
    }
}

// For every index the count asked with no output is the number of entries
// written into one, and nothing is written past them.
inline void checkCapabilityCounts(const Entries& e, HANDLE handle, LPCWSTR printer, const DEVMODEW* devmode) {
    constexpr BYTE kUnwritten = 0xcd;
    std::vector<BYTE> out(0x10000);
    for (WORD index = 0; index <= 35; ++index) {
        SCOPED_TRACE(index);
        std::fill(out.begin(), out.end(), kUnwritten);
        const LONG count = e.capabilities(handle, printer, index, nullptr, devmode);
        EXPECT_EQ(e.capabilities(handle, printer, index, out.data(), devmode), count);
        const std::size_t entry = entryBytes(index);
        if (entry == 0 || count <= 0) continue;
        const std::size_t end = static_cast<std::size_t>(count) * entry;
        EXPECT_TRUE(std::any_of(out.begin() + static_cast<long>(end - entry), out.begin() + static_cast<long>(end),
                                [](BYTE v) { return v != kUnwritten; }));
        EXPECT_EQ(out[end], kUnwritten);
    }
}

}  // namespace ds::test
