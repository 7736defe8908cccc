// What the DEVMODE code takes from outside the model data: the language
// library's strings and the user-defined papers, behind small interfaces so
// that both can be supplied (and tested) without the platform.
#pragma once

#include "settings/defaults.h"
#include "settings/host_object.h"

#include <string>

namespace ds {

// A user-defined paper: its DEVMODE id, name, portrait size in model units
// and the id of the model paper it is based on.
struct OfferedUserPaper {
    DWORD id;
    std::u16string name;  // empty: the name cannot be had
    LONG width;
    LONG height;
    DWORD basePaperId;
};

// The printer a call works for and its settings buffer, as the entry point
// that took the call knows them; empty outside such a call.
struct PrinterContext {
    LPCWSTR printerName;
    const BYTE* settings;
};

// Names the printer of this thread's current call for the HostObject: user
// papers are those of that printer, and of no other, until the scope ends.
class PrinterScope {
public:
    PrinterScope(const HostObject& host, LPCWSTR printerName, const BYTE* settings) noexcept;
    ~PrinterScope();
    PrinterScope(const PrinterScope&) = delete;
    PrinterScope& operator=(const PrinterScope&) = delete;

private:
    friend PrinterContext currentPrinter(const HostObject& host) noexcept;
    const HostObject* host_;
    PrinterContext context_;
    const PrinterScope* outer_;
};

// The printer of the innermost scope opened for this HostObject, else empty.
PrinterContext currentPrinter(const HostObject& host) noexcept;

struct UserPaperSource {
    // The papers of the printer in `printer` (of this HostObject's model), in
    // order; a source answers none for an empty context.
    DWORD (*count)(const HostObject& host, const PrinterContext& printer) noexcept;
    BOOL (*get)(const HostObject& host, const PrinterContext& printer, DWORD index, OfferedUserPaper& paper);
};

// None until the user-paper reader is bound (no user papers then); a source
// with an entry missing stops the process where it is set. The papers asked
// for are those of currentPrinter(host).
const UserPaperSource* userPaperSource() noexcept;
void setUserPaperSource(const UserPaperSource* source) noexcept;
DWORD userPaperCount(const HostObject& host) noexcept;
bool userPaper(const HostObject& host, DWORD index, OfferedUserPaper& paper);

// The language library's strings (LoadStringW by default; null: back to
// it); services with an entry missing stop the process here.
void setStringServices(const DefaultsServices* services) noexcept;
// String `id` of the HostObject's language library, cut to max - 1 units.
std::u16string loadModelString(const HostObject& host, DWORD id, INT max);

}  // namespace ds
