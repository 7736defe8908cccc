// The words of dorvax print's --job-control and --answer: each value
// checked as the job control dialog and the job's PJL header take it, each
// key and each option given once.
#include "error_text.h"
#include "print_answers.h"

#include <algorithm>
#include <cstring>

namespace dorvax {
namespace {

constexpr std::size_t kPinDigits = 5;  // the dialog takes a PIN and an account of 5 digits
constexpr std::size_t kUserChars = 16;
// A key's position here is its index in the seen array of parseJobControl. takeKey treats a key it
// does not name as notify, so a key added here needs a branch there too.
constexpr const char* kKeys[] = {"retention", "pin", "account", "user", "job", "notify"};

std::string keyValue(const std::string& key, const std::string& value) {
    return "--job-control " + key + "=" + quotedValue(value);
}

// Empty text passes, since there is no character to fail; checkNumber catches an empty PIN by its
// length instead.
bool digitsOnly(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A PIN or account number as the dialog takes it; `mayBeEmpty` for the account.
bool checkNumber(const std::string& key, const std::string& value, bool mayBeEmpty, std::string& error) {
    // This has to come before the length tests, which would call an empty account number too
    // short.
    if (value.empty() && mayBeEmpty) return true;
    const char* what = key == "pin" ? "a PIN" : "an account number";
    // The first failing test words the message, so 12a456 is refused for its letter and not for
    // its length.
    if (!digitsOnly(value)) error = keyValue(key, value) + ": " + what + " is digits only";
    else if (value.size() > kPinDigits) error = keyValue(key, value) + ": too long, " + what + " is 5 digits";
    else if (value.size() < kPinDigits) error = keyValue(key, value) + ": too short, " + what + " is 5 digits";
    // Success is read from the error text, so error must be empty on entry: a message left in it
    // would refuse a good value.
    return error.empty();
}

// Printable ASCII but the quotation mark, which would end the name's
// quoted value in the job's PJL header (and is dropped from it): what the
// dialog's single-byte fields hold on every model and the job carries.
bool plainText(const std::string& text) {
    // Bytes above 127 fail whether char is signed or not: they are either negative and below the
    // space, or above the tilde.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"'; });
}

// The index of the matching name is what the answer stores, so the order of kRetentionNames
// decides the value. The match is exact, case included.
bool takeRetention(const std::string& value, JobControlAnswer& answer, std::string& error) {
    for (LONG i = 0; i < 4; ++i) {
        if (value == kRetentionNames[i]) {
            answer.retention = i;
            return true;
        }
    }
    error = keyValue("retention", value) + ": not one of normal, hold, confidential, proof";
    return false;
}

bool takeName(const std::string& key, const std::string& value, JobControlAnswer& answer, std::string& error) {
    const std::size_t limit = key == "user" ? kUserChars : kLongJobChars;
    if (value.empty() || !plainText(value)) {
        error = keyValue(key, value) + ": give printable ASCII text without a quotation mark";
    } else if (value.size() > limit) {
        error = keyValue(key, value) + ": too long, at most " + std::to_string(limit) + " characters";
    }
    // As in checkNumber, a message already in error counts as a refusal, and the answer is left
    // unchanged.
    if (!error.empty()) return false;
    (key == "user" ? answer.user : answer.job) = value;
    (key == "user" ? answer.userGiven : answer.jobGiven) = true;
    return true;
}

// The key must be one of kKeys, which parseJobControl has checked: the last part takes whatever is
// left as notify.
bool takeKey(const std::string& key, const std::string& value, JobControlAnswer& answer, std::string& error) {
    if (key == "retention") return takeRetention(value, answer, error);
    if (key == "pin" || key == "account") {
        if (!checkNumber(key, value, key == "account", error)) return false;
        (key == "pin" ? answer.pin : answer.account) = value;
        (key == "pin" ? answer.pinGiven : answer.accountGiven) = true;
        return true;
    }
    if (key == "user" || key == "job") return takeName(key, value, answer, error);
    if (value != "0" && value != "1") {  // notify
        error = keyValue(key, value) + ": 0 or 1";
        return false;
    }
    answer.notify = value == "1";
    return true;
}

// Cuts the text at its commas and each piece at its first equals sign, then hands both halves to
// takeKey. For pin=12345,notify=1 the first piece ends at 9, the second runs from 10 to the size,
// 18, and start becomes 19, which ends the loop. A value can't hold a comma. Keys taken before a
// failing one stay in the answer.
bool parseJobControl(const std::string& spec, JobControlAnswer& answer, std::string& error) {
    if (answer.given) {
        error = "--job-control is given twice: give every key in one";
        return false;
    }
    answer.given = true;
    bool seen[std::size(kKeys)] = {};
    std::size_t start = 0;
    // The test includes the size itself, so empty text or a trailing comma yields an empty piece,
    // which is refused as not KEY=VALUE.
    while (start <= spec.size()) {
        const std::size_t end = std::min(spec.find(',', start), spec.size());
        const std::string pair = spec.substr(start, end - start);
        // Later equals signs belong to the value: job=a=b names the job a=b.
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            error = "--job-control: " + quotedValue(pair) + " is not KEY=VALUE";
            return false;
        }
        const std::string key = pair.substr(0, equals);
        const auto known = std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; });
        if (known == std::end(kKeys)) {
            error = "--job-control: unknown key " + quotedValue(key) + " (retention, pin, account, user, job, notify)";
            return false;
        }
        // One dialog, one value for each of its fields.
        bool& given = seen[known - std::begin(kKeys)];
        if (given) {
            error = "--job-control: the key " + key + " is given twice";
            return false;
        }
        given = true;
        if (!takeKey(key, pair.substr(equals + 1), answer, error)) return false;
        start = end + 1;
    }
    return true;
}

bool parseQuestionAnswer(const std::string& value, PrintAnswers& answers, std::string& error) {
    if (answers.questionGiven) {
        error = "--answer is given twice: one answer serves every question";
        return false;
    }
    // Set before the value is checked, so a second --answer is refused whatever the first one
    // held.
    answers.questionGiven = true;
    if (value == "yes") answers.question = QuestionAnswer::yes;
    else if (value == "no") answers.question = QuestionAnswer::no;
    else if (value == "cancel") answers.question = QuestionAnswer::cancel;
    else error = "--answer " + quotedValue(value) + ": not one of yes, no, cancel";
    return error.empty();
}

}  // namespace

bool isAnswerOption(const std::string& option) { return option == "--job-control" || option == "--answer"; }

// An option other than --answer is taken as --job-control, so the caller asks isAnswerOption
// first.
bool parseAnswerOption(const std::string& option, const std::string& value, PrintAnswers& answers,
                       std::string& error) {
    if (option == "--answer") return parseQuestionAnswer(value, answers, error);
    return parseJobControl(value, answers.jobControl, error);
}

}  // namespace dorvax
