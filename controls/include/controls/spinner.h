// The spinner: two stacked arrow buttons keeping a number (value, range,
// step, decimals) and the buddy edit that shows it, driven by the private
// messages below. Numbers with decimals are scaled integers written with the
// user's decimal separator.
#pragma once

#include <win/types.h>
#include <win/user_messages.h>

namespace uic {

inline constexpr UINT SPM_SETVALUEANDRANGE = WM_USER + 0;  // wParam value, lParam 0 or MAKELONG(min, max)
inline constexpr UINT SPM_GETRANGE = WM_USER + 1;
inline constexpr UINT SPM_GETVALUE = WM_USER + 2;
inline constexpr UINT SPM_SETVALUE = WM_USER + 4;  // wParam value, lParam nonzero: rewrite the buddy
inline constexpr UINT SPM_GETDECIMALS = WM_USER + 5;
inline constexpr UINT SPM_GETDEFERRED = WM_USER + 6;
inline constexpr UINT SPM_SETDEFERRED = WM_USER + 7;
inline constexpr UINT SPM_GETLOADED = WM_USER + 8;
inline constexpr UINT SPM_SETLOADED = WM_USER + 9;
inline constexpr UINT SPM_SETDECIMALS = WM_USER + 10;
inline constexpr UINT SPM_GETFORMATTEDENTRY = WM_USER + 11;
inline constexpr UINT SPM_GETUPDOWN = WM_USER + 12;
inline constexpr UINT SPM_GETSTEP = WM_USER + 13;
inline constexpr UINT SPM_SETSTEP = WM_USER + 14;
inline constexpr UINT SPM_SETRANGE = WM_USER + 15;  // wParam min, lParam max (32-bit each)
inline constexpr UINT SPM_GETMIN = WM_USER + 16;
inline constexpr UINT SPM_GETMAX = WM_USER + 17;

// Window style bit: the buddy keeps a formatted number while the user
// types (clear: it only refuses what is no number).
inline constexpr DWORD kSpinnerFormattedEntry = 0x0002;

inline constexpr char16_t kSpinnerSuffix[] = u"_Spinner";

// The spinner class for a module under its class prefix: the class's own
// GetClassInfoW answer when it exists, else the new atom (0 on failure).
BOOL registerSpinnerClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;
BOOL unregisterSpinnerClass(HINSTANCE module, LPCWSTR classPrefix) noexcept;

// --- Number text --------------------------------------------------------------
// Decimals 1-3 scale the value (v stands for v / 10^d); any other count
// shows a plain integer. The separator is read from the profile's "Intl"
// section at every call, so a regional change takes effect at once.
inline constexpr int kNumberTextLength = 64;
struct DecimalSeparator {
    WCHAR text[10];
    int length;
};
DecimalSeparator currentDecimalSeparator() noexcept;
int scaledDecimals(LONG decimals) noexcept;
// out holds kNumberTextLength characters.
void formatSignedNumber(LONG value, LONG decimals, const DecimalSeparator& separator, WCHAR* out) noexcept;
void formatUnsignedNumber(DWORD value, LONG decimals, const DecimalSeparator& separator, WCHAR* out) noexcept;
// Unreadable text reads 0; the signed form saturates at +-2147483647, the
// unsigned one wraps at 32 bits.
LONG readSignedNumber(LPCWSTR text, LONG decimals, const DecimalSeparator& separator) noexcept;
DWORD readUnsignedNumber(LPCWSTR text, LONG decimals, const DecimalSeparator& separator) noexcept;
// Characters the buddy takes: enough for every number of the range.
int numberTextLimit(LONG minimum, LONG maximum, LONG decimals, const DecimalSeparator& separator) noexcept;

}  // namespace uic
