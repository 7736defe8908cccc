#include "settings/model_services.h"

#include <atomic>
#include <vector>

namespace ds {
namespace {
std::atomic<const UserPaperSource*> gUserPapers{nullptr};
std::atomic<const DefaultsServices*> gStrings{nullptr};
std::atomic<bool> gStringsSet{false};
thread_local const PrinterScope* gInnermost = nullptr;
}  // namespace

PrinterScope::PrinterScope(const HostObject& host, LPCWSTR printerName, const BYTE* settings) noexcept
    : host_(&host), context_{printerName, settings}, outer_(gInnermost) {
    gInnermost = this;
}

PrinterScope::~PrinterScope() { gInnermost = outer_; }

PrinterContext currentPrinter(const HostObject& host) noexcept {
    for (const PrinterScope* s = gInnermost; s != nullptr; s = s->outer_)
        if (s->host_ == &host) return s->context_;
    return PrinterContext{nullptr, nullptr};
}

const UserPaperSource* userPaperSource() noexcept { return gUserPapers.load(); }
void setUserPaperSource(const UserPaperSource* source) noexcept { gUserPapers.store(source); }

DWORD userPaperCount(const HostObject& host) noexcept {
    const UserPaperSource* s = userPaperSource();
    return s && s->count ? s->count(host, currentPrinter(host)) : 0;
}

bool userPaper(const HostObject& host, DWORD index, OfferedUserPaper& paper) {
    const UserPaperSource* s = userPaperSource();
    return s && s->get && index < userPaperCount(host) && s->get(host, currentPrinter(host), index, paper);
}

void setStringServices(const DefaultsServices* services) noexcept {
    gStrings.store(services);
    gStringsSet.store(true);
}

std::u16string loadModelString(const HostObject& host, DWORD id, INT max) {
    const DefaultsServices* s = gStringsSet.load() ? gStrings.load() : platformDefaultsServices();
    if (s == nullptr || s->loadString == nullptr || max <= 0) return {};
    std::vector<WCHAR> text(static_cast<std::size_t>(max), 0);
    const INT n = s->loadString(host.hLangModule, id, text.data(), max);
    if (n <= 0) return {};
    return std::u16string(text.data(), static_cast<std::size_t>(n < max ? n : max - 1));
}

}  // namespace ds
