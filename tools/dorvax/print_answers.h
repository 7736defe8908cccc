// What `dorvax print` answers when the job asks its user at StartDoc: the
// job control dialog (--job-control) and the form overlay questions
// (--answer), each answered through the real window by the input a person
// would give, and what the answers made of the job.
#pragma once

#include "private_settings.h"

#include <win/types.h>

#include <string>
#include <vector>

namespace dorvax {

// --job-control retention=R,pin=P,account=A,user=U,job=J,notify=N: the job
// control dialog at StartDoc, filled in and confirmed. Each key optional;
// what is not given stays as the dialog shows it.
struct JobControlAnswer {
    bool given = false;
    LONG retention = -1;  // 0 normal, 1 hold, 2 confidential, 3 proof; -1 as shown
    bool pinGiven = false, accountGiven = false, userGiven = false, jobGiven = false;
    std::string pin, account, user, job;
    LONG notify = -1;  // 0 or 1; -1 as shown
};

// --answer yes|no|cancel: the form overlay creation and download questions.
// Not given: what a user who closes the box gets (Cancel where the box has
// it, else No).
enum class QuestionAnswer { close, yes, no, cancel };

struct PrintAnswers {
    JobControlAnswer jobControl;
    QuestionAnswer question = QuestionAnswer::close;
    bool questionGiven = false;  // --answer was given
};

// The job control dialog's retention choices, in the order of its radio
// buttons, and the job-name limits: 18 characters, 30 with the scanner unit.
inline constexpr const char* kRetentionNames[] = {"normal", "hold", "confidential", "proof"};
inline constexpr std::size_t kJobChars = 18;
inline constexpr std::size_t kLongJobChars = 30;

// Whether print takes this option; it then reads its value into answers,
// false with a one-line error for a malformed or unknown value, a value the
// job cannot carry, a key or an option given twice.
bool isAnswerOption(const std::string& option);
bool parseAnswerOption(const std::string& option, const std::string& value, PrintAnswers& answers, std::string& error);

// Before the job: the settings the job needs for its dialog (the job
// control dialog is asked for), and a capture checked for its overlay
// directory. False with a one-line error: nothing is printed.
bool prepareAnswers(const std::u16string& printer, const PrintAnswers& answers,
                    std::vector<PrivateSetting>& settings, std::string& error);
// The job's identity against the DEVMODE it is printed with: a job the
// printer keeps (held or confidential, by the answer or by the printer's
// settings) needs its PIN, a PIN a kept job, retention the hard disk unit,
// the job name the printer's length limit. False with a one-line error.
bool checkJobIdentity(const std::u16string& printer, const PrintAnswers& answers, const std::vector<BYTE>& devmode,
                      std::string& error);

// Answers the job's questions while it lives (its modal windows' idle hook).
class PrintTimeAnswers {
public:
    PrintTimeAnswers(const std::u16string& printer, const PrintAnswers& answers);
    ~PrintTimeAnswers();
    PrintTimeAnswers(const PrintTimeAnswers&) = delete;
    PrintTimeAnswers& operator=(const PrintTimeAnswers&) = delete;

    // After the job: the file the job was captured into as a form overlay,
    // or empty when it printed as a job.
    std::u16string capturedInto() const;
    // After a failed job: why, when a question's answer cancelled it; empty otherwise.
    std::string cancelledBy() const;
    // The message boxes the job showed that no answer serves (a refusal of
    // the save dialog, say), each as "caption: text" on one line; dismissed
    // as closing them does.
    std::vector<std::string> unansweredBoxes() const;
    // When the job control dialog was not answered as asked (a step it
    // could not take, or no dialog came): why; empty when it went as asked.
    std::string error() const;

    struct State;

private:
    State* state_;
};

}  // namespace dorvax
