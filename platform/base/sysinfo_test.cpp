/*
 * Checks what the process reports about its system: Windows version, locale and interface
 * language, computer and user names, message texts, environment variables and debug output. The
 * answers come from process-wide settings that the dx setters override and environment variables
 * can choose, so a test that changes one puts it back before it ends. Where a variable is read
 * through a reset, the order is to set the variable, reset, then query. The wide and ANSI forms
 * are often checked side by side, with the ANSI results depending on the current code page.
 */
#include "win/sysinfo.h"
#include "dx/debug_text.h"

#include "dx/text.h"
#include "win/errors.h"
#include "win/memory.h"
#include "win/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(Version, DefaultsToXp) {
    dx::resetWindowsVersion();
    // The skip comes after the reset, so an override left by another test is gone in either case.
    if (std::getenv("DORVAX_WINVER")) GTEST_SKIP() << "the environment chooses the version";
    // The low byte is the major version 5, the next byte the minor version 1, and the high word
    // 0x0a28 is build 2600.
    EXPECT_EQ(GetVersion(), 0x0a280105u);
    OSVERSIONINFOEXW info{};
    // The size tells the call which structure it was handed, so it must be set first; here it asks
    // for the extended fields such as wProductType.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
}

TEST(Version, SettableAndChecksTheStructureSize) {
    dx::setWindowsVersion(5, 0, 2195, u"Service Pack 4");
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 4");
    OSVERSIONINFOEXA narrow{};
    narrow.dwOSVersionInfoSize = sizeof narrow;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&narrow)));
    EXPECT_STREQ(narrow.szCSDVersion, "Service Pack 4");
    // The setter was given the service pack only as text, yet the number 4 comes back in its own
    // field.
    EXPECT_EQ(narrow.wServicePackMajor, 4);
    EXPECT_EQ(GetVersion() & 0xffff, 0x0005u);
    // 100 bytes match no version structure, as the service pack text alone takes 256 bytes in the
    // wide form.
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    dx::resetWindowsVersion();
}

TEST(Version, StandsForTheNinetyFiveLineAndForASystemWithoutTheQuery) {
    dx::setWindowsVersion(4, 10, 1998, u"", VER_PLATFORM_WIN32_WINDOWS);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
    EXPECT_EQ(info.dwMinorVersion, 10u);
    // This switch stops GetVersionEx in both forms but leaves GetVersion answering; 4.10 reads
    // there as 0x0a04, with the minor version in the higher byte.
    dx::setVersionQueryFails(true);
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
    OSVERSIONINFOA narrow{};
    narrow.dwOSVersionInfoSize = sizeof narrow;
    EXPECT_FALSE(GetVersionExA(&narrow));
    EXPECT_EQ(GetVersion() & 0xffff, 0x0a04u) << "the plain query still answers";
    dx::setWindowsVersion(5, 0, 2195, u"");
    EXPECT_FALSE(GetVersionExW(&info)) << "a version set keeps the query failing";
    // The reset clears the failing query as well as the version, which setting a version alone
    // does not.
    dx::resetWindowsVersion();
    EXPECT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
}

