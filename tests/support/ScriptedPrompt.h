#pragma once

#include "core/common/Prompt.h"

#include <QList>
#include <QStringList>

namespace qm::test {

// Records every message text and answers from a queue the test fills. With the queue empty it
// gives the default answer (Yes / Ok unless the test changes it).
class ScriptedPrompt final : public Prompt {
public:
    ScriptedPrompt() { installPrompt(this); }
    ~ScriptedPrompt() override { installPrompt(nullptr); }

    PromptAnswer ask(const QString &text, PromptButtons buttons) override
    {
        texts.append(text);
        buttonsAsked.append(buttons);
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel)
            return defaultOk;
        return defaultYes;
    }

    QStringList texts;
    QList<PromptButtons> buttonsAsked;
    QList<PromptAnswer> answers;
    PromptAnswer defaultYes = PromptAnswer::Yes;
    PromptAnswer defaultOk = PromptAnswer::Ok;
};

} // namespace qm::test
