// Feeds any bytes to the `dorvax print --job-control` and `--answer`
// parser: the input split at the first NUL byte is the --job-control value
// and the --answer value. A refusal is one short line with no control
// character; what is taken is what the dialog and the job's PJL header
// carry; the same option again is always refused.
#include "print_answers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool holds) {
    if (!holds) std::abort();
}

void checkRefusal(const std::string& error) {
    check(!error.empty() && error.size() < 400);
    check(std::none_of(error.begin(), error.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
}

bool printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != ','; });
}

bool digits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string jobControl = input.substr(0, nul);
    const std::string answer = nul == std::string::npos ? std::string() : input.substr(nul + 1);
    for (const auto& [option, value] : {std::pair{"--job-control", jobControl}, std::pair{"--answer", answer}}) {
        dorvax::PrintAnswers answers;
        std::string error;
        if (!dorvax::parseAnswerOption(option, value, answers, error)) {
            checkRefusal(error);
            continue;
        }
        check(error.empty());
        const dorvax::JobControlAnswer& a = answers.jobControl;
        if (a.pinGiven) check(a.pin.size() == 5 && digits(a.pin));
        if (a.accountGiven) check((a.account.empty() || a.account.size() == 5) && digits(a.account));
        if (a.userGiven) check(!a.user.empty() && a.user.size() <= 16 && printable(a.user));
        if (a.jobGiven) check(!a.job.empty() && a.job.size() <= dorvax::kLongJobChars && printable(a.job));
        check(a.retention >= -1 && a.retention <= 3 && a.notify >= -1 && a.notify <= 1);
        // Each option once: the second is refused whatever it says.
        check(!dorvax::parseAnswerOption(option, value, answers, error));
        checkRefusal(error);
    }
    return 0;
}