// Sets an environment variable (unsets it for nullptr) for the length of a
// test.
class ScopedVariable {
public:
    // The old value is copied before the variable changes, because the pointer from getenv may not
    // survive setenv or unsetenv.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores the variable only. Settings already derived from it stay until the matching dx
    // reset is called.
    ~ScopedVariable() {
        if (saved_) setenv(name_, saved_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Kept as a bare pointer, so the name must outlive the object; the tests pass string literals.
    const char* name_;
    // Empty when the variable was not set, which differs from set to an empty string: the
    // destructor unsets it in the first case.
    std::optional<std::string> saved_;
};

TEST(Version, ChosenByTheEnvironment) {
    {
        ScopedVariable winver("DORVAX_WINVER", "5.0");
        // The reset must follow the variable, or a version set earlier could still answer.
        dx::resetWindowsVersion();
        OSVERSIONINFOW info{};
        info.dwOSVersionInfoSize = sizeof info;
        ASSERT_TRUE(GetVersionExW(&info));
        EXPECT_EQ(info.dwMajorVersion, 5u);
        EXPECT_EQ(info.dwMinorVersion, 0u);
        // The variable gives no build number; 5.0 brings its own, 2195.
        EXPECT_EQ(info.dwBuildNumber, 2195u);
    }
    {
        ScopedVariable winver("DORVAX_WINVER", "4.0");
        dx::resetWindowsVersion();
        EXPECT_EQ(GetVersion() & 0xffff, 0x0004u);
    }
    // Runs after both scopes have restored the variable, so later tests do not inherit 4.0.
    dx::resetWindowsVersion();
}

// GetVersion's high bit is set on the 95 line and clear on NT.
TEST(Version, TheHighBitTellsThe95LineFromNt) {
    dx::setWindowsVersion(4, 10, 2222, u"", VER_PLATFORM_WIN32_WINDOWS);
    // The mask keeps the high bit and the two version bytes and drops the build bits, which this
    // test does not look at. Version 4.10 gives 0x0a04 below the high bit.
    EXPECT_EQ(GetVersion() & 0x8000ffffu, 0x80000a04u);
    dx::setWindowsVersion(5, 1, 2600, u"Service Pack 3");
    EXPECT_EQ(GetVersion() & 0x8000ffffu, 0x0105u);
    dx::resetWindowsVersion();
}

TEST(Locale, ChosenByTheEnvironment) {
    {
        // Hexadecimal with 0x and plain decimal are both understood; 1031 below is 0x407. Text
        // that is no number falls back to 0x409.
        ScopedVariable lcid("DORVAX_LCID", "0x40c");
        dx::resetLocale();
        EXPECT_EQ(GetUserDefaultLCID(), 0x40cu);
    }
    {
        ScopedVariable lcid("DORVAX_LCID", "1031");
        dx::resetLocale();
        EXPECT_EQ(GetUserDefaultLCID(), 1031u);
    }
    {
        ScopedVariable lcid("DORVAX_LCID", "nonsense");
        dx::resetLocale();
        EXPECT_EQ(GetUserDefaultLCID(), 0x409u);
    }
    dx::resetLocale();
}

// The interface speaks the language of the user's Linux locale (the first
// of LC_ALL, LC_MESSAGES and LANG set) until a locale or a language is
// chosen; the user's locale leaves the machine's locale as it is.
TEST(Locale, TheInterfaceSpeaksTheLanguageOfTheUsersLocale) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        LANGID expected;
    };
    // The country does not matter: Spanish of Spain, Mexico or Argentina gives 0x0c0a. The
    // language must be the whole part before "_" or ".", so "est_EE" is not taken for "es". An
    // empty variable counts as unset and the next one is asked, whereas "C" in LC_ALL is a real
    // choice and hides the Spanish values behind it.
    const Case cases[] = {
        {nullptr, nullptr, "es_ES.UTF-8", 0x0c0a},
        {nullptr, nullptr, "es_MX", 0x0c0a},
        {nullptr, nullptr, "es", 0x0c0a},
        {nullptr, nullptr, "es.UTF-8", 0x0c0a},
        {nullptr, nullptr, "C.UTF-8", 0x0409},
        {nullptr, nullptr, "en_GB.UTF-8", 0x0409},
        {nullptr, nullptr, "est_EE", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
        {nullptr, "es_ES.UTF-8", "en_US.UTF-8", 0x0c0a},
        {"C", "es_ES.UTF-8", "es_ES.UTF-8", 0x0409},
        {"", "", "es_AR.UTF-8", 0x0c0a},
    };
    // A DORVAX_LCID from outside would count as a chosen locale and hide the language under test.
    ScopedVariable noLocale("DORVAX_LCID", nullptr);
    dx::resetLocale();
    for (const Case& c : cases) {
        // The locale is reset once before the loop, not in each round, so the interface language
        // has to follow these variables at the time of the query. They are restored at the end of
        // each round.
        ScopedVariable all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected);
        EXPECT_EQ(GetSystemDefaultUILanguage(), c.expected);
        // The number formats and the like stay with the machine's locale even while the interface
        // speaks Spanish.
        EXPECT_EQ(GetUserDefaultLCID(), 0x409u);
    }
    ScopedVariable all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "es_ES.UTF-8");
    dx::setLocale(0x407);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x407) << "a chosen locale speaks its language";
    dx::resetLocale();
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0c0a);
    // The locale was reset just above, so this shows a chosen language winning over the user's
    // LANG. Resetting it brings LANG back into force.
    dx::setInterfaceLanguage(0x0409);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409) << "a chosen language wins";
    dx::resetInterfaceLanguage();
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0c0a);
}

