#pragma once

#include <QString>

namespace qm {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every message box of the program goes through here: the application title as caption,
// the information icon, the exact text (trailing blanks included) and the buttons asked for.
// The GUI installs a QMessageBox implementation; tests install a scripted one.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual PromptAnswer ask(const QString &text, PromptButtons buttons) = 0;

    // An OK-only message.
    void tell(const QString &text) { ask(text, PromptButtons::Ok); }
};

// The installed prompt. Without an installed one, a silent prompt answers every question
// with its first button (Ok / Yes), so headless front ends never block.
Prompt &prompt();
// Installs p (not owned); nullptr restores the silent default.
void installPrompt(Prompt *p);

} // namespace qm
