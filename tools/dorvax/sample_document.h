// The package's sample document, printed as an application prints: a printer
// DC through the platform's application GDI, a document of a few pages.
#pragma once

#include <win/devmode.h>
#include <win/gdi.h>

#include <string>

namespace dorvax {

inline constexpr int kSamplePages = 7;
inline constexpr char16_t kSampleTitle[] = u"Dorvax sample document";

// The vector page: shapes, wide and styled pens, Béziers, both fill rules
// and an elliptic clip, in hundredths of an inch from the DC's corner.
void drawVectorPage(HDC dc);

// Prints the sample document on the printer into the Windows path output;
// false with a one-line error.
bool printSampleDocument(const std::u16string& printer, const DEVMODEW& devmode, const std::u16string& output,
                         std::string& error);

}  // namespace dorvax