// Returns a locale item as a string, or "<fail>" when the query returns 0. The returned count
// includes the terminator, hence n - 1.
std::u16string localeText(LCID lcid, LCTYPE type) {
    WCHAR buffer[64];
    int n = GetLocaleInfoW(lcid, type, buffer, 64);
    return n > 0 ? std::u16string(buffer, static_cast<size_t>(n - 1)) : u"<fail>";
}

// Items are text even when they look like numbers: LOCALE_ILANGUAGE is four lower-case hexadecimal
// digits with a leading zero, such as "040c". LOCALE_ICOUNTRY tells 0x1009 from 0x409 with "2"
// against "1".
TEST(Locale, ItemsOfTheKnownLocales) {
    struct Case {
        LCID lcid;
        LCTYPE type;
        const WCHAR* expected;
    } cases[] = {
        {0x409, LOCALE_SDECIMAL, u"."},           {0x409, LOCALE_STHOUSAND, u","},
        {0x409, LOCALE_IMEASURE, u"1"},           {0x409, LOCALE_SISO639LANGNAME, u"en"},
        {0x409, LOCALE_SISO3166CTRYNAME, u"US"},  {0x409, LOCALE_SENGLANGUAGE, u"English"},
        {0x409, LOCALE_SABBREVLANGNAME, u"ENU"},  {0x409, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
        {0x409, LOCALE_ILANGUAGE, u"0409"},       {0x407, LOCALE_SDECIMAL, u","},
        {0x407, LOCALE_IMEASURE, u"0"},           {0x40c, LOCALE_ILANGUAGE, u"040c"},
        {0x40c, LOCALE_STHOUSAND, u"\u00a0"},     {0x419, LOCALE_IDEFAULTANSICODEPAGE, u"1251"},
        {0x809, LOCALE_SISO3166CTRYNAME, u"GB"},  {0x409, LOCALE_ICOUNTRY, u"1"},
        {0x1009, LOCALE_ICOUNTRY, u"2"},          {0x407, LOCALE_ICOUNTRY, u"49"},
        {0x816, LOCALE_ICOUNTRY, u"351"},
    };
    for (const Case& c : cases) EXPECT_EQ(localeText(c.lcid, c.type), c.expected) << std::hex << c.lcid << " " << c.type;
}

TEST(Locale, NumbersSizeQueriesAndErrors) {
    DWORD number = 0;
    // With LOCALE_RETURN_NUMBER the buffer receives a DWORD, but its size and the result are still
    // counted in WCHARs, so both are 2.
    EXPECT_EQ(GetLocaleInfoW(0x409, LOCALE_IMEASURE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 2);
    EXPECT_EQ(number, 1u);
    EXPECT_EQ(GetLocaleInfoW(0x407, LOCALE_ILANGUAGE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&number), 2), 2);
    // The digits "0407" are read as hexadecimal; as decimal the number would be 407.
    EXPECT_EQ(number, 0x407u);
    // A size of 0 asks for the room needed: seven letters of "English" and the terminator.
    EXPECT_EQ(GetLocaleInfoW(0x409, LOCALE_SENGLANGUAGE, nullptr, 0), 8);
    WCHAR small[3];
    EXPECT_EQ(GetLocaleInfoW(0x409, LOCALE_SENGLANGUAGE, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The decimal separator is not a number, so asking for one is an error in the flags, not in
    // the buffer.
    EXPECT_EQ(GetLocaleInfoW(0x409, LOCALE_SDECIMAL | LOCALE_RETURN_NUMBER, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoW(0x1234, LOCALE_SDECIMAL, small, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Locale, OneSettingForUserSystemAndInterface) {
    // One call changes the user, system and interface answers together, and LOCALE_USER_DEFAULT
    // and LOCALE_SYSTEM_DEFAULT resolve to the same locale.
    dx::setLocale(0x407);
    EXPECT_EQ(GetUserDefaultLCID(), 0x407u);
    EXPECT_EQ(GetSystemDefaultLCID(), 0x407u);
    EXPECT_EQ(GetUserDefaultLangID(), 0x407);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x407);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x407);
    EXPECT_EQ(GetSystemDefaultUILanguage(), 0x407);
    EXPECT_EQ(localeText(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"de");
    EXPECT_EQ(localeText(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), u",");
    dx::resetLocale();
    // After the reset the environment may choose a locale, so the default can be checked only
    // without it.
    if (!std::getenv("DORVAX_LCID")) {
        EXPECT_EQ(GetUserDefaultLCID(), 0x409u);
    }
}

TEST(Names, ComputerNameSizeRules) {
    dx::setComputerName(u"PRINTHOST");
    DWORD size = 0;
    EXPECT_FALSE(GetComputerNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    // On failure the size includes the terminator, 9 + 1; on success, below, it is the 9
    // characters alone. A caller must not treat the two numbers alike.
    EXPECT_EQ(size, 10u);
    WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 1];
    size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(std::u16string(buffer), u"PRINTHOST");
    char narrow[16];
    size = sizeof narrow;
    ASSERT_TRUE(GetComputerNameA(narrow, &size));
    EXPECT_STREQ(narrow, "PRINTHOST");
    dx::resetNames();
    size = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(std::u16string(buffer), u"DORVAX-PC");
}

TEST(Names, UserNameSizeRules) {
    dx::setUserName(u"alice");
    DWORD size = 3;
    WCHAR buffer[UNLEN + 1];
    EXPECT_FALSE(GetUserNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Differs from the computer name in two ways: the error is ERROR_INSUFFICIENT_BUFFER, and the
    // size includes the terminator on success too.
    EXPECT_EQ(size, 6u);
    size = UNLEN + 1;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    EXPECT_EQ(size, 6u);  // counts the terminator
    EXPECT_EQ(std::u16string(buffer), u"alice");
    char narrow[8];
    size = sizeof narrow;
    ASSERT_TRUE(GetUserNameA(narrow, &size));
    EXPECT_STREQ(narrow, "alice");
    dx::resetNames();
    size = UNLEN + 1;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    // The name after a reset is not fixed, so the test asks only for more than a terminator.
    EXPECT_GT(size, 1u);
}

// Fetches the system text for an error number, or "<fail>". The count returned by FormatMessageW
// leaves out the terminator, so it is the string length as it stands.
std::u16string systemText(DWORD id, DWORD flags = 0) {
    WCHAR buffer[512];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | flags, nullptr, id, 0, buffer, 512, nullptr);
    return n ? std::u16string(buffer, n) : u"<fail>";
}

TEST(FormatMessage, SystemTexts) {
    EXPECT_EQ(systemText(ERROR_FILE_NOT_FOUND), u"The system cannot find the file specified.\r\n");
    EXPECT_EQ(systemText(ERROR_ACCESS_DENIED), u"Access is denied.\r\n");
    EXPECT_EQ(systemText(ERROR_INSUFFICIENT_BUFFER), u"The data area passed to a system call is too small.\r\n");
    // This text holds an insert and no arguments are passed, so the flag is needed to leave %1 in
    // place.
    EXPECT_EQ(systemText(ERROR_BAD_EXE_FORMAT, FORMAT_MESSAGE_IGNORE_INSERTS), u"%1 is not a valid Win32 application.\r\n");
    // The width mask drops the message's own line breaks: the closing \r\n turns into a blank.
    EXPECT_EQ(systemText(ERROR_ACCESS_DENIED, FORMAT_MESSAGE_MAX_WIDTH_MASK), u"Access is denied. ");
    EXPECT_EQ(systemText(0x7777), u"<fail>");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    WCHAR buffer[64];
    // Number 5 is ERROR_ACCESS_DENIED, which has a text above, so the failure comes from asking
    // for language 0x407. The helper passes language 0.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 5, 0x407, buffer, 64, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
}

// Covers numbers whose exact wording does not matter, only that a lookup succeeds. Inserts are
// ignored because some texts may contain them.
TEST(FormatMessage, EveryErrorNumberHasAText) {
    const DWORD numbers[] = {ERROR_SUCCESS, ERROR_INVALID_FUNCTION, ERROR_PATH_NOT_FOUND, ERROR_INVALID_HANDLE,
                             ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY, ERROR_NOT_SUPPORTED, ERROR_INVALID_PARAMETER,
                             ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_CANCELLED, ERROR_PRINT_CANCELLED,
                             ERROR_BAD_DRIVER_LEVEL, ERROR_INVALID_PRINTER_NAME, ERROR_PRINTER_NOT_FOUND,
                             ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_ENVVAR_NOT_FOUND, ERROR_NO_UNICODE_TRANSLATION,
                             ERROR_DISCARDED, ERROR_NOT_LOCKED, ERROR_BUFFER_OVERFLOW, WAIT_TIMEOUT};
    for (DWORD id : numbers) EXPECT_NE(systemText(id, FORMAT_MESSAGE_IGNORE_INSERTS), u"<fail>") << id;
}

TEST(FormatMessage, AllocatesWithLocalAlloc) {
    LPWSTR text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, ERROR_INVALID_HANDLE, 0,
                             reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    ASSERT_EQ(n, 24u);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"The handle is invalid.\r\n");
    // 24 characters and the terminator make 25 WCHARs; LocalSize counts bytes. The caller owns the
    // block and must release it with LocalFree, which returns null on success.
    EXPECT_GE(LocalSize(text), 25 * sizeof(WCHAR));
    EXPECT_EQ(LocalFree(text), nullptr);
}

// Passes variable arguments on the way a C caller would. The arguments must match the inserts in
// number and type, as nothing checks them. Returns the length without the terminator, or 0 on
// failure.
DWORD formatString(WCHAR* out, DWORD size, const WCHAR* templ, ...) {
    va_list args;
    va_start(args, templ);
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_STRING, templ, 0, 0, out, size, &args);
    va_end(args);
    return n;
}

TEST(FormatMessage, InsertsAndEscapes) {
    WCHAR out[128];
    ASSERT_EQ(formatString(out, 128, u"%2 then %1", u"one", u"two"), 12u);
    EXPECT_EQ(std::u16string(out), u"two then one");
    // The part between exclamation marks is a printf format: 42 is padded to five places and 255
    // printed in hexadecimal. S in the wide call takes a narrow string.
    ASSERT_NE(formatString(out, 128, u"[%1!5d!|%2!x!|%3!S!]", 42, 255, "ansi"), 0u);
    EXPECT_EQ(std::u16string(out), u"[   42|ff|ansi]");
    // %n and %t become a line break and a tab, %% and %! the bare signs, and %0 ends the message,
    // so the rest of the template is dropped.
    ASSERT_NE(formatString(out, 128, u"a%nb%tc%%d%!%0 ignored"), 0u);
    EXPECT_EQ(std::u16string(out), u"a\r\nb\tc%d!");
    // "too long" needs nine places with its terminator and gets five.
    EXPECT_EQ(formatString(out, 5, u"%1", u"too long"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    const DWORD_PTR array[] = {reinterpret_cast<DWORD_PTR>(u"x"), 7};
    // With the array flag the arguments come from DWORD_PTR elements, pointers and numbers alike,
    // and the va_list type is a cast only.
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, u"%1=%2!u!", 0, 0, out, 128,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(array))),
              0u);
    EXPECT_EQ(std::u16string(out), u"x=7");
    // An insert with no argument list at all is refused rather than left as text; only the ignore
    // flag keeps it.
    EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_STRING, u"%1", 0, 0, out, 128, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(FormatMessage, IgnoredInsertsAndLineWidths) {
    WCHAR out[128];
    // The format after the insert stays untouched too, and the null argument list is accepted.
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, u"%1!d! and %2", 0, 0, out, 128, nullptr), 0u);
    EXPECT_EQ(std::u16string(out), u"%1!d! and %2");
    // The low bits of the flags give the line width, here 12. "one two three" would take 13, so
    // the line breaks before "three"; "three four" takes 10 and "five" no longer fits.
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | 12, u"one two three four five", 0, 0, out, 128, nullptr), 0u);
    EXPECT_EQ(std::u16string(out), u"one two\r\nthree four\r\nfive");
    // The line break in the source becomes a blank, while %n remains a real break.
    ASSERT_NE(FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_MAX_WIDTH_MASK, u"a\r\nb%nc", 0, 0, out, 128, nullptr), 0u);
    EXPECT_EQ(std::u16string(out), u"a b\r\nc");
}

