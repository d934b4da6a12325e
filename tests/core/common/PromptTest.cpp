/*
 * Checks the scripted prompt that other tests rely on. It hands out queued answers only to
 * questions and records every text along with its button set. It fails the test on an unscripted
 * question or on answers left unused. When no prompt is installed, a question gets its first
 * button.
 */
#include "QtPrinters.h"
#include "ScriptedPrompt.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qm;

TEST(Prompt, ScriptedPromptAnswersQuestionsInOrderAndRecordsMessagesWithoutAnswers)
{
    test::ScriptedPrompt scripted;
    scripted.answers = {PromptAnswer::No, PromptAnswer::Cancel};
    EXPECT_EQ(prompt().ask(QStringLiteral("First?  "), PromptButtons::YesNo), PromptAnswer::No);
    // A plain message in between takes nothing from the queue.
    prompt().tell(QStringLiteral("Note."));
    EXPECT_EQ(prompt().ask(QStringLiteral("Second?"), PromptButtons::YesNoCancel),
              PromptAnswer::Cancel);
    EXPECT_EQ(scripted.texts, QStringList({"First?  ", "Note.", "Second?"}));
    // The tell appears in the log with an Ok button, between the two questions.
    EXPECT_EQ(scripted.buttonsAsked, (QList<PromptButtons>{PromptButtons::YesNo, PromptButtons::Ok,
                                                           PromptButtons::YesNoCancel}));
}

TEST(Prompt, AnUnscriptedQuestionFailsTheTestAndChangesNothing)
{
    const struct {
        PromptButtons buttons;
        // strictAnswer is what an unscripted question receives: No or Cancel. yesToAllAnswer is
        // what it receives after answerYesToAll: Yes, or Ok when there is no Yes.
        PromptAnswer strictAnswer;
        PromptAnswer yesToAllAnswer;
    } rows[] = {
        {PromptButtons::YesNo, PromptAnswer::No, PromptAnswer::Yes},
        {PromptButtons::YesNoCancel, PromptAnswer::Cancel, PromptAnswer::Yes},
        {PromptButtons::OkCancel, PromptAnswer::Cancel, PromptAnswer::Ok},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(int(r.buttons));
        test::ScriptedPrompt strict;
        PromptAnswer answer = PromptAnswer::Ok;
        // EXPECT_NONFATAL_FAILURE checks that the unscripted question reports a failure carrying
        // this message, without that failure counting against this test.
        EXPECT_NONFATAL_FAILURE(answer = prompt().ask("Delete everything?", r.buttons),
                                "A question the test did not script: \"Delete everything?\"");
        EXPECT_EQ(answer, r.strictAnswer);
        // Even an unscripted question is recorded.
        EXPECT_EQ(strict.texts, QStringList{"Delete everything?"});

        test::ScriptedPrompt lenient;
        lenient.answerYesToAll();
        EXPECT_EQ(prompt().ask("Delete everything?", r.buttons), r.yesToAllAnswer);
    }
    test::ScriptedPrompt messagesOnly; // a plain message is never a failure
    EXPECT_EQ(prompt().ask("Done.", PromptButtons::Ok), PromptAnswer::Ok);
}

TEST(Prompt, AnAnswerForAQuestionThatWasNeverAskedFailsTheTest)
{
    const auto scriptTwoAskOne = [] {
        test::ScriptedPrompt scripted;
        scripted.answers = {PromptAnswer::Yes, PromptAnswer::No};
        prompt().ask("Overwrite?", PromptButtons::YesNo);
    };
    // Leaving No unused after the only question must report a failure that names one answer left
    // over.
    EXPECT_NONFATAL_FAILURE(scriptTwoAskOne(), "1 scripted answer(s) left");
}

TEST(Prompt, WithoutAnInstalledPromptQuestionsGetTheFirstButton)
{
    // With no ScriptedPrompt alive, YesNo answers Yes and OkCancel answers Ok.
    EXPECT_EQ(prompt().ask(QStringLiteral("?"), PromptButtons::YesNo), PromptAnswer::Yes);
    EXPECT_EQ(prompt().ask(QStringLiteral("?"), PromptButtons::OkCancel), PromptAnswer::Ok);
}
