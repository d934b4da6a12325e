/*
 * Routes every message box to an installed Prompt, or to a silent default that shows nothing and
 * answers with the first button of the set asked for.
 */
#include "core/common/Prompt.h"

namespace qm {

namespace {
class SilentPrompt final : public Prompt {
public:
    PromptAnswer ask(const QString &, PromptButtons buttons) override
    {
        switch (buttons) {
        case PromptButtons::Ok:
        case PromptButtons::OkCancel:
            return PromptAnswer::Ok;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel:
            return PromptAnswer::Yes;
        }
        // Reached only for a buttons value outside the enum.
        return PromptAnswer::Ok;
    }
};

SilentPrompt g_silent;
Prompt *g_installed = nullptr;
} // namespace

Prompt &prompt() { return g_installed ? *g_installed : g_silent; }

void installPrompt(Prompt *p) { g_installed = p; }

} // namespace qm