TEST(FormatMessage, AnsiForm) {
    char out[128];
    // 0xe9 is a single byte in code page 1252, so "<caf\xe9>" counts six. Both the template and
    // the string inserts are narrow in this form.
    const DWORD_PTR array[] = {reinterpret_cast<DWORD_PTR>("caf\xe9")};
    ASSERT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "<%1>", 0, 0, out, 128,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(array))),
              6u);
    EXPECT_STREQ(out, "<caf\xe9>");
    ASSERT_NE(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, out, 128, nullptr), 0u);
    EXPECT_STREQ(out, "The system cannot find the file specified.\r\n");
}

// Under code page 932 the ANSI forms carry two-byte characters both ways:
// 0x93 0xFA 0x96 0x7B is two characters in four bytes.
TEST(AnsiForms, CarryTwoByteCharacters) {
    ASSERT_TRUE(dx::setAnsiCodePage(932));
    ASSERT_TRUE(SetEnvironmentVariableW(u"DorvaxWideVar", u"\u65e5\u672c"));
    char narrow[16] = {};
    // The count is in bytes: two characters give 4, not 2. The formatted texts below add two
    // brackets and give 6.
    EXPECT_EQ(GetEnvironmentVariableA("DorvaxWideVar", narrow, 16), 4u);
    EXPECT_STREQ(narrow, "\x93\xFA\x96\x7B");
    char out[32] = {};
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "<\x93\xFA\x96\x7B>", 0, 0, out, 32, nullptr), 6u);
    EXPECT_STREQ(out, "<\x93\xFA\x96\x7B>");
    const DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>("\x93\xFA\x96\x7B")};
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "[%1]", 0, 0, out, 32,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts))),
              6u);
    EXPECT_STREQ(out, "[\x93\xFA\x96\x7B]");
    SetEnvironmentVariableW(u"DorvaxWideVar", nullptr);
    // The code page is process-wide, and other tests here read 0xe9 as a 1252 character.
    dx::setAnsiCodePage(1252);
}

