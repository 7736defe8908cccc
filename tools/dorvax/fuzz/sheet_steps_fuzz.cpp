// Feeds any words to the `dorvax sheet --do` step parser: the input split
// at NUL bytes is the command line after --do. Every step parsed has a
// verb, its target word, and a text exactly for choose, type, zone and point; the
// parser never reads past the words and always moves on.
#include "sheet_steps.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(static_cast<char>(data[i]));
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!dorvax::isStepVerb(args[i])) continue;
        const std::size_t start = i;
        dorvax::SheetStep step;
        std::string error;
        if (!dorvax::parseSheetStep(args, i, step, error)) {
            if (error.empty()) std::abort();
            i = start;
            continue;
        }
        if (i <= start || i >= args.size() || step.verb != args[start] || step.target != args[start + 1]) std::abort();
        const bool texted = step.verb == "choose" || step.verb == "type" || step.verb == "zone" || step.verb == "point";
        if (texted != (i == start + 2)) std::abort();
    }
    return 0;
}
