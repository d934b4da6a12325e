#pragma once

#include "core/common/Prompt.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

namespace qm::test {

// Records every message text and answers questions from a queue the test fills.
//
// Strict by default: a question (Yes/No, Yes/No/Cancel, OK/Cancel) that finds the queue empty
// fails the test with the question's text, and is answered with the button that changes nothing
// (No, Cancel); answers still queued when the prompt goes fail the test too (a question it
// expected was not asked). A plain message (OK only) is recorded, answered Ok and takes nothing
// from the queue. A test that truly means "yes to everything" says so with answerYesToAll().
class ScriptedPrompt final : public Prompt {
public:
    ScriptedPrompt() { installPrompt(this); }
    ~ScriptedPrompt() override
    {
        installPrompt(nullptr);
        if (!m_yesToAll && !answers.isEmpty())
            ADD_FAILURE() << answers.size() << " scripted answer(s) left: a question the test "
                          << "expected was not asked";
    }
    ScriptedPrompt(const ScriptedPrompt &) = delete;
    ScriptedPrompt &operator=(const ScriptedPrompt &) = delete;

    PromptAnswer ask(const QString &text, PromptButtons buttons) override
    {
        texts.append(text);
        buttonsAsked.append(buttons);
        if (buttons == PromptButtons::Ok)
            return PromptAnswer::Ok;
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (m_yesToAll)
            return buttons == PromptButtons::OkCancel ? PromptAnswer::Ok : PromptAnswer::Yes;
        ADD_FAILURE() << "A question the test did not script: \"" << text.toStdString() << '"';
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }

    // Questions that find the queue empty get their first button (Yes / Ok) instead of failing.
    void answerYesToAll() { m_yesToAll = true; }

    QStringList texts;
    QList<PromptButtons> buttonsAsked;
    QList<PromptAnswer> answers;

private:
    bool m_yesToAll = false;
};

} // namespace qm::test
