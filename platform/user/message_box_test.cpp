#include "dx/messagebox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class MessageBoxes : public testing::Test {
protected:
    void SetUp() override {
        unsetenv("DORVAX_MESSAGEBOX_ANSWER");
        dx::resetMessageBoxes();
    }
    void TearDown() override {
        unsetenv("DORVAX_MESSAGEBOX_ANSWER");
        dx::resetMessageBoxes();
    }
};

struct DismissCase {
    UINT type;
    INT answer;
};

TEST_F(MessageBoxes, ADismissedBoxAnswersOkCancelOrItsFirstButton) {
    const DismissCase cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_CANCELTRYCONTINUE, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer) << c.type;
}

TEST_F(MessageBoxes, ScriptedAnswersAreGivenInOrderAndTheBoxesRecorded) {
    dx::scriptMessageBoxAnswers({IDNO, IDRETRY});
    EXPECT_EQ(MessageBoxW(nullptr, u"Replace the file?", u"Overlay", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"The disk is full.", nullptr, MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxW(nullptr, u"Done.", u"Overlay", MB_OK), IDOK);
    auto shown = dx::shownMessageBoxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, u"Replace the file?");
    EXPECT_EQ(shown[0].caption, u"Overlay");
    EXPECT_EQ(shown[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].caption, u"Error");
    EXPECT_EQ(shown[2].answer, IDOK);
}

TEST_F(MessageBoxes, AnAnswerTheBoxDoesNotOfferGivesItsDefault) {
    dx::scriptMessageBoxAnswers({IDYES});
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_OKCANCEL), IDCANCEL);
}

TEST_F(MessageBoxes, TheEnvironmentNamesTheAnswerWhenNoneIsScripted) {
    setenv("DORVAX_MESSAGEBOX_ANSWER", "IDYES", 1);
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNOCANCEL), IDYES);
    setenv("DORVAX_MESSAGEBOX_ANSWER", "7", 1);
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDNO);
    dx::scriptMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNOCANCEL), IDCANCEL);
    setenv("DORVAX_MESSAGEBOX_ANSWER", "nonsense", 1);
    EXPECT_EQ(MessageBoxW(nullptr, u"t", u"c", MB_YESNO), IDYES);
}

}  // namespace
