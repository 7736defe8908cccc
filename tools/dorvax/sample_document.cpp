#include "sample_document.h"

#include "error_text.h"

#include <win/errors.h>
#include <win/gdi.h>

namespace dorvax {
namespace {

std::string failure(const char* call) { return describeLastError(std::string(call) + " failed"); }

// The pages carry what the generator draws so far: the page itself.
bool printPages(HDC dc, std::string& error) {
    for (int page = 0; page < kSamplePages; ++page) {
        if (StartPage(dc) <= 0) {
            error = failure("StartPage");
            return false;
        }
        if (EndPage(dc) <= 0) {
            error = failure("EndPage");
            return false;
        }
    }
    return true;
}

}  // namespace

bool printSampleDocument(const std::u16string& printer, const DEVMODEW& devmode, const std::u16string& output,
                         std::string& error) {
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, &devmode);
    if (!dc) {
        error = failure("CreateDC");
        return false;
    }
    DOCINFOW doc{sizeof(DOCINFOW), kSampleTitle, output.c_str(), nullptr, 0};
    bool ok = StartDocW(dc, &doc) > 0;
    if (!ok) error = failure("StartDoc");
    if (ok && !printPages(dc, error)) {
        AbortDoc(dc);
        ok = false;
    }
    if (ok && EndDoc(dc) <= 0) {
        error = failure("EndDoc");
        ok = false;
    }
    DeleteDC(dc);
    return ok;
}

}  // namespace dorvax
