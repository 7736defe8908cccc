// PostScript that the application injects at named points of the job, kept in
// arrival order and emitted by the templates' injection items.
#pragma once

#include <win/types.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pscore {

class InjectionList {
public:
    // Bytes kept for one job at most; an injection past it is refused.
    static constexpr std::size_t kCapacity = 16u << 20;

    bool append(WORD point, WORD page, std::span<const BYTE> data);
    // Writes every injection for the point, in arrival order; points 100-107
    // only on their page (page 0: every page). Answers whether any injection
    // for the point exists, also one skipped for its page. A failed write
    // stops and sets *failed.
    bool emit(WORD point, LONG applicationPage, const std::function<bool(std::string_view)>& write, bool* failed) const;
    bool empty() const { return records_.empty(); }
    void clear();

private:
    struct Record {
        WORD point;
        WORD page;
        std::vector<BYTE> data;
    };
    std::vector<Record> records_;
    std::size_t bytes_ = 0;
};

// Names of the fonts the job downloads, for the trailer's supplied-font list:
// newest first, each name once.
class SuppliedFonts {
public:
    void add(std::string_view name);
    void clear() { names_.clear(); }
    const std::vector<std::string>& newestFirst() const { return names_; }

private:
    std::vector<std::string> names_;
};

}  // namespace pscore
