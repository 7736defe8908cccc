#include "templates/injection_list.h"

#include <algorithm>
#include <string>

namespace pscore {

bool InjectionList::append(WORD point, WORD page, std::span<const BYTE> data) {
    if (data.size() > kCapacity - bytes_) return false;
    records_.push_back({point, page, {data.begin(), data.end()}});
    bytes_ += data.size();
    return true;
}

bool InjectionList::emit(WORD point, LONG applicationPage, const std::function<bool(std::string_view)>& write,
                         bool* failed) const {
    bool found = false;
    for (const Record& r : records_) {
        if (r.point != point) continue;
        found = true;
        bool pageBound = point >= 100 && point <= 107;
        if (pageBound && r.page != 0 && r.page != applicationPage) continue;
        if (!write({reinterpret_cast<const char*>(r.data.data()), r.data.size()})) {
            if (failed) *failed = true;
            break;
        }
    }
    return found;
}

void InjectionList::clear() {
    records_.clear();
    bytes_ = 0;
}

void SuppliedFonts::add(std::string_view name) {
    if (std::find(names_.begin(), names_.end(), name) != names_.end()) return;
    names_.insert(names_.begin(), std::string(name));
}

}  // namespace pscore