TEST(Environment, GetSetExpand) {
    ASSERT_TRUE(SetEnvironmentVariableW(u"DorvaxTestVar", u"value\u00e9"));
    WCHAR buffer[32];
    EXPECT_EQ(GetEnvironmentVariableW(u"DORVAXTESTVAR", buffer, 32), 6u);  // names ignore case
    EXPECT_EQ(std::u16string(buffer), u"value\u00e9");
    // When the buffer is too small the result includes the terminator, 6 + 1, whereas success
    // returns 6. A result not below the buffer size therefore means nothing usable was delivered.
    EXPECT_EQ(GetEnvironmentVariableW(u"DorvaxTestVar", buffer, 3), 7u);  // the size needed
    char narrow[16];
    EXPECT_EQ(GetEnvironmentVariableA("dorvaxtestvar", narrow, 16), 6u);
    EXPECT_STREQ(narrow, "value\xe9");

    // An unknown name keeps its percent signs and so does a lone one. The result is 28 characters,
    // and this call counts the terminator on success as well, giving 29.
    EXPECT_EQ(ExpandEnvironmentStringsW(u"[%DorvaxTestVar%|%NoSuchDorvaxVar%|%]", buffer, 32), 29u);
    EXPECT_EQ(std::u16string(buffer), u"[value\u00e9|%NoSuchDorvaxVar%|%]");
    EXPECT_EQ(ExpandEnvironmentStringsW(u"%DorvaxTestVar%", nullptr, 0), 7u);

    // A null value removes the variable, again found without regard to case.
    ASSERT_TRUE(SetEnvironmentVariableW(u"DORVAXTESTVAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"DorvaxTestVar", buffer, 32), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    // "=" separates name from value in the environment, so it cannot be part of a name.
    EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));
}

