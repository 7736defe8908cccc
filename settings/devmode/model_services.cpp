/*
 * Routes requests for user papers and language strings to replaceable services held in
 * process-wide atomic pointers. While a PrinterScope lives, paper calls on its thread for the same
 * host object also pass on that scope's printer name and settings. With no paper source set there
 * are no user papers; with no string services set, the platform's are used.
 */
#include "settings/model_services.h"

#include <atomic>
#include <dx/function_table.h>
#include <vector>

namespace ds {
namespace {
std::atomic<const UserPaperSource*> gUserPapers{nullptr};
std::atomic<const DefaultsServices*> gStrings{nullptr};
thread_local const PrinterScope* gInnermost = nullptr;
}  // namespace

PrinterScope::PrinterScope(const HostObject& host, LPCWSTR printerName, const BYTE* settings) noexcept
    : host_(&host), context_{printerName, settings}, outer_(gInnermost) {
    gInnermost = this;
}

// Scopes must end in reverse order on the thread that made them, or gInnermost would be left
// pointing at a dead scope.
PrinterScope::~PrinterScope() { gInnermost = outer_; }

PrinterContext currentPrinter(const HostObject& host) noexcept {
    // Hosts match by address, innermost first: a nested scope for another host is passed over, one
    // for the same host hides the outer.
    for (const PrinterScope* s = gInnermost; s != nullptr; s = s->outer_)
        if (s->host_ == &host) return s->context_;
    return PrinterContext{nullptr, nullptr};
}

const UserPaperSource* userPaperSource() noexcept { return gUserPapers.load(); }
void setUserPaperSource(const UserPaperSource* source) noexcept {
    if (source) dx::requireEntries("user-paper source", *source, source->count, source->get);
    // Only the pointer is kept, so the source must outlive its use; null unbinds it.
    gUserPapers.store(source);
}

DWORD userPaperCount(const HostObject& host) noexcept {
    const UserPaperSource* s = userPaperSource();
    return s ? s->count(host, currentPrinter(host)) : 0;
}

bool userPaper(const HostObject& host, DWORD index, OfferedUserPaper& paper) {
    const UserPaperSource* s = userPaperSource();
    // The count is asked again on each call, so an index at or past it never reaches get.
    return s && index < userPaperCount(host) && s->get(host, currentPrinter(host), index, paper);
}

void setStringServices(const DefaultsServices* services) noexcept {
    if (services) dx::requireEntries("string services", *services, services->loadString, services->countryCode);
    gStrings.store(services);
}

std::u16string loadModelString(const HostObject& host, DWORD id, INT max) {
    const DefaultsServices* chosen = gStrings.load();
    const DefaultsServices& s = chosen ? *chosen : platformDefaultsServices();
    // Must precede the cast below, which would turn a negative max into a huge size.
    if (max <= 0) return {};
    std::vector<WCHAR> text(static_cast<std::size_t>(max), 0);
    const INT n = s.loadString(host.hLangModule, id, text.data(), max);
    if (n <= 0) return {};
    // With max 4, a result of 3 keeps 3 units and a result of 4 is also cut to 3.
    return std::u16string(text.data(), static_cast<std::size_t>(n < max ? n : max - 1));
}

}  // namespace ds
