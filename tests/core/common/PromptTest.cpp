#include "ScriptedPrompt.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(Prompt, ScriptedPromptRecordsTextsAndAnswersInOrder)
{
    test::ScriptedPrompt scripted;
    scripted.answers = {PromptAnswer::No};
    EXPECT_EQ(prompt().ask(QStringLiteral("First?  "), PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(prompt().ask(QStringLiteral("Second?"), PromptButtons::YesNoCancel),
              PromptAnswer::Yes);
    EXPECT_EQ(scripted.texts, QStringList({QStringLiteral("First?  "), QStringLiteral("Second?")}));
}

TEST(Prompt, WithoutAnInstalledPromptQuestionsGetTheFirstButton)
{
    EXPECT_EQ(prompt().ask(QStringLiteral("?"), PromptButtons::YesNo), PromptAnswer::Yes);
    EXPECT_EQ(prompt().ask(QStringLiteral("?"), PromptButtons::OkCancel), PromptAnswer::Ok);
}