TEST(DebugOutput, ToStandardErrorOnlyWhenAskedFor) {
    const char* saved = std::getenv("DORVAX_DEBUG");
    // The value is copied into keep because the getenv pointer may not survive the changes below;
    // saved itself then serves only to tell set from unset.
    std::string keep = saved ? saved : "";
    unsetenv("DORVAX_DEBUG");
    testing::internal::CaptureStderr();
    OutputDebugStringW(u"hidden\r\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Set after output has already been hidden once, so the choice may not be fixed by the first
    // call.
    setenv("DORVAX_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    OutputDebugStringW(u"ASSERT upmcbk 7\r\n");
    OutputDebugStringA("caf\xe9\r\n");
    OutputDebugStringW(nullptr);
    // The null string adds nothing, and the 1252 byte 0xe9 arrives as the two UTF-8 bytes c3 a9.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ASSERT upmcbk 7\r\ncaf\xc3\xa9\r\n");
    if (saved) setenv("DORVAX_DEBUG", keep.c_str(), 1);
    else unsetenv("DORVAX_DEBUG");
}

// A listener hears every piece of debug text, DORVAX_DEBUG set or not, and
// hears nothing once it is taken away.
TEST(DebugOutput, TheListenerHearsEveryLineInProcess) {
    std::u16string heard;
    // The setter hands back the previous listener. The new one refers to the local string heard,
    // so it has to be replaced before this test returns.
    auto before = dx::setDebugTextListener([&](std::u16string_view text) { heard += text; });
    const char* saved = std::getenv("DORVAX_DEBUG");
    std::string keep = saved ? saved : "";
    // The empty flag stands for an unset variable. In both rounds the listener hears the same
    // text, while standard error gets it only in the second.
    for (const char* flag : {"", "1"}) {
        if (*flag) setenv("DORVAX_DEBUG", flag, 1);
        else unsetenv("DORVAX_DEBUG");
        heard.clear();
        testing::internal::CaptureStderr();
        OutputDebugStringW(u"wide line\n");
        OutputDebugStringA("caf\xe9\n");
        OutputDebugStringW(nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(heard, u"wide line\ncaf\u00e9\n") << flag;
        EXPECT_EQ(err, *flag ? "wide line\ncaf\xc3\xa9\n" : "") << flag;
    }
    // The variable is still "1" from the last round, so the line sent afterwards can reach
    // standard error; what counts is that heard stays empty.
    dx::setDebugTextListener(before);
    heard.clear();
    OutputDebugStringW(u"after\n");
    EXPECT_EQ(heard, u"");
    if (saved) setenv("DORVAX_DEBUG", keep.c_str(), 1);
    else unsetenv("DORVAX_DEBUG");
}

}  // namespace
